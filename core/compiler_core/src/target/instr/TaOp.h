#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/compiler_core/src/ir/PooledObject.h"
#include "core/compiler_core/src/regset/EctBitSet.h"

class TaOpRegister;
class TaOpRegisterBit;
class TaOpRegisterIndirect;
class TaOpConstant;
class TaOpConstantBit;
class TaOpConstantImm;
class TaOpConstantIndirect;
class TaOpSymbol;
class TaOpSymbolIndirect;
class TaOpSymbolBit;
class TaOpSymbolImm;
class TaOpLabel;
class TaOpPrefix;

// Byte and word indices of GetIndex; index 0 is always the least significant part.
struct TaByte {
    int index;
};
struct TaWord {
    int index;
};

// One operand of a SAM8 instruction. Operands are made by the code-generation actions, taken
// over by the instructions that use them (Adopt, Release), print themselves as assembler text,
// report the resources they read and write, and split into bytes and words.
//
// Ownership: a new operand is "floating" and belongs to the operand collector; an instruction
// takes it with Adopt (a second taker gets a clone) and hands it back with Release. Floating
// operands are freed by the collection after each function's instruction selection.
class TaOp : public quillc::PooledObject {
public:
    TaOp();
    virtual ~TaOp();
    TaOp(const TaOp&) = delete;
    TaOp& operator=(const TaOp&) = delete;

    // True when both print the same assembler text.
    virtual bool Equals(const TaOp& other) const;
    virtual TaOp* Adopt();
    // Frees an adopted operand; a floating one is left to the collector.
    void Release();
    // A new operand of the same kind and fields, with the access flags and size 0.
    virtual TaOp* Clone() const = 0;
    virtual std::string DebugText() const { return std::string(); }
    virtual std::string Put() const = 0;
    // 0 for an immediate, else the access flags of the tree node the operand stands for.
    virtual std::uint8_t AccessFlags() const;
    virtual bool IsImmediate() const { return false; }
    // Byte or word of a multi-byte operand as a new operand, or null.
    virtual TaOp* GetIndex(TaByte byte) const = 0;
    virtual TaOp* GetIndex(TaWord) const { return nullptr; }
    virtual bool IsWideAddress() const { return false; }
    virtual bool IsRegisterFile() const { return false; }
    virtual std::int32_t GetMemoryKind() const { return 0; }
    virtual TaOp* WithKind(std::int32_t) { return this; }

    // Each kind answers its own down-cast and null to every other, its base kinds' included.
    virtual const TaOpRegister* AsRegister() const { return nullptr; }
    virtual const TaOpRegisterBit* AsRegisterBit() const { return nullptr; }
    virtual const TaOpRegisterIndirect* AsRegisterIndirect() const { return nullptr; }
    virtual const TaOpConstant* AsConstant() const { return nullptr; }
    virtual const TaOpConstantBit* AsConstantBit() const { return nullptr; }
    virtual const TaOpConstantImm* AsConstantImm() const { return nullptr; }
    virtual const TaOpConstantIndirect* AsConstantIndirect() const { return nullptr; }
    virtual const TaOpSymbol* AsSymbol() const { return nullptr; }
    virtual const TaOpSymbolIndirect* AsSymbolIndirect() const { return nullptr; }
    virtual const TaOpSymbolBit* AsSymbolBit() const { return nullptr; }
    virtual const TaOpSymbolImm* AsSymbolImm() const { return nullptr; }
    virtual const TaOpLabel* AsLabel() const { return nullptr; }
    virtual const TaOpPrefix* AsPrefix() const { return nullptr; }

    // What reading the operand (or the address it names) depends on, and what writing through
    // it changes, added to a resource set.
    virtual void CollectUses(EctBitSet&) const {}
    virtual void CollectDefs(EctBitSet&) const {}

    std::uint8_t RawAccessFlags() const { return accessFlags_; }
    void SetAccessFlags(std::uint8_t flags) { accessFlags_ = flags; }
    void AddAccessFlags(std::uint8_t flags) { accessFlags_ |= flags; }
    std::uint8_t Size() const { return size_; }
    void SetSize(std::uint8_t size) { size_ = size; }
    bool IsFloating() const;

protected:
    // Takes a clone out of the collector, as Adopt does for an operand someone already owns.
    TaOp* AdoptClone();

private:
    friend class TaGarbageCollectorContainer;
    static constexpr std::uint32_t kNotFloating = 0xFFFFFFFFu;

    std::uint8_t accessFlags_ = 0;
    std::uint8_t size_ = 0;
    // The operand's place in the collector's list while it floats.
    std::uint32_t floatingIndex_ = kNotFloating;
};

// A container of floating objects that the registry empties after each function.
class TaGCContainerBase {
public:
    virtual ~TaGCContainerBase() = default;
    // Frees every object held; answers how many.
    virtual std::size_t Collect() = 0;
};

// The floating operands: every operand that exists and no instruction owns. Every operand made
// passes through here, so each knows its place in the list: taking one in or out is one step.
class TaGarbageCollectorContainer : public TaGCContainerBase {
public:
    ~TaGarbageCollectorContainer() override;
    std::size_t Collect() override;
    void Insert(TaOp* op);
    // Answers whether the operand was here.
    bool Remove(TaOp* op);
    bool Contains(const TaOp* op) const {
        return op->floatingIndex_ < floating_.size() && floating_[op->floatingIndex_] == op;
    }
    std::size_t Count() const { return floating_.size(); }

private:
    std::vector<TaOp*> floating_;
};

// The process-wide operand collector; registers itself with the container registry on first use.
class TaOpShared {
public:
    static TaGarbageCollectorContainer& Collector();
};

// The registry of operand containers; CollectAll runs after each function's instruction
// selection.
class TaGCRegistry {
public:
    static void Add(TaGCContainerBase* container);
    static void Remove(TaGCContainerBase* container);
    static std::size_t CollectAll();
};
