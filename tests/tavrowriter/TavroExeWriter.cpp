/*
 * Builds a binary debug-information file in memory from typed calls and can write it to disk.
 * Header calls append finished records to one byte buffer and hand out running name and type
 * indexes, which later calls take as parents, targets or symbol names. Each module keeps its own
 * record buffer in the same way and refers back to the writer for the width of an index. Build
 * joins the header, then the modules in the order they were added, putting a 16-bit check value
 * after each part. Records appear in call order, so names and types are best added before what
 * refers to them.
 */
#include "tests/tavrowriter/TavroExeWriter.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "ToolUtil/debuginfo/OgTavroCfiWriter.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "ToolUtil/tavroformat/TvChecksum.h"
#include "ToolUtil/tavroformat/TvPut.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "ToolUtil/tavroformat/TvRecordWriter.h"

namespace tavrotest {
namespace {

// KindCode answers a negative number for a memory type it has no code for, and that must be caught
// before the cast, which would turn -1 into the valid-looking byte 255.
std::uint8_t SegmentByte(std::int32_t memoryType) {
    const std::int32_t code = OgSegmentConstants::KindCode(memoryType);
    if (code < 0)
        throw std::invalid_argument("tavro writer: memory type outside 0-16: " + std::to_string(memoryType));
    return static_cast<std::uint8_t>(code);
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// The end line is stored as a count of entries from the start, while the end column is stored as
// it is. The body is completed first because TvPutRecordLeb takes it whole.
void PutSourceRange(const SourceRange& range, Bytes& out) {
    Bytes body;
    TvPutULeb(range.startEntry, body);
    TvPutULeb(range.startColumn, body);
    TvPutULeb(range.entryCount, body);
    TvPutULeb(range.endColumn, body);
    TvPutRecordLeb(tavro::t_source_range1, body, out);
}

}  // namespace

// ---- file ---------------------------------------------------------------------------------

TavroExeWriter::TavroExeWriter(std::uint8_t version) : version_(version) {}

TavroExeWriter::~TavroExeWriter() = default;

// Type indexes and the range counts in AddSegmentInfo go through here, so a record's size depends
// on UsesLeb. It is reachable from outside the class because AttributeFields and Module write
// indexes too.
void TavroExeWriter::PutIndex(std::uint32_t index, Bytes& out) const {
    if (UsesLeb())
        TvPutULeb(index, out);
    else
        TvPut16(index, out);
}

// Adds no length: a record that needs one must carry it at the start of the body, as AddScopedName
// does.
void TavroExeWriter::HeaderRecord(std::uint8_t tag, const Bytes& body) {
    headerRecords_.push_back(tag);
    Append(headerRecords_, body);
}

// The length counts the kind byte as well as the body, so a 9-byte body gives 10. The name's index
// is not written. It follows from the record's position, so nextName_ must advance once for each
// name record. Names appended through AddHeaderRaw do not advance it.
std::uint32_t TavroExeWriter::AddScopedName(std::uint8_t kind, const Bytes& body) {
    Bytes record;
    TvPut32(static_cast<std::uint32_t>(body.size() + 1), record);
    record.push_back(kind);
    Append(record, body);
    HeaderRecord(tavro::t_scoped_name, record);
    return nextName_++;
}

// The parent is itself a name index, written in four bytes whatever the width of type indexes,
// unlike the type in AddOverloadName.
std::uint32_t TavroExeWriter::AddName(std::string_view identifier, std::uint32_t parent) {
    Bytes body;
    TvPutString32(identifier, body);
    TvPut32(parent, body);
    return AddScopedName(1, body);
}

// Mixes the two index kinds: the function is a name index of fixed width, its type goes through
// PutIndex. Swapping the arguments would compile and give a wrong record.
std::uint32_t TavroExeWriter::AddOverloadName(std::uint32_t function, std::uint32_t functionType) {
    Bytes body;
    TvPut32(function, body);
    PutIndex(functionType, body);
    return AddScopedName(2, body);
}

// A block is named by its function's name index and a number. The result is a name index like any
// other and is what BeginBlock expects.
std::uint32_t TavroExeWriter::AddBlockName(std::uint32_t function, std::uint32_t blockNumber) {
    Bytes body;
    TvPut32(function, body);
    TvPut32(blockNumber, body);
    return AddScopedName(3, body);
}

// Unlike a name, a type carries its own index at the front of the record. The index is taken
// before the record is built and returned to the caller, so types are numbered in call order from
// the counter's starting value.
std::uint32_t TavroExeWriter::AddTypeRecord(std::uint8_t subTag, const Bytes& fields) {
    const std::uint32_t index = nextType_++;
    Bytes record;
    PutIndex(index, record);
    record.push_back(subTag);
    Append(record, fields);
    HeaderRecord(tavro::t_type, record);
    return index;
}


std::uint32_t TavroExeWriter::AddPointer(std::uint32_t target) {
    Bytes fields;
    PutIndex(target, fields);
    return AddTypeRecord(tavro::Sub_tag_POINTER, fields);
}

std::uint32_t TavroExeWriter::AddReference(std::uint32_t target) {
    Bytes fields;
    PutIndex(target, fields);
    return AddTypeRecord(tavro::Sub_tag_REFERENCE, fields);
}

// The code pointer sub-tags are tested as two ranges, so nothing relies on CPTR3 and CPTR4 having
// neighbouring values. Other sub-tags are refused, since their records may hold more fields than
// the single target written here.
std::uint32_t TavroExeWriter::AddMemoryPointer(std::uint8_t subTag, std::uint32_t target) {
    const bool dataPointer = subTag >= tavro::Sub_tag_DPTR0 && subTag <= tavro::Sub_tag_DPTR7;
    const bool codePointer = (subTag >= tavro::Sub_tag_CPTR0 && subTag <= tavro::Sub_tag_CPTR3) ||
                             (subTag >= tavro::Sub_tag_CPTR4 && subTag <= tavro::Sub_tag_CPTR7);
    if (!dataPointer && !codePointer)
        throw std::invalid_argument("tavro writer: not a memory pointer sub-tag: " + std::to_string(subTag));
    Bytes fields;
    PutIndex(target, fields);
    return AddTypeRecord(subTag, fields);
}

std::uint32_t TavroExeWriter::AddArray(std::uint32_t element, std::uint32_t byteSize, std::uint32_t count, bool wide) {
    Bytes fields;
    PutIndex(element, fields);
    TvPut32(byteSize, fields);
    // The short form has 16 bits for the count: 65535 elements still fit, 65536 switch to ARRAY1.
    // Passing wide forces the long form for a small count, so that both layouts can be produced
    // for the same array.
    if (wide || count > 0xFFFF) {
        TvPut32(count, fields);
        return AddTypeRecord(tavro::Sub_tag_ARRAY1, fields);
    }
    TvPut16(count, fields);
    return AddTypeRecord(tavro::Sub_tag_ARRAY, fields);
}

std::uint32_t TavroExeWriter::AddStruct(std::uint32_t name, std::uint32_t flags, std::uint32_t byteSize,
                                        const std::vector<StructMember>& members) {
    Bytes fields;
    TvPut32(name, fields);
    TvPut32(flags, fields);
    TvPut32(byteSize, fields);
    // The member count precedes the entries, and each entry has the order offset, name, type,
    // properties. The type is the one field whose width can vary, so entries have no fixed size
    // across versions.
    TvPut32(static_cast<std::uint32_t>(members.size()), fields);
    for (const StructMember& member : members) {
        TvPut32(member.offset, fields);
        TvPut32(member.name, fields);
        PutIndex(member.type, fields);
        TvPut32(member.properties, fields);
    }
    return AddTypeRecord(tavro::Sub_tag_STRUCT_UNION, fields);
}

std::uint32_t TavroExeWriter::AddEnum(std::uint32_t underlying, std::uint32_t name,
                                      const std::vector<EnumConstant>& constants) {
    Bytes fields;
    PutIndex(underlying, fields);
    TvPut32(name, fields);
    TvPut32(static_cast<std::uint32_t>(constants.size()), fields);
    // Values are stored as 32-bit patterns, so a constant of -1 becomes 0xFFFFFFFF.
    for (const EnumConstant& constant : constants) {
        TvPut32(constant.name, fields);
        TvPut32(static_cast<std::uint32_t>(constant.value), fields);
    }
    return AddTypeRecord(tavro::Sub_tag_ENUM1, fields);
}

std::uint32_t TavroExeWriter::AddFunctionType(std::uint32_t returnType, const std::vector<std::uint32_t>& parameters,
                                              std::uint8_t flags, std::optional<std::uint32_t> attributeWord) {
    // The parameter count is stored in one byte, so 256 parameters would wrap to 0 while their
    // indexes still followed.
    if (parameters.size() > 0xFF)
        throw std::invalid_argument("tavro writer: more than 255 parameters");
    Bytes fields;
    PutIndex(returnType, fields);
    fields.push_back(flags);
    // Having the word, not its value, selects the layout: an attribute word of 0 is still written
    // and still gives FUNCTION1. The test here and the sub-tag chosen at the end must agree, or a
    // reader would take the word for the parameter count.
    if (attributeWord)
        TvPut32(*attributeWord, fields);
    fields.push_back(static_cast<std::uint8_t>(parameters.size()));
    for (std::uint32_t parameter : parameters)
        PutIndex(parameter, fields);
    return AddTypeRecord(attributeWord ? tavro::Sub_tag_FUNCTION1 : tavro::Sub_tag_FUNCTION, fields);
}

std::uint32_t TavroExeWriter::AddTypedef(std::uint32_t base, std::uint32_t name) {
    Bytes fields;
    PutIndex(base, fields);
    TvPut32(name, fields);
    return AddTypeRecord(tavro::Sub_tag_TYPEDEF, fields);
}

std::uint32_t TavroExeWriter::AddBits(std::uint8_t width, std::uint8_t offset, std::uint32_t declared) {
    // The braces make a list of two bytes. With parentheses this would be width copies of offset.
    Bytes fields{width, offset};
    PutIndex(declared, fields);
    return AddTypeRecord(tavro::Sub_tag_BITS, fields);
}

std::uint32_t TavroExeWriter::AddAttribute(std::uint8_t attribute, std::uint32_t base) {
    Bytes fields{attribute};
    PutIndex(base, fields);
    return AddTypeRecord(tavro::Sub_tag_ATTRIBUTE, fields);
}

std::uint32_t TavroExeWriter::AddAttribute1(std::uint32_t attributeWord, std::uint32_t base) {
    Bytes fields;
    TvPut32(attributeWord, fields);
    PutIndex(base, fields);
    return AddTypeRecord(tavro::Sub_tag_ATTRIBUTE1, fields);
}

namespace {

// Data and function attributes share this layout and differ in the sub-tag alone. The target bits
// are preceded by a one-byte count, hence the limit of 255; an empty list writes a count of 0.
Bytes AttributeFields(const TavroExeWriter& file, std::uint8_t memory, std::uint32_t base, std::uint32_t flagWord,
                      const Bytes& targetBits) {
    if (targetBits.size() > 0xFF)
        throw std::invalid_argument("tavro writer: more than 255 bytes of target bits");
    Bytes fields{memory};
    file.PutIndex(base, fields);
    TvPut32(flagWord, fields);
    fields.push_back(static_cast<std::uint8_t>(targetBits.size()));
    Append(fields, targetBits);
    return fields;
}

}  // namespace

std::uint32_t TavroExeWriter::AddDataAttribute(std::uint8_t memory, std::uint32_t base, std::uint32_t flagWord,
                                               const Bytes& targetBits) {
    return AddTypeRecord(tavro::Sub_tag_DATA_ATTRIBUTE, AttributeFields(*this, memory, base, flagWord, targetBits));
}

std::uint32_t TavroExeWriter::AddFunctionAttribute(std::uint8_t memory, std::uint32_t base, std::uint32_t flagWord,
                                                   const Bytes& targetBits) {
    return AddTypeRecord(tavro::Sub_tag_FUNC_ATTRIBUTE, AttributeFields(*this, memory, base, flagWord, targetBits));
}

std::uint32_t TavroExeWriter::AddPointerToMember(std::uint32_t member, std::uint32_t classType,
                                                 std::uint32_t representation) {
    Bytes fields;
    PutIndex(member, fields);
    PutIndex(classType, fields);
    PutIndex(representation, fields);
    return AddTypeRecord(tavro::Sub_tag_PTR_TO_MEMBER, fields);
}

void TavroExeWriter::AddSizeType(std::uint8_t code, std::uint8_t size) {
    HeaderRecord(tavro::t_size_type, Bytes{code, size});
}

void TavroExeWriter::SetDefaultPointerTypes(const std::array<std::uint8_t, 5>& bytes) {
    HeaderRecord(tavro::t_def_ptr_types, Bytes(bytes.begin(), bytes.end()));
}

void TavroExeWriter::AddMemoryInfo(const MemoryInfo& memory) {
    Bytes body;
    // The 8 is the three single bytes, the four bytes of flags and the length byte of the name. A
    // 4-character name gives 12.
    TvPut16(static_cast<std::uint32_t>(memory.name.size() + 8), body);
    body.push_back(memory.index);
    body.push_back(memory.pointerSize);
    body.push_back(memory.indexType);
    TvPut32(memory.flags, body);
    TvPutString8(memory.name, body);
    HeaderRecord(tavro::t_mem_info, body);
}

void TavroExeWriter::AddAttributeName(std::uint8_t row, std::uint8_t column, std::string_view name) {
    Bytes body;
    // The 3 is the row, the column and the length byte of the name, so a 4-character name gives 7.
    TvPut16(static_cast<std::uint32_t>(name.size() + 3), body);
    body.push_back(row);
    body.push_back(column);
    TvPutString8(name, body);
    HeaderRecord(tavro::t_attr_name, body);
}

void TavroExeWriter::AddMappedName(std::string_view name, std::string_view text) {
    Bytes body;
    TvPutString32(name, body);
    TvPutString32(text, body);
    HeaderRecord(tavro::TvFileTag::kNameMap, body);
}

// The record's layout opens with a four-byte field that the reader of the segments does not
// describe; it is written as the length of what follows, like the other records of variable
// layout.
void TavroExeWriter::AddSegmentInfo(const std::vector<SegmentInfo>& segments, bool withLength) {
    // Everything after the length field is collected apart, because its size is known only once
    // the segments and their ranges are written. With withLength false the field is left out and
    // the record starts at the segment count.
    Bytes rest;
    TvPut16(static_cast<std::uint32_t>(segments.size()), rest);
    for (const SegmentInfo& segment : segments) {
        rest.push_back(SegmentByte(segment.memoryType));
        TvPut32(segment.flags, rest);
        TvPutString8(segment.name, rest);
        // The range count uses the width of a type index, not a fixed one like the segment count
        // above.
        PutIndex(static_cast<std::uint32_t>(segment.ranges.size()), rest);
        for (const SegmentRange& range : segment.ranges) {
            TvPut32(range.start, rest);
            TvPut32(range.size, rest);
        }
    }
    Bytes body;
    if (withLength)
        TvPut32(static_cast<std::uint32_t>(rest.size()), body);
    Append(body, rest);
    HeaderRecord(tavro::t_seg_info, body);
}

// The group's macros are complete records, tag included, in the same layout that Module::AddMacro
// writes. A module takes them in by giving the same id to AddMacroGroupRef.
void TavroExeWriter::AddMacroGroup(std::uint16_t id, const std::vector<std::pair<std::string, std::string>>& macros) {
    Bytes stream;
    for (const auto& [name, value] : macros) {
        stream.push_back(tavro::t_macro);
        TvPutString8(name, stream);
        TvPutString16(value, stream);
    }
    Bytes body;
    // The 2 covers the id, which lies inside the measured part; the length field does not count
    // itself.
    TvPut32(static_cast<std::uint32_t>(stream.size() + 2), body);
    TvPut16(id, body);
    Append(body, stream);
    HeaderRecord(tavro::t_grp, body);
}

void TavroExeWriter::AddResourceTuple(const Bytes& body) { TvPutRecordLeb(tavro::t_resource_tuple, body, headerRecords_); }

// The bytes go in as they are and the name and type counters stay put, so records added this way
// are not reflected in the indexes returned later.
void TavroExeWriter::AddHeaderRaw(const Bytes& bytes) { Append(headerRecords_, bytes); }

// Each module is held through a unique_ptr, so the returned reference stays valid when modules_
// grows. The module refers back to this writer, which must therefore outlive it.
TavroExeWriter::Module& TavroExeWriter::AddModule(std::string_view name, const ModuleHeader& header) {
    modules_.push_back(std::make_unique<Module>(*this, name, header));
    return *modules_.back();
}

// Flips are kept in a list and applied by Build with an exclusive or, so asking for the same bit
// of the same part twice restores the check value.
void TavroExeWriter::FlipCheckValueBit(Part part, unsigned bit) {
    if (bit > 15)
        throw std::invalid_argument("tavro writer: a check value has 16 bits");
    flips_.emplace_back(part, bit);
}

// Works from the stored records without using them up, so it can be called again after more have
// been added. The header is always part 0, which the flips and extents count on.
Bytes TavroExeWriter::Build() {
    std::vector<Bytes> parts;

    Bytes header{tavro::TvFileTag::kFileHeader};
    header.insert(header.end(), fileHeader_.begin(), fileHeader_.end());
    header.push_back(marker_);
    // The override changes this byte alone; the records already in headerRecords_ keep the index
    // widths they were written with.
    header.push_back(versionOverride_.value_or(version_));
    header.push_back(h7_);
    header.push_back(h8_);
    if (sizeTable_.size() > 0xFF)
        throw std::invalid_argument("tavro writer: more than 255 record sizes");
    header.push_back(static_cast<std::uint8_t>(sizeTable_.size()));
    for (const auto& [tag, code] : sizeTable_) {
        header.push_back(tag);
        header.push_back(code);
    }
    // The header records follow the size table, and t_end closes the part before its check value
    // is computed, so the end tag is covered by it.
    Append(header, headerRecords_);
    header.push_back(tavro::t_end);
    parts.push_back(std::move(header));

    for (const std::unique_ptr<Module>& module : modules_)
        parts.push_back(module->Body());

    Bytes file;
    // Without this, a second Build would append its extents after those of the first.
    extents_.clear();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Each part is summed on its own, starting from 0, so changing one module leaves the check
        // values of the others alone. Flips alter the stored value and never the contents.
        std::uint16_t check = TvChecksum(0, parts[i].data(), parts[i].size());
        for (const auto& [part, bit] : flips_) {
            // Module n is part n + 1 because the header comes first: index 0 matches i == 1. An
            // index beyond the last module matches nothing and the flip has no effect.
            const bool mine = part.header ? i == 0 : i == part.index + 1;
            if (mine)
                check = static_cast<std::uint16_t>(check ^ (1u << bit));
        }
        PartExtent extent;
        // Contents run from begin up to checkValue, and end lies past the two check bytes. A
        // 40-byte header gives 0, 40 and 42, and the first module then begins at 42.
        extent.begin = file.size();
        Append(file, parts[i]);
        extent.checkValue = file.size();
        TvPut16(check, file);
        extent.end = file.size();
        extents_.push_back(extent);
    }
    // The closing tag lies outside the parts, so it has no check value and no extent. Leaving it
    // out gives a file that stops after its last part.
    if (!omitFileEnd_)
        file.push_back(tavro::TvFileTag::kFileEnd);
    return file;
}

bool TavroExeWriter::WriteFile(const std::string& path) {
    // Building comes before opening, so an exception from Build leaves an existing file at this
    // path untouched, whereas opening truncates it.
    const Bytes bytes = Build();
    // Binary mode keeps bytes of value 0x0A from being expanded on Windows, which would shift the
    // extents. A failed open shows up in the stream state returned below.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// ---- module -------------------------------------------------------------------------------

TavroExeWriter::Module::Module(const TavroExeWriter& file, std::string_view name, const ModuleHeader& header)
    : file_(file), name_(name), header_(header), cfi_(std::make_unique<OgTavroCfiWriter>()) {
    // Body writes the name with TvPutString8, whose length is one byte. Checking here reports the
    // error at AddModule instead of at Build.
    if (name_.size() > 0xFF)
        throw std::invalid_argument("tavro writer: module name longer than 255 bytes");
}

// Destroying the unique_ptr cfi_ needs OgTavroCfiWriter to be a complete type, which the include
// at the top of this file provides.
TavroExeWriter::Module::~Module() = default;

// The module's counterpart of HeaderRecord: it adds no length either, so bodies must be complete.
// Call order matters, because a location, a block start or a source range stands before or after
// other records just as it was added.
void TavroExeWriter::Module::Record(std::uint8_t tag, const Bytes& body) {
    records_.push_back(tag);
    Append(records_, body);
}

void TavroExeWriter::Module::SetLocation(std::int32_t memoryType, std::uint32_t address) {
    SetLocationCode(SegmentByte(memoryType), address);
}

// Takes the stored code directly and skips SegmentByte, so a code that SetLocation could never
// produce can be written.
void TavroExeWriter::Module::SetLocationCode(std::uint8_t code, std::uint32_t address) {
    Bytes body{code};
    TvPut32(address, body);
    Record(tavro::t_org, body);
}

void TavroExeWriter::Module::AddCode(const Bytes& code) {
    std::size_t at = 0;
    // The count is one byte, so longer code is split: 600 bytes give records of 255, 255 and 90.
    // The test comes last so that empty code still writes one record with a count of 0.
    do {
        const std::size_t n = std::min<std::size_t>(code.size() - at, 0xFF);
        Bytes body{static_cast<std::uint8_t>(n)};
        body.insert(body.end(), code.begin() + static_cast<std::ptrdiff_t>(at),
                    code.begin() + static_cast<std::ptrdiff_t>(at + n));
        Record(tavro::t_abs_var, body);
        at += n;
    } while (at < code.size());
}

void TavroExeWriter::Module::SetDebug(std::uint8_t mode) { Record(tavro::t_debug, Bytes{mode}); }

void TavroExeWriter::Module::SetAux(std::uint16_t flags) {
    Bytes body;
    TvPut16(flags, body);
    Record(tavro::t_aux, body);
}

void TavroExeWriter::Module::SetAux1(std::uint16_t target, std::string_view option) {
    Bytes body;
    TvPut16(target, body);
    TvPutString8(option, body);
    Record(tavro::t_aux_1, body);
}

// Uses the tag kAbsVar, not the t_abs_var of AddCode, and its body is four plain bytes without a
// count.
void TavroExeWriter::Module::AddAbsVar(const std::array<std::uint8_t, 4>& bytes) {
    Record(tavro::TvFileTag::kAbsVar, Bytes(bytes.begin(), bytes.end()));
}

void TavroExeWriter::Module::AddMacro(std::string_view name, std::string_view value) {
    Bytes body;
    TvPutString8(name, body);
    TvPutString16(value, body);
    Record(tavro::t_macro, body);
}

// Nothing checks that a group with this id exists; the caller must match it with AddMacroGroup.
void TavroExeWriter::Module::AddMacroGroupRef(std::uint16_t id) {
    Bytes body;
    TvPut16(id, body);
    Record(tavro::t_grp_ref, body);
}

void TavroExeWriter::Module::SetDefaultPointerTypes(const std::array<std::uint8_t, 5>& bytes) {
    Record(tavro::t_def_ptr_types, Bytes(bytes.begin(), bytes.end()));
}

// Writes the symbol record, then whichever extra records its optional fields ask for, in a fixed
// order: function attributes with frame sizes, object attributes, source range. They hold no
// reference to the symbol by name, so they must directly follow it.
void TavroExeWriter::Module::AddSymbol(const SymbolRecord& symbol) {
    if (symbol.ranges.size() > 0xFFFF)
        throw std::invalid_argument("tavro writer: more than 65535 live ranges");
    Bytes rest{symbol.storageClass, symbol.selector, symbol.place};
    TvPut32(symbol.value, rest);
    TvPut32(symbol.name, rest);
    file_.PutIndex(symbol.type, rest);
    TvPut16(static_cast<std::uint32_t>(symbol.ranges.size()), rest);
    for (const LiveRange& range : symbol.ranges) {
        rest.push_back(0);
        rest.push_back(SegmentByte(range.memoryType));
        TvPut32(range.startOffset, rest);
        rest.push_back(range.storageClass);
        rest.push_back(range.selector);
        rest.push_back(range.place);
        TvPut32(range.value, rest);
    }
    rest.push_back(0);
    Bytes body;
    // The length covers what follows it, including the final zero byte. With two-byte type indexes
    // a symbol without live ranges gives 16, and each range adds 13, so one range gives 29.
    TvPut32(static_cast<std::uint32_t>(rest.size()), body);
    Append(body, rest);
    Record(tavro::t_symbol_def2, body);

    if (symbol.functionAttributes) {
        // Function index, source file (none), line, the attribute word and two empty lists.
        Bytes function;
        TvPut16(0, function);
        TvPut16(0xFFFF, function);
        TvPut16(0, function);
        TvPut32(*symbol.functionAttributes, function);
        function.push_back(0);
        function.push_back(0);
        Record(tavro::t_sub_def_func, function);
        // Frame sizes are written only together with function attributes; without those the list
        // is passed over. The count record must come before the entries, and an empty list writes
        // neither.
        if (!symbol.frameSizes.empty()) {
            Bytes count;
            TvPut32(static_cast<std::uint32_t>(symbol.frameSizes.size()), count);
            Record(tavro::t_count, count);
            for (const FrameSize& frame : symbol.frameSizes) {
                Bytes entry;
                TvPutULeb(frame.key, entry);
                TvPutULeb(frame.size, entry);
                TvPutULeb(frame.flags, entry);
                TvPutRecordLeb(tavro::t_sub_def_frame_size1, entry, records_);
            }
        }
    }
    if (symbol.attributeWord) {
        // Rounds up to whole bytes: 10 bits take 2. The one-byte count allows 255 bytes, which is
        // the 2040 bits named in the message.
        const std::size_t byteCount = (symbol.attributeBits.size() + 7) / 8;
        if (byteCount > 0xFF)
            throw std::invalid_argument("tavro writer: more than 2040 attribute bits");
        Bytes attributes;
        // The 5 is the four-byte attribute word plus the count byte, so 10 bits give a length of
        // 7.
        TvPut16(static_cast<std::uint32_t>(byteCount + 5), attributes);
        TvPut32(*symbol.attributeWord, attributes);
        attributes.push_back(static_cast<std::uint8_t>(byteCount));
        Bytes packed(byteCount, 0);
        // The first bit goes into the highest position of its byte. Bit 0 sets 0x80 in byte 0, and
        // bit 10 sets 0x80 >> 2, or 0x20, in byte 1. Unused low bits of the last byte stay 0.
        for (std::size_t i = 0; i < symbol.attributeBits.size(); ++i) {
            if (symbol.attributeBits[i])
                packed[i / 8] = static_cast<std::uint8_t>(packed[i / 8] | (0x80u >> (i % 8)));
        }
        Append(attributes, packed);
        Record(tavro::t_sub_def_obj_attr, attributes);
    }
    if (symbol.range)
        PutSourceRange(*symbol.range, records_);
}

namespace {

// Functions, variables and labels at a fixed address share this form. The memory type goes into
// the place byte and the address into the value; what the symbol is shows in its type index.
SymbolRecord Absolute(std::uint32_t name, std::uint32_t type, std::int32_t memoryType, std::uint32_t address,
                      bool isPublic) {
    SymbolRecord symbol;
    symbol.storageClass = isPublic ? StorageClass::kPublicAbsolute : StorageClass::kLocalAbsolute;
    symbol.place = SegmentByte(memoryType);
    symbol.value = address;
    symbol.name = name;
    symbol.type = type;
    return symbol;
}

}  // namespace

void TavroExeWriter::Module::AddFunction(std::uint32_t name, std::uint32_t functionType, std::int32_t memoryType,
                                         std::uint32_t address, bool isPublic) {
    AddSymbol(Absolute(name, functionType, memoryType, address, isPublic));
}

void TavroExeWriter::Module::AddVariable(std::uint32_t name, std::uint32_t type, std::int32_t memoryType,
                                         std::uint32_t address, bool isPublic) {
    AddSymbol(Absolute(name, type, memoryType, address, isPublic));
}

// A label is an absolute symbol whose type is kNone, so it needs no type record.
void TavroExeWriter::Module::AddLabel(std::uint32_t name, std::int32_t memoryType, std::uint32_t address,
                                      bool isPublic) {
    AddSymbol(Absolute(name, BasicType::kNone, memoryType, address, isPublic));
}

void TavroExeWriter::Module::AddFrameVariable(std::uint32_t name, std::uint32_t type, std::int32_t offset) {
    SymbolRecord symbol;
    symbol.storageClass = StorageClass::kFrame;
    // The field is unsigned, so a negative offset is stored as its two's complement pattern: -4
    // becomes 0xFFFFFFFC.
    symbol.value = static_cast<std::uint32_t>(offset);
    symbol.name = name;
    symbol.type = type;
    AddSymbol(symbol);
}

void TavroExeWriter::Module::AddRegisterVariable(std::uint32_t name, std::uint32_t type, std::uint32_t reg) {
    SymbolRecord symbol;
    symbol.storageClass = StorageClass::kRegister;
    symbol.value = reg;
    symbol.name = name;
    symbol.type = type;
    AddSymbol(symbol);
}

// The name is a name index, normally from AddBlockName. Pairing with EndBlock is left to the
// caller, and nesting follows from call order alone. A source range, if given, must come right
// after the start record.
void TavroExeWriter::Module::BeginBlock(std::uint32_t name, std::optional<SourceRange> range) {
    Bytes body;
    TvPut32(name, body);
    Record(tavro::t_block_begin3, body);
    if (range)
        PutSourceRange(*range, records_);
}

void TavroExeWriter::Module::EndBlock() { Record(tavro::t_block_end, Bytes{}); }

void TavroExeWriter::Module::AddAsmModeChange(std::uint8_t mode) { Record(tavro::t_asm_mode_change, Bytes{mode}); }

void TavroExeWriter::Module::AddSourceLines(const TavroSourceLines& lines) {
    TvPutRecordLeb(tavro::t_source_line_sequence, lines.Payload(), records_);
}

void TavroExeWriter::Module::AddSourceRange(const SourceRange& range) { PutSourceRange(range, records_); }

// Shares its tag with AddStatementProgram, so the two kinds of statement record can be told apart
// only by their payload.
void TavroExeWriter::Module::AddStatementCommon(const StatementCommon& common) {
    TvPutRecordLeb(tavro::t_statement_info, StatementCommonPayload(common), records_);
}

void TavroExeWriter::Module::AddStatementProgram(const TavroStatementProgram& program) {
    TvPutRecordLeb(tavro::t_statement_info, program.Payload(), records_);
}

// cfi_ belongs to this module and is kept from one call to the next, and it appends straight to
// records_, so the block lands at the current position.
void TavroExeWriter::Module::AddCallFrameInfo(const OgCallFrameInfo& block,
                                              std::optional<std::uint32_t> functionIndex) {
    cfi_->WriteBlock(block, functionIndex, records_);
}

// Puts a ready-made body under the call frame tag without going through cfi_, which therefore
// knows nothing of it.
void TavroExeWriter::Module::AddCallFrameRecord(const Bytes& body) { TvPutRecordLeb(tavro::t_call_frame_info, body, records_); }

void TavroExeWriter::Module::AddRaw(const Bytes& bytes) { Append(records_, bytes); }

// The version byte defaults to the file's own unless the module header gives another. The check
// value is not part of the result; Build adds it.
Bytes TavroExeWriter::Module::Body() const {
    Bytes out{header_.beginTag, header_.b1.value_or(file_.Version()), header_.b2, header_.b3, header_.b4, header_.b5,
              header_.year};
    TvPutString8(name_, out);
    Append(out, records_);
    // A module ends in exactly one of two ways, and a set entry address, even 0, selects t_end_abs
    // with the address in place of t_end.
    if (entry_) {
        out.push_back(tavro::t_end_abs);
        TvPut16(0, out);
        TvPut32(*entry_, out);
    } else {
        out.push_back(tavro::t_end);
    }
    return out;
}

}  // namespace tavrotest
