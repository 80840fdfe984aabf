#pragma once
#include <cstdint>

#include "core/compiler_core/src/target/instr/TaOp.h"

// A working register: a byte register, a pair, or a four- or three-byte group.
class TaOpRegister : public TaOp {
public:
    // A number outside 0-29 names no register: an internal check.
    explicit TaOpRegister(std::int32_t number);
    static TaOpRegister* Create(std::int32_t number) { return new TaOpRegister(number); }

    std::int32_t Number() const { return number_; }
    bool IsPairRegister() const;
    bool IsByteRegister() const;

    // Operands through this register.
    TaOpRegisterIndirect* Indirect() const;
    TaOpRegisterIndirect* IndirectOffset(std::int32_t offset, std::int32_t kind) const;
    TaOpRegisterIndirect* IndirectIndexed(TaOp* index, std::int32_t kind) const;
    TaOpRegisterBit* Bit(std::uint8_t bit) const;

    bool Equals(const TaOp& other) const override;
    TaOp* Clone() const override;
    std::string Put() const override;
    TaOp* GetIndex(TaByte byte) const override;
    TaOp* GetIndex(TaWord word) const override;
    const TaOpRegister* AsRegister() const override { return this; }
    void CollectUses(EctBitSet& set) const override;
    void CollectDefs(EctBitSet& set) const override;

    // The register's text, "No register here :-(" for a number without one.
    static std::string Text(std::int32_t number);

protected:
    void SetNumber(std::int32_t number) { number_ = static_cast<std::int16_t>(number); }

private:
    std::int16_t number_;
};

// One bit of a register.
class TaOpRegisterBit : public TaOpRegister {
public:
    TaOpRegisterBit(std::int32_t number, std::uint8_t bit) : TaOpRegister(number), bit_(bit) {}
    std::uint8_t BitNumber() const { return bit_; }

    bool Equals(const TaOp& other) const override { return TaOp::Equals(other); }
    TaOp* Clone() const override;
    std::string Put() const override;
    TaOp* GetIndex(TaByte) const override { return nullptr; }
    TaOp* GetIndex(TaWord) const override { return nullptr; }
    const TaOpRegister* AsRegister() const override { return nullptr; }
    const TaOpRegisterBit* AsRegisterBit() const override { return this; }

private:
    std::uint8_t bit_;
};

// The memory a register points to: plain, with an offset, indexed by an operand, or with a page
// (the base is a byte register holding the address within a page, the index names the page).
class TaOpRegisterIndirect : public TaOpRegister {
public:
    enum Form : std::uint8_t { kPlain = 0, kOffset = 1, kIndexed = 2, kPaged = 3 };

    TaOpRegisterIndirect(std::int32_t base, Form form, std::int32_t offset, std::int32_t kind, TaOp* index);
    ~TaOpRegisterIndirect() override;

    Form GetForm() const { return form_; }
    std::int32_t Offset() const { return offset_; }
    TaOp* Index() const { return index_; }
    void SetIndexRegister(TaOp* index);
    // The page of a form-2 access through a byte register (byte 1 of the index), else the index.
    TaOp* PageOperand() const;

    TaOp* Adopt() override;
    TaOp* Clone() const override;
    std::string Put() const override;
    bool Equals(const TaOp& other) const override { return TaOp::Equals(other); }
    TaOp* GetIndex(TaByte byte) const override;
    TaOp* GetIndex(TaWord word) const override;
    bool IsWideAddress() const override { return wide_; }
    bool IsRegisterFile() const override { return registerFile_; }
    std::int32_t GetMemoryKind() const override { return kind_; }
    TaOp* WithKind(std::int32_t kind) override;
    const TaOpRegister* AsRegister() const override { return nullptr; }
    const TaOpRegisterIndirect* AsRegisterIndirect() const override { return this; }
    void CollectUses(EctBitSet& set) const override;
    void CollectDefs(EctBitSet& set) const override;

private:
    friend class TaOpRegister;
    // A pair used as the base into paged memory splits into the byte register of the address
    // within the page and the byte register of the page.
    void ConvertToPaged();
    // A pair base becomes its low byte (an address into the register file's own memories).
    void NarrowToLowByte();
    TaOpRegisterIndirect* CloneWithOffset(std::int32_t raise) const;

    Form form_;
    std::int16_t offset_;
    std::int32_t kind_;
    TaOp* index_;
    // The index was adopted for this operand alone and goes with it.
    bool ownsIndex_ = false;
    bool wide_;
    bool registerFile_;
};
