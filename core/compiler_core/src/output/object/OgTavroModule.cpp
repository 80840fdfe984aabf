#include "core/compiler_core/src/output/object/OgTavroModule.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <ostream>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/tavro/OgBuffer.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "ToolUtil/tavroformat/TvRecordWriter.h"
#include "core/compiler_core/src/ir/DiBlock.h"
#include "core/compiler_core/src/ir/PaEDG.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgAsmLineRecord.h"
#include "core/compiler_core/src/output/OgLabelFinder.h"
#include "core/compiler_core/src/output/OgModuleFunctions.h"
#include "core/compiler_core/src/output/OgModuleLabels.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"
#include "core/compiler_core/src/output/OgSetupAccessor.h"

namespace {

using namespace tavro;

// The kind field (bits 7-5) of a segment declaration's type byte.
constexpr std::uint8_t kRelocatableKind = 1;
constexpr std::uint8_t kNotRootKind = 2;
constexpr std::uint8_t kCommonKind = 3;
// The flags of a frame-size record.
constexpr std::uint16_t kListFlag = 1;
constexpr std::uint16_t kStaticFrame = 2;
// The frame size of a frame-size record holds 16 bits of the frame table's value.
constexpr std::uint32_t kFrameSizeLimit = 0xFFFF;
constexpr std::uint16_t kNoSourceFile = 0xFFFF;
// A location-list entry of a variable in a stack frame: the frame (its number in the names block)
// in the high half of the value, the signed 16-bit offset from its frame address in the low half.
constexpr std::uint8_t kFrameLocation = 25;
// Location-list entries of a variable in registers (the index of its register-list record) and
// of one whose value is not available there.
constexpr std::uint8_t kRegisterListLocation = 8;
constexpr std::uint8_t kRegisterListNumber = 6;
constexpr std::uint8_t kNotAvailable = 23;
// The token class of the memory keywords.
constexpr int kMemoryKeywords = 106;

std::uint8_t VersionOf(const OgSettingsConcrete& settings) {
    if (settings.revision3) return 10;
    if (settings.revision2) return 9;
    if (settings.revision1) return 8;
    return 7;
}

// The alignment of a segment declaration, as a power of two.
std::uint8_t AlignmentExponent(std::uint32_t alignment) {
    if (alignment == 0) return 0;
    GeAssert(std::has_single_bit(alignment), "OgTavroModule - alignment %u is not a power of two", alignment);
    return static_cast<std::uint8_t>(std::countr_zero(alignment));
}

}  // namespace

OgTavroModule::OgTavroModule(OgTavroModuleContext context, std::ostream& stream)
    : context_(std::move(context)), stream_(stream),
      // A call through a pointer names no type (index 0).
      statements_([this](const quillc::PaSymbol& function) { return FunctionNameIndex(function); },
                  [](const void*) { return 0u; }) {}

OgTavroModule::~OgTavroModule() = default;

void OgTavroModule::BeginModule(const std::string& moduleName, bool programModule) {
    const OgSettingsConcrete& settings = *context_.settings;
    version_ = VersionOf(settings);
    leb_ = version_ >= 10 ? 1 : 0;
    types_ = std::make_unique<OgTypeHandler>(names_, leb_);
    // Source lines and statement information are records of format version 9 and later (the
    // version the compiler writes, and one of the two the debugger's reader takes).
    debug_ = settings.debugInfo && version_ >= 9 && context_.sourceLines != nullptr;
    if (debug_) OgTavroSourceLineSequenceWriter::Write(*context_.sourceLines, sourceFiles_, files_);

    const std::uint32_t processor =
        settings.processorNumber < 0 ? 0 : static_cast<std::uint32_t>(settings.processorNumber) & TvField::kProcessorMask;
    begin_.push_back(programModule ? t_beg_pgm : t_beg_lib);
    TvPutByte(version_, begin_);
    TvPutByte((settings.moduleFlagBit0 != 0 ? 1u : 0u) | (settings.moduleFlagBit1 != 0 ? 2u : 0u), begin_);
    TvPutByte(processor, begin_);
    TvPutDate(context_.now, begin_);
    TvPutString8(moduleName, begin_);

    const std::uint8_t summary = context_.functions->Attributes();
    const std::uint32_t flags = (settings.attributeFlags[0] != 0 ? 1u : 0u) | (settings.attributeFlags[1] != 0 ? 2u : 0u) |
                                ((summary & 1u) << 2) | ((summary & 2u) << 2) | ((summary & 4u) << 3) |
                                (settings.attributeFlags[2] != 0 ? 0x10u : 0u);
    attributes_.push_back(t_aux);
    TvPut16(flags, attributes_);
    attributes_.push_back(t_aux_1);
    TvPut16((std::uint32_t{settings.targetWordHigh} << 8) | ((settings.targetWordMiddle & 0xFu) << 4) |
                (settings.targetWordLow & 0xFu),
            attributes_);
    TvPutString8(settings.targetOptionText, attributes_);
    for (const auto& [key, value] : context_.runtimeModel) {
        TvBuffer body;
        TvPutString32(key, body);
        TvPutString32(value, body);
        TvPutRecord32(t_key_value, body, attributes_);
    }
    if (!settings.moduleText.empty()) {
        attributes_.push_back(t_check_library);
        TvPutString8(settings.moduleText, attributes_);
    }
}

std::uint32_t OgTavroModule::FunctionNameIndex(const quillc::PaSymbol& function) {
    const OgAsmLabel* label = context_.labels->FindSymbolLabel(function);
    GeAssert(label != nullptr, "OgTavroModule - a function without a label");
    return label != nullptr ? NameIndex(label->Name()) : TvField::kNoName;
}

std::uint32_t OgTavroModule::NameIndex(const std::string& name) { return names_.DefinePlainName(name); }

std::uint32_t OgTavroModule::SymbolType(const quillc::PaSymbol* symbol) {
    if (!debug_ || symbol == nullptr) return 0;
    if (symbol->AsFunctionSymbol() == nullptr && symbol->AsVariableSymbol() == nullptr) return 0;
    return types_->TypeIndex(symbol->Type());
}

void OgTavroModule::SymbolRecord(std::uint8_t kind, std::uint32_t segment, std::uint32_t value, const std::string& name,
                                 std::uint32_t type) {
    TvBuffer rest;
    rest.push_back(kind);
    Num(segment, rest);
    TvPut32(value, rest);
    TvPut32(NameIndex(name), rest);
    Num(type, rest);
    TvPut16(0, rest);  // no location list
    rest.push_back(0);
    TvPutRecord32(t_symbol_def2, rest, symbols_);
}

void OgTavroModule::FrameList(const OgFrameTable& table, bool listFlag, TvBuffer& buffer) {
    const OgModuleFunctionsQuery& functions = *context_.functions;
    std::vector<const OgFrameKind*> kinds;
    for (std::size_t i = 0; const OgFrameKind* kind = functions.FrameKind(i); ++i)
        if (i < table.Size()) kinds.push_back(kind);
    buffer.push_back(t_count);
    TvPut32(static_cast<std::uint32_t>(kinds.size()), buffer);
    for (const OgFrameKind* kind : kinds) {
        std::uint32_t segment = 0;
        if (context_.finder == nullptr || !context_.finder->FindSegment(kind->Segment().name, segment))
            GeInternalError(("OgTavroModule - no segment part of the frame segment " + kind->Segment().name).c_str());
        buffer.push_back(t_sub_def_frame_size);
        Num(segment, buffer);
        // A frame larger than the field holds is refused, never written cut to its low bits.
        const std::uint32_t size = table.Find(kind->Index());
        if (TvCheckLimit(size, kFrameSizeLimit)) TvPut32(size, buffer);
        TvPut16((listFlag ? kListFlag : 0u) | (kind->IsStatic() ? kStaticFrame : 0u), buffer);
    }
}

void OgTavroModule::DeclareExtern(OgAsmLabel& label, std::int32_t number, const OgSymbolInfo&) {
    // An external's type is its defining module's to describe.
    SymbolRecord(TvSymbolKind::kExternal, static_cast<std::uint32_t>(number), 0, label.Name());
    const OgModuleFunctionsQuery& functions = *context_.functions;
    if (!functions.IsKnown(&label)) return;
    symbols_.push_back(t_sub_def_xfunc);
    TvPut16(functions.FunctionIndex(&label), symbols_);
    TvPut32(functions.AttributeWord(&label), symbols_);
    FrameList(functions.ArgFrame(&label), true, symbols_);
}

void OgTavroModule::DefineSymbol(OgAsmLabel& label, OgSegmentPart* part, std::int32_t value, const OgSymbolInfo& info,
                                 bool isPublic) {
    if ((info.flags & OgModuleLabels::kDefined) == 0) return;  // a label nothing placed has no value to record
    std::uint8_t kind;
    if (!isPublic)
        kind = part != nullptr ? TvSymbolKind::kLocalSegment : TvSymbolKind::kFixedAbsolute;
    else if (part == nullptr)
        kind = TvSymbolKind::kPublicAbsolute;
    else if (part->WeakKind() == 1)
        kind = TvSymbolKind::kPublicWeak;
    else if (part->WeakKind() == 2) {
        GeAssert(version_ >= 10, "Cannot use Multweak symbols in TAVRO before 10.0.1");
        multiWeak_ = true;
        kind = TvSymbolKind::kPublicMultiWeak;
    } else
        kind = TvSymbolKind::kPublicSegment;
    SymbolRecord(kind, part != nullptr ? static_cast<std::uint32_t>(part->Index()) : 0,
                 static_cast<std::uint32_t>(value), label.Name(), info.namePart.empty() ? SymbolType(info.symbol) : 0);

    const OgModuleFunctionsQuery& functions = *context_.functions;
    if (!functions.IsKnown(&label)) return;
    symbols_.push_back(t_sub_def_func);
    TvPut16(functions.FunctionIndex(&label), symbols_);
    // The source position of the function's declaration, with debug information.
    std::uint32_t file = kNoSourceFile;
    std::uint32_t line = 0;
    if (debug_ && info.symbol != nullptr) {
        const DiSourcePosition start = info.symbol->SourceRange().Start();
        if (start.File() != nullptr && files_.Has(start.File())) {
            file = files_.IndexOf(start.File());
            line = std::min<std::uint32_t>(start.Line(), 0xFFFF);
        }
    }
    TvPut16(file, symbols_);
    TvPut16(line, symbols_);
    TvPut32(functions.AttributeWord(&label), symbols_);
    symbols_.push_back(0);
    symbols_.push_back(0);
    FrameList(functions.ArgFrame(&label), true, symbols_);
    FrameList(functions.LocMax(&label), false, symbols_);
}

std::uint8_t OgTavroModule::SegmentTypeByte(const OgSegmentPart& part, std::uint8_t kind) const {
    const std::int32_t code = OgSegmentConstants::KindCode(part.SegmentType());
    GeAssert(code >= 0, "OgTavroModule - unknown segment type %d", part.SegmentType());
    return static_cast<std::uint8_t>((code & TvField::kSegTypeMask) | (kind << TvField::kSegRelocShift));
}

void OgTavroModule::DeclareSegmentOnce(const OgSegmentPart& part, const TvBuffer& declaration) {
    declarations_.emplace(part.Index(), declaration);
}

void OgTavroModule::SelectPart(std::int32_t index, std::uint32_t offset) {
    currentPart_ = index;
    currentOffset_ = offset;
    selectedOffset_ = offset;
    contents_.push_back(t_org_rel1);
    Num(static_cast<std::uint32_t>(index), contents_);
    TvPut32(offset, contents_);
}

bool OgTavroModule::BeginRelocatableSegment(OgSegmentPart& part, std::uint32_t alignment, std::uint32_t,
                                            std::uint8_t placement, bool root, bool) {
    TvBuffer declaration{t_seg};
    declaration.push_back(static_cast<std::uint8_t>(
        AlignmentExponent(alignment) | (placement == OgSegmentPart::kAlignSorted ? TvField::kSegSort : 0) |
        (placement == OgSegmentPart::kPlain ? TvField::kSegReorder : 0) | (root ? 0 : TvField::kSegNoRoot)));
    Num(static_cast<std::uint32_t>(part.Index()), declaration);
    declaration.push_back(SegmentTypeByte(part, kRelocatableKind));
    TvPutString8(part.Name(), declaration);
    DeclareSegmentOnce(part, declaration);
    SelectPart(part.Index(), 0);
    return true;
}

bool OgTavroModule::BeginAbsoluteSegment(OgSegmentPart& part, std::uint32_t address, bool root, bool) {
    TvBuffer declaration{t_seg_abs};
    Num(static_cast<std::uint32_t>(part.Index()), declaration);
    declaration.push_back(SegmentTypeByte(part, root ? kRelocatableKind : kNotRootKind));
    TvPut32(address, declaration);
    TvPutString8(part.Name(), declaration);
    DeclareSegmentOnce(part, declaration);
    SelectPart(part.Index(), 0);
    return true;
}

bool OgTavroModule::BeginCommonSegment(OgSegmentPart& part, std::uint32_t alignment, std::uint32_t offset, bool root,
                                       bool) {
    TvBuffer declaration{t_seg};
    declaration.push_back(static_cast<std::uint8_t>(AlignmentExponent(alignment) | (root ? 0 : TvField::kSegNoRoot)));
    Num(static_cast<std::uint32_t>(part.Index()), declaration);
    declaration.push_back(SegmentTypeByte(part, kCommonKind));
    TvPutString8(part.Name(), declaration);
    DeclareSegmentOnce(part, declaration);
    SelectPart(part.Index(), offset);
    return true;
}

std::uint32_t OgTavroModule::BlockNameIndex(const DiBlock& block) {
    if (const auto found = blockNames_.find(&block); found != blockNames_.end()) return found->second;
    std::uint32_t index = TvField::kNoName;
    if (const DiFunctionBlock* function = const_cast<DiBlock&>(block).AsFunctionBlock())
        index = function->Function() != nullptr ? FunctionNameIndex(*function->Function()) : TvField::kNoName;
    else if (block.Enclosing() != nullptr)
        index =
            names_.DefineBlockName(BlockNameIndex(*block.Enclosing()), static_cast<std::uint32_t>(block.BlockNumber()));
    blockNames_[&block] = index;
    return index;
}

// A function's block, and the lexical blocks inside it, stand around their code: the debugger
// opens the function's scope there.
void OgTavroModule::BeginBlock(const DiBlock& block, std::uint32_t, std::uint32_t) {
    if (!debug_) return;
    const std::uint32_t name = BlockNameIndex(block);
    if (name == TvField::kNoName) return;
    if (currentOffset_ != selectedOffset_) SelectPart(currentPart_, currentOffset_);
    contents_.push_back(t_block_begin3);
    TvPut32(name, contents_);
    openBlocks_.push_back(&block);
}

// A local in the frame is located by its list: from the block's start on, at its offset from the
// frame address of the first stack frame of the module's names block.
void OgTavroModule::DefineFrameVariable(const quillc::PaSymbol& symbol, std::int32_t cfaOffset) {
    if (!debug_ || openBlocks_.empty() || currentPart_ < 0) return;
    if (cfaOffset < INT16_MIN || cfaOffset > INT16_MAX) return;
    TvBuffer rest;
    rest.push_back(TvSymbolKind::kFrame);
    Num(0, rest);
    TvPut32(0, rest);
    TvPut32(names_.DefinePlainName(symbol.Name(), BlockNameIndex(*openBlocks_.back())), rest);
    Num(SymbolType(&symbol), rest);
    TvPut16(1, rest);
    Num(static_cast<std::uint32_t>(currentPart_), rest);
    TvPut32(currentOffset_, rest);
    rest.push_back(kFrameLocation);
    Num(0, rest);
    TvPut32(static_cast<std::uint16_t>(static_cast<std::int16_t>(cfaOffset)), rest);
    rest.push_back(0);
    if (currentOffset_ != selectedOffset_) SelectPart(currentPart_, currentOffset_);
    TvPutRecord32(t_symbol_def2, rest, contents_);
}

// A local whose place changes is located by its list alone: a register list, a frame offset or
// nothing, from each offset on. The record stands at the block's start, so a stretch that begins
// before it begins there.
void OgTavroModule::DefineVariable(const quillc::PaSymbol& symbol, const std::vector<OgVariableLive>& lives) {
    if (!debug_ || openBlocks_.empty() || currentPart_ < 0 || version_ < 9) return;
    struct Entry {
        std::uint32_t offset;
        std::uint8_t kind;
        std::uint32_t number;
        std::uint32_t value;
    };
    std::vector<Entry> entries;
    std::uint8_t previous = kNotAvailable;
    for (const OgVariableLive& live : lives) {
        Entry entry{std::max(live.offset, currentOffset_), kNotAvailable, previous, 0};
        const OgVariableLocation& location = live.location;
        if (location.GetKind() == OgVariableLocation::kRegister && location.RegisterList().IsSet() &&
            location.RegisterList().Count() > 0) {
            const OgRegisterListPtr& list = location.RegisterList();
            // A list without its names block has registers nothing can name.
            if (!list.Get()->Names().IsSet()) continue;
            const std::uint32_t names = callFrames_.WriteNames(list.Get()->Names(), callFrameNames_);
            entry.kind = kRegisterListLocation;
            entry.number = kRegisterListNumber;
            entry.value = registerListTable_.ToIndex(list, registerLists_, names);
        } else if (location.GetKind() == OgVariableLocation::kFrame) {
            if (location.FrameOffset() < INT16_MIN || location.FrameOffset() > INT16_MAX) continue;
            entry.kind = kFrameLocation;
            entry.number = 0;
            entry.value = static_cast<std::uint16_t>(static_cast<std::int16_t>(location.FrameOffset()));
        } else if (location.GetKind() != OgVariableLocation::kNone) {
            continue;
        }
        if (!entries.empty() && entries.back().offset == entry.offset) entries.pop_back();
        if (!entries.empty() && entries.back().kind == entry.kind && entries.back().value == entry.value) continue;
        if (entries.empty() && entry.kind == kNotAvailable) continue;
        entries.push_back(entry);
        previous = entry.kind;
    }
    if (entries.empty()) return;
    TvBuffer rest;
    rest.push_back(TvSymbolKind::kFrame);
    Num(0, rest);
    TvPut32(0, rest);
    TvPut32(names_.DefinePlainName(symbol.Name(), BlockNameIndex(*openBlocks_.back())), rest);
    Num(SymbolType(&symbol), rest);
    TvPut16(static_cast<std::uint16_t>(std::min<std::size_t>(entries.size(), 0xFFFF)), rest);
    for (std::size_t i = 0; i < entries.size() && i < 0xFFFF; ++i) {
        Num(static_cast<std::uint32_t>(currentPart_), rest);
        TvPut32(entries[i].offset, rest);
        rest.push_back(entries[i].kind);
        Num(entries[i].number, rest);
        TvPut32(entries[i].value, rest);
    }
    rest.push_back(0);
    if (currentOffset_ != selectedOffset_) SelectPart(currentPart_, currentOffset_);
    TvPutRecord32(t_symbol_def2, rest, contents_);
}

void OgTavroModule::EndBlock(const DiBlock& block, std::uint32_t, std::uint32_t) {
    const auto open = std::find(openBlocks_.begin(), openBlocks_.end(), &block);
    if (open == openBlocks_.end()) return;
    // Blocks nest: an inner block still open ends with its enclosing one.
    for (auto inner = openBlocks_.end(); inner != open; --inner) {
        if (currentOffset_ != selectedOffset_) SelectPart(currentPart_, currentOffset_);
        contents_.push_back(t_block_end);
    }
    openBlocks_.erase(open, openBlocks_.end());
}

void OgTavroModule::AddStatement(const DiStatement&) {}

void OgTavroModule::AddSourceLine(const OgStatementInfo& info) {
    if (!debug_) return;
    // The debugger places a statement program where the last part selection points: at the
    // start of its piece of code.
    if (currentOffset_ != selectedOffset_) SelectPart(currentPart_, currentOffset_);
    statements_.Write(info, contents_);
}

void OgTavroModule::SetOffset(std::uint32_t offset) {
    GeAssert(currentPart_ >= 0, "OgTavroModule::SetOffset - no segment part begun");
    SelectPart(currentPart_, offset);
}

void OgTavroModule::ExpectInstructionBytes(std::size_t bytes) {
    // The instructions are most of the segment parts' buffer; the rest (part selections, calls,
    // call-frame information) is allowed for with a sixteenth more.
    contents_.reserve(contents_.size() + bytes + bytes / 16);
}

void OgTavroModule::AddInstruction(const OgAsmLineRecord& line, std::uint32_t size) {
    for (const OgAsmLineItem& item : line.Items()) OgAppend(contents_, item.bytes);
    codeBytes_ += size;
    currentOffset_ += size;
}

void OgTavroModule::AddCall(OgAsmLabel& caller, const OgFrameTable& callerFrames, OgAsmLabel* callee,
                            const OgFrameTable& calleeFrames) {
    const OgModuleFunctionsQuery& functions = *context_.functions;
    contents_.push_back(t_src_call);
    TvPut16(functions.FunctionIndex(&caller), contents_);
    TvPut16(callee != nullptr ? functions.FunctionIndex(callee) : 0, contents_);
    TvPut16(callee != nullptr ? 0 : 1, contents_);
    FrameList(callerFrames, false, contents_);
    FrameList(calleeFrames, true, contents_);
}

void OgTavroModule::WriteCallFrameInfo(const OgCallFrameInfo& info) {
    if (version_ < 9) return;  // older modules carry no call-frame information
    // Names blocks and common parts go before the symbols, once each; the block goes with the
    // code it describes.
    callFrames_.WriteCommon(info.GetCommon(), callFrameNames_);
    std::optional<std::uint32_t> function;
    if (info.Function()) function = NameIndex(*info.Function());
    callFrames_.WriteBlock(info, function, contents_);
}

// The memories the module's data pointers point into, described for the debugger: the default
// memory of data pointers (it leaves a pointer's memory unnamed when it is the default one) and,
// per memory, its pointer size, the integer type of its pointer arithmetic and its keyword. The
// debugger hands a pointer's memory attribute to the processor description as it stands, so the
// records keep the compiler's attribute numbers.
void OgTavroModule::WriteMemories(const OgTypeHandler& types, TvBuffer& out) {
    if (!debug_ || types.Memories().empty()) return;
    const std::uint8_t data = types.DefaultDataMemory();
    out.insert(out.end(), {t_def_ptr_types, data, data, data, data, OgTypeHandler::kNoMemory});
    const OgSettingsConcrete& settings = *context_.settings;
    for (const auto& [memory, facts] : types.Memories()) {
        const char* keyword = PaEDG::KeywordText(kMemoryKeywords, memory, false);
        if (keyword == nullptr) continue;
        const std::string text(keyword, std::min<std::size_t>(std::strlen(keyword), 255));
        std::uint32_t flags = 0;
        for (std::size_t table = 0; table < settings.attributeTables.size(); ++table)
            if (settings.attributeTables[table][memory] != 0) flags |= 1u << table;
        memoryAttributes_.push_back(t_mem_info);
        TvPut16(static_cast<std::uint16_t>(text.size() + 8), memoryAttributes_);
        memoryAttributes_.insert(memoryAttributes_.end(),
                                 {memory, facts.pointerSize, static_cast<std::uint8_t>(facts.indexType)});
        TvPut32(flags, memoryAttributes_);
        memoryAttributes_.push_back(static_cast<std::uint8_t>(text.size()));
        memoryAttributes_.insert(memoryAttributes_.end(), text.begin(), text.end());
    }
}

void OgTavroModule::EndModule(bool lastModule, bool hasEntry, OgAsmLabel* entryLabel, std::int32_t entryOffset) {
    // Type records name structure tags and members by the name indices given when the types were
    // registered; the names go before the types in the module.
    TvBuffer types;
    if (types_) {
        WriteMemories(*types_, types);
        types_->Write(types);
    }
    TvBuffer names;
    if (version_ >= 8) names_.Write(names);
    const TvBuffer version{t_version, version_, static_cast<std::uint8_t>(version_ == 9 ? 1 : 0),
                           static_cast<std::uint8_t>(version_ == 8 ? 2 : version_ == 10 && multiWeak_ ? 1 : 0), 0};

    TvBuffer end;
    if (!hasEntry) {
        end.push_back(t_end);
    } else {
        const OgModuleLabels::Def def = entryLabel != nullptr ? context_.labels->GetDef(*entryLabel) : OgModuleLabels::Def{};
        if (entryLabel != nullptr && def.part != nullptr) {
            end.push_back(t_end_rel1);
            Num(static_cast<std::uint32_t>(def.part->Index()), end);
            TvPut32(static_cast<std::uint32_t>(def.offset + entryOffset), end);
        } else {
            end.push_back(t_end_abs);
            TvPut16(0, end);
            TvPut32(static_cast<std::uint32_t>(def.offset + entryOffset), end);
        }
    }

    // Every record is built: the module goes out in the order of its layout, group by group, the
    // check value running over them (the groups are not copied into one buffer first).
    for (const auto& [index, declaration] : declarations_) OgAppend(segments_, declaration);
    std::uint16_t checksum = 0;
    for (const TvBuffer* group : std::initializer_list<const TvBuffer*>{
             &begin_, &version, &attributes_, &sourceFiles_, &debugTexts_, &memoryAttributes_, &names, &types,
             &basicTypes_, &segments_, &callFrameNames_, &registerLists_, &symbols_, &contents_})
        OgWrite(*group, stream_, checksum);
    checksum_ = checksum;
    OgWrite(end, stream_, checksum);
    TvBuffer tail;
    TvPut16(checksum, tail);
    if (lastModule) tail.push_back(TvFileTag::kFileEnd);
    OgWrite(tail, stream_);
}
