#pragma once
#include <string>

#include "ide/projectmanager/engine/PmExport.h"

// Answers a few project-wide questions of a build request by key: whether the project makes a
// library or an executable, when a build stops, whether browse information is wanted. Every
// configuration is one; PmSimpleGeneralSettingsProvider overrides single keys for one request.
class PLANENGINE_API PmGeneralSettingsProvider {
public:
    static constexpr const char* kLibExeKey = "lib/exe";
    static constexpr const char* kLibExeValue_Lib = "lib";
    static constexpr const char* kLibExeValue_Exe = "exe";
    static constexpr const char* kStopWhenKey = "stopwhen";
    static constexpr const char* kStopWhenValue_Never = "never";
    static constexpr const char* kStopWhenValue_Warnings = "warnings";
    static constexpr const char* kStopWhenValue_Errors = "errors";

    PmGeneralSettingsProvider() = default;
    PmGeneralSettingsProvider(const PmGeneralSettingsProvider&) {}
    PmGeneralSettingsProvider& operator=(const PmGeneralSettingsProvider&) { return *this; }
    virtual ~PmGeneralSettingsProvider() = default;

    // True, with the value, when the provider knows the key.
    virtual bool GetValue(const std::string& key, std::string* value) const = 0;
    // The value, or an empty text for a key the provider does not know.
    virtual std::string GetValue(const std::string& key) const;
};
