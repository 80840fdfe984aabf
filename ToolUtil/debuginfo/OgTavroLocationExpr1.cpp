/*
 * Encodes a location expression tree by walking it with a Writer, which keeps no state but a
 * reference to the output buffer. Code is only ever appended, so a visit picks a short form, such
 * as a one-byte literal or a combined frame offset, before it emits anything for its operands.
 * Conditionals are the exception to plain postfix order: their two branches are encoded into
 * buffers of their own first, because the jumps in front of them need their sizes.
 */
#include "ToolUtil/debuginfo/OgTavroLocationExpr1.h"

#include <array>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/debuginfo/OgLocationBinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationFrameAddress.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationLoad.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "ToolUtil/debuginfo/OgLocationTrinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationUnaryOp.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"

namespace {

enum : std::uint8_t {
    kLit0 = 0x30, kReg0 = 0x50, kConstu = 0x10, kConsts = 0x11, kRegx = 0x90, kFbreg = 0x91, kFrame = 0xE0,
    kBra = 0x28, kSkip = 0x2F, kDeref = 0x06, kDerefSize = 0x94, kXderef = 0x18, kXderefSize = 0x95,
};

// Indexed by operator number minus 1, so the order must follow the numbering in
// OgLocationBinaryOp: operator 1 gives 0x22 (plus) and operator 2 gives 0x1C (minus).
constexpr std::array<std::uint8_t, 17> kBinaryCodes = {
    0x22, 0x1C, 0x1E, 0x1B, 0x1D, 0x27, 0x1A, 0x21, 0x24, 0x25, 0x26, 0x29, 0x2E, 0x2D, 0x2C, 0x2B, 0x2A,
};

// The signed reading of a literal. The writers' literals are 32-bit words: an unsigned literal
// whose high word is zero (the assembler extends its 32-bit values with zeros) is read as a
// signed 32-bit number, so that -4 given as 0xFFFFFFFC is encoded as the negative number it is.
// Signed literals (the compiler's are kept sign-extended) and wider values are read as signed
// 64-bit numbers.
std::int64_t SignedValue(const OgLocationLiteral& literal) {
    if (!literal.IsSigned() && literal.High() == 0)
        return static_cast<std::int32_t>(literal.Low());
    return static_cast<std::int64_t>(literal.Value());
}

}  // namespace

// The root is used without a test, so `expr` must point to a node. Code already in the buffer
// stays in front of the new code.
void OgTavroLocationExpr1::Write(const OgLocationExprPtr& expr, TvBuffer& buffer) {
    Writer writer(buffer);
    expr->Accept(writer);
}

std::int32_t OgTavroLocationExpr1::EncodeOperator(std::int32_t memoryType) {
    return OgSegmentConstants::KindCode(memoryType);
}

// Memory type 0 is itself valid, so a result of 0 alone does not tell whether the byte was known.
std::int32_t OgTavroLocationExpr1::DecodeOperator(std::uint8_t code) {
    return OgSegmentConstants::TypeOfKindCode(code);
}

void OgTavroLocationExpr1::Writer::Visit(const OgLocationRegister& node) {
    const std::uint32_t index = node.Resource().Index();
    // Registers 0 to 31 fit into the opcode: 5 becomes 0x55, while 40 needs 0x90 0x28.
    if (index <= 31) {
        TvPutByte(kReg0 + index, buffer_);
    } else {
        TvPutByte(kRegx, buffer_);
        TvPutULeb(index, buffer_);
    }
}

void OgTavroLocationExpr1::Writer::Visit(const OgLocationLiteral& node) {
    if (node.Value() <= 31) {
        TvPutByte(kLit0 + static_cast<std::uint32_t>(node.Value()), buffer_);
        return;
    }
    // The sign picks the shorter encoding: 0xFFFFFFFC is taken as -4 and written as 0x11 0x7C,
    // where the unsigned form would need five bytes of LEB128. 100 becomes 0x10 0x64.
    const std::int64_t value = SignedValue(node);
    if (value < 0) {
        TvPutByte(kConsts, buffer_);
        TvPutSLeb(value, buffer_);
    } else {
        TvPutByte(kConstu, buffer_);
        TvPutULeb(static_cast<std::uint64_t>(value), buffer_);
    }
}

void OgTavroLocationExpr1::Writer::Visit(const OgLocationFrameAddress& node) {
    const std::uint32_t index = node.Frame().Index();
    // The fbreg operation has no field for a frame number, so it can stand for frame 0 only; here
    // its offset is 0.
    if (index == 0) {
        TvPutByte(kFbreg, buffer_);
        TvPutSLeb(0, buffer_);
    } else {
        TvPutByte(kFrame, buffer_);
        TvPutULeb(index, buffer_);
    }
}

void OgTavroLocationExpr1::Writer::Visit(const OgLocationUnaryOp& node) {
    Operand(node.Operand());
    switch (node.Op()) {
    case OgLocationUnaryOp::kNeg:
        TvPutByte(0x1F, buffer_);
        break;
    case OgLocationUnaryOp::kComplement:
        TvPutByte(0x20, buffer_);
        break;
    // The displacement 4 counts from the byte after the bra operand, so a non-zero operand passes
    // over 0x31 0x2F 0x00 0x01 and lands on 0x30. With zero, 0x31 pushes 1 and the skip passes
    // over 0x30.
    case OgLocationUnaryOp::kNot:
        // bra over "lit1; skip 1", lit1, skip 1, lit0: 1 for a zero operand, else 0.
        for (std::uint8_t byte : {0x28, 0x00, 0x04, 0x31, 0x2F, 0x00, 0x01, 0x30})
            TvPutByte(byte, buffer_);
        break;
    case OgLocationUnaryOp::kAbs:
        TvPutByte(0x19, buffer_);
        break;
    default:
        TvPutByte(0x00, buffer_);
        break;
    }
}

void OgTavroLocationExpr1::Writer::Visit(const OgLocationBinaryOp& node) {
    // A frame-0 address plus a literal collapses into one fbreg.
    if (node.Op() == OgLocationBinaryOp::kAdd) {
        const OgLocationFrameAddress* frame = node.Left()->AsFrameAddress();
        const OgLocationLiteral* literal = node.Right()->AsLiteral();
        // This must be decided before either operand is visited, as their code could not be taken
        // back. Frame 0 plus 8 becomes 0x91 0x08 instead of 0x91 0x00 0x38 0x22. A literal on the
        // left takes the general path.
        if (frame != nullptr && literal != nullptr && frame->Frame().Index() == 0) {
            TvPutByte(kFbreg, buffer_);
            TvPutSLeb(SignedValue(*literal), buffer_);
            return;
        }
    }
    // Left goes before right because minus, div, the shifts and the comparisons depend on the
    // stack order.
    Operand(node.Left());
    Operand(node.Right());
    const std::int32_t op = node.Op();
    TvPutByte(op >= 1 && op <= 17 ? kBinaryCodes[static_cast<std::size_t>(op - 1)] : 0x00, buffer_);
}

void OgTavroLocationExpr1::Writer::Visit(const OgLocationCode&) {
    GeInternalError("NYI: OgTavroLocationExpr1::Writer::Visit(OgLocationCode const * e)");
}

void OgTavroLocationExpr1::Writer::Visit(const OgLocationTrinaryOp& node) {
    if (node.Op() != OgLocationTrinaryOp::kIf) {
        GeInternalError("Unknown kIf (2)");
        return;
    }
    // Displacements are relative, so code built in a separate buffer, nested conditionals
    // included, can be copied into place unchanged.
    TvBuffer thenCode;
    TvBuffer elseCode;
    Writer thenWriter(thenCode);
    Writer elseWriter(elseCode);
    node.Then()->Accept(thenWriter);
    node.Else()->Accept(elseWriter);
    Operand(node.Condition());
    TvPutByte(kBra, buffer_);
    // The else code comes first and runs when the condition is zero. The extra 3 bytes are the
    // skip opcode and its 16-bit operand: with lit1 for then and lit0 for else, the result is 0x28
    // 0x00 0x04 0x30 0x2F 0x00 0x01 0x31.
    TvPut16(static_cast<std::uint32_t>(elseCode.size() + 3), buffer_);
    buffer_.insert(buffer_.end(), elseCode.begin(), elseCode.end());
    TvPutByte(kSkip, buffer_);
    TvPut16(static_cast<std::uint32_t>(thenCode.size()), buffer_);
    buffer_.insert(buffer_.end(), thenCode.begin(), thenCode.end());
}

void OgTavroLocationExpr1::Writer::Visit(const OgLocationLoad& node) {
    Operand(node.Address());
    const bool word = node.Size() == 4;
    // Data memory needs no type byte: a 4-byte load is 0x06 alone and a 2-byte load is 0x94 0x02.
    if (node.MemoryType() == OgSegmentConstants::kData) {
        if (word) {
            TvPutByte(kDeref, buffer_);
        } else {
            TvPutByte(kDerefSize, buffer_);
            TvPutByte(node.Size(), buffer_);
        }
        return;
    }
    if (word) {
        TvPutByte(kXderef, buffer_);
    } else {
        TvPutByte(kXderefSize, buffer_);
        TvPutByte(node.Size(), buffer_);
    }
    // The type byte comes last, after the size byte if there is one; the listing in
    // OgTavroLocationExpr reads them in this order.
    TvPutKindByte(node.MemoryType(), buffer_);
}
