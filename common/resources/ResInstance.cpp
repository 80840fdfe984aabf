#include "common/resources/ResInstance.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {

// The executable's path; nothing when the link cannot be read or fills the whole buffer
// (then the name may be cut short and must not be used to build other names).
std::optional<std::string> ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return std::nullopt;
    return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace

std::optional<std::string> ResInstance::ModuleFileName() const {
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(this, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr)
        return std::nullopt;
    // The main program's entry in the link map has no name.
    if (map->l_name == nullptr || map->l_name[0] == '\0')
        return ExecutablePath();
    // A library opened by a relative name keeps that name; the language files are found beside
    // the module, so the name must not depend on the working folder.
    char resolved[PATH_MAX];
    if (realpath(map->l_name, resolved) == nullptr)
        return std::nullopt;
    return std::string(resolved);
}

std::optional<std::string> ResModuleFileName(ResHandle module) {
    std::optional<std::string> name = module ? module->ModuleFileName() : ExecutablePath();
    if (name && name->size() >= PATH_MAX)
        return std::nullopt;
    return name;
}
