#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// A library loaded at run time (kernel, drivers, plug-ins, GUI modules, descriptors). The
// system's texts and settings name libraries "x.dll"; the loader maps a trailing ".dll" to
// ".so", looks for a bare name in the folder of the module that calls the loader first (each
// module carries its own copy of this code), then on the system's search path. Libraries are
// loaded RTLD_LOCAL so that each keeps its own globals. Errors come back as text.
class DynamicLibrary {
public:
    // Loads a library by stored name or path (backslashes allowed); null with `error` set when
    // it cannot be loaded.
    static std::unique_ptr<DynamicLibrary> Load(std::string_view name, std::string& error);

    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    // Unloads the library: the owner makes sure none of its threads still runs.
    ~DynamicLibrary();

    // The address of an exported entry; null with `error` set when there is none.
    void* Entry(const char* entryName, std::string& error) const;

    template <typename F>
    F* EntryAs(const char* entryName, std::string& error) const
    {
        return reinterpret_cast<F*>(Entry(entryName, error));
    }

    // The file that was loaded.
    const std::string& Path() const { return path_; }

private:
    DynamicLibrary(void* handle, std::string path);

    void* handle_;
    std::string path_;
};

// The file name the loader uses for a stored library name: the POSIX form with a trailing
// ".dll" (in any case) replaced by ".so".
std::string MapLibraryName(std::string_view name);

// The folder of the module (program or shared object) that contains this copy of the
// platform code.
std::string OwnModuleFolder();

}  // namespace platform
