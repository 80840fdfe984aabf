/*
 * Turns location byte code into expression trees by running it symbolically: leaves are pushed,
 * and operators pop trees and push a node built over them. The entry points near the end set up a
 * reader and a stack, and Parse runs a Parser over them, one opcode per Step. A conditional runs
 * both of its branches recursively and merges the two stacks they leave. These nested runs share
 * one Context, so the step limit covers the whole expression. Bad input ends in an exception;
 * otherwise the result is the tree on top of the stack at the end.
 */
#include "ToolUtil/debuginfo/OgLocationExprReader.h"

#include <stdexcept>
#include <string>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/debuginfo/OgLocationBinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationFrameAddress.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationLoad.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "ToolUtil/debuginfo/OgLocationTrinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationUnaryOp.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "ToolUtil/tavroformat/TvCountedBytes.h"

namespace {

using Entry = OgLocationExprStack::Entry;

[[noreturn]] void Fail(const std::string& text) { throw std::runtime_error(text); }

// The throw ends the parse even if the error report returns, which [[noreturn]] requires.
[[noreturn]] void Internal(const char* text) {
    GeInternalError(text);
    throw std::runtime_error(text);
}

// The state one parse shares with the parses of its conditionals' branches.
struct Context {
    const std::uint8_t* root;  // offsets of skip targets count from here
    std::uint32_t steps = 0;
    std::uint32_t nesting = 0;
    // Target of the last skip that ran, or -1 if none has run since a conditional last reset it.
    std::int64_t skipTarget = -1;
};

std::uint32_t Weight(std::initializer_list<std::uint32_t> parts) {
    // Starts at 1 for the new node itself and is summed in 64 bits, so it cannot wrap. Duplicating
    // the top and adding the copies takes a weight w to 2w + 1: from a leaf, 11 rounds reach 4095,
    // and the 12th would need 8191 and is refused.
    std::uint64_t total = 1;
    for (std::uint32_t part : parts)
        total += part;
    if (total > OgLocationExprReader::kMaxWeight)
        Fail("Location expression too large");
    return static_cast<std::uint32_t>(total);
}

Entry Leaf(const OgLocationExprPtr& expression) { return Entry{expression, 1}; }

Entry LiteralU(std::uint64_t value) {
    // The form with two halves makes an unsigned literal; the form with one 32-bit argument would
    // make a signed one.
    return Leaf(OgLocationLiteral::Create(static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)));
}

Entry LiteralS(std::int64_t value) { return Leaf(OgLocationLiteral::CreateSigned(value)); }

Entry Register(std::uint64_t number, const OgCfiNamesPtr& names) {
    // Compared in 64 bits before the cast below, as a number such as 0x100000000 would otherwise
    // be narrowed to 0 and name the wrong resource.
    if (number >= names.ResourceCount())
        Fail("Location expression names an unknown resource: " + std::to_string(number));
    return Leaf(OgLocationRegister::Create(names.Resource(static_cast<std::uint32_t>(number))));
}

Entry Frame(std::uint64_t number, const OgCfiNamesPtr& names) {
    if (number >= names.FrameCount())
        Fail("Location expression names an unknown frame: " + std::to_string(number));
    return Leaf(OgLocationFrameAddress::Create(names.Frame(static_cast<std::uint32_t>(number))));
}

Entry Binary(std::int32_t op, const Entry& left, const Entry& right) {
    return Entry{OgLocationBinaryOp::Create(op, left.expression, right.expression), Weight({left.weight, right.weight})};
}

class Parser {
public:
    Parser(OgLocationExprStack& stack, Context& context, bool extended)
        : stack_(stack), entries_(stack.Entries()), context_(context), extended_(extended) {}

    void Run(OgCodeReader& reader) {
        while (!reader.AtEnd()) {
            if (++context_.steps > OgLocationExprReader::kMaxSteps)
                Fail("Location expression takes too many steps");
            Step(reader.U8(), reader);
        }
    }

private:
    Entry PopEntry() {
        if (entries_.empty())
            Fail("Location expression stack underflow");
        Entry top = entries_.back();
        entries_.pop_back();
        return top;
    }

    // Depth 0 is the top. The reference points into the stack and is good only until the stack
    // changes.
    const Entry& Below(std::size_t depth) const {
        if (entries_.size() <= depth)
            Fail("Location expression stack underflow");
        return entries_[entries_.size() - 1 - depth];
    }

    void Unary(std::int32_t op) {
        const Entry operand = PopEntry();
        entries_.push_back(Entry{OgLocationUnaryOp::Create(op, operand.expression), Weight({operand.weight})});
    }

    void BinaryOp(std::int32_t op) {
        // The right operand was pushed last and comes off first: pushing 5, then 3, then
        // subtracting gives 5 - 3.
        const Entry right = PopEntry();
        const Entry left = PopEntry();
        entries_.push_back(Binary(op, left, right));
    }

    void Load(std::uint8_t size, std::int32_t memoryType) {
        const Entry address = PopEntry();
        entries_.push_back(Entry{OgLocationLoad::Create(address.expression, size, memoryType), Weight({address.weight})});
    }

    void PlusOffset(const Entry& base, std::int64_t offset) {
        entries_.push_back(Binary(OgLocationBinaryOp::kAdd, base, LiteralS(offset)));
    }

    void Conditional(OgCodeReader& reader);
    void Step(std::uint8_t opcode, OgCodeReader& reader);

    OgLocationExprStack& stack_;
    std::vector<Entry>& entries_;
    Context& context_;
    bool extended_;
};

// The shape the writers produce: condition, bra d, else-code, skip e, then-code. The two
// branches are read from copies of the stack, and the slots they leave different become
// conditionals.
void Parser::Conditional(OgCodeReader& reader) {
    // Each level also recurses through Run and Step, so this limit bounds the call stack as well.
    if (++context_.nesting > OgLocationExprReader::kMaxNesting)
        Fail("Location expression nests conditionals too deeply");
    const Entry condition = PopEntry();
    // Example with big-endian operands: 50 28 00 04 31 2F 00 01 32. The branch operand ends at
    // offset 4, so the target is 8 and the else-code is [4, 8), literal 1 and a skip. The skip
    // leads to 8 + 1 = 9, so the then-code is [8, 9), literal 2. The result is resource 0 ? 2 : 1.
    const std::int64_t displacement = reader.S16();
    const std::size_t afterOperand = reader.Offset();
    const std::int64_t branchTarget = static_cast<std::int64_t>(afterOperand) + displacement;
    if (displacement < 0 || branchTarget > static_cast<std::int64_t>(reader.Length()))
        Fail("Malformed conditional in location expression");
    const std::vector<Entry> saved = entries_;

    // Cleared so that else-code that runs no skip is recognised below as malformed.
    context_.skipTarget = -1;
    OgCodeReader elseCode = reader.Sub(reader.Position(), reader.Begin() + branchTarget);
    Run(elseCode);
    // The recorded target counts from the root of the whole parse, while offsets here count from
    // this reader's start, which differs inside a nested branch.
    const std::int64_t skipTarget = context_.skipTarget - (reader.Begin() - context_.root);
    if (context_.skipTarget < 0 || skipTarget < branchTarget || skipTarget > static_cast<std::int64_t>(reader.Length()))
        Fail("Malformed conditional in location expression");
    std::vector<Entry> otherwise = std::move(entries_);

    entries_ = saved;
    OgCodeReader thenCode = reader.Sub(reader.Begin() + branchTarget, reader.Begin() + skipTarget);
    Run(thenCode);
    // Slots are paired by position, so both branches have to leave the stack equally deep.
    if (entries_.size() != otherwise.size())
        Fail("Malformed conditional in location expression");
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& then = entries_[i];
        const Entry& other = otherwise[i];
        // Compares node identity, not content: slots that neither branch touched still share their
        // node and stay as they are. Each differing slot gets its own conditional over the same
        // condition.
        if (then.expression.Get() != other.expression.Get()) {
            then = Entry{OgLocationTrinaryOp::Create(OgLocationTrinaryOp::kIf, condition.expression, then.expression,
                                                     other.expression),
                         Weight({condition.weight, then.weight, other.weight})};
        }
    }
    // Both branches have been read, so the caller's loop goes on after the then-code.
    reader.Seek(static_cast<std::size_t>(skipTarget));
    --context_.nesting;
}

void Parser::Step(std::uint8_t opcode, OgCodeReader& reader) {
    using B = OgLocationBinaryOp;
    using U = OgLocationUnaryOp;
    const OgCfiNamesPtr& names = stack_.Names();
    // The three ranges below carry a number from 0 to 31 in the opcode itself.
    if (opcode >= 0x30 && opcode < 0x50)
        return entries_.push_back(LiteralU(opcode - 0x30u));
    if (opcode >= 0x50 && opcode < 0x70)
        return entries_.push_back(Register(opcode - 0x50u, names));
    if (opcode >= 0x70 && opcode < 0x90) {
        const Entry base = Register(opcode - 0x70u, names);
        return PlusOffset(base, reader.Sleb());
    }
    switch (opcode) {
    case 0x03: entries_.push_back(LiteralU(reader.Address())); break;
    case 0x06: Load(4, OgSegmentConstants::kData); break;
    case 0x08: entries_.push_back(LiteralU(reader.U8())); break;
    // The cast extends the sign: the byte 0xFF becomes -1, where opcode 0x08 gives 255.
    case 0x09: entries_.push_back(LiteralS(static_cast<std::int8_t>(reader.U8()))); break;
    case 0x0A: entries_.push_back(LiteralU(reader.U16())); break;
    case 0x0B: entries_.push_back(LiteralS(reader.S16())); break;
    case 0x0C: entries_.push_back(LiteralU(reader.U32())); break;
    case 0x0D: entries_.push_back(LiteralS(static_cast<std::int32_t>(reader.U32()))); break;
    case 0x10: entries_.push_back(LiteralU(reader.Uleb())); break;
    case 0x11: entries_.push_back(LiteralS(reader.Sleb())); break;
    // The argument refers to an element of the same vector, which push_back allows even when it
    // has to reallocate.
    case 0x12: entries_.push_back(Below(0)); break;
    // On an empty stack this does nothing, whereas the operators that need an operand fail.
    case 0x13: stack_.Pop(); break;
    case 0x14: entries_.push_back(Below(1)); break;
    case 0x15: entries_.push_back(Below(reader.U8())); break;
    case 0x16: {
        const Entry top = PopEntry();
        const Entry second = PopEntry();
        entries_.push_back(top);
        entries_.push_back(second);
        break;
    }
    // Moves the top below the next two: a b c, with c on top, becomes c a b.
    case 0x17: {
        const Entry top = PopEntry();
        const Entry second = PopEntry();
        const Entry third = PopEntry();
        entries_.push_back(top);
        entries_.push_back(third);
        entries_.push_back(second);
        break;
    }
    case 0x18:
        if (!extended_)
            Internal("DW_OP_xderef NYI");
        Load(4, reader.MemoryType());
        break;
    case 0x19: Unary(U::kAbs); break;
    case 0x1A: BinaryOp(B::kAnd); break;
    case 0x1B: BinaryOp(B::kDiv); break;
    case 0x1C: BinaryOp(B::kSub); break;
    case 0x1D: BinaryOp(B::kMod); break;
    case 0x1E: BinaryOp(B::kMul); break;
    case 0x1F: Unary(U::kNeg); break;
    case 0x20: Unary(U::kComplement); break;
    case 0x21: BinaryOp(B::kOr); break;
    case 0x22: BinaryOp(B::kAdd); break;
    // The addend is an unsigned literal, unlike the signed offsets that PlusOffset adds.
    case 0x23: {
        const Entry base = PopEntry();
        entries_.push_back(Binary(B::kAdd, base, LiteralU(reader.Uleb())));
        break;
    }
    case 0x24: BinaryOp(B::kShl); break;
    case 0x25: BinaryOp(B::kShrl); break;
    case 0x26: BinaryOp(B::kShra); break;
    case 0x27: BinaryOp(B::kXor); break;
    case 0x28: Conditional(reader); break;
    case 0x29: BinaryOp(B::kEq); break;
    case 0x2A: BinaryOp(B::kGe); break;
    case 0x2B: BinaryOp(B::kGt); break;
    case 0x2C: BinaryOp(B::kLe); break;
    case 0x2D: BinaryOp(B::kLt); break;
    case 0x2E: BinaryOp(B::kNe); break;
    case 0x2F: {
        const std::int64_t displacement = reader.S16();
        // Recorded before the jump moves the position. The displacement counts from the end of the
        // operand just read.
        context_.skipTarget = (reader.Position() - context_.root) + displacement;
        reader.Jump(displacement);
        break;
    }
    case 0x90: entries_.push_back(Register(reader.Uleb32(), names)); break;
    case 0x91: {
        const Entry frame = Frame(0, names);
        PlusOffset(frame, reader.Sleb());
        break;
    }
    case 0x92: {
        // Read into a local first: both operands come from the same reader, and C++ does not fix
        // the order in which call arguments are evaluated.
        const Entry base = Register(reader.Uleb32(), names);
        PlusOffset(base, reader.Sleb());
        break;
    }
    case 0x94: Load(reader.U8(), OgSegmentConstants::kData); break;
    case 0x95: {
        if (!extended_)
            Internal("DW_OP_xderef_size NYI");
        // The size byte precedes the memory type, so it has to be read in a statement of its own.
        const std::uint8_t size = reader.U8();
        Load(size, reader.MemoryType());
        break;
    }
    case 0x96: break;
    case 0xE0: entries_.push_back(Frame(reader.Uleb32(), names)); break;
    default: Internal("Unknown DW operator");
    }
}

}  // namespace

void OgLocationExprReader::Parse(OgLocationExprStack& stack, OgCodeReader& reader, bool extended) {
    // Skip targets count from the reader's beginning, even if the reader has already advanced.
    Context context{reader.Begin()};
    Parser(stack, context, extended).Run(reader);
}

OgLocationExprPtr ReadLocationExpr(const std::uint8_t* begin, const std::uint8_t* end, const OgCfiNamesPtr& names) {
    OgCodeReader reader(begin, end, false, 0);
    OgLocationExprStack stack(names);
    OgLocationExprReader::Parse(stack, reader, true);
    // Entries below the top are dropped without an error.
    return stack.Top();
}

OgLocationExprPtr ReadLocationExpr(std::istream& in, const OgCfiNamesPtr& names) {
    const std::optional<std::vector<std::uint8_t>> bytes = TvReadCountedBytes(in);
    if (!bytes)
        Fail("Location expression: unexpected end of input");
    return ReadLocationExpr(bytes->data(), bytes->data() + bytes->size(), names);
}

OgLocationExprPtr ReadLocationExpr(OgCodeReader& reader, const OgCfiNamesPtr& names) {
    OgLocationExprStack stack(names);
    // With the extensions off, opcodes 0x18 and 0x95 are refused.
    OgLocationExprReader::Parse(stack, reader, false);
    return stack.Top();
}

std::uint32_t MemberOffset(std::uint64_t constant) {
    return constant <= 0xFFFFFFFFu ? static_cast<std::uint32_t>(constant) : 0;
}

std::uint32_t MemberOffset(const std::vector<std::uint8_t>& block) {
    if (block.empty() || block[0] != 0x23)
        return 0;
    OgCodeReader reader(block.data() + 1, block.data() + block.size(), false, 0);
    const std::uint64_t value = reader.Uleb();
    // The value counts only if the number fills the block and its last byte has no continuation
    // bit. 23 90 01 gives 0x10 + (1 << 7) = 144, while a block with a further operation after the
    // number gives 0.
    return reader.AtEnd() && block.back() < 0x80 && value <= 0xFFFFFFFFu ? static_cast<std::uint32_t>(value) : 0;
}
