// Loads arbitrary bytes as an ELF executable through the kernel's loader and the ELF model, on a
// small fake target, then asks the loaded model what the debugger asks of it: symbols and their
// places, types, modules, statements and sources, segments and assembler modes. A load must end
// with a status, never a fault; a model that loaded must answer every question.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "debugger/kernel/dwarf/ElfDebugInfoReader.h"
#include "debugger/kernel/dwarf/PaSymbolDwarf.h"
#include "debugger/kernel/elfinfo/DuElfInfo.h"
#include "debugger/kernel/elfinfo/test/ElfTestTarget.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/model/DuSourceLocation.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

// The fake target keeps written bytes one map entry each: fine for tests, far too slow for
// segments of many megabytes. The fuzzer only checks that each write stays within the space.
std::uint32_t CountingWrite(const DcLocation* at, std::uint32_t count, const std::uint8_t* data, std::uint8_t*) {
    if (!at || (count != 0 && !data) || at->address + count < at->address) std::abort();
    return 0;
}

// The converter's image may take tens of megabytes; it is counted, not kept.
class CountingBuffer : public std::streambuf {
public:
    std::size_t count = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type c) override {
        ++count;
        return traits_type::not_eof(c);
    }
};

void AskSymbol(DuElfInfo& model, const PaSymbol& symbol) {
    std::ostringstream text;
    symbol.Declare(text);
    text << symbol.QualifiedName();
    if (const PaType* type = symbol.Type()) {
        type->Print(text, 1);
        type->Declare("v", text, 1);
    }
    model.ModuleName(&symbol);
    DcLocation at;
    if (model.SymbolLocation(&symbol, at)) {
        std::vector<const DuStatInfo::Program*> programs;
        model.StatementsAtLocation(at, programs);
        model.AsmModeAt(at);
        std::vector<const DuSymbol*> symbols;
        model.SymbolsAtLocation(at, symbols);
    }
}

void AskModel(DuElfInfo& model) {
    if (const ElfDebugInfoReader* reader = model.DwarfReader()) {
        for (const auto& entry : reader->Symbols().Symbols())
            if (const PaSymbol* symbol = *entry.second) AskSymbol(model, *symbol);
        std::ostringstream text;
        for (const PaType* type : reader->NamedTypes()) type->Print(text, 1);
    }
    for (const auto& module : model.Modules()) {
        std::string source;
        if (model.FindSourceFile(module->FileName(), source)) {
            std::vector<DuSrcInfo::EntryRef> places;
            for (std::uint32_t line : {1u, 2u, 7u, 100u}) model.LocationsAtSource(DuSourceLocation(source, line, 0), places);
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
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ElfTestTarget target;
    target.driver.WriteMemory = &CountingWrite;
    DuBindTargetTables(&target.driver, &target.processor, &target.kernel);

    InitDebugInfo();
    const DuReaderFactory oldFactory = DuSetReaderFactory(&DuElfReader);
    SetDebugInfoRanges({});
    std::istringstream file(bytes);
    const std::int16_t status = LoadDebugInfo("fuzz.elf", file, 0);
    if (status == 0) {
        auto* model = dynamic_cast<DuElfInfo*>(&DuCurrentModel());
        if (!model) std::abort();
        AskModel(*model);
    } else if (status != -1 && status != -2) {
        std::abort();
    }

    // The converter reads the same file for the flash loader's image.
    if (size > 0) {
        std::istringstream again(bytes);
        DuReader reader("fuzz.elf", again);
        CountingBuffer buffer;
        std::ostream image(&buffer);
        const std::uint8_t first = reader.GetByte();
        const std::int16_t converted = DuElfConvertFile(first, reader, image, 0);
        if (converted != 0 && converted != -1) std::abort();
        // Magic, total, flags, end tag and checksum frame even an image without segments.
        if (converted == 0 && buffer.count < 19) std::abort();
    }
    DuSetReaderFactory(oldFactory);
    FreeDebugInfo();
    return 0;
}
