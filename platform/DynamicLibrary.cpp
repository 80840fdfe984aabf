/*
 * Loads shared objects by their stored names and looks up entries in them. Load maps the name,
 * tries the folder of the module holding this code when the name has no folder, and otherwise
 * leaves the search to dlopen. The object owns the handle, so addresses obtained from Entry are
 * valid only while it lives.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Paths.h"
#include "platform/TextCompare.h"

namespace platform {

namespace {

std::string LastDlError(const std::string& fallback)
{
    // dlerror also clears the pending message, so it is read once; null means there is none and
    // the fallback is used.
    const char* text = ::dlerror();
    return text ? std::string(text) : fallback;
}

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length. A
    // failure gives an empty path.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // A file directly under the root keeps "/" as its folder instead of becoming empty.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string MapLibraryName(std::string_view name)
{
    std::string path = ToPosixPath(name);
    constexpr std::string_view dll = ".dll";
    // The length test keeps the subtraction from wrapping on short names. A path "Kernel.DLL"
    // becomes "Kernel.so".
    if (path.size() >= dll.size() && EqualsNoCase(std::string_view(path).substr(path.size() - dll.size()), dll))
        path.replace(path.size() - dll.size(), dll.size(), ".so");
    return path;
}

std::string OwnModuleFolder()
{
    Dl_info info {};
    link_map* module = nullptr;
    // The function's own address identifies the module it was linked into. Only an absolute name
    // is accepted; anything else falls through to the executable's path.
    if (::dladdr1(reinterpret_cast<void*>(&OwnModuleFolder), &info, reinterpret_cast<void**>(&module),
                  RTLD_DL_LINKMAP) != 0 &&
        module && module->l_name && module->l_name[0] == '/') {
        return FolderOf(module->l_name);
    }
    // The main program has no name of its own in the link map (dladdr would report the name it
    // was started with, which need not be a path): ask the kernel.
    return FolderOf(ExecutablePath());
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::Load(std::string_view name, std::string& error)
{
    const std::string file = MapLibraryName(name);
    if (file.empty()) {
        error = "no library name given";
        return nullptr;
    }
    std::string path = file;
    if (file.find('/') == std::string::npos) {
        const std::string folder = OwnModuleFolder();
        // If the file is not there, path stays a bare name, which makes dlopen use its own search
        // path.
        if (!folder.empty() && IsFile(folder + "/" + file))
            path = folder + "/" + file;
    }
    ::dlerror();
    // RTLD_NOW resolves all symbols now, so a missing one fails here and not at a later call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = LastDlError("cannot load '" + path + "'");
        return nullptr;
    }
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle, path));
}

DynamicLibrary::DynamicLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

DynamicLibrary::~DynamicLibrary()
{
    ::dlclose(handle_);
}

void* DynamicLibrary::Entry(const char* entryName, std::string& error) const
{
    ::dlerror();
    void* address = ::dlsym(handle_, entryName);
    // A symbol whose address is null is reported as missing too.
    if (!address) {
        error = "entry '" + std::string(entryName ? entryName : "") + "' not found in '" + path_ + "'";
        return nullptr;
    }
    return address;
}

}  // namespace platform
