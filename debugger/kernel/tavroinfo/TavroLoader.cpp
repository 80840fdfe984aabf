/*
 * Reads a linked executable record by record and fills the model, sending code to a sink or to the
 * target driver on the way. Run reads the header part, then modules until the end-of-file tag, and
 * finishes the tables after the last module. The file header record creates the names builder and
 * the recorder that later records rely on. A set-location record moves label_ and location_, code
 * records advance them, and symbols, blocks, call frames and statement programs take their
 * position from them, so records must be handled in file order.
 */
#include "debugger/kernel/tavroinfo/TavroLoader.h"

#include <sstream>

#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "ToolUtil/tavroformat/TvFields.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/model/DuRecordInput.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/objformat/TvVariableInfoOld.h"
#include "debugger/kernel/tavro/TvNamesBuilder.h"
#include "debugger/kernel/tavroinfo/DuFromIndex.h"
#include "debugger/kernel/tavroinfo/DuTavroInfo.h"
#include "debugger/kernel/tavroinfo/TavroInputs.h"
#include "debugger/kernel/tavroinfo/TavroModule.h"
#include "debugger/kernel/tavrostatements/OgTavroSourceLineSequenceA.h"

using namespace dbginfo;

namespace {

// Tags of the records the loader reads itself or hands on, by the format's shared names; the
// loader's own names say what the records hold in a linked executable.
enum Tag : std::uint8_t {
    kCode = tavro::t_abs_var,
    kModuleEndWithEntry = tavro::t_end_abs,
    kPartEnd = tavro::t_end,
    kBlockEnd = tavro::t_block_end,
    kType = tavro::t_type,
    kSkipped4C = tavro::t_symbol_def,
    kMacro = tavro::t_macro,
    kSizeType = tavro::t_size_type,
    kSetLocation = tavro::t_org,
    kDebug = tavro::t_debug,
    kAux = tavro::t_aux,
    kAux1 = tavro::t_aux_1,
    kBeginFile = tavro::t_beg_file,
    kFileHeader = tavro::TvFileTag::kFileHeader,
    kAbsVar = tavro::TvFileTag::kAbsVar,
    kGroup = tavro::t_grp,
    kMacroList = tavro::t_grp_ref,
    kSegmentInfo = tavro::t_seg_info,
    kDefaultPointers = tavro::t_def_ptr_types,
    kMemoryInfo = tavro::t_mem_info,
    kNameMap = tavro::TvFileTag::kNameMap,
    kScopedName = tavro::t_scoped_name,
    kSymbol = tavro::t_symbol_def2,
    kBlockBegin = tavro::t_block_begin3,
    kAttributeName = tavro::t_attr_name,
    kCallFrame = tavro::t_call_frame_info,
    kStatements = tavro::t_statement_info,
    kSourceLines = tavro::t_source_line_sequence,
    kSourceRange = tavro::t_source_range1,
    kResourceTuple = tavro::t_resource_tuple,
    kAsmMode = tavro::t_asm_mode_change,
    kEndOfFile = tavro::TvFileTag::kFileEnd,
};

constexpr std::uint8_t kHeaderMarker = tavro::TvFileTag::kVersionMarker;
constexpr std::uint32_t kCodeMemoryType = 1;

// A malformed file: the input reader's error with its code.
[[noreturn]] void Malformed(int code) { throw DuReader::TavroError(code); }

// The processor's location of an address of a memory type: 0 and the location, 0xFFFF when the
// processor does not know the type, or its other status (the location is then not to be used).
std::uint32_t Locate(std::uint32_t memoryType, std::uint64_t address, DcLocation& location) {
    // The mask makes a status of -1 come out as 0xFFFF, whatever the width of the processor's
    // answer.
    return static_cast<std::uint32_t>(DuProcessor().MemoryKindToLocation(memoryType, address, &location)) & 0xFFFF;
}

}  // namespace

TavroLoader::TavroLoader(DuTavroInfo& model, DuReader& input, std::uint8_t option)
    : model_(model),
      input_(input),
      option_(option),
      records_(std::make_unique<DuRecordInput>(input)),
      payloads_(TvMakePayloadReader(input)),
      symbols_(model.NamesAndTypes(), model.TavroVarInfo(), namesLookup_) {}

TavroLoader::~TavroLoader() = default;

std::int16_t TavroLoader::Run(std::uint8_t firstByte) {
    try {
        ReadHeaderPart(firstByte);
        // The download is opened only after the header part has been read, so a malformed header
        // never gets as far as BeginDownload.
        const std::int16_t begin = sink_ ? 0 : DuDriver().BeginDownload(input_.FileName().c_str());
        if (begin != 0) return begin;
        // The tag read here is the module's own begin tag, so ReadModule receives it rather than
        // reading it again.
        for (std::uint8_t tag = input_.GetByte(); tag != kEndOfFile; tag = input_.GetByte()) ReadModule(tag);
        Recorder().FinishFile();
        model_.FrameInfo().Finish();
        DcLocation entry;
        const bool hasEntry = model_.GetEntryLocation(entry);
        const std::int16_t end = sink_ ? 0 : DuDriver().EndDownload(hasEntry ? &entry : nullptr);
        if (end != 0) return end;
    } catch (std::int16_t status) {
        // ReadCode throws the driver's WriteMemory status as a 16-bit number; it goes back to the
        // caller unchanged, while format errors become -1.
        AbandonDownload();
        return status;
    } catch (const DuReader::TavroError&) {
        AbandonDownload();
        return -1;
    } catch (const TvFormatError&) {
        // The record readers' own word for a record that is cut short or sized beyond the file
        // (the names readers and the variable recorder share the one class of that name).
        AbandonDownload();
        return -1;
    } catch (...) {
        // Other failures still reach the caller, but the download is closed first.
        AbandonDownload();
        throw;
    }
    // Reached only after a complete load. Symbols come first; FinishPending then fills the
    // statement table, so that it is complete when it is registered with the source information.
    model_.TavroVarInfo().Finish(model_.NamesAndTypes().Types(), model_.SymbolSet());
    model_.TavroStatInfo().FinishPending();
    model_.StatInfo().RegisterWithSource(model_.SrcInfo());
    return 0;
}

void TavroLoader::AbandonDownload() {
    if (!sink_) DuDriver().EndDownload(nullptr);
}

TvNamesBuilder& TavroLoader::Names() {
    // Names records before the file header have no tables to go into.
    if (!names_) Malformed(2);
    return *names_;
}

TvVariableInfoOld& TavroLoader::Recorder() {
    if (!recorder_) Malformed(2);
    return *recorder_;
}

// Records of the header part that belong to a module (macros, call-frame blocks, statement
// programs) are filed under the first module.
std::uint32_t TavroLoader::ModuleNumber() const { return module_ ? module_->Number() : 0; }

std::string TavroLoader::ReadText(std::uint64_t count) {
    // The count is checked before the read, so a length beyond the end of the file fails here. The
    // 32-bit limit matters because the cast would otherwise cut 0x100000005 down to 5.
    if (!TvLengthFits(count, input_.BytesLeft()) || count > UINT32_MAX) Malformed(6);
    std::string text = input_.ReadString32(static_cast<std::uint32_t>(count));
    if (text.size() != count) Malformed(6);
    return text;
}

void TavroLoader::ReadHeaderPart(std::uint8_t tag) {
    for (;; tag = input_.GetByte()) {
        if (ReadSharedRecord(tag)) continue;
        switch (tag) {
        case kFileHeader: ReadFileHeader(); break;
        case kType: Names().ReadType(); break;
        case kSizeType: {
            std::uint8_t sizes[2];
            Names().ReadSizeType(sizes);
            break;
        }
        case kMemoryInfo: Names().ReadMemoryInfo(); break;
        case kScopedName: Names().ReadScopedName(); break;
        case kAttributeName: Names().ReadAttributeName(); break;
        case kGroup: Recorder().StoreGroup(*records_); break;
        case kSegmentInfo: ReadSegmentInfo(); break;
        case kNameMap: ReadNameMapEntry(); break;
        case kResourceTuple: ReadResourceTuple(); break;
        // A file may open with its begin-file record, before the header has declared any record
        // sizes; it carries nothing the debugger uses.
        case kBeginFile:
        case kSkipped4C:
        case kSymbol: input_.SkipRecord(WideNumbers(), tag); break;
        case kPartEnd: EndOfPart(tag); return;
        default: input_.SkipUnknownRecord(tag); break;
        }
    }
}

// Records that mean the same in the header part and in a module.
bool TavroLoader::ReadSharedRecord(std::uint8_t tag) {
    // A false answer means nothing after the tag has been consumed, so the caller can still
    // dispatch the same tag.
    switch (tag) {
    case kMacro: ReadMacro(); return true;
    case kAbsVar: ReadAbsVar(); return true;
    case kCallFrame: ReadCallFrameBlock(); return true;
    case kDefaultPointers: {
        std::uint8_t memories[5];
        Names().ReadDefaultPointerTypes(memories);
        return true;
    }
    default: return false;
    }
}

void TavroLoader::ReadFileHeader() {
    // Kept as a member because ReadAbsVar builds the descrambler from it later.
    input_.Read(sizeof header_, header_);
    if (input_.GetByte() != kHeaderMarker) Malformed(2);
    version_ = input_.GetByte();
    if (version_ != 9 && version_ != 10) Malformed(4);
    h7_ = input_.GetByte();
    h8_ = input_.GetByte();
    input_.ReadSizeTable();
    TvNamesBuilder::Settings settings;
    settings.version = version_;
    settings.convertAttributes = false;
    names_ = std::make_unique<TvNamesBuilder>(model_.NamesAndTypes(), input_.Stream(), settings);
    recorder_ = std::make_unique<TvVariableInfoOld>(version_ >= 10, symbols_);
}

void TavroLoader::ReadModule(std::uint8_t beginTag) {
    TavroModule::Header header;
    header.beginTag = beginTag;
    input_.Read(sizeof header.b, header.b);
    header.year = input_.GetByte();
    header.name = ReadText(input_.GetByte());
    // Taken before AddModule, so the number equals the module's index in the model's list; the
    // first module gets 0. FinishPending relies on it as that index.
    const auto number = static_cast<std::uint32_t>(model_.Modules().size());
    auto module = std::make_unique<TavroModule>(header, number);
    module_ = module.get();
    model_.AddModule(std::move(module));
    Recorder().BeginModule(static_cast<std::int32_t>(number), (header.b[1] & 1) != 0);
    // The check waits for the first code record, or for the end of a module without code.
    checkPending_ = true;

    for (;;) {
        const std::uint8_t tag = input_.GetByte();
        if (ReadSharedRecord(tag)) continue;
        switch (tag) {
        case kCode: ReadCode(); break;
        case kBlockEnd: Recorder().EndBlock(label_.Word0(), label_.Value()); break;
        case kSymbol: Recorder().DefineSymbolRecord(*records_, label_.Word0(), label_.Value()); break;
        case kBlockBegin: Recorder().BeginBlock(*records_, label_.Word0(), label_.Value()); break;
        case kAsmMode: Recorder().AsmModeChange(*records_, label_.Word0(), label_.Value()); break;
        case kSetLocation: ReadSetLocation(); break;
        case kDebug: module_->SetDebug(ReadText(1)); break;
        case kAux: module_->SetAux(ReadText(2)); break;
        case kAux1: {
            std::string record = ReadText(3);
            // The third byte is the length of the text that follows: with 5 there the record
            // becomes 8 bytes. The unsigned cast keeps a length of 200 from turning negative where
            // char is signed.
            record += ReadText(static_cast<std::uint8_t>(record[2]));
            module_->SetAux1(std::move(record));
            break;
        }
        case kMacroList: ReadMacroList(); break;
        case kStatements: ReadStatementBlock(); break;
        case kSourceLines: ReadSourceLineSequence(); break;
        case kSourceRange: ReadSourceRange(); break;
        case kResourceTuple: ReadResourceTuple(); break;
        case kModuleEndWithEntry:
        case kPartEnd: EndOfPart(tag); return;
        // A module has to close with its own end record, whose CRC would otherwise go unchecked.
        case kEndOfFile: Malformed(2);
        default: input_.SkipRecord(WideNumbers(), tag); break;
        }
    }
}

void TavroLoader::CheckModule() {
    // Cleared first so that the check runs once per module.
    checkPending_ = false;
    const std::string name = module_ ? module_->Name() : std::string();
    if ((DuProcessor().CheckModule(name.c_str()) & 0xFFFF) != 0) Malformed(2);
    if (!sink_ && DuDriver().CheckModule(name.c_str()) != 0) Malformed(2);
}

void TavroLoader::ReadCode() {
    if (checkPending_) CheckModule();
    const std::uint8_t count = input_.GetByte();
    std::uint8_t bytes[256];
    input_.Read(count, bytes);
    if (descrambler_) {
        // Descrambling depends on each byte's address, so it uses location_ before that moves: for
        // a record at 0x100 the third byte is decoded with 0x102.
        for (std::uint32_t i = 0; i < count; ++i)
            bytes[i] = descrambler_->Descramble(bytes[i], static_cast<std::uint32_t>(location_.address + i));
    }
    // The sink takes precedence over option_. Without a sink, a nonzero option reads the code and
    // writes it nowhere, yet the position below still advances.
    if (sink_) {
        sink_->Code(label_.Index(), label_.Value(), bytes, count);
    } else if (option_ == 0) {
        const std::int16_t status = DuDriver().WriteMemory(&location_, count, bytes, nullptr);
        if (status != 0) throw status;
    }
    // Both positions move past the bytes so that the next code record can follow without a
    // set-location record: 16 bytes at 0x100 leave the label at 0x110.
    location_.AddRaw(count);
    label_ = TvLabel(TvLabel::kAbs, label_.Index(), label_.Value() + count);
}

void TavroLoader::ReadSetLocation() {
    const auto memoryType = static_cast<std::uint32_t>(OgSegmentConstants::TypeOfKindCode(input_.GetByte()));
    const std::uint32_t address = input_.Read32();
    label_ = TvLabel(TvLabel::kAbs, memoryType, address);
    // Locate works on a copy, because its result counts only for status 0. 0xFFFF ends the load;
    // with another status location_ stays where it was, although label_ has already moved.
    DcLocation location = location_;
    const std::uint32_t status = Locate(memoryType, address, location);
    if (status == 0xFFFF) Malformed(2);
    if (status == 0) location_ = location;
}

void TavroLoader::ReadAbsVar() {
    const std::string bytes = ReadText(4);
    // A module's first record sets the value and later ones are compared with it. A difference is
    // only marked, and the load carries on. In the header part there is no module, so nothing is
    // stored or compared.
    if (module_ && !module_->AbsVar().empty()) {
        if (bytes != module_->AbsVar()) marker_ = Marker::kMismatch;
        return;
    }
    if (module_) module_->SetAbsVar(bytes);
    // Bit 0 of the third byte turns descrambling on, and it stays on for the modules that follow.
    if ((static_cast<std::uint8_t>(bytes[2]) & 1) && !descrambler_) descrambler_.emplace(header_);
}

void TavroLoader::ReadCallFrameBlock() {
    const std::uint64_t length = input_.ReadVarintUnsigned();
    const std::string body = ReadText(length);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(body.data());
    const std::unique_ptr<OgCfiRawBlock> block = frames_.ReadRecord(begin, begin + body.size());
    if (!block) return;
    // Outside a module the block is filed under the first module.
    const DuFromIndex names(model_, ModuleNumber());
    // The stored number is one higher than the index, leaving 0 for no function: 1 names symbol 0.
    const PaSymbol* function = block->segmentPlusOne ? names.Symbol(block->segmentPlusOne - 1) : nullptr;
    model_.FrameInfo().AddBlock(location_, block.get(), DuFromIndex::SegmentResolver(names), function);
}

// A ULEB128 length and the tuple's body, kept until a register variable names the tuple.
void TavroLoader::ReadResourceTuple() {
    const std::string body = ReadText(input_.ReadVarintUnsigned());
    symbols_.AddResourceTuple(std::vector<std::uint8_t>(body.begin(), body.end()));
}

void TavroLoader::ReadStatementBlock() {
    std::unique_ptr<OgTavroStatementInfo> program = OgTavroStatementInfo::Read(statements_, *payloads_);
    // The current location is stored with the program, since location_ may have moved on by the
    // time FinishPending runs it.
    if (program) model_.TavroStatInfo().AddPending(std::move(program), ModuleNumber(), location_);
}

void TavroLoader::ReadSourceLineSequence() {
    // The loader holds on to the sequence because the recorder is given only a plain pointer to
    // it, so entries must stay until the load is over.
    sequences_.push_back(OgTavroSourceLineSequenceA::Read(*payloads_));
    if (module_) module_->SetLineSequence(*sequences_.back());
    Recorder().SetLineSequence(sequences_.back().get());
}

// A source range outside any symbol: read and dropped, its positions have no owner.
void TavroLoader::ReadSourceRange() {
    input_.ReadVarintUnsigned();
    // All five numbers have to be consumed, or the next tag would be read from the middle of this
    // record.
    for (int i = 0; i < 4; ++i) input_.ReadVarintUnsigned();
}

void TavroLoader::ReadMacro() {
    const std::string name = ReadText(input_.GetByte());
    const std::string value = ReadText(input_.Read16());
    model_.Macros().Define(name, value, ModuleNumber());
}

void TavroLoader::ReadMacroList() {
    const std::uint16_t id = input_.Read16();
    for (const auto& [name, value] : Recorder().ExpandGroup(id)) model_.Macros().Define(name, value, ModuleNumber());
}

// The record is its length word and that many bytes (the record schema); the segment reader
// starts at the segment count, so it gets the bytes that the length covers.
void TavroLoader::ReadSegmentInfo() {
    const std::string body = ReadText(input_.Read32());
    TvBufferInput segments(std::vector<std::uint8_t>(body.begin(), body.end()));
    Recorder().SegmentInfo(segments);
}

void TavroLoader::ReadNameMapEntry() {
    const std::string name = ReadText(input_.Read32());
    const std::string text = ReadText(input_.Read32());
    model_.SetMappedName(name, text);
}

void TavroLoader::EndOfPart(std::uint8_t tag) {
    // Catches a module that held no code record, for which ReadCode never made the check.
    if (checkPending_) CheckModule();
    if (tag == kModuleEndWithEntry) {
        input_.Read16();
        const std::uint32_t address = input_.Read32();
        DcLocation entry;
        const std::uint32_t status = Locate(kCodeMemoryType, address, entry);
        if (status == 0xFFFF) Malformed(2);
        if (status == 0) model_.SetEntryLocation(entry);
    }
    // The computed value is saved first because reading the stored one runs through the same CRC.
    // That is also why it is set back to 0 afterwards, so that the next part starts afresh.
    const std::uint16_t crc = input_.Crc();
    if (input_.Read16() != crc) Malformed(5);
    input_.Crc() = 0;
    // The first part to end is the header part. Its names are finished once, and the module table
    // reaches symbols_ before the first module is read.
    if (!namesFinished_) {
        namesFinished_ = true;
        Names().Finish();
        model_.SetModuleTable(Names().Table());
        symbols_.SetModuleTable(&model_.ModuleTable());
    }
    Names().EndModule();
    module_ = nullptr;
}
