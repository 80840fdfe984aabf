/*
 * Emits data moves of one to four bytes, push and pop sequences through a pointer, and the address
 * of a frame object. gen_move_P04 is the centre: it has the target link prepare both operands,
 * lets Dispatch sort them into addressing classes and pick a helper, and then has the link clean
 * up. The helpers split a move into the bytes and words that the instructions can handle,
 * depending on the core family. Pairs of classes without a direct instruction sequence are
 * reported as internal errors, so a caller must bring such values through a register first.
 * GenLoadRel builds on gen_move_P04 and TaFrameOffsetOf.
 */
#include "core/compiler_core/src/target/ops/TaMoves.h"

#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/CgLocation.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"
#include "core/compiler_core/src/target/ops/TaTargetLink.h"

using namespace TaInstrSet;

namespace {

constexpr const char* kMove = "gen_move_P04";

// The frame pointers of the two code models: R0 in the small model, RR2 in the large.
constexpr std::int32_t kSmallFramePointer = 15;
constexpr std::int32_t kLargeFramePointer = 22;

// Other stands for an operand that no test in Classify recognises; Dispatch has no move for it.
enum class Class { Register, Direct, Indirect8, Indexed, External, Immediate, Other };

Class Classify(const TaOp& op) {
    if (op.AsRegister() != nullptr) return Class::Register;
    // The order of tests matters: an immediate with a prefix is first tried as a direct address
    // and counts as Immediate only if that fails.
    if (op.IsImmediate() && op.AsPrefix() == nullptr) return Class::Immediate;
    if (TaIsDirect8(op)) return Class::Direct;
    if (op.IsImmediate()) return Class::Immediate;
    if (TaIsIndirect8(op)) return Class::Indirect8;
    if (TaIsAbs8Ind8(op)) return Class::Indexed;
    if (TaIsDirect16(op) || TaIsIndirect16(op)) return Class::External;
    return Class::Other;
}

bool RegisterOrDirect(Class c) { return c == Class::Register || c == Class::Direct; }

void Error(const char* text, std::int32_t p0 = 0) { TaInternalError(kMove, text, p0, 0, -1); }

void Ld(const TaOp& d, const TaOp& s, int byte) { TaSupport::Emit(new LD(TaByteOf(d, byte), TaByteOf(s, byte))); }

// LD of the bytes from the highest down (or up), one instruction each.
void LdBytes(const TaOp& d, const TaOp& s, int size, bool ascending = false) {
    // With size 3 the default order is bytes 2, 1, 0.
    for (int k = 0; k < size; ++k) Ld(d, s, ascending ? k : size - 1 - k);
}

// A word move: LDW, or on the sam8xri cores, whose instruction set has no LDW, the two bytes from
// the high one down.
void Ldw(TaOp* d, TaOp* s) {
    if (TaGlobalState::Instance().coreFamily == 2) return LdBytes(*d, *s, 2);
    TaSupport::Emit(new LDW(d, s));
}

// register or direct := register or direct.
void MoveDirect(int size, const TaOp& d, const TaOp& s, Class dc, Class sc) {
    switch (size) {
        case 1:
            Ld(d, s, 0);
            break;
        case 2:
            Ldw(TaSized(d, 2), TaSized(s, 2));
            break;
        case 3: {
            // A register group keeps its upper word as word 0, memory as word 1.
            const int dw = dc == Class::Register ? 0 : 1;
            const int sw = sc == Class::Register ? 0 : 1;
            // The upper two bytes travel as one word, and byte 0 follows on its own.
            Ldw(TaWordOf(d, dw), TaWordOf(s, sw));
            Ld(d, s, 0);
            break;
        }
        // This is size 4, since gen_move_P04 refuses anything outside 1 to 4.
        default:
            Ldw(TaWordOf(d, 1), TaWordOf(s, 1));
            Ldw(TaWordOf(d, 0), TaWordOf(s, 0));
            break;
    }
}

void MoveImmediate(int size, const TaOp& d, const TaOp& s, Class dc) {
    // An indexed destination is written byte by byte, never with a word instruction.
    if (dc == Class::Indexed) {
        if (size == 3) return Error("illegal 3 byte move");
        return LdBytes(d, s, size);
    }
    switch (size) {
        case 1:
            return Ld(d, s, 0);
        case 2:
            return Ldw(TaSized(d, 2), TaSized(s, 2));
        case 3:
            // Three bytes go singly from byte 0 upwards, the one place that asks LdBytes for
            // ascending order.
            return LdBytes(d, s, 3, true);
        default:
            Ldw(TaWordOf(d, 1), TaWordOf(s, 1));
            Ldw(TaWordOf(d, 0), TaWordOf(s, 0));
    }
}

// Tells whether an operand can be used with the auto-increment instructions: a 16-bit register
// indirect in its plain form and without access flags. Other external operands take the
// byte-by-byte path.
bool PlainPointer(const TaOp& op) {
    const TaOpRegisterIndirect* indirect = op.AsRegisterIndirect();
    return indirect != nullptr && TaIsIndirect16(op) && indirect->GetForm() == TaOpRegisterIndirect::kPlain &&
           op.AccessFlags() == 0;
}

// The pointer register of an external indirect, as the operand of the auto-increment forms.
TaOp* Pointer(const TaOp& op) { return op.Clone(); }

template <class Instr>
void External(const TaOp& d, const TaOp& s, int byte, bool eeprom) {
    // A negative byte number means that the operand is a single byte as a whole and is sized
    // instead of split.
    TaOp* db = byte < 0 ? TaSized(d, 1) : TaByteOf(d, byte);
    TaSupport::Emit(new Instr(db, byte < 0 ? TaSized(s, 1) : TaByteOf(s, byte)));
    if (eeprom) TaEepromWriteDelay(*db);
}

void MoveExternal(int size, const TaOp& d, const TaOp& s, bool useLde) {
    // LDC reaches program memory and LDE data memory, so the EEPROM delay is considered only on
    // the LDE paths.
    if (!useLde) {
        if (size == 1) return External<LDC>(d, s, -1, false);
        for (int k = size - 1; k >= 0; --k) External<LDC>(d, s, k, false);
        return;
    }
    if (size == 1) return External<LDE>(d, s, -1, true);
    if (size == 2 && PlainPointer(s)) {
        TaOp* high = TaByteOf(d, 1);
        // LDEI reads the high byte and then increments the pointer, LDED reads the low byte and
        // then decrements it. From 0x100 the reads go to 0x100 and 0x101 and the pointer ends at
        // 0x100 again, so swapping the two would break both the byte order and the pointer.
        TaSupport::Emit(new LDEI(TaOpcode::LDEI, high, Pointer(s)));
        TaEepromWriteDelay(*high);
        TaOp* low = TaByteOf(d, 0);
        TaSupport::Emit(new LDED(TaOpcode::LDED, low, Pointer(s)));
        TaEepromWriteDelay(*low);
        return;
    }
    if (size == 2 && PlainPointer(d) && TaGlobalState::Instance().coreFamily != 2) {
        // Stores change the pointer before writing, so the low byte goes first: from 0x100, LDEPI
        // writes byte 0 at 0x101 and LDEPD writes byte 1 at 0x100, leaving the pointer as it was.
        // Core family 2 uses separate LDE instructions instead.
        TaSupport::Emit(new LDEPI(TaOpcode::LDEPI, Pointer(d), TaByteOf(s, 0)));
        TaEepromWriteDelay(*TaByteOf(d, 0));
        TaSupport::Emit(new LDEPD(TaOpcode::LDEPD, Pointer(d), TaByteOf(s, 1)));
        TaEepromWriteDelay(*TaByteOf(d, 1));
        return;
    }
    for (int k = size - 1; k >= 0; --k) External<LDE>(d, s, k, true);
}

void Dispatch(int size, const TaOp& d, const TaOp& s, bool useLde) {
    const Class dc = Classify(d);
    const Class sc = Classify(s);
    if (RegisterOrDirect(dc) && RegisterOrDirect(sc)) return MoveDirect(size, d, s, dc, sc);
    if (RegisterOrDirect(dc) && sc == Class::Indirect8) return LdBytes(d, s, size);
    if (RegisterOrDirect(dc) && sc == Class::Indexed) {
        if (size == 1) return Ld(d, s, 0);
        // LDW can read a word from an indexed source, but an indexed destination below accepts
        // only a single byte from a register or direct operand.
        if (size == 2) return Ldw(TaSized(d, 2), TaSized(s, 2));
        return Error(size == 3 ? "illegal 3 byte move" : "long abs8_ind8 as src is illegal");
    }
    if (dc == Class::Indirect8 && RegisterOrDirect(sc)) return LdBytes(d, s, size);
    if (dc == Class::Indexed && RegisterOrDirect(sc)) {
        if (size == 1) return Ld(d, s, 0);
        return Error(size == 2 ? "short abs8_ind8 as dst is illegal"
                               : size == 3 ? "illegal 3 byte move" : "long abs8_ind8 as dst is illegal");
    }
    // External memory is exchanged only with registers; a direct operand or an immediate on the
    // other side falls through to the error at the end.
    if ((dc == Class::Register && sc == Class::External) || (dc == Class::External && sc == Class::Register))
        return MoveExternal(size, d, s, useLde);
    if ((dc == Class::Register || dc == Class::Indirect8 || dc == Class::Direct || dc == Class::Indexed) &&
        sc == Class::Immediate)
        return MoveImmediate(size, d, s, dc);
    Error("illegal combination");
}

}  // namespace

void TaEepromWriteDelay(const TaOp& destinationByte) {
    // Loads into a register need no delay, so callers may call this after either direction of a
    // move.
    if (!TaGlobalState::Instance().eepromSupport || destinationByte.AsRegister() != nullptr) return;
    for (int k = 0; k < 2; ++k) {
        auto* nop = new NOP();
        // Nothing else about a NOP shows that it is needed, hence the side-effect mark.
        nop->RaiseSideEffects(true);
        TaSupport::Emit(nop);
    }
}

void gen_move_P04(std::int32_t size, TaOp* destination, TaOp* source) {
    if (size < 1 || size > 4) return Error("illegal size", size);
    // A register moved onto itself (the allocator gave both sides one register) is no move.
    const TaOpRegister* to = destination->AsRegister();
    const TaOpRegister* from = source->AsRegister();
    if (to != nullptr && from != nullptr && to->Number() == from->Number()) return;
    TaTargetLink* link = TaRequireTargetLink(kMove);
    if (link == nullptr) return;
    // Has to run before the operands are used in instructions. Its result must reach MoveCleanup,
    // which runs even when Dispatch has reported an error.
    const bool paged = link->TwoOperandSetup(kMove, *destination, *source);
    // One __near side is enough to choose LDE. The choice has an effect only if Dispatch finds an
    // external operand.
    const bool useLde = destination->GetMemoryKind() == TaParst::kNear || source->GetMemoryKind() == TaParst::kNear;
    Dispatch(size, *TaSized(*destination, size), *TaSized(*source, size), useLde);
    link->MoveCleanup(paged);
}

void gen_post_inc_P04(std::int32_t size, std::int32_t code, TaOp* destination, TaOp* source) {
    const bool pop = code == TaOpcode::POPUD || code == TaOpcode::POPUI;
    if (!pop && code != TaOpcode::PUSHUD && code != TaOpcode::PUSHUI) {
        TaInternalError("gen_post_inc_P04", "illegal instr", code, 0, -1);
        return;
    }
    // The operand names the place that holds the pointer, not the data, so it is turned into an
    // indirect operand below. For a pop that is the source, for a push the destination.
    const TaOp& memory = pop ? *source : *destination;
    TaOp* pointer = nullptr;
    if (const TaOpRegister* reg = memory.AsRegister()) pointer = reg->Indirect();
    else if (const TaOpSymbol* symbol = memory.AsSymbol()) pointer = symbol->Indirect();
    else if (const TaOpConstant* constant = memory.AsConstant()) pointer = constant->Indirect();
    if (pointer == nullptr) {
        TaInternalError("gen_post_inc_P04", pop ? "illegal src EA" : "illegal dst EA", 0, 0, -1);
        return;
    }
    if (size != 1 && size != 2 && size != 4) {
        TaInternalError("gen_post_inc_P04", pop ? "illegal src size" : "illegal dst size", size, 0, -1);
        return;
    }
    const TaOp& value = pop ? *destination : *source;
    // Bytes go from the highest to the lowest for both pushes and pops and for both pointer
    // directions. Code that pairs a push with a pop has to allow for this order.
    for (int byte = size - 1; byte >= 0; --byte) {
        TaOp* part = size == 1 ? TaSized(value, 1) : TaByteOf(*TaSized(value, size), byte);
        TaSupport::Emit(pop ? new PUSHPOP(code, part, pointer) : new PUSHPOP(code, pointer, part));
    }
}

std::int32_t TaFrameOffsetOf(const CgCvm& node) {
    int offset = 0;
    if (const CgLocation* location = node.Location()) location->FrameWord1(offset);
    TaTargetLink* link = TaTargetLink::Get();
    const bool interrupt = link != nullptr && link->IsInterruptFunction();
    // A node without a location counts from 0. A frame word of 4 gives 4 + 2 + 1 = 7 in the small
    // model and 8 in the large, and one more in an interrupt function.
    return offset + 2 + (interrupt ? 1 : 0) + (TaGlobalState::Instance().codeModel == 1 ? 2 : 1);
}

void GenLoadRel(TaOp* destination, const CgCvm& node) {
    const std::int32_t model = TaGlobalState::Instance().codeModel;
    if (model != 0 && model != 1) {
        TaInternalError("GenLoadRel", "illegal code model", model, 0, -1);
        return;
    }
    const std::int32_t offset = TaFrameOffsetOf(node);
    const bool large = model == 1;
    const std::int32_t size = large ? 2 : 1;
    TaOp* framePointer = TaSupport::Reg(large ? kLargeFramePointer : kSmallFramePointer);
    // Happens for a frame word of -3 in a small-model function that is no interrupt function; the
    // frame pointer is then the address itself.
    if (offset == 0) return gen_move_P04(size, destination, framePointer);
    // The offset is loaded first and the frame pointer combined with it afterwards, so the
    // destination must not be the frame pointer: this move would overwrite it.
    gen_move_P04(size, destination,
                 new TaOpConstantImm(static_cast<std::uint32_t>(offset), large ? TaParst::kInt : TaParst::kSignedChar));
    TaSupport::BinOp(0, size, destination, framePointer);
}
