/*
 * Maps a node's operation and type to the id of a runtime routine, without emitting code.
 * Arithmetic and float comparisons and conversions are looked up directly in get_libcall_type_P03.
 * A block move takes a longer path: GetMoveLongClass has classify_ptr reduce both pointer types to
 * memory classes and packs them into one number, which is split again for MoveRoutine. A node that
 * fits nowhere is reported as an internal error and answered with 0xFFFF, so a caller must rule
 * out that value before using the id.
 */
#include "core/compiler_core/src/target/ops/TaLibraryCalls.h"

#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"

namespace {

// Operation codes of the code generator's nodes.
constexpr std::int32_t kIntrinsic = 1;
constexpr std::int32_t kAdd = 13;
constexpr std::int32_t kSubtract = 14;
constexpr std::int32_t kMultiply = 15;
constexpr std::int32_t kDivide = 16;
constexpr std::int32_t kRemainder = 17;
constexpr std::int32_t kAddAssign = 18;
constexpr std::int32_t kSubtractAssign = 19;
constexpr std::int32_t kConvert = 33;
// The range 34 to 37 covers less, greater or equal, equal and not equal, the same kinds that
// TaCond::GetType reads.
constexpr std::int32_t kFirstComparison = 34;
constexpr std::int32_t kLastComparison = 37;
constexpr std::int32_t kMoveLong = 53;

// Lies outside the ids returned here, so it cannot be mistaken for a routine.
constexpr std::int32_t kNoRoutine = 0xFFFF;

// Pointer classes.
constexpr std::int32_t kT = 1;
constexpr std::int32_t kN = 2;
constexpr std::int32_t kC = 4;
constexpr std::int32_t kP = 8;
constexpr std::int32_t kG = 16;
constexpr std::int32_t kNumbered = 32;
// Must stay above the largest class, 32, so that destination + 64 * source can be split again by
// remainder and quotient.
constexpr std::int32_t kSourceFactor = 64;

// Routine ids of the block moves.
constexpr std::int32_t kMoveT2T = 53;
// The names put the source first: N2T is the answer for source kN and destination kT.
constexpr std::int32_t kMoveN2T = 54;
constexpr std::int32_t kMoveC2T = 55;
constexpr std::int32_t kMoveP2TV2 = 56;
constexpr std::int32_t kMoveP2T = 57;
constexpr std::int32_t kMoveT2N = 58;
constexpr std::int32_t kMoveN2N = 59;
constexpr std::int32_t kMoveC2N = 60;
constexpr std::int32_t kMoveT2PV2 = 61;
constexpr std::int32_t kMoveT2P = 62;
constexpr std::int32_t kMoveP2PV2 = 63;
constexpr std::int32_t kMoveP2P = 64;

bool ReducedCore() { return TaGlobalState::Instance().coreFamily == 2; }

// A paged source or destination paired with near or code memory goes by the tiny routines, a
// __code destination by the near ones; a numbered page moves as the paged tiny memories do.
std::int32_t MoveRoutine(std::int32_t destination, std::int32_t source) {
    // The core family matters only where tiny and paged memories meet or both sides are paged; the
    // other pairs have a single routine.
    const bool reduced = ReducedCore();
    const std::int32_t pagedToTiny = reduced ? kMoveP2TV2 : kMoveP2T;
    const std::int32_t tinyToPaged = reduced ? kMoveT2PV2 : kMoveT2P;
    const std::int32_t pagedToPaged = reduced ? kMoveP2PV2 : kMoveP2P;
    const bool pagedDestination = destination == kP || destination == kNumbered;
    switch (source) {
        case kT:
            if (destination == kT) return kMoveT2T;
            if (destination == kN || destination == kC) return kMoveT2N;
            if (pagedDestination) return tinyToPaged;
            break;
        case kN:
            if (destination == kN || destination == kC) return kMoveN2N;
            if (destination == kT || pagedDestination) return kMoveN2T;
            break;
        case kC:
            if (destination == kN || destination == kC) return kMoveC2N;
            if (destination == kT || pagedDestination) return kMoveC2T;
            break;
        case kP:
        case kNumbered:
            if (destination == kT) return pagedToTiny;
            // A paged source may go to a __code destination, but a numbered page may not and ends
            // as kNoRoutine.
            if (destination == kN || (destination == kC && source == kP)) return kMoveT2N;
            if (pagedDestination) return pagedToPaged;
            break;
        // A generic source, or class 0 left by a failed classification, has no routine. As a
        // destination these two match none of the tests above either.
        default:
            break;
    }
    return kNoRoutine;
}

}  // namespace

std::int32_t get_libcall_type_P03(const CgCvm& node) {
    const std::int32_t operation = node.Kind();
    const std::int32_t type = node.TypeId();
    if (operation == kIntrinsic) {
        const auto* intrinsic = dynamic_cast<const CgIntrinsicCvm*>(&node);
        // The cast serves only the error report, which shows the intrinsic's number, or 0 if the
        // node is of another class.
        TaInternalError("get_libcall_type_P03", "Not a library intrinsic", operation,
                        intrinsic != nullptr ? intrinsic->IntrinsicNumber() : 0, -1);
        return kNoRoutine;
    }
    switch (operation) {
        case kAdd: case kAddAssign:
            if (type == TaParst::kFloat) return 16;
            break;
        case kSubtract: case kSubtractAssign:
            if (type == TaParst::kFloat) return 17;
            break;
        case kMultiply:
            // Signed and unsigned operands share a routine, since a product cut to the operand
            // width has the same bits either way.
            if (type == TaParst::kSignedChar || type == TaParst::kUnsignedChar) return 24;
            if (type == TaParst::kInt || type == TaParst::kUnsignedInt) return 27;
            if (type == TaParst::kLong || type == TaParst::kUnsignedLong) return 30;
            if (type == TaParst::kFloat) return 18;
            break;
        case kDivide: case kRemainder:
            // Here signedness changes the result, so each integer type has its own routine: 0xFA /
            // 2 is 0xFD as signed char but 0x7D as unsigned char.
            switch (type) {
                case TaParst::kSignedChar: return 26;
                case TaParst::kUnsignedChar: return 25;
                case TaParst::kInt: return 29;
                case TaParst::kUnsignedInt: return 28;
                case TaParst::kLong: return 32;
                case TaParst::kUnsignedLong: return 31;
                case TaParst::kFloat: return 19;
                default: break;
            }
            break;
        case kConvert:
            // The node's type is the target of the conversion. Both long targets share one
            // routine, while the way back to float needs to know the sign. Float conversions with
            // narrower integers have no entry and end in the error below.
            if ((type == TaParst::kLong || type == TaParst::kUnsignedLong) && node.SourceType() == TaParst::kFloat)
                return 21;
            if (type == TaParst::kFloat && node.SourceType() == TaParst::kLong) return 23;
            if (type == TaParst::kFloat && node.SourceType() == TaParst::kUnsignedLong) return 22;
            break;
        case kMoveLong: {
            const std::int32_t classes = TaSupport::GetMoveLongClass(node);
            // For a move from __code to tiny memory the class is 1 + 64 * 4 = 257, which splits
            // into destination 1 and source 4 and selects routine 55.
            const std::int32_t routine = MoveRoutine(classes % kSourceFactor, classes / kSourceFactor);
            if (routine == kNoRoutine) TaInternalError("get_libcall_type_P03", "Illegal move_long", classes, 0, -1);
            return routine;
        }
        default:
            // A comparison node carries the type of its operands, so this catches float operands.
            // All four relations get the same id.
            if (operation >= kFirstComparison && operation <= kLastComparison && type == TaParst::kFloat) return 20;
            break;
    }
    TaInternalError("get_libcall_type_P03", "Not a library call", operation, 0, -1);
    return kNoRoutine;
}

std::int32_t TaSupport::GetMoveLongClass(const CgCvm& node) {
    if (node.Kind() != kMoveLong) {
        TaInternalError("TaSupport::GetMoveLongClass", "illegal cvm", node.Kind(), 0, -1);
        return 0;
    }
    // The first operand is the destination and the second the source. Numbered pages are kept
    // apart because MoveRoutine treats them differently for a __code destination.
    return classify_ptr(node.Op1(), true) + kSourceFactor * classify_ptr(node.Op2(), true);
}

std::int32_t classify_ptr(const CgCvm* node, bool numberedPages) {
    if (node == nullptr) {
        TaInternalError("classify_ptr (TaSupport)", "cvm missing", 0, 0, -1);
        return 0;
    }
    const std::int32_t type = node->TypeId();
    switch (type) {
        case TaParst::kTiny: case TaParst::kTiny2: return kT;
        case TaParst::kNear: return kN;
        case TaParst::kCode: return kC;
        case TaParst::kTinyP: case TaParst::kTiny2P: return kP;
        case TaParst::kGeneric: return kG;
        default: break;
    }
    // The exact codes were handled above, so this range test sees only what they left; its upper
    // end, kBank0, is excluded.
    if (type >= TaParst::kTinyP1 && type < TaParst::kBank0) return numberedPages ? kNumbered : kP;
    TaInternalError("classify_ptr (TaSupport)", "illegal parst", type, 0, -1);
    return 0;
}
