// podconfig: shows the configuration dialog of the emulator vendor's REVIvez pods, which the
// vendor's library RODUdirURO.DLL provides through its entry i500_Config_View. The library is
// loaded only from the installation's own folder, never through the working folder or the
// system's search path, so that no library planted there runs. Without it the program says so
// and ends; it always ends with 0, whatever the arguments.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "platform/DynamicLibrary.h"

int main() {
    const std::string path = platform::OwnModuleFolder() + "/" + platform::MapLibraryName("RODUdirURO.DLL");
    struct stat info {};
    std::string error;
    std::unique_ptr<platform::DynamicLibrary> library;
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) library = platform::DynamicLibrary::Load(path, error);
    if (!library) {
        std::fprintf(stderr, "podconfig: the REVIvez configuration dialog (RODUdirURO.DLL) is not available\n");
        return 0;
    }
    using ConfigView = void();
    if (auto* view = library->EntryAs<ConfigView>("i500_Config_View", error)) view();
    return 0;
}
