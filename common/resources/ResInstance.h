#pragma once
#include <optional>
#include <string>
#include <string_view>

struct ResDialog;

// What a module handle stands for in the resource helpers: something that holds string
// resources by numeric id. A program or library is one (its compiled-in English table), and so
// is a loaded language resource file. Handles are compared by address and passed between
// modules through the framework's registry, so an instance must outlive every registration.
class ResInstance {
public:
    virtual ~ResInstance() = default;

    // The text of the string with this id, or nothing when the instance has none.
    virtual std::optional<std::string_view> FindString(unsigned id) const = 0;

    // The dialog template of this name, or null when the instance holds none (language files
    // carry texts only).
    virtual const ResDialog* FindDialog(std::string_view name) const { return nullptr; }

    // The full path of the file this instance was loaded from. The default finds the module
    // (program or shared library) whose image holds the object: an instance compiled into a
    // module is a static object of that module.
    virtual std::optional<std::string> ModuleFileName() const;
};

// A module handle; null stands for "none" (for a program's record: the executable itself).
using ResHandle = const ResInstance*;

// The file name of a module handle, as the system's module-file-name query gives it: for none,
// the running executable. Nothing when the name cannot be found or does not fit a path buffer.
std::optional<std::string> ResModuleFileName(ResHandle module);
