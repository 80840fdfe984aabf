/*
 * Decodes one call frame record at a time into stored definitions or a raw block. ReadRecord looks
 * at the tag byte and passes a bounds-checked cursor to the reader of that record type. Names
 * blocks and commons go into two tables indexed by the id in the record, so a definition must be
 * read before the records that refer to it. Data records are not interpreted here: their
 * instructions are copied out together with the common they build on. The initial rules of a
 * common are run at once, which checks them and shows which resources still need a default rule.
 */
#include "ToolUtil/debuginfo/OgTavroCfi.h"

#include <string>

#include "ToolUtil/debuginfo/OgCfiFormatError.h"
#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgCfiRowData.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "ToolUtil/tavroformat/TvLeb.h"
#include "ToolUtil/tavroformat/TvPut.h"

namespace {

// Tables grow to the ids they are given; an id this large cannot come from a real module and
// would only make the table grow without bound.
constexpr std::uint64_t kMaxId = 1u << 20;

enum : std::uint8_t {
    kNamesFirst = 1, kCommon = 2, kData = 3, kNamesVersioned = 5, kDataExtended = 6, kCommonExtension = 7,
};

}  // namespace

// A cursor over one record body; reading beyond its end is a format error.
class OgTavroCfi::Record {
public:
    // The range is half open: end is one past the last byte of the body. The cursor does not own
    // the bytes, so they must stay in place while it is used.
    Record(const std::uint8_t* begin, const std::uint8_t* end) : position_(begin), end_(end) {}

    std::uint8_t Byte() {
        if (position_ >= end_)
            OgCfiFail("OgTavroCfi - record ends inside a field");
        return *position_++;
    }

    // The decoder pulls its bytes through Byte(), so a number cut off by the end of the record
    // fails like any other field.
    std::uint64_t Uleb() { return *TvDecodeUleb([this] { return Byte(); }); }

    // Keeps the low 32 bits. Signed values written as their 32-bit pattern come back through a
    // cast: 4294967295 becomes -1.
    std::uint32_t Uleb32() { return static_cast<std::uint32_t>(Uleb()); }

    std::int64_t Sleb() { return *TvDecodeSleb([this] { return Byte(); }); }

    // The length is a single byte, so a string has at most 255 characters. It is checked before
    // the bytes are touched.
    std::string String() {
        const std::size_t length = Byte();
        if (length > Remaining())
            OgCfiFail("OgTavroCfi - record ends inside a field");
        std::string text(reinterpret_cast<const char*>(position_), length);
        position_ += length;
        return text;
    }

    // Flags are packed with the first one in the highest bit. Ten flags take two bytes, and flag 9
    // is bit 6 of the second byte. Callers pass a number that Count() has already limited, so the
    // rounding up cannot overflow.
    std::vector<bool> Bits(std::uint64_t count) {
        if ((count + 7) / 8 > Remaining())
            OgCfiFail("OgTavroCfi - record ends inside a field");
        std::vector<bool> bits(count);
        for (std::uint64_t i = 0; i < count; ++i)
            bits[i] = (position_[i / 8] >> (7 - i % 8)) & 1;
        position_ += (count + 7) / 8;
        return bits;
    }

    std::int32_t SegmentType() { return OgSegmentConstants::TypeOfKindCode(Byte()); }

    std::size_t Remaining() const { return static_cast<std::size_t>(end_ - position_); }
    const std::uint8_t* Position() const { return position_; }
    const std::uint8_t* End() const { return end_; }
    // The target is not checked: it must be a position taken earlier from this same record.
    void Rewind(const std::uint8_t* to) { position_ = to; }

private:
    const std::uint8_t* position_;
    const std::uint8_t* end_;
};

namespace {

using Record = OgTavroCfi::Record;

// A count read from a record: each counted item takes at least one byte, so a count above the
// bytes left cannot be right.
std::uint64_t Count(Record& record) {
    // Checking here, before the caller sizes vectors or loops by the number, keeps a damaged count
    // from causing a huge allocation.
    const std::uint64_t count = record.Uleb();
    if (count > record.Remaining())
        OgCfiFail("OgTavroCfi - count larger than its record: " + std::to_string(count));
    return count;
}

// The index is compared as 64 bits before it is narrowed. Narrowing first would turn 4294967296
// into 0 and pass the check.
OgCfiResourceRef ResourceOf(const OgCfiNamesPtr& names, std::uint64_t index) {
    if (index >= names.ResourceCount())
        OgCfiFail("OgTavroCfi - unknown resource index: " + std::to_string(index));
    return names.Resource(static_cast<std::uint32_t>(index));
}

// The frame list of a names record. With a target every frame is added to it; with only a
// secondary block only base addresses are added; with neither the list is skipped.
void ReadFrames(Record& record, OgCfiNamesPtr* target, OgCfiNamesPtr* secondary) {
    const std::uint64_t count = Count(record);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t kind = record.Uleb();
        switch (kind) {
        case 0: {
            // The fields are read even when there is no target, so that a skipped list leaves the
            // cursor at the same place as one that is used. The resource index is checked only
            // when the frame is added.
            const std::uint64_t resource = record.Uleb();
            const std::int32_t type = record.SegmentType();
            if (target)
                target->AddStackFrame(ResourceOf(*target, resource), type);
            break;
        }
        case 1: {
            const std::string name = record.String();
            if (target)
                target->AddStaticOverlayFrame(name);
            break;
        }
        case 2: {
            const std::int32_t type = record.SegmentType();
            if (target)
                target->AddBaseAddress(type);
            else if (secondary)
                secondary->AddBaseAddress(type);
            break;
        }
        default: OgCfiFail("OgTavroCfi:ReadFrames - Unknown frame kind: " + std::to_string(kind));
        }
    }
}

// Reads from the record only when the size differs from the default, so the call must come exactly
// where the size would stand.
std::int32_t Size(Record& record, bool isDefault, std::int32_t defaultSize) {
    return isDefault ? defaultSize : static_cast<std::int32_t>(record.Uleb32());
}

}  // namespace

template <class T>
void OgTavroCfi::Store(std::vector<T>& table, std::uint64_t id, const T& value) {
    // Ids may arrive with gaps: storing id 5 in an empty table makes six slots, and slots 0 to 4
    // hold null handles until defined. Storing an id again replaces the earlier value.
    if (id >= kMaxId)
        OgCfiFail("OgTavroCfi - record id out of range: " + std::to_string(id));
    if (id >= table.size())
        table.resize(id + 1);
    table[id] = value;
}

OgCfiNamesPtr OgTavroCfi::Names(std::uint32_t id) const { return id < names_.size() ? names_[id] : OgCfiNamesPtr(); }

OgCallFrameInfo::CommonPtr OgTavroCfi::Common(std::uint32_t id) const {
    return id < commons_.size() ? commons_[id] : OgCallFrameInfo::CommonPtr();
}

OgCallFrameInfo::CommonPtr OgTavroCfi::RequireCommon(std::uint64_t id) const {
    OgCallFrameInfo::CommonPtr common = id < commons_.size() ? commons_[id] : OgCallFrameInfo::CommonPtr();
    // An id past the end of the table and an id in a gap both give a null pointer, so one test
    // covers them.
    if (!common)
        OgCfiFail("No Common block defined for id " + std::to_string(id));
    return common;
}

std::unique_ptr<OgCfiRawBlock> OgTavroCfi::ReadRecord(const std::uint8_t* begin, const std::uint8_t* end) {
    Record record(begin, end);
    const std::uint8_t tag = record.Byte();
    switch (tag) {
    case kNamesFirst: ReadNames(record, false); return nullptr;
    case kNamesVersioned: ReadNames(record, true); return nullptr;
    case kCommon: ReadCommon(record); return nullptr;
    case kCommonExtension: ReadCommonExtension(record); return nullptr;
    case kData: return ReadData(record, false);
    case kDataExtended: return ReadData(record, true);
    default: OgCfiFail("Unknown cfi sub tag: " + std::to_string(tag));
    }
}

void OgTavroCfi::ReadNames(Record& record, bool versioned) {
    const std::uint64_t id = record.Uleb();
    OgCfiNamesPtr block;
    if (!versioned) {
        block.MakeNew();
        // Frames stand before the resources in the record, but a stack frame names a resource by
        // index. The first pass only skips the frames, the resources are added next, and then the
        // cursor goes back to add the frames for real.
        const std::uint8_t* frames = record.Position();
        ReadFrames(record, nullptr, nullptr);
        const std::uint64_t count = Count(record);
        for (std::uint64_t i = 0; i < count; ++i) {
            // Read in a statement of its own because C++ does not fix the order in which arguments
            // are evaluated, and the name must be taken before the size.
            const std::string name = record.String();
            block.AddResource(name, static_cast<std::int32_t>(record.Uleb32()));
        }
        const std::uint8_t* after = record.Position();
        record.Rewind(frames);
        ReadFrames(record, &block, nullptr);
        // Moves past the resources again, since the second frame pass leaves the cursor at their
        // start.
        record.Rewind(after);
        Store(names_, id, OgCfiNames::Finish(block));
        return;
    }

    const std::uint64_t version = record.Uleb();
    if (version != 1)
        OgCfiFail("OgTavroCfi - Unknown CFI Names record version: " + std::to_string(version));
    // Holds the id of the extended block plus one, with 0 for none: a value of 3 extends block 2.
    const std::uint64_t extends = record.Uleb();
    const auto defaultSize = static_cast<std::int32_t>(record.Uleb32());
    if (extends != 0) {
        const OgCfiNamesPtr extended = extends - 1 < names_.size() ? names_[extends - 1] : OgCfiNamesPtr();
        if (!extended.IsSet())
            OgCfiFail("No NAMES block defined for id " + std::to_string(extends - 1));
        block = OgCfiNames::CreateExtension(extended);
        // Base addresses go in before the cells, so that the frame index check below counts them
        // too.
        ReadFrames(record, nullptr, &block);
        const std::uint64_t count = Count(record);
        const std::vector<bool> isDefault = record.Bits(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t frame = record.Uleb();
            if (frame >= block.FrameCount())
                OgCfiFail("OgTavroCfi - unknown frame index: " + std::to_string(frame));
            // Written signed: cells below a frame's address have negative offsets.
            const auto offset = static_cast<std::int32_t>(record.Sleb());
            block.AddFrameCell(block.Frame(static_cast<std::uint32_t>(frame)), offset,
                               Size(record, isDefault[i], defaultSize));
        }
        Store(names_, id, OgCfiNames::Finish(block));
        return;
    }

    block.MakeNew();
    const std::uint8_t* frames = record.Position();
    ReadFrames(record, nullptr, nullptr);
    const std::uint64_t count = Count(record);
    const std::vector<bool> isDefault = record.Bits(count);
    // Virtual resources are listed by index ahead of the resources themselves, so the marks are
    // gathered first and used when each resource is added.
    std::vector<bool> isVirtual(count, false);
    const std::uint64_t virtuals = Count(record);
    for (std::uint64_t i = 0; i < virtuals; ++i) {
        const std::uint64_t index = record.Uleb();
        if (index >= count)
            OgCfiFail("OgTavroCfi - unknown resource index: " + std::to_string(index));
        isVirtual[index] = true;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::string name = record.String();
        block.AddResource(name, Size(record, isDefault[i], defaultSize), isVirtual[i]);
    }
    const std::uint8_t* after = record.Position();
    record.Rewind(frames);
    ReadFrames(record, &block, nullptr);
    record.Rewind(after);
    // Each group is a part count, the index of the whole and then the indices of its parts. A
    // count of zero ends the list. All resources exist by now, so the indices can be checked.
    for (std::uint64_t parts = Count(record); parts != 0; parts = Count(record)) {
        const OgCfiResourceRef parted = ResourceOf(block, record.Uleb());
        for (std::uint64_t j = 0; j < parts; ++j)
            block.AddResourcePart(parted, ResourceOf(block, record.Uleb()));
    }
    Store(names_, id, OgCfiNames::Finish(block));
}

namespace {

struct InitialRules {
    OgCfiNamesPtr names;
    OgCallFrameInfoData program{OgCfiNamesPtr()};
};

// The tail of common and common-extension records: flags, the names id and the instructions of
// the initial row. Resources from `first` on that the instructions leave without a rule get the
// default rule of the flags, when `defaulting`.
InitialRules ReadInitialRules(Record& record, const std::vector<OgCfiNamesPtr>& table, std::uint32_t caf,
                              std::int32_t daf, bool defaulting, std::uint32_t first) {
    const std::uint64_t flags = record.Uleb();
    const std::uint64_t namesId = record.Uleb();
    InitialRules rules;
    if (namesId < table.size())
        rules.names = table[namesId];
    if (!rules.names.IsSet())
        OgCfiFail("No NAMES block defined for id " + std::to_string(namesId));

    // The instructions have no length of their own: they run to the end of the record, so
    // everything else must be read before this point.
    OgCfiRawBlock raw;
    raw.instructions.assign(record.Position(), record.End());
    raw.BuildProgram(rules.program, rules.names, caf, daf);
    OgCfiRowData row(rules.names);
    // An initial program describes a single row, so the first call must already report the end.
    if (rules.program.NewRowReader()->NextRow(row) != OgCfiRowReader::kEnd)
        OgCfiFail("OgTavroCfi - initial rules of a common hold more than one row");

    if (defaulting) {
        // Resources the instructions leave without a rule get the default rule, and parts of
        // other resources get undefined, as the writers leave them out for that reason. The
        // rules are added as instructions, so that the interpreter derives the rules of parts
        // and wholes and the program holds them.
        std::vector<bool> isPart(rules.names.ResourceCount(), false);
        // Marks the resources that are parts of another, because they get a different default from
        // the rest.
        for (std::uint32_t r = 0; r < rules.names.ResourceCount(); ++r) {
            const OgCfiResourceRef resource = rules.names.Resource(r);
            for (std::uint32_t j = 0; j < resource.PartCount(); ++j)
                isPart.at(resource.Part(j).Index()) = true;
        }
        // Wholes come first and parts second. Both passes look at the row as the original
        // instructions left it, not at the rules being added.
        for (const bool parts : {false, true}) {
            for (std::uint32_t r = first; r < rules.names.ResourceCount(); ++r) {
                if (isPart[r] != parts || row.Row().resources[r].kind != OgCfiResourceRule::kNotGiven)
                    continue;
                // These are the DWARF opcodes for same value (0x08) and undefined (0x07). With
                // flag 2 set, a resource 5 that is not a part and has no rule adds the bytes 0x08
                // 0x05.
                raw.instructions.push_back((flags & 2) && !parts ? 0x08 : 0x07);
                TvPutULeb(r, raw.instructions);
            }
        }
        raw.BuildProgram(rules.program, rules.names, caf, daf);
    }
    // Flag 1 replaces the whole program with one that only marks the row invalid. The instructions
    // above were still read and checked.
    if (flags & 1) {
        rules.program = OgCallFrameInfoData(rules.names);
        rules.program.Invalid();
    }
    return rules;
}

}  // namespace

void OgTavroCfi::ReadCommon(Record& record) {
    const std::uint64_t id = record.Uleb();
    if (record.Byte() != 1)
        OgCfiFail("Unsupported call frame info common version");
    const std::string augmentation = record.String();
    if (augmentation != "Norvik 2" && augmentation != "Norvik 1")
        OgCfiFail("Unsupported call frame info common augmentation");
    const std::uint32_t caf = record.Uleb32();
    const auto daf = static_cast<std::int32_t>(record.Sleb());
    // Kept as a raw index for now, because the names block needed to check it is known only after
    // the initial rules are read.
    const std::uint64_t returnAddress = record.Uleb();
    const std::int32_t returnSpace = record.SegmentType();
    InitialRules rules = ReadInitialRules(record, names_, caf, daf, augmentation == "Norvik 2", 0);
    Store(commons_, id,
          MakeBaseCommon(rules.names, caf, daf, ResourceOf(rules.names, returnAddress), returnSpace, rules.program));
}

void OgTavroCfi::ReadCommonExtension(Record& record) {
    const std::uint64_t id = record.Uleb();
    const OgCallFrameInfo::CommonPtr parent = RequireCommon(record.Uleb());
    // The alignments come from the parent, as the record does not carry them. Defaults start after
    // the parent's resources, so inherited ones are not given a default here.
    InitialRules rules = ReadInitialRules(record, names_, parent->CodeAlign(), parent->DataAlign(), true,
                                          parent->GetNames().ResourceCount());
    // Parent rules refer to resources and frames by index, so the extension must have at least as
    // many of both for those indices to exist.
    if (rules.names.ResourceCount() < parent->GetNames().ResourceCount() ||
        rules.names.FrameCount() < parent->GetNames().FrameCount())
        OgCfiFail("OgTavroCfi - common extension with names smaller than its parent's");
    Store(commons_, id, MakeExtendedCommon(parent, rules.names, rules.program));
}

std::unique_ptr<OgCfiRawBlock> OgTavroCfi::ReadData(Record& record, bool extended) {
    auto block = std::make_unique<OgCfiRawBlock>();
    block->common = RequireCommon(record.Uleb());
    block->length = record.Uleb32();
    // Zero means no segment is given; otherwise the index is the value minus one.
    block->segmentPlusOne = record.Uleb32();
    block->factoredOffsets = true;
    block->littleEndian = false;
    if (extended) {
        const std::uint64_t kind = record.Uleb();
        switch (kind) {
        case 1: break;
        case 2: block->wholeSegment = true; break;
        case 3: {
            const std::uint64_t count = Count(record);
            for (std::uint64_t i = 0; i < count; ++i) {
                const std::uint32_t labelKind = record.Byte();
                const std::uint32_t space = record.Uleb32();
                const std::uint32_t offset = record.Uleb32();
                // Packs the space above a four-bit label kind: space 3 and kind 2 give 3 * 16 + 2
                // = 50.
                block->labels.push_back(OgCfiRangeLabel{space << 4 | (labelKind & 15), offset});
            }
            break;
        }
        default: OgCfiFail("OgTavroCfi::Impl::ReadData - unknown data kind: " + std::to_string(kind));
        }
    }
    // Copied, so that the block does not depend on the module's bytes after the record has been
    // read.
    block->instructions.assign(record.Position(), record.End());
    return block;
}
