#pragma once
#include <cstdint>

#include "core/compiler_core/src/target/instr/TaOp.h"

// An assembler operator around one or two operands: the high or low byte of an address, a page
// number shifted into the page pointer's upper nibble, a tiny-function table entry or a plain
// immediate.
class TaOpPrefix : public TaOp {
public:
    enum Kind : std::int32_t {
        kImmHigh = 0,     // "#HIGH(" X ")"
        kImmLow = 1,      // "#LOW(" X ")"
        kHigh = 2,        // "HIGH(" X ")": the register-file location at that byte
        kLow = 3,         // "LOW(" X ")"
        kPageShift = 4,   // "#((" X ")<<4)"
        kPagePair = 5,    // "#(" X "<<4) | (" Y "&0x0F)"
        kTinyFunc = 6,    // "#__T_" X
        kImmediate = 7,   // "#" X
    };

    TaOpPrefix(std::int32_t kind, TaOp* operand);
    TaOpPrefix(std::int32_t kind, TaOp* operand, TaOp* second);
    ~TaOpPrefix() override;

    std::int32_t PrefixKind() const { return kind_; }
    TaOp* Operand() const { return operand_; }
    TaOp* Second() const { return second_; }
    // A page pair of two direct constants as one immediate; every other prefix answers itself.
    TaOp* Fold();
    // A call target of a runtime-library routine.
    bool IsIntrinsicLabel() const;

    TaOp* Adopt() override;
    TaOp* Clone() const override;
    std::string Put() const override;
    bool Equals(const TaOp& other) const override;
    bool IsImmediate() const override { return kind_ != kHigh && kind_ != kLow; }
    TaOp* GetIndex(TaByte byte) const override;
    const TaOpPrefix* AsPrefix() const override { return this; }
    void CollectUses(EctBitSet& set) const override;
    void CollectDefs(EctBitSet& set) const override;

private:
    TaOp* Normalise(TaOp* op) const;

    std::int32_t kind_;
    TaOp* operand_;
    TaOp* second_ = nullptr;
    // The inner operands were adopted for this prefix alone and go with it.
    bool ownsOperands_ = false;
};
