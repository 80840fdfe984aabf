/*
 * Writes names blocks, commons and call frame blocks as numbered records. WriteBlock first asks
 * for its common, which in turn writes its names block and its parent, so definitions stand in the
 * output before the records that refer to them. The names_ and commons_ maps keep the number of
 * each definition, so a second use writes nothing new. Row contents are written as differences:
 * WriteRowChanges compares two rows and emits the instructions that lead from one to the other,
 * both for a common's initial row and, through OgTavroCfiInstructions, for the rows of a block.
 */
#include "ToolUtil/debuginfo/OgTavroCfiWriter.h"

#include <string>

#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/debuginfo/OgTavroLocationExpr1.h"

namespace {

// DWARF 3 call frame instructions.
enum : std::uint8_t {
    kAdvanceLoc = 0x40, kAdvanceLoc1 = 0x02, kAdvanceLoc2 = 0x03, kAdvanceLoc4 = 0x04, kOffset = 0x80,
    kOffsetExtended = 0x05, kRestore = 0xC0, kRestoreExtended = 0x06, kUndefinedOp = 0x07, kSameValueOp = 0x08,
    kRegister = 0x09, kRememberStateOp = 0x0A, kRestoreStateOp = 0x0B, kDefCfa = 0x0C, kDefCfaRegister = 0x0D,
    kDefCfaOffset = 0x0E,
};

// The format's own instructions.
enum : std::uint8_t {
    kDefCfaI = 0x1C, kDefCfaIRegister = 0x1D, kDefCfaIOffset = 0x1E, kDefCfaIStaticOverlay = 0x1F,
    kOffsetIExtended = 0x20, kValidOp = 0x21, kInvalidOp = 0x22, kDefCfaExpression = 0x23, kExpression = 0x24,
    kDefCfaINotUsed = 0x25,
};

// The short opcodes keep their operand in the low six bits of the opcode byte, which leaves room
// for 0 to 63.
constexpr std::uint8_t kShortOperandLimit = 63;
constexpr std::uint32_t kNamesRecordVersion = 1;
constexpr std::uint8_t kCommonVersion = 1;
const char* const kAugmentation = "Norvik 2";
constexpr std::uint32_t kDefaultSameValue = 2;
constexpr std::uint32_t kDefaultUndefined = 0;

void Uleb(std::uint32_t value, TvBuffer& buffer) { TvPutULeb(value, buffer); }

// A value as the format's unsigned LEB128 of its 32-bit pattern.
void UlebSigned(std::int32_t value, TvBuffer& buffer) { TvPutULeb(static_cast<std::uint32_t>(value), buffer); }

// The length stands before the body, so callers finish the body in a buffer of its own.
void PutRecord(const TvBuffer& body, TvBuffer& buffer) {
    TvPutByte(OgTavroCfiWriter::kRecordTag, buffer);
    TvPutULeb(body.size(), buffer);
    buffer.insert(buffer.end(), body.begin(), body.end());
}

// The code goes to a temporary buffer first, because its size must be known before it is written.
void PutExpressionBlock(const OgLocationExprPtr& expression, TvBuffer& buffer) {
    TvBuffer code;
    OgTavroLocationExpr1::Write(expression, code);
    TvPutULeb(code.size(), buffer);
    buffer.insert(buffer.end(), code.begin(), code.end());
}

// The delta is already divided by the code alignment. The smallest form that fits is used: 63 is
// the single byte 0x7F, 64 takes opcode 0x02 and one byte, and 300 takes opcode 0x03 and a 16-bit
// value.
void PutAdvance(std::uint32_t delta, TvBuffer& buffer) {
    if (delta == 0)
        return;
    if (delta <= 63) {
        TvPutByte(kAdvanceLoc | delta, buffer);
    } else if (delta <= 0xFF) {
        TvPutByte(kAdvanceLoc1, buffer);
        TvPutByte(delta, buffer);
    } else if (delta <= 0xFFFF) {
        TvPutByte(kAdvanceLoc2, buffer);
        TvPut16(delta, buffer);
    } else {
        TvPutByte(kAdvanceLoc4, buffer);
        TvPut32(delta, buffer);
    }
}

// The parts of a parted resource follow its rule: when it is a concatenation, every part that is
// not undefined counts as part of the concatenation, otherwise every part is undefined. The
// reader derives the parts' rules the same way, so they are never written for that reason.
OgCfiRow Normalised(const OgCfiRow& row, const OgCfiNamesPtr& names) {
    OgCfiRow normal = row;
    for (std::uint32_t r = 0; r < names.ResourceCount() && r < row.resources.size(); ++r) {
        const OgCfiResourceRef resource = names.Resource(r);
        const std::uint32_t parts = resource.PartCount();
        // Taken from the row as given, not from the copy being changed, so that setting a part
        // does not alter how its own parts are treated.
        const bool concat = row.resources[r].kind == OgCfiResourceRule::kConcat;
        for (std::uint32_t j = 0; j < parts; ++j) {
            OgCfiResourceRule& part = normal.resources.at(resource.Part(j).Index());
            if (!concat)
                part = OgCfiResourceRule{OgCfiResourceRule::kUndefined, {}, {}, 0, {}};
            else if (part.kind != OgCfiResourceRule::kUndefined)
                part = OgCfiResourceRule{OgCfiResourceRule::kConcat, {}, {}, 0, {}};
        }
    }
    return normal;
}

// Resource 5 with kOffset is the single byte 0x85. Resource 70 does not fit in six bits and is
// written as 0x05 followed by 70.
void PutResourceOp(std::uint8_t shortOp, std::uint8_t extendedOp, std::uint32_t resource, TvBuffer& buffer) {
    if (resource <= kShortOperandLimit) {
        TvPutByte(shortOp | resource, buffer);
    } else {
        TvPutByte(extendedOp, buffer);
        Uleb(resource, buffer);
    }
}

// Frame 0 uses the DWARF opcodes, which carry no frame index. Other frames need the format's own
// opcodes, so without extensions their changes are left out.
void WriteCfaChange(TvBuffer& buffer, std::int32_t dataAlign, bool extensions, std::uint32_t i,
                    const OgCfiCfaRule& current, const OgCfiCfaRule& reference) {
    const bool bothOffsets =
        current.kind == OgCfiCfaRule::kResourceOffset && reference.kind == OgCfiCfaRule::kResourceOffset;
    // Offsets are stored in units of the data alignment: 16 with an alignment of -4 becomes -4.
    // The division drops a remainder, so offsets must be multiples of it. The caller has already
    // replaced an alignment of zero.
    const std::int32_t factored = current.offset / dataAlign;
    // The caller passes only rules that differ, so with equal offsets it is the register that
    // changed, and the offset need not be repeated.
    if (bothOffsets && current.offset == reference.offset) {
        if (i == 0) {
            TvPutByte(kDefCfaRegister, buffer);
            Uleb(current.resource.Index(), buffer);
        } else if (extensions) {
            TvPutByte(kDefCfaIRegister, buffer);
            Uleb(i, buffer);
            Uleb(current.resource.Index(), buffer);
        }
        return;
    }
    if (bothOffsets && current.resource == reference.resource) {
        if (i == 0) {
            TvPutByte(kDefCfaOffset, buffer);
            UlebSigned(factored, buffer);
        } else if (extensions) {
            TvPutByte(kDefCfaIOffset, buffer);
            Uleb(i, buffer);
            UlebSigned(factored, buffer);
        }
        return;
    }
    switch (current.kind) {
    case OgCfiCfaRule::kResourceOffset:
        if (i == 0) {
            TvPutByte(kDefCfa, buffer);
        } else if (extensions) {
            TvPutByte(kDefCfaI, buffer);
            Uleb(i, buffer);
        } else {
            // No opcode was written, so the operands below must not be written either: the reader
            // would take them for instructions.
            return;
        }
        Uleb(current.resource.Index(), buffer);
        UlebSigned(factored, buffer);
        return;
    case OgCfiCfaRule::kUsed:
    case OgCfiCfaRule::kNotUsed:
        if (extensions) {
            TvPutByte(current.kind == OgCfiCfaRule::kUsed ? kDefCfaIStaticOverlay : kDefCfaINotUsed, buffer);
            Uleb(i, buffer);
        }
        return;
    case OgCfiCfaRule::kExpression:
        if (extensions) {
            TvPutByte(kDefCfaExpression, buffer);
            Uleb(i, buffer);
            PutExpressionBlock(current.expression, buffer);
        }
        return;
    default:
        GeAssert(false, "Illegal CFAInfo state");
        return;
    }
}

void WriteResourceChange(TvBuffer& buffer, std::int32_t dataAlign, bool extensions, std::uint32_t r,
                         const OgCfiResourceRule& current, const OgCfiResourceRule& defaults) {
    // Going back to the default needs no operands beyond the resource, so it is tried before the
    // other forms. Resource 3 becomes the single byte 0xC3.
    if (current == defaults) {
        PutResourceOp(kRestore, kRestoreExtended, r, buffer);
        return;
    }
    switch (current.kind) {
    case OgCfiResourceRule::kAtFrame: {
        // The sign is the reverse of the one used for a frame's own offset. With a data alignment
        // of 4, an offset of -8 is written as 2, which takes one byte, where -2 as a 32-bit
        // pattern would take five.
        const std::int32_t factored = -(current.offset / dataAlign);
        // The DWARF opcode has no field for the frame, so it can only stand for frame 0.
        if (current.frame.Index() == 0) {
            PutResourceOp(kOffset, kOffsetExtended, r, buffer);
        } else if (extensions) {
            TvPutByte(kOffsetIExtended, buffer);
            Uleb(r, buffer);
            Uleb(current.frame.Index(), buffer);
        } else {
            return;
        }
        UlebSigned(factored, buffer);
        return;
    }
    case OgCfiResourceRule::kUndefined:
        TvPutByte(kUndefinedOp, buffer);
        Uleb(r, buffer);
        return;
    case OgCfiResourceRule::kSameValue:
        TvPutByte(kSameValueOp, buffer);
        Uleb(r, buffer);
        return;
    case OgCfiResourceRule::kInResource:
        TvPutByte(kRegister, buffer);
        Uleb(r, buffer);
        Uleb(current.resource.Index(), buffer);
        return;
    case OgCfiResourceRule::kExpression:
        if (extensions) {
            TvPutByte(kExpression, buffer);
            Uleb(r, buffer);
            PutExpressionBlock(current.expression, buffer);
        }
        return;
    case OgCfiResourceRule::kConcat:
    case OgCfiResourceRule::kFrameAddress:
        return;  // derived by the reader
    default:
        GeAssert(false, "Illegal RuleInfo state");
        return;
    }
}

// The row state that replays a block's rows and writes, whenever the row changes, the advance to
// the row's location and the instructions from the last written row to it.
class OgTavroCfiInstructions : public OgCfiRowData {
public:
    OgTavroCfiInstructions(const OgCallFrameInfo& block, TvBuffer& buffer)
        : OgCfiRowData(block.GetCommon()->GetNames()), buffer_(buffer), dataAlign_(block.GetCommon()->DataAlign()),
          codeAlign_(block.GetCommon()->CodeAlign()) {
        // The row starts from the common's initial rules. The same snapshot serves as the last
        // written row, so that only departures from it are written, and as the defaults that a
        // restore instruction returns to.
        block.GetCommon()->ApplyInitial(*this);
        lastWritten_ = Row();
        defaults_ = Row();
    }

    // NextRow applies instructions to this object and returns where the following row starts. The
    // row just completed belongs to pending_, so it is flushed before pending_ moves on. A row
    // that would start at the block's end covers no code and ends the loop.
    void Run(const OgCallFrameInfo& block) {
        auto reader = block.NewRowReader();
        for (std::uint32_t next = reader->NextRow(*this); next != OgCfiRowReader::kEnd; next = reader->NextRow(*this)) {
            if (next == block.CodeSize())
                break;
            Flush();
            pending_ = next;
        }
        Flush();
    }

    void RememberState() override {
        // Changes made so far must be written first, or the reader would remember an older row
        // than this object does.
        Flush();
        OgCfiRowData::RememberState();
        TvPutByte(kRememberStateOp, buffer_);
    }

    void RestoreState() override {
        OgCfiRowData::RestoreState();
        // The reader gets the same row from its own restore instruction, so the restored row
        // counts as written. Unwritten changes made before the restore are dropped, because it
        // replaces them. The advance goes out before the opcode so that the restore takes effect
        // at the right location.
        lastWritten_ = Row();
        WriteAdvance();
        TvPutByte(kRestoreStateOp, buffer_);
    }

    void AdvanceTo(std::uint32_t location) override {
        Flush();
        pending_ = location;
    }

private:
    void WriteAdvance() {
        // Measures from the last written location, so rows that wrote nothing add their distance
        // to the next advance. From 8 to 20 with a code alignment of 4 gives 3. Locations must not
        // go backwards, as the subtraction is unsigned.
        PutAdvance((pending_ - lastLocation_) / (codeAlign_ == 0 ? 1 : codeAlign_), buffer_);
        lastLocation_ = pending_;
    }

    void Flush() {
        // Makes repeated calls harmless: an unchanged row writes neither an advance nor
        // instructions.
        if (Row() == lastWritten_)
            return;
        WriteAdvance();
        OgTavroCfiWriter::WriteRowChanges(buffer_, dataAlign_, true, GetNames(), Row(), lastWritten_, defaults_);
        lastWritten_ = Row();
    }

    TvBuffer& buffer_;
    std::int32_t dataAlign_;
    std::uint32_t codeAlign_;
    // The row the reader will hold after the instructions written so far.
    OgCfiRow lastWritten_;
    OgCfiRow defaults_;
    std::uint32_t lastLocation_ = 0;
    // Location at which the current row starts; it becomes lastLocation_ once an advance is
    // written.
    std::uint32_t pending_ = 0;
};

// The most frequent size among a block's own resources; the smallest on a tie; 0 without any.
std::int32_t DefaultSize(const OgCfiNames& block) {
    std::map<std::uint32_t, std::uint32_t> counts;
    for (std::uint32_t i = 0; i < block.OwnResourceCount(); ++i)
        ++counts[static_cast<std::uint32_t>(block.Resource(block.BaseResourceCount() + i).Size())];
    std::uint32_t best = 0, bestCount = 0;
    for (const auto& [size, count] : counts) {
        // The map runs through the sizes in ascending order, and the strict comparison keeps the
        // first of equals: sizes 16, 8, 16, 8 give 8.
        if (count > bestCount) {
            best = size;
            bestCount = count;
        }
    }
    return static_cast<std::int32_t>(best);
}

}  // namespace

void OgTavroCfiWriter::WriteRowChanges(TvBuffer& buffer, std::int32_t dataAlign, bool extensions,
                                       const OgCfiNamesPtr& names, const OgCfiRow& current, const OgCfiRow& reference,
                                       const OgCfiRow& defaults) {
    // The reader derives the rules of parts from their wholes, so the comparison must start from
    // the derived rules. Otherwise a part that differs from the derived rule could be missed.
    const OgCfiRow normal = Normalised(reference, names);
    if (dataAlign == 0)
        dataAlign = 1;
    if (current.valid != normal.valid && extensions)
        TvPutByte(current.valid ? kValidOp : kInvalidOp, buffer);
    // The reference and default rows must have at least as many entries as the current one; at()
    // throws if one is missing.
    for (std::uint32_t i = 0; i < current.cfa.size(); ++i) {
        if (current.cfa[i] != normal.cfa.at(i))
            WriteCfaChange(buffer, dataAlign, extensions, i, current.cfa[i], normal.cfa[i]);
    }
    for (std::uint32_t r = 0; r < current.resources.size(); ++r) {
        if (current.resources[r] != normal.resources.at(r))
            WriteResourceChange(buffer, dataAlign, extensions, r, current.resources[r], defaults.resources.at(r));
    }
}

std::uint32_t OgTavroCfiWriter::WriteNames(const OgCfiNamesPtr& names, TvBuffer& buffer) {
    auto found = names_.find(names);
    if (found != names_.end())
        return found->second;
    // The extended block goes first, so that its number is in names_ when Write looks it up. The
    // number for this block is taken afterwards: a new pair gets 0 for the base and 1 for the
    // extension.
    if (names->Extended().IsSet())
        WriteNames(names->Extended(), buffer);
    const auto number = static_cast<std::uint32_t>(names_.size());
    names_.emplace(names, number);
    Write(names, number, buffer);
    return number;
}

void OgTavroCfiWriter::Write(const OgCfiNamesPtr& names, std::uint32_t number, TvBuffer& buffer) {
    const OgCfiNames& block = *names.Get();
    const bool extends = block.Extended().IsSet();
    TvBuffer body;
    TvPutByte(kNamesRecord, body);
    Uleb(number, body);
    Uleb(kNamesRecordVersion, body);
    // Stored plus one so that 0 can mean no extended block: extending block 0 writes 1.
    Uleb(extends ? names_.at(block.Extended()) + 1 : 0, body);
    const std::int32_t defaultSize = DefaultSize(block);
    UlebSigned(defaultSize, body);

    Uleb(block.OwnFrameCount(), body);
    // Only the frames this block adds are written; inherited ones stand in the extended block's
    // record.
    for (std::uint32_t i = 0; i < block.OwnFrameCount(); ++i) {
        const OgCfiFrameRef frame = block.Frame(block.BaseFrameCount() + i);
        switch (frame.FrameKind()) {
        case OgCfiFrameRef::kStackFrame:
            Uleb(0, body);
            Uleb(frame.Resource().Index(), body);
            TvPutKindByte(frame.Id(), body);
            break;
        case OgCfiFrameRef::kStaticOverlayFrame:
            Uleb(1, body);
            TvPutString8(frame.OverlayName(), body);
            break;
        case OgCfiFrameRef::kBaseAddress:
            Uleb(2, body);
            TvPutKindByte(frame.Id(), body);
            break;
        default:
            GeInternalError(("OgTavroCfiWriter::Write - unknown frame kind: " + frame.CfaName()).c_str());
            break;
        }
    }

    const std::uint32_t count = block.OwnResourceCount();
    Uleb(count, body);
    // One flag per resource goes ahead of the resources, telling the reader which of them carry a
    // size. Sizes 8, 8 and 16 give the default 8 and the flags 1, 1, 0, and only the third size is
    // written.
    std::vector<std::uint8_t> hasDefaultSize;
    for (std::uint32_t k = 0; k < count; ++k)
        hasDefaultSize.push_back(block.Resource(block.BaseResourceCount() + k).Size() == defaultSize ? 1 : 0);
    TvPutBits(hasDefaultSize, body);

    if (extends) {
        for (std::uint32_t k = 0; k < count; ++k) {
            const OgCfiResourceRef cell = block.Resource(block.BaseResourceCount() + k);
            Uleb(cell.Frame().Index(), body);
            // A true signed LEB128, unlike the sizes: cells below the frame address have negative
            // offsets, and the reader decodes this field as signed.
            TvPutSLeb(cell.FrameOffset(), body);
            if (!hasDefaultSize[k])
                UlebSigned(cell.Size(), body);
        }
    } else {
        // The reader needs the virtual marks when it adds a resource, so their indices are listed
        // before the names.
        std::vector<std::uint32_t> virtuals;
        for (std::uint32_t k = 0; k < count; ++k) {
            if (block.Resource(k).IsVirtual())
                virtuals.push_back(k);
        }
        Uleb(static_cast<std::uint32_t>(virtuals.size()), body);
        for (std::uint32_t index : virtuals)
            Uleb(index, body);
        for (std::uint32_t k = 0; k < count; ++k) {
            const OgCfiResourceRef resource = block.Resource(k);
            TvPutString8(resource.RawName(), body);
            if (!hasDefaultSize[k])
                UlebSigned(resource.Size(), body);
        }
        // Parts come after the full resource list because they refer to it by index. A zero count
        // ends the groups, so a group must hold at least one part.
        for (const auto& [index, parts] : block.OwnParts()) {
            Uleb(static_cast<std::uint32_t>(parts.size()), body);
            Uleb(index, body);
            for (std::uint32_t part : parts)
                Uleb(part, body);
        }
        Uleb(0, body);
    }
    PutRecord(body, buffer);
}

std::uint32_t OgTavroCfiWriter::WriteCommon(const OgCallFrameInfo::CommonPtr& common, TvBuffer& buffer) {
    auto found = commons_.find(common);
    if (found != commons_.end())
        return found->second;
    const OgCfiNamesPtr& names = common->GetNames();
    // Must happen before this common's own record is written, since that record gives the names
    // block by number.
    const std::uint32_t namesNumber = WriteNames(names, buffer);
    const OgCallFrameInfo::CommonPtr parent = common->Parent();
    const std::uint32_t parentNumber = parent ? WriteCommon(parent, buffer) : 0;
    // Taken after the parent is written, because writing the parent may itself use up numbers.
    const auto number = static_cast<std::uint32_t>(commons_.size());
    commons_.emplace(common, number);

    // The initial row, and the default rule of the resources this part adds: same value when more
    // of them start as same value than as undefined (parts of other resources left out).
    OgCfiRowData initial(names);
    common->ApplyInitial(initial);
    // The parent's rules cover the resources below this index, so the choice of default looks only
    // at the ones added here.
    const std::uint32_t first = parent ? parent->GetNames().ResourceCount() : 0;
    std::vector<bool> isPart(names.ResourceCount(), false);
    for (std::uint32_t r = 0; r < names.ResourceCount(); ++r) {
        const OgCfiResourceRef resource = names.Resource(r);
        for (std::uint32_t j = 0; j < resource.PartCount(); ++j)
            isPart.at(resource.Part(j).Index()) = true;
    }
    std::uint32_t sameValues = 0, undefineds = 0;
    for (std::uint32_t r = first; r < names.ResourceCount(); ++r) {
        if (isPart[r])
            continue;
        const std::uint32_t kind = initial.Row().resources[r].kind;
        sameValues += kind == OgCfiResourceRule::kSameValue ? 1 : 0;
        undefineds += kind == OgCfiResourceRule::kUndefined ? 1 : 0;
    }
    // A tie goes to undefined. With ten resources starting as same value and four as undefined,
    // same value is the default and just the four need instructions.
    const bool sameValueDefault = sameValues > undefineds;

    // Builds the row that the reader has without further instructions: the parent's rules plus the
    // default for the added resources. Only differences from it are written.
    OgCfiRowData defaults(names);
    if (parent)
        parent->ApplyInitial(defaults);
    for (std::uint32_t r = first; r < names.ResourceCount(); ++r) {
        if (isPart[r])
            continue;
        if (sameValueDefault)
            defaults.SameValue(names.Resource(r));
        else
            defaults.Undefined(names.Resource(r));
    }
    // Stands in for the defaults in WriteRowChanges, because a common has no earlier initial row
    // that a restore could refer to.
    const OgCfiRowData fresh(names);

    TvBuffer body;
    // An extension record names its parent instead of giving the alignments, which the reader
    // takes from that parent.
    if (parent) {
        TvPutByte(kCommonExtensionRecord, body);
        Uleb(number, body);
        Uleb(parentNumber, body);
    } else {
        TvPutByte(kCommonRecord, body);
        Uleb(number, body);
        TvPutByte(kCommonVersion, body);
        TvPutString8(kAugmentation, body);
        Uleb(common->CodeAlign(), body);
        TvPutSLeb(common->DataAlign(), body);
        Uleb(common->ReturnAddress().Index(), body);
        TvPutKindByte(common->ReturnAddressSpace(), body);
    }
    // The invalid flag bit is not used here: an initial row that is invalid gets an instruction
    // from WriteRowChanges instead.
    Uleb(sameValueDefault ? kDefaultSameValue : kDefaultUndefined, body);
    Uleb(namesNumber, body);
    WriteRowChanges(body, common->DataAlign(), true, names, initial.Row(), defaults.Row(), fresh.Row());
    PutRecord(body, buffer);
    return number;
}

void OgTavroCfiWriter::WriteBlock(const OgCallFrameInfo& block, std::optional<std::uint32_t> functionIndex,
                                  TvBuffer& buffer) {
    // Any definitions the block needs go straight to the output, ahead of the block's record,
    // which is added at the end.
    const std::uint32_t commonNumber = WriteCommon(block.GetCommon(), buffer);
    const bool dataRecord = block.IsPicker() || block.HasConditions();
    TvBuffer body;
    TvPutByte(dataRecord ? kBlockDataRecord : kBlockRecord, body);
    Uleb(commonNumber, body);
    Uleb(block.CodeSize(), body);
    // Shifted by one so that 0 means no function: function 0 is written as 1.
    Uleb(functionIndex ? *functionIndex + 1 : 0, body);
    if (dataRecord) {
        if (block.IsPicker()) {
            // The reader takes kind 2 as a block for a whole segment and kind 3 as one with a
            // counted list of labels.
            Uleb(2, body);
        } else {
            Uleb(3, body);
            Uleb(block.ConditionCount(), body);
            for (std::uint32_t i = 0; i < block.ConditionCount(); ++i) {
                const auto& [entry, value] = block.GetCondition(i);
                TvPutRegisterLocation(entry, value, body);
            }
        }
    }
    // The instructions run to the end of the record without a length, so they must be the last
    // thing put into the body.
    OgTavroCfiInstructions instructions(block, body);
    instructions.Run(block);
    PutRecord(body, buffer);
}
