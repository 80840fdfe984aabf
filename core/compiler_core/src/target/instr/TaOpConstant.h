#pragma once
#include <cstdint>

#include "core/compiler_core/src/target/instr/TaOp.h"

// A memory location at a constant address: a register-file address such as 0xD5, or a 16-bit
// address; the kind is the memory it lies in (or, for an immediate, the value's type).
class TaOpConstant : public TaOp {
public:
    static constexpr std::uint32_t kPagePointerAddress = 0xDF;
    static constexpr std::uint32_t kFlagsAddress = 0xD5;

    TaOpConstant(std::uint32_t value, std::int32_t kind);

    std::uint32_t Value() const { return value_; }
    std::int32_t Kind() const { return kind_; }
    bool IsPagePointer() const;
    bool IsFlagsRegister() const;

    TaOpConstantBit* Bit(std::uint8_t bit) const;
    TaOpConstantImm* Immediate() const;
    TaOpConstantIndirect* Indirect() const;

    bool Equals(const TaOp& other) const override;
    TaOp* Clone() const override;
    std::string Put() const override;
    TaOp* GetIndex(TaByte byte) const override;
    TaOp* GetIndex(TaWord word) const override;
    bool IsWideAddress() const override { return wide_; }
    bool IsRegisterFile() const override { return registerFile_; }
    std::int32_t GetMemoryKind() const override { return kind_; }
    TaOp* WithKind(std::int32_t kind) override;
    const TaOpConstant* AsConstant() const override { return this; }
    void CollectUses(EctBitSet& set) const override;
    void CollectDefs(EctBitSet& set) const override;

protected:
    // A copy of the same kind with this value and kind (the flags of the kind it was made with).
    virtual TaOpConstant* Copy() const { return new TaOpConstant(value_, kind_); }
    // The address as "0x%X": its low byte for a one-byte operand.
    std::string AddressText() const;
    std::uint32_t value_;
    std::int32_t kind_;

private:
    bool wide_;
    bool registerFile_;
};

class TaOpConstantBit : public TaOpConstant {
public:
    TaOpConstantBit(std::uint32_t value, std::int32_t kind, std::uint8_t bit) : TaOpConstant(value, kind), bit_(bit) {}
    std::uint8_t BitNumber() const { return bit_; }

    bool Equals(const TaOp& other) const override;
    std::string Put() const override;
    const TaOpConstant* AsConstant() const override { return nullptr; }
    const TaOpConstantBit* AsConstantBit() const override { return this; }

protected:
    TaOpConstant* Copy() const override { return new TaOpConstantBit(value_, kind_, bit_); }

private:
    std::uint8_t bit_;
};

// An immediate number: a value of a type (1-4 for plain numbers) or an address into a memory.
class TaOpConstantImm : public TaOpConstant {
public:
    TaOpConstantImm(std::uint32_t value, std::int32_t kind) : TaOpConstant(value, kind) {}
    // The number as a direct address.
    TaOpConstant* ToConstant() const;

    bool Equals(const TaOp& other) const override;
    std::string Put() const override;
    bool IsImmediate() const override { return true; }
    TaOp* GetIndex(TaByte byte) const override;
    TaOp* GetIndex(TaWord word) const override;
    bool IsWideAddress() const override { return false; }
    bool IsRegisterFile() const override { return false; }
    const TaOpConstant* AsConstant() const override { return nullptr; }
    const TaOpConstantImm* AsConstantImm() const override { return this; }
    void CollectUses(EctBitSet&) const override {}
    void CollectDefs(EctBitSet&) const override {}

protected:
    TaOpConstant* Copy() const override { return new TaOpConstantImm(value_, kind_); }
};

// The memory whose address is held in the register-file location at the constant address.
class TaOpConstantIndirect : public TaOpConstant {
public:
    TaOpConstantIndirect(std::uint32_t value, std::int32_t kind) : TaOpConstant(value, kind) {}

    bool Equals(const TaOp& other) const override;
    std::string Put() const override { return "@" + AddressText(); }
    TaOp* GetIndex(TaByte byte) const override;
    TaOp* GetIndex(TaWord word) const override { return TaOpConstant::GetIndex(word); }
    const TaOpConstant* AsConstant() const override { return nullptr; }
    const TaOpConstantIndirect* AsConstantIndirect() const override { return this; }

protected:
    TaOpConstant* Copy() const override { return new TaOpConstantIndirect(value_, kind_); }
};
