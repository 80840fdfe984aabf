#include "debugger/kernel/elfinfo/DuElfInfo.h"

#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "ToolUtil/debuginfo/OgCfiFormatError.h"
#include "ToolUtil/ssvalue/SsAbstractType.h"
#include "debugger/kernel/dwarf/ElfDebugInfoReader.h"
#include "debugger/kernel/dwarf/PaSymbolDwarf.h"
#include "debugger/kernel/elf/ElfIstream.h"
#include "debugger/kernel/elf/ElfRead.h"
#include "debugger/kernel/frames/ElfDebugFrameReader.h"
#include "debugger/kernel/frames/ElfRegisterDescription.h"
#include "debugger/kernel/internalerror/DuInternalError.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/model/DuZones.h"
#include "debugger/kernel/model/OgStatementInfo.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

namespace {

// The model's segment handle: an index into the segment list of the model that handed it out.
struct DuElfSegmentHandle : DuDebugInfo::Segment {
    std::size_t next = 0;
};

// Addresses of the ELF file itself (entry, segments, symbol table) are of memory type 1.
constexpr std::uint16_t kCodeMemoryType = 1;

// A processor's memory-information table ends with a row without a name; one that never does
// is cut here rather than read past its end for ever.
constexpr std::size_t kMaxMemoryRows = 0x10000;

// One compilation unit (from DWARF) or source file (from the symbol table).
class ElfModule : public DuDebugInfo::Module {
public:
    ElfModule(const std::string& path, std::uint32_t number) : Module(BaseName(path), path, number) {}

private:
    // The file name without directory and extension; the compiler may have written the path with
    // either separator.
    static std::string BaseName(const std::string& path) {
        const std::size_t slash = path.find_last_of("/\\");
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot != 0) name.erase(dot);
        return name;
    }
};

// Adds each statement program the DWARF line reader reports to the statement information.
class MyStmtVisitor : public ElfDebugInfoReader::StatementInfoVisitor {
public:
    explicit MyStmtVisitor(DuStatInfo& statements) : statements_(statements) {}
    void Statements(std::uint32_t labelWord, std::uint32_t address, const OgStatementInfo& info) override {
        if (info.CodeSize() == 0) return;
        DcLocation base;
        if ((DuProcessor().MemoryKindToLocation(labelWord >> 4, address, &base) & 0xFFFF) != 0) return;
        statements_.AddProgram(base, std::make_unique<OgStatementInfo>(info));
    }

private:
    DuStatInfo& statements_;
};

// Every segment handle this model hands out is a DuElfSegmentHandle.
const DuElfSegmentHandle* AsHandle(const DuDebugInfo::Segment* segment) {
    return static_cast<const DuElfSegmentHandle*>(segment);
}

const DuDebugInfo::Segment* AsSegment(const DuElfSegmentHandle* handle) { return handle; }

void LogError(const std::string& text) { DuKernel().Log(3, ("ELF/DWARF Error: " + text).c_str()); }

void EndDownloadWithoutEntry() { DuDriver().EndDownload(nullptr); }

ElfSectionRange SectionRange(const ElfFileImage& file, const char* name) {
    const int index = file.FindSection(name);
    if (index < 0) return {};
    const ElfFileImage::Section& section = file.Sections()[static_cast<std::size_t>(index)];
    if (section.type == ElfFileImage::kNoBits) return {};
    file.CheckRange(section.offset, section.size);
    return {section.offset, section.size};
}

// The bytes a pointer into a memory type needs: enough for the last address of the zone that
// the processor maps the memory type to; 0 when the processor knows no such zone.
std::uint32_t PointerSizeOf(std::uint16_t memoryType) {
    DcLocation at;
    if ((DuProcessor().MemoryKindToLocation(memoryType, 0, &at) & 0xFFFF) != 0) return 0;
    if (ZoneName(at.zone).empty()) return 0;
    const std::uint64_t last = ZoneLastAddress(at.zone);
    std::uint32_t bytes = 1;
    while (bytes < 8 && (last >> (8 * bytes)) != 0) ++bytes;
    return bytes;
}

// The C name of the first unsigned basic type of the target that is `size` bytes long, the
// integer that indexes pointers of that size; empty when the target has none.
std::string IndexTypeNameOf(std::uint32_t size) {
    static const std::pair<std::int32_t, const char*> kUnsigned[] = {
        {3, "unsigned char"}, {5, "unsigned short"}, {7, "unsigned int"}, {9, "unsigned long"},
        {11, "unsigned long long"}};
    if (!DuProcessor().GetBasicType || !DuKernel().ProxyType) return {};
    for (const auto& [code, name] : kUnsigned) {
        const SsAbstractType* type = DuKernel().ProxyType(DuProcessor().GetBasicType(code));
        if (type && static_cast<std::uint32_t>(type->BitCount() + 7) / 8 == size) return name;
    }
    return {};
}

// The DWARF types' memory attributes from the processor's memory information. The rows name
// the attributes; the pointer size and index type of each follow from the zone its memory type
// maps to and the target's basic types.
DwarfMemoryAttributes MemoryInformation(const char* failure) {
    DbMemInfo info;
    if (!DuProcessor().GetMemInfo || DuProcessor().GetMemInfo(&info) != 0) throw ElfRead::FormatError("", 0, failure);
    DwarfMemoryAttributes memory;
    memory.defaultData = info.defaultData;
    memory.defaultCode = info.defaultCode;
    for (std::size_t i = 0; info.rows && i < kMaxMemoryRows && info.rows[i].name; ++i) {
        const DbMemInfoRow& row = info.rows[i];
        const std::uint32_t size = PointerSizeOf(row.code);
        memory.attributes[row.code] = {row.name, size, IndexTypeNameOf(size)};
    }
    return memory;
}

// Call-frame blocks of ELF modules name no segments and no functions by index: every index is 0,
// and nothing may ask for a function's name.
class DummyFromIndex : public OgCfiSegmentResolver {
public:
    std::uint32_t SegmentNumber(std::uint32_t) const override { return 0; }
    std::string FunctionName(std::uint32_t) const override {
        DuInternalError("TvFromSymbolIndex::FunctionName(uint32_t) called");
    }
};

// The processor's register names for call-frame information, or none. A description the names
// block cannot be built from is the target's fault, not the file's, but it stops the read all
// the same.
OgCfiNamesPtr CallFrameNames() {
    ElfRegisterDescription* description =
        DuProcessor().CfiRegisterDescription ? DuProcessor().CfiRegisterDescription() : nullptr;
    if (!description) return {};
    try {
        return description->NamesBlock();
    } catch (const std::invalid_argument& error) {
        throw ElfRead::FormatError("", 0, std::string("Unusable register description: ") + error.what());
    }
}

}  // namespace

DuElfInfo::DuElfInfo() = default;
DuElfInfo::~DuElfInfo() = default;

void DuElfInfo::CreateParts() {
    frames_ = std::make_unique<DuFrameInfo>();
    statements_ = std::make_unique<DuStatInfo>();
    sources_ = std::make_unique<DuSrcInfo>();
    variables_ = std::make_unique<DuElfVarInfo>(*this);
}

const PaType* DuElfInfo::BasicType(std::int32_t code) {
    return dwarf_ ? dwarf_->PredefinedType(ToModelBasicType(code)) : nullptr;
}

const PaType* DuElfInfo::VoidType() { return dwarf_ ? dwarf_->Types().VoidType() : nullptr; }

const char* DuElfInfo::AccessText(std::uint32_t flags) {
    static const char* const texts[] = {"", "X", "W", "WX", "R", "RX", "RW", "RWX"};
    return flags < 8 ? texts[flags] : "?";
}

bool DuElfInfo::CodeLocation(std::uint32_t memoryType, std::uint64_t address, DcLocation& location) {
    return (DuProcessor().MemoryKindToLocation(memoryType, address, &location) & 0xFFFF) == 0;
}

std::int16_t DuElfInfo::Read(std::uint8_t firstByte, DuReader& input, std::uint8_t option) {
    option_ = option;
    fileName_ = input.FileName();
    try {
        file_.Read(firstByte, input);
        const std::int16_t begin = DuDriverStatus(DuDriver().BeginDownload(input.FileName().c_str()));
        if (begin != 0) return begin;
        ReadOrThrow();
        DcLocation entry;
        const std::uint32_t entryAddress = file_.GetHeader().entry;
        const bool hasEntry = entryAddress != 0 && CodeLocation(kCodeMemoryType, entryAddress, entry);
        if (hasEntry) SetEntryLocation(entry);
        return DuDriverStatus(DuDriver().EndDownload(hasEntry ? &entry : nullptr));
    } catch (const DuReader::TavroError& error) {
        LogError(error.Code() == 6 ? "Premature end of file" : "Unknown");
    } catch (const ElfRead::FormatError& error) {
        LogError(error.what());
    } catch (...) {
        LogError("Unexpected exception");
        EndDownloadWithoutEntry();
        throw;
    }
    EndDownloadWithoutEntry();
    return -1;
}

void DuElfInfo::ReadOrThrow() {
    std::vector<std::pair<std::string, std::uint32_t>> ranges;
    GetDebugInfoRanges(ranges);
    for (const auto& [name, word] : ranges) modeNames_[name] = word;
    file_.ReadSections();
    if (!ReadDwarfStuff()) ReadWithoutDwarf();
    for (const ElfFileImage::ProgramHeader& segment : file_.ProgramHeaders())
        if (segment.type == ElfFileImage::kLoadable) LoadSegment(segment);
    FinishModeChanges();
}

bool DuElfInfo::ReadDwarfStuff() {
    names_ = CallFrameNames();
    ReadFrames();
    ElfDebugInfoReader::Sections sections;
    sections.abbrev = SectionRange(file_, ".debug_abbrev");
    sections.info = SectionRange(file_, ".debug_info");
    if (!sections.abbrev.Present() || !sections.info.Present()) return false;
    sections.line = SectionRange(file_, ".debug_line");
    sections.norvikLine = SectionRange(file_, ".norvik.debug_line");
    sections.macinfo = SectionRange(file_, ".debug_macinfo");
    sections.loc = SectionRange(file_, ".debug_loc");
    sections.str = SectionRange(file_, ".debug_str");

    CreateDwarfReader(sections, "Elf not supported by debugger backend. DbGetMemInfo must not fail.");
    statements_->Finish();
    for (std::size_t i = 0; i < dwarf_->ModuleCount(); ++i)
        AddModule(std::make_unique<ElfModule>(dwarf_->ModuleName(i), static_cast<std::uint32_t>(i)));
    statements_->RegisterWithSource(*sources_);
    ReadSymbolTable();
    FinishVariables(true);
    return true;
}

// Without the target's register names no DWARF register number means anything, so the section
// is left unread rather than refusing the whole file.
void DuElfInfo::ReadFrames() {
    const ElfSectionRange section = SectionRange(file_, ".debug_frame");
    if (section.Present() && names_.Get()) {
        const std::vector<std::uint8_t>& bytes = file_.Bytes();
        std::istringstream stream(std::string(bytes.begin(), bytes.end()));
        ElfIstream in(stream, fileName_);
        in.SetLittleEndian(file_.LittleEndian());
        in.Seek(section.offset);
        ElfDebugFrameReader reader(names_, section.offset, section.size);
        const DummyFromIndex translator;
        OgCfiRangeLabel start;
        std::uint64_t position = 0;
        while (const std::unique_ptr<OgCfiRawBlock> block = reader.NextBlock(in, start, &position)) {
            DcLocation base;
            if (!CodeLocation(start.word >> 4, start.offset, base)) continue;
            // A block's instructions are interpreted only here; what they get wrong is the file's fault.
            try {
                frames_->AddBlock(base, block.get(), translator, nullptr);
            } catch (const OgCfiFormatError& error) {
                throw ElfRead::FormatError(fileName_, position, error.what());
            }
        }
    }
    frames_->Finish();
}

void DuElfInfo::CreateDwarfReader(const ElfDebugInfoReader::Sections& sections, const char* memoryFailure) {
    DwarfMemoryAttributes memory = MemoryInformation(memoryFailure);
    MyStmtVisitor visitor(*statements_);
    dwarf_ = std::make_unique<ElfDebugInfoReader>(file_.Bytes().data(), file_.Bytes().size(), fileName_,
                                                  file_.LittleEndian(), sections, names_, &translation_,
                                                  std::move(memory), &visitor, 4);
}

void DuElfInfo::ReadWithoutDwarf() {
    CreateDwarfReader(ElfDebugInfoReader::Sections{},
                      "Elf not supported by debugger backend. GetMemInfo must not fail.");
    statements_->Finish();
    statements_->RegisterWithSource(*sources_);
    ReadSymbolTable();
    FinishVariables(false);
    frames_->Finish();
}

void DuElfInfo::FinishVariables(bool withDwarf) {
    if (!variables_) return;
    variables_->SetReader(dwarf_.get());
    variables_->Finish(withDwarf, asmSymbols_);
}

void DuElfInfo::ReadSymbolTable() {
    const int index = file_.FindSection(".symtab");
    if (index < 0) return;
    const ElfFileImage::Section& table = file_.Sections()[static_cast<std::size_t>(index)];
    // An entry size of 0 would read the first entry for ever; one below an entry's size would
    // read across entries.
    if (table.entsize < 16) return;
    if (table.link >= file_.Sections().size()) return;
    const ElfFileImage::Section& strings = file_.Sections()[table.link];

    // What DWARF already names at an address is not added again from the symbol table.
    // Keyed by the raw zone and address: the processor's location order need not be a strict order.
    std::set<std::tuple<std::string, std::uint32_t, std::uint64_t>> known;
    for (const auto& entry : dwarf_->Symbols().Symbols()) {
        const PaSymbol* symbol = *entry.second;
        DcLocation at;
        if (symbol && SymbolLocation(symbol, at)) known.emplace(symbol->Name(), at.zone, at.address);
    }

    int module = 0;
    for (std::uint64_t entry = table.offset; entry - table.offset + table.entsize <= table.size;
         entry += table.entsize) {
        const std::uint32_t nameOffset = file_.U32(entry);
        const std::uint32_t value = file_.U32(entry + 4);
        const std::uint8_t info = file_.U8(entry + 12);
        if (nameOffset == 0) continue;
        const std::string name = file_.StringAt(strings, nameOffset);
        const std::uint32_t type = info & 0xF;
        if (type == 3 || type == 13) continue;
        if (type > 2) {
            // A file entry: the symbols after it belong to that source file's module.
            const auto& modules = Modules();
            std::size_t found = 0;
            while (found < modules.size() && modules[found]->FileName() != name) ++found;
            if (found == modules.size())
                AddModule(std::make_unique<ElfModule>(name, static_cast<std::uint32_t>(modules.size())));
            module = static_cast<int>(found);
            continue;
        }
        if (modeNames_.count(name)) {
            pendingModes_.emplace(value, modeNames_[name]);
            continue;
        }
        DcLocation at;
        const bool located = CodeLocation(kCodeMemoryType, value, at);
        if (located && !known.emplace(name, at.zone, at.address).second) continue;
        const PaSymbol* symbol =
            dwarf_->AddAsmSymbol(name, module, (info >> 4) != 0, TvLabel(TvLabel::kAbs, kCodeMemoryType, value));
        const bool constant =
            type == 0 && name.find("$$Base") == std::string::npos && name.find("$$Limit") == std::string::npos;
        asmSymbols_.push_back({symbol, constant, value});
    }
}

void DuElfInfo::LoadSegment(const ElfFileImage::ProgramHeader& segment) {
    if (segment.memsz == 0) return;
    const std::vector<std::uint8_t> image = file_.SegmentImage(segment);
    DcLocation start;
    if (!CodeLocation(kCodeMemoryType, segment.vaddr, start)) throw DuReader::TavroError(7);
    if (option_ == 0 &&
        DuDriver().WriteMemory(&start, static_cast<std::uint32_t>(image.size()), image.data(), nullptr) != 0)
        throw DuReader::TavroError(7);
    DcLocation end = start;
    end.AddRaw(segment.memsz);
    pendingModes_.emplace(segment.vaddr, 0);
    const std::string access = AccessText(segment.flags);
    const std::uint32_t word = access.find('W') == std::string::npos ? 1 : 3;
    segments_.push_back({"SEG" + std::to_string(segmentCounter_++) + "_" + access, start, end, word});
}

void DuElfInfo::FinishModeChanges() {
    TvAsmModeBuilder builder;
    for (const auto& [address, word] : pendingModes_)
        builder.InsertModeChange(TvLabel(TvLabel::kAbs, kCodeMemoryType, address), static_cast<std::int32_t>(word));
    pendingModes_.clear();
    modes_ = builder.ExtractKeeper();
}

const DuDebugInfo::Segment* DuElfInfo::FirstSegment() {
    if (segments_.empty()) return nullptr;
    return AsSegment(new DuElfSegmentHandle);
}

const DuDebugInfo::Segment* DuElfInfo::NextSegment(const Segment* segment, std::string& name, DcLocation& start,
                                                  DcLocation& end, std::uint32_t& word) {
    auto* handle = const_cast<DuElfSegmentHandle*>(AsHandle(segment));
    if (!handle) return nullptr;
    if (handle->next >= segments_.size()) {
        delete handle;
        return nullptr;
    }
    const SegmentRecord& record = segments_[handle->next++];
    name = record.name;
    start = record.start;
    end = record.end;
    word = record.word;
    if (handle->next < segments_.size()) return segment;
    delete handle;
    return nullptr;
}

std::string DuElfInfo::ModuleName(const PaSymbol* symbol) {
    const int index = ModuleIndex(symbol);
    if (index < 0 || static_cast<std::size_t>(index) >= Modules().size()) return "UNKNOWN_MODULE_NAME";
    return Modules()[static_cast<std::size_t>(index)]->Name();
}

int DuElfInfo::ModuleIndex(const PaSymbol* symbol) { return dwarf_ ? dwarf_->ModuleOfSymbol(symbol) : -1; }

std::int32_t DuElfInfo::AsmModeAt(const DcLocation& location) {
    return modes_.ModeAt(TvLabel(TvLabel::kAbs, kCodeMemoryType, static_cast<std::uint32_t>(location.address)));
}

bool DuElfInfo::SymbolLocation(const PaSymbol* symbol, DcLocation& location) {
    if (!dwarf_ || !symbol) return false;
    const TvLabel label = dwarf_->StaticLocation(symbol);
    return label.Kind() != TvLabel::kNone && CodeLocation(label.Index(), label.Value(), location);
}

std::unique_ptr<DuDebugInfo> DuElfReader(std::uint8_t firstByte) {
    if (firstByte != 0x7F) return nullptr;
    return std::make_unique<DuElfInfo>();
}
