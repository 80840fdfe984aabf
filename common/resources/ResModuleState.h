#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/resources/ResFrameworkServices.h"
#include "common/resources/ResLanguageFile.h"
#include "common/resources/ResModuleRecord.h"

// The resource state of one module: its instance, its registered resource record and the
// language resource files it loaded. Every module carries its own copy (the free functions of
// ResString.h work on the module's one ResModuleState); tests make their own.
//
// The state is written only at module start-up and shut-down and only read afterwards, so the
// string functions are used from any thread without a lock.
class ResModuleState {
public:
    // SERVICES null: the framework's services when present, else the defaults.
    explicit ResModuleState(ResFrameworkServices* services = nullptr);
    ~ResModuleState();
    ResModuleState(const ResModuleState&) = delete;
    ResModuleState& operator=(const ResModuleState&) = delete;

    // Remembers the module's instance and reports the module's framework generation.
    void CheckFrameworkVersion(ResHandle instance);
    // hResource of the registered record, or the remembered instance when none is registered.
    ResHandle GetResourceInstance() const;
    // Loads the string ID into TEXT; false (TEXT empty) when there is none, and false (TEXT
    // unchanged) when ID is a dynamic command of another module.
    bool LoadResourceString(unsigned id, std::string& text) const;
    // Finds and loads the language resource file for the module file at MODULEPATH.
    std::unique_ptr<ResLanguageFile> LoadLanguageResourceModule(const std::string& modulePath) const;
    // Registers RECORD and its language resource file (when one is found).
    void InitResourceModule(ResModuleRecord& record);
    // Unregisters RECORD and frees its language resource file.
    void ExitResourceModule(ResModuleRecord& record);
    // A program's start-up: language resources for the executable, made the class library's
    // resource handle.
    void InitModuleResources();

private:
    ResFrameworkServices& Services() const;
    void ReleaseLanguageFile(ResModuleRecord& record);

    ResFrameworkServices* services_;
    ResHandle instance_ = nullptr;
    ResModuleRecord* registered_ = nullptr;
    ResModuleRecord programRecord_;
    std::vector<std::unique_ptr<ResLanguageFile>> languageFiles_;
};
