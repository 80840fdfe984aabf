#pragma once
#include <cstdint>

class CgCvm;
class TaOp;

// Register pages and bank selection. Data of the paged memories lies in numbered pages of the
// register file and system registers in two banks: before an instruction touches such an
// operand the page pointer (0xDF, high nibble the destination page, low nibble the source
// page) is set and the bank selected, and afterwards page 0 and bank 0 are restored. The
// emitted code everywhere else assumes page 0 and bank 0.
//
// Family 1 of the cores (sam8x, sam8xrc) has separate source and destination pages; family 2
// (sam8xri, sam8xrcri) has neither banks nor the two-page pointer and clears the page with
// LOWCLRPAGE. Everything is emitted into the current instruction graph.
class TaPaging {
public:
    // The page operand of an operand (an immediate, a register or a prefix), or null when it
    // lies in no page. The answer is a new operand.
    static TaOp* PageOf(const TaOp* op);
    // Bank 0 and LOWCLRPAGE on family 2, else bank 0 and CLR of the page pointer.
    static void GenClearPage();
    // The destination (source) page of the operand's page; for a bank register of a direct
    // address the bank; else nothing.
    static void SetDstPageFor(const TaOp* op);
    static void SetSrcPageFor(const TaOp* op);

    // The page selection around a two-operand instruction; `routine` names the caller in the
    // internal errors. Setup answers whether either operand had a page, which Cleanup of a
    // move needs.
    static bool TwoOperandSetup(const char* routine, const TaOp* dst, const TaOp* src);
    // After an arithmetic or logic instruction: bank 0, then the page reset.
    static void OperationCleanup();
    // After a move: the page reset when a page was set, then bank 0.
    static void MoveCleanup(bool paged);
};

// The page pointer as an operand: register-file address 0xDF of bank 0.
TaOp* TaPagePointer();
// A node that points into paged memory (its type code 14 to 45).
bool TaIsPagedPointer(const CgCvm* node);
void TaSelectBank0();
void TaSelectBank1();
// The page reset under the name the move and operation generators use.
void TaEmitPageReset();
void SetDstPage(TaOp* page);
void SetSrcPage(TaOp* page);
// Both nibbles of the page pointer at once: family 1 only.
void SetBothPages(TaOp* dst, TaOp* src);
// Stores the page number of a source type into a destination byte, in its high nibble when
// `nibble` is set: the page byte of a new paged pointer.
void GenExtend2TinyP(std::int32_t fromParst, TaOp* dst, bool nibble);
