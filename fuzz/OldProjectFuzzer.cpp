// Feeds arbitrary bytes to the reader of the earlier binary project format, with the option
// registry of the application converter (projconv) and the SAM8 tool chain of the build's own
// installation tree. Every input must be refused or converted, never crash, read past its end
// or allocate beyond what it holds.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiToolChainManager.h"
#include "ide/projectmanager/engine/convert/PmiOldProjectConverter.h"
#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace {

struct Setup {
    PmiToolChainManager chains;
    std::string folder;
    Setup() {
        chains.ScanFolder(M2U(platform::ToStoredPath(ZT_DIST_DIR)));
        // Each conversion loads its converter and unloads it again; held here, the libraries
        // stay mapped, so that the fuzzer's coverage counters in them stay valid between runs.
        for (const char* name : {"projconv.so", "projconvlib.so"})
            ::dlopen((std::string(ZT_DIST_DIR) + "/common/bin/" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
        char pattern[] = "/tmp/fuzz-oldprj-XXXXXX";
        folder = ::mkdtemp(pattern);
    }
    ~Setup() { std::filesystem::remove_all(folder); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    const std::string old = setup.folder + "/old.prj";
    platform::WriteFileAtomically(old, std::string(reinterpret_cast<const char*>(data), size));
    PmiOldProjectConverter converter(M2U(platform::ToStoredPath(old)),
                                     M2U(platform::ToStoredPath(setup.folder + "/old.ztp")), &setup.chains);
    converter.SetConverterFolder(std::string(ZT_DIST_DIR) + "/common/bin");
    if (converter.Check(nullptr)) {
        try {
            converter.Convert();
        } catch (const CGiMessageException&) {
        }
    }
    std::error_code ignored;
    for (const char* name : {"/old.ztp", "/old.ztd", "/old.dep", "/Backup of old.ztp", "/Backup of old.ztd"})
        std::filesystem::remove(setup.folder + name, ignored);
    return 0;
}
