// Feeds arbitrary bytes to the flash loaders' simple-code image reader and, for images it
// accepts, cuts range files out of them: every input ends in a status, the reader never
// allocates more than the image holds, and what a range file takes stays within its records.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "debugger/flashloader/SimpleCodeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/simple-code-fuzz-" + std::to_string(::getpid()) + ".sim";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    SimpleCodeFile image([](std::uint32_t, const std::string&) {});
    if (image.Read(path) == 0) {
        for (const char* segment : {"CODE", "DATA", "BIT"}) {
            const std::string range = image.WriteRangeFile(segment, 0x10, 0x1FFF);
            if (!range.empty()) std::remove(range.c_str());
        }
        for (const SimpleCodeRecord& record : image.Records())
            if (record.taken > record.data.size()) std::abort();
    }
    std::remove(path.c_str());
    return 0;
}
