// Loads arbitrary bytes as a linked Tavro executable through the kernel's loader and the Tavro
// model, on a small fake target, then asks the loaded model what the debugger asks of it:
// symbols and their places, modules, statements at code locations, segments and assembler modes.
// A load must end with a status, never a fault; a model that loaded must answer every question.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/kernel/tavro/TvSymbolSet.h"
#include "debugger/kernel/tavroinfo/DuTavroInfo.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

constexpr std::uint32_t kDataZone = 1;
constexpr std::uint32_t kCodeZone = 2;

// Internal errors are expected on malformed input; the model abandons the load after them.
void IgnoreInternalError(const char*) {}

void AskModel(DuTavroInfo& model) {
    for (const PaSymbol* symbol : model.SymbolSet().Symbols()) {
        std::ostringstream text;
        symbol->Declare(text);
        if (const PaType* type = symbol->Type()) type->Print(text, 1);
        model.ModuleName(symbol);
        DcLocation at;
        if (model.SymbolLocation(symbol, at)) {
            std::vector<const DuStatInfo::Program*> programs;
            model.StatementsAtLocation(at, programs);
            model.AsmModeAt(at);
        }
    }
    std::string name;
    DcLocation start, end;
    std::uint32_t word = 0;
    for (const auto* segment = model.FirstSegment(); segment;)
        segment = model.NextSegment(segment, name, start, end, word);
    DcLocation entry;
    if (model.GetEntryLocation(entry)) {
        std::vector<const DuStatInfo::Program*> programs;
        model.StatementsAtLocation(entry, programs);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const GeInternalErrorHandler installed = GeSetInternalErrorHandler(&IgnoreInternalError);
    (void)installed;
    FakeTarget target;
    target.AddZone({kDataZone, "DATA", 0, 0xFFFF, 8, true});
    target.AddZone({kCodeZone, "CODE", 0, 0xFFFF, 8, true});
    target.memoryTypeZone = {{1, kCodeZone}, {3, kDataZone}};
    target.registers = {{"SP", {kDataZone, 0x10}}, {"PC", {kDataZone, 0x20}}};
    InitDebugInfo();
    InitContexts();
    const DuReaderFactory oldFactory = DuSetReaderFactory(&DuTavroReader);
    std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
    if (LoadDebugInfo("fuzz.out", file, 0) == 0) {
        auto* model = dynamic_cast<DuTavroInfo*>(&DuCurrentModel());
        if (!model) std::abort();
        AskModel(*model);
    }
    DuSetReaderFactory(oldFactory);
    FreeContexts();
    FreeDebugInfo();
    return 0;
}
