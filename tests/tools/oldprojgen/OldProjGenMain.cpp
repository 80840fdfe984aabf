// oldprojgen DESCRIPTION OUTPUT CONVERTER: writes a project of the earlier binary format (see
// OldProjectWriter.h) with the settings of the converter library at CONVERTER.
#include <cstdio>
#include <string>

#include "platform/AtomicFile.h"
#include "tests/tools/oldprojgen/OldProjectWriter.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: oldprojgen DESCRIPTION OUTPUT CONVERTER\n");
        return 2;
    }
    std::string text;
    if (!platform::ReadWholeFile(argv[1], text)) {
        std::fprintf(stderr, "oldprojgen: cannot read %s\n", argv[1]);
        return 1;
    }
    oldproj::Description description;
    std::string error;
    std::string bytes;
    if (!oldproj::ParseDescription(text, description, error) ||
        !oldproj::WriteOldProject(description, argv[3], bytes, error)) {
        std::fprintf(stderr, "oldprojgen: %s\n", error.c_str());
        return 1;
    }
    if (!platform::WriteFileAtomically(argv[2], bytes)) {
        std::fprintf(stderr, "oldprojgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
