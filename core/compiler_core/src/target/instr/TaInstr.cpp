/*
 * Implements what the SAM8 instructions share: ownership of operands, comparison, and printing as
 * an assembler line, together with the branch classes that find and replace a target. Operands
 * enter through Adopt and leave through Release, in the constructor, SetOperand and the
 * destructor. AsmText, Print and Output all get their text from the virtual WriteAsmText, so a
 * group that overrides it changes all three. The sets written_ and read_ are filled by the
 * constructors of the groups and handed to the analyses by GetUsesDefs.
 */
#include "core/compiler_core/src/target/instr/TaInstr.h"

#include <ostream>
#include <utility>

#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkOutputLink.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"

namespace TaOpcode {
namespace {

// Indexed by operation code, so the order must match the enum from ADC = 0 to XOR = 75; JP, for
// instance, is 32 in both. A code inserted in one place alone shifts the text of those after it.
constexpr const char* kTexts[76] = {
    "ADC",  "ADD",   "AND",  "BAND", "BCP",  "BITC",  "BITR",   "BITS",   "BOR",    "BTJRF", "BTJRT", "BXOR",
    "CALL", "CCF",   "CLR",  "COM",  "CP",   "CPIJE", "CPIJNE", "DA",     "DEC",    "DECW",  "DI",    "DIV",
    "DJNZ", "EI",    "ENTER", "EXIT", "IDLE", "INC",  "INCW",   "IRET",   "JP",     "JR",    "LD",    "LDB",
    "LDC",  "LDCD",  "LDCI", "LDCPD", "LDCPI", "LDE", "LDED",   "LDEI",   "LDEPD",  "LDEPI", "LDW",   "MULT",
    "NEXT", "NOP",   "OR",   "POP",  "POPUD", "POPUI", "PUSH",  "PUSHUD", "PUSHUI", "RCF",   "RET",   "RL",
    "RLC",  "RR",    "RRC",  "SB0",  "SB1",  "SBC",   "SCF",    "SRA",    "SRP",    "STOP",  "SUB",   "SWAP",
    "TCM",  "TM",    "WFI",  "XOR",
};

}  // namespace

const char* Text(std::int32_t code) {
    if (code >= 0 && code < 76) return kTexts[code];
    if (code >= SETPAGE && code <= SETDSTPAGE) return "";
    return "Uhoh";
}

}  // namespace TaOpcode

// Keeps each operand in its own slot and counts those that are not null. With a null op0 and a
// given op1, the count is 1 but the operand sits in slot 1, so the count is no substitute for
// testing a slot.
TaInstr::TaInstr(std::int32_t code, TaOp* op0, TaOp* op1, TaOp* op2) : code_(code) {
    TaOp* given[3] = {op0, op1, op2};
    for (int i = 0; i < 3; ++i)
        if (given[i] != nullptr) {
            ops_[i] = given[i]->Adopt();
            ++count_;
        }
}

TaInstr::~TaInstr() {
    for (TaOp*& op : ops_)
        if (op != nullptr) {
            op->Release();
            op = nullptr;
        }
}

// A null op empties the slot. The index is not checked, and count_ keeps the number of operands
// the constructor was given.
void TaInstr::SetOperand(int index, TaOp* op) {
    if (ops_[index] != nullptr) ops_[index]->Release();
    ops_[index] = op != nullptr ? op->Adopt() : nullptr;
}

// Asks HasSideEffects rather than the flag, so an effect that comes from an operand's access flags
// becomes fixed in the copy. RaiseSideEffects can set the flag but not clear it. The comment is
// not carried over.
EbkInstruction* TaInstr::Finish(TaInstr* copy) const {
    copy->RaiseSideEffects(HasSideEffects());
    return copy;
}

// Equal means the same code, the same size and equal operands slot by slot, where two empty slots
// match. Comments, resource sets and the side-effect flag are not compared. The casts are there
// because Size is not const.
bool TaInstr::IsSame(const EbkInstruction& other) const {
    const auto* o = dynamic_cast<const TaInstr*>(&other);
    if (o == nullptr || o->code_ != code_) return false;
    if (const_cast<TaInstr*>(o)->Size() != const_cast<TaInstr*>(this)->Size()) return false;
    for (int i = 0; i < 3; ++i) {
        if (ops_[i] == nullptr && o->ops_[i] == nullptr) continue;
        if (ops_[i] == nullptr || o->ops_[i] == nullptr) return false;
        if (!ops_[i]->Equals(*o->ops_[i])) return false;
    }
    return true;
}

// The base has no span to offer: this and the next three methods report an internal error and then
// return a fixed value. A group whose length can vary must override them.
std::int32_t TaInstr::ShortestSpan() {
    report_internal_error("TaInstr::ShortestSpan", "Should be overriden", 427);
    return 0;
}

std::int32_t TaInstr::NextSpan(std::int32_t) {
    report_internal_error("TaInstr::NextSpan", "Should be overriden", 436);
    return 0;
}

std::int32_t TaInstr::LongestSpan() {
    report_internal_error("TaInstr::LongestSpan", "Should be overriden", 445);
    return 0;
}

bool TaInstr::IsOutOfRange(std::int32_t, std::int32_t) {
    report_internal_error("TaInstr::IsOutOfRange", "Should be overriden", 455);
    return true;
}

void TaInstr::Output(EbkPartWriter& part, EbkGraph*, EbkCodeNode*) {
    static std::string line;
    WriteAsmText(line);
    // The byte count comes from Size, not from the text, so a group has to keep its printed form
    // and its size in step.
    part.AddInstructionLine(line, static_cast<std::uint32_t>(Size()));
}

void TaInstr::Print(std::ostream& stream) const { stream << AsmText(); }

bool TaInstr::GetUsesDefs(EctBitSet& written, EctBitSet& read) const {
    written = written_;
    read = read_;
    return true;
}

// True if the instruction's own flag is set or if an operand reports nonzero access flags.
bool TaInstr::HasSideEffects() const {
    if (sideEffect_) return true;
    for (TaOp* op : ops_)
        if (op != nullptr && op->AccessFlags() != 0) return true;
    return false;
}

std::string TaInstr::PadMnemonic(const std::string& mnemonic) {
    std::string line = mnemonic;
    // Pads but does not cut: "LD" gets eight blanks, while a mnemonic of ten or more characters
    // stays as it is.
    if (line.size() < kMnemonicWidth) line.resize(kMnemonicWidth, ' ');
    return line;
}

const std::string& TaInstr::Comment() const {
    // Gives the returned reference something lasting to refer to when there is no comment.
    static const std::string none;
    return comment_ != nullptr ? *comment_ : none;
}

void TaInstr::SetComment(std::string comment) {
    if (comment.empty())
        comment_.reset();
    else
        comment_ = std::make_unique<std::string>(std::move(comment));
}

std::string TaInstr::WithComment(std::string line) const {
    AppendComment(line);
    return line;
}

void TaInstr::AppendComment(std::string& line) const {
    if (comment_ == nullptr) return;
    // A line of 20 characters is filled to 27 before the separator; a longer one gets the
    // separator straight away. A comment of 299 characters is still printed, and one of 300 is
    // replaced by the notice.
    if (line.size() < kCommentColumn) line.resize(kCommentColumn, ' ');
    if (comment_->size() > kLongestComment) {
        line += "  ;; <Comment too long>";
    } else {
        line += "  ;; ";
        line += *comment_;
    }
}

std::string TaInstr::AsmText() const {
    std::string line;
    WriteAsmText(line);
    return line;
}

void TaInstr::WriteAsmText(std::string& line) const {
    line.clear();
    line += TaOpcode::Text(code_);
    if (line.size() < kMnemonicWidth) line.resize(kMnemonicWidth, ' ');
    // The tests are nested, so an empty slot also hides the operands after it.
    if (ops_[0] != nullptr) {
        line += ops_[0]->Put();
        if (ops_[1] != nullptr) {
            line += ',';
            line += ops_[1]->Put();
            if (ops_[2] != nullptr) {
                line += ',';
                line += ops_[2]->Put();
            }
        }
    }
    AppendComment(line);
}

// ---- TaInstrDest

TaInstrDest::TaInstrDest(std::int32_t code, TaOp* op0, std::int32_t destinationIndex)
    : TaInstr(code, op0), destinationIndex_(destinationIndex) {
    // Done before the bodies of the derived constructors run, so it cannot wipe the resources they
    // add.
    written_.Zero(TaResource::kCount);
    read_.Zero(TaResource::kCount);
}

TaInstrDest::TaInstrDest(std::int32_t code, TaOp* op0, TaOp* op1, TaOp* op2, std::int32_t destinationIndex)
    : TaInstr(code, op0, op1, op2), destinationIndex_(destinationIndex) {
    written_.Zero(TaResource::kCount);
    read_.Zero(TaResource::kCount);
}

// Finds the target from the operand in the destination slot: a label directly, a symbol through
// the graph's label for it. The result is null for an index outside 0 to 2, an empty slot, or
// another kind of operand, such as a register.
BeLabel* TaInstrDest::Destination() const {
    const TaOp* op = destinationIndex_ >= 0 && destinationIndex_ < 3 ? GetOperand(destinationIndex_) : nullptr;
    if (op == nullptr) return nullptr;
    if (const TaOpLabel* label = op->AsLabel()) return label->Label();
    if (const TaOpSymbol* symbol = op->AsSymbol(); symbol != nullptr && symbol->Symbol() != nullptr)
        return EbkGraph::SymbolLabel(symbol->Symbol());
    return nullptr;
}

// The new label operand takes the place of whatever the slot held, so a symbol target becomes a
// plain label.
void TaInstrDest::SetDestination(BeLabel* label) { SetOperand(destinationIndex_, new TaOpLabel(label)); }

// ---- TaInstrUncondBranch

void TaInstrUncondBranch::SetReturnJump(const EctBitSet* read) {
    // From now on the jump answers EndsFlow and IsReturn(false) with true and IsUnconditionalJump
    // with false. A null set leaves read_ as it was.
    returnJump_ = true;
    if (read != nullptr) read_ = *read;
}
