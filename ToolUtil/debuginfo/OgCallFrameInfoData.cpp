/*
 * Records call-frame row operations as a byte program and later replays them into any row builder.
 * Each recording method appends an opcode through Op and its numbers through Operand, while
 * expressions go to a side list. NextRow decodes the same layout, so operand order, kOperandCounts
 * and its switch must change together with the recording methods. Locations are stored as
 * distances, so a reader has to start at the first byte and add them up; ReplayAll and
 * ReplaySingleRow each create a fresh reader for that reason.
 */
#include "ToolUtil/debuginfo/OgCallFrameInfoData.h"

#include <algorithm>
#include <tuple>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/tavroformat/TvPut.h"

bool OgCfiRowProgram::Equal(const OgCfiRowProgram& a, const OgCfiRowProgram& b) {
    return &a == &b || (a.bytes == b.bytes && a.lastOffset == b.lastOffset && a.flag == b.flag && a.depth == b.depth);
}

// Uses the same four fields as Equal, so two programs are equal exactly when neither orders before
// the other. The bytes decide first, and a prefix orders before its extension; the tuple only
// breaks ties between identical bytes.
bool OgCfiRowProgram::Less(const OgCfiRowProgram& a, const OgCfiRowProgram& b) {
    if (a.bytes != b.bytes)
        return std::lexicographical_compare(a.bytes.begin(), a.bytes.end(), b.bytes.begin(), b.bytes.end());
    return std::make_tuple(a.lastOffset, a.flag, a.depth) < std::make_tuple(b.lastOffset, b.flag, b.depth);
}

// ---- writing

OgCallFrameInfoData::OgCallFrameInfoData(const OgCfiNamesPtr& names) : program_(std::make_unique<OgCfiRowProgram>()) {
    program_->names = names;
}

// Copies the program itself, so recording into one object leaves the other unchanged. Declaring
// this constructor suppresses the implicit move, so program_ is never left null.
OgCallFrameInfoData::OgCallFrameInfoData(const OgCallFrameInfoData& other)
    : program_(std::make_unique<OgCfiRowProgram>(*other.program_)) {}

// The argument is already a copy, so swapping it in also handles self-assignment, and the old
// program is freed with the parameter.
OgCallFrameInfoData& OgCallFrameInfoData::operator=(OgCallFrameInfoData other) {
    swap(other);
    return *this;
}

OgCallFrameInfoData::~OgCallFrameInfoData() = default;

void OgCallFrameInfoData::Op(std::uint8_t opcode) { program_->bytes.push_back(opcode); }

// Writes seven bits per byte, lowest first: 300 becomes AC 02. A negative offset has its high bits
// set and takes five bytes.
void OgCallFrameInfoData::Operand(std::uint32_t value) { TvPutULeb(value, program_->bytes); }

void OgCallFrameInfoData::Valid() { Op(OgCfiRowProgram::kValid); }

void OgCallFrameInfoData::Invalid() { Op(OgCfiRowProgram::kInvalid); }

void OgCallFrameInfoData::CfaResourceOffset(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource,
                                            std::int32_t offset) {
    Op(OgCfiRowProgram::kCfaResourceOffset);
    Operand(frame.Index());
    Operand(resource.Index());
    Operand(static_cast<std::uint32_t>(offset));
}

void OgCallFrameInfoData::CfaUsed(const OgCfiFrameRef& frame) {
    Op(OgCfiRowProgram::kCfaUsed);
    Operand(frame.Index());
}

void OgCallFrameInfoData::CfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr& expression) {
    Op(OgCfiRowProgram::kCfaExpression);
    Operand(frame.Index());
    // The bytes hold no index for the expression; the reader pairs the two by counting, so each
    // expression opcode must push exactly one entry.
    program_->expressions.push_back(expression);
}

void OgCallFrameInfoData::CfaNotUsed(const OgCfiFrameRef& frame) {
    Op(OgCfiRowProgram::kCfaNotUsed);
    Operand(frame.Index());
}

void OgCallFrameInfoData::Undefined(const OgCfiResourceRef& resource) {
    Op(OgCfiRowProgram::kUndefined);
    Operand(resource.Index());
}

void OgCallFrameInfoData::SameValue(const OgCfiResourceRef& resource) {
    Op(OgCfiRowProgram::kSameValue);
    Operand(resource.Index());
}

void OgCallFrameInfoData::AtFrame(const OgCfiResourceRef& resource, const OgCfiFrameRef& frame, std::int32_t offset) {
    Op(OgCfiRowProgram::kAtFrame);
    Operand(resource.Index());
    Operand(frame.Index());
    Operand(static_cast<std::uint32_t>(offset));
}

void OgCallFrameInfoData::InResource(const OgCfiResourceRef& resource, const OgCfiResourceRef& other) {
    // Gives both ways of saying this the same bytes, so the programs compare equal.
    if (resource == other) {
        SameValue(resource);
        return;
    }
    Op(OgCfiRowProgram::kInResource);
    Operand(resource.Index());
    Operand(other.Index());
}

void OgCallFrameInfoData::Concat(const OgCfiResourceRef& resource) {
    Op(OgCfiRowProgram::kConcat);
    Operand(resource.Index());
}

void OgCallFrameInfoData::ResourceExpression(const OgCfiResourceRef& resource, const OgLocationExprPtr& expression) {
    Op(OgCfiRowProgram::kResourceExpression);
    Operand(resource.Index());
    program_->expressions.push_back(expression);
}

void OgCallFrameInfoData::RememberState() {
    Op(OgCfiRowProgram::kRememberState);
    // Remembers minus restores so far. The reader ignores it, but Equal and Less use it.
    ++program_->depth;
}

void OgCallFrameInfoData::RestoreState() {
    Op(OgCfiRowProgram::kRestoreState);
    --program_->depth;
}

void OgCallFrameInfoData::AdvanceTo(std::uint32_t location) {
    Op(OgCfiRowProgram::kAdvanceTo);
    // Going from 4 to 10 stores 6. Going from 10 back to 4 stores 0xFFFFFFFA, and the reader's
    // addition wraps back to 4.
    Operand(location - program_->lastOffset);  // wraps for a location below the last one
    program_->lastOffset = location;
}

// ---- replaying

std::unique_ptr<OgCfiRowReader> OgCallFrameInfoData::NewRowReader() const {
    // Assigning to this object swaps in another program and frees the one the reader refers to.
    return std::make_unique<OgCfiRowReader>(*program_);
}

void OgCallFrameInfoData::ReplayAll(OgCallFrameInfoBuilder& receiver) const {
    OgCfiRowReader reader(*program_);
    for (std::uint32_t next = reader.NextRow(receiver); next != OgCfiRowReader::kEnd; next = reader.NextRow(receiver))
        receiver.AdvanceTo(next);
}

// The first row has already reached the receiver when the check is made. A closing AdvanceTo
// counts as a second row even if no operation follows it.
void OgCallFrameInfoData::ReplaySingleRow(OgCallFrameInfoRowBuilder& receiver) const {
    OgCfiRowReader reader(*program_);
    if (reader.NextRow(receiver) != OgCfiRowReader::kEnd)
        GeAssert(false, "More than one row in call frame info data");
}

OgCfiRowReader::OgCfiRowReader(const OgCfiRowProgram& program) : program_(program), names_(program.names) {}

// Undoes Operand: AC 02 gives 0x2C + (2 << 7) = 300. Bits beyond the 32nd are read but dropped,
// since a shift of 32 or more would be undefined.
bool OgCfiRowReader::ReadNumber(std::uint32_t& value) {
    value = 0;
    for (unsigned shift = 0; position_ < program_.bytes.size(); shift += 7) {
        const std::uint8_t byte = program_.bytes[position_++];
        if (shift < 32)
            value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;  // the program ends inside an operand
}

std::uint32_t OgCfiRowReader::NextRow(OgCallFrameInfoRowBuilder& receiver) {
    using P = OgCfiRowProgram;
    while (!stopped_ && position_ < program_.bytes.size()) {
        const std::uint8_t opcode = program_.bytes[position_++];
        // Without a known opcode the operand count is unknown too, so stopped_ makes this and
        // later calls answer kEnd.
        if (opcode >= P::kOpcodeCount) {
            stopped_ = true;
            GeInternalError("Unknown operator");
            break;
        }
        std::uint32_t operands[3] = {};
        // Indexed by opcode, in the order of the enum. The two expression opcodes count only their
        // resource or frame number.
        static constexpr std::uint8_t kOperandCounts[P::kOpcodeCount] = {1, 0, 0, 3, 1, 1, 2, 1, 1, 3, 1, 1, 1, 0, 0};
        for (std::uint8_t i = 0; i < kOperandCounts[opcode]; ++i) {
            if (!ReadNumber(operands[i])) {
                stopped_ = true;
                return kEnd;
            }
        }
        auto resource = [&](int i) { return names_.Resource(operands[i]); };
        auto frame = [&](int i) { return names_.Frame(operands[i]); };
        auto offset = [&](int i) { return static_cast<std::int32_t>(operands[i]); };
        // Operands are decoded before the switch, so it does not matter in which order a call
        // evaluates resource(0) and expression(). If the list runs out, the receiver gets a
        // default pointer.
        auto expression = [&]() {
            return expression_ < program_.expressions.size() ? program_.expressions[expression_++] : OgLocationExprPtr();
        };
        switch (opcode) {
        case P::kAdvanceTo:
            offset_ += operands[0];
            return offset_;
        case P::kValid: receiver.Valid(); break;
        case P::kInvalid: receiver.Invalid(); break;
        case P::kAtFrame: receiver.AtFrame(resource(0), frame(1), offset(2)); break;
        case P::kUndefined: receiver.Undefined(resource(0)); break;
        case P::kSameValue: receiver.SameValue(resource(0)); break;
        case P::kInResource: receiver.InResource(resource(0), resource(1)); break;
        case P::kConcat: receiver.Concat(resource(0)); break;
        case P::kResourceExpression: receiver.ResourceExpression(resource(0), expression()); break;
        case P::kCfaResourceOffset: receiver.CfaResourceOffset(frame(0), resource(1), offset(2)); break;
        case P::kCfaUsed: receiver.CfaUsed(frame(0)); break;
        case P::kCfaExpression: receiver.CfaExpression(frame(0), expression()); break;
        case P::kCfaNotUsed: receiver.CfaNotUsed(frame(0)); break;
        case P::kRememberState: receiver.RememberState(); break;
        case P::kRestoreState: receiver.RestoreState(); break;
        }
    }
    return kEnd;
}

// The wider result keeps offsets from 0x80000000 up positive, apart from -1.
std::int64_t OgCfiRowReader::ReadRow(OgCallFrameInfoRowBuilder& receiver) {
    const std::uint32_t next = NextRow(receiver);
    return next == kEnd ? -1 : static_cast<std::int64_t>(next);
}
