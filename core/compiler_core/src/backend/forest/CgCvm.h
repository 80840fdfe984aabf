#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/compiler_core/src/backend/forest/BeCvmConstants.h"

class BeLabel;
class BeLocation;
class BeLocationSet;
class GeRcObjectShare;
template <class T>
class GeRcPtr;
class CgLocation;
class CgVariableLocation;
class CgFunctionArgument;
class CgInterface;
class CgTreeRewriter;
class DiCallPoint;
// Spill records are made by the register allocator, which keeps them with its nodes.
struct spill_record;
struct regal_node;

// The abstract node interface through which the target's actions read code-generator trees.
class BeCvm : public BeCvmConstants {
public:
    BeCvm() = default;
    BeCvm(const BeCvm&) = delete;
    BeCvm& operator=(const BeCvm&) = delete;
    virtual ~BeCvm() = default;

    virtual std::string AsmText() const = 0;
    virtual std::uint32_t ConstantWord(int index) const = 0;
    virtual const BeLabel* Label() const = 0;
    virtual CgLocation* Location() const = 0;
    virtual std::int32_t SourceType() const = 0;
    virtual bool AccessFlag(std::uint8_t& flag) const = 0;
    virtual std::int32_t ByteCount() const = 0;
    virtual std::int32_t Alignment() const = 0;
    virtual std::int32_t TargetByteCount() const = 0;
    virtual std::int32_t TargetAlignment() const = 0;
    virtual std::int32_t BitOffset() const = 0;
    virtual std::int32_t BitWidth() const = 0;
    virtual std::int32_t Step() const = 0;
    virtual const CgFunctionArgument* Argument() const = 0;
    virtual std::int32_t TakeCallPointValue() = 0;
};

// The concrete base of every code-generator node. A node owns its two operands; the parent
// link is not owning. Terminal, state, spill records and the swapped flag are the rewriter's.
class CgCvm : public BeCvm {
public:
    CgCvm(std::int32_t kind, std::int32_t type, CgCvm* op1 = nullptr, CgCvm* op2 = nullptr);
    ~CgCvm() override;

    std::int32_t Kind() const { return kind_; }
    std::int32_t TypeId() const { return type_; }
    void SetTypeId(std::int32_t type) { type_ = type; }
    CgCvm* Op1() const { return op1_; }
    CgCvm* Op2() const { return op2_; }
    CgCvm* Parent() const { return parent_; }
    std::int32_t Terminal() const { return terminal_; }
    void SetTerminal(std::int32_t terminal) { terminal_ = terminal; }
    std::int32_t State() const { return state_; }
    void SetState(std::int32_t state) { state_ = state; }
    bool Swapped() const { return swapped_ != 0; }
    spill_record* SpillRecords() const { return spillRecords_; }
    void SetSpillRecords(spill_record* records) { spillRecords_ = records; }

    // Tree operations.
    CgCvm* SetOp1(CgCvm* node);
    CgCvm* SetOp2(CgCvm* node);
    CgCvm* SetOperand(CgCvm* node, int position);
    static void AttachOperand(CgCvm* parent, CgCvm* node, int position);
    CgCvm* DetachFromParent(int& position);
    CgCvm* Detach();
    void LinkParents(CgCvm* parent);
    void AssignTerminals(CgInterface& terminals);
    bool IsBareAutoInit() const;
    std::int32_t LabelStates(const CgTreeRewriter& rewriter);

    // Queries; a class that does not answer one reports "Illegal CVM %d".
    std::string AsmText() const override;
    std::uint32_t ConstantWord(int index) const override;
    const BeLabel* Label() const override;
    CgLocation* Location() const override;
    std::int32_t SourceType() const override;
    bool AccessFlag(std::uint8_t& flag) const override;
    std::int32_t ByteCount() const override;
    std::int32_t Alignment() const override;
    std::int32_t TargetByteCount() const override { return ByteCount(); }
    std::int32_t TargetAlignment() const override { return Alignment(); }
    std::int32_t BitOffset() const override;
    std::int32_t BitWidth() const override;
    std::int32_t Step() const override;
    const CgFunctionArgument* Argument() const override;
    std::int32_t TakeCallPointValue() override;

    // Deep copy with fresh rewriter slots; null (after a report) for nodes that cannot be
    // copied. A copied tree needs LinkParents before use.
    virtual CgCvm* Clone() const;
    virtual bool FlagA() const { return false; }
    virtual void SetFlagA(bool on);
    virtual bool FlagB() const { return false; }
    virtual void SetFlagB(bool on);
    // The variable-address node that this node overwrites completely, or null.
    virtual CgCvm* DefinedVariable() const { return nullptr; }
    virtual bool FullStore() const;
    virtual regal_node* RegisterHandle() const { return nullptr; }
    virtual void SetLocation(CgVariableLocation* location);
    virtual CgVariableLocation* ReferencedLocation() const;
    virtual void ReleaseReferences();
    // The locations an access or a call may write (calls: the temporaries a runtime-routine
    // call writes), and those it reads besides (block moves, long arguments, calls).
    virtual BeLocationSet* LocationSet() const;
    virtual BeLocationSet* SecondLocationSet() const;
    // The chain of inlined calls of a call site; empty for other nodes after a report.
    virtual GeRcPtr<GeRcObjectShare> InlineContext() const;
    // The value passed as the hidden result argument of a call, or null.
    virtual CgCvm* HiddenResultAddress() const;

protected:
    void ReportIllegal() const;
    // Copies the operands into a fresh node made by the derived class.
    CgCvm* WithClonedOperands(CgCvm* copy) const;

private:
    std::int32_t kind_;
    std::int32_t type_;
    CgCvm* op1_ = nullptr;
    CgCvm* op2_ = nullptr;
    CgCvm* parent_ = nullptr;
    std::int32_t terminal_ = -1;
    std::int32_t state_ = -1;
    spill_record* spillRecords_ = nullptr;
    std::uint8_t swapped_ = 0;
};
