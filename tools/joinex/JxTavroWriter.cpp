#include "tools/joinex/JxTavroWriter.h"

#include <algorithm>
#include <map>
#include <set>

#include "ToolUtil/tavroformat/TvPut.h"
#include "ToolUtil/tavroformat/TvRecordReader.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "ToolUtil/tavroformat/TvRecordWriter.h"
#include "tools/joinex/JxObjectReader.h"

namespace joinex {
namespace {

constexpr std::uint8_t kFormatVersion = 9;
constexpr std::uint32_t kNoName = tavro::TvField::kNoName;
constexpr std::uint32_t kFirstType = 100;
constexpr std::uint8_t kStatementCommon = 1;
constexpr std::uint8_t kStatementProgram = 2;
constexpr std::uint8_t kLineDirective = 3;
// Symbols of an executable stand at absolute addresses.
constexpr std::uint8_t kClassPublic = tavro::TvSymbolKind::kPublicAbsolute;
constexpr std::uint8_t kClassLocal = tavro::TvSymbolKind::kLocalAbsolute;
constexpr std::uint8_t kCodeType = 1;
// Location kinds of a relocatable module's variables that the executable spells its own way.
constexpr std::uint8_t kModuleRegisterList = tavro::TvSymbolKind::kRegister;
constexpr std::uint8_t kModuleFrame = 25;
constexpr std::uint8_t kModuleRegister = 27;
constexpr std::uint8_t kModuleFramePointer = 26;  // a frame-pointer offset from a code location on
constexpr std::uint8_t kModuleLocated = tavro::TvSymbolKind::kFrame;  // located by its list
constexpr std::uint8_t kClassRegister = tavro::TvSymbolKind::kRegister;
constexpr std::uint8_t kClassConstant = tavro::TvSymbolKind::kConstant;
constexpr std::uint8_t kClassUnlocated = tavro::TvSymbolKind::kNoLocation;
constexpr std::uint8_t kClassSelectedFrame = tavro::TvSymbolKind::kSelectedFrame;
constexpr std::size_t kCodeRecordBytes = 255;
// The statement-program opcodes the writer uses.
constexpr std::uint8_t kOpCopy = 1;
constexpr std::uint8_t kOpAdvancePc = 2;
constexpr std::uint8_t kOpAdvanceLine = 3;
constexpr std::uint8_t kOpAdvanceStartColumn = 5;
constexpr std::uint8_t kOpAdvanceEndColumn = 6;
constexpr std::uint8_t kOpSetStepKind = 8;
// The step kind of assembler lines: the debugger steps them by their instructions' flow, as the
// lines name no successors of their own.
constexpr std::uint8_t kStepAssembly = 9;

std::uint32_t ReadU32(const Bytes& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) |
           bytes[at + 3];
}

void PutU32At(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
}

// The file-wide numbers of one module's names, types, call-frame names blocks and commons,
// statement-information commons and register lists: the debugger numbers each of them across
// the whole file, where every module counts its own from 0.
class Renumbering : public TypeBodyWalker {
public:
    std::uint32_t nameBase = 0;
    std::map<std::uint32_t, std::uint32_t> types;
    std::uint64_t frameNamesBase = 0;
    std::uint64_t frameCommonBase = 0;
    std::uint64_t statementCommonBase = 0;
    std::uint32_t registerListBase = 0;
    // Single registers that variables live in, each given a register list of its own after the
    // module's lists: register number -> the list's file-wide number.
    std::map<std::uint32_t, std::uint32_t> singleRegisters;

    std::uint32_t Name(std::uint32_t index) const { return index == kNoName ? index : nameBase + index; }
    std::uint32_t Type(std::uint32_t index) const {
        if (index < kFirstType) return index;
        const auto found = types.find(index);
        return found == types.end() ? 0 : found->second;
    }
    std::uint32_t TypeIndex(std::uint32_t index) override { return Type(index); }
    std::uint32_t NameIndex(std::uint32_t index) override { return Name(index); }
};

// A names-block entry with its name and type references renumbered.
Bytes RenumberName(const Bytes& entry, const Renumbering& numbers) {
    Bytes out = entry;
    switch (entry[0]) {
        case tavro::Scoped_NAME:
            if (entry.size() >= 9) {
                const std::size_t parent = entry.size() - 4;
                PutU32At(out, parent, numbers.Name(ReadU32(entry, parent)));
            }
            break;
        case tavro::Scoped_OVERLOAD:
            if (entry.size() == 7) {
                PutU32At(out, 1, numbers.Name(ReadU32(entry, 1)));
                const std::uint32_t type = numbers.Type((std::uint32_t{entry[5]} << 8) | entry[6]);
                out[5] = static_cast<std::uint8_t>(type >> 8);
                out[6] = static_cast<std::uint8_t>(type);
            }
            break;
        case tavro::Scoped_BLOCK:
            if (entry.size() == 9) PutU32At(out, 1, numbers.Name(ReadU32(entry, 1)));
            break;
        default: break;
    }
    return out;
}

// Copies LEB128 numbers and bytes from one record body to another, renumbering on the way.
class LebCopy {
public:
    explicit LebCopy(const Bytes& in, std::size_t at = 0) : in_(in.data(), at, in.size(), "a debug record", "a debug record ends inside a field") {}

    std::uint64_t ULeb() { return in_.ULeb(); }
    std::uint8_t Byte() { return in_.Byte(); }
    void CopyULeb(Bytes& out, std::uint64_t add = 0) { TvPutULeb(ULeb() + add, out); }
    void CopyBytes(std::size_t count, Bytes& out) {
        const Bytes bytes = in_.Bytes(count, "a debug record's field");
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    void CopyRest(Bytes& out) { CopyBytes(in_.Remaining(), out); }
    bool AtEnd() const { return in_.AtEnd(); }
    void CopyLeb(Bytes& out) {
        for (;;) {
            const std::uint8_t byte = Byte();
            out.push_back(byte);
            if (!(byte & 0x80)) return;
        }
    }

private:
    TvRecordReader in_;
};

// Call-frame records, by their first byte.
constexpr std::uint8_t kCfiNames = 1;
constexpr std::uint8_t kCfiCommon = 2;
constexpr std::uint8_t kCfiNamesVersioned = 5;
constexpr std::uint8_t kCfiCommonExtension = 7;

// The highest names and common ids of a module's call-frame records, plus one.
std::pair<std::uint64_t, std::uint64_t> CallFrameIdCounts(const Module& module) {
    std::uint64_t names = 0;
    std::uint64_t commons = 0;
    for (const CallFrameRecord& record : module.callFrames) {
        if (record.isData || record.head.empty()) continue;
        LebCopy in(record.head, 1);
        const std::uint8_t kind = record.head[0];
        if (kind == kCfiNames || kind == kCfiNamesVersioned) names = std::max(names, in.ULeb() + 1);
        if (kind == kCfiCommon || kind == kCfiCommonExtension) commons = std::max(commons, in.ULeb() + 1);
    }
    return {names, commons};
}

// A call-frame record with its names and common ids moved to the file-wide numbers.
Bytes RenumberCallFrame(const Bytes& head, bool isData, const Renumbering& numbers) {
    if (head.empty()) return head;
    Bytes out{head[0]};
    LebCopy in(head, 1);
    if (isData) {
        in.CopyULeb(out, numbers.frameCommonBase);
    } else if (head[0] == kCfiNames) {
        in.CopyULeb(out, numbers.frameNamesBase);
    } else if (head[0] == kCfiNamesVersioned) {
        in.CopyULeb(out, numbers.frameNamesBase);
        in.CopyULeb(out);  // the names record's version
        const std::uint64_t extends = in.ULeb();  // the extended block's id plus one, or 0
        TvPutULeb(extends ? extends + numbers.frameNamesBase : 0, out);
    } else if (head[0] == kCfiCommon) {
        in.CopyULeb(out, numbers.frameCommonBase);
        in.CopyBytes(1, out);                   // version
        const std::uint8_t length = in.Byte();  // augmentation
        out.push_back(length);
        in.CopyBytes(length, out);
        in.CopyLeb(out);       // code alignment
        in.CopyLeb(out);       // data alignment
        in.CopyLeb(out);       // return-address resource
        in.CopyBytes(1, out);  // its memory type
        in.CopyLeb(out);       // flags
        in.CopyULeb(out, numbers.frameNamesBase);
    } else if (head[0] == kCfiCommonExtension) {
        in.CopyULeb(out, numbers.frameCommonBase);
        in.CopyULeb(out, numbers.frameCommonBase);
        in.CopyLeb(out);  // flags
        in.CopyULeb(out, numbers.frameNamesBase);
    }
    in.CopyRest(out);
    return out;
}

// Statement-information records: the common's id, and in a program the function, the type and
// the called functions, which name symbols by their name index and types by their type index.
constexpr std::uint8_t kStatementProgramOps = 14;
Bytes RenumberStatements(const Bytes& body, std::uint64_t commonBase, const Renumbering& numbers) {
    Bytes out{body[0]};
    LebCopy in(body, 1);
    in.CopyULeb(out, commonBase);
    if (body[0] != kStatementProgram) {
        in.CopyRest(out);
        return out;
    }
    in.CopyLeb(out);  // the code's length
    const std::uint64_t function = in.ULeb();
    TvPutULeb(function ? numbers.Name(static_cast<std::uint32_t>(function - 1)) + 1u : 0, out);
    in.CopyLeb(out);  // flags
    in.CopyLeb(out);  // outline
    for (int i = 0; i < 4; ++i) in.CopyLeb(out);  // the source range
    while (!in.AtEnd()) {
        const std::uint8_t opcode = in.Byte();
        out.push_back(opcode);
        switch (opcode) {
            case 0: {
                const std::uint64_t length = in.ULeb();
                TvPutULeb(length, out);
                in.CopyBytes(static_cast<std::size_t>(length), out);
                break;
            }
            case 1: case 7: case 9: break;
            case 2: case 4: case 3: case 5: case 6: case 10: in.CopyLeb(out); break;
            case 8: in.CopyBytes(1, out); break;
            case 11: TvPutULeb(numbers.Type(static_cast<std::uint32_t>(in.ULeb())), out); break;
            case 12:
            case 13: TvPutULeb(numbers.Name(static_cast<std::uint32_t>(in.ULeb())), out); break;
            default:
                if (opcode < kStatementProgramOps) throw TvFormatError("unknown statement opcode", 0);
                in.CopyBytes(1, out);  // a special opcode is two bytes
                break;
        }
    }
    return out;
}

// Register-list flags: bit 0 the list has a word; bit 1 its names block is block 0.
constexpr std::uint64_t kListHasWord = 1;
constexpr std::uint64_t kListDefaultNames = 2;

// A register list with its names block moved to the file-wide number.
Bytes RenumberRegisterList(const Bytes& body, const Renumbering& numbers) {
    Bytes out;
    LebCopy in(body);
    std::uint64_t flags = in.ULeb();
    const bool defaultNames = (flags & kListDefaultNames) != 0;
    if (defaultNames && numbers.frameNamesBase) flags &= ~kListDefaultNames;
    TvPutULeb(flags, out);
    if (flags & kListHasWord) in.CopyLeb(out);
    if (!defaultNames)
        in.CopyULeb(out, numbers.frameNamesBase);
    else if (numbers.frameNamesBase)
        TvPutULeb(numbers.frameNamesBase, out);
    in.CopyRest(out);
    return out;
}

// The list of one register of the module's first names block.
Bytes SingleRegisterList(std::uint32_t resource, const Renumbering& numbers) {
    Bytes out;
    TvPutULeb(numbers.frameNamesBase ? 0 : kListDefaultNames, out);
    if (numbers.frameNamesBase) TvPutULeb(numbers.frameNamesBase, out);
    TvPutULeb(resource, out);
    return out;
}

// The symbols that mark where a segment of the program starts and ends ("CSTACK$$Base" at its
// first byte, "CSTACK$$Limit" just past its last), with their file-wide name numbers. The
// debugger finds a stack through them when it has no segment list; a program that defines such
// a name itself keeps its own.
struct SegmentSymbol {
    std::string name;
    std::uint8_t typeCode = 0;
    std::uint32_t address = 0;
    std::uint32_t nameIndex = 0;
};

// The segments an executable describes: placed and not empty, in the linker's order.
std::vector<const LinkedSegment*> DescribedSegments(const Linker& linker) {
    std::vector<const LinkedSegment*> segments;
    for (const LinkedSegment& segment : linker.Segments())
        if (segment.placed && segment.size > 0) segments.push_back(&segment);
    return segments;
}

class ExeWriter {
public:
    explicit ExeWriter(const Linker& linker) : linker_(linker) {}
    Bytes Write();

private:
    void HeaderPart();
    void SegmentNames(std::uint32_t firstName, Bytes& part);
    void SegmentInfo(Bytes& part);
    void SegmentSymbols(Bytes& out);
    void ModulePart(std::size_t index, std::size_t position);
    void CallFrames(std::size_t index, Bytes& out);
    void Symbols(std::size_t index, Bytes& out);
    void WriteSymbol(std::size_t index, const Symbol& symbol, Bytes& out);
    void RegisterLists(std::size_t index, Bytes& out);
    void PlacedRecords(std::size_t index, Bytes& out);
    void SetLocation(std::uint8_t typeCode, std::uint32_t address, Bytes& out) const;
    // A location of a relocatable module in the executable: its memory type and address; false
    // when its segment part is not linked.
    bool Place(std::size_t index, std::int32_t segment, std::uint32_t offset, std::uint8_t& typeCode,
               std::uint32_t& address) const;
    void SourceLines(std::size_t index, Bytes& out);
    void StatementProgram(std::size_t index, std::uint32_t segment, std::uint32_t size, Bytes& out);
    void Code(std::uint8_t typeCode, std::uint32_t address, const std::uint8_t* bytes, std::size_t count, Bytes& out);
    void EndPart(Bytes& part);

    const Linker& linker_;
    Bytes file_;
    std::vector<Renumbering> numbers_;
    std::map<std::pair<std::size_t, std::uint32_t>, std::uint32_t> fileEntries_;  // (module, file) -> row start
    bool commonWritten_ = false;
    std::vector<SegmentSymbol> segmentSymbols_;
};

void ExeWriter::EndPart(Bytes& part) {
    TvPutCheckValue(0, part);
    file_.insert(file_.end(), part.begin(), part.end());
}

void ExeWriter::HeaderPart() {
    Bytes part{tavro::TvFileTag::kFileHeader, 0, 0, 0, 0, 0, 0, tavro::TvFileTag::kVersionMarker, kFormatVersion, 1, 0, 0};
    numbers_.resize(linker_.Modules().size());
    std::uint32_t names = 0;
    std::uint32_t types = kFirstType;
    std::uint64_t frameNames = 0;
    std::uint64_t frameCommons = 0;
    std::uint64_t statementCommons = 1;  // common 0 serves the linker's own statement programs
    std::uint32_t registerLists = 0;
    // The modules of one program describe the same memories: each record once, in module order.
    std::set<Bytes> memoryRecords;
    for (std::size_t index : linker_.Linked())
        for (const Bytes& record : linker_.Modules()[index].memoryRecords)
            if (memoryRecords.insert(record).second) part.insert(part.end(), record.begin(), record.end());
    for (std::size_t index : linker_.Linked()) {
        const Module& module = linker_.Modules()[index];
        Renumbering& numbers = numbers_[index];
        numbers.nameBase = names;
        names += static_cast<std::uint32_t>(module.names.size());
        for (const auto& [type, body] : module.types) numbers.types[type] = types++;
        numbers.frameNamesBase = frameNames;
        numbers.frameCommonBase = frameCommons;
        const auto [namesCount, commonsCount] = CallFrameIdCounts(module);
        frameNames += namesCount;
        frameCommons += commonsCount;
        numbers.statementCommonBase = statementCommons;
        for (const PlacedDebug& record : module.debug)
            if (record.kind == PlacedDebug::Kind::Statements && record.body[0] == kStatementCommon) {
                LebCopy in(record.body, 1);
                statementCommons = std::max(statementCommons, numbers.statementCommonBase + in.ULeb() + 1);
            }
        numbers.registerListBase = registerLists;
        registerLists += static_cast<std::uint32_t>(module.registerLists.size());
        for (const Symbol& symbol : module.symbols)
            for (const SymbolLocation& location : symbol.locations)
                if (location.kind == kModuleRegister && !numbers.singleRegisters.count(location.index))
                    numbers.singleRegisters[location.index] = registerLists++;
    }
    for (std::size_t index : linker_.Linked()) {
        const Module& module = linker_.Modules()[index];
        Renumbering& numbers = numbers_[index];
        for (const Bytes& entry : module.names) {
            const Bytes renumbered = RenumberName(entry, numbers);
            part.push_back(tavro::t_scoped_name);
            TvPut32(static_cast<std::uint32_t>(renumbered.size()), part);
            part.insert(part.end(), renumbered.begin(), renumbered.end());
        }
        for (const auto& [type, body] : module.types) {
            part.push_back(tavro::t_type);
            TvPut16(numbers.Type(type), part);
            CopyTypeBody(body, 0, body.size(), module.Version() >= 10, false, numbers, part);
        }
    }
    SegmentNames(names, part);
    SegmentInfo(part);
    part.push_back(tavro::t_end);
    EndPart(part);
}

void ExeWriter::SegmentNames(std::uint32_t firstName, Bytes& part) {
    std::uint32_t next = firstName;
    for (const LinkedSegment* segment : DescribedSegments(linker_)) {
        const std::pair<const char*, std::uint32_t> ends[] = {{"$$Base", segment->address},
                                                              {"$$Limit", segment->address + segment->size}};
        for (const auto& [suffix, address] : ends) {
            const std::string name = segment->name + suffix;
            if (linker_.Globals().count(name)) continue;
            segmentSymbols_.push_back({name, segment->typeCode, address, next++});
            part.push_back(tavro::t_scoped_name);
            TvPut32(static_cast<std::uint32_t>(name.size() + 9), part);
            part.push_back(tavro::Scoped_NAME);
            TvPut32(static_cast<std::uint32_t>(name.size()), part);
            part.insert(part.end(), name.begin(), name.end());
            TvPut32(kNoName, part);
        }
    }
}

// The segment list: each segment's memory type, name and its one range (start, size).
void ExeWriter::SegmentInfo(Bytes& part) {
    const std::vector<const LinkedSegment*> segments = DescribedSegments(linker_);
    if (segments.empty()) return;
    Bytes body;
    TvPut16(static_cast<std::uint32_t>(segments.size()), body);
    for (const LinkedSegment* segment : segments) {
        body.push_back(segment->typeCode);
        TvPut32(0, body);  // flags: the segment is described in the model
        TvPutString8(segment->name, body);
        TvPut16(1, body);  // the range count, two bytes in a version-9 file
        TvPut32(segment->address, body);
        TvPut32(segment->size, body);
    }
    part.push_back(tavro::t_seg_info);
    TvPut32(static_cast<std::uint32_t>(body.size()), part);
    part.insert(part.end(), body.begin(), body.end());
}

// The segment-range symbols, as typeless public labels at absolute addresses.
void ExeWriter::SegmentSymbols(Bytes& out) {
    for (const SegmentSymbol& symbol : segmentSymbols_) {
        Bytes rest{kClassPublic, 0, symbol.typeCode};
        TvPut32(symbol.address, rest);
        TvPut32(symbol.nameIndex, rest);
        TvPut16(0, rest);
        TvPut16(0, rest);
        rest.push_back(0);
        out.push_back(tavro::t_symbol_def2);
        TvPut32(static_cast<std::uint32_t>(rest.size()), out);
        out.insert(out.end(), rest.begin(), rest.end());
    }
}

// Where a symbol or a location lives, as the executable's symbol records say it: a storage
// class, a names-block selector, a place (memory type or frame) and a value.
struct ExeItem {
    std::uint8_t storageClass = kClassUnlocated;
    std::uint8_t selector = 0;
    std::uint8_t place = 0;
    std::uint32_t value = 0;
};

bool ExeWriter::Place(std::size_t index, std::int32_t segment, std::uint32_t offset, std::uint8_t& typeCode,
                      std::uint32_t& address) const {
    if (segment < 0) {
        typeCode = kCodeType;
        address = offset;
        return true;
    }
    const auto part = static_cast<std::uint32_t>(segment);
    if (!linker_.IsPartLinked(index, part)) return false;
    typeCode = linker_.Modules()[index].segments[part].typeCode;
    address = linker_.PartAddress(index, part) + offset;
    return true;
}

void ExeWriter::SetLocation(std::uint8_t typeCode, std::uint32_t address, Bytes& out) const {
    out.push_back(tavro::t_org);
    out.push_back(typeCode);
    TvPut32(address, out);
}

namespace {

bool IsPublicKind(std::uint8_t kind) {
    return kind == SymbolKind::kPublicAbsolute || kind == SymbolKind::kPublicRelocatable ||
           kind == SymbolKind::kWeakPublic || kind == SymbolKind::kMultiWeakPublic;
}

bool IsSegmentKind(std::uint8_t kind) {
    return kind == SymbolKind::kPublicRelocatable || kind == SymbolKind::kLocalRelocatable ||
           kind == SymbolKind::kWeakPublic || kind == SymbolKind::kMultiWeakPublic ||
           kind == kModuleFramePointer;
}

}  // namespace

void ExeWriter::Symbols(std::size_t index, Bytes& out) {
    for (const Symbol& symbol : linker_.Modules()[index].symbols)
        if (!symbol.inBlock) WriteSymbol(index, symbol, out);
}

// One symbol record with its location list, source range, attributes and function record. A
// variable that the module locates by its list alone takes its first location as its own; the
// record then stands where that location starts, as the reader measures live ranges from the
// record's place.
void ExeWriter::WriteSymbol(std::size_t index, const Symbol& symbol, Bytes& out) {
    const Renumbering& numbers = numbers_[index];
    if (symbol.kind == SymbolKind::kExternal) return;
    if (symbol.IsRelocatable() && !linker_.IsPartLinked(index, symbol.segment)) return;

    auto itemOf = [&](std::uint8_t kind, std::uint32_t number, std::uint32_t value) {
        ExeItem item;
        std::uint8_t typeCode = 0;
        std::uint32_t address = 0;
        if (IsSegmentKind(kind)) {
            if (!Place(index, static_cast<std::int32_t>(number), value, typeCode, address)) return item;
            item.storageClass = kind == kModuleFramePointer ? kind : IsPublicKind(kind) ? kClassPublic : kClassLocal;
            item.place = typeCode;
            item.value = address;
            return item;
        }
        switch (kind) {
            case SymbolKind::kPublicAbsolute: item.storageClass = kClassPublic; item.value = value; break;
            case SymbolKind::kLocalAbsolute: item.storageClass = kClassLocal; item.value = value; break;
            case tavro::TvSymbolKind::kTypeName: item.storageClass = kind; item.value = value; break;
            case kClassConstant: item.storageClass = kClassConstant; item.value = value; break;
            case kModuleRegisterList:
                item.storageClass = kClassRegister;
                item.value = numbers.registerListBase + value;
                break;
            case kModuleRegister:
                item.storageClass = kClassRegister;
                item.value = numbers.singleRegisters.at(number);
                break;
            case kModuleFrame:
                // The frame kind and a signed 16-bit offset, in the module's first names block.
                if (numbers.frameNamesBase > 0xFF) break;
                item.storageClass = kClassSelectedFrame;
                item.selector = static_cast<std::uint8_t>(numbers.frameNamesBase);
                item.place = static_cast<std::uint8_t>(value >> 16);
                item.value = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(value & 0xFFFF)));
                break;
            default: break;
        }
        return item;
    };

    ExeItem head = itemOf(symbol.kind, symbol.segment, symbol.value);
    // An assembler's EQU stays a label; the compiler's enumeration constant (it has a type) is
    // found through its type and is carried without a place.
    if (symbol.kind == tavro::TvSymbolKind::kFixedAbsolute) {
        head.storageClass = symbol.type ? symbol.kind : kClassLocal;
        head.value = symbol.value;
    }
    std::size_t first = 0;
    if (symbol.kind == kModuleLocated) {
        // The reader takes a variable whose first place is "not available" for one that has
        // none at all: it starts where it first has a place.
        head = ExeItem{};
        while (first < symbol.locations.size() && symbol.locations[first].kind == kClassUnlocated) ++first;
        if (first < symbol.locations.size()) {
            const SymbolLocation& location = symbol.locations[first];
            head = itemOf(location.kind, location.index, location.value);
            ++first;
        }
    }
    Bytes ranges;
    std::uint32_t count = 0;
    bool positioned = false;
    for (std::size_t i = first ? first - 1 : 0; i < symbol.locations.size(); ++i) {
        const SymbolLocation& location = symbol.locations[i];
        std::uint8_t typeCode = 0;
        std::uint32_t address = 0;
        if (!Place(index, static_cast<std::int32_t>(location.segment), location.start, typeCode, address)) continue;
        if (!positioned) {
            SetLocation(typeCode, address, out);
            positioned = true;
        }
        if (i + 1 == first) continue;  // the symbol's own place
        const ExeItem item = itemOf(location.kind, location.index, location.value);
        ranges.push_back(0);
        ranges.push_back(typeCode);
        TvPut32(address, ranges);
        ranges.push_back(item.storageClass);
        ranges.push_back(item.selector);
        ranges.push_back(item.place);
        TvPut32(item.value, ranges);
        ++count;
    }
    Bytes rest{head.storageClass, head.selector, head.place};
    TvPut32(head.value, rest);
    TvPut32(numbers.Name(symbol.nameIndex), rest);
    TvPut16(numbers.Type(symbol.type), rest);
    TvPut16(count, rest);
    rest.insert(rest.end(), ranges.begin(), ranges.end());
    rest.push_back(0);
    out.push_back(tavro::t_symbol_def2);
    TvPut32(static_cast<std::uint32_t>(rest.size()), out);
    out.insert(out.end(), rest.begin(), rest.end());
    if (!symbol.range.empty()) TvPutRecordLeb(tavro::t_source_range1, symbol.range, out);
    if (!symbol.attributes.empty()) {
        out.push_back(tavro::t_sub_def_obj_attr);
        TvPut16(static_cast<std::uint32_t>(symbol.attributes.size()), out);
        out.insert(out.end(), symbol.attributes.begin(), symbol.attributes.end());
    }
    if (!symbol.isFunction) return;
    out.push_back(tavro::t_sub_def_func);
    TvPut16(symbol.functionNumber, out);
    TvPut16(tavro::TvField::kNoFunction, out);
    TvPut16(0, out);
    TvPut32(symbol.functionAttributes, out);
    out.push_back(0);
    out.push_back(0);
    if (symbol.frames.empty()) return;
    out.push_back(tavro::t_count);
    TvPut32(static_cast<std::uint32_t>(symbol.frames.size()), out);
    for (std::size_t i = 0; i < symbol.frames.size(); ++i) {
        const FrameEntry& frame = symbol.frames[i];
        Bytes entry;
        TvPutULeb(i, entry);
        TvPutULeb(frame.size, entry);
        TvPutULeb(2u | (frame.flags & 1u), entry);
        TvPutRecordLeb(tavro::t_sub_def_frame_size1, entry, out);
    }
}

// The module's register lists, then one list per single register that a variable lives in, in
// the order of the file-wide numbers.
void ExeWriter::RegisterLists(std::size_t index, Bytes& out) {
    const Module& module = linker_.Modules()[index];
    const Renumbering& numbers = numbers_[index];
    for (const Bytes& list : module.registerLists)
        TvPutRecordLeb(tavro::t_resource_tuple, RenumberRegisterList(list, numbers), out);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> singles;
    for (const auto& [resource, number] : numbers.singleRegisters) singles.emplace_back(number, resource);
    std::sort(singles.begin(), singles.end());
    for (const auto& [number, resource] : singles)
        TvPutRecordLeb(tavro::t_resource_tuple, SingleRegisterList(resource, numbers), out);
}

// Blocks, the symbols inside them and statement information, each at its final address.
void ExeWriter::PlacedRecords(std::size_t index, Bytes& out) {
    const Module& module = linker_.Modules()[index];
    const Renumbering& numbers = numbers_[index];
    for (const PlacedDebug& record : module.debug) {
        std::uint8_t typeCode = 0;
        std::uint32_t address = 0;
        if (!Place(index, record.segment, record.offset, typeCode, address)) {
            // A COMMON block of statement information describes no code: it stands in the part
            // whose program first used it, and the programs of the module's other parts still
            // name it when that part is left out.
            if (record.kind == PlacedDebug::Kind::Statements && record.body[0] == kStatementCommon)
                TvPutRecordLeb(tavro::t_statement_info,
                               RenumberStatements(record.body, numbers.statementCommonBase, numbers), out);
            continue;
        }
        SetLocation(typeCode, address, out);
        switch (record.kind) {
            case PlacedDebug::Kind::BlockBegin:
                out.push_back(tavro::t_block_begin3);
                TvPut32(numbers.Name(record.value), out);
                if (!record.body.empty()) TvPutRecordLeb(tavro::t_source_range1, record.body, out);
                break;
            case PlacedDebug::Kind::BlockEnd: out.push_back(tavro::t_block_end); break;
            case PlacedDebug::Kind::Symbol: WriteSymbol(index, module.symbols[record.value], out); break;
            case PlacedDebug::Kind::Statements:
                TvPutRecordLeb(tavro::t_statement_info,
                           RenumberStatements(record.body, numbers.statementCommonBase, numbers), out);
                break;
        }
    }
}

// One row of line directives per source file: each file's first line gets its own run of
// entries, so an entry names exactly one (file, line).
void ExeWriter::SourceLines(std::size_t index, Bytes& out) {
    const Module& module = linker_.Modules()[index];
    if (module.files.empty()) return;
    std::map<std::uint32_t, std::uint32_t> lastLine;
    for (const LineEntry& line : module.lines) lastLine[line.file] = std::max(lastLine[line.file], line.line);
    Bytes body;
    TvPutULeb(0, body);
    TvPutULeb(module.files.size(), body);
    for (const SourceFile& file : module.files) {
        TvPutULeb(0, body);
        TvPutStringLeb(file.path, body);
        TvPutULeb(0, body);
        body.insert(body.end(), std::begin(file.stamp), std::end(file.stamp));
        TvPutULeb(file.index, body);
    }
    std::uint32_t entry = 1;
    std::uint32_t span = 1;
    for (std::size_t i = 0; i < module.files.size(); ++i) {
        entry += span;
        fileEntries_[{index, module.files[i].index}] = entry;
        body.push_back(kLineDirective);
        TvPutULeb(span, body);
        TvPutULeb(i, body);
        TvPutULeb(1, body);
        span = lastLine[module.files[i].index] + 1;
    }
    TvPutRecordLeb(tavro::t_source_line_sequence, body, out);
}

void ExeWriter::StatementProgram(std::size_t index, std::uint32_t segment, std::uint32_t size, Bytes& out) {
    const Module& module = linker_.Modules()[index];
    Bytes program;
    std::uint32_t address = 0;
    std::int64_t line = 0;
    std::int64_t startColumn = 0;
    std::int64_t endColumn = 0;
    bool any = false;
    for (const LineEntry& entry : module.lines) {
        if (entry.segment != static_cast<std::int32_t>(segment) || entry.offset < address) continue;
        const auto found = fileEntries_.find({index, entry.file});
        if (found == fileEntries_.end() || entry.line == 0) continue;
        const std::int64_t target = std::int64_t{found->second} + entry.line - 1;
        if (entry.offset != address) {
            program.push_back(kOpAdvancePc);
            TvPutULeb(entry.offset - address, program);
            address = entry.offset;
        }
        if (target != line) {
            program.push_back(kOpAdvanceLine);
            TvPutSLeb(target - line, program);
            line = target;
        }
        if (startColumn != 1) {
            program.push_back(kOpAdvanceStartColumn);
            TvPutSLeb(1 - startColumn, program);
            startColumn = 1;
        }
        const std::int64_t end = std::int64_t{entry.length} + 1;
        if (endColumn != end) {
            program.push_back(kOpAdvanceEndColumn);
            TvPutSLeb(end - endColumn, program);
            endColumn = end;
        }
        program.push_back(kOpSetStepKind);
        program.push_back(kStepAssembly);
        program.push_back(kOpCopy);
        any = true;
    }
    if (!any) return;
    if (!commonWritten_) {
        // One COMMON block for the whole file: one byte per code unit and the usual ranges.
        Bytes common{kStatementCommon};
        TvPutULeb(0, common);
        common.push_back(1);
        TvPutULeb(1, common);
        TvPutSLeb(0, common);
        TvPutULeb(5, common);
        TvPutSLeb(-8, common);
        TvPutULeb(17, common);
        TvPutSLeb(-20, common);
        TvPutULeb(41, common);
        common.push_back(14);
        const std::uint8_t lengths[14] = {1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1};
        common.insert(common.end(), std::begin(lengths), std::end(lengths));
        TvPutRecordLeb(tavro::t_statement_info, common, out);
        commonWritten_ = true;
    }
    Bytes body{kStatementProgram};
    TvPutULeb(0, body);
    TvPutULeb(size, body);
    for (int i = 0; i < 7; ++i) TvPutULeb(0, body);  // assembler code: no function, flags, overlay, extent
    body.insert(body.end(), program.begin(), program.end());
    TvPutRecordLeb(tavro::t_statement_info, body, out);
}

void ExeWriter::Code(std::uint8_t typeCode, std::uint32_t address, const std::uint8_t* bytes, std::size_t count,
                     Bytes& out) {
    out.push_back(tavro::t_org);
    out.push_back(typeCode);
    TvPut32(address, out);
    for (std::size_t at = 0; at < count; at += kCodeRecordBytes) {
        const std::size_t n = std::min(kCodeRecordBytes, count - at);
        out.push_back(tavro::t_abs_var);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), bytes + at, bytes + at + n);
    }
}

// The module's call-frame records after its code, in their order (a block refers to the names
// and common parts before it), each at its final address: the reader takes a block's start from
// the location it last set. A block names its function by the function's renumbered name.
void ExeWriter::CallFrames(std::size_t index, Bytes& out) {
    const Module& module = linker_.Modules()[index];
    if (module.callFrames.empty()) return;
    std::map<std::uint32_t, std::uint32_t> functionNames;
    for (const Symbol& symbol : module.symbols)
        if (symbol.isFunction) functionNames.emplace(symbol.functionNumber, numbers_[index].Name(symbol.nameIndex));
    for (const CallFrameRecord& record : module.callFrames) {
        if (record.segment >= 0 && !linker_.IsPartLinked(index, static_cast<std::uint32_t>(record.segment))) continue;
        Bytes body = RenumberCallFrame(record.head, record.isData, numbers_[index]);
        if (record.isData) {
            std::uint32_t address = record.offset;
            std::uint8_t typeCode = kCodeType;
            if (record.segment >= 0) {
                const auto segment = static_cast<std::uint32_t>(record.segment);
                address += linker_.PartAddress(index, segment);
                typeCode = module.segments[segment].typeCode;
            }
            out.push_back(tavro::t_org);
            out.push_back(typeCode);
            TvPut32(address, out);
            if (!module.lineSequence.empty()) {
                // The compiler names a block's function by its name index.
                TvPutULeb(record.function ? numbers_[index].Name(record.function - 1) + 1 : 0, body);
            } else {
                // The assembler names it by its function number.
                const auto found = record.function ? functionNames.find(record.function - 1) : functionNames.end();
                TvPutULeb(found == functionNames.end() ? 0 : found->second + 1, body);
            }
            body.insert(body.end(), record.rest.begin(), record.rest.end());
        }
        TvPutRecordLeb(tavro::t_call_frame_info, body, out);
    }
}

void ExeWriter::ModulePart(std::size_t index, std::size_t position) {
    const Module& module = linker_.Modules()[index];
    Bytes part{module.isLibrary ? tavro::t_beg_lib : tavro::t_beg_pgm};
    part.insert(part.end(), std::begin(module.header), std::end(module.header));
    TvPutString8(module.name, part);
    if (module.debugMode >= 0) {
        part.push_back(tavro::t_debug);
        part.push_back(static_cast<std::uint8_t>(module.debugMode));
    }
    part.push_back(tavro::t_aux);
    TvPut16(module.aux, part);
    part.push_back(tavro::t_aux_1);
    TvPut16(module.target, part);
    TvPutString8(module.producer, part);
    for (const auto& [name, value] : module.macros) {
        part.push_back(tavro::t_macro);
        TvPutString8(name, part);
        TvPutString16(value, part);
    }
    if (module.lineSequence.empty())
        SourceLines(index, part);
    else
        TvPutRecordLeb(tavro::t_source_line_sequence, module.lineSequence, part);
    RegisterLists(index, part);
    Symbols(index, part);
    if (position == 0) SegmentSymbols(part);
    for (std::uint32_t s = 0; s < module.segments.size(); ++s) {
        const SegmentDecl& decl = module.segments[s];
        const LinkedSegment* segment = linker_.SegmentOfPart(index, s);
        if (!segment || decl.size == 0) continue;
        const std::uint32_t address = linker_.PartAddress(index, s);
        const std::uint32_t offset = address - segment->address;
        if (offset + decl.size > segment->content.size()) continue;
        if (SpaceOf(decl.typeCode) != kCodeSpace) continue;  // data spaces start out undefined
        part.push_back(tavro::t_org);
        part.push_back(decl.typeCode);
        TvPut32(address, part);
        StatementProgram(index, s, decl.size, part);
        Code(decl.typeCode, address, segment->content.data() + offset, decl.size, part);
    }
    for (const Linker::AbsoluteBytes& bytes : linker_.AbsoluteParts())
        if (bytes.module == index) Code(kCodeType, bytes.address, bytes.bytes.data(), bytes.bytes.size(), part);
    CallFrames(index, part);
    PlacedRecords(index, part);
    if (linker_.HasEntry() && linker_.EntryModule() == index) {
        part.push_back(tavro::t_end_abs);
        TvPut16(0, part);
        TvPut32(linker_.Entry(), part);
    } else {
        part.push_back(tavro::t_end);
    }
    EndPart(part);
}

Bytes ExeWriter::Write() {
    HeaderPart();
    std::size_t position = 0;
    for (std::size_t index : linker_.Linked()) ModulePart(index, position++);
    file_.push_back(tavro::TvFileTag::kFileEnd);
    return std::move(file_);
}

}  // namespace

Bytes WriteTavroExecutable(const Linker& linker) { return ExeWriter(linker).Write(); }

void CheckCarriedRecords(const Module& module) {
    const Renumbering numbers;
    CallFrameIdCounts(module);
    for (const CallFrameRecord& record : module.callFrames) RenumberCallFrame(record.head, record.isData, numbers);
    for (const PlacedDebug& record : module.debug)
        if (record.kind == PlacedDebug::Kind::Statements) RenumberStatements(record.body, 0, numbers);
    for (const Bytes& list : module.registerLists) RenumberRegisterList(list, numbers);
}

}  // namespace joinex
