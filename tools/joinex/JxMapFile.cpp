/*
 * Builds the linker's list file as one string from the linked result. A summary comes first, then
 * the letters of the list option choose the sections, which are appended in a fixed order whatever
 * the order of the letters. The linker is only read, so its addresses must be final before the
 * call. Most rows pass through a small printf-style helper, while text of unbounded length, such
 * as file paths and the command line, is joined directly.
 */
#include "tools/joinex/JxMapFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace joinex {
namespace {

// A code past the end of the table gives "?", so an unexpected code byte can't index outside it.
const char* TypeName(std::uint8_t code) {
    static const char* const kNames[] = {"UNTYPED",  "CODE",      "DATA",     "XDATA",    "IDATA",     "BIT",
                                         "REGISTER", "CONST",     "FARDATA",  "HUGEDATA", "FARCONST",  "HUGECONST",
                                         "NEARDATA", "NEARCONST", "FARCODE",  "HUGECODE", "NEARCODE"};
    return code < sizeof kNames / sizeof kNames[0] ? kNames[code] : "?";
}

std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // A row longer than 511 characters is cut here. The newline is added after formatting, so a
    // cut row still ends its line.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return std::string(text) + "\n";
}

}  // namespace

std::string WriteMapFile(const Linker& linker, const Options& options, const std::string& commandLine) {
    std::string out;
    const std::string letters = options.listContents.empty() ? "ms" : options.listContents;
    const bool modules = letters.find('m') != std::string::npos;
    const bool segments = letters.find('s') != std::string::npos;
    const bool symbols = letters.find('e') != std::string::npos || modules;
    out += "joinex list file\n";
    out += "Command line: " + commandLine + "\n";
    out += "Output format: " + std::string(FormatName(options.format)) + "\n";
    if (linker.HasEntry()) out += Line("Program entry at 0x%04X", linker.Entry());
    out += "\n";
    if (modules) {
        out += "MODULE MAP\n\n";
        for (std::size_t index : linker.Linked()) {
            const Module& module = linker.Modules()[index];
            out += "  FILE NAME : " + module.file + "\n";
            out += std::string("  ") + (module.isLibrary ? "LIBRARY MODULE" : "PROGRAM MODULE") + ", NAME : " + module.name + "\n";
            for (std::uint32_t s = 0; s < module.segments.size(); ++s) {
                const SegmentDecl& decl = module.segments[s];
                if (!decl.declared) continue;
                const std::uint32_t start = linker.PartAddress(index, s);
                // A part that was left out has no meaningful address. The early continue also
                // keeps its public symbols out of the list.
                if (!linker.IsPartLinked(index, s)) {
                    out += Line("    %-20s  (not referred to: left out)", decl.name.c_str());
                    continue;
                }
                // The end address is inclusive, so an empty part needs its own wording: at start 0
                // the subtraction would wrap to FFFFFFFF. A part at 0x0100 with 0x10 bytes prints
                // 0100 - 010F.
                if (decl.size == 0)
                    out += Line("    %-20s  (empty)", decl.name.c_str());
                else
                    out += Line("    %-20s  %04X - %04X (0x%X bytes)", decl.name.c_str(), start, start + decl.size - 1, decl.size);
                // A symbol's value is its offset in this module's part, so the part's address is
                // added: start 0x0200 and value 0x12 print 0212.
                for (const Symbol& symbol : module.symbols) {
                    if (!symbol.IsPublic() || !symbol.IsRelocatable() || symbol.segment != s) continue;
                    out += Line("      %-28s %04X%s", symbol.name.c_str(), start + symbol.value, symbol.IsWeak() ? "  (weak)" : "");
                }
            }
            // Absolute publics belong to no part and their value is already the address, so they
            // follow after the parts. Weak symbols count as relocatable and are listed above.
            for (const Symbol& symbol : module.symbols)
                if (symbol.IsPublic() && !symbol.IsRelocatable())
                    out += Line("      %-28s %04X  (absolute)", symbol.name.c_str(), symbol.value);
            out += "\n";
        }
    }
    if (segments) {
        out += "SEGMENTS IN ADDRESS ORDER\n\n";
        out += Line("  %-20s %-10s %-6s %-6s %-8s %s", "SEGMENT", "SPACE", "START", "END", "SIZE", "ALIGN");
        std::vector<const LinkedSegment*> sorted;
        for (const LinkedSegment& segment : linker.Segments()) sorted.push_back(&segment);
        // Rows are grouped by memory space, then by address. The stable sort keeps the linker's
        // order for equal addresses, which occur when an empty segment shares its start with the
        // next one.
        std::stable_sort(sorted.begin(), sorted.end(), [](const LinkedSegment* a, const LinkedSegment* b) {
            return SpaceOf(a->typeCode) != SpaceOf(b->typeCode) ? SpaceOf(a->typeCode) < SpaceOf(b->typeCode) : a->address < b->address;
        });
        for (const LinkedSegment* segment : sorted) {
            if (segment->size == 0)
                out += Line("  %-20s %-10s %04X   (empty)", segment->name.c_str(), TypeName(segment->typeCode), segment->address);
            else
                out += Line("  %-20s %-10s %04X   %04X   %-8X %u", segment->name.c_str(), TypeName(segment->typeCode),
                            segment->address, segment->address + segment->size - 1, segment->size, segment->alignment);
        }
        out += "\n";
    }
    if (symbols && letters.find('e') != std::string::npos) {
        out += "ENTRY LIST\n\n";
        // A module number outside the module list marks a symbol that no module defined, and it is
        // shown as "(-D)".
        for (const auto& [name, symbol] : linker.Globals())
            out += Line("  %-30s %04X  %s", name.c_str(), symbol.address,
                        symbol.module < linker.Modules().size() ? linker.Modules()[symbol.module].name.c_str() : "(-D)");
        out += "\n";
    }
    return out;
}

}  // namespace joinex
