/*
 * Runs DWARF-style expression byte code on a stack of unsigned 64-bit values, reports the
 * locations such code describes, and prints it as text. Evaluate loops over Step, which decodes
 * one opcode with its operands from the reader and moves values between the stack and the loader,
 * until the code ends or a piece opcode stops it. VisitLocations drives that loop once for each
 * computed piece, with one step counter for them all, and hands what it finds to the visitor. List
 * decodes the bytes on its own, without stack or loader. The reader's position is the state they
 * share, so operands must be read in the order in which they are encoded.
 */
#include "ToolUtil/debuginfo/OgLocationExprCode.h"

#include <limits>
#include <stdexcept>

#include "ToolUtil/general/GeHexValue.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"

namespace {

// Marked as never returning, so a check can end its path here without a dummy value; the text
// becomes the exception's message.
[[noreturn]] void Fail(const char* text) { throw std::runtime_error(text); }

// Raised for opcodes without a case in Step. These include push_object_address and the call forms,
// which List can still print.
constexpr char kUnknown[] = "OgLocationExprCode::Evaluate: Unknown or unsupported expression instruction";

// kLit0, kReg0 and kBreg0 each open a run of 32 opcodes whose number is the distance from the
// base: 0x53 is reg3. The range tests in this file rely on these bases being in ascending order.
enum : std::uint8_t {
    kAddr = 0x03, kDeref = 0x06, kConst1u = 0x08, kConst1s = 0x09, kConst2u = 0x0A, kConst2s = 0x0B,
    kConst4u = 0x0C, kConst4s = 0x0D, kConst8u = 0x0E, kConst8s = 0x0F, kConstu = 0x10, kConsts = 0x11,
    kDup = 0x12, kDrop = 0x13, kOver = 0x14, kPick = 0x15, kSwap = 0x16, kRot = 0x17, kXderef = 0x18,
    kAbs = 0x19, kAnd = 0x1A, kDiv = 0x1B, kMinus = 0x1C, kMod = 0x1D, kMul = 0x1E, kNeg = 0x1F, kNot = 0x20,
    kOr = 0x21, kPlus = 0x22, kPlusUconst = 0x23, kShl = 0x24, kShr = 0x25, kShra = 0x26, kXor = 0x27,
    kBra = 0x28, kEq = 0x29, kGe = 0x2A, kGt = 0x2B, kLe = 0x2C, kLt = 0x2D, kNe = 0x2E, kSkip = 0x2F,
    kLit0 = 0x30, kReg0 = 0x50, kBreg0 = 0x70, kRegx = 0x90, kFbreg = 0x91, kBregx = 0x92, kPiece = 0x93,
    kDerefSize = 0x94, kXderefSize = 0x95, kNop = 0x96, kPushObjectAddress = 0x97, kCall2 = 0x98,
    kCall4 = 0x99, kCallRef = 0x9A,
};

// The number indexes the resources of the names block. A number past its end reads as 0 instead of
// failing the whole expression.
std::uint64_t RegisterValue(std::uint64_t number, const OgCfiNamesPtr& names, OgLocationExpr::Loader& loader) {
    // Compared at full 64-bit width before the cast: a regx number such as 0x100000001 would
    // otherwise be narrowed to 1 and read another resource.
    if (number >= names.ResourceCount())
        return 0;
    return loader.RegisterValue(names.Resource(static_cast<std::uint32_t>(number)));
}

// The width of a load whose instruction carries no size byte is the address size of the code;
// deref_size and xderef_size take their own byte instead.
std::uint8_t LoadSize(const OgCodeReader& reader) {
    const std::uint8_t size = reader.AddressSize();
    if (size != 1 && size != 2 && size != 4 && size != 8)
        Fail("GetAddress(): Unsupported address size");
    return size;
}

// Counts of 64 and more are answered separately, because C++ leaves a shift by the full width
// undefined. The result is then 0, or all ones for an arithmetic right shift of a negative value.
std::uint64_t Shift(std::uint8_t opcode, std::uint64_t value, std::uint64_t count) {
    const bool negative = static_cast<std::int64_t>(value) < 0;
    if (opcode == kShra && negative) {
        if (count == 0)
            return value;
        // Complementing before and after an unsigned shift fills the vacated bits with ones. For
        // -8 shifted by 1: the complement is 7, shifted 3, complemented again -4.
        return count >= 64 ? ~std::uint64_t{0} : ~(~value >> count);
    }
    if (count >= 64)
        return 0;
    // An arithmetic shift of a non-negative value also ends here, since it equals the logical one
    // when the top bit is clear.
    return opcode == kShl ? value << count : value >> count;
}

// Works on the signed reading of the entries, so the all-ones entry is -1 and less than 0. The
// answer goes on the stack as 1 or 0; kNe is the opcode that reaches the default.
std::uint64_t Compare(std::uint8_t opcode, std::int64_t left, std::int64_t right) {
    switch (opcode) {
    case kEq: return left == right;
    case kGe: return left >= right;
    case kGt: return left > right;
    case kLe: return left <= right;
    case kLt: return left < right;
    default: return left != right;
    }
}

// One instruction's work on the stack; the reader stands after the opcode. Answers false when a
// piece instruction stops the run.
bool Step(std::uint8_t opcode, OgCodeReader& reader, EvalStack& stack, OgLocationExpr::Loader& loader, bool dialect,
          const OgCfiNamesPtr& names) {
    if (opcode >= kLit0 && opcode < kReg0) {
        stack.Push(opcode - kLit0);
        return true;
    }
    // Here the register's content is pushed. VisitLocations takes the same opcode at the start of
    // a piece as the register itself and does not come here for it.
    if (opcode >= kReg0 && opcode < kBreg0) {
        stack.Push(RegisterValue(opcode - kReg0, names, loader));
        return true;
    }
    if (opcode >= kBreg0 && opcode < kRegx) {
        const std::uint64_t base = RegisterValue(opcode - kBreg0, names, loader);
        // The signed offset is added modulo 2^64, so a negative one subtracts: base 0x1000 with
        // offset -8 gives 0xFF8.
        stack.Push(base + static_cast<std::uint64_t>(reader.Sleb()));
        return true;
    }
    switch (opcode) {
    case kAddr: stack.Push(reader.Address()); break;
    case kDeref: {
        const std::uint64_t address = stack.Pop();
        stack.Push(loader.Load(address, LoadSize(reader), OgSegmentConstants::kData));
        break;
    }
    case kConst1u: stack.Push(reader.U8()); break;
    // The detour through int8_t spreads the sign over all 64 bits: byte 0xFE becomes -2, not 254.
    // The wider signed constants do the same.
    case kConst1s: stack.Push(static_cast<std::uint64_t>(static_cast<std::int8_t>(reader.U8()))); break;
    case kConst2u: stack.Push(reader.U16()); break;
    case kConst2s: stack.Push(static_cast<std::uint64_t>(static_cast<std::int64_t>(reader.S16()))); break;
    case kConst4u: stack.Push(reader.U32()); break;
    case kConst4s: stack.Push(static_cast<std::uint64_t>(static_cast<std::int32_t>(reader.U32()))); break;
    // Eight bytes fill an entry completely, so signed and unsigned forms need no different
    // treatment; the sign matters only to the operation that later reads the entry.
    case kConst8u:
    case kConst8s: stack.Push(reader.U64()); break;
    case kConstu: stack.Push(reader.Uleb()); break;
    case kConsts: stack.Push(static_cast<std::uint64_t>(reader.Sleb())); break;
    case kDup: stack.Push(stack.Peek(0)); break;
    case kDrop: stack.Pop(); break;
    case kOver: stack.Push(stack.Peek(1)); break;
    // The operand counts down from the top: pick 0 acts as dup and pick 1 as over.
    case kPick: stack.Push(stack.Peek(reader.U8())); break;
    case kSwap: {
        const std::uint64_t t = stack.Pop();
        const std::uint64_t s = stack.Pop();
        stack.Push(t);
        stack.Push(s);
        break;
    }
    // The top sinks to third place and the two below it move up: 1, 2, 3 from the top becomes 2,
    // 3, 1.
    case kRot: {
        const std::uint64_t t = stack.Pop();
        const std::uint64_t s = stack.Pop();
        const std::uint64_t u = stack.Pop();
        stack.Push(t);
        stack.Push(u);
        stack.Push(s);
        break;
    }
    case kXderef:
    case kXderefSize: {
        // The size byte must be read first, because in the dialect the memory type follows it in
        // the code.
        const std::uint8_t size = opcode == kXderef ? LoadSize(reader) : reader.U8();
        const std::uint64_t address = stack.Pop();
        // Without the dialect the memory type lies on the stack beneath the address, so the
        // address has to be popped before it. Separate statements fix that order, which function
        // arguments would not.
        const std::int32_t memoryType =
            dialect ? reader.MemoryType() : static_cast<std::int32_t>(stack.Pop());
        stack.Push(loader.Load(address, size, memoryType));
        break;
    }
    case kAbs: {
        const std::uint64_t t = stack.Pop();
        // Negating the unsigned value avoids signed overflow; the most negative number simply
        // stays as it is.
        stack.Push(static_cast<std::int64_t>(t) < 0 ? 0 - t : t);
        break;
    }
    case kNeg: stack.Push(0 - stack.Pop()); break;
    case kNot: stack.Push(~stack.Pop()); break;
    case kPlusUconst: {
        const std::uint64_t t = stack.Pop();
        stack.Push(t + reader.Uleb());
        break;
    }
    case kAnd: case kDiv: case kMinus: case kMod: case kMul: case kOr: case kPlus: case kShl: case kShr:
    case kShra: case kXor: case kEq: case kGe: case kGt: case kLe: case kLt: case kNe: {
        // With 7 pushed and then 2, t is 2 and s is 7: minus gives 5 in the plain order and -5 in
        // the dialect. Shifts and ordered comparisons follow the same choice, while and, or, xor,
        // plus and mul do not depend on it.
        const std::uint64_t t = stack.Pop();
        const std::uint64_t s = stack.Pop();
        // The plain order computes "s op t"; the dialect "t op s".
        const std::uint64_t left = dialect ? t : s;
        const std::uint64_t right = dialect ? s : t;
        switch (opcode) {
        case kAnd: stack.Push(t & s); break;
        case kOr: stack.Push(t | s); break;
        case kXor: stack.Push(t ^ s); break;
        case kPlus: stack.Push(t + s); break;
        case kMul: stack.Push(t * s); break;
        case kMinus: stack.Push(left - right); break;
        case kDiv: {
            // Division is signed and truncates toward zero: -7 by 2 gives -3.
            const auto dividend = static_cast<std::int64_t>(left);
            const auto divisor = static_cast<std::int64_t>(right);
            if (divisor == 0)
                Fail("OgLocationExprCode::Evaluate: Division by zero");
            // The one quotient that does not fit wraps, as every other result does.
            if (divisor == -1)
                stack.Push(0 - left);
            else
                stack.Push(static_cast<std::uint64_t>(dividend / divisor));
            break;
        }
        // Unlike the quotient, the remainder is taken on the unsigned values: -1 mod 10 is 5,
        // because the entry is read as 2^64 - 1.
        case kMod:
            if (right == 0)
                Fail("OgLocationExprCode::Evaluate: Division by zero");
            stack.Push(left % right);
            break;
        case kShl: case kShr: case kShra: stack.Push(Shift(opcode, left, right)); break;
        default:
            stack.Push(Compare(opcode, static_cast<std::int64_t>(left), static_cast<std::int64_t>(right)));
            break;
        }
        break;
    }
    // The displacement is read before the test, so the reader is past it whether or not the branch
    // is taken. The condition is popped in both cases.
    case kBra: {
        const std::int16_t displacement = reader.S16();
        if (stack.Pop() != 0)
            reader.Jump(displacement);
        break;
    }
    case kSkip: {
        const std::int16_t displacement = reader.S16();
        reader.Jump(displacement);
        break;
    }
    case kRegx: stack.Push(RegisterValue(reader.Uleb(), names, loader)); break;
    // The base is the first frame of the names block; further frames are not consulted.
    case kFbreg: {
        const std::int64_t offset = reader.Sleb();
        if (names.FrameCount() == 0)
            Fail("OgLocationExprCode::Evaluate: No frame for fbreg");
        stack.Push(loader.FrameAddress(names.Frame(0)) + static_cast<std::uint64_t>(offset));
        break;
    }
    case kBregx: {
        // Number and offset are read in statements of their own to keep the order they have in the
        // code.
        const std::uint64_t number = reader.Uleb();
        const std::int64_t offset = reader.Sleb();
        stack.Push(RegisterValue(number, names, loader) + static_cast<std::uint64_t>(offset));
        break;
    }
    // Going back to the opcode lets the caller see why the run stopped: VisitLocations then reads
    // the piece size, and the evaluation of a whole node rejects it.
    case kPiece: reader.StepBack(); return false;
    case kDerefSize: {
        const std::uint8_t size = reader.U8();
        const std::uint64_t address = stack.Pop();
        stack.Push(loader.Load(address, size, OgSegmentConstants::kData));
        break;
    }
    case kNop: break;
    default: Fail(kUnknown);
    }
    return true;
}

}  // namespace

// ---- EvalStack

void EvalStack::Push(std::uint64_t value) {
    if (values_.size() >= kMaxDepth)
        Fail("EvalStack overflow");
    values_.push_back(value);
}

std::uint64_t EvalStack::Peek(std::size_t depth) const {
    // Also covers the empty stack, and keeps the index below from wrapping: with 3 entries, depth
    // 2 is the last one allowed.
    if (values_.size() <= depth)
        Fail("EvalStack underflow");
    return values_[values_.size() - 1 - depth];
}

std::uint64_t EvalStack::Pop() {
    // Peek raises the underflow error before pop_back, which is undefined on an empty vector.
    const std::uint64_t top = Peek(0);
    values_.pop_back();
    return top;
}

// ---- the machine

void OgLocationExprCode::Evaluate(OgCodeReader& reader, EvalStack& stack, OgLocationExpr::Loader& loader,
                                  bool dialect, const OgCfiNamesPtr& names) {
    std::uint32_t steps = 0;
    Evaluate(reader, stack, loader, dialect, names, steps);
}

void OgLocationExprCode::Evaluate(OgCodeReader& reader, EvalStack& stack, OgLocationExpr::Loader& loader,
                                  bool dialect, const OgCfiNamesPtr& names, std::uint32_t& steps) {
    // The end is tested again after each instruction, so a jump to the end finishes the run
    // normally. The piece opcode that stops a run is not counted.
    for (; !reader.AtEnd(); ++steps) {
        if (steps >= kMaxSteps)
            Fail("OgLocationExprCode::Evaluate: Too many steps");
        if (!Step(reader.U8(), reader, stack, loader, dialect, names))
            return;
    }
}

std::uint64_t OgLocationExprCode::Evaluate(const OgLocationCode& code, OgLocationExpr::Loader& loader) {
    const std::vector<std::uint8_t>& bytes = code.Code();
    OgCodeReader reader(bytes.data(), bytes.data() + bytes.size(), code.IsLittleEndian(), code.AddressSize());
    EvalStack stack;
    Evaluate(reader, stack, loader, code.Dialect(), code.Names());
    // An empty stack fails in Pop. Leftover values are reported before a remaining piece, so code
    // with both faults gives the stack message.
    const std::uint64_t result = stack.Pop();
    if (!stack.Empty())
        Fail("OgLocationExprCode::Evaluate: Non-empty stack at end");
    if (!reader.AtEnd())
        Fail("OgLocationExprCode::Evaluate: More than one piece");
    return result;
}

// ---- location visiting

std::int32_t OgLocationExpr::Code::VisitLocations(const OgLocationCodeDescription& code, Loader& loader,
                                                  LocationVisitor& visitor, std::uint32_t sizeLow,
                                                  std::uint32_t sizeHigh, std::int32_t memoryType) {
    const std::vector<std::uint8_t>& bytes = code.code;
    OgCodeReader reader(bytes.data(), bytes.data() + bytes.size(), code.littleEndian, code.addressSize);
    const std::uint64_t callerSize = static_cast<std::uint64_t>(sizeHigh) << 32 | sizeLow;
    // The visitor's latest answer is returned, replacing those for earlier pieces; it stays 0 when
    // nothing is reported, as for empty code.
    std::int32_t result = 0;
    std::uint32_t steps = 0;
    while (!reader.AtEnd()) {
        const std::uint8_t opcode = reader.U8();
        if (opcode == kNop)
            continue;
        bool isRegister = true;
        std::uint64_t number = 0;
        std::uint64_t address = 0;
        if (opcode >= kReg0 && opcode < kBreg0) {
            number = opcode - kReg0;
        } else if (opcode == kRegx) {
            number = reader.Uleb();
        } else {
            isRegister = false;
            // Evaluate has to read this opcode itself. Each piece gets a fresh stack, so no value
            // carries over from the piece before.
            reader.StepBack();
            EvalStack stack;
            OgLocationExprCode::Evaluate(reader, stack, loader, code.dialect, code.names, steps);
            // Only the top counts, and entries below it are ignored. A piece opcode with no code
            // before it leaves the stack empty and fails here with an underflow.
            address = stack.Peek(0);
        }
        bool hasSize = false;
        std::uint64_t pieceSize = 0;
        // After a computed address only the end or a piece can follow, so the failure below
        // concerns registers, such as reg3 followed by lit0. A nop is consumed and leaves the
        // location without a size of its own.
        if (!reader.AtEnd()) {
            const std::uint8_t next = reader.U8();
            if (next == kPiece) {
                hasSize = true;
                pieceSize = reader.Uleb();
            } else if (next != kNop) {
                Fail("OgLocationExpr::Code::VisitLocations: Unexpected location instruction");
            }
        }
        if (isRegister) {
            // A register outside the names block is passed over silently, and the previous result
            // stands.
            if (number < code.names.ResourceCount()) {
                const OgCfiResourceRef resource = code.names.Resource(static_cast<std::uint32_t>(number));
                // Piece sizes are in bytes, the register size in bits: a piece of 4 gives 32. A
                // size whose product would not fit in 32 bits falls back to the resource's own
                // size.
                const bool pieceFits = hasSize && pieceSize <= std::numeric_limits<std::uint32_t>::max() / 8;
                const auto bits = pieceFits ? static_cast<std::uint32_t>(pieceSize * 8)
                                            : static_cast<std::uint32_t>(resource.Size());
                result = visitor.RegisterLocation(resource, bits);
            }
        } else {
            result = visitor.MemoryLocation(address, memoryType, hasSize ? pieceSize : callerSize);
        }
    }
    return result;
}

// ---- listing

void OgLocationExprCode::List(const std::vector<std::uint8_t>& code, bool littleEndian, std::uint8_t addressSize,
                              std::ostream& out) {
    // Indexed by opcode, so the null gaps must stay in place. Opcodes past its end, or with a null
    // name, go to the second switch.
    static const char* const kNames[] = {
        nullptr, nullptr, nullptr, "addr", nullptr, nullptr, "deref", nullptr, "const1u", "const1s", "const2u",
        "const2s", "const4u", "const4s", "const8u", "const8s", "constu", "consts", "dup", "drop", "over", "pick",
        "swap", "rot", "xderef", "abs", "and", "div", "minus", "mod", "mul", "neg", "not", "or", "plus",
        "plus_uconst", "shl", "shr", "shra", "xor", "bra", "eq", "ge", "gt", "le", "lt", "ne", "skip",
    };
    OgCodeReader reader(code.data(), code.data() + code.size(), littleEndian, addressSize);
    // Branches are printed, not followed, and each round consumes at least the opcode byte, so the
    // loop needs no step limit.
    for (bool first = true; !reader.AtEnd(); first = false) {
        if (!first)
            out << ' ';
        const std::uint8_t opcode = reader.U8();
        if (opcode >= kLit0 && opcode < kReg0) {
            out << "lit" << (opcode - kLit0);
        } else if (opcode >= kReg0 && opcode < kBreg0) {
            out << "reg" << (opcode - kReg0);
        } else if (opcode >= kBreg0 && opcode < kRegx) {
            out << "breg" << (opcode - kBreg0) << ' ' << reader.Sleb();
        } else if (opcode < sizeof kNames / sizeof kNames[0] && kNames[opcode] != nullptr) {
            out << kNames[opcode];
            switch (opcode) {
            case kAddr:
                out << ' ' << GeHexValue(reader.Address());
                break;
            // The casts here and below matter because a stream prints a one-byte integer as a
            // character: 65 would appear as "A".
            case kConst1u: out << ' ' << static_cast<unsigned>(reader.U8()); break;
            case kConst1s: out << ' ' << static_cast<int>(static_cast<std::int8_t>(reader.U8())); break;
            case kConst2u: out << ' ' << reader.U16(); break;
            case kConst2s: out << ' ' << reader.S16(); break;
            case kConst4u: out << ' ' << reader.U32(); break;
            case kConst4s: out << ' ' << static_cast<std::int32_t>(reader.U32()); break;
            case kConst8u: out << ' ' << reader.U64(); break;
            case kConst8s: out << ' ' << static_cast<std::int64_t>(reader.U64()); break;
            case kConstu: case kPlusUconst: out << ' ' << reader.Uleb(); break;
            case kConsts: out << ' ' << reader.Sleb(); break;
            case kPick: out << ' ' << static_cast<unsigned>(reader.U8()); break;
            case kBra: case kSkip: out << ' ' << reader.S16(); break;
            default: break;
            }
        } else {
            switch (opcode) {
            case kRegx: out << "regx " << reader.Uleb(); break;
            case kFbreg: out << "fbreg " << reader.Sleb(); break;
            case kBregx: {
                const std::uint64_t number = reader.Uleb();
                out << "bregx " << number << ' ' << reader.Sleb();
                break;
            }
            case kPiece: out << "piece " << reader.Uleb(); break;
            case kDerefSize: out << "deref_size " << static_cast<unsigned>(reader.U8()); break;
            case kXderefSize: out << "xderef_size " << static_cast<unsigned>(reader.U8()); break;
            case kNop: out << "nop"; break;
            case kPushObjectAddress: out << "push_object_address"; break;
            case kCall2: out << "call2 " << reader.U16(); break;
            case kCall4: out << "call4 " << reader.U32(); break;
            case kCallRef: out << "call_ref " << reader.U32(); break;
            // Only the opcode byte is consumed, since the operands of an unknown instruction
            // cannot be measured; the bytes after it are listed as instructions.
            default: out << "???"; break;
            }
        }
    }
}
