// Feeds arbitrary bytes to the linker as an object file: the module reader must refuse damaged
// input with its own error (lengths and counts are checked against the bytes that remain), and
// whatever it accepts must link and render in every output format without a fault.
#include <cstdint>
#include <vector>

#include "tools/joinex/JxHexWriter.h"
#include "tools/joinex/JxLinker.h"
#include "tools/joinex/JxMapFile.h"
#include "tools/joinex/JxObjectReader.h"
#include "tools/joinex/JxTavroWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace joinex;
    std::vector<Module> modules;
    try {
        modules = ReadObjectFile(Bytes(data, data + size), "fuzz.r18");
    } catch (const TvFormatError&) {
        return 0;
    }
    Options options;
    for (std::uint8_t type = 0; type <= 16; ++type) {
        Placement placement;
        placement.typeCode = type;
        for (const Module& module : modules)
            for (const SegmentDecl& segment : module.segments)
                if (segment.typeCode == type) placement.segments.push_back({segment.name, ""});
        placement.ranges = {{0x0000, 0xFFFF}};
        if (!placement.segments.empty()) options.placements.push_back(placement);
    }
    Diagnostics diagnostics([](char, int, const std::string&) {});
    Linker linker(options, diagnostics);
    linker.AddModules(std::move(modules));
    linker.Link();
    WriteTavroExecutable(linker);
    WriteHexImage(linker.Image(), OutputFormat::IntelExtended, "", linker.Entry());
    WriteHexImage(linker.Image(), OutputFormat::Motorola, "", linker.Entry());
    WriteMapFile(linker, options, "fuzz");
    return 0;
}
