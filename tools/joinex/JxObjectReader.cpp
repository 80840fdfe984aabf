/*
 * Parses the bytes of an object file into Module values and rejects malformed input by throwing
 * TvFormatError. ForEachModule steps from module to module and gives each one a fresh
 * ModuleReader, whose Read takes the header, then one record per tag up to an end record, and last
 * the deferred reference checks and the check sum. Many records only make sense after earlier
 * ones, because the reader carries a current location, the start of the current part, the open
 * block depth and the owner of following debug records. Type records are walked by small layout
 * strings, which also lets CopyTypeBody rewrite their indexes and number encoding.
 */
#include "tools/joinex/JxObjectReader.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "ToolUtil/debuginfo/OgTavroCfiWriter.h"
#include "ToolUtil/tavroformat/TvChecksum.h"
#include "ToolUtil/tavroformat/TvPut.h"
#include "ToolUtil/tavroformat/TvRecordReader.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "tools/joinex/JxTavroWriter.h"

namespace joinex {
namespace {

// The compiler's runtime-option record, which the record schema leaves without a name.
constexpr std::uint8_t kRuntimeOption = 188;

// The buffer has room for the prefix, the 16 digits of a 64-bit value and the terminator.
std::string Hex(std::size_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%zX", value);
    return text;
}

// Type-record layouts by sub-tag: B byte, H two bytes, W four bytes, T type index, N name index
// (four bytes), s byte-counted text, and c[..] h[..] w[..] lists counted by a byte, two bytes or
// four bytes.
const char* TypeLayout(std::uint8_t subTag) {
    // As an example, sub-tag 20 with "TBc[T]" is a type index, one byte, a one-byte count and then
    // that many type indexes.
    static const std::map<std::uint8_t, const char*> layouts = {
        {15, "T"},          {16, "TWH"},        {17, "sWh[WsT]"},    {18, "sWh[sT]"},  {19, "BBT"},
        {20, "TBc[T]"},     {21, "BT"},         {35, "TBWc[T]"},     {36, "WT"},       {41, "TWW"},
        {42, "BTWc[B]"},    {43, "BTWc[B]"},    {44, "Tsw[sW]"},     {49, "TN"},       {50, "TTT"},
        {51, "TNw[NW]"},    {52, "NWWw[WNTW]"}, {53, "T"},
    };
    // These sub-tags hold a single type index. 35 and 36 lie between the two ranges and have
    // layouts of their own in the table.
    if ((subTag >= 23 && subTag <= 34) || (subTag >= 37 && subTag <= 40)) return "T";
    const auto found = layouts.find(subTag);
    // A null answer means an unknown sub-tag, and CopyTypeBody turns it into an error because the
    // record's end can't be found without a layout.
    return found == layouts.end() ? nullptr : found->second;
}

// The fixed form has room for 16 bits only, so the caller must check the range first, as
// WalkLayout does for type indexes.
void PutNum(std::uint32_t value, bool leb, Bytes& out) {
    if (leb)
        TvPutULeb(value, out);
    else
        TvPut16(value, out);
}

// Walks one layout list from `layout`; answers the position after its closing bracket (or end).
const char* WalkLayout(const char* layout, TvRecordReader& in, bool leb, bool outLeb, TypeBodyWalker& walker, Bytes& out) {
    // Each field is read and written in the same step, so input and output stay parallel even when
    // their number encodings differ in length. The walk stops on a closing bracket without passing
    // it, which lets a list replay its inner layout for every element.
    while (*layout && *layout != ']') {
        const char kind = *layout++;
        switch (kind) {
            case 'B': out.push_back(in.Byte()); break;
            case 'H': TvPut16(in.U16(), out); break;
            case 'W': TvPut32(in.U32(), out); break;
            case 'T': {
                const std::uint32_t index = walker.TypeIndex(in.Num(leb));
                // The check is on the index the walker answers, since that is the one written. An
                // index of 0x12345 is accepted for variable-length output and refused for the
                // two-byte field.
                if (!outLeb && index > 0xFFFF) throw TvFormatError("a type index does not fit its field", in.Position());
                PutNum(index, outLeb, out);
                break;
            }
            case 'N': TvPut32(walker.NameIndex(in.U32()), out); break;
            case 's': {
                const std::uint8_t length = in.Byte();
                out.push_back(length);
                const Bytes text = in.Bytes(length, "a name");
                out.insert(out.end(), text.begin(), text.end());
                break;
            }
            case 'c':
            case 'h':
            case 'w': {
                std::uint32_t count = 0;
                // The count is written in the width it was read in, because the walk never changes
                // the number of elements.
                if (kind == 'c') {
                    count = in.Byte();
                    out.push_back(static_cast<std::uint8_t>(count));
                } else if (kind == 'h') {
                    count = in.U16();
                    TvPut16(count, out);
                } else {
                    count = in.U32();
                    TvPut32(count, out);
                }
                // Every element is at least one byte: a count beyond the bytes left is damage.
                in.Need(count, "a counted list");
                // The count letter has been passed, so layout stands on the opening bracket here.
                const char* inner = layout + 1;  // after '['
                const char* after = inner;
                // Each round starts again at the inner layout and ends on its closing bracket,
                // while the reader moves on through the elements.
                for (std::uint32_t i = 0; i < count; ++i) after = WalkLayout(inner, in, leb, outLeb, walker, out);
                // With no elements nothing has walked the inner layout, so its end is found by
                // counting brackets. For "h[sT]" the scan starts at 's' with depth 1, reaches 0 at
                // the bracket and stops just past it, the same place the other branch reaches by
                // adding one.
                if (count == 0) {
                    int depth = 1;
                    while (*after && depth) {
                        if (*after == '[') ++depth;
                        if (*after == ']') --depth;
                        ++after;
                    }
                    layout = after;
                } else {
                    layout = after + 1;  // past ']'
                }
                break;
            }
            default: break;
        }
    }
    return layout;
}

// Reads the modules of a file and keeps each one's records.
class ModuleReader {
public:
    // The reader keeps a reference to the bytes, so they must outlive it. Its range runs to the
    // end of the file, as a module's length is not known beforehand, and begin_ is kept for the
    // check sum.
    ModuleReader(const Bytes& bytes, std::size_t at, const std::string& fileName)
        : bytes_(bytes), in_(bytes.data(), at, bytes.size()), begin_(at) {
        module_.file = fileName;
    }

    Module Read();
    std::size_t Position() const { return in_.Position(); }

private:
    void ReadHeader();
    bool ReadRecord(std::uint8_t tag);
    // Being in range is not enough, because numbers that the module skipped have filler entries.
    // With segments 0 and 2 declared, index 1 exists in the vector but is refused here.
    void CheckSegment(std::uint32_t index, std::size_t at) const {
        if (index >= module_.segments.size() || !module_.segments[index].declared)
            throw TvFormatError("segment index " + std::to_string(index) + " is not declared", at);
    }
    // The size is a high-water mark. After reaching 0x20, a step back to 0x08 followed by four
    // bytes leaves it at 0x20. Absolute memory has no segment and so no size to track.
    void Grow() {
        if (segment_ >= 0) {
            SegmentDecl& seg = module_.segments[static_cast<std::size_t>(segment_)];
            seg.size = std::max(seg.size, offset_);
        }
    }
    // The element takes the offset before it advances, and the length is read before the bytes are
    // moved away. Grow comes last so that it sees the new end.
    void Data(Bytes bytes) {
        Element element;
        element.kind = Element::Kind::Data;
        element.segment = segment_;
        element.offset = offset_;
        offset_ += static_cast<std::uint32_t>(bytes.size());
        element.data = std::move(bytes);
        module_.program.push_back(std::move(element));
        Grow();
    }
    // Operators take no room in the image, so the offset stays. Two pushes, a plus and a two-byte
    // store at 0x10 all carry location 0x10, and only the store moves the offset on, to 0x12.
    void Operator(std::uint8_t code, std::uint32_t a = 0, std::uint32_t b = 0, std::string text = {}) {
        Element element;
        element.kind = Element::Kind::Operator;
        element.code = code;
        element.segment = segment_;
        element.offset = offset_;
        element.a = a;
        element.b = b;
        element.text = std::move(text);
        module_.program.push_back(std::move(element));
    }
    // The store reserves its bytes now, although their value is known only when the program is run
    // after placement.
    void Store(std::uint8_t width) {
        Element element;
        element.kind = Element::Kind::Store;
        element.width = width;
        element.segment = segment_;
        element.offset = offset_;
        module_.program.push_back(std::move(element));
        offset_ += width;
        Grow();
    }
    void ReadFrameList(std::vector<FrameEntry>* frames);
    void ReadCallFrameRecord();
    // The pointer leads into the symbol vector and is valid only until the next symbol is added.
    // It is null when a function record comes before any symbol.
    Symbol* LastSymbol() { return module_.symbols.empty() ? nullptr : &module_.symbols.back(); }
    // Stamps the record with the current location. Statement information doesn't go through here,
    // because it belongs at the start of its part.
    void Placed(PlacedDebug::Kind kind, std::uint32_t value = 0, Bytes body = {}) {
        PlacedDebug record;
        record.kind = kind;
        record.segment = segment_;
        record.offset = offset_;
        record.value = value;
        record.body = std::move(body);
        module_.debug.push_back(std::move(record));
    }
    void ReadSymbol(std::size_t at);
    void ReadSourceRange(std::size_t at);
    void CheckDebugReferences(std::size_t end) const;

    const Bytes& bytes_;
    TvRecordReader in_;
    std::size_t begin_;
    Module module_;
    // Set from the format version in ReadHeader, before any record is read, since it decides how
    // segment, type and external indexes are encoded.
    bool leb_ = false;
    std::int32_t segment_ = -1;
    // An offset in segment_, or a plain address while segment_ is -1.
    std::uint32_t offset_ = 0;
    std::uint32_t currentFile_ = 0;
    std::int32_t absoluteSegment_ = -1;  // the segment declared with an address just before
    std::vector<std::pair<std::uint32_t, std::size_t>> segmentReferences_;  // index and record offset
    // The segment part that the last part-start record began: its statement information is
    // placed at the part's start.
    std::int32_t partSegment_ = -1;
    std::uint32_t partOffset_ = 0;
    std::uint32_t depth_ = 0;  // open blocks
    // What a source-range or attribute record that follows belongs to.
    enum class Owner : std::uint8_t { None, Block, Symbol } owner_ = Owner::None;
};

void ModuleReader::ReadHeader() {
    const std::uint8_t tag = in_.Byte();
    if (tag != tavro::t_beg_pgm && tag != tavro::t_beg_lib)
        throw TvFormatError("not a module begin record (tag " + std::to_string(tag) + ")", in_.Position() - 1);
    module_.isLibrary = tag == tavro::t_beg_lib;
    for (std::uint8_t& byte : module_.header) byte = in_.Byte();
    const std::uint8_t version = module_.header[0];
    // The version byte directly follows the tag, so the error points one byte past the module's
    // begin.
    if (version < 7 || version > 10) throw TvFormatError("format version " + std::to_string(version) + " is not read", begin_ + 1);
    // Version 10 writes indexes as variable-length numbers, and versions 7 to 9 do not.
    leb_ = version >= 10;
    module_.name = in_.S8("the module name");
}

// With a null target the entries are still read and checked, because the next record can be found
// only by consuming this one completely. Entries are appended, so two calls with the same target
// join their lists.
void ModuleReader::ReadFrameList(std::vector<FrameEntry>* frames) {
    const std::size_t at = in_.Position();
    if (in_.Byte() != tavro::t_count) throw TvFormatError("a frame list does not begin with its count", at);
    const std::uint32_t count = in_.U32();
    // Eight bytes is the smallest entry: a tag, a one-byte segment number, a four-byte size and
    // two bytes of flags. Checking up front stops a damaged count before the loop starts.
    in_.NeedItems(count, 8, "a frame list");
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entryAt = in_.Position();
        if (in_.Byte() != tavro::t_sub_def_frame_size) throw TvFormatError("a frame list entry is not a frame-size record", entryAt);
        FrameEntry entry;
        entry.segment = in_.Num(leb_);
        // The assembler writes a function's frames with its symbol, before the declarations of
        // the segments they name: checked at the module's end.
        segmentReferences_.emplace_back(entry.segment, entryAt);
        entry.size = in_.U32();
        entry.flags = static_cast<std::uint16_t>(in_.U16());
        if (frames) frames->push_back(entry);
    }
}

// A call-frame record is kept at the location where it came; a data block's function number is
// taken apart so that the executable can name the function its own way.
void ModuleReader::ReadCallFrameRecord() {
    // The body is taken as a whole first, so parsing its fields below can't run into the next
    // record.
    const std::uint64_t length = in_.ULeb();
    const Bytes body = in_.Bytes(length, "a call-frame record");
    CallFrameRecord record;
    record.segment = segment_;
    record.offset = offset_;
    // The assembler writes a block where its code begins; the compiler writes a part's blocks
    // after the part's code (its modules carry a source-line sequence, the assembler's never do):
    // the block begins with the part.
    if (!module_.lineSequence.empty()) {
        // This relies on the source-line sequence having been read already. A call-frame record
        // that comes before it keeps the current location.
        record.segment = partSegment_;
        record.offset = partOffset_;
    }
    const std::uint8_t kind = body.empty() ? 0 : body[0];
    record.isData = kind == OgTavroCfiWriter::kBlockRecord || kind == OgTavroCfiWriter::kBlockDataRecord;
    // A record that is not a data block names no function, so its whole body stays in the head and
    // the function remains 0.
    if (!record.isData) {
        record.head = body;
        module_.callFrames.push_back(std::move(record));
        return;
    }
    // Starts past the sub-tag. The next two numbers are read only to find where the function
    // number begins, as their lengths vary.
    TvRecordReader fields(body, 1);
    fields.ULeb();  // the common part
    fields.ULeb();  // the code length
    const std::size_t functionAt = fields.Position();
    const std::uint64_t function = fields.ULeb();
    // The field holds the function number plus one. Numbers have 16 bits, so the largest valid
    // value is 0xFFFF + 1 = 0x10000, and it needs more than 16 bits itself.
    if (function > 0x10000) throw TvFormatError("a call-frame block names function " + std::to_string(function - 1) +
                                            ", which no module can have", in_.Position() - length);
    // If the sub-tag, common part, length and function take one byte each, the head gets the first
    // three bytes and the rest begins at the fifth. The function number's own bytes are in
    // neither.
    record.head.assign(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(functionAt));
    record.function = static_cast<std::uint32_t>(function);
    record.rest.assign(body.begin() + static_cast<std::ptrdiff_t>(fields.Position()), body.end());
    module_.callFrames.push_back(std::move(record));
}

void ModuleReader::ReadSymbol(std::size_t at) {
    const std::uint32_t length = in_.U32();
    in_.Need(length, "a symbol record");
    // The length word doesn't count itself, so measuring starts after it.
    const std::size_t start = in_.Position();
    Symbol symbol;
    symbol.kind = in_.Byte();
    symbol.segment = in_.Num(leb_);
    symbol.value = in_.U32();
    symbol.nameIndex = in_.U32();
    symbol.type = in_.Num(leb_);
    const std::uint32_t count = in_.U16();
    // Only a coarse bound, since a location takes many bytes. The reads in the loop still meet the
    // end of the data on their own.
    in_.Need(count, "a location list");
    for (std::uint32_t i = 0; i < count; ++i) {
        SymbolLocation location;
        location.segment = in_.Num(leb_);
        location.start = in_.U32();
        location.kind = in_.Byte();
        location.index = in_.Num(leb_);
        location.value = in_.U32();
        symbol.locations.push_back(location);
    }
    // The closing byte is not kept, but the record's length includes it.
    in_.Byte();
    // A mismatch means that the fields were read with the wrong sizes or that the length is
    // damaged, and every later record would be read from the wrong place.
    if (in_.Position() - start != length) throw TvFormatError("a symbol record has a wrong length", at);
    // Names must come before the symbols that use them, because the text is looked up at once.
    if (symbol.nameIndex >= module_.names.size())
        throw TvFormatError("a symbol names entry " + std::to_string(symbol.nameIndex) + ", which is not declared", at);
    const Bytes& name = module_.names[symbol.nameIndex];
    // Only sub-tag 1 is a plain name: a four-byte length, high byte first, and the text. The bytes
    // 1, 0, 0, 0, 4 and then "main" give "main". Other sub-tags leave the name empty. Reading the
    // first byte is valid because empty entries are refused when they are read.
    if (name[0] == 1 && name.size() >= 5) {
        const std::uint32_t textLength = (std::uint32_t{name[1]} << 24) | (std::uint32_t{name[2]} << 16) |
                                         (std::uint32_t{name[3]} << 8) | name[4];
        if (textLength > name.size() - 5) throw TvFormatError("a names-block entry has a wrong length", at);
        symbol.name.assign(name.begin() + 5, name.begin() + 5 + textLength);
    }
    if (symbol.kind == SymbolKind::kMultiWeakPublic && module_.Version() < 10)
        throw TvFormatError("multi-weak symbol " + symbol.name + " in a module of format version " +
                            std::to_string(module_.Version()) + " (version 10 is needed)",
                        at);
    symbol.inBlock = depth_ > 0;
    if (symbol.kind == SymbolKind::kExternal) {
        // An external's segment field holds its external index, which must be the next free one.
        // That keeps the externals table dense, so an index in a push record leads straight to the
        // symbol.
        if (symbol.segment != module_.externals.size())
            throw TvFormatError("external " + symbol.name + " is declared out of order", at);
        module_.externals.push_back(static_cast<std::uint32_t>(module_.symbols.size()));
    }
    // Taken before the symbol is added, so the size is the position the symbol is about to get.
    // The externals entry above depends on the same order.
    if (symbol.inBlock)
        Placed(PlacedDebug::Kind::Symbol, static_cast<std::uint32_t>(module_.symbols.size()));
    module_.symbols.push_back(std::move(symbol));
    // A source range or attribute record that follows now attaches to this symbol, until Read
    // clears the owner.
    owner_ = Owner::Symbol;
}

// A source range belongs to the block begin or the symbol just before it; elsewhere (a range
// the reader of the executable would not attach) it is read and dropped.
void ModuleReader::ReadSourceRange(std::size_t at) {
    Bytes body = in_.Bytes(in_.ULeb(), "a source range");
    TvRecordReader fields(body);
    // The numbers are decoded only to prove that the body has exactly four of them. The body
    // itself is kept in its encoded form.
    for (int i = 0; i < 4; ++i) fields.ULeb();
    if (!fields.AtEnd()) throw TvFormatError("a source range has bytes after its four positions", at);
    if (owner_ == Owner::Block)
        module_.debug.back().body = std::move(body);
    else if (owner_ == Owner::Symbol)
        module_.symbols.back().range = std::move(body);
}

// Reads the record whose tag was just read; answers false for a module end.
bool ModuleReader::ReadRecord(std::uint8_t tag) {
    // The tag has been consumed, so its position is one byte back. Errors and deferred segment
    // checks report this place.
    const std::size_t at = in_.Position() - 1;
    switch (tag) {
        case tavro::t_version: {
            in_.Skip(3, "the version record");
            in_.Skip(std::uint64_t{in_.Byte()} * 2, "the record-size table");
            return true;
        }
        case tavro::t_aux: module_.aux = static_cast<std::uint16_t>(in_.U16()); return true;
        case tavro::t_aux_1:
            module_.target = static_cast<std::uint16_t>(in_.U16());
            module_.producer = in_.S8("the producer text");
            return true;
        // The key and the value carry lengths of their own, and together they must fill the record
        // exactly.
        case tavro::t_key_value: {
            const std::uint32_t length = in_.U32();
            in_.Need(length, "a runtime-model record");
            const std::size_t start = in_.Position();
            RuntimeAttribute attribute;
            attribute.key = in_.S32("a runtime-model key");
            attribute.value = in_.S32("a runtime-model value");
            if (in_.Position() - start != length) throw TvFormatError("a runtime-model record has a wrong length", at);
            module_.runtime.push_back(std::move(attribute));
            return true;
        }
        case tavro::t_check_library: in_.S8("the module text"); return true;
        case tavro::t_debug: module_.debugMode = in_.Byte(); return true;
        case tavro::t_file_ref: {
            SourceFile file;
            file.index = in_.U16();
            file.path = in_.S16("a source file name");
            for (std::uint8_t& byte : file.stamp) byte = in_.Byte();
            module_.files.push_back(std::move(file));
            return true;
        }
        // Stays in force for all following statement records until the next one of this kind.
        case tavro::t_new_file: currentFile_ = in_.U16(); return true;
        // The statement is tied to the location where the next code goes. The unused fields are
        // still read, to reach the next record.
        case tavro::t_src_stat: {
            LineEntry entry;
            entry.segment = segment_;
            entry.offset = offset_;
            entry.file = currentFile_;
            entry.line = in_.U16();
            in_.U16();
            in_.U16();
            entry.length = in_.U16();
            in_.Byte();
            module_.lines.push_back(entry);
            return true;
        }
        case tavro::t_macro: {
            std::string name = in_.S8("a macro name");
            std::string value = in_.S16("a macro text");
            module_.macros.emplace_back(std::move(name), std::move(value));
            return true;
        }
        // The source text is stepped over line by line, because only the single lines have
        // lengths.
        case tavro::t_file: {
            const std::uint32_t lines = in_.U16();
            in_.S8("the source file name");
            for (std::uint32_t i = 0; i < lines; ++i) in_.S16("a source line");
            return true;
        }
        case tavro::t_mem_info:
        case tavro::t_attr_name: {
            const std::uint32_t length = in_.U16();
            // The record is kept whole with its tag first, so the length that was just consumed is
            // put back, high byte first: 0x0123 becomes 01 23.
            Bytes record{tag, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
            const Bytes body = in_.Bytes(length, "a memory record");
            record.insert(record.end(), body.begin(), body.end());
            module_.memoryRecords.push_back(std::move(record));
            return true;
        }
        case tavro::t_sub_def_obj_attr: {
            Bytes body = in_.Bytes(in_.U16(), "a variable-attribute record");
            // The fifth byte is a length that must fit into what follows it. The size is tested
            // first, so neither the index nor the subtraction can go below the start. Without a
            // symbol as owner the record is checked and dropped.
            if (body.size() < 5 || body[4] > body.size() - 5)
                throw TvFormatError("a variable-attribute record has a wrong length", at);
            if (owner_ == Owner::Symbol) module_.symbols.back().attributes = std::move(body);
            return true;
        }
        case tavro::t_def_ptr_types:
        case tavro::t_size_type: {
            Bytes record{tag};
            // These records have no length field. The tag alone fixes the size at two or five
            // bytes.
            const Bytes body = in_.Bytes(tag == tavro::t_size_type ? 2 : 5, "a memory record");
            record.insert(record.end(), body.begin(), body.end());
            module_.memoryRecords.push_back(std::move(record));
            return true;
        }
        case kRuntimeOption: in_.Skip(4, "a runtime option"); return true;
        case tavro::t_scoped_name: {
            const std::uint32_t length = in_.U32();
            Bytes body = in_.Bytes(length, "a names-block entry");
            // ReadSymbol looks at an entry's first byte without a test of its own and relies on
            // this refusal.
            if (body.empty()) throw TvFormatError("an empty names-block entry", at);
            // The position in this list is the name index that symbols use, so each entry must be
            // kept, whatever its sub-tag.
            module_.names.push_back(std::move(body));
            return true;
        }
        case tavro::t_type: {
            const std::uint32_t index = in_.Num(leb_);
            const std::size_t start = in_.Position();
            TypeBodyWalker keep;
            Bytes body;
            // A type record doesn't give its length, so its end is found by walking it. The walk
            // uses a reader of its own, and in_ is then moved on by the distance covered.
            const std::size_t after = CopyTypeBody(bytes_, start, in_.End(), leb_, leb_, keep, body);
            in_.Skip(after - start, "a type record");
            module_.types.emplace_back(index, std::move(body));
            return true;
        }
        case tavro::t_seg:
        case tavro::t_seg_abs: {
            SegmentDecl seg;
            std::uint8_t flags = 0;
            // Only the relocatable form has a flags byte. An absolute declaration has an address
            // instead and ends up with alignment 0.
            if (tag == tavro::t_seg) flags = in_.Byte();
            const std::uint32_t index = in_.Num(leb_);
            const std::uint8_t type = in_.Byte();
            if (tag == tavro::t_seg_abs) {
                seg.absolute = true;
                seg.start = in_.U32();
            }
            seg.name = in_.S8("a segment name");
            // The low five bits are the memory type and the high three the kind: 0x23 is kind 1
            // with type code 3.
            seg.typeCode = type & 0x1F;
            const std::uint8_t kind = type >> 5;
            if (kind < 1 || kind > 3) throw TvFormatError("segment " + seg.name + " has an unknown kind " + std::to_string(kind), at);
            seg.kind = static_cast<SegmentKind>(kind);
            // The low five bits of the flags are the alignment exponent, so 2 means a multiple of
            // four. Bit 7 or the kind alone is enough to make the segment droppable.
            seg.alignment = flags & 0x1F;
            seg.noRoot = (flags & 0x80) != 0 || seg.kind == SegmentKind::NotRoot;
            // Numbers may be left out (each later declaration takes at least a byte), never reused.
            if (index < module_.segments.size() || index - module_.segments.size() > in_.Remaining())
                throw TvFormatError("segment " + seg.name + " is declared out of order (index " + std::to_string(index) + ")", at);
            // Fillers keep the position in the vector equal to the segment index. With one segment
            // present and index 3 declared next, entries 1 and 2 become fillers and the new one
            // lands at 3.
            SegmentDecl unused;
            unused.declared = false;
            unused.noRoot = true;
            module_.segments.resize(index, unused);
            // A following declaration without an address clears this again, so absolute locations
            // are tied to the latest declaration only.
            absoluteSegment_ = seg.absolute ? static_cast<std::int32_t>(index) : -1;
            module_.segments.push_back(std::move(seg));
            return true;
        }
        case tavro::t_symbol_def2: ReadSymbol(at); return true;
        case tavro::t_sub_def_func: {
            const auto number = static_cast<std::uint16_t>(in_.U16());
            in_.Skip(4, "a function record");
            const std::uint32_t attributes = in_.U32();
            // Two byte-counted lists of four-byte items follow each other, and neither is kept.
            in_.Skip(std::uint64_t{in_.Byte()} * 4, "a function record");
            in_.Skip(std::uint64_t{in_.Byte()} * 4, "a function record");
            Symbol* symbol = LastSymbol();
            std::vector<FrameEntry>* frames = symbol ? &symbol->frames : nullptr;
            if (symbol) {
                symbol->isFunction = true;
                symbol->functionNumber = number;
                symbol->functionAttributes = attributes;
            }
            // The two lists are appended to the same vector, and the border between them is not
            // kept.
            ReadFrameList(frames);
            ReadFrameList(frames);
            return true;
        }
        // An external function has one frame list, where a defined function has two. The number
        // and attributes are stored in the same fields, and the flag tells the two cases apart.
        case tavro::t_sub_def_xfunc: {
            const auto number = static_cast<std::uint16_t>(in_.U16());
            const std::uint32_t attributes = in_.U32();
            Symbol* symbol = LastSymbol();
            if (symbol) {
                symbol->isExternalFunction = true;
                symbol->functionNumber = number;
                symbol->functionAttributes = attributes;
            }
            ReadFrameList(symbol ? &symbol->frames : nullptr);
            return true;
        }
        case tavro::t_src_call: {
            CallEntry call;
            call.caller = static_cast<std::uint16_t>(in_.U16());
            call.callee = static_cast<std::uint16_t>(in_.U16());
            call.indirect = in_.U16() != 0;
            // The caller's list is read first and the callee's is appended to it, so the order of
            // these two calls is part of the result.
            ReadFrameList(&call.frames);
            ReadFrameList(&call.frames);
            module_.calls.push_back(std::move(call));
            return true;
        }
        case tavro::t_block_begin:
        case tavro::t_func_begin: {
            // The function form only adds a name and eight bytes in front. After them both forms
            // hold the same counted entries.
            if (tag == tavro::t_func_begin) {
                in_.S8("a function name");
                in_.Skip(8, "a function block");
            }
            const std::uint32_t count = in_.U16();
            for (std::uint32_t i = 0; i < count; ++i) {
                in_.Skip(7, "a block entry");
                in_.S8("a block entry");
                in_.Skip(2, "a block entry");
            }
            return true;
        }
        // The count that begins a frame list is consumed by ReadFrameList and doesn't arrive here.
        case tavro::t_count: {
            // The symbol count of a block: every symbol record is longer than a byte.
            in_.Need(in_.U32(), "a block's symbols");
            return true;
        }
        case tavro::t_block_end:
            // The assembler's own blocks (72, 80) carry nothing the executable keeps; a block of
            // the compiler's (208) is ended at its place.
            if (depth_ > 0) {
                // The depth is unsigned, so it may go down only while a block is open.
                --depth_;
                Placed(PlacedDebug::Kind::BlockEnd);
            }
            owner_ = Owner::None;
            return true;
        case tavro::t_block_begin3:
            // The block begin must be the last debug record when its source range arrives, as
            // ReadSourceRange writes into the back of the list.
            Placed(PlacedDebug::Kind::BlockBegin, in_.U32());
            ++depth_;
            owner_ = Owner::Block;
            return true;
        // The fixed-size form is stepped over. Only the variable-length form below is attached to
        // a block or symbol.
        case tavro::t_source_range: in_.Skip(14, "a source range"); return true;
        case tavro::t_call_frame_info: ReadCallFrameRecord(); return true;
        case tavro::t_source_range1: ReadSourceRange(at); return true;
        case tavro::t_statement_info: {
            Bytes body = in_.Bytes(in_.ULeb(), "a statement-information record");
            if (body.empty()) throw TvFormatError("an empty statement-information record", at);
            PlacedDebug record;
            record.kind = PlacedDebug::Kind::Statements;
            // Uses the start of the part and not the current offset, which has already moved past
            // the part's code.
            record.segment = partSegment_;
            record.offset = partOffset_;
            record.body = std::move(body);
            module_.debug.push_back(std::move(record));
            return true;
        }
        case tavro::t_source_line_sequence:
            if (!module_.lineSequence.empty()) throw TvFormatError("a second source-line sequence", at);
            module_.lineSequence = in_.Bytes(in_.ULeb(), "a source-line sequence");
            // A filled sequence also marks the module as the compiler's for ReadCallFrameRecord,
            // and an empty one would go unnoticed there and in the test for a second one.
            if (module_.lineSequence.empty()) throw TvFormatError("an empty source-line sequence", at);
            return true;
        case tavro::t_resource_tuple:
            // The position in this list is the number by which register locations name it.
            // CheckDebugReferences tests those numbers at the module's end.
            module_.registerLists.push_back(in_.Bytes(in_.ULeb(), "a register list"));
            if (module_.registerLists.back().empty()) throw TvFormatError("an empty register list", at);
            return true;
        // Records of the assembler engine that carry nothing the linker uses.
        case tavro::t_push_ifn: in_.Skip(2, "a record"); return true;
        case tavro::t_push_prm_arg_bl1: in_.Skip(10, "a record"); return true;
        case tavro::t_umacro_def:
        case tavro::t_umacro_ref: in_.Skip(in_.ULeb(), "a record"); return true;
        case tavro::t_org_abs: {
            in_.U16();
            const std::uint32_t address = in_.U32();
            // The assembler sets absolute locations inside the segment declared with an address
            // just before: the bytes belong to that segment, so its size is known.
            segment_ = -1;
            // The location is plain absolute memory unless the declared segment below takes it
            // over.
            offset_ = address;
            if (absoluteSegment_ >= 0) {
                const SegmentDecl& seg = module_.segments[static_cast<std::size_t>(absoluteSegment_)];
                // For a segment declared at 0x8000, address 0x8010 becomes offset 0x10 in it. A
                // lower address can't be an offset in the segment and stays absolute. The
                // remembered segment is not cleared, so several absolute locations in a row can
                // use it.
                if (address >= seg.start) {
                    segment_ = absoluteSegment_;
                    offset_ = address - seg.start;
                    Grow();
                }
            }
            return true;
        }
        case tavro::t_org_rel1: {
            const std::uint32_t index = in_.Num(leb_);
            // Checked at once and not at the module's end, because Grow indexes the segment vector
            // a few lines below.
            CheckSegment(index, at);
            segment_ = static_cast<std::int32_t>(index);
            offset_ = in_.U32();
            // Every relocatable location begins a new part, and later statement information and
            // compiler call-frame blocks are placed at this start.
            partSegment_ = segment_;
            partOffset_ = offset_;
            // From here on an absolute location no longer belongs to the segment declared with an
            // address.
            absoluteSegment_ = -1;
            Grow();
            return true;
        }
        case tavro::t_abs_8: Data(in_.Bytes(1, "a code byte")); return true;
        case tavro::t_abs_16: Data(in_.Bytes(2, "a code word")); return true;
        case tavro::t_abs_24: {
            Bytes value = in_.Bytes(4, "a 24-bit value");
            // The record stores four bytes for a three-byte value. The last one is dropped, so the
            // offset advances by three.
            value.pop_back();
            Data(std::move(value));
            return true;
        }
        case tavro::t_abs_32: Data(in_.Bytes(4, "a 32-bit value")); return true;
        case tavro::t_abs_block: {
            const std::uint8_t size = in_.Byte();
            const std::uint32_t value = in_.U32();
            const std::uint32_t count = in_.U32();
            if (size == 0 || size > 4)
                throw TvFormatError("a repeated block has an item size of " + std::to_string(size), at);
            // The product is formed in 64 bits. An item size of 4 and a count of 0x40000000 would
            // wrap to 0 in 32 bits and pass the limit of 0x1000000 bytes.
            const std::uint64_t total = std::uint64_t{size} * count;
            if (total > 0x1000000) throw TvFormatError("a repeated block is larger than any memory", at);
            Bytes block;
            block.reserve(static_cast<std::size_t>(total));
            // Each item is written high byte first: size 2, value 0x1234 and count 2 give 12 34 12
            // 34.
            for (std::uint32_t i = 0; i < count; ++i)
                for (int b = size - 1; b >= 0; --b) block.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
            Data(std::move(block));
            return true;
        }
        // Reading goes on, so the rest of the module is still checked and the caller decides what
        // the mark means.
        case tavro::t_error: module_.hasErrors = true; return true;
        case tavro::t_pop_8: Store(1); return true;
        case tavro::t_pop_16: Store(2); return true;
        case tavro::t_pop_24: Store(3); return true;
        case tavro::t_pop_32: Store(4); return true;
        case tavro::t_push_ext: {
            const std::uint32_t index = in_.Num(leb_);
            in_.U32();
            // Externals must be declared before they are pushed, unlike segments, which may follow
            // later.
            if (index >= module_.externals.size())
                throw TvFormatError("external index " + std::to_string(index) + " is not declared", at);
            Operator(tag, index);
            return true;
        }
        case tavro::t_push_rel:
        case tavro::t_push_sfb:
        case tavro::t_push_sfe: {
            // A module may refer to a segment that it declares further on: checked at its end.
            const std::uint32_t index = in_.Num(leb_);
            // The record's offset is stored with the index, so a late error still points at the
            // reference and not at the module's end.
            segmentReferences_.emplace_back(index, at);
            Operator(tag, index, in_.U32());
            return true;
        }
        case tavro::t_push_abs:
        case tavro::t_push_pcr:
        case tavro::t_lsl:
        case tavro::t_lsr:
        case tavro::t_get_byte: Operator(tag, in_.U32()); return true;
        case tavro::t_check: {
            // Read into a variable first, because C++ leaves the order of argument evaluation open
            // and two reads in one call could swap the limits.
            const std::uint32_t low = in_.U32();
            Operator(tag, low, in_.U32());
            return true;
        }
        case tavro::t_stack_error: Operator(tag, 0, 0, in_.S8("a check message")); return true;
        case tavro::t_plus: case tavro::t_minus: case tavro::t_mul: case tavro::t_div: case tavro::t_mod:
        case tavro::t_and: case tavro::t_ior: case tavro::t_xor: case tavro::t_neg: case tavro::t_not:
        case tavro::t_swap: case tavro::t_copy: case tavro::t_GT: case tavro::t_UGT:
        case tavro::t_GE: case tavro::t_UGE: case tavro::t_LT: case tavro::t_ULT:
        case tavro::t_LE: case tavro::t_ULE: case tavro::t_EQ: case tavro::t_NE:
        case tavro::t_BNOT: case tavro::t_LTEST: case tavro::t_LAND: case tavro::t_LOR:
        case tavro::t_LXOR: case tavro::t_LWRD: case tavro::t_HWRD: case tavro::t_delete_tos: case tavro::t_check2:
        case tavro::t_DATE: case tavro::t_SHR: case tavro::t_SHL:
            // These have no operands in the file. The tag is the operation, and its inputs come
            // from the evaluation stack.
            Operator(tag);
            return true;
        case tavro::t_end_abs:
            in_.U16();
            module_.entry = Module::Entry::Absolute;
            // For an absolute entry this field is the address itself, and the entry segment is not
            // used.
            module_.entryOffset = in_.U32();
            return false;
        case tavro::t_end_rel1: {
            const std::uint32_t index = in_.Num(leb_);
            // Nothing can be declared after an end record, so the entry's segment must be known
            // now.
            CheckSegment(index, at);
            module_.entry = Module::Entry::Relocatable;
            module_.entrySegment = index;
            module_.entryOffset = in_.U32();
            return false;
        }
        case tavro::t_end: return false;
        default:
            // There is no common length field, so an unknown record can't be stepped over and
            // reading has to stop.
            throw TvFormatError("unknown record tag " + std::to_string(tag), at);
    }
}

Module ModuleReader::Read() {
    ReadHeader();
    for (;;) {
        const std::uint8_t tag = in_.Byte();
        // An end record leaves the loop before the owner is updated, and only the check sum
        // follows it.
        if (!ReadRecord(tag)) break;
        // Source ranges and attributes follow their symbol or block directly, with only the
        // symbol's function and frame records between them.
        switch (tag) {
            case tavro::t_symbol_def2: case tavro::t_block_begin3: case tavro::t_source_range1:
            case tavro::t_sub_def_obj_attr: case tavro::t_sub_def_func: case tavro::t_count:
                break;
            default: owner_ = Owner::None; break;
        }
    }
    // The check sum covers everything from the begin tag up to this point, so the position is
    // taken before the stored value is read.
    const std::size_t end = in_.Position();
    // Symbols may come before the declarations of their segments: check them at the end.
    for (const Symbol& symbol : module_.symbols)
        if (symbol.IsRelocatable() && symbol.segment >= module_.segments.size())
            throw TvFormatError("symbol " + symbol.name + " lies in segment " + std::to_string(symbol.segment) +
                                ", which is not declared",
                            end);
    // Frame entries and segment pushes were collected while reading, since they may name segments
    // declared later. Skipped numbers are refused here too.
    for (const auto& [index, at] : segmentReferences_) CheckSegment(index, at);
    CheckDebugReferences(end);
    // The structural checks run first, so a damaged module may report one of those errors and not
    // the check sum.
    const std::uint32_t stored = in_.U16();
    const std::uint16_t computed = TvChecksum(0, in_.Data() + begin_, end - begin_);
    if (stored != computed)
        throw TvFormatError("check sum error in module " + module_.name + " (stored " + Hex(stored) + ", computed " +
                            Hex(computed) + ")",
                        end);
    // The module is moved out, which leaves the reader good only for its position. ForEachModule
    // still asks for that.
    return std::move(module_);
}

// Locations of variables name segments and register lists that a module may declare after them.
void ModuleReader::CheckDebugReferences(std::size_t end) const {
    if (depth_ > 0) throw TvFormatError("module " + module_.name + " ends inside a block", end);
    for (const Symbol& symbol : module_.symbols)
        for (const SymbolLocation& location : symbol.locations) {
            // For these kinds the location's index is a second segment number and must be in range
            // as well. For other kinds it is not looked at.
            const bool relocatable = location.kind == SymbolKind::kPublicRelocatable ||
                                     location.kind == SymbolKind::kLocalRelocatable ||
                                     location.kind == SymbolKind::kWeakPublic ||
                                     location.kind == SymbolKind::kMultiWeakPublic;
            if (location.segment >= module_.segments.size() ||
                (relocatable && location.index >= module_.segments.size()))
                throw TvFormatError("a location of " + symbol.name + " names a segment that is not declared", end);
            // Only for a register location is the value the number of a register list.
            if (location.kind == tavro::TvSymbolKind::kRegister && location.value >= module_.registerLists.size())
                throw TvFormatError("a location of " + symbol.name + " names register list " +
                                    std::to_string(location.value) + ", which is not declared",
                                end);
        }
}

template <class Each>
void ForEachModule(const Bytes& bytes, const std::string& fileName, Each each) {
    // Modules lie back to back and are closed by one end byte. Each round starts on a begin tag or
    // on that byte, and Read consumes at least a header, so the loop always moves forward.
    std::size_t at = 0;
    if (bytes.empty()) throw TvFormatError("the file is empty", 0);
    for (;;) {
        if (at >= bytes.size()) throw TvFormatError("the file ends without its end byte", at);
        if (bytes[at] == tavro::TvFileTag::kFileEnd) {
            // The end byte must be the last one in the file, so trailing bytes are an error.
            if (at + 1 != bytes.size()) throw TvFormatError("bytes follow the file end", at + 1);
            return;
        }
        ModuleReader reader(bytes, at, fileName);
        Module module = reader.Read();
        // The message from this check doesn't name the module, so it is thrown again with the name
        // added and the module's end as its position.
        try {
            CheckCarriedRecords(module);
        } catch (const TvFormatError& e) {
            throw TvFormatError(std::string(e.what()) + " in module " + module.name, reader.Position());
        }
        each(at, reader.Position(), std::move(module));
        at = reader.Position();
    }
}

}  // namespace

// Positions are counted from the start of the bytes on both sides, so the caller gets the body's
// length by subtraction. The output is appended to what the vector already holds. Different flags
// for input and output convert the type indexes from one encoding to the other.
std::size_t CopyTypeBody(const Bytes& bytes, std::size_t at, std::size_t end, bool leb, bool outLeb, TypeBodyWalker& walker,
                         Bytes& out) {
    TvRecordReader in(bytes.data(), at, end);
    const std::uint8_t subTag = in.Byte();
    const char* layout = TypeLayout(subTag);
    if (!layout) throw TvFormatError("type record with unknown sub-tag " + std::to_string(subTag), at);
    out.push_back(subTag);
    WalkLayout(layout, in, leb, outLeb, walker, out);
    return in.Position();
}

// An error in any module leaves by exception, so the caller gets all the modules or none.
std::vector<Module> ReadObjectFile(const Bytes& bytes, const std::string& fileName) {
    std::vector<Module> modules;
    ForEachModule(bytes, fileName, [&](std::size_t, std::size_t, Module module) { modules.push_back(std::move(module)); });
    return modules;
}

// Every module is fully parsed to find its end, so damaged files are refused here as well. An
// extent includes the check sum and excludes its end position, which is where the next module or
// the end byte begins.
std::vector<ModuleExtent> ModuleExtents(const Bytes& bytes, const std::string& fileName) {
    std::vector<ModuleExtent> extents;
    ForEachModule(bytes, fileName, [&](std::size_t begin, std::size_t end, Module module) {
        extents.push_back(ModuleExtent{begin, end, module.name, module.isLibrary});
    });
    return extents;
}

}  // namespace joinex
