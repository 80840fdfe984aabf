#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/compiler_core/src/output/OgFrameTable.h"
#include "core/compiler_core/src/target/instr/TaInstr.h"

namespace quillc {
class PaSymbol;
}
class TaOp;

// A call as the module's function table records it: the function called (null through a
// pointer), the bytes the caller has on each stack besides the call's arguments, and the
// arguments' bytes.
struct TaCallFrames {
    const quillc::PaSymbol* callee = nullptr;
    OgFrameTable callerFrame;
    OgFrameTable calleeFrame;
};

// The SAM8 instruction groups. Each group's constructor decides, from its operation code and
// operands, the instruction's size, the resources it reads and writes and its side-effect flag.
namespace TaInstrSet {

// ---- Ordinary groups

// ADC, ADD, SBC, SUB with two operands; DEC, DECW, INC, INCW with one.
class ARITH : public TaInstr {
public:
    ARITH(std::int32_t code, TaOp* dst, TaOp* src);
    ARITH(std::int32_t code, TaOp* op);
    std::int32_t Size() override { return size_; }
    std::int32_t Cost() const override { return 4; }
    EbkInstruction* Clone() const override;

private:
    std::uint8_t size_;
};

class MULT : public TaInstr {
public:
    MULT(TaOp* dst, TaOp* src);
    std::int32_t Size() override { return 3; }
    std::int32_t Cost() const override { return 22; }
    EbkInstruction* Clone() const override;
};

// AND, OR, XOR.
class LOGIC : public TaInstr {
public:
    LOGIC(std::int32_t code, TaOp* dst, TaOp* src);
    std::int32_t Size() override { return size_; }
    std::int32_t Cost() const override { return 4; }
    EbkInstruction* Clone() const override;

private:
    std::uint8_t size_;
};

// BAND, BOR, BXOR.
class BITLOGIC : public TaInstr {
public:
    BITLOGIC(std::int32_t code, TaOp* dst, TaOp* src);
    std::int32_t Size() override { return 3; }
    std::int32_t Cost() const override { return 6; }
    EbkInstruction* Clone() const override;
};

// RL, RLC, RR, RRC, SRA.
class SHIFT : public TaInstr {
public:
    SHIFT(std::int32_t code, TaOp* op);
    std::int32_t Size() override { return 2; }
    std::int32_t Cost() const override { return 4; }
    EbkInstruction* Clone() const override;
};

// BITC, BITR, BITS.
class BIT : public TaInstr {
public:
    BIT(std::int32_t code, TaOp* op);
    std::int32_t Size() override { return 2; }
    std::int32_t Cost() const override { return 4; }
    EbkInstruction* Clone() const override;
};

class LDB : public TaInstr {
public:
    LDB(TaOp* dst, TaOp* src);
    std::int32_t Size() override { return 3; }
    std::int32_t Cost() const override { return 6; }
    EbkInstruction* Clone() const override;
};

// LD, LDC and LDE measure their size: the built-in assembler gives the bytes of their line.
class LD : public TaInstr {
public:
    LD(TaOp* dst, TaOp* src);
    std::int32_t Size() override { return size_; }
    std::int32_t Cost() const override { return size_ == 2 ? 4 : 6; }
    EbkInstruction* Clone() const override;

private:
    std::uint8_t size_;
};

class LDW : public TaInstr {
public:
    LDW(TaOp* dst, TaOp* src);
    std::int32_t Size() override { return size_; }
    std::int32_t Cost() const override { return 8; }
    EbkInstruction* Clone() const override;

private:
    LDW(TaOp* dst, TaOp* src, TaOp* storedDst, TaOp* storedSrc);
    std::uint8_t size_;
};

class LDC : public TaInstr {
public:
    LDC(TaOp* dst, TaOp* src);
    std::int32_t Size() override { return size_; }
    std::int32_t Cost() const override { return size_ == 2 ? 10 : size_ == 3 ? 12 : 14; }
    EbkInstruction* Clone() const override;

private:
    std::uint8_t size_;
};

class LDE : public TaInstr {
public:
    LDE(TaOp* dst, TaOp* src);
    std::int32_t Size() override { return size_; }
    std::int32_t Cost() const override { return 4; }
    EbkInstruction* Clone() const override;

private:
    std::uint8_t size_;
};

// LDCI, LDCD, LDEI, LDED: loads with an automatic increment or decrement of the address.
class LDCI : public TaInstr {
public:
    LDCI(std::int32_t code, TaOp* dst, TaOp* src);
    std::int32_t Size() override { return 2; }
    std::int32_t Cost() const override { return 4; }
    EbkInstruction* Clone() const override;
};
using LDCD = LDCI;
using LDEI = LDCI;
using LDED = LDCI;

// LDEPI, LDEPD: stores with a pre-increment or pre-decrement of the address.
class LDEPI : public TaInstr {
public:
    LDEPI(std::int32_t code, TaOp* dst, TaOp* src);
    std::int32_t Size() override { return 2; }
    std::int32_t Cost() const override { return 14; }
    EbkInstruction* Clone() const override;
};
using LDEPD = LDEPI;

// CP and TM differ in the flags they write.
class CP : public TaInstr {
public:
    CP(TaOp* dst, TaOp* src) : CP(TaOpcode::CP, dst, src) {}
    std::int32_t Size() override { return size_; }
    std::int32_t Cost() const override { return cost_; }
    EbkInstruction* Clone() const override;

protected:
    CP(std::int32_t code, TaOp* dst, TaOp* src);

private:
    std::uint8_t size_;
    std::int32_t cost_;
};

class TM : public CP {
public:
    TM(TaOp* dst, TaOp* src) : CP(TaOpcode::TM, dst, src) {}
    EbkInstruction* Clone() const override;
};

class BCP : public TaInstr {
public:
    BCP(TaOp* dst, TaOp* src);
    std::int32_t Size() override { return 3; }
    std::int32_t Cost() const override { return 4; }
    EbkInstruction* Clone() const override;
};

class CLR : public TaInstr {
public:
    explicit CLR(TaOp* op);
    std::int32_t Size() override { return 2; }
    std::int32_t Cost() const override { return 4; }
    EbkInstruction* Clone() const override;
};

// COM and SWAP.
class COM : public TaInstr {
public:
    explicit COM(TaOp* op) : COM(TaOpcode::COM, op) {}
    std::int32_t Size() override { return 2; }
    std::int32_t Cost() const override { return 4; }
    EbkInstruction* Clone() const override;

protected:
    COM(std::int32_t code, TaOp* op);
};

class SWAP : public COM {
public:
    explicit SWAP(TaOp* op) : COM(TaOpcode::SWAP, op) {}
    EbkInstruction* Clone() const override;
};

// The one-byte instructions without operands: RCF, NOP, STOP, IDLE, WFI, DI, EI, RET.
class Simple : public TaInstr {
public:
    std::int32_t Size() override { return 1; }
    std::int32_t Cost() const override { return 4; }
    EbkInstruction* Clone() const override;

protected:
    explicit Simple(std::int32_t code);
};

class RCF : public Simple {
public:
    RCF();
};
class NOP : public Simple {
public:
    NOP() : Simple(TaOpcode::NOP) {}
};
class STOP : public Simple {
public:
    STOP() : Simple(TaOpcode::STOP) {}
};
class IDLE : public Simple {
public:
    IDLE() : Simple(TaOpcode::IDLE) {}
};
class WFI : public Simple {
public:
    WFI() : Simple(TaOpcode::WFI) {}
};
class DI : public Simple {
public:
    DI() : Simple(TaOpcode::DI) { sideEffect_ = true; }
};
class EI : public Simple {
public:
    EI() : Simple(TaOpcode::EI) { sideEffect_ = true; }
};
class RET : public Simple {
public:
    RET() : Simple(TaOpcode::RET) {}
    std::int32_t Cost() const override { return 100; }
    bool IsReturn(bool) const override { return true; }
    bool IsFunctionExit(const EbkNode*, bool) const override { return true; }
};

// ---- Branches, calls and spans

// A relative jump on a condition; span 2 prints "JR", span 3 "JP".
class JR : public TaInstrCondBranch {
public:
    JR(std::int32_t condition, TaOp* label);
    std::int32_t Size() override { return span_; }
    std::int32_t ShortestSpan() override { return span_ = 2; }
    std::int32_t NextSpan(std::int32_t) override { return span_ = 3; }
    std::int32_t LongestSpan() override { return span_ = 3; }
    bool IsOutOfRange(std::int32_t distance, std::int32_t span) override;
    bool IsSame(const EbkInstruction& other) const override;
    // A jump on the same condition is taken whenever this one is: the test changes no flag.
    bool IsSameKindOfBranch(const EbkInstruction& other) const override;
    // The jump on the opposite condition to the same label.
    EbkInstruction* Inverted() const override;
    std::int32_t Cost() const override { return 4; }
    EbkInstruction* Clone() const override;
    void WriteAsmText(std::string& line) const override;
    std::int32_t Condition() const { return condition_; }
    // The opposite condition code, or 0 for an illegal one.
    static std::int32_t OppositeCondition(std::int32_t condition);

    // The text of a condition code ("Z," ... ), null for an illegal code.
    static const char* ConditionText(std::int32_t condition);

private:
    std::int32_t span_ = 2;
    std::int32_t condition_;
};

// An unconditional jump; a return jump is always "JP".
class JMP : public TaInstrUncondBranch {
public:
    explicit JMP(TaOp* label);
    std::int32_t Size() override;
    std::int32_t ShortestSpan() override { return span_ = returnJump_ ? 3 : 2; }
    std::int32_t NextSpan(std::int32_t) override { return span_ = 3; }
    std::int32_t LongestSpan() override { return span_ = 3; }
    bool IsOutOfRange(std::int32_t distance, std::int32_t span) override;
    std::int32_t Cost() const override { return 8; }
    EbkInstruction* Clone() const override;
    void WriteAsmText(std::string& line) const override;
    void SetReturnJump(const EctBitSet* read) override;

private:
    std::int32_t span_ = 2;
};

// BTJRF and BTJRT: span 3 is one instruction, span 6 the opposite test over a "JP".
class BTJR : public TaInstrCondBranch {
public:
    BTJR(std::int32_t code, TaOp* label, TaOp* bit);
    std::int32_t Size() override { return span_; }
    std::int32_t ShortestSpan() override { return span_ = 3; }
    std::int32_t NextSpan(std::int32_t) override { return span_ = 6; }
    std::int32_t LongestSpan() override { return span_ = 6; }
    bool IsOutOfRange(std::int32_t distance, std::int32_t span) override;
    bool IsBitBranch() const override { return true; }
    std::int32_t Cost() const override { return 10; }
    EbkInstruction* Clone() const override;
    void Output(EbkPartWriter& part, EbkGraph* graph, EbkCodeNode* node) override;

private:
    std::int32_t span_ = 3;
};
class BTJRF : public BTJR {
public:
    BTJRF(TaOp* label, TaOp* bit) : BTJR(TaOpcode::BTJRF, label, bit) {}
};
class BTJRT : public BTJR {
public:
    BTJRT(TaOp* label, TaOp* bit) : BTJR(TaOpcode::BTJRT, label, bit) {}
};

class DJNZ : public TaInstrCondBranch {
public:
    DJNZ(TaOp* reg, TaOp* label);
    std::int32_t Size() override { return 2; }
    std::int32_t ShortestSpan() override { return 2; }
    std::int32_t NextSpan(std::int32_t) override { return 2; }
    std::int32_t LongestSpan() override { return 2; }
    bool IsOutOfRange(std::int32_t distance, std::int32_t span) override;
    std::int32_t Cost() const override { return 8; }
    EbkInstruction* Clone() const override;
};

// CPIJE and CPIJNE: compare and jump on equal or not equal, three bytes with the label in
// operand slot 2. They have one encoding, whose reach is that of the other three-byte
// relative branches.
class CPIJ : public TaInstrCondBranch {
public:
    CPIJ(std::int32_t code, TaOp* compared, TaOp* second, TaOp* label);
    std::int32_t Size() override { return 3; }
    std::int32_t ShortestSpan() override { return 3; }
    std::int32_t NextSpan(std::int32_t) override { return 3; }
    std::int32_t LongestSpan() override { return 3; }
    bool IsOutOfRange(std::int32_t distance, std::int32_t span) override;
    std::int32_t Cost() const override { return 12; }
    EbkInstruction* Clone() const override;
};
class CPIJE : public CPIJ {
public:
    CPIJE(TaOp* compared, TaOp* second, TaOp* label) : CPIJ(TaOpcode::CPIJE, compared, second, label) {}
};
class CPIJNE : public CPIJ {
public:
    CPIJNE(TaOp* compared, TaOp* second, TaOp* label) : CPIJ(TaOpcode::CPIJNE, compared, second, label) {}
};

class CALL : public TaInstrCall {
public:
    CALL(TaOp* target, const EctBitSet& read, const EctBitSet& written);
    std::int32_t Size() override { return size_; }
    std::int32_t ShortestSpan() override { return size_; }
    std::int32_t NextSpan(std::int32_t) override { return size_; }
    std::int32_t LongestSpan() override { return size_; }
    bool IsOutOfRange(std::int32_t, std::int32_t) override { return false; }
    bool EndsFlow() const override;
    std::int32_t Cost() const override { return size_ == 2 ? 12 : 14; }
    EbkInstruction* Clone() const override;
    bool ReadsMemory() const { return memoryRead_; }
    // A call of the function's own code carries its frames to the module's function table, at
    // the call's line.
    void SetCallFrames(TaCallFrames frames) { frames_ = std::make_shared<const TaCallFrames>(std::move(frames)); }
    const TaCallFrames* CallFrames() const { return frames_.get(); }
    void Output(EbkPartWriter& part, EbkGraph* graph, EbkCodeNode* node) override;

private:
    std::uint8_t size_;
    bool memoryRead_ = false;
    std::shared_ptr<const TaCallFrames> frames_;
};

// ---- Special instructions

// Inline assembler text; it claims every resource unless it is a "REQUIRE" line.
class INLINE : public TaInstr {
public:
    explicit INLINE(std::string text);
    std::int32_t Size() override { return size_; }
    bool IsSame(const EbkInstruction&) const override { return false; }
    void WriteAsmText(std::string& line) const override { line = text_; }
    void Output(EbkPartWriter& part, EbkGraph* graph, EbkCodeNode* node) override;
    EbkInstruction* Clone() const override;

private:
    std::int32_t size_;
    std::string text_;
};

// PUSH and POP of one operand; POPUD, POPUI, PUSHUD, PUSHUI (and PUSH) with two.
class PUSHPOP : public TaInstr {
public:
    PUSHPOP(std::int32_t code, TaOp* op);
    PUSHPOP(std::int32_t code, TaOp* op0, TaOp* op1);
    std::int32_t Size() override { return size_; }
    std::int32_t Cost() const override { return 4; }
    EbkInstruction* Clone() const override;

private:
    std::uint8_t size_;
};

// A zero-size marker in the entry code: the page pointer and the bank are set.
class SETPAGE : public TaInstr {
public:
    SETPAGE();
    std::int32_t Size() override { return 0; }
    std::int32_t Cost() const override { return 0; }
    EbkInstruction* Clone() const override;
};

// Loads a page value into the page pointer and swaps its nibbles: two lines. The load is two
// bytes from a working register and three from an immediate, so its size is measured.
class SETDSTPAGE : public TaInstr {
public:
    explicit SETDSTPAGE(TaOp* page);
    std::int32_t Size() override { return loadSize_ + 2; }
    std::int32_t Cost() const override { return 0; }
    void Output(EbkPartWriter& part, EbkGraph* graph, EbkCodeNode* node) override;
    EbkInstruction* Clone() const override;

private:
    std::string LoadLine() const;
    std::uint32_t loadSize_;
};

// A marker the closing simplification replaces or erases; it declares its longest form.
class LOWCLRPAGE : public TaInstr {
public:
    LOWCLRPAGE();
    std::int32_t Size() override { return 7; }
    std::int32_t Cost() const override { return 4; }
    // Left in place, it is written as that longest form.
    void Output(EbkPartWriter& part, EbkGraph* graph, EbkCodeNode* node) override;
    EbkInstruction* Clone() const override;
};

class SB : public TaInstr {
public:
    explicit SB(bool bank1);
    std::int32_t Size() override { return 1; }
    std::int32_t Cost() const override { return 4; }
    EbkInstruction* Clone() const override;

private:
    bool bank1_;
};

// The jump through a switch table.
class TABLEJMP : public TaInstr {
public:
    explicit TABLEJMP(TaOp* target);
    std::int32_t Size() override { return 2; }
    std::int32_t Cost() const override { return 4; }
    EbkInstruction* Clone() const override;
};

// The return from an interrupt; with the trailing jump it continues at the named function.
class IRET : public TaInstr {
public:
    IRET() : IRET(false, std::string()) {}
    IRET(bool trailingJump, std::string function);
    std::int32_t Size() override { return trailingJump_ ? 4 : 1; }
    std::int32_t Cost() const override { return 100; }
    bool IsReturn(bool flag) const override { return !flag; }
    bool IsFunctionExit(const EbkNode*, bool second) const override { return !second; }
    void Output(EbkPartWriter& part, EbkGraph* graph, EbkCodeNode* node) override;
    EbkInstruction* Clone() const override;

private:
    bool trailingJump_;
    std::string function_;
};

}  // namespace TaInstrSet
