/*
 * Finds the memory page or system register bank an operand needs and emits the code that selects
 * it before an access and puts it back afterwards. PageOf derives the page from the operand, the
 * setters write it to the page pointer in the way the core family requires, and the cleanup
 * routines return to bank 0 and, where asked, a cleared page. The selected bank and the page
 * pointer are state of the generated program, so the order of the emitted instructions matters
 * throughout.
 */
#include "core/compiler_core/src/target/codegen/TaPaging.h"

#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpPrefix.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"

namespace {

using namespace TaInstrSet;

// Core families: 1 has two page nibbles, 2 neither banks nor the two-page pointer.
constexpr std::uint32_t kTwoPageCore = 1;
constexpr std::uint32_t kRiCore = 2;
// Page numbers are immediates of this type.
constexpr std::int32_t kPageType = TaParst::kUnsignedChar;
// On the two-page core the pointer holds the source page in its low nibble and the destination
// page in its high one: destination 3 with source 5 is 0x35.
constexpr std::uint32_t kLowNibble = 0x0F;
constexpr std::uint32_t kHighNibble = 0xF0;

std::uint32_t Core() { return TaGlobalState::Instance().coreFamily; }

TaOp* PageNumber(std::uint32_t page) { return new TaOpConstantImm(page, kPageType); }

bool IsPagedKind(std::int32_t kind) {
    return kind == TaParst::kTiny || kind == TaParst::kTiny2 || (kind >= TaParst::kTinyP && kind <= TaParst::kBank1);
}

// A null result means that no page is known, which differs from page 0: callers load page 0 like
// any other page, but on null they turn to the bank instead. Operands that carry their own page
// operand are handled first, then the kinds that imply a fixed page.
TaOp* PageOfIndirect(const TaOpRegisterIndirect& op) {
    const std::int32_t kind = op.GetMemoryKind();
    const bool pagedForm = op.GetForm() == TaOpRegisterIndirect::kPaged ||
                           (op.GetForm() == TaOpRegisterIndirect::kIndexed && IsPagedKind(kind));
    if (kind == TaParst::kTiny || kind == TaParst::kTiny2)
        return pagedForm ? op.PageOperand() : PageNumber(0);
    if (kind == TaParst::kTinyP || kind == TaParst::kTiny2P)
        return pagedForm ? op.PageOperand() : nullptr;
    // The kind itself encodes the page, counted from one: kTinyP1 is page 1 and kTinyP1 + 4 is
    // page 5. This relies on the enumerators staying consecutive.
    if (kind >= TaParst::kTinyP1 && kind < TaParst::kTiny2P1)
        return PageNumber(static_cast<std::uint32_t>(kind - TaParst::kTinyP1 + 1));
    if (kind >= TaParst::kTiny2P1 && kind < TaParst::kBank0)
        return PageNumber(static_cast<std::uint32_t>(kind - TaParst::kTiny2P1 + 1));
    return nullptr;
}

// The bank of a system register named by its direct address: 0 or 1, or -1 for none.
int BankOf(const TaOp* op) {
    const TaOpConstant* constant = op != nullptr ? op->AsConstant() : nullptr;
    if (constant == nullptr)
        return -1;
    if (constant->Kind() == TaParst::kBank1)
        return 1;
    if (constant->Kind() == TaParst::kBank0)
        return 0;
    return -1;
}

// For -1 nothing is emitted and the current bank stays selected.
void SelectBankOf(int bank) {
    if (bank == 1)
        TaSelectBank1();
    else if (bank == 0)
        TaSelectBank0();
}

// A page takes precedence over a bank. The bank needs no separate choice in that case, because
// both setters select bank 0 themselves before they write the pointer.
void SetPageFor(const TaOp* op, void (*setPage)(TaOp*)) {
    if (TaOp* page = TaPaging::PageOf(op)) {
        setPage(page);
        return;
    }
    SelectBankOf(BankOf(op));
}

}  // namespace

// The pointer is itself a bank 0 register, so bank 0 has to be selected before any instruction
// that writes it.
TaOp* TaPagePointer() { return new TaOpConstant(TaOpConstant::kPagePointerAddress, TaParst::kBank0); }

TaOp* TaPaging::PageOf(const TaOp* op) {
    if (op == nullptr || op->IsImmediate())
        return nullptr;
    if (const TaOpRegisterIndirect* indirect = op->AsRegisterIndirect())
        return PageOfIndirect(*indirect);
    if (const TaOpConstant* constant = op->AsConstant()) {
        const std::int32_t kind = constant->Kind();
        // A paged direct address has its page in bits 8 to 15: 0x0312 lies in page 3.
        if (kind >= TaParst::kTinyP && kind < TaParst::kBank0)
            return PageNumber((constant->Value() >> 8) & 0xFF);
        return nullptr;
    }
    if (const TaOpSymbol* symbol = op->AsSymbol())
        return symbol->PageOperand();
    // A prefix does not change the page, so the operand beneath it decides.
    if (const TaOpPrefix* prefix = op->AsPrefix())
        return PageOf(prefix->Operand());
    return nullptr;
}

// The half-open range depends on the order of the type enumerators, as the range tests in PageOf
// do.
bool TaIsPagedPointer(const CgCvm* node) {
    return node != nullptr && node->TypeId() >= TaParst::kTinyP && node->TypeId() < TaParst::kBank0;
}

void TaSelectBank0() {
    if (Core() != kRiCore)
        TaSupport::Emit(new SB(false));
}

void TaSelectBank1() {
    if (Core() != kRiCore)
        TaSupport::Emit(new SB(true));
}

// The bank is selected first because the clear writes the page pointer.
void TaPaging::GenClearPage() {
    TaSelectBank0();
    if (Core() == kRiCore)
        TaSupport::Emit(new LOWCLRPAGE());
    else
        TaSupport::Emit(new CLR(TaPagePointer()));
}

void TaEmitPageReset() { TaPaging::GenClearPage(); }

void SetDstPage(TaOp* page) {
    if (page == nullptr) {
        TaInternalError("SetDstPage", "page missing", 0, 0, -1);
        return;
    }
    TaSelectBank0();
    switch (Core()) {
        // OR merges the page into what the pointer already holds, so the bits of an earlier page
        // must have been cleared before this.
        case kRiCore: TaSupport::Emit(new LOGIC(TaOpcode::OR, TaPagePointer(), page)); break;
        case kTwoPageCore:
            // An immediate page goes into both nibbles, so source and destination address the same
            // page; a page in a register changes the pointer through SETDSTPAGE alone. The clone
            // gives each half of the pair its own operand object.
            if (page->IsImmediate())
                SetBothPages(page, page->Clone());
            else
                TaSupport::Emit(new SETDSTPAGE(page));
            break;
        default: TaSupport::Emit(new LD(TaPagePointer(), page)); break;
    }
}

// Differs from SetDstPage on the two-page core when the page is not immediate: the whole pointer
// is loaded, so the register's upper four bits land in the destination nibble.
void SetSrcPage(TaOp* page) {
    if (page == nullptr) {
        TaInternalError("SetSrcPage", "page missing", 0, 0, -1);
        return;
    }
    TaSelectBank0();
    if (Core() == kRiCore)
        TaSupport::Emit(new LOGIC(TaOpcode::OR, TaPagePointer(), page));
    else if (Core() == kTwoPageCore && page->IsImmediate())
        SetBothPages(page, page->Clone());
    else
        TaSupport::Emit(new LD(TaPagePointer(), page));
}

// Emits no bank selection, so bank 0 must already be in force. At least one of the two pages has
// to be immediate.
void SetBothPages(TaOp* dst, TaOp* src) {
    if (Core() != kTwoPageCore) {
        TaInternalError("SetBothPages", "RI not allowed", 0, 0, -1);
        return;
    }
    if (dst == nullptr || src == nullptr) {
        TaInternalError("SetBothPages", "page missing", dst != nullptr, src != nullptr, -1);
        return;
    }
    if (dst->IsImmediate() && src->IsImmediate()) {
        TaSupport::Emit(new LD(TaPagePointer(), new TaOpPrefix(TaOpPrefix::kPagePair, dst, src)));
    } else if (dst->IsImmediate()) {
        // The source page is loaded whole, cut to its low nibble, and the destination then merged
        // above it: source 5 and destination 3 go from 0x05 to 0x35. The mask must precede the OR,
        // or stray upper bits would alter the destination page.
        TaSupport::Emit(new LD(TaPagePointer(), src));
        TaSupport::Emit(new LOGIC(TaOpcode::AND, TaPagePointer(), PageNumber(kLowNibble)));
        TaSupport::Emit(new LOGIC(TaOpcode::OR, TaPagePointer(), new TaOpPrefix(TaOpPrefix::kPagePair, dst, PageNumber(0))));
    } else if (src->IsImmediate()) {
        // The mirror case: the destination goes in first, the mask empties the low nibble, and the
        // immediate source fills it.
        TaSupport::Emit(new SETDSTPAGE(dst));
        TaSupport::Emit(new LOGIC(TaOpcode::AND, TaPagePointer(), PageNumber(kHighNibble)));
        TaSupport::Emit(new LOGIC(TaOpcode::OR, TaPagePointer(), new TaOpPrefix(TaOpPrefix::kPagePair, PageNumber(0), src)));
    } else {
        TaInternalError("SetBothPages", "illegal addressing mode", 0, 0, -1);
    }
}

void TaPaging::SetDstPageFor(const TaOp* op) { SetPageFor(op, &SetDstPage); }

void TaPaging::SetSrcPageFor(const TaOp* op) { SetPageFor(op, &SetSrcPage); }

// Prepares bank and page for an instruction with two operands and tells whether either one is
// paged. `routine` only names the caller in the error report.
bool TaPaging::TwoOperandSetup(const char* routine, const TaOp* dst, const TaOp* src) {
    TaOp* dstPage = PageOf(dst);
    TaOp* srcPage = PageOf(src);
    // Only a destination that is no system register lets the source choose the bank.
    const int dstBank = BankOf(dst);
    if (dst != nullptr && dst->AsConstant() != nullptr)
        SelectBankOf(dstBank);
    else
        SelectBankOf(BankOf(src));

    // Equal pages need one setting on any core; different pages need the two-nibble pointer.
    if (dstPage != nullptr && srcPage != nullptr) {
        if (dstPage->Equals(*srcPage))
            SetDstPage(dstPage);
        else if (Core() == kTwoPageCore)
            SetBothPages(dstPage, srcPage);
        else
            TaInternalError(routine, "both src and dst paged", 0, 0, -1);
    } else if (dstPage != nullptr) {
        SetDstPage(dstPage);
    } else if (srcPage != nullptr) {
        SetSrcPage(srcPage);
    } else {
        // With no page on either side, the pointer is cleared only if neither operand is a
        // register or an immediate. A null operand counts as neither.
        const auto plain = [](const TaOp* op) { return op != nullptr && (op->AsRegister() != nullptr || op->IsImmediate()); };
        if (!plain(dst) && !plain(src))
            GenClearPage();
    }
    return dstPage != nullptr || srcPage != nullptr;
}

void TaPaging::OperationCleanup() {
    TaSelectBank0();
    TaEmitPageReset();
}

// The page is reset only when the move set one, while bank 0 is selected in either case.
void TaPaging::MoveCleanup(bool paged) {
    if (paged)
        TaEmitPageReset();
    TaSelectBank0();
}

// Loads the one-byte `dst` with the page number that the type `fromParst` implies, which is 0 for
// the character and unnumbered tiny types.
void GenExtend2TinyP(std::int32_t fromParst, TaOp* dst, bool nibble) {
    std::uint32_t page = 0;
    if (fromParst == TaParst::kSignedChar || fromParst == TaParst::kUnsignedChar || fromParst == TaParst::kTiny ||
        fromParst == TaParst::kTiny2) {
        page = 0;
    } else if (fromParst >= TaParst::kTinyP1 && fromParst < TaParst::kTiny2P1) {
        page = static_cast<std::uint32_t>(fromParst - TaParst::kTinyP1 + 1);
    } else if (fromParst >= TaParst::kTiny2P1 && fromParst < TaParst::kBank0) {
        page = static_cast<std::uint32_t>(fromParst - TaParst::kTiny2P1 + 1);
    } else {
        TaInternalError("GenExtend2TinyP", "Illegal from parst", fromParst, 0, 3091);
        // The move below is still emitted after the error, with this value as its page.
        page = 0xFF;
    }
    // Shifts the page into the high nibble, so page 3 becomes 0x30; the mask drops what no longer
    // fits, so page 17 becomes 0x10.
    if (nibble)
        page = (page << 4) & 0xFF;
    gen_move_P04(1, dst, PageNumber(page));
}
