#pragma once
#include <optional>
#include <string>

#include "common/resources/ResInstance.h"

// The framework generation every module of the IDE and the debugger is built for.
inline constexpr int kResFrameworkGeneration = 7;

// What the resource helpers need of the IDE framework and its class library: the current
// language, the registry of language resource libraries, dynamic command ids, and the class
// library's own resource search. The helpers reach the framework only through this interface,
// so that a module works the same with and without the framework in its process.
class ResFrameworkServices {
public:
    virtual ~ResFrameworkServices() = default;

    // Accepts the generation a module was built for; callers rely on nothing it does.
    virtual void IfCompareStubFrameworkGeneration(ResHandle module, int generation) = 0;
    // The user-interface language code ("ENU", "DEU", ...); empty when none is set.
    virtual std::string IfGetCurrentLanguage() const = 0;
    // Enters (or replaces) and removes the language resource library of a module.
    virtual void IfRegisterResourceModuleHandle(ResHandle module, ResHandle library) = 0;
    virtual void IfUnregisterResourceModuleHandle(ResHandle module) = 0;
    // The module that registered ID as a dynamic command, or null.
    virtual ResHandle IfDynamicCmdModule(unsigned id) const = 0;
    // The module-local id of a dynamic command, or 0 when ID is not one.
    virtual unsigned IfDynamicCmd2ModuleLocal(unsigned id) const = 0;

    // The class library's current resource handle, which a program sets at start-up.
    virtual void SetClassLibraryResourceHandle(ResHandle resources) = 0;
    // The class library's own search for a string: its current resource handle, then the
    // resources of the extension libraries it knows.
    virtual std::optional<std::string> ClassLibraryLoadString(unsigned id) const = 0;
};

// The answers of a process without the framework: no language set, no registrations, no
// dynamic commands; the class library knows only the handle it was given.
class ResDefaultFrameworkServices : public ResFrameworkServices {
public:
    void IfCompareStubFrameworkGeneration(ResHandle module, int generation) override {}
    std::string IfGetCurrentLanguage() const override { return {}; }
    void IfRegisterResourceModuleHandle(ResHandle module, ResHandle library) override {}
    void IfUnregisterResourceModuleHandle(ResHandle module) override {}
    ResHandle IfDynamicCmdModule(unsigned id) const override { return nullptr; }
    unsigned IfDynamicCmd2ModuleLocal(unsigned id) const override { return 0; }
    void SetClassLibraryResourceHandle(ResHandle resources) override { resources_ = resources; }
    std::optional<std::string> ClassLibraryLoadString(unsigned id) const override;

private:
    ResHandle resources_ = nullptr;
};

// The framework's entry for the resource helpers. The framework library defines it (with
// default visibility) and every module that links the framework finds it; in a process without
// the framework the reference stays null and the module uses its ResDefaultFrameworkServices.
// A module asks once, at its first resource request, so the entry must answer the same
// object for the whole run.
extern "C" __attribute__((weak, visibility("default"))) ResFrameworkServices* IfResourceFrameworkServices();

// The services this module uses: the framework's when it is present, otherwise the defaults.
ResFrameworkServices& ResCurrentFrameworkServices();
