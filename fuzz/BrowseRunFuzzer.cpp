// Feeds arbitrary bytes to a browse run of the source browser as its translation unit, with
// one include folder that holds a copy of the same bytes as a header (so the input can include
// itself, through either form of include) and a header that ends inside a comment. Each input
// must end parsed, or with the error the run reports (a fatal scanner error for a token longer
// than a buffer, a broken internal contract); the published copy of the database must answer
// the same queries as the database it was copied from.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "ide/projectmanager/engine/browse/PbDatabase.h"
#include "ide/projectmanager/engine/browse/PbInfo.h"

namespace {

class Count : public PbOperation {
public:
    void Apply(const std::string&, PbInfo* entity) override {
        names += entity->FullName().size();
        ++entities;
    }
    size_t names = 0;
    int entities = 0;
};

struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "browse-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root = pattern;
        std::ofstream(root + "/open.h") << "int in_open; /* never closed\n";
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Folder folder;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(folder.root + "/fuzz.c", std::ios::binary | std::ios::trunc) << text;
    std::ofstream(folder.root + "/fuzz.h", std::ios::binary | std::ios::trunc) << text;
    PbDatabase working;
    try {
        working.Browse(folder.root + "/fuzz.c", nullptr, {{"__monitor", ""}, {"LIST()", ""}},
                       {"-I", folder.root, "-D", "N=4"});
    } catch (const std::exception&) {
        // Reported to the caller: the run failed, what it filed before stays.
    }
    const PbDatabase published(working);
    Count before;
    Count after;
    working.List(PbKindSet().set(), before);
    published.List(PbKindSet().set(), after);
    if (before.entities != after.entities || before.entities != working.Count()) std::abort();
    return 0;
}
