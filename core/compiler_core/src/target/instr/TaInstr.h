#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "core/compiler_core/src/ir/PooledObject.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/regset/EctBitSet.h"

class EctTracker;
class TaOp;
struct EctBlockElement;

// The operation codes of the SAM8 instructions and their mnemonic texts.
namespace TaOpcode {
enum : std::int32_t {
    ADC = 0, ADD, AND, BAND, BCP, BITC, BITR, BITS, BOR, BTJRF, BTJRT, BXOR, CALL, CCF, CLR, COM, CP, CPIJE, CPIJNE,
    DA, DEC, DECW, DI, DIV, DJNZ, EI, ENTER, EXIT, IDLE, INC, INCW, IRET, JP, JR, LD, LDB, LDC, LDCD, LDCI, LDCPD,
    LDCPI, LDE, LDED, LDEI, LDEPD, LDEPI, LDW, MULT, NEXT, NOP, OR, POP, POPUD, POPUI, PUSH, PUSHUD, PUSHUI, RCF,
    RET, RL, RLC, RR, RRC, SB0, SB1, SBC, SCF, SRA, SRP, STOP, SUB, SWAP, TCM, TM, WFI, XOR,
    INLINE = 76,
    SETPAGE = 78, LOWCLRPAGE = 79, SETDSTPAGE = 80,
};
// "Uhoh" for 76, 77 and codes above 80; the empty text for the pseudo-instructions 78-80.
const char* Text(std::int32_t code);
}  // namespace TaOpcode

// A SAM8 machine instruction as the code generator builds it and the instruction graph holds
// it. Its group's constructor fixes what later passes ask of it: its size, the resources it
// reads and writes and its side-effect flag. It owns its operands (what Adopt gave it) and
// prints as one assembler line: the mnemonic padded to 10 characters, the operands joined by
// ",", and an optional comment at column 27 after "  ;; ".
class TaInstr : public EbkInstruction, public quillc::PooledObject {
public:
    static constexpr std::size_t kMnemonicWidth = 10;
    static constexpr std::size_t kCommentColumn = 27;
    static constexpr std::size_t kLongestComment = 299;

    TaInstr(std::int32_t code, TaOp* op0 = nullptr, TaOp* op1 = nullptr, TaOp* op2 = nullptr);
    ~TaInstr() override;
    TaInstr(const TaInstr&) = delete;
    TaInstr& operator=(const TaInstr&) = delete;

    bool IsSame(const EbkInstruction& other) const override;
    // Only a conditional jump taken whenever the other is taken is of its kind; the branches
    // that change a register as they test (DJNZ, CPIJE, CPIJNE) never are.
    bool IsSameKindOfBranch(const EbkInstruction&) const override { return false; }
    std::int32_t Size() override { return 1; }
    // The target's own report of a missing span operation ("Should be overriden").
    std::int32_t ShortestSpan() override;
    std::int32_t NextSpan(std::int32_t current) override;
    std::int32_t LongestSpan() override;
    bool IsOutOfRange(std::int32_t distance, std::int32_t span) override;
    void Output(EbkPartWriter& part, EbkGraph* graph, EbkCodeNode* node) override;
    void Print(std::ostream& stream) const override;

    // Copies the written set into the first argument and the read set into the second.
    virtual bool GetUsesDefs(EctBitSet& written, EctBitSet& read) const;
    virtual bool HasSideEffects() const;
    std::string AsmText() const;
    // Writes the assembler line into `line`, replacing what it held: the output writes every
    // instruction's line through one buffer instead of a new string each.
    virtual void WriteAsmText(std::string& line) const;
    virtual std::int32_t Cost() const { return 100; }
    // Rewrites the instruction from what the analyses know at its element; answers whether it
    // changed the code, leaving in `element` the element to examine next in its place.
    virtual bool Simplify(EctBlockElement*& /*element*/, EctTracker& /*tracker*/) { return false; }

    std::int32_t Code() const { return code_; }
    std::uint32_t OperandCount() const { return count_; }
    TaOp* GetOperand(int index) const { return ops_[index]; }
    const EctBitSet& Written() const { return written_; }
    const EctBitSet& Read() const { return read_; }
    const std::string& Comment() const;
    void SetComment(std::string comment);
    void RaiseSideEffects(bool on) { sideEffect_ = sideEffect_ || on; }

    // The line rules every group shares: a mnemonic padded to 10, and a comment at column 27.
    static std::string PadMnemonic(const std::string& mnemonic);
    std::string WithComment(std::string line) const;
    void AppendComment(std::string& line) const;

protected:
    // Replaces the operand in a slot (releasing the old one) by what Adopt gives for `op`.
    void SetOperand(int index, TaOp* op);
    // The copy made by Clone: raises its side-effect flag by this instruction's.
    EbkInstruction* Finish(TaInstr* copy) const;

    EctBitSet written_;
    EctBitSet read_;

private:
    TaOp* ops_[3] = {nullptr, nullptr, nullptr};
    // Few instructions have a comment, and a graph holds many instructions: an empty comment
    // takes a pointer's room, not a string's.
    std::unique_ptr<std::string> comment_;
    std::int32_t code_;
    std::uint8_t count_ = 0;

protected:
    // Last, with the count, so that the groups' own small fields fill the padding after them.
    bool sideEffect_ = false;
};

// An instruction with a branch target in one of its operand slots.
class TaInstrDest : public TaInstr {
public:
    TaInstrDest(std::int32_t code, TaOp* op0, std::int32_t destinationIndex);
    TaInstrDest(std::int32_t code, TaOp* op0, TaOp* op1, TaOp* op2, std::int32_t destinationIndex);

    std::int32_t DestinationIndex() const { return destinationIndex_; }
    BeLabel* Destination() const override;
    void SetDestination(BeLabel* label) override;

protected:
    void SetDestinationIndex(std::int32_t index) { destinationIndex_ = index; }

private:
    std::int32_t destinationIndex_;
};

class TaInstrCondBranch : public TaInstrDest {
public:
    TaInstrCondBranch(std::int32_t code, TaOp* op0) : TaInstrDest(code, op0, 0) {}
    TaInstrCondBranch(std::int32_t code, TaOp* op0, TaOp* op1, TaOp* op2) : TaInstrDest(code, op0, op1, op2, 0) {}
    bool IsConditionalBranch() const override { return true; }
};

class TaInstrUncondBranch : public TaInstrDest {
public:
    TaInstrUncondBranch(std::int32_t code, TaOp* op0) : TaInstrDest(code, op0, 0) {}
    bool IsUnconditionalJump() const override { return !returnJump_; }
    bool EndsFlow() const override { return returnJump_; }
    bool IsReturn(bool flag) const override { return !flag && returnJump_; }
    // Makes the jump a return of the function; a given set replaces the read set.
    virtual void SetReturnJump(const EctBitSet* read);
    bool IsReturnJump() const { return returnJump_; }

protected:
    bool returnJump_ = false;
};

class TaInstrCall : public TaInstrDest {
public:
    explicit TaInstrCall(TaOp* op0) : TaInstrDest(TaOpcode::CALL, op0, 0) {}
};

