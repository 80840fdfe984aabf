#pragma once
#include <cstdint>

#include "core/compiler_core/src/target/instr/TaOp.h"

namespace quillc {
class PaSymbol;
}

// A program variable's memory at a byte offset, named by the variable's label with the
// assembler operators LWRD, HIGH and LOW. The class of memory comes from the memory attribute
// of the variable's type: wide (none, "__near", "__code"), register file ("__tiny" to
// "__bank1"), and among those the paged ones.
class TaOpSymbol : public TaOp {
public:
    // `location` is the code generator's handle of the variable; it is only kept.
    TaOpSymbol(const void* location, const quillc::PaSymbol* symbol, std::int32_t offset);

    const quillc::PaSymbol* Symbol() const { return symbol_; }
    const void* Location() const { return location_; }
    std::int16_t Offset() const { return offset_; }
    bool IsPaged() const { return paged_; }

    TaOpSymbolImm* Immediate() const;
    TaOpSymbolIndirect* Indirect() const;
    TaOpSymbolBit* Bit(std::uint8_t bit) const;
    // The plain symbol operand of the same variable and offset.
    virtual TaOpSymbol* ToSymbol() const;
    // The page number operand of a register-file variable, or null.
    TaOp* PageOperand() const;

    bool Equals(const TaOp& other) const override;
    TaOp* Clone() const override;
    std::string Put() const override;
    TaOp* GetIndex(TaByte byte) const override;
    TaOp* GetIndex(TaWord word) const override;
    bool IsWideAddress() const override { return wide_; }
    bool IsRegisterFile() const override { return registerFile_; }
    std::int32_t GetMemoryKind() const override { return kind_; }
    TaOp* WithKind(std::int32_t kind) override;
    const TaOpSymbol* AsSymbol() const override { return this; }
    void CollectUses(EctBitSet& set) const override;
    void CollectDefs(EctBitSet& set) const override;

    // The name of the variable's label.
    std::string LabelName() const;
    // The memory attribute index of the variable's type (checked: "IsSymEAX: MemAttr not set").
    std::uint8_t MemoryAttribute() const;

protected:
    virtual TaOpSymbol* Copy() const { return new TaOpSymbol(location_, symbol_, offset_); }
    bool SameVariable(const TaOpSymbol& other) const { return other.symbol_ == symbol_ && other.offset_ == offset_; }

private:
    const void* location_;
    const quillc::PaSymbol* symbol_;
    std::int16_t offset_;
    std::int32_t kind_ = 0;
    bool wide_;
    bool registerFile_;
    bool paged_;
};

// The variable's address as an immediate.
class TaOpSymbolImm : public TaOpSymbol {
public:
    using TaOpSymbol::TaOpSymbol;
    bool Equals(const TaOp& other) const override;
    std::string Put() const override { return "#" + TaOpSymbol::Put(); }
    bool IsImmediate() const override { return true; }
    TaOp* GetIndex(TaByte byte) const override;
    TaOp* GetIndex(TaWord word) const override;
    const TaOpSymbol* AsSymbol() const override { return nullptr; }
    const TaOpSymbolImm* AsSymbolImm() const override { return this; }
    void CollectUses(EctBitSet&) const override {}
    void CollectDefs(EctBitSet&) const override {}

protected:
    TaOpSymbol* Copy() const override { return new TaOpSymbolImm(Location(), Symbol(), Offset()); }
};

// The memory the variable points to.
class TaOpSymbolIndirect : public TaOpSymbol {
public:
    using TaOpSymbol::TaOpSymbol;
    bool Equals(const TaOp& other) const override;
    std::string Put() const override;
    TaOp* GetIndex(TaByte byte) const override;
    TaOp* GetIndex(TaWord word) const override;
    const TaOpSymbol* AsSymbol() const override { return nullptr; }
    const TaOpSymbolIndirect* AsSymbolIndirect() const override { return this; }
    void CollectUses(EctBitSet& set) const override;

protected:
    TaOpSymbol* Copy() const override { return new TaOpSymbolIndirect(Location(), Symbol(), Offset()); }
};

// One bit of the variable.
class TaOpSymbolBit : public TaOpSymbol {
public:
    TaOpSymbolBit(const void* location, const quillc::PaSymbol* symbol, std::int32_t offset, std::uint8_t bit)
        : TaOpSymbol(location, symbol, offset), bit_(bit) {}
    std::uint8_t BitNumber() const { return bit_; }
    TaOpSymbol* ToSymbol() const override;
    bool Equals(const TaOp& other) const override;
    std::string Put() const override { return TaOpSymbol::Put() + "." + std::to_string(bit_); }
    TaOp* GetIndex(TaByte byte) const override;
    TaOp* GetIndex(TaWord word) const override;
    const TaOpSymbol* AsSymbol() const override { return nullptr; }
    const TaOpSymbolBit* AsSymbolBit() const override { return this; }

protected:
    TaOpSymbol* Copy() const override { return new TaOpSymbolBit(Location(), Symbol(), Offset(), bit_); }

private:
    std::uint8_t bit_;
};
