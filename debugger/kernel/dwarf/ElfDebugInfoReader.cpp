/*
 * Turns the DWARF sections of an ELF image into symbols, types, function records and statement
 * information. A scan finds the unit starts; each unit is then read twice, first by
 * MaxLineNumbersVisitor for its line-program offsets and largest line numbers, then by BuildUnit.
 * Both passes decode entries through ReadEntry and ReadAttribute, which fill one EntryAttributes
 * per nesting level. Statement programs come last, after types are merged and symbols finished,
 * because they refer to both by offset or address. One cursor serves all of this, so a step that
 * leaves its place in a unit must put back both position and limit.
 */
#include "debugger/kernel/dwarf/ElfDebugInfoReader.h"

#include <algorithm>
#include <utility>

#include "debugger/kernel/dwarf/DwarfInternalError.h"
#include "debugger/kernel/dwarf/ElfDebugInfoReaderImpl.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

namespace {

// Tells ReadAttribute which forms to accept and which fields of the slot to fill. Flag is decoded
// like Constant but keeps just 0 and 1; TypeRef and EntryRef resolve the same offsets but take
// their cell from the type table and the symbol table respectively.
enum class SlotKind : std::uint8_t {
    Constant,
    Flag,
    Text,
    Address,
    Offset,
    TypeRef,
    EntryRef,
    Location,
    MemberLocation
};

// Valid after SlotOf returned true; on false its fields are left unset and must not be read.
struct SlotRule {
    DwarfSlot slot;
    SlotKind kind;
};

// The slot and slot kind of an attribute the builders use; false for the others.
bool SlotOf(std::uint32_t attribute, SlotRule& rule) {
    using S = DwarfSlot;
    using K = SlotKind;
    // The cases are DWARF attribute codes. An attribute without a case here is still decoded by
    // ReadAttribute, to get past its bytes, but is stored nowhere. A new attribute needs a slot
    // and the kind that matches the forms it can have.
    switch (attribute) {
        case 0x02: rule = {S::Location, K::Location}; return true;
        case 0x03: rule = {S::Name, K::Text}; return true;
        case 0x09: rule = {S::Ordering, K::Constant}; return true;
        case 0x0b: rule = {S::ByteSize, K::Constant}; return true;
        case 0x0c: rule = {S::BitOffset, K::Constant}; return true;
        case 0x0d: rule = {S::BitSize, K::Constant}; return true;
        case 0x10: rule = {S::StmtList, K::Constant}; return true;
        case 0x11: rule = {S::LowPc, K::Address}; return true;
        case 0x12: rule = {S::HighPc, K::Address}; return true;
        case 0x13: rule = {S::Language, K::Constant}; return true;
        case 0x17: rule = {S::Visibility, K::Flag}; return true;
        case 0x19: rule = {S::StringLength, K::Constant}; return true;
        case 0x1b: rule = {S::CompDir, K::Text}; return true;
        case 0x1c: rule = {S::ConstValue, K::Constant}; return true;
        case 0x1d: rule = {S::ContainingType, K::TypeRef}; return true;
        case 0x20: rule = {S::Inline, K::Constant}; return true;
        case 0x21: rule = {S::IsOptional, K::Flag}; return true;
        case 0x22: rule = {S::LowerBound, K::Constant}; return true;
        case 0x25: rule = {S::Producer, K::Text}; return true;
        case 0x27: rule = {S::Prototyped, K::Flag}; return true;
        case 0x2a: rule = {S::ReturnAddr, K::Location}; return true;
        case 0x2c: rule = {S::StartScope, K::Constant}; return true;
        case 0x2e: rule = {S::BitStride, K::Constant}; return true;
        case 0x2f: rule = {S::UpperBound, K::Constant}; return true;
        case 0x31: rule = {S::AbstractOrigin, K::EntryRef}; return true;
        case 0x32: rule = {S::Accessibility, K::Constant}; return true;
        case 0x33: rule = {S::AddressClass, K::Constant}; return true;
        case 0x34: rule = {S::Artificial, K::Flag}; return true;
        case 0x36: rule = {S::CallingConvention, K::Constant}; return true;
        case 0x37: rule = {S::Count, K::Constant}; return true;
        case 0x38: rule = {S::DataMemberLocation, K::MemberLocation}; return true;
        case 0x39: rule = {S::DeclColumn, K::Constant}; return true;
        case 0x3a: rule = {S::DeclFile, K::Constant}; return true;
        case 0x3b: rule = {S::DeclLine, K::Constant}; return true;
        case 0x3c: rule = {S::Declaration, K::Flag}; return true;
        case 0x3e: rule = {S::Encoding, K::Constant}; return true;
        case 0x3f: rule = {S::External, K::Flag}; return true;
        case 0x40: rule = {S::FrameBase, K::Location}; return true;
        case 0x41: rule = {S::Friend, K::Flag}; return true;
        case 0x43: rule = {S::MacroInfo, K::Constant}; return true;
        case 0x47: rule = {S::CompletedDeclaration, K::EntryRef}; return true;
        case 0x49: rule = {S::Type, K::TypeRef}; return true;
        case 0x4a: rule = {S::UseLocation, K::Location}; return true;
        case 0x4b: rule = {S::VariableParameter, K::Flag}; return true;
        case 0x4c: rule = {S::Virtuality, K::Flag}; return true;
        case 0x4d: rule = {S::VtableElemLocation, K::Location}; return true;
        case 0x51: rule = {S::ByteStride, K::Constant}; return true;
        case 0x52: rule = {S::EntryPc, K::Address}; return true;
        case 0x53: rule = {S::UseUTF8, K::Flag}; return true;
        case 0x57: rule = {S::CallColumn, K::Constant}; return true;
        case 0x58: rule = {S::CallFile, K::Constant}; return true;
        case 0x59: rule = {S::CallLine, K::Constant}; return true;
        case 0x5a: rule = {S::Description, K::Text}; return true;
        case 0x63: rule = {S::Explicit, K::Flag}; return true;
        // Codes from 0x2000 up lie in the range DWARF leaves to vendors.
        case 0x2766: rule = {S::NorvikStmtList, K::Constant}; return true;
        // Offset rather than Constant: the value may be a reference form, and is then turned into
        // an offset from the start of .debug_info, which Read looks up in unitSources.
        case 0x2767: rule = {S::NorvikSourceLineSequence, K::Offset}; return true;
        default: return false;
    }
}

// The forms made of a length and that many bytes. The length takes two bytes for 0x03, four for
// 0x04, a LEB128 for 0x09 and one byte for 0x0a, as ReadForm reads them.
bool IsBlockForm(std::uint32_t form) { return form == 0x03 || form == 0x04 || form == 0x09 || form == 0x0a; }
// References counted from the start of their unit. Form 0x10 is left out because it already counts
// from the start of the section.
bool IsRefForm(std::uint32_t form) {
    return form == 0x11 || form == 0x12 || form == 0x13 || form == 0x14 || form == 0x15;
}

// Entries nested deeper than this are refused: real programs stay far below it, and the reader
// recurses once per level.
constexpr unsigned kMaxEntryDepth = 256;

}  // namespace

// Tests raw, the bits before sign extension, so a one-byte 0xff comes back as 255 and not as -1. A
// negative value of form 0x0d has its high bits set and is refused. On false, value is left as it
// was.
bool EntryAttributes::Constant32(DwarfSlot slot, std::uint32_t& value) const {
    if (!Has(slot) || Get(slot).raw >> 32) return false;
    value = static_cast<std::uint32_t>(Get(slot).raw);
    return true;
}

// Same rule as Constant32 with eight bits: 255 passes, 256 is refused instead of being cut to 0.
bool EntryAttributes::Constant8(DwarfSlot slot, std::uint8_t& value) const {
    if (!Has(slot) || Get(slot).raw >> 8) return false;
    value = static_cast<std::uint8_t>(Get(slot).raw);
    return true;
}

// Small codes index a vector directly, and the rest go to a map so that one huge code cannot blow
// up the vector. Declaring a code again replaces the earlier declaration.
void AbbrevTable::Declare(std::uint32_t code, AbbrevDecl decl) {
    if (code < kDirectLimit) {
        // Declaring code 5 in an empty table makes six elements, 0 to 5; the gaps stay
        // default-made until their own code is declared.
        if (direct_.size() <= code) direct_.resize(code + 1u);
        direct_[code] = std::move(decl);
    } else {
        sparse_[code] = std::move(decl);
    }
}

// The pointer leads into the table, and a later Declare may move the vector's elements.
// SelectAbbrevTable therefore fills a table completely before it becomes the current one.
const AbbrevDecl* AbbrevTable::Find(std::uint32_t code) const {
    const AbbrevDecl* decl = nullptr;
    if (code < direct_.size()) {
        decl = &direct_[code];
    } else if (code >= kDirectLimit) {
        // A code below kDirectLimit that lies beyond the vector was never declared, so the map is
        // not asked for it.
        const auto found = sparse_.find(code);
        if (found != sparse_.end()) decl = &found->second;
    }
    // Tag 0 marks a gap in the vector, so it counts as undeclared.
    return decl && decl->tag != 0 ? decl : nullptr;
}

DwarfReadContext::DwarfReadContext(const std::uint8_t* data, std::size_t size, std::string name,
                                   const ElfDebugInfoReader::Sections& s, DwarfTypeTable& typeTable,
                                   PaSymbolDwarf& symbolTable)
    : DwarfCursor(data, size, std::move(name)), sections(s), types(typeTable), symbols(symbolTable) {}

// Makes the table at this .debug_abbrev offset the current one. Tables are cached by offset
// because many units can share one; parsing happens the first time an offset is asked for.
void DwarfReadContext::SelectAbbrevTable(std::uint64_t offset) {
    auto found = abbrevCache_.find(offset);
    if (found == abbrevCache_.end()) {
        if (offset >= sections.abbrev.size) Fail("Abbreviation offset outside .debug_abbrev");
        // The caller is in the middle of a unit header in .debug_info, so its position and limit
        // are kept while the cursor works in .debug_abbrev.
        const std::uint64_t position = Tell();
        const std::uint64_t limit = Limit();
        SetLimit(sections.abbrev.End());
        Seek(sections.abbrev.offset + offset);
        AbbrevTable table;
        // A code of 0 ends the table.
        for (std::uint32_t code = ReadUleb32(); code != 0; code = ReadUleb32()) {
            AbbrevDecl decl;
            decl.tag = ReadUleb32();
            decl.hasChildren = ReadU8() != 0;
            for (;;) {
                const std::uint32_t attribute = ReadUleb32();
                const std::uint32_t form = ReadUleb32();
                // The list ends when attribute and form are both 0; a single 0 in the pair does
                // not end it.
                if (attribute == 0 && form == 0) break;
                decl.specs.emplace_back(attribute, form);
            }
            table.Declare(code, std::move(decl));
        }
        SetLimit(limit);
        Seek(position);
        // Reached when the whole table was parsed, so a table that broke off halfway never gets
        // into the cache.
        found = abbrevCache_.emplace(offset, std::move(table)).first;
    }
    current_ = &found->second;
}

// Reads the unit at the cursor and leaves the cursor just behind it, with the limit at the end of
// .debug_info. The result is the file position of the unit's first entry, not of its header: in
// the 32-bit format the header takes 4 + 2 + 4 + 1 = 11 bytes, so a unit at file position 0x100
// gives 0x10b.
std::uint64_t DwarfReadContext::ReadUnit(EntryVisitor* visitor) {
    const std::uint64_t start = Tell();
    if (start < sections.info.offset || start >= sections.info.End()) DwarfInternalError("Illegal debug offset");
    // Counted from the start of .debug_info; ReadAttribute adds unit-relative references to it.
    const auto unitOffset = static_cast<std::uint32_t>(start - sections.info.offset);
    SetLimit(sections.info.End());
    const std::uint64_t length = ReadInitialLength();
    // The length does not count its own field, so the unit ends at afterLength + length.
    const std::uint64_t afterLength = Tell();
    if (length > Remaining()) Fail("Unit runs past .debug_info");
    const std::uint16_t version = ReadU16();
    if (version != 2 && version != 3) Fail("Unsupported .debug_info format version:" + std::to_string(version));
    const std::uint64_t abbrevOffset = Is64BitFormat() ? ReadU64() : ReadU32();
    SetAddressSize(ReadU8());
    // Must come before ReadEntry, which looks its codes up in the current table.
    SelectAbbrevTable(abbrevOffset);
    const std::uint64_t entryPosition = Tell();
    // Entries never run past their unit.
    unitEnd_ = afterLength + length;
    // Keeps a damaged entry from reading on into the next unit.
    SetLimit(unitEnd_);
    // Reads the unit's root entry; everything else in the unit hangs below it.
    ReadEntry(unitOffset, visitor);
    SetLimit(sections.info.End());
    // Goes to the end given by the header, wherever the entries stopped, so padding behind the
    // last entry does no harm.
    Seek(afterLength + length);
    return entryPosition;
}

// One attribute set per nesting level: a parent's attributes stay intact while its children are
// read, and siblings reuse the same set. The sets live on the heap, so references to them survive
// when the pool grows.
EntryAttributes& DwarfReadContext::AttributesAtDepth() {
    while (attributePool_.size() <= depth_) attributePool_.push_back(std::make_unique<EntryAttributes>());
    return *attributePool_[depth_];
}

// Reads one entry and what lies below it. True means the null entry that ends a sibling list; a
// real entry gives false, whether or not the visitor took it.
bool DwarfReadContext::ReadEntry(std::uint32_t unitOffset, EntryVisitor* visitor) {
    const std::uint64_t position = Tell();
    // A sibling list that is not ended before its unit ends is malformed data.
    if (position >= unitEnd_) Fail("Unexpected end of data");
    if (position < sections.info.offset || position >= sections.info.End()) DwarfInternalError("Illegal debug offset");
    // The same numbering as resolved references, so this offset can serve as the key that other
    // entries point to.
    const auto entryOffset = static_cast<std::uint32_t>(position - sections.info.offset);
    const std::uint32_t code = ReadUleb32();
    if (code == 0) return true;
    const AbbrevDecl* decl = current_ ? current_->Find(code) : nullptr;
    if (!decl) Fail("Undefined .debug_info abbreviation code: " + std::to_string(code));
    if (depth_ >= kMaxEntryDepth) Fail("Debugging entries nested too deeply");
    EntryAttributes& attributes = AttributesAtDepth();
    // The set still holds the attributes of the previous entry at this depth.
    attributes.Clear();
    for (const auto& [attribute, form] : decl->specs) ReadAttribute(unitOffset, attribute, form, attributes);
    // Raised after this entry's set was taken, so that children use the next one.
    ++depth_;
    // Lowers the depth on every way out, also when an exception passes through.
    struct Leave {
        unsigned& depth;
        ~Leave() { --depth; }
    } leave{depth_};
    // A visitor that returns true must have read the children itself. If it did not, the next
    // ReadEntry would take the first child for a sibling.
    if (visitor && visitor->Visit(*this, unitOffset, entryOffset, decl->tag, decl->hasChildren, attributes))
        return false;
    // Without a visitor the children are read just to get past them, but their attributes are
    // still decoded, including the lookups of type and symbol cells.
    if (decl->hasChildren) ReadSiblings(unitOffset, nullptr);
    return false;
}

// Call it with the cursor on the first child. It reads up to and including the null entry, so
// afterwards the cursor stands behind the whole list.
void DwarfReadContext::ReadSiblings(std::uint32_t unitOffset, EntryVisitor* visitor) {
    while (!ReadEntry(unitOffset, visitor)) {
    }
}

// Reads one value and returns the form it really had, which differs from the one passed in when
// that was indirect. Numbers go to value; for strings and blocks value stays 0 and the bytes go to
// block, if the caller gave one.
std::uint32_t DwarfReadContext::ReadForm(std::uint32_t form, std::uint64_t& value, std::string_view* block) {
    value = 0;
    std::uint64_t length = 0;
    switch (form) {
        case 0x01: value = GetAddress(); return form;
        case 0x03: length = ReadU16(); break;
        case 0x04: length = ReadU32(); break;
        case 0x05:
        case 0x12: value = ReadU16(); return form;
        case 0x06:
        case 0x0e:
        case 0x10:
        case 0x13: value = ReadU32(); return form;
        case 0x07:
        case 0x14: value = ReadU64(); return form;
        case 0x08: {
            // Read even when nobody wants the text, since its end is what tells where the next
            // value starts.
            const std::string_view text = ReadCStringView();
            if (block) *block = text;
            return form;
        }
        case 0x09: length = ReadUleb128(); break;
        case 0x0a: length = ReadU8(); break;
        case 0x0b:
        case 0x0c:
        case 0x11: value = ReadU8(); return form;
        // A negative number keeps its 64-bit two's complement pattern: -1 becomes
        // 0xffffffffffffffff.
        case 0x0d: value = static_cast<std::uint64_t>(ReadSleb128()); return form;
        case 0x0f:
        case 0x15: value = ReadUleb128(); return form;
        // The real form is stored in front of the value, and the result is that form, so callers
        // never have to deal with 0x16.
        case 0x16: {
            const std::uint32_t real = ReadUleb32();
            // An indirect form naming itself again would never end.
            if (real == 0x16) Fail("Unknown DWARF encoding: " + std::to_string(real));
            return ReadForm(real, value, block);
        }
        default: Fail("Unknown DWARF encoding: " + std::to_string(form));
    }
    // Of the four block forms, just the LEB128 length can get this large.
    if (length >> 32) Fail("Maximum block size exceeded: " + std::to_string(length));
    if (block)
        *block = ReadBlock(length);
    else
        Skip(length);
    return form;
}

// Reads the list at an offset within .debug_loc into a new list of the slot. Each range is kept
// exactly as stored, and a later entry with the same range replaces the earlier one.
void DwarfReadContext::ReadLocationList(std::uint64_t offset, EntryAttributes::Slot& slot,
                                        EntryAttributes& attributes) {
    auto& list = attributes.NewList(slot);
    // The cursor is between two attributes of an entry in .debug_info and has to return there for
    // the next one.
    const std::uint64_t position = Tell();
    const std::uint64_t limit = Limit();
    SetLimit(sections.loc.End());
    Seek(sections.loc.offset + offset);
    for (;;) {
        const std::uint64_t begin = GetAddress();
        const std::uint64_t end = GetAddress();
        // A pair of zeros ends the list and has no block behind it.
        if (begin == 0 && end == 0) break;
        const std::uint16_t length = ReadU16();
        list[{begin, end}] = ReadBlock(length);
    }
    SetLimit(limit);
    Seek(position);
}

// Decodes one attribute into its slot. Whatever happens to the value, its bytes are consumed,
// because the next attribute starts right behind them. A form that does not fit the kind leaves
// the slot absent instead of failing the read.
void DwarfReadContext::ReadAttribute(std::uint32_t unitOffset, std::uint32_t attribute, std::uint32_t form,
                                     EntryAttributes& attributes) {
    SlotRule rule;
    if (!SlotOf(attribute, rule)) {
        std::uint64_t ignored;
        ReadForm(form, ignored, nullptr);
        return;
    }
    std::uint64_t value = 0;
    std::string_view block;
    // For the other kinds ReadForm gets no block and skips such bytes.
    const bool wantsBytes =
        rule.kind == SlotKind::Text || rule.kind == SlotKind::Location || rule.kind == SlotKind::MemberLocation;
    // From here on form is the real one, so an indirect attribute is treated like a direct one.
    form = ReadForm(form, value, wantsBytes ? &block : nullptr);
    // Fills raw with the bits as read and value with the sign-extended number: form 0x0b with byte
    // 0xff gives raw 255 and value -1. Users that want an unsigned number take raw. The result is
    // false for forms that hold no plain number.
    auto constant = [&](EntryAttributes::Slot& slot) {
        slot.raw = value;
        switch (form) {
            case 0x0b:
                slot.value = static_cast<std::uint64_t>(static_cast<std::int8_t>(value));
                slot.isSigned = true;
                return true;
            case 0x05:
                slot.value = static_cast<std::uint64_t>(static_cast<std::int16_t>(value));
                slot.isSigned = true;
                return true;
            case 0x06:
                slot.value = static_cast<std::uint64_t>(static_cast<std::int32_t>(value));
                slot.isSigned = true;
                return true;
            case 0x07:
            case 0x0d:
                slot.value = value;
                slot.isSigned = true;
                return true;
            case 0x0f:
            case 0x0c: slot.value = value; return true;
            default: return false;
        }
    };
    // Turns a reference into an offset from the start of .debug_info. Form 0x10 already is one;
    // the others are relative to the unit, so 0x30 in a unit at 0x200 gives 0x230.
    auto offset = [&](std::uint64_t& result) {
        if (form == 0x10) {
            result = value;
            return true;
        }
        if (IsRefForm(form)) {
            result = unitOffset + value;
            return true;
        }
        return false;
    };
    switch (rule.kind) {
        case SlotKind::Constant: {
            EntryAttributes::Slot& slot = attributes.Set(rule.slot);
            // The slot had to be set before it could be filled, so a form that does not fit takes
            // it back.
            if (!constant(slot)) attributes.Drop(rule.slot);
            break;
        }
        case SlotKind::Flag: {
            EntryAttributes::Slot& slot = attributes.Set(rule.slot);
            // Sign extension turns a one-byte 0xff into a huge value, so it is dropped just like
            // 2.
            if (!constant(slot) || slot.value > 1) attributes.Drop(rule.slot);
            break;
        }
        case SlotKind::Text:
            // The value is an offset into .debug_str. One outside the section leaves the name
            // absent and is no error.
            if (form == 0x0e) {
                if (sections.str.Present() && value < sections.str.size)
                    attributes.Set(rule.slot).bytes = CStringAt(sections.str.offset + value, sections.str.End());
            } else if (form == 0x08 || (IsBlockForm(form) && !block.empty())) {
                attributes.Set(rule.slot).bytes = block;
            }
            break;
        case SlotKind::Address:
            if (form == 0x01) attributes.Set(rule.slot).value = value;
            break;
        case SlotKind::Offset: {
            std::uint64_t result;
            if (offset(result)) attributes.Set(rule.slot).value = result;
            break;
        }
        case SlotKind::TypeRef:
        case SlotKind::EntryRef: {
            std::uint64_t result;
            // The type and symbol tables are keyed by 32-bit offsets; cutting a larger one down
            // would point to an unrelated entry.
            if (!offset(result) || result >> 32) break;
            EntryAttributes::Slot& slot = attributes.Set(rule.slot);
            slot.value = result;
            // A cell is stored and not the type or symbol itself, because a reference may point
            // forward to an entry that has not been read yet.
            if (rule.kind == SlotKind::TypeRef)
                slot.type = types.Lookup(static_cast<std::uint32_t>(result)).Cell();
            else
                slot.entry = symbols.SymbolCell(static_cast<std::uint32_t>(result));
            break;
        }
        case SlotKind::Location:
            // A four- or eight-byte number is an offset into .debug_loc, while a block is the
            // location expression itself.
            if (form == 0x06 || form == 0x07) {
                if (sections.loc.Present() && value < sections.loc.size)
                    ReadLocationList(value, attributes.Set(rule.slot), attributes);
            } else if (IsBlockForm(form) && !block.empty()) {
                attributes.Set(rule.slot).bytes = block;
            }
            break;
        case SlotKind::MemberLocation:
            // A block is an expression to evaluate; a plain number is the member's offset.
            // isConstant tells the two apart, so a form 0x0b value of 8 gives value 8 with
            // isConstant set.
            if (IsBlockForm(form)) {
                if (!block.empty()) attributes.Set(rule.slot).bytes = block;
            } else {
                EntryAttributes::Slot& slot = attributes.Set(rule.slot);
                if (constant(slot))
                    slot.isConstant = true;
                else
                    attributes.Drop(rule.slot);
            }
            break;
    }
}

namespace {

// One probe of the unit scan: where a unit would start, how long it would be, and how likely it
// is to be one (0 impossible, 1 a unit of a version the reader refuses, 2 a unit it reads).
struct Probe {
    // Counted from the start of the section, not of the file.
    std::uint64_t offset = 0;
    // Includes the length field, so offset + length is where the next unit may start.
    std::uint64_t length = 0;
    int status = 0;
    // The length field names more bytes than the section has left.
    bool overruns = false;
};

// Works with offsets inside the section but hands out file positions in units. It moves the cursor
// and does not put it back, so its user must seek before reading anything else.
class UnitScanner {
public:
    // An alignment of 0 becomes 1, which switches the padded alternative off and avoids a division
    // by zero.
    UnitScanner(DwarfCursor& cursor, std::uint64_t start, std::uint64_t size, std::uint32_t alignment)
        : cursor_(cursor), start_(start), size_(size), alignment_(alignment ? alignment : 1) {}

    // Whether the scan stopped at a unit length that runs past the section.
    bool Overruns() const { return overruns_; }

    // Finds the units, packed back to back or padded to the alignment; ambiguous places are
    // decided by looking ahead at most ten units.
    bool Scan(std::uint64_t offset, std::uint64_t length, int depth, std::vector<std::uint64_t>& units) {
        // Turns false when a tie is settled at the depth limit without looking ahead; the
        // look-ahead then counts as failed even if it reaches the end of the section.
        bool result = true;
        for (;;) {
            // Length 0 is the outer call's start, where no unit has been accepted yet. A
            // look-ahead passes its candidate in and so records it here first.
            if (length != 0) units.push_back(start_ + offset);
            const std::uint64_t next = offset + length;
            if (next > size_) return false;
            // Fewer than four bytes cannot hold a length field, so the section is used up.
            if (size_ - next < 4) return result;
            // Rounds up to the next multiple: with alignment 4, 13 becomes 16 and 16 stays 16.
            const std::uint64_t aligned = (next + alignment_ - 1) / alignment_ * alignment_;
            const Probe unaligned = ProbeAt(next);
            // When next is already aligned there is no second candidate, and the default probe
            // with status 0 loses to any possible unit.
            const Probe padded = aligned == next ? Probe{} : ProbeAt(aligned);
            Probe taken;
            if (unaligned.status > padded.status) {
                taken = unaligned;
            } else if (padded.status > unaligned.status) {
                taken = padded;
            } else if (unaligned.status != 0 && depth < 10) {
                const std::size_t mark = units.size();
                // The look-ahead appends to the same vector. If it succeeds it has already scanned
                // to the end, so nothing is left to do here.
                if (Scan(unaligned.offset, unaligned.length, depth + 1, units)) return result;
                // Throws away the units the failed look-ahead recorded, before the padded place is
                // taken instead.
                units.resize(mark);
                taken = padded;
            } else {
                taken = unaligned;
                result = false;
            }
            // Nothing that could be a unit: the rest of the section is ignored, unless it starts
            // with a length that runs past the section (a damaged unit, not padding). Only the
            // scan itself decides that, not a look-ahead that may be abandoned.
            if (taken.status == 0) {
                if (depth == 0) overruns_ = unaligned.overruns && (aligned == next || padded.overruns);
                return false;
            }
            offset = taken.offset;
            length = taken.length;
        }
    }

private:
    // Judges one place by its length and version fields. Status stays 0 on each early return,
    // whether the bytes run out, the length is too small or it runs past the section.
    Probe ProbeAt(std::uint64_t offset) {
        Probe probe{offset, 0, 0};
        if (offset > size_ || size_ - offset < 4) return probe;
        cursor_.Seek(start_ + offset);
        std::uint64_t length = cursor_.ReadU32();
        std::uint64_t header = 4;
        // 0xffffffff announces the 64-bit format: the real length follows in eight bytes, which
        // makes the length field 12 bytes long.
        if (length == 0xffffffffu) {
            if (size_ - offset < 12) return probe;
            length = cursor_.ReadU64();
            header = 12;
        }
        // A 32-bit length of 0x20 gives 0x24, the distance to the next unit.
        probe.length = header + length;
        // Compared by subtraction, because offset + header + length could wrap around with a
        // 64-bit length.
        probe.overruns = length > size_ - offset - header;
        // Behind the length ReadUnit takes at least 2 + 4 + 1 = 7 bytes of header, so anything
        // below 8 leaves no room for an entry.
        if (length < 8 || probe.overruns) return probe;
        const std::uint16_t version = cursor_.ReadU16();
        // A unit of another version still counts as one, so ReadUnit gets to report the version
        // instead of the unit vanishing as padding.
        probe.status = version == 2 || version == 3 ? 2 : 1;
        return probe;
    }

    DwarfCursor& cursor_;
    std::uint64_t start_;
    std::uint64_t size_;
    std::uint32_t alignment_;
    bool overruns_ = false;
};

// The first pass over a unit: the unit's line-program and macro offsets, its name, and the
// largest declaration line each file number is named with.
class MaxLineNumbersVisitor : public EntryVisitor {
public:
    MaxLineNumbersVisitor(UnitRecord& record, std::string& unitName, std::vector<std::uint32_t>& lines)
        : record_(record), unitName_(unitName), lines_(lines) {}

    // Reads the children with itself as visitor and returns true, so the walk reaches each entry
    // of the unit and ReadEntry does not read them again.
    bool Visit(DwarfReadContext& context, std::uint32_t unitOffset, std::uint32_t, std::uint32_t tag, bool hasChildren,
               const EntryAttributes& attributes) override {
        if (tag == 0x11) {
            // The offsets are taken from raw: in form 0x06 an offset of 0x80000000 or more would
            // be sign-extended in value.
            if (attributes.Has(DwarfSlot::StmtList)) record_.stmtList = attributes.Get(DwarfSlot::StmtList).raw;
            if (attributes.Has(DwarfSlot::NorvikStmtList))
                record_.norvikStmtList = attributes.Get(DwarfSlot::NorvikStmtList).raw;
            if (attributes.Has(DwarfSlot::MacroInfo)) record_.macroInfo = attributes.Get(DwarfSlot::MacroInfo).raw;
            if (attributes.Has(DwarfSlot::NorvikSourceLineSequence))
                record_.norvikSourceLineSequence = attributes.Get(DwarfSlot::NorvikSourceLineSequence).value;
            unitName_ = attributes.Text(DwarfSlot::Name);
            // Handed on to ReadLineInfo in the last step of Read.
            record_.noLanguage = !attributes.Has(DwarfSlot::Language);
            std::uint32_t language = 0;
            // C89, C, C99, C11, C17.
            record_.cLanguage = attributes.Constant32(DwarfSlot::Language, language) &&
                                (language == 0x01 || language == 0x02 || language == 0x0c || language == 0x1d ||
                                 language == 0x2c);
        }
        std::uint32_t file;
        std::uint32_t line;
        // File numbers beyond what a line table can name are not recorded (they would only grow
        // the vector).
        if (attributes.Constant32(DwarfSlot::DeclFile, file) && attributes.Constant32(DwarfSlot::DeclLine, line) &&
            file < (1u << 16)) {
            if (lines_.size() <= file) lines_.resize(file + 1u, 0);
            lines_[file] = std::max(lines_[file], line);
        }
        if (hasChildren) context.ReadSiblings(unitOffset, this);
        return true;
    }

private:
    UnitRecord& record_;
    std::string& unitName_;
    std::vector<std::uint32_t>& lines_;
};

// Orders by low, then by high, as ElfKeyLess compares them. Items equal in both are equivalent,
// and the stable sort in Read keeps them in the order they were built.
bool ItemLess(const ElfLineInfoReader::FuncInfoItem& a, const ElfLineInfoReader::FuncInfoItem& b) {
    ElfKeyLess less;
    if (less(a.low, b.low)) return true;
    if (less(b.low, a.low)) return false;
    return less(a.high, b.high);
}

// Resolves the references of .norvik.debug_line units once every unit is read: symbols and
// types by entry offset through their tables, symbols by address through the static addresses
// and the assembler labels, sorted by address and, at one address, by name (the static-address
// map has no order of its own).
class Resolver : public ElfLineInfoReader::RefResolver {
public:
    // Copies the addresses once, so it must be made after all units are read and the symbols
    // finished; symbols added later are not found by address.
    explicit Resolver(const ElfDebugInfoReader::Impl& impl) : impl_(impl) {
        for (const auto& [symbol, label] : impl.staticAddresses) byAddress_.emplace_back(label.Value(), symbol);
        for (const PaSymbol* symbol : impl.symbols.AsmSymbols()) {
            if (const auto* label = dynamic_cast<const PaAsmSymbol*>(symbol))
                byAddress_.emplace_back(label->ZoneAddress().address, symbol);
        }
        // The order by name decides the result: SymbolAtAddress returns the first symbol at an
        // address, and without the second key that would depend on the map's iteration order.
        std::sort(byAddress_.begin(), byAddress_.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second->Name() < b.second->Name();
        });
    }

    const PaSymbol* SymbolAtOffset(std::uint32_t infoOffset) const override {
        // An unknown offset gives null; a known one gives whatever its cell holds by now.
        const PaSymbolDwarf::Cell* cell = impl_.symbols.FindSymbol(infoOffset);
        return cell ? *cell : nullptr;
    }
    const PaType* TypeAtOffset(std::uint32_t infoOffset) const override {
        const PaTypeDwarf::TypeRef type = impl_.types.Find(infoOffset);
        return type.Missing() ? nullptr : type.Type();
    }
    // Matches exact addresses only: one in the middle of a function gives null, not the function
    // around it.
    const PaSymbol* SymbolAtAddress(std::uint32_t address) const override {
        const auto found = std::lower_bound(byAddress_.begin(), byAddress_.end(), address,
                                            [](const auto& pair, std::uint32_t value) { return pair.first < value; });
        return found != byAddress_.end() && found->first == address ? found->second : nullptr;
    }

private:
    const ElfDebugInfoReader::Impl& impl_;
    std::vector<std::pair<std::uint32_t, const PaSymbol*>> byAddress_;
};

}  // namespace

ElfDebugInfoReader::Impl::Impl(const OgCfiNamesPtr& cfiNames, const PaTypeTranslation* translation,
                               DwarfMemoryAttributes memory)
    : names(cfiNames), types(translation, std::move(memory)) {}

// Gives each distinct name a dense number, starting at 0, and the same number again for a repeated
// name. moduleIndex and moduleNames must grow together, since the number is the index into
// moduleNames.
int ElfDebugInfoReader::Impl::EnterModuleName(const std::string& name) {
    auto [position, inserted] = moduleIndex.try_emplace(name, static_cast<int>(moduleNames.size()));
    if (inserted) moduleNames.push_back(name);
    return position->second;
}

// Makes the contexts up to this module on first use. The module must not be negative, as the cast
// would turn it into an enormous count. Do not hold the reference across a call for a higher
// module, which makes the container grow.
const GeRcPtr<DiVariableContext>& ElfDebugInfoReader::Impl::ModuleContext(int module) {
    while (moduleContexts.size() <= static_cast<std::size_t>(module))
        moduleContexts.push_back(DiVariableContext::Create());
    return moduleContexts[static_cast<std::size_t>(module)];
}

void ElfDebugInfoReader::Impl::Read(const std::uint8_t* file, std::size_t size, const std::string& name,
                                    bool littleEndian, const Sections& sections, StatementInfoVisitor* statements,
                                    std::uint32_t alignment) {
    DwarfReadContext context(file, size, name, sections, types, symbols);
    context.SetLittleEndian(littleEndian);
    // Checked once up front, so later code can seek to a section's start plus a checked offset.
    // The subtraction keeps a huge offset and size from wrapping around to a small sum.
    for (const ElfSectionRange* section : {&sections.abbrev, &sections.info, &sections.line, &sections.norvikLine,
                                           &sections.macinfo, &sections.loc, &sections.str})
        if (section->offset > size || section->size > size - section->offset)
            context.Fail("Section lies outside the file");

    std::vector<std::uint64_t> units;
    // Without .debug_info there are no units, and what remains is merging and finishing empty
    // results.
    if (sections.info.Present()) {
        UnitScanner scanner(context, sections.info.offset, sections.info.size, alignment);
        scanner.Scan(0, 0, 0, units);
        if (scanner.Overruns()) context.Fail("Unit runs past .debug_info");
    }
    std::vector<UnitRecord> records;
    for (std::uint64_t unit : units) {
        // The round before left the limit inside the file, at the end of whatever section it read
        // last.
        context.SetLimit(size);
        context.Seek(unit);
        UnitRecord record;
        std::string unitName;
        std::vector<std::uint32_t> lines;
        MaxLineNumbersVisitor first(record, unitName, lines);
        // The section offset of the unit's first entry, not of its header; it is the key under
        // which unitSources finds the unit.
        const std::uint64_t entry = context.ReadUnit(&first) - sections.info.offset;

        bool newSource = false;
        // Units that name the same statement list share one source. Just the first of them goes
        // into records, so a shared line program is reported once.
        const auto known = sourceInfos.find(record.stmtList);
        if (known != sourceInfos.end()) {
            record.source = known->second;
        } else {
            if (sections.line.Present() && record.stmtList != UnitRecord::kAbsent) {
                if (record.stmtList >= sections.line.size) context.Fail("Statement list outside .debug_line");
                std::uint64_t macro = 0;
                if (sections.macinfo.Present() && record.macroInfo != UnitRecord::kAbsent) {
                    if (record.macroInfo >= sections.macinfo.size)
                        context.Fail("Macro information outside .debug_macinfo");
                    macro = sections.macinfo.offset + record.macroInfo;
                }
                record.source = ElfLineInfoReader::CreateSourceLineSequence(
                    context, sections.line.offset + record.stmtList, sections.line.End(), macro, sections.macinfo.End(),
                    lines);
            } else {
                record.source = ElfLineInfoReader::CreateSourceInfo(unitName, lines);
            }
            sourceInfos.emplace(record.stmtList, record.source);
            newSource = true;
        }
        // A unit's maker's statement programs may number their lines in another unit's sequence.
        unitSources.emplace(entry, record.source);

        context.SetLimit(size);
        // The second pass starts over at the unit header, now with record.source and the language
        // flags filled in.
        context.Seek(unit);
        std::vector<VariableLocationRecord> variables;
        BuildUnit(context, *this, record, variables);
        for (VariableLocationRecord& variable : variables) {
            const auto& entries = variable.pieces.Entries();
            // A variable whose location list is empty has no state to start from.
            if (entries.empty() || globalLocations.count(variable.symbol)) continue;
            // The table starts out with the first piece's state, then gets each piece, the first
            // one included, at its own offset.
            DiLocationTableHandle table(entries.front().second);
            for (const auto& [offset, state] : entries) table->Add(TvLabel(TvLabel::kAbs, 1, offset), state);
            // The handle's copy is the one made from a const handle.
            globalLocations.emplace(variable.symbol, std::as_const(table));
        }
        // BuildUnit has filled the items by now, and ReadLineInfo receives them in this order.
        std::stable_sort(record.functionItems.begin(), record.functionItems.end(), ItemLess);
        // The record is moved away, so it must not be used below this line.
        if (newSource) records.push_back(std::move(record));
    }
    // Merging and finishing have to come before the resolver, which copies symbols and addresses
    // when it is made and hands out pointers to the final types.
    types.MergeDuplicates();
    symbols.Finish();
    const Resolver resolver(*this);
    for (const UnitRecord& record : records) {
        // The vendor's statement program takes precedence: a unit that has one does not have its
        // .debug_line program read as well.
        if (sections.norvikLine.Present() && record.norvikStmtList != UnitRecord::kAbsent) {
            if (record.norvikStmtList >= sections.norvikLine.size)
                context.Fail("Statement list outside .norvik.debug_line");
            // An offset that matches no unit's first entry falls back to the unit's own source.
            const auto shared = unitSources.find(record.norvikSourceLineSequence);
            const ElfLineInfoReader::SourceInfo& source =
                shared != unitSources.end() ? shared->second : record.source;
            ElfLineInfoReader::ReadNorvikLineInfo(context, sections.norvikLine.offset + record.norvikStmtList,
                                                  sections.norvikLine.End(), source, resolver, statements);
        } else if (sections.line.Present() && record.stmtList != UnitRecord::kAbsent) {
            ElfLineInfoReader::ReadLineInfo(context, sections.line.offset + record.stmtList, sections.line.End(),
                                            record.source, record.functionItems, record.noLanguage, statements);
        }
    }
    // The keys are entry offsets of this one image and mean nothing beyond it.
    unitSources.clear();
}

// All reading happens here, so statements gets its calls before the constructor returns, and a
// failed read leaves no reader behind.
ElfDebugInfoReader::ElfDebugInfoReader(const std::uint8_t* file, std::size_t size, const std::string& name,
                                       bool littleEndian, const Sections& sections, const OgCfiNamesPtr& names,
                                       const PaTypeTranslation* translation, DwarfMemoryAttributes memory,
                                       StatementInfoVisitor* statements, std::uint32_t unitAlignment)
    : impl_(std::make_unique<Impl>(names, translation, std::move(memory))) {
    impl_->Read(file, size, name, littleEndian, sections, statements, unitAlignment);
}

// Defined here because destroying the unique_ptr needs the complete Impl.
ElfDebugInfoReader::~ElfDebugInfoReader() = default;

// Comes after the statement programs were resolved, so a symbol added here does not take part in
// their lookup by address. StaticLocation does find it, as it asks the symbol itself.
PaSymbol* ElfDebugInfoReader::AddAsmSymbol(const std::string& name, int module, bool external,
                                           const TvLabel& location) {
    return impl_->symbols.AddAsmSymbol(name, module, external, location.Word0(), location.Value());
}

int ElfDebugInfoReader::ModuleOfSymbol(const PaSymbol* symbol) const { return impl_->symbols.ModuleOf(symbol); }

const PaType* ElfDebugInfoReader::PredefinedType(int code) const { return impl_->types.BasicType(code); }

const PaSymbolDwarf& ElfDebugInfoReader::Symbols() const { return impl_->symbols; }

const DwarfTypeTable& ElfDebugInfoReader::Types() const { return impl_->types; }

const std::vector<const PaType*>& ElfDebugInfoReader::NamedTypes() const { return impl_->types.NamedTypes(); }

std::size_t ElfDebugInfoReader::FunctionCount() const { return impl_->functions.size(); }

// An index of FunctionCount() or more makes at() throw instead of reading past the end.
const std::pair<TvLabel, DiFunctionRecordHandle>& ElfDebugInfoReader::Function(std::size_t index) const {
    return impl_->functions.at(index);
}

std::size_t ElfDebugInfoReader::ModuleCount() const { return impl_->moduleNames.size(); }

const std::string& ElfDebugInfoReader::ModuleName(std::size_t index) const { return impl_->moduleNames.at(index); }

// Unlike Impl::ModuleContext this creates nothing: a module that never needed a context, or an
// index out of range, gives an empty pointer.
GeRcPtr<DiVariableContext> ElfDebugInfoReader::ModuleContext(std::size_t index) const {
    return index < impl_->moduleContexts.size() ? impl_->moduleContexts[index] : GeRcPtr<DiVariableContext>();
}

// Assembler symbols carry their own address; others are looked up in staticAddresses. A symbol
// without a static address gives a default TvLabel.
TvLabel ElfDebugInfoReader::StaticLocation(const PaSymbol* symbol) const {
    if (const auto* label = dynamic_cast<const PaAsmSymbol*>(symbol)) {
        const PaAsmSymbol::ZoneAddressValue location = label->ZoneAddress();
        // The label takes the zone without its low four bits, so zone 0x10 becomes 1.
        return TvLabel(TvLabel::kAbs, location.zone >> 4, location.address);
    }
    // The map is searched by the expanded symbol, so the symbol passed in need not be the very one
    // that was stored. A null symbol is searched as a null key and not dereferenced.
    const auto found = impl_->staticAddresses.find(symbol ? symbol->Expanded() : nullptr);
    return found == impl_->staticAddresses.end() ? TvLabel() : found->second;
}

DiLocationTableHandle ElfDebugInfoReader::VariableLocations(const PaSymbol* symbol) const {
    const auto found = impl_->globalLocations.find(symbol ? symbol->Expanded() : nullptr);
    // A variable without recorded locations gets a table with just a default state, so callers
    // need no special case for it.
    if (found == impl_->globalLocations.end()) return DiLocationTableHandle(DiVariableState());
    // Copied from a const handle, just as Read does when it stores the table.
    return DiLocationTableHandle(std::as_const(found->second));
}
