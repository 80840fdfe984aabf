// Loads an ELF executable through the kernel's loader and ELF model (on the fake target, without
// downloading) and answers the benchmark's queries the way the debugger answers them:
//   line NAME       the source line of the function's entry: its symbol's location, the
//                   statement program there, and the step at that offset
//   address NAME    the address of the global variable's symbol
// One answer line per query on standard output ("line NAME N", "address NAME 0xHEX", or
// "... ?" when the model has no answer), in query order.
//   debuginfo_bench FILE.elf QUERIES
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "debugger/kernel/dwarf/ElfDebugInfoReader.h"
#include "debugger/kernel/dwarf/PaSymbolDwarf.h"
#include "debugger/kernel/elfinfo/DuElfInfo.h"
#include "debugger/kernel/elfinfo/test/ElfTestTarget.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

namespace {

// The source line of the step at `location`, or 0.
std::uint32_t LineAt(DuElfInfo& model, const DcLocation& location) {
    std::vector<const DuStatInfo::Program*> programs;
    if (model.StatementsAtLocation(location, programs) == 0) return 0;
    for (const DuStatInfo::Program* program : programs) {
        const OgStatementInfo& info = *program->info;
        const std::uint64_t offset = location.address - program->base.address;
        const std::uint32_t step = info.StepIndexAt(static_cast<std::uint32_t>(offset));
        if (step >= info.StepCount()) continue;
        const std::uint32_t line = info.StepRef(step).PrimaryRange().Start().Line();
        if (line != 0) return line;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: debuginfo_bench FILE.elf QUERIES\n");
        return 2;
    }
    ElfTestTarget target;
    InitDebugInfo();
    DuSetReaderFactory(&DuElfReader);
    SetDebugInfoRanges({});

    std::ifstream file(argv[1], std::ios::binary);
    if (!file || LoadDebugInfo(argv[1], file, 1) != 0) {
        std::fprintf(stderr, "debuginfo_bench: %s does not load%s%s\n", argv[1], target.log.empty() ? "" : ": ",
                     target.log.empty() ? "" : target.log.front().c_str());
        return 1;
    }
    auto& model = dynamic_cast<DuElfInfo&>(DuCurrentModel());

    // The debugger looks global names up through its symbol tables; here one map of the
    // model's symbols by name stands for that lookup.
    std::unordered_map<std::string, const PaSymbol*> byName;
    for (const auto& entry : model.DwarfReader()->Symbols().Symbols())
        if (const PaSymbol* symbol = *entry.second) byName.emplace(symbol->Name(), symbol);

    std::ifstream queries(argv[2]);
    std::string kind, name, out;
    char text[64];
    while (queries >> kind >> name) {
        const auto found = byName.find(name);
        DcLocation at;
        const bool located = found != byName.end() && model.SymbolLocation(found->second, at);
        if (kind == "line") {
            const std::uint32_t line = located ? LineAt(model, at) : 0;
            if (line != 0)
                std::snprintf(text, sizeof text, " %u\n", line);
            else
                std::snprintf(text, sizeof text, " ?\n");
        } else {
            if (located)
                std::snprintf(text, sizeof text, " 0x%llx\n", static_cast<unsigned long long>(at.address));
            else
                std::snprintf(text, sizeof text, " ?\n");
        }
        out += kind + " " + name + text;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    FreeDebugInfo();
    return 0;
}
