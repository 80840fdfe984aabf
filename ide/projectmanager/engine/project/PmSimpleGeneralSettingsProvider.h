#pragma once
#include <memory>
#include <string>

#include "ide/projectmanager/engine/project/PmGeneralSettingsProvider.h"

class PmConfiguration;
class PmiConfiguration;

// Overrides single keys for one build request and hands the rest to a configuration (benchbuild
// passes one that never stops).
class PLANENGINE_API PmSimpleGeneralSettingsProvider : public PmGeneralSettingsProvider {
public:
    PmSimpleGeneralSettingsProvider();
    explicit PmSimpleGeneralSettingsProvider(const PmConfiguration& configuration);
    PmSimpleGeneralSettingsProvider(const PmSimpleGeneralSettingsProvider&) = delete;
    PmSimpleGeneralSettingsProvider& operator=(const PmSimpleGeneralSettingsProvider&) = delete;
    ~PmSimpleGeneralSettingsProvider() override;

    void SetConfig(const PmConfiguration& configuration);
    void SetValue(const std::string& key, const std::string& value);
    void Clear(const std::string& key);
    void ClearAll();

    using PmGeneralSettingsProvider::GetValue;
    bool GetValue(const std::string& key, std::string* value) const override;

private:
    struct Body;
    std::unique_ptr<Body> body_;
};
