// Loads an ELF executable through the kernel's loader and ELF model (on the fake target, without
// downloading) and answers the benchmark's queries the way the debugger answers them:
//   line NAME       the source line of the function's entry: its symbol's location, the
//                   statement program there, and the step at that offset
//   address NAME    the address of the global variable's symbol
//   pc 0xHEX        the source line of the step in force at the code address
//   whatis NAME     the type of the global symbol, as the debugger prints it
//   sizeof NAME     the size in bytes of the global variable's type
// One answer line per query on standard output ("line NAME N", "address NAME 0xHEX",
// "whatis NAME TEXT", ..., or "... ?" when the model has no answer), in query order.
//   debuginfo_bench FILE.elf QUERIES
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "debugger/kernel/dwarf/ElfDebugInfoReader.h"
#include "debugger/kernel/dwarf/PaSymbolDwarf.h"
#include "debugger/kernel/elfinfo/DuElfInfo.h"
#include "debugger/kernel/elfinfo/test/ElfTestTarget.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "debugger/kernel/typemodel/PaType.h"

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

std::string Hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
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
    // model's symbols by name stands for that lookup. Of several symbols of one name (a
    // declaration and its definition, a local of the same name) the one the program places
    // wins, as it does for the debugger's global lookup.
    std::unordered_map<std::string, const PaSymbol*> byName;
    for (const auto& entry : model.DwarfReader()->Symbols().Symbols()) {
        const PaSymbol* symbol = *entry.second;
        if (!symbol) continue;
        auto [position, inserted] = byName.emplace(symbol->Name(), symbol);
        DcLocation at;
        if (!inserted && !model.SymbolLocation(position->second, at) && model.SymbolLocation(symbol, at))
            position->second = symbol;
    }

    std::ifstream queries(argv[2]);
    std::string kind, name, out;
    while (queries >> kind >> name) {
        const auto found = byName.find(name);
        const PaSymbol* symbol = found != byName.end() ? found->second : nullptr;
        const PaType* type = symbol ? symbol->Type() : nullptr;
        DcLocation at;
        std::string answer;
        if (kind == "line" || kind == "address") {
            if (symbol && model.SymbolLocation(symbol, at)) {
                if (kind == "address")
                    answer = Hex(at.address);
                else if (const std::uint32_t line = LineAt(model, at))
                    answer = std::to_string(line);
            }
        } else if (kind == "pc") {
            at.address = std::stoull(name, nullptr, 16);
            at.zone = ElfTestTarget::kCode;
            if (const std::uint32_t line = LineAt(model, at)) answer = std::to_string(line);
        } else if (kind == "whatis") {
            if (type) {
                std::ostringstream text;
                type->Print(text, 0);
                answer = text.str();
            }
        } else if (kind == "sizeof") {
            if (const PaDataType* data = type ? type->AsDataType() : nullptr) answer = std::to_string(data->Size());
        }
        out += kind + " " + name + " " + (answer.empty() ? "?" : answer) + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    FreeDebugInfo();
    return 0;
}
