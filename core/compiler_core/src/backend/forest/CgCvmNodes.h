/*
 * Each class here passes a kind, a type and at most two operands to the CgCvm base and keeps the
 * rest in fields of its own. Code that holds a plain CgCvm pointer reads those fields through the
 * base's virtual queries, while the non-virtual getters serve code that knows the class. Memory
 * accesses build on CgIndCvm, call arguments on CgParaCvm and calls on CgCallCvmBase, so a change
 * to one of these reaches its whole branch. What op1 and op2 mean differs by class. The inline
 * constructors store their values unchecked, so whoever builds a node must hand in consistent
 * ones.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"
#include "ToolUtil/ssvalue/SsValue.h"
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/CgFunctionArgument.h"
#include "core/compiler_core/src/backend/forest/CgLocation.h"

namespace quillc {
class PaType;
class PaFunctionType;
}  // namespace quillc

class BeLocationSet;
class BeSwitchTable;
class BeArgumentLayout;

// The derived node classes. They carry what the lowering knows about a node beyond its kind
// and type; the neighbours' objects (location sets, switch tables, argument layouts, function
// information) are held by pointer and only handed back.

// First root of every function.
class CgEnterCvm : public CgCvm {
public:
    CgEnterCvm(std::int32_t voidType, const void* functionInfo, std::int32_t resultType)
        : CgCvm(kEnter, voidType), functionInfo_(functionInfo), resultType_(resultType) {}
    const void* FunctionInfo() const { return functionInfo_; }
    std::int32_t ResultType() const { return resultType_; }
    CgCvm* Clone() const override;

private:
    const void* functionInfo_;
    // Kept apart from the node's own type, which is set to the void type and so cannot tell what
    // the function returns.
    std::int32_t resultType_;
};

// Inline assembler statement: its text, handed through to the assembler unchanged.
class CgAsmCvm : public CgCvm {
public:
    CgAsmCvm(std::int32_t voidType, const std::string* text) : CgCvm(kAsm, voidType), text_(text) {}
    // Returns a copy, and an empty string when no text was given, so callers need no null test.
    std::string AsmText() const override { return text_ ? *text_ : std::string(); }
    CgCvm* Clone() const override;

private:
    // Borrowed: the string must live as long as the node, because it is read again at each AsmText
    // call.
    const std::string* text_;
};

class CgConstCvm : public CgCvm {
public:
    // The value is copied into the node, while the source location is optional and only pointed
    // to.
    CgConstCvm(std::int32_t type, const SsValue& value, CgVariableLocation* source = nullptr)
        : CgCvm(kConst, type), value_(value), source_(source) {}
    const SsValue& Value() const { return value_; }
    std::uint32_t ConstantWord(int index) const override;
    CgLocation* Location() const override;
    CgCvm* Clone() const override;

private:
    SsValue value_;
    CgVariableLocation* source_;
};

// Address of a variable (kind 42) or of an object by location (kind 39). Every reference is
// counted by its location; register locations keep the list of their references.
class CgVariableCvm : public CgCvm {
public:
    CgVariableCvm(std::int32_t kind, std::int32_t type, CgVariableLocation* location, bool internalReference);
    CgLocation* Location() const override;
    CgCvm* Clone() const override;
    bool FlagA() const override { return flagA_ != 0; }
    void SetFlagA(bool on) override { flagA_ = on; }
    bool FlagB() const override { return flagB_ != 0; }
    void SetFlagB(bool on) override { flagB_ = on; }
    bool InternalReference() const { return internalReference_ != 0; }
    void SetInternalReference(bool on) { internalReference_ = on; }
    regal_node* RegisterHandle() const override;
    // Swaps the pointer and nothing else: no count or reference list of the old or the new
    // location is adjusted here, so a caller that moves a reference has to see to that.
    void SetLocation(CgVariableLocation* location) override { location_ = location; }
    CgVariableLocation* ReferencedLocation() const override { return location_; }
    void ReleaseReferences() override;

private:
    CgVariableLocation* location_;
    std::uint8_t flagA_ = 0;
    std::uint8_t flagB_ = 0;
    // Unlike the two flags before it this one has no default, so the constructor has to set it.
    std::uint8_t internalReference_;
};

// Address of a function.
class CgFunctionCvm : public CgCvm {
public:
    CgFunctionCvm(std::int32_t type, const void* symbol) : CgCvm(kObjectAddress, type), location_(symbol) {}
    // The location is part of the node, so the pointer must not outlive it. The cast is needed
    // because a const method has to return a mutable pointer.
    CgLocation* Location() const override { return const_cast<CgFunctionLocation*>(&location_); }
    // A function is not a variable, so code that gathers variable references through this query
    // gets null here and must expect it.
    CgVariableLocation* ReferencedLocation() const override { return nullptr; }
    CgCvm* Clone() const override;

private:
    // Rebuilds the base from kind and type instead of copying it, so nothing else that the base
    // holds passes to the copy. The node has no operands that could get lost this way.
    CgFunctionCvm(const CgFunctionCvm& source) : CgCvm(source.Kind(), source.TypeId()), location_(source.location_) {}
    CgFunctionLocation location_;
};

// A label root; it makes its back-end label when it is made.
class CgLabelCvm : public CgCvm {
public:
    CgLabelCvm(std::int32_t voidType, const BeLabel* label) : CgCvm(kLabel, voidType), location_(label) {}
    const BeLabel* Label() const override;
    // Points into this node, and the jumps that target the label hand out the same pointer, so the
    // label node must outlive its users.
    CgLocation* Location() const override { return const_cast<CgLabelLocation*>(&location_); }
    CgCvm* Clone() const override;

private:
    CgLabelLocation location_;
};

// A jump to a label root, with the condition, if there is one, as op1. It has no label of its own:
// label and location are both asked of the target, so they agree for all jumps to one label.
class CgJumpCvm : public CgCvm {
public:
    // The target must not be null, since Label and Location go through it without a test. The
    // condition may be null, as for a jump that tests nothing.
    CgJumpCvm(std::int32_t kind, std::int32_t voidType, CgLabelCvm* target, CgCvm* condition)
        : CgCvm(kind, voidType, condition), target_(target) {}
    CgLabelCvm* Target() const { return target_; }
    const BeLabel* Label() const override { return target_->Label(); }
    CgLocation* Location() const override { return target_->Location(); }
    CgCvm* Clone() const override;

private:
    // Held beside the operands, so a walk over op1 and op2 does not reach the label node.
    CgLabelCvm* target_;
};

// A conversion: the node's own type is the result, and the type converted from is recorded
// separately.
class CgCastCvm : public CgCvm {
public:
    CgCastCvm(std::int32_t type, std::int32_t sourceType, CgCvm* operand)
        : CgCvm(kCast, type, operand), sourceType_(sourceType) {}
    std::int32_t SourceType() const override { return sourceType_; }
    CgCvm* Clone() const override;

private:
    // A stored value that does not follow the operand: whoever replaces op1 by a node of another
    // type leaves this as it was.
    std::int32_t sourceType_;
};

// Takes two operands and a reference that is kept untyped; nothing here looks into it, so its user
// must know what was passed in.
class CgQMarkCvm : public CgCvm {
public:
    CgQMarkCvm(std::int32_t type, CgCvm* op1, CgCvm* op2, const void* reference)
        : CgCvm(kQMark, type, op1, op2), reference_(reference) {}
    const void* QMarkReference() const { return reference_; }
    CgCvm* Clone() const override;

private:
    const void* reference_;
};

// The switch root: the selector is op1, and the table is reached by pointer rather than as an
// operand.
class CgVSwitchCvm : public CgCvm {
public:
    CgVSwitchCvm(std::int32_t type, BeSwitchTable* table, CgCvm* selector)
        : CgCvm(kSwitch, type, selector), table_(table) {}
    BeSwitchTable* SwitchTable() const { return table_; }
    CgCvm* Clone() const override;

private:
    BeSwitchTable* table_;
};

// Operations with a memory access.
class CgIndCvm : public CgCvm {
public:
    // The second operand stays null for accesses that need only an address, as in CgInitAutoCvm
    // and CgIncDecCvm.
    CgIndCvm(std::int32_t kind, std::int32_t type, std::uint8_t accessFlag, BeLocationSet* locations, CgCvm* op1,
             CgCvm* op2 = nullptr)
        : CgCvm(kind, type, op1, op2), accessFlag_(accessFlag), locations_(locations) {}
    // The result says that the node has an access flag at all, and the flag itself comes back
    // through the parameter. A flag of 0 together with true is therefore a valid answer, not a
    // missing one.
    bool AccessFlag(std::uint8_t& flag) const override { flag = accessFlag_; return true; }
    BeLocationSet* LocationSet() const override { return locations_; }
    CgCvm* Clone() const override;

protected:
    std::uint8_t accessFlag_;
    BeLocationSet* locations_;
};

// Marks the initialisation of an automatic variable. It passes access flag 0 and no location set,
// so LocationSet returns null for this node.
class CgInitAutoCvm : public CgIndCvm {
public:
    CgInitAutoCvm(std::int32_t type, CgCvm* variable) : CgIndCvm(kInitAuto, type, 0, nullptr, variable) {}
    // The operand itself is the variable node, so it can be returned without looking through an
    // address expression.
    CgCvm* DefinedVariable() const override { return Op1(); }
    CgCvm* Clone() const override;
};

// A store: the destination becomes op1 and the stored value op2, an order that code reading the
// operands relies on.
class CgStoreIndCvm : public CgIndCvm {
public:
    CgStoreIndCvm(std::int32_t kind, std::int32_t type, std::uint8_t accessFlag, bool fullStore,
                  BeLocationSet* locations, CgCvm* destination, CgCvm* value)
        : CgIndCvm(kind, type, accessFlag, locations, destination, value), fullStore_(fullStore) {}
    bool FullStore() const override { return fullStore_ != 0; }
    CgCvm* DefinedVariable() const override;
    CgCvm* Clone() const override;

private:
    std::uint8_t fullStore_;
};

// An in-place change of the object at op1 by a fixed step. The step is a field and not an operand,
// so op2 stays null.
class CgIncDecCvm : public CgIndCvm {
public:
    CgIncDecCvm(std::int32_t kind, std::int32_t type, std::uint8_t accessFlag, std::int32_t step,
                BeLocationSet* locations, CgCvm* op1)
        : CgIndCvm(kind, type, accessFlag, locations, op1), step_(step) {}
    std::int32_t Step() const override { return step_; }
    CgCvm* Clone() const override;

private:
    std::int32_t step_;
};

// A block copy from op2 to op1. It touches two places in memory, so it carries two location sets:
// the one in the base belongs to the destination, the one added here to the source.
class CgMoveLongCvm : public CgIndCvm {
public:
    CgMoveLongCvm(std::int32_t type, std::uint8_t accessFlag, bool fullStore, std::int32_t byteCount,
                  std::int32_t alignment, BeLocationSet* locations, BeLocationSet* sourceLocations,
                  CgCvm* destination, CgCvm* source)
        : CgIndCvm(kMoveLong, type, accessFlag, locations, destination, source),
          byteCount_(byteCount), alignment_(alignment), fullStore_(fullStore), sourceLocations_(sourceLocations) {}
    std::int32_t ByteCount() const override { return byteCount_; }
    std::int32_t Alignment() const override { return alignment_; }
    bool FullStore() const override { return fullStore_ != 0; }
    CgCvm* DefinedVariable() const override;
    BeLocationSet* SourceLocationSet() const { return sourceLocations_; }
    // Gives the same set as SourceLocationSet, but through the base class, for code that does not
    // know the node's exact class.
    BeLocationSet* SecondLocationSet() const override { return sourceLocations_; }
    CgCvm* Clone() const override;

private:
    std::int32_t byteCount_;
    std::int32_t alignment_;
    std::uint8_t fullStore_;
    BeLocationSet* sourceLocations_;
};

// An access to a bit field, placed by an offset and a width that are stored exactly as given.
// Unlike in CgIndCvm, op2 has no default, so each maker must state it, even if it is null.
class CgBitCvm : public CgIndCvm {
public:
    CgBitCvm(std::int32_t kind, std::int32_t type, std::uint8_t accessFlag, std::int32_t offset, std::int32_t width,
             BeLocationSet* locations, CgCvm* op1, CgCvm* op2)
        : CgIndCvm(kind, type, accessFlag, locations, op1, op2), offset_(offset), width_(width) {}
    std::int32_t BitOffset() const override { return offset_; }
    std::int32_t BitWidth() const override { return width_; }
    CgCvm* Clone() const override;

private:
    std::int32_t offset_;
    std::int32_t width_;
};

// A call argument: op1 the rest of the chain, op2 the value.
class CgParaCvm : public CgCvm {
public:
    // The arguments form a list linked through op1: a node's place in the chain is the number of
    // op1 steps from the head, which is how CgCallCvm counts its hidden result position. The kind
    // is a parameter so that CgLongFargCvm can pass its own.
    CgParaCvm(std::int32_t type, const quillc::PaType* parameterType, CgCvm* rest, CgCvm* value, std::int32_t kind = kArgument)
        : CgCvm(kind, type, rest, value), argument_(parameterType) {}
    const CgFunctionArgument* Argument() const override { return &argument_; }
    // Write access to the record that Argument shows read-only. The constructor gives it just the
    // parameter type, so further details have to be entered through here.
    CgFunctionArgument& ArgumentRecord() { return argument_; }
    CgCvm* Clone() const override;

protected:
    CgFunctionArgument argument_;
};

// An argument of a special long type, copied from memory: op2 is the address of the value.
class CgLongFargCvm : public CgParaCvm {
public:
    // The node does no rounding, so the maker must hand in rounded counts. For example, 10 bytes
    // with source alignment 4 and a passing unit of 8 give a byteCount of 12 and a targetCount of
    // 16.
    struct Sizes {
        std::int32_t byteCount;      // rounded up to the source alignment
        std::int32_t alignment;      // of the source
        std::int32_t targetCount;    // rounded up to the passing unit
        std::int32_t passingUnit;
    };
    CgLongFargCvm(std::int32_t type, const quillc::PaType* parameterType, const Sizes& sizes, BeLocationSet* sourceLocations,
                  CgCvm* rest, CgCvm* address)
        : CgParaCvm(type, parameterType, rest, address, kLongArgument), sizes_(sizes), sourceLocations_(sourceLocations) {}
    // This class derives from CgParaCvm and not from CgIndCvm, so it has to report its memory
    // access itself, with a flag fixed at 0.
    bool AccessFlag(std::uint8_t& flag) const override { flag = 0; return true; }
    std::int32_t ByteCount() const override { return sizes_.byteCount; }
    std::int32_t Alignment() const override { return sizes_.alignment; }
    std::int32_t TargetByteCount() const override { return sizes_.targetCount; }
    std::int32_t TargetAlignment() const override { return sizes_.passingUnit; }
    BeLocationSet* SourceLocationSet() const { return sourceLocations_; }
    // The memory read is reported as the second set, as in CgMoveLongCvm, so code that collects
    // reads can treat both alike.
    BeLocationSet* SecondLocationSet() const override { return sourceLocations_; }
    CgCvm* Clone() const override;

private:
    Sizes sizes_;
    BeLocationSet* sourceLocations_;
};

// What every call node carries about its call site.
struct CgCallSite {
    // The node copies the whole structure, but the points and location sets in it stay borrowed
    // pointers and have to outlive the node.
    DiCallPoint* callPoint = nullptr;
    DiCallPoint* returnPoint = nullptr;
    // Answered by the call node's LocationSet, whereas accessLocations is answered by its
    // SecondLocationSet.
    BeLocationSet* resultLocations = nullptr;
    BeLocationSet* accessLocations = nullptr;
    GeRcPtr<GeRcObjectShare> inlineContext;
};

// The common part of calls and intrinsics: the site, the callee and the two point records that
// code emission is expected to take from the node. The meaning of op1 and op2 is left to the
// derived classes.
class CgCallCvmBase : public CgCvm {
public:
    CgCallCvmBase(std::int32_t kind, std::int32_t type, const void* callee, const CgCallSite& site, CgCvm* op1,
                  CgCvm* op2);
    // Not null even for virtual calls and intrinsics, which pass a null callee, so a null test on
    // the result does not tell them from direct calls.
    CgLocation* Location() const override { return const_cast<CgFunctionLocation*>(&callee_); }
    std::int32_t TakeCallPointValue() override;
    // Hands the return-point record over to the caller.
    void* TakeReturnPointRecord();
    // Set after construction; until then the value is 0 and the return-point record null.
    void SetCallPointValue(std::int32_t value) { callPointValue_ = value; }
    void SetReturnPointRecord(void* record) { returnPointRecord_ = record; }
    const CgCallSite& Site() const { return site_; }
    BeLocationSet* LocationSet() const override { return site_.resultLocations; }
    BeLocationSet* SecondLocationSet() const override { return site_.accessLocations; }
    GeRcPtr<GeRcObjectShare> InlineContext() const override { return site_.inlineContext; }
    // Reports a point that code emission did not take.
    virtual void CheckPointsTaken() const;

protected:
    CgCallCvmBase(const CgCallCvmBase& source);

private:
    std::uint8_t callPointTaken_ = 0;
    std::uint8_t returnPointTaken_ = 0;
    CgCallSite site_;
    std::int32_t callPointValue_ = 0;
    void* returnPointRecord_ = nullptr;  // the graph's sync data; handed over when taken
    CgFunctionLocation callee_;
};

// An ordinary call: op1 is the callee node and op2 the head of the argument chain. CgVCallCvm
// fills the two differently.
class CgCallCvm : public CgCallCvmBase {
public:
    CgCallCvm(std::int32_t type, const quillc::PaFunctionType* functionType, std::shared_ptr<BeArgumentLayout> layout,
              const void* callee, const CgCallSite& site, CgCvm* calleeNode, CgCvm* arguments,
              std::int32_t kind = kCall)
        : CgCallCvmBase(kind, type, callee, site, calleeNode, arguments), functionType_(functionType),
          layout_(std::move(layout)) {}
    const quillc::PaFunctionType* FunctionType() const { return functionType_; }
    BeArgumentLayout* ArgumentLayout() const { return layout_.get(); }
    CgVariableLocation* HiddenResultTemporary() const { return hiddenResult_; }
    void SetHiddenResultTemporary(CgVariableLocation* location) { hiddenResult_ = location; }
    // The place in the argument chain (0 = its head) of the argument that carries the
    // result's address, told by whoever builds the call from its argument layout; -1 when
    // the result comes back otherwise. A place, not a node, so that clones keep it.
    void SetHiddenResultPosition(int position) { hiddenPosition_ = position; }
    CgCvm* HiddenResultAddress() const override;
    CgCvm* Clone() const override;

protected:
    // The layout is shared and the hidden position kept, but hiddenResult_ is left out on purpose
    // of the list: a clone starts with a null temporary until SetHiddenResultTemporary is called
    // on it.
    CgCallCvm(const CgCallCvm& source)
        : CgCallCvmBase(source), functionType_(source.functionType_), layout_(source.layout_),
          hiddenPosition_(source.hiddenPosition_) {}

private:
    const quillc::PaFunctionType* functionType_;
    // Shared with the clones, so that the layout is freed once, by whoever goes last.
    std::shared_ptr<BeArgumentLayout> layout_;
    CgVariableLocation* hiddenResult_ = nullptr;
    int hiddenPosition_ = -1;
};

// A call through a slot. It has no callee symbol and no callee node, so the slot record alone
// tells what is called.
class CgVCallCvm : public CgCallCvm {
public:
    struct Virtual {
        std::int32_t index;
        std::int32_t classType;
        std::int32_t offset;
    };
    // The argument chain goes into the base's callee-node parameter and null into its arguments,
    // so here op1 is the chain and op2 is null. Code that walks the arguments has to look at the
    // kind first.
    CgVCallCvm(std::int32_t type, const quillc::PaFunctionType* functionType, std::shared_ptr<BeArgumentLayout> layout,
               const Virtual& slot, const CgCallSite& site, CgCvm* arguments)
        : CgCallCvm(type, functionType, std::move(layout), nullptr, site, arguments, nullptr, kVirtualCall),
          slot_(slot) {}
    const Virtual& Slot() const { return slot_; }
    CgCvm* Clone() const override;

private:
    // Goes through the copy constructor of CgCallCvm, so the clone of a virtual call also starts
    // without a hidden result temporary.
    CgVCallCvm(const CgVCallCvm& source) : CgCallCvm(source), slot_(source.slot_) {}
    Virtual slot_;
};

// An operation known by its number. It is laid out like a virtual call, with the arguments in op1
// and op2 null, and it has no callee symbol.
class CgIntrinsicCvm : public CgCallCvmBase {
public:
    CgIntrinsicCvm(std::int32_t type, std::int32_t number, const CgCallSite& site, CgCvm* arguments)
        : CgCallCvmBase(kIntrinsic, type, nullptr, site, arguments, nullptr), number_(number) {}
    std::int32_t IntrinsicNumber() const { return number_; }
    // Does nothing, so points left untaken on an intrinsic are not reported, unlike on other
    // calls.
    void CheckPointsTaken() const override {}
    CgCvm* Clone() const override;

private:
    CgIntrinsicCvm(const CgIntrinsicCvm& source) : CgCallCvmBase(source), number_(source.number_) {}
    std::int32_t number_;
};
