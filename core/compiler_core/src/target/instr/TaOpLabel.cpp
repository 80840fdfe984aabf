/*
 * Makes operands for code labels, either labels of the current function or entries of runtime
 * routines. A non-zero intrinsic_ marks a routine, and equality then goes by that id instead of
 * the label pointer. Function labels are only pointed to, while a routine's label is kept alive by
 * the operands that share it.
 */
#include "core/compiler_core/src/target/instr/TaOpLabel.h"

#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkOutputLink.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpPrefix.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"

TaOpLabel::TaOpLabel() : label_(new BeLabel) {}

TaOpLabel::TaOpLabel(TaIntrinsic::Id id) : intrinsic_(id) {
    const char* name = TaIntrinsic::RoutineName(id);
    OgAsmLabel* symbol = nullptr;
    if (name != nullptr) {
        EbkOutputLink* link = EbkOutputLink::Get();
        if (link != nullptr) symbol = link->ExternalLabel(name);
    }
    // An id without a name and a missing output link both end here; label_ then stays null and Put
    // gives empty text.
    if (symbol == nullptr) {
        TaInternalError("TaOpLabel( TaIntrinsic::Id id )", "Illegal intrinsic", id, 0, -1);
        return;
    }
    routineLabel_ = std::make_shared<BeLabel>();
    routineLabel_->SetNameSymbol(symbol);
    label_ = routineLabel_.get();
}

bool TaOpLabel::Equals(const TaOp& other) const {
    const TaOpLabel* l = other.AsLabel();
    if (l == nullptr) return false;
    // Each operand made from an id has a BeLabel of its own, so pointers would differ for the same
    // routine.
    if (intrinsic_ != 0) return l->intrinsic_ == intrinsic_;
    return l->label_ == label_ && l->intrinsic_ == 0;
}

TaOp* TaOpLabel::Clone() const {
    auto* copy = new TaOpLabel(label_);
    copy->intrinsic_ = intrinsic_;
    copy->routineLabel_ = routineLabel_;
    copy->AddAccessFlags(AccessFlags());
    return copy;
}

// A label defined in a graph is named after that graph, also when the graph is written out
// after the next function's selection has begun.
std::string TaOpLabel::Put() const {
    if (label_ == nullptr) return std::string();
    return label_->GraphNode() != nullptr ? label_->GraphName() : label_->Name(TaSupport::CurrentGraph());
}

TaOp* TaOpLabel::GetIndex(TaByte byte) const {
    if (byte.index == 0 || byte.index == 1) {
        // The prefix keeps the pointer it is given, so it gets a clone rather than this operand.
        // Byte 0 prints as #LOW(name), byte 1 as #HIGH(name).
        auto* op = new TaOpPrefix(byte.index == 0 ? TaOpPrefix::kImmLow : TaOpPrefix::kImmHigh, Clone());
        op->AddAccessFlags(AccessFlags());
        return op;
    }
    TaInternalError("TaOpLabel::GetIndex", "Not implemented yet", byte.index, 0, -1);
    return nullptr;
}
