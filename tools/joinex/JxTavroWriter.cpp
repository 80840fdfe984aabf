#include "tools/joinex/JxTavroWriter.h"

#include <algorithm>
#include <map>

#include "ToolUtil/tavro/OgBuffer.h"
#include "ToolUtil/tavro/TvPut.h"
#include "tools/joinex/JxObjectReader.h"
#include "ToolUtil/tavro/TvRecordTags.h"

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
constexpr std::size_t kCodeRecordBytes = 255;
// The statement-program opcodes the writer uses.
constexpr std::uint8_t kOpCopy = 1;
constexpr std::uint8_t kOpAdvancePc = 2;
constexpr std::uint8_t kOpAdvanceLine = 3;
constexpr std::uint8_t kOpAdvanceStartColumn = 5;
constexpr std::uint8_t kOpAdvanceEndColumn = 6;

std::uint32_t ReadU32(const Bytes& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) |
           bytes[at + 3];
}

void PutU32At(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
}

void LebCounted(std::uint8_t tag, const Bytes& body, Bytes& out) {
    out.push_back(tag);
    TvPutULeb(body.size(), out);
    out.insert(out.end(), body.begin(), body.end());
}

// The file-wide numbers of one module's names and types.
class Renumbering : public TypeBodyWalker {
public:
    std::uint32_t nameBase = 0;
    std::map<std::uint32_t, std::uint32_t> types;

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
    const std::uint16_t check = OgChecksum(0, part.data(), part.size());
    TvPut16(check, part);
    file_.insert(file_.end(), part.begin(), part.end());
}

void ExeWriter::HeaderPart() {
    Bytes part{tavro::TvFileTag::kFileHeader, 0, 0, 0, 0, 0, 0, tavro::TvFileTag::kVersionMarker, kFormatVersion, 1, 0, 0};
    numbers_.resize(linker_.Modules().size());
    std::uint32_t names = 0;
    std::uint32_t types = kFirstType;
    for (std::size_t index : linker_.Linked()) {
        const Module& module = linker_.Modules()[index];
        Renumbering& numbers = numbers_[index];
        numbers.nameBase = names;
        names += static_cast<std::uint32_t>(module.names.size());
        for (const auto& [type, body] : module.types) numbers.types[type] = types++;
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
            CopyTypeBody(body, 0, body.size(), false, numbers, part);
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

void ExeWriter::Symbols(std::size_t index, Bytes& out) {
    const Module& module = linker_.Modules()[index];
    const Renumbering& numbers = numbers_[index];
    for (const Symbol& symbol : module.symbols) {
        if (symbol.kind == SymbolKind::kExternal) continue;
        if (symbol.IsRelocatable() && !linker_.IsPartLinked(index, symbol.segment)) continue;
        Bytes rest;
        rest.push_back(symbol.IsPublic() ? kClassPublic : kClassLocal);
        rest.push_back(0);
        std::uint32_t value = symbol.value;
        std::uint8_t place = 0;
        if (symbol.IsRelocatable()) {
            value += linker_.PartAddress(index, symbol.segment);
            place = module.segments[symbol.segment].typeCode;
        }
        rest.push_back(place);
        TvPut32(value, rest);
        TvPut32(numbers.Name(symbol.nameIndex), rest);
        TvPut16(numbers.Type(symbol.type), rest);
        TvPut16(0, rest);
        rest.push_back(0);
        out.push_back(tavro::t_symbol_def2);
        TvPut32(static_cast<std::uint32_t>(rest.size()), out);
        out.insert(out.end(), rest.begin(), rest.end());
        if (!symbol.isFunction) continue;
        out.push_back(tavro::t_sub_def_func);
        TvPut16(symbol.functionNumber, out);
        TvPut16(tavro::TvField::kNoFunction, out);
        TvPut16(0, out);
        TvPut32(symbol.functionAttributes, out);
        out.push_back(0);
        out.push_back(0);
        if (symbol.frames.empty()) continue;
        out.push_back(tavro::t_count);
        TvPut32(static_cast<std::uint32_t>(symbol.frames.size()), out);
        for (std::size_t i = 0; i < symbol.frames.size(); ++i) {
            const FrameEntry& frame = symbol.frames[i];
            Bytes entry;
            TvPutULeb(i, entry);
            TvPutULeb(frame.size, entry);
            TvPutULeb(2u | (frame.flags & 1u), entry);
            LebCounted(tavro::t_sub_def_frame_size1, entry, out);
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
    LebCounted(tavro::t_source_line_sequence, body, out);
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
        LebCounted(tavro::t_statement_info, common, out);
        commonWritten_ = true;
    }
    Bytes body{kStatementProgram};
    TvPutULeb(0, body);
    TvPutULeb(size, body);
    for (int i = 0; i < 7; ++i) TvPutULeb(0, body);  // assembler code: no function, flags, overlay, extent
    body.insert(body.end(), program.begin(), program.end());
    LebCounted(tavro::t_statement_info, body, out);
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
        Bytes body = record.head;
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
            const auto found = record.function ? functionNames.find(record.function - 1) : functionNames.end();
            TvPutULeb(found == functionNames.end() ? 0 : found->second + 1, body);
            body.insert(body.end(), record.rest.begin(), record.rest.end());
        }
        LebCounted(tavro::t_call_frame_info, body, out);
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
    SourceLines(index, part);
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

}  // namespace joinex
