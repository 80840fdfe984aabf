#pragma once
#include <string>

class COHOption;
class COHOptionDescriptor;
class COHToolSettings;

// Where a project's values come from for one use of the options: another tool's settings, the
// project, its folder, and the input and output file of the tool run at hand. The engine's
// settings holder implements it.
class COHSettingsHolder {
public:
    virtual ~COHSettingsHolder() = default;
    // The configuration-level settings of the named tool, or null.
    virtual COHToolSettings* GetToolSettings(const std::string& toolName) const = 0;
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

// What options ask of their surroundings: another option's value, and the project's paths and
// output file. A descriptor the mediator does not hold is refused with "Unknown option: <name>".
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
