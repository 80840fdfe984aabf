// Feeds arbitrary bytes to the record readers of Tavro executables. The first byte picks the
// reader, the rest is its input:
//   0  names-and-types records (tag, body), then every question a loaded type and name answers;
//   1  the old variable information: a script of module, symbol, block, segment, group and mode
//      records, then the replay at the end of the file;
//   2  statement-information payloads (ULEB128 length, block), each program run into steps;
//   3  call-frame records (0xD4, ULEB128 length, body), each data block interpreted into rows.
// Each reader must refuse malformed input with its own errors, never with a fault.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiFormatError.h"
#include "ToolUtil/debuginfo/OgCfiRowData.h"
#include "ToolUtil/debuginfo/OgTavroCfi.h"
#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "debugger/kernel/objformat/TvVariableInfoOld.h"
#include "debugger/kernel/tavrostatements/OgTavroStatementInfo.h"
#include "debugger/kernel/tavro/TvModuleTable.h"
#include "debugger/kernel/tavro/TvNamesAndTypes.h"
#include "debugger/kernel/tavro/TvNamesBuilder.h"
#include "debugger/kernel/tavro/TvSymbolSet.h"
#include "debugger/kernel/tavro/TvTypeCache.h"
#include "debugger/kernel/tavro/TvTypePrinter.h"
#include "debugger/kernel/tavro/test/TavroTestSupport.h"
#include "debugger/kernel/typemodel/PaType.h"
#include "debugger/kernel/typemodel/test/FakeSymbols.h"

using namespace dbginfo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Internal errors are expected on malformed input; the readers abandon the operation after them.
void IgnoreInternalError(const char*) {}

// Consumes the input as a run of tag byte and record body: the builder reads each body from the
// same stream, so the next get() lands on whatever follows it. The questions come only after the
// last record; their answers are dropped, because making the calls is the test.
void ReadNamesAndTypes(const Bytes& bytes) {
    TvNamesAndTypes names(nullptr);
    std::istringstream input(std::string(bytes.begin(), bytes.end()));
    TvNamesBuilder builder(names, input, TvNamesBuilder::Settings{10, true, "m"});
    // Two record kinds write into this one buffer and nothing reads it back, so a later record may
    // overwrite an earlier one.
    std::uint8_t out[5];
    // The tag is an int because get() returns EOF outside the byte range; a char could not tell a
    // 0xFF tag from the end of input.
    for (int tag; (tag = input.get()) != EOF;) {
        switch (tag) {
        case tavro::t_scoped_name: builder.ReadScopedName(); break;
        case tavro::t_type: builder.ReadType(); break;
        case tavro::t_size_type: builder.ReadSizeType(out); break;
        case tavro::t_def_ptr_types: builder.ReadDefaultPointerTypes(out); break;
        case tavro::t_mem_info: builder.ReadMemoryInfo(); break;
        case tavro::t_attr_name: builder.ReadAttributeName(); break;
        default: return;  // the loader refuses a record it does not know
        }
    }
    // An unknown tag returns before this point, so only an input made wholly of known records is
    // finished and queried.
    builder.Finish();
    const TvModuleTable& table = builder.Table();
    // Type indices start at 100 here: with a TypeCount() of 3 the loop asks for 100, 101 and 102.
    // An index may have no type, hence the null check.
    for (std::uint32_t i = 100; i < 100 + table.TypeCount(); ++i) {
        const PaType* type = table.Type(i);
        if (!type) continue;
        std::ostringstream text;
        type->Print(text, 1);
        type->Declare("v", text, 1);
        type->Underlying();
        type->HasMemoryAttribute();
        if (const PaDataType* data = type->AsDataType()) data->Size();
    }
    // Names, unlike types, are counted from 0.
    for (std::size_t i = 0; i < table.NameCount(); ++i) scoped_name_text(names.Universe(), table.Name(i));
    names.LinkScopes();
}

// A model side that accepts everything and hands out distinct symbols and handles.
class AcceptingBuilder : public TvVariableInfoOld::Builder {
public:
    // The answer depends on the index alone, so repeated questions about one type agree. Index 6
    // gives 6 % 4 = 2 and so the second set of facts; multiples of 4 get the value-initialized
    // one.
    TypeFacts Type(std::uint32_t index) override {
        switch (index % 4) {
        case 1: return {true, false, true, 2};
        case 2: return {true, true, false, 0};
        case 3: return {true, false, false, 1};
        default: return {};
        }
    }
    std::string NameText(std::uint32_t index) override { return "n" + std::to_string(index); }
    // Splits the index range so that a script can reach both answers: 999 is a plain name, 1000 a
    // block.
    bool NameIsBlock(std::uint32_t index) override { return index >= 1000; }
    void ModuleStarted(std::int32_t) override {}
    const PaSymbol* CreateFunction(const TvVariableInfoOld::FunctionDefinition& f,
                                   const std::map<std::uint64_t, std::uint64_t>&) override {
        return NewSymbol(f.nameIndex);
    }
    const PaSymbol* CreateGlobalVariable(const TvVariableInfoOld::VariableDefinition& v) override {
        return NewSymbol(v.nameIndex);
    }
    const PaSymbol* CreateStaticLocal(void*, const TvVariableInfoOld::VariableDefinition& v) override {
        return NewSymbol(v.nameIndex);
    }
    // Returns no symbol, as the unlocated variant does, so the reader also meets variables that
    // the model side has nothing for.
    const PaSymbol* CreateAutoVariable(void*, void*, const TvVariableInfoOld::VariableDefinition&) override {
        return nullptr;
    }
    const PaSymbol* CreateUnlocatedVariable(void*, const TvVariableInfoOld::VariableDefinition&) override {
        return nullptr;
    }
    void CreateTypeName(void*, std::uint32_t, std::uint32_t) override {}
    const PaSymbol* CreateAsmSymbol(std::uint32_t name, std::int32_t, bool, const TvLabel&) override {
        return NewSymbol(name);
    }
    void* OpenFunction(std::uint32_t, const TvLabel&, const DiSourceRange&) override { return NewHandle(); }
    void* CreateBlock(void*, void*, std::uint32_t, const TvLabel&, const DiSourceRange&) override { return NewHandle(); }
    void BlockEnded(void*, void*, std::uint32_t) override {}
    void FunctionEnded(void*, std::uint32_t) override {}
    void DefineSegment(const std::string&, const TvLabel&, std::uint32_t) override {}
    void FileComplete(const TvVariableInfoOld::AsmModeMap&) override {}

private:
    // A deque leaves its existing elements in place when it grows at the end, so pointers handed
    // out earlier stay valid while this builder lives. A vector would move them.
    const PaSymbol* NewSymbol(std::uint32_t name) { return &symbols_.emplace_back(NameText(name)); }
    // Handles are counter values dressed as pointers: the first is 1, so none is null and
    // functions and blocks never share one. They must not be dereferenced; the methods here that
    // get one back ignore it.
    void* NewHandle() { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(++handles_)); }

    std::deque<FakeTypedefSymbol> symbols_;
    std::uintptr_t handles_ = 0;
};

// The script: an operation byte, a label word byte and offset byte where the record has a
// place, then a ULEB128 length and that many bytes of record for the operations that read one.
void ReadVariableInfo(const Bytes& bytes) {
    // Declared before the reader that is given it, so it is destroyed after that reader.
    AcceptingBuilder builder;
    TvVariableInfoOld info(bytes.size() > 1 && (bytes[1] & 1), builder);
    BytesReader script(bytes);
    if (!script.AtEnd()) script.ReadByte();
    auto record = [&script] {
        std::uint64_t length = 0;
        // Takes at most four bytes, 28 bits of length: 0x85 0x02 gives 5 + (2 << 7) = 261. A
        // fourth byte ends the loop even if its top bit is set.
        for (unsigned shift = 0; shift < 28; shift += 7) {
            const std::uint8_t byte = script.ReadByte();
            length |= std::uint64_t{byte & 0x7Fu} << shift;
            if (!(byte & 0x80)) break;
        }
        // The cap bounds the allocation whatever length is claimed: 100000 becomes 4096. Bytes
        // beyond the cap are not skipped but read on as script.
        Bytes body(std::min<std::uint64_t>(length, 4096));
        if (!body.empty()) script.ReadBytes(body.size(), body.data());
        return TvBufferInput(std::move(body));
    };
    while (!script.AtEnd()) {
        // Three bytes are taken for every operation, even where the call ignores some of them, so
        // the script keeps one layout.
        const std::uint8_t operation = script.ReadByte();
        const std::uint32_t word = script.ReadByte();
        // Scaling keeps offsets at multiples of 4, from 0 to 1020.
        const std::uint32_t offset = script.ReadByte() * 4u;
        switch (operation % 8) {
        // After the scaling, bit 2 of the offset is the low bit of its script byte: byte 3 gives
        // 12 and true, byte 2 gives 8 and false.
        case 0: info.BeginModule(static_cast<std::int32_t>(word & 7), (offset & 4) != 0); break;
        case 1: { TvBufferInput in = record(); info.DefineSymbolRecord(in, word, offset); break; }
        case 2: { TvBufferInput in = record(); info.BeginBlock(in, word, offset); break; }
        case 3: info.EndBlock(word, offset); break;
        case 4: { TvBufferInput in = record(); info.SegmentInfo(in); break; }
        case 5: { TvBufferInput in = record(); info.StoreGroup(in); break; }
        case 6: { TvBufferInput in = record(); info.AsmModeChange(in, word, offset); break; }
        default: info.ExpandGroup(static_cast<std::uint16_t>(word)); break;
        }
    }
    // The replay runs before the lookups below, so they question the finished state.
    info.FinishFile();
    for (const auto& symbol : info.AsmSymbols()) info.SymbolAt(symbol->Address());
    info.AsmModeAt(TvVariableInfoOld::Address(1, 0));
}

// Functions 0 to 2 exist; every other index names nothing.
struct Functions : OgTavroStatementInfoReaderFromIndices {
    // The table is built from the address of this member, so the order of the two declarations
    // matters.
    TvNamesAndTypes names{nullptr};
    TvModuleTable table{&names};
    std::vector<const PaSymbol*> symbols;
    Functions() {
        for (const char* name : {"f", "g", "h"})
            symbols.push_back(names.SymbolSet().CreateFunction(&table, intern_name(names.Universe(), name, nullptr),
                                                               nullptr, {}, 1, true, 0, {}, {}));
    }
    const PaSymbol* Symbol(std::uint32_t index) const override {
        return index < symbols.size() ? symbols[index] : nullptr;
    }
    const PaType* Type(std::uint32_t) const override { return nullptr; }
};

// Reads the whole payload before running a program, so an error thrown by a later block means that
// none of them runs.
void ReadStatements(const Bytes& bytes) {
    OgTavroStatementInfoContext context;
    BytesReader payload(bytes);
    std::vector<std::unique_ptr<OgTavroStatementInfo>> programs;
    while (!payload.AtEnd())
        if (auto program = OgTavroStatementInfo::Read(context, payload)) programs.push_back(std::move(program));
    Functions functions;
    for (const auto& program : programs) {
        const OgStatementInfo steps = program->Run(functions, nullptr);
        steps.StepCount();
        steps.CodeSize();
    }
}

class FuzzSegments : public OgCfiSegmentResolver {
public:
    // Index 1 maps to segment 0 and the others move up by 10, so 0 becomes 10 and 5 becomes 15.
    std::uint32_t SegmentNumber(std::uint32_t index) const override { return index == 1 ? 0 : index + 10; }
    std::string FunctionName(std::uint32_t) const override { return "CODE"; }
};

// Decodes the record framing itself. A wrong tag, an overlong length or a truncated body ends the
// run quietly, after the records before it have already been interpreted.
void ReadCallFrames(const Bytes& bytes) {
    OgTavroCfi reader;
    FuzzSegments segments;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes[at++] != tavro::t_call_frame_info) return;
        std::size_t length = 0;
        for (unsigned shift = 0;; shift += 7) {
            // Shifts 0 to 28 allow five length bytes; a sixth is refused.
            if (at >= bytes.size() || shift > 28) return;
            const std::uint8_t byte = bytes[at++];
            length |= static_cast<std::size_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) break;
        }
        // Comparing with the bytes left avoids the sum at + length, which could wrap for a huge
        // length.
        if (length > bytes.size() - at) return;
        // The record body is copied so that the sanitizer sees any read past its end.
        const Bytes body(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        // Advances before the record is interpreted, so both continue statements below go on with
        // the next record.
        at += length;
        const std::unique_ptr<OgCfiRawBlock> block = reader.ReadRecord(body.data(), body.data() + body.size());
        if (!block) continue;
        const std::unique_ptr<OgCallFrameInfo> info = block->MakeCallFrameInfo(segments);
        if (!info) continue;
        const std::uint32_t length32 = info->CodeLength();
        // Probes the first, middle and last code offset: a length of 10 gives 0, 5 and 9. For
        // length 0 the condition keeps length32 - 1 from wrapping to 4294967295.
        for (std::uint32_t offset : {0u, length32 / 2, length32 ? length32 - 1 : 0u}) RowAt(*info, offset);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static initializer installs the handler once per process, on the first call, before any
    // reader runs.
    static const GeInternalErrorHandler installed = GeSetInternalErrorHandler(&IgnoreInternalError);
    (void)installed;
    if (size == 0) return 0;
    // Without the selector byte; an input of one byte gives its reader an empty record stream.
    const Bytes input(data + 1, data + size);
    // Just these three exception types count as a refusal. Another type would escape to libFuzzer,
    // which reports it as a crash.
    try {
        switch (data[0] % 4) {
        case 0: ReadNamesAndTypes(input); break;
        case 1: ReadVariableInfo(input); break;
        case 2: ReadStatements(input); break;
        default: ReadCallFrames(input); break;
        }
    } catch (const TvFormatError&) {
    } catch (const TvAbandoned&) {
    } catch (const OgCfiFormatError&) {
    }
    return 0;
}
