#pragma once
#include <string>
#include <vector>


class COHOption;
class COHOptionDescriptor;

// Where a project's paths come from for one use of the options: the project, its folder, and
// the input and output file of the tool run at hand. The engine's settings holder implements it.
class COHSettingsHolder {
public:
    virtual ~COHSettingsHolder() = default;
    virtual std::string GetProjectName() const = 0;
    virtual std::string GetProjectPath() const = 0;
    virtual std::string GetInputPath() const = 0;
    virtual std::string GetOutputPath() const = 0;
};

// The options of one settings object, found by descriptor.
class COHOptionContainer {
public:
    virtual ~COHOptionContainer() = default;
    virtual COHOption* FindOption(const COHOptionDescriptor* descriptor) const = 0;
};

// One tool's settings as the mediator sees them.
class COHSettings {
public:
    virtual ~COHSettings() = default;
    virtual COHOptionContainer& GetOptionContainer() = 0;
};

// The general settings of a configuration, as far as options ask about them: the settings
// name of the project's linker tool ("No linker" when there is none) and its output file.
class COHGeneralSettings {
public:
    virtual ~COHGeneralSettings() = default;
    virtual std::string GetLinkerCategory() const = 0;
    virtual std::string GetLinkerOutputFile(const COHSettingsHolder& holder) const = 0;
};

// What options ask of their surroundings: another option's value, and the project's paths. A
// descriptor the mediator does not hold is refused with "Unknown option: <name>".
class COHOptionMediator {
public:
    virtual ~COHOptionMediator() = default;
    virtual COHOption* GetOption(const COHOptionDescriptor* descriptor) = 0;
    virtual void Notify(COHOption* option) = 0;
    virtual std::string GetProjectName() const = 0;
    virtual std::string GetProjectPath() const = 0;
    virtual std::string GetInputPath() const = 0;
    virtual std::string GetOutputPath() const = 0;
    virtual std::string GetOutputFile() const = 0;
};
