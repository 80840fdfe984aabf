// The code size of relocatable modules, for run.sh: the bytes of the segments in code memory
// of every module of the files named, read by the linker's own object reader. Prints one
// number; a file that cannot be read is an error (exit code 1).
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tools/joinex/JxLinker.h"
#include "tools/joinex/JxObjectReader.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: module_size FILE.r18...\n");
        return 2;
    }
    std::uint64_t code = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "module_size: cannot open %s\n", argv[i]);
            return 1;
        }
        const joinex::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            for (const joinex::Module& module : joinex::ReadObjectFile(bytes, argv[i])) {
                for (const joinex::SegmentDecl& segment : module.segments) {
                    if (segment.declared && joinex::SpaceOf(segment.typeCode) == joinex::kCodeSpace)
                        code += segment.size;
                }
            }
        } catch (const TvFormatError& error) {
            std::fprintf(stderr, "module_size: %s: %s\n", argv[i], error.what());
            return 1;
        }
    }
    std::printf("%llu\n", static_cast<unsigned long long>(code));
    return 0;
}
