/*
 * Wraps one or two operands in an assembler expression such as HIGH(x) or a page pair, and decides
 * which resources show through it. A prefix built by a constructor or by Clone only points to its
 * operands; one made by Adopt owns private copies and releases them when destroyed. Operands are
 * normalised on construction, and Put, Fold and the comparison work on that form.
 */
#include "core/compiler_core/src/target/instr/TaOpPrefix.h"

#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaParst.h"

namespace {

// Clone leaves the size at 0, and the text can depend on it: a one-byte constant 0x1D5 would
// change from 0xD5 to 0x1D5.
TaOp* CloneSized(const TaOp* op) {
    if (op == nullptr) return nullptr;
    TaOp* copy = op->Clone();
    copy->SetSize(op->Size());
    return copy;
}

// An operand owned by one prefix alone: a clone taken out of the collector.
TaOp* OwnCopy(const TaOp* op) {
    if (op == nullptr) return nullptr;
    TaOp* copy = CloneSized(op);
    copy->AddAccessFlags(op->AccessFlags());
    TaOpShared::Collector().Remove(copy);
    return copy;
}

}  // namespace

TaOpPrefix::TaOpPrefix(std::int32_t kind, TaOp* operand) : kind_(kind), operand_(operand) {
    // LOW(LOW(x)) becomes LOW(x). The inner operand is cloned because the inner prefix may own it
    // and release it.
    if (kind_ == kLow && operand_ != nullptr) {
        if (const TaOpPrefix* inner = operand_->AsPrefix(); inner != nullptr && inner->kind_ == kLow)
            operand_ = CloneSized(inner->operand_);
    }
    operand_ = Normalise(operand_);
}

TaOpPrefix::TaOpPrefix(std::int32_t kind, TaOp* operand, TaOp* second) : TaOpPrefix(kind, operand) {
    second_ = Normalise(second);
}

TaOpPrefix::~TaOpPrefix() {
    // Without ownership the operands belong to the collector or to another holder, so they are
    // left alone.
    if (!ownsOperands_) return;
    if (operand_ != nullptr) operand_->Release();
    if (second_ != nullptr) second_->Release();
}

// Kinds 4 and 5 print their own "#": an immediate operand is replaced by its plain form.
TaOp* TaOpPrefix::Normalise(TaOp* op) const {
    if ((kind_ != kPageShift && kind_ != kPagePair) || op == nullptr || !op->IsImmediate()) return op;
    if (const TaOpConstantImm* imm = op->AsConstantImm()) return imm->ToConstant();
    if (const TaOpSymbolImm* sym = op->AsSymbolImm()) return sym->ToSymbol();
    // An inner #LOW(x) or #HIGH(x) loses its "#" by a change of kind. This is done on a clone, as
    // the given prefix may be in use elsewhere.
    if (const TaOpPrefix* inner = op->AsPrefix(); inner != nullptr && (inner->kind_ == kImmLow || inner->kind_ == kImmHigh)) {
        auto* copy = static_cast<TaOpPrefix*>(inner->Clone());
        copy->kind_ = inner->kind_ == kImmLow ? kLow : kHigh;
        return copy;
    }
    return op;
}

// Callers must go on with the returned operand, which is this one when nothing folds. Immediates
// pass the AsConstant tests because Normalise has made them plain constants. Pages 2 and 3 give
// 0x23; bits of the first value above its low four are dropped.
TaOp* TaOpPrefix::Fold() {
    if (kind_ != kPagePair || operand_ == nullptr || second_ == nullptr) return this;
    const TaOpConstant* x = operand_->AsConstant();
    const TaOpConstant* y = second_->AsConstant();
    if (x == nullptr || y == nullptr) return this;
    return new TaOpConstantImm(((x->Value() << 4) & 0xFF) | (y->Value() & 0x0F), TaParst::kUnsignedChar);
}

bool TaOpPrefix::IsIntrinsicLabel() const {
    // Id 0 marks an ordinary label, so only a routine's entry under one of these two kinds answers
    // true.
    if (kind_ != kTinyFunc && kind_ != kImmediate) return false;
    const TaOpLabel* label = operand_ != nullptr ? operand_->AsLabel() : nullptr;
    return label != nullptr && label->IntrinsicId() != 0;
}

// Unlike the base method this hands out a copy even on the first call, and this prefix stays where
// it was. The copy is built with a null operand and filled in afterwards, so the constructor does
// not process operands that are already in final form.
TaOp* TaOpPrefix::Adopt() {
    auto* copy = new TaOpPrefix(kind_, nullptr);
    copy->operand_ = OwnCopy(operand_);
    copy->second_ = OwnCopy(second_);
    copy->ownsOperands_ = true;
    copy->SetSize(Size());
    copy->AddAccessFlags(AccessFlags());
    TaOpShared::Collector().Remove(copy);
    return copy;
}

TaOp* TaOpPrefix::Clone() const {
    // The operand copies float and ownsOperands_ stays false, so the collector frees them, not the
    // clone's destructor.
    auto* copy = new TaOpPrefix(kind_, nullptr);
    copy->operand_ = CloneSized(operand_);
    copy->second_ = CloneSized(second_);
    copy->AddAccessFlags(AccessFlags());
    return copy;
}

std::string TaOpPrefix::Put() const {
    const std::string x = operand_ != nullptr ? operand_->Put() : std::string();
    switch (kind_) {
        case kImmHigh: return "#HIGH(" + x + ")";
        case kImmLow: return "#LOW(" + x + ")";
        case kHigh: return "HIGH(" + x + ")";
        case kLow: return "LOW(" + x + ")";
        case kPageShift: return "#((" + x + ")<<4)";
        // Constants 2 and 3 print as #(0x2<<4) | (0x3&0x0F).
        case kPagePair: return "#(" + x + "<<4) | (" + (second_ != nullptr ? second_->Put() : std::string()) + "&0x0F)";
        case kTinyFunc: return "#__T_" + x;
        case kImmediate: return "#" + x;
        default:
            report_internal_error("TaOpPrefix::Put", "Illegal prefix", -1);
            return "BALLE";
    }
}

bool TaOpPrefix::Equals(const TaOp& other) const { return other.AsPrefix() != nullptr && other.Put() == Put(); }

TaOp* TaOpPrefix::GetIndex(TaByte byte) const {
    if (kind_ == kLow) {
        TaOp* inner = CloneSized(operand_);
        if (inner == nullptr) return nullptr;
        // The operand is split at the prefix's width, not its own: LOW of address 0x20 with size 2
        // gives LOW(0x21) for byte 0.
        inner->SetSize(Size());
        TaOp* part = inner->GetIndex(byte);
        // The clone still floats, so its destructor also takes it off the collector's list and it
        // is not freed twice.
        delete inner;
        if (part == nullptr) return nullptr;
        auto* op = new TaOpPrefix(kLow, part);
        op->AddAccessFlags(AccessFlags());
        return op;
    }
    // The other kinds count as a single byte, so only index 0 exists and it is the whole prefix.
    if (byte.index == 0) return Clone();
    TaInternalError("TaOpPrefix::GetIndex", "Not implemented yet", byte.index, 0, -1);
    return nullptr;
}

void TaOpPrefix::CollectUses(EctBitSet& set) const {
    // HIGH and LOW without "#" name a location, so the operand's resources count; the "#" kinds
    // are immediate values and read nothing.
    if ((kind_ == kHigh || kind_ == kLow) && operand_ != nullptr) operand_->CollectUses(set);
}

void TaOpPrefix::CollectDefs(EctBitSet& set) const {
    if ((kind_ == kHigh || kind_ == kLow) && operand_ != nullptr) operand_->CollectDefs(set);
}
