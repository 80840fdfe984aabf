#include <cstddef>
#include <cstdint>
#include <string>

#include "assembler/AsmMemoryRun.h"

// Feeds one source text through the whole assembler — scanner, preprocessor, macro processor,
// expressions, directives, both passes, object and list output with a cross-reference — as a
// quilla run would, with every file held in memory. The source may include itself, so that
// the nesting limits are reached too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string source(reinterpret_cast<const char*>(data), size);
    quilla::AssembleInMemory({{"fuzz.msa", source}},
                             {"fuzz.msa", "-S", "-l", "fuzz.lst", "-xDI", "-cOM", "-r"});
    return 0;
}
