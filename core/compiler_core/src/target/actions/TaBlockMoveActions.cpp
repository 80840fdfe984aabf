// The code-generation actions of block moves (structure copies) and structure arguments. The
// allocation actions of the same rules placed the destination and source addresses in the
// registers of the runtime's copy routine (the routines' conventions: toolkit/src/block_move.msa);
// the actions load the length, supply the page where a routine needs one, and call it.
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/ops/TaLibraryCalls.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"
#include "core/compiler_core/src/target/ops/TaTargetLink.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"

using namespace TaActions;

namespace {

constexpr const char* kRoutine = "TaBlockMove";

// Each caller tests the result and drops its step when it is null, so without a link no call or
// page setting is emitted while the plain register moves still are.
TaTargetLink* Link() { return TaRequireTargetLink(kRoutine); }

bool TwoPageCore() { return TaGlobalState::Instance().coreFamily == 1; }

std::uint32_t Length(const CgDerivation* below) { return static_cast<std::uint32_t>(NodeOf(below)->ByteCount()); }

// The length's low eight bits into a byte register (0 stands for 256).
void LoadLength(TaOp* reg, const CgDerivation* below) {
    // The mask keeps only the low byte: 256 becomes 0, which the routine takes as 256, but 300
    // would become 44. A rule that loads its length here must therefore be limited to blocks of at
    // most 256 bytes.
    gen_move_P04(1, reg, new TaOpConstantImm(Length(below) & 0xFF, TaParst::kUnsignedChar));
}

// Among the moves without a generic pointer, those with a tiny side emit this before the length is
// loaded; the others either set a page themselves or leave the page alone.
void ClearPage() {
    if (TaTargetLink* link = Link()) link->GenClearPage();
}

// The routine is derived from the block-move node itself, so the registers an action fills must
// match what get_libcall_type_P03 picks for that node.
void Call(const CgDerivation* below) {
    if (TaTargetLink* link = Link()) link->GenIntrinsic(get_libcall_type_P03(*NodeOf(below)));
}

// The page comes from the type code, for pointers whose value does not carry one. With
// `highNibble` it is requested in the upper four bits of the register, the form the two-page cores
// write through.
void PageOf(std::int32_t typeCode, TaOp* destination, bool highNibble = false) {
    if (TaTargetLink* link = Link()) link->PageOfType(typeCode, destination, highNibble);
}

TaOp* Destination(const CgDerivation* below) { return OpOf(below->left); }
TaOp* Source(const CgDerivation* below) { return OpOf(below->right); }
std::int32_t DestinationType(const CgDerivation* below) { return NodeOf(below)->Op1()->TypeId(); }
std::int32_t SourceType(const CgDerivation* below) { return NodeOf(below)->Op2()->TypeId(); }

TaOp* Reg(std::int32_t resource) { return TaOpRegister::Create(resource); }

void Swap(TaOp* a, TaOp* b) {
    // Exchange by three XORs, which needs no scratch register: with a = 5 and b = 3, a becomes 6,
    // then b becomes 5, then a becomes 3. The operands must be different registers, since a
    // register XORed with itself is cleared.
    for (int i = 0; i < 3; ++i)
        TaSupport::Emit(new TaInstrSet::LOGIC(TaOpcode::XOR, (i == 1 ? b : a)->Clone(), (i == 1 ? a : b)->Clone()));
}

// The routine of a near or code source into the register file takes the length in R12, the
// destination in R13 and the source in RR14, where the rules of a paged destination have the
// destination offset in R15 and the source in RR12: the source's high byte goes to R14 and the
// offset and the source's low byte change places.
void IntoTinyRoutineRegisters(const CgDerivation* below) {
    const std::int32_t r12 = TaResource::R(12), r13 = TaResource::R(13), r14 = TaResource::R(14),
                       r15 = TaResource::R(15);
    // The order matters. With source 0x1234 in RR12 and offset 0x56 in R15, R14 takes 0x12, the
    // swap leaves 0x56 in R13 and 0x34 in R15, and RR14 is then the source. The length goes in
    // last because it overwrites R12, which held the source's high byte until the first move.
    gen_move_P04(1, Reg(r14), Reg(r12));
    Swap(Reg(r13), Reg(r15));
    LoadLength(Reg(r12), below);
}

}  // namespace

void TaMoveTinyToTiny(CgDerivation* below, CgDerivation*) {
    TaOpRegister* length = FreshRegister();
    // Called only to take the next register; the operand it returns is not used.
    FreshRegister();
    ClearPage();
    LoadLength(length, below);
    Call(below);
}

void TaMoveFarToTiny(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* length = FreshRegister();
    TaOpRegister* start = FreshRegister();
    ClearPage();
    LoadLength(length, below);
    Call(below);
    // No instruction emitted here writes `start`; the result is what that register holds once the
    // routine has returned.
    SetOp(result, start);
}

void TaMoveTinyToNear(CgDerivation* below, CgDerivation*) {
    TaOpRegister* length = FreshRegister();
    ClearPage();
    LoadLength(length, below);
    Call(below);
}

void TaMoveFarToNear(CgDerivation* below, CgDerivation*) {
    TaOpRegister* length = FreshRegister();
    // The length is loaded as one 16-bit word, so this move is not held to the 256-byte limit of
    // LoadLength.
    gen_move_P04(2, length, new TaOpConstantImm(Length(below) & 0xFFFF, TaParst::kUnsignedInt));
    Call(below);
}

void TaMoveTinyToPaged(CgDerivation* below, CgDerivation*) {
    TaOpRegister* length = FreshRegister();
    ClearPage();
    // The two-page cores write to the page in the page pointer's high nibble.
    TaOp* page = TaByteOf(*TaSized(*Destination(below), 2), 1);
    // Exchanges the nibbles of the pointer's own page byte, so that page 0x03 becomes 0x30 for the
    // routine.
    if (TwoPageCore()) TaSupport::Emit(new TaInstrSet::SWAP(page->Clone()));
    LoadLength(length, below);
    Call(below);
    // A second exchange undoes the first (0x30 back to 0x03), so the destination pointer keeps its
    // value after the move.
    if (TwoPageCore()) TaSupport::Emit(new TaInstrSet::SWAP(page->Clone()));
}

void TaMoveTinyToTypedPage(CgDerivation* below, CgDerivation*) {
    TaOpRegister* page = FreshRegister();
    TaOpRegister* length = FreshRegister();
    ClearPage();
    // The page is built in a scratch register, already in the nibble the core wants, so unlike
    // TaMoveTinyToPaged nothing has to be swapped or put back.
    PageOf(DestinationType(below), page, TwoPageCore());
    LoadLength(length, below);
    Call(below);
}

void TaMoveFarToPaged(CgDerivation* below, CgDerivation*) {
    TaOpRegister* saved = FreshRegister();
    TaOp* page = TaByteOf(*TaSized(*Destination(below), 2), 1);
    // The page byte sits beside the offset in R15, in R14, which IntoTinyRoutineRegisters
    // overwrites with the source's high byte. It is therefore saved, and used to set the page,
    // before the registers are rearranged.
    gen_move_P04(1, saved, page);
    if (TaTargetLink* link = Link()) link->SetDestinationPage(page->Clone());
    IntoTinyRoutineRegisters(below);
    Call(below);
    if (TaTargetLink* link = Link()) link->ResetPage();
    // Puts back the page byte only after the call, when R14 is no longer needed as part of the
    // source address.
    gen_move_P04(1, page->Clone(), saved);
}

void TaMoveFarToTypedPage(CgDerivation* below, CgDerivation*) {
    FreshRegister();
    TaOpRegister* page = FreshRegister();
    PageOf(DestinationType(below), page);
    if (TaTargetLink* link = Link()) link->SetDestinationPage(page->Clone());
    IntoTinyRoutineRegisters(below);
    Call(below);
    // The page set for the destination must not outlast the call, or later code would run with it
    // still selected.
    if (TaTargetLink* link = Link()) link->ResetPage();
}

void TaMovePagedToTiny(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* length = FreshRegister();
    TaOpRegister* start = FreshRegister();
    ClearPage();
    LoadLength(length, below);
    Call(below);
    SetOp(result, start);
}

void TaMoveTypedPageToTiny(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* length = FreshRegister();
    TaOpRegister* page = FreshRegister();
    TaOpRegister* start = FreshRegister();
    ClearPage();
    PageOf(SourceType(below), page);
    LoadLength(length, below);
    Call(below);
    SetOp(result, start);
}

void TaMovePagedToNear(CgDerivation* below, CgDerivation*) {
    TaOp* page = TaByteOf(*TaSized(*Source(below), 2), 1);
    if (TaTargetLink* link = Link()) link->SetSourcePage(page->Clone());
    // The register of the source's page byte is reused for the length. The page must be set first;
    // in the other order the length would be taken as the page number.
    LoadLength(page, below);
    Call(below);
    if (TaTargetLink* link = Link()) link->ResetPage();
}

void TaMoveTypedPageToNear(CgDerivation* below, CgDerivation*) {
    TaOpRegister* page = FreshRegister();
    PageOf(SourceType(below), page);
    if (TaTargetLink* link = Link()) link->SetSourcePage(page->Clone());
    // As in TaMovePagedToNear, one register serves first as page and then as length, so these
    // steps cannot change places.
    LoadLength(page, below);
    Call(below);
    if (TaTargetLink* link = Link()) link->ResetPage();
}

void TaMovePagedToPaged(CgDerivation* below, CgDerivation*) {
    TaOpRegister* length = FreshRegister();
    // Both pointers bring their page with them, so the length is all that is left to load.
    LoadLength(length, below);
    Call(below);
}

void TaMovePagedToTypedPage(CgDerivation* below, CgDerivation*) {
    TaOpRegister* page = FreshRegister();
    TaOpRegister* length = FreshRegister();
    PageOf(DestinationType(below), page);
    LoadLength(length, below);
    Call(below);
}

void TaMoveTypedPageToTypedPage(CgDerivation* below, CgDerivation*) {
    // The order of these requests decides which register holds which value: destination page,
    // source page, then length. It has to agree with the routine's convention.
    TaOpRegister* destinationPage = FreshRegister();
    TaOpRegister* sourcePage = FreshRegister();
    TaOpRegister* length = FreshRegister();
    PageOf(DestinationType(below), destinationPage);
    PageOf(SourceType(below), sourcePage);
    LoadLength(length, below);
    Call(below);
}

void TaMoveTypedPageToPaged(CgDerivation* below, CgDerivation*) {
    TaOpRegister* page = FreshRegister();
    TaOpRegister* length = FreshRegister();
    PageOf(SourceType(below), page);
    LoadLength(length, below);
    Call(below);
}

// Block moves with a generic pointer on one side or both (toolkit/src/generic_move.msa). The
// routine is chosen by the core family; none of them needs the page cleared.
namespace {

TaIntrinsic::Id ByFamily(TaIntrinsic::Id family2, TaIntrinsic::Id family1, TaIntrinsic::Id family0) {
    const std::uint32_t family = TaGlobalState::Instance().coreFamily;
    // The arguments run from family 2 down to 0, and a family other than 2 or 1 takes the last
    // one: ByFamily(70, 71, 72) gives 71 on family 1.
    return family == 2 ? family2 : family == 1 ? family1 : family0;
}

// Unlike Call, this takes the routine's number from the action and does not look at the node's
// operation.
void CallGeneric(TaIntrinsic::Id id) {
    if (TaTargetLink* link = Link()) link->GenIntrinsic(id);
}

// The 16-bit length: the low byte into the first fresh register, the high byte into the next.
void LoadWideLength(const CgDerivation* below) {
    TaOpRegister* low = FreshRegister();
    TaOpRegister* high = FreshRegister();
    // A length of 0x1234 puts 0x34 in the first register and 0x12 in the second.
    gen_move_P04(1, low, new TaOpConstantImm(Length(below) & 0xFF, TaParst::kUnsignedChar));
    gen_move_P04(1, high, new TaOpConstantImm((Length(below) >> 8) & 0xFF, TaParst::kUnsignedChar));
}

void ByteLengthMove(const CgDerivation* below, TaIntrinsic::Id id) {
    LoadLength(FreshRegister(), below);
    CallGeneric(id);
}

}  // namespace

// Families 1 and 0 share routine 66; only family 2 has its own.
void TaMoveGenericToTiny(CgDerivation* below, CgDerivation*) { ByteLengthMove(below, ByFamily(67, 66, 66)); }

void TaMoveGenericToNear(CgDerivation* below, CgDerivation*) {
    LoadWideLength(below);
    CallGeneric(ByFamily(68, 69, 69));
}

void TaMoveGenericToPaged(CgDerivation* below, CgDerivation*) { ByteLengthMove(below, ByFamily(70, 71, 72)); }

void TaMoveGenericToTypedPage(CgDerivation* below, CgDerivation*) {
    TaOpRegister* length = FreshRegister();
    TaOpRegister* page = FreshRegister();
    PageOf(DestinationType(below), page);
    LoadLength(length, below);
    // With the page loaded beside the length, the routines are the same as for a destination that
    // carries its page, in TaMoveGenericToPaged.
    CallGeneric(ByFamily(70, 71, 72));
}

void TaMoveTinyToGeneric(CgDerivation* below, CgDerivation*) { ByteLengthMove(below, ByFamily(73, 74, 75)); }

void TaMoveNearToGeneric(CgDerivation* below, CgDerivation*) {
    LoadWideLength(below);
    CallGeneric(ByFamily(76, 77, 78));
}

void TaMoveCodeToGeneric(CgDerivation* below, CgDerivation*) {
    LoadWideLength(below);
    CallGeneric(ByFamily(79, 80, 81));
}

void TaMovePagedToGeneric(CgDerivation* below, CgDerivation*) { ByteLengthMove(below, ByFamily(82, 83, 84)); }

void TaMoveTypedPageToGeneric(CgDerivation* below, CgDerivation*) {
    TaOpRegister* length = FreshRegister();
    TaOpRegister* page = FreshRegister();
    LoadLength(length, below);
    PageOf(SourceType(below), page);
    // The same routines as TaMovePagedToGeneric; here the source's page is supplied from its type.
    CallGeneric(ByFamily(82, 83, 84));
}

void TaMoveGenericToGeneric(CgDerivation* below, CgDerivation*) {
    LoadWideLength(below);
    CallGeneric(ByFamily(85, 86, 87));
}
