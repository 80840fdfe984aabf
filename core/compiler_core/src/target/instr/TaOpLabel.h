#pragma once
#include <cstdint>
#include <memory>

#include "core/compiler_core/src/target/instr/TaIntrinsic.h"
#include "core/compiler_core/src/target/instr/TaOp.h"

class BeLabel;

// A code label: a label of the function being compiled, or the entry of a runtime-library
// routine, which prints the routine's name.
class TaOpLabel : public TaOp {
public:
    // A label of the function; the label belongs to the label node that defines it.
    explicit TaOpLabel(BeLabel* label) : label_(label) {}
    // A new label; the code generator defines it with a label node, which then owns it.
    TaOpLabel();
    // The entry of a runtime-library routine ("Illegal intrinsic" for an id without one).
    explicit TaOpLabel(TaIntrinsic::Id id);

    BeLabel* Label() const { return label_; }
    TaIntrinsic::Id IntrinsicId() const { return intrinsic_; }

    bool Equals(const TaOp& other) const override;
    TaOp* Clone() const override;
    std::string Put() const override;
    TaOp* GetIndex(TaByte byte) const override;
    const TaOpLabel* AsLabel() const override { return this; }

private:
    BeLabel* label_ = nullptr;
    TaIntrinsic::Id intrinsic_ = 0;
    // A routine's label is bound to no node: the operands made for it and their clones share it.
    std::shared_ptr<BeLabel> routineLabel_;
};
