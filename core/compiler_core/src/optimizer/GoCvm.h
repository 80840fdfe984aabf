/*
 * Defines the node classes of the optimizer's trees: expressions, which hang from a parent by
 * numbered operand slots, and statements, which are linked in circles. Constructors record a
 * node's classes as bits, attach its operands and register it with an inlined region where one is
 * given. Passes then recognise nodes with the downcasts, rearrange them with the cut and paste
 * functions, compare them with IsSame and copy them through Accept. Ownership runs only downwards
 * from statement to operands; parents, types, symbols, variables and the links between loads and
 * stores or syncs and their regions are plain pointers that must be cleared by hand.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ToolUtil/ssvalue/SsValue.h"
#include "core/compiler_core/src/ir/PooledObject.h"
#include "core/compiler_core/src/optimizer/GoCvmConstants.h"
#include "core/compiler_core/src/optimizer/GoLink.h"
#include "core/compiler_core/src/optimizer/GoSwitchTable.h"

namespace quillc {
class PaType;
class PaSymbol;
class PaInlineAsmStatementInfo;
}  // namespace quillc

class DiStatement;
class DiCallPoint;
class GoBasicBlock;
class GoMaker;
class GoScope;
class GoVar;
class GoFunctionOptimizer;

// Declared ahead because the downcasts of GoCvm return pointers to these classes before any of
// them is defined.
class GoExprCvm;
class GoExprLeafCvm;
class GoExprLeafConcreteCvm;
class GoConstCvm;
class GoSymbolCvm;
class GoVarAddrCvm;
class GoBinaryExprCvm;
class GoExprConcreteCvm;
class GoIndExprCvm;
class GoIndExprConcreteCvm;
class GoCallCvm;
class GoFCallCvm;
class GoVCallCvm;
class GoICallCvm;
class GoIncDecCvm;
class GoBitCvm;
class GoBitConcreteCvm;
class GoBitIncDecCvm;
class GoCmpCvm;
class GoQMarkCvm;
class GoDependentCvm;
class GoDependentLoadCvm;
class GoDependentStoreCvm;
class GoRootCvm;
class GoRootConcreteCvm;
class GoRootExprCvm;
class GoRootExprConcreteCvm;
class GoJumpCvm;
class GoSwitchCvm;
class GoPhiCvm;
class GoAsmCvm;
class GoEnterCvm;
class GoLabelCvm;
class GoSyncCvm;
class GoSyncConcreteCvm;
class GoSyncInlineCallCvm;

// The classes a node belongs to, as bits; the downcasts test them instead of asking the
// language's run-time type information, because the passes downcast at every node they visit.
enum GoCvmClass : std::uint64_t {
    // A node carries the bits of its bases as well: a GoFCallCvm has kClsExpr, kClsBinary,
    // kClsInd, kClsCall and kClsFCall, so it answers to all five downcasts. Bits 36 to 47 are free
    // for new classes; from bit 48 on the word holds the operation.
    kClsExpr = 1ull << 0, kClsLeaf = 1ull << 1, kClsLeafConcrete = 1ull << 2, kClsConst = 1ull << 3,
    kClsSymbol = 1ull << 4, kClsVarAddr = 1ull << 5, kClsBinary = 1ull << 6, kClsExprConcrete = 1ull << 7,
    kClsInd = 1ull << 8, kClsIndConcrete = 1ull << 9, kClsCall = 1ull << 10, kClsFCall = 1ull << 11,
    kClsVCall = 1ull << 12, kClsICall = 1ull << 13, kClsIncDec = 1ull << 14, kClsBit = 1ull << 15,
    kClsBitConcrete = 1ull << 16, kClsBitIncDec = 1ull << 17, kClsCmp = 1ull << 18, kClsQMark = 1ull << 19,
    kClsDependent = 1ull << 20, kClsDependentLoad = 1ull << 21, kClsDependentStore = 1ull << 22,
    kClsRoot = 1ull << 23, kClsRootConcrete = 1ull << 24, kClsRootExpr = 1ull << 25,
    kClsRootExprConcrete = 1ull << 26, kClsJump = 1ull << 27, kClsSwitch = 1ull << 28, kClsPhi = 1ull << 29,
    kClsAsm = 1ull << 30, kClsEnter = 1ull << 31, kClsLabel = 1ull << 32, kClsSync = 1ull << 33,
    kClsSyncConcrete = 1ull << 34, kClsSyncInlineCall = 1ull << 35,
};

// A node of the optimizer's trees (a CVM): an expression, or a statement root of a block's
// root list. Expressions own their operands and roots their expression; cutting a node out
// hands it to the caller.
class GoCvm : public GoCvmConstants, public quillc::PooledObject {
public:
    // Copying would give two nodes the same operands to delete; copies are made through Accept and
    // a maker.
    GoCvm(const GoCvm&) = delete;
    GoCvm& operator=(const GoCvm&) = delete;
    virtual ~GoCvm() = default;

    // Read back as a signed 16-bit number, so negative codes survive: -1 is stored as 0xFFFF in
    // the top bits and comes out as -1.
    int Operation() const { return static_cast<std::int16_t>(word_ >> kOperationShift); }
    // Only the code changes, the class bits stay. The new operation must therefore be one that the
    // node's class can represent.
    void SetOperation(int operation) { word_ = (word_ & kClassMask) | Packed(operation); }
    std::uint64_t Classes() const { return word_ & kClassMask; }

    // For an expression this means it has a parent, for a statement that it shares its circle with
    // another root.
    virtual bool IsAttached() const = 0;
    // Both work on the parent's slot alone: 1 is Op1 or a statement's expression, 2 is Op2. Use
    // PasteInto and Cut, which keep the child's parent pointer in step.
    virtual void PasteChild(GoCvm* child, int position);
    virtual int CutChild(GoCvm* child);
    // For use where the node has to be a root; AsRoot is the form for asking.
    GoRootCvm* RootCvm();
    virtual GoBasicBlock* Owner();
    virtual GoExprCvm* Op1() const { return nullptr; }
    virtual GoExprCvm* Op2() const { return nullptr; }
    // With `strict` false, most expression nodes also accept a dependent load standing in for an
    // equal expression.
    virtual bool IsSame(GoCvm* other, bool strict) = 0;
    // Statements without an expression, such as labels and syncs, keep the 0 and so add nothing to
    // a size estimate.
    virtual int NodeCount() { return 0; }
    virtual GoCvm* FirstLeaf() { return this; }
    // Double dispatch: the node's class picks the maker function that copies it, and the maker's
    // result is returned.
    virtual GoCvm* Accept(GoMaker& maker) = 0;

    // Downcasts; those that take an operation code answer only when the node's own operation is
    // that code or the code is kAny.
    GoAsmCvm* AsAsm() { return Is<GoAsmCvm>(kClsAsm); }
    GoEnterCvm* AsEnter() { return Is<GoEnterCvm>(kClsEnter); }
    GoLabelCvm* AsLabel() { return Is<GoLabelCvm>(kClsLabel); }
    GoPhiCvm* AsPhi() { return Is<GoPhiCvm>(kClsPhi); }
    GoSwitchCvm* AsSwitch() { return Is<GoSwitchCvm>(kClsSwitch); }
    GoSyncCvm* AsSync() { return Is<GoSyncCvm>(kClsSync); }
    GoSyncInlineCallCvm* AsSyncInlineCall() { return Is<GoSyncInlineCallCvm>(kClsSyncInlineCall); }
    GoConstCvm* AsConst() { return Is<GoConstCvm>(kClsConst); }
    // Null unless the node is a constant of this value; zero matches constants of any type, other
    // values only integers.
    GoConstCvm* AsConstValue(std::int32_t value);
    GoFCallCvm* AsFCall() { return Is<GoFCallCvm>(kClsFCall); }
    GoICallCvm* AsICall() { return Is<GoICallCvm>(kClsICall); }
    GoVCallCvm* AsVCall() { return Is<GoVCallCvm>(kClsVCall); }
    GoQMarkCvm* AsQMark() { return Is<GoQMarkCvm>(kClsQMark); }
    GoSymbolCvm* AsSymbol() { return Is<GoSymbolCvm>(kClsSymbol); }
    GoJumpCvm* AsJump(int op = kAny) { return Is<GoJumpCvm>(kClsJump, op); }
    GoRootCvm* AsRoot(int op = kAny) { return Is<GoRootCvm>(kClsRoot, op); }
    GoRootExprCvm* AsRootExpr(int op = kAny) { return Is<GoRootExprCvm>(kClsRootExpr, op); }
    GoBitCvm* AsBit(int op = kAny) { return Is<GoBitCvm>(kClsBit, op); }
    GoBitIncDecCvm* AsBitIncDec(int op = kAny) { return Is<GoBitIncDecCvm>(kClsBitIncDec, op); }
    GoCallCvm* AsCall(int op = kAny) { return Is<GoCallCvm>(kClsCall, op); }
    GoDependentCvm* AsDependent(int op = kAny) { return Is<GoDependentCvm>(kClsDependent, op); }
    GoDependentLoadCvm* AsDependentLoad(int op = kAny) { return Is<GoDependentLoadCvm>(kClsDependentLoad, op); }
    GoDependentStoreCvm* AsDependentStore(int op = kAny) {
        return Is<GoDependentStoreCvm>(kClsDependentStore, op);
    }
    GoExprCvm* AsExpr(int op = kAny) { return Is<GoExprCvm>(kClsExpr, op); }
    GoBinaryExprCvm* AsBinaryExpr(int op = kAny) { return Is<GoBinaryExprCvm>(kClsBinary, op); }
    GoIndExprCvm* AsIndExpr(int op = kAny) { return Is<GoIndExprCvm>(kClsInd, op); }
    GoIncDecCvm* AsIncDec(int op = kAny) { return Is<GoIncDecCvm>(kClsIncDec, op); }
    GoCmpCvm* AsCmp(int op = kAny) { return Is<GoCmpCvm>(kClsCmp, op); }
    GoVarAddrCvm* AsVarAddr(int op = kAny) { return Is<GoVarAddrCvm>(kClsVarAddr, op); }

    // Tree edits of expressions.
    void AttachToParent(GoCvm* parent);
    // The reference receives the slot the node had, ready for PasteInto.
    GoCvm* Cut(int& position);
    GoCvm* Detach();
    void PasteInto(GoCvm* parent, int position);
    // The result is this node, not the new one; the caller has to delete it or paste it elsewhere.
    GoCvm* ReplaceBy(GoCvm* other);
    void Swap(GoCvm* other);
    // Null for an expression that hangs in no statement.
    GoRootCvm* EnclosingRoot();

protected:
    GoCvm(int operation, std::uint64_t classes) : word_(classes | Packed(operation)) {}

private:
    // The operation shares one word with the class bits: a unit's trees hold millions of nodes,
    // and a word less per node is megabytes of memory the system need not clear.
    static constexpr int kOperationShift = 48;
    // The low 48 bits: everything below the operation.
    static constexpr std::uint64_t kClassMask = (std::uint64_t{1} << kOperationShift) - 1;
    // The detour over an unsigned 16-bit value stops a negative code from spreading its sign over
    // the class bits. Codes must fit in 16 bits: 3 becomes 0x0003000000000000.
    static std::uint64_t Packed(int operation) {
        return std::uint64_t{static_cast<std::uint16_t>(operation)} << kOperationShift;
    }
    template <class T>
    T* Is(std::uint64_t cls, int op = kAny) {
        // The cast is unchecked, so it is right only as long as each constructor sets the bits of
        // the classes it really belongs to.
        return (word_ & cls) != 0 && (op == kAny || op == Operation()) ? static_cast<T*>(this) : nullptr;
    }

    std::uint64_t word_;
};
// Tests the highest class bit; a class added above it has to be named here instead.
static_assert(kClsSyncInlineCall < (std::uint64_t{1} << 48), "the class bits leave the operation its 16 bits");

// ---- Expressions ----------------------------------------------------------------------------

class GoExprCvm : public GoCvm {
public:
    quillc::PaType* Type() const { return type_; }
    void SetType(quillc::PaType* type);
    GoCvm* Parent() const { return parent_; }
    // An opaque key that is stored and handed out but not compared by IsSame.
    const void* ValueNumber() const { return valueNumber_; }
    void SetValueNumber(const void* number) { valueNumber_ = number; }
    bool IsAttached() const override { return parent_ != nullptr; }
    // Found by climbing to the statement, so a detached expression has no block and the cost grows
    // with the depth.
    GoBasicBlock* Owner() override;
    int NodeCount() override;
    GoExprCvm* NextInEvaluationOrder();

protected:
    GoExprCvm(int operation, std::uint64_t classes, quillc::PaType* type, const void* valueNumber);

private:
    // AttachToParent and Cut set parent_, which has no public setter, so it changes only together
    // with the parent's slot.
    friend class GoCvm;
    quillc::PaType* type_;
    // Not owning. Non-null exactly while one of the parent's slots is meant to hold this node.
    GoCvm* parent_ = nullptr;
    const void* valueNumber_;
};

class GoExprLeafCvm : public GoExprCvm {
protected:
    using GoExprCvm::GoExprCvm;
};

// A leaf that is fully described by its operation and type.
class GoExprLeafConcreteCvm final : public GoExprLeafCvm {
public:
    GoExprLeafConcreteCvm(int operation, quillc::PaType* type, const void* valueNumber = nullptr)
        : GoExprLeafCvm(operation, kClsExpr | kClsLeaf | kClsLeafConcrete, type, valueNumber) {}
    bool IsSame(GoCvm* other, bool strict) override;
    GoCvm* Accept(GoMaker& maker) override;
};

class GoConstCvm final : public GoExprLeafCvm {
public:
    // The value is kept in the node, with a type of its own beside the node's type; IsSame
    // compares both.
    GoConstCvm(const SsValue& value, quillc::PaType* type, const void* valueNumber = nullptr)
        : GoExprLeafCvm(kConstant, kClsExpr | kClsLeaf | kClsConst, type, valueNumber), value_(value) {}
    const SsValue& Constant() const { return value_; }
    // Payload word 0.
    std::uint32_t Value() const;
    bool IsSame(GoCvm* other, bool strict) override;
    GoCvm* Accept(GoMaker& maker) override;

private:
    SsValue value_;
};

class GoSymbolCvm final : public GoExprLeafCvm {
public:
    GoSymbolCvm(quillc::PaSymbol* symbol, quillc::PaType* type, const void* valueNumber = nullptr)
        : GoExprLeafCvm(kSymbol, kClsExpr | kClsLeaf | kClsSymbol, type, valueNumber), symbol_(symbol) {}
    // The symbol is only referred to and is not deleted with the node.
    quillc::PaSymbol* Symbol() const { return symbol_; }
    bool IsSame(GoCvm* other, bool strict) override;
    GoCvm* Accept(GoMaker& maker) override;

private:
    quillc::PaSymbol* symbol_;
};

class GoVarAddrCvm final : public GoExprLeafCvm {
public:
    // The operation is a parameter because several codes can refer to a variable; IsSame requires
    // both the code and the variable to agree.
    GoVarAddrCvm(int operation, GoVar* variable, quillc::PaType* type, const void* valueNumber = nullptr)
        : GoExprLeafCvm(operation, kClsExpr | kClsLeaf | kClsVarAddr, type, valueNumber), variable_(variable) {}
    GoVar* Variable() const { return variable_; }
    bool IsSame(GoCvm* other, bool strict) override;
    GoCvm* Accept(GoMaker& maker) override;

private:
    GoVar* variable_;
};

class GoBinaryExprCvm : public GoExprCvm {
public:
    ~GoBinaryExprCvm() override;
    GoExprCvm* Op1() const override { return op1_; }
    GoExprCvm* Op2() const override { return op2_; }
    void PasteChild(GoCvm* child, int position) override;
    int CutChild(GoCvm* child) override;
    GoCvm* FirstLeaf() override;
    bool IsSame(GoCvm* other, bool strict) override;

protected:
    GoBinaryExprCvm(int operation, std::uint64_t classes, quillc::PaType* type, GoExprCvm* op1, GoExprCvm* op2,
                    const void* valueNumber);
    // For derived classes, which add tests of their own fields to it.
    bool BinaryTest(GoBinaryExprCvm* other);

private:
    // Either slot may be null, for an operand that does not exist or one that has been cut out for
    // the moment.
    GoExprCvm* op1_;
    GoExprCvm* op2_;
};

class GoExprConcreteCvm final : public GoBinaryExprCvm {
public:
    GoExprConcreteCvm(int operation, quillc::PaType* type, GoExprCvm* op1, GoExprCvm* op2,
                      const void* valueNumber = nullptr)
        : GoBinaryExprCvm(operation, kClsExpr | kClsBinary | kClsExprConcrete, type, op1, op2, valueNumber) {}
    GoCvm* Accept(GoMaker& maker) override;
};

class GoIndExprCvm : public GoBinaryExprCvm {
public:
    // Travels with the access but takes no part in IsSame: two accesses with equal operands
    // compare equal under different keys.
    GoScope* AliasKey() const { return aliasKey_; }
    void SetAliasKey(GoScope* key) { aliasKey_ = key; }
    bool IsSame(GoCvm* other, bool strict) override;

protected:
    GoIndExprCvm(int operation, std::uint64_t classes, quillc::PaType* type, GoExprCvm* op1, GoExprCvm* op2,
                 GoScope* aliasKey, const void* valueNumber)
        : GoBinaryExprCvm(operation, classes | kClsInd, type, op1, op2, valueNumber), aliasKey_(aliasKey) {}
    bool IndirectionTest(GoIndExprCvm* other) { return BinaryTest(other); }

private:
    GoScope* aliasKey_;
};

class GoIndExprConcreteCvm final : public GoIndExprCvm {
public:
    // The address goes into slot 1 and the value into slot 2; the value may be null.
    GoIndExprConcreteCvm(int operation, quillc::PaType* type, GoExprCvm* address, GoExprCvm* value,
                         GoScope* aliasKey, const void* valueNumber = nullptr)
        : GoIndExprCvm(operation, kClsExpr | kClsBinary | kClsIndConcrete, type, address, value, aliasKey,
                       valueNumber) {}
    GoCvm* Accept(GoMaker& maker) override;
};

class GoCallCvm : public GoIndExprCvm {
public:
    ~GoCallCvm() override;
    quillc::PaType* Signature() const { return signature_; }
    DiCallPoint* CallInfo() const { return callInfo_; }
    void SetCallInfo(DiCallPoint* info) { callInfo_ = info; }
    GoSyncInlineCallCvm* InlineCall() const { return inlineCall_; }
    // Changes the pointer only, not the region's set of calls. The region's destructor uses it
    // while the whole set is going away; elsewhere the set has to be updated as well.
    void SetInlineCall(GoSyncInlineCallCvm* call) { inlineCall_ = call; }
    bool IsSame(GoCvm* other, bool strict) override;

protected:
    // The scope is passed on as the alias key of the base class, so AliasKey() answers it for
    // calls.
    GoCallCvm(int operation, std::uint64_t classes, quillc::PaType* signature, quillc::PaType* type,
              GoExprCvm* callee, GoExprCvm* arguments, GoScope* scope, DiCallPoint* callInfo,
              GoSyncInlineCallCvm* inlineCall);
    bool CallTest(GoCallCvm* other);

private:
    quillc::PaType* signature_;
    DiCallPoint* callInfo_;
    GoSyncInlineCallCvm* inlineCall_;
};

class GoFCallCvm final : public GoCallCvm {
public:
    GoFCallCvm(quillc::PaType* signature, quillc::PaType* type, GoExprCvm* callee, GoExprCvm* arguments,
               GoScope* scope, DiCallPoint* callInfo, GoSyncInlineCallCvm* inlineCall)
        : GoCallCvm(kCall, kClsFCall, signature, type, callee, arguments, scope, callInfo, inlineCall) {}
    GoCvm* Accept(GoMaker& maker) override;
};

class GoVCallCvm final : public GoCallCvm {
public:
    // There is no callee expression: slot 1 stays null, the arguments sit in slot 2, and the
    // target is given by index, class and offset.
    GoVCallCvm(std::uint32_t index, const void* cls, std::uint32_t offset, quillc::PaType* signature,
               quillc::PaType* type, GoExprCvm* arguments, GoScope* scope, DiCallPoint* callInfo,
               GoSyncInlineCallCvm* inlineCall)
        : GoCallCvm(kVirtualCall, kClsVCall, signature, type, nullptr, arguments, scope, callInfo, inlineCall),
          index_(index), class_(cls), offset_(offset) {}
    std::uint32_t VcallIndex() const { return index_; }
    const void* VcallClass() const { return class_; }
    std::uint32_t VcallOffset() const { return offset_; }
    bool IsSame(GoCvm* other, bool strict) override;
    GoCvm* Accept(GoMaker& maker) override;

private:
    std::uint32_t index_;
    const void* class_;
    std::uint32_t offset_;
};

class GoICallCvm final : public GoCallCvm {
public:
    // Has neither callee, signature, call information nor inlined region; the intrinsic number
    // alone names the target.
    GoICallCvm(quillc::PaType* type, GoExprCvm* arguments, std::uint32_t intrinsic, GoScope* scope)
        : GoCallCvm(kIntrinsicCall, kClsICall, nullptr, type, nullptr, arguments, scope, nullptr, nullptr),
          intrinsic_(intrinsic) {}
    std::uint32_t Intrinsic() const { return intrinsic_; }
    bool IsSame(GoCvm* other, bool strict) override;
    GoCvm* Accept(GoMaker& maker) override;

private:
    std::uint32_t intrinsic_;
};

class GoIncDecCvm final : public GoIndExprCvm {
public:
    // The operand fills slot 1 and slot 2 stays null, because the amount is a plain number: a
    // decrement by 4 has step -4.
    GoIncDecCvm(int operation, quillc::PaType* type, GoExprCvm* operand, std::int64_t step, GoScope* scope)
        : GoIndExprCvm(operation, kClsExpr | kClsBinary | kClsIncDec, type, operand, nullptr, scope, nullptr),
          step_(step) {}
    // The signed step the node adds (negative for a decrement).
    std::int64_t Step() const { return step_; }
    const void* Target() const { return nullptr; }
    bool IsSame(GoCvm* other, bool strict) override;
    GoCvm* Accept(GoMaker& maker) override;

private:
    std::int64_t step_;
};

class GoBitCvm : public GoIndExprCvm {
public:
    std::int16_t BitOffset() const { return bitOffset_; }
    std::int16_t BitWidth() const { return bitWidth_; }
    int Increment();
    bool IsSame(GoCvm* other, bool strict) override;

protected:
    // Offset and width are narrowed to 16 bits, so both have to lie within the range of a signed
    // 16-bit number.
    GoBitCvm(int operation, std::uint64_t classes, quillc::PaType* type, int offset, int width, GoExprCvm* first,
             GoExprCvm* second, GoScope* scope)
        : GoIndExprCvm(operation, classes | kClsBit, type, first, second, scope, nullptr),
          bitOffset_(static_cast<std::int16_t>(offset)), bitWidth_(static_cast<std::int16_t>(width)) {}

private:
    std::int16_t bitOffset_;
    std::int16_t bitWidth_;
};

class GoBitConcreteCvm final : public GoBitCvm {
public:
    GoBitConcreteCvm(int operation, quillc::PaType* type, int offset, int width, GoExprCvm* first,
                     GoExprCvm* second, GoScope* scope)
        : GoBitCvm(operation, kClsExpr | kClsBinary | kClsBitConcrete, type, offset, width, first, second, scope) {}
    GoCvm* Accept(GoMaker& maker) override;
};

class GoBitIncDecCvm final : public GoBitCvm {
public:
    GoBitIncDecCvm(int operation, quillc::PaType* type, int offset, int width, GoExprCvm* first,
                   GoExprCvm* second, GoScope* scope)
        : GoBitCvm(operation, kClsExpr | kClsBinary | kClsBitIncDec, type, offset, width, first, second, scope) {}
    bool IsSame(GoCvm* other, bool strict) override;
    GoCvm* Accept(GoMaker& maker) override;
};

class GoCmpCvm final : public GoBinaryExprCvm {
public:
    // The flag starts at 0 for a comparison as written and counts the negations modulo 2 from
    // there.
    GoCmpCvm(int operation, quillc::PaType* type, GoExprCvm* left, GoExprCvm* right, std::uint8_t negated = 0)
        : GoBinaryExprCvm(operation, kClsExpr | kClsBinary | kClsCmp, type, left, right, nullptr), negated_(negated) {}
    std::uint8_t Negated() const { return negated_; }
    // Returns the new value, 0 or 1; it does not touch the operation, which Negate changes along
    // with it.
    std::uint8_t ToggleNegated() { return negated_ = static_cast<std::uint8_t>(!negated_); }
    // Replaces the comparison by its negation and toggles the flag.
    void Negate();
    bool IsSame(GoCvm* other, bool strict) override;
    GoCvm* Accept(GoMaker& maker) override;

private:
    std::uint8_t negated_;
};

// `op1` the condition, `op2` the pair (operation 75) of the alternatives.
class GoQMarkCvm final : public GoBinaryExprCvm {
public:
    GoQMarkCvm(quillc::PaType* type, GoExprCvm* condition, GoExprCvm* pair, const void* info = nullptr)
        : GoBinaryExprCvm(kConditional, kClsExpr | kClsBinary | kClsQMark, type, condition, pair, nullptr),
          info_(info) {}
    // Compared by address in IsSame, so conditionals with different information are kept apart.
    const void* Info() const { return info_; }
    bool IsSame(GoCvm* other, bool strict) override;
    GoCvm* Accept(GoMaker& maker) override;

private:
    const void* info_;
};

class GoDependentCvm : public GoBinaryExprCvm {
public:
    // Loads and stores override this to consult each other; the base answers from the flag.
    virtual bool IsUsed() { return used_; }
    // Reads the flag without asking the partners, which is what keeps the question from circling
    // between loads and stores.
    bool Used() const { return used_; }
    // One way only: nothing in these classes resets the flag.
    void SetUsed() { used_ = true; }

protected:
    GoDependentCvm(int operation, std::uint64_t classes, GoExprCvm* first, GoExprCvm* second);
    bool used_ = false;
};

// Stands where a read was and takes its value from the dependent stores that feed it; `op2`
// keeps the expression it replaced, so the load can revert to it at any time.
class GoDependentLoadCvm final : public GoDependentCvm {
public:
    // Created without links. Each store is connected by two calls, AddStore here and AddLoad on
    // the store. The load takes its type from `second`.
    GoDependentLoadCvm(int operation, GoExprCvm* first, GoExprCvm* second)
        : GoDependentCvm(operation, kClsDependentLoad, first, second) {}
    ~GoDependentLoadCvm() override;
    // In creation order of the stores, so that equal loads list them alike.
    const std::vector<GoDependentStoreCvm*>& Stores() const { return stores_; }
    // Makes one half of the link and keeps the list sorted by the stores' sequence numbers.
    void AddStore(GoDependentStoreCvm* store);
    // Links a copy of this load to the same stores.
    void CopyLinksTo(GoDependentLoadCvm* copy);
    // The store no longer feeds this load: the load reverts to its expression and is deleted.
    // With a context the load's other stores let it go as well.
    void RemoveDependentLoad(GoDependentStoreCvm* store, const void* context);
    bool IsUsed() override;
    bool IsSame(GoCvm* other, bool strict) override;
    GoCvm* Accept(GoMaker& maker) override;

private:
    // Not owned. Each entry should be matched by this load in that store's list, or the removal
    // reports an error.
    std::vector<GoDependentStoreCvm*> stores_;
};

// Saves a value for the dependent loads it feeds; the expression of a statement of its own.
class GoDependentStoreCvm final : public GoDependentCvm {
public:
    // Takes the next sequence number, which fixes its place in the lists of its loads.
    GoDependentStoreCvm(int operation, GoExprCvm* first, GoExprCvm* second);
    ~GoDependentStoreCvm() override;
    const std::vector<GoDependentLoadCvm*>& Loads() const { return loads_; }
    // Gives an order that does not depend on memory addresses, so the lists come out alike from
    // run to run.
    std::uint64_t Sequence() const { return sequence_; }
    void AddLoad(GoDependentLoadCvm* load);
    // The load (none may be given) no longer uses this store; false when the store then fed
    // too few loads and removed itself.
    bool RemoveDependentLoad(GoDependentLoadCvm* load, const void* context);
    // Takes every link down, reverting the loads, and deletes the store's statement when asked.
    void Remove(bool deleteRoot, const void* context);
    bool IsUsed() override;
    // Stores are compared by identity: two stores saving equal values still feed different loads.
    bool IsSame(GoCvm* other, bool) override { return other == this; }
    GoCvm* Accept(GoMaker& maker) override;

    // The running common-subexpression pass learns of every store that goes away.
    using RemovalObserver = void (*)(GoDependentStoreCvm* store, const void* context);
    // There is one observer at a time: a new one replaces the old, and null switches the notice
    // off. It is called after the loads have let go and while the store still exists, so it must
    // not keep the pointer.
    static void SetRemovalObserver(RemovalObserver observer);

private:
    // Not owned; the loads sit in the trees where they are read. The number of entries decides
    // whether the store is still worth keeping.
    std::vector<GoDependentLoadCvm*> loads_;
    std::uint64_t sequence_;
};

// ---- Roots ----------------------------------------------------------------------------------

// A statement: a member of one circular root list.
class GoRootCvm : public GoCvm {
public:
    // A deleted statement closes the gap behind it by itself. A holder that remembers the first
    // root of the circle has to be told separately.
    ~GoRootCvm() override { Unlink(); }
    // A root alone in its circle counts as unattached, whether or not it has an owner.
    bool IsAttached() const override { return next_ != this; }
    GoBasicBlock* Owner() override { return owner_; }
    // The splicing functions below do not touch the owner, so whoever moves a root to another
    // block has to set it.
    void SetOwner(GoBasicBlock* owner) { owner_ = owner; }

    // `end` is the first root of the list, at which a walk stops. In A, B, C with A as end, C has
    // no next and A no previous, while B's previous is A.
    GoRootCvm* Next(const GoRootCvm* end) const { return next_ == end ? nullptr : next_; }
    GoRootCvm* Previous(const GoRootCvm* end) const { return this == end ? nullptr : prev_; }
    // The raw neighbours ignore where a list starts, so a walk with them needs its own stopping
    // test; they are not null.
    GoRootCvm* RawNext() const { return next_; }
    GoRootCvm* RawPrevious() const { return prev_; }
    void Unlink();
    // The other root's circle is entered behind it, so it becomes the direct predecessor of this
    // root. Null if the node is no root.
    GoRootCvm* InsertBefore(GoCvm* other);
    GoRootCvm* PlaceBefore(GoRootCvm* other);
    GoRootCvm* ReplaceWith(GoRootCvm* other);
    // Takes the other circle starting at the given root, which keeps the order of a list passed by
    // its first root.
    GoRootCvm* LinkBefore(GoRootCvm* other);
    // Both ends belong to the run, and the owners of its roots stay as they were.
    void CutRange(GoRootCvm* last);
    // After statements were moved: merges the syncs between this root and a later root of the
    // same list into the syncs that precede them, and removes inlined-call marks there.
    void MergeSyncs(GoRootCvm* later);

protected:
    GoRootCvm(int operation, std::uint64_t classes) : GoCvm(operation, classes | kClsRoot) {}

private:
    // The links are never null: a new root is a circle of one, and next_->prev_ leads back to it.
    // This spares the splices any test for the ends of a list.
    GoRootCvm* next_ = this;
    GoRootCvm* prev_ = this;
    GoBasicBlock* owner_ = nullptr;
};

class GoRootConcreteCvm final : public GoRootCvm {
public:
    explicit GoRootConcreteCvm(int operation) : GoRootCvm(operation, kClsRootConcrete) {}
    bool IsSame(GoCvm* other, bool strict) override;
    GoCvm* Accept(GoMaker& maker) override;
};

class GoRootExprCvm : public GoRootCvm {
public:
    ~GoRootExprCvm() override;
    // Offering the expression as operand 1 lets AttachToParent check statements and expressions in
    // the same way.
    GoExprCvm* Op1() const override { return expression_; }
    GoExprCvm* Expression() const { return expression_; }
    void PasteChild(GoCvm* child, int position) override;
    int CutChild(GoCvm* child) override;
    GoCvm* FirstLeaf() override;
    int NodeCount() override;
    bool IsSame(GoCvm* other, bool strict) override;

protected:
    GoRootExprCvm(int operation, std::uint64_t classes, GoExprCvm* expression);

private:
    // Owned, and null for a statement without an expression or while the expression is cut out.
    GoExprCvm* expression_;
};

class GoRootExprConcreteCvm final : public GoRootExprCvm {
public:
    GoRootExprConcreteCvm(int operation, GoExprCvm* expression)
        : GoRootExprCvm(operation, kClsRootExprConcrete, expression) {}
    GoCvm* Accept(GoMaker& maker) override;
};

class GoJumpCvm final : public GoRootExprCvm {
public:
    // The condition becomes the statement's expression and may be null; the target goes through
    // the use record, so the label can find its jumps.
    GoJumpCvm(int operation, GoLabelCvm* target, GoExprCvm* condition);
    GoLabelCvm* Target() const;
    void SetTarget(GoLabelCvm* label);
    // Hands out the record itself, so that code walking a label's references can work on the link.
    GoUseDef& Use() { return use_; }
    int NodeCount() override;
    bool IsSame(GoCvm* other, bool strict) override;
    GoCvm* Accept(GoMaker& maker) override;

private:
    // Ties this jump to its target label. The target is kept only here, so that jump and label
    // cannot disagree.
    GoUseDef use_;
};

class GoSwitchCvm final : public GoRootExprCvm {
public:
    // The selector must be given, since its type sets the type of the case values; the default
    // label goes straight into the table.
    GoSwitchCvm(GoLabelCvm* defaultLabel, GoExprCvm* selector);
    GoSwitchTable& Table() { return table_; }
    void AddCase(const SsValue& value, GoLabelCvm* label) { table_.AddCase(value, label); }
    // Identity only: the case tables are not compared, so two switches count as different even
    // when they are alike.
    bool IsSame(GoCvm* other, bool strict) override { return other == this; }
    GoCvm* Accept(GoMaker& maker) override;

private:
    GoSwitchTable table_;
};

class GoPhiCvm final : public GoRootCvm {
public:
    GoPhiCvm(GoVar* variable, quillc::PaType* type) : GoRootCvm(kPhi, kClsPhi), variable_(variable), type_(type) {}
    GoVar* Variable() const { return variable_; }
    // Words are kept in the order they are added and are not interpreted here.
    void AddIncoming(std::uintptr_t word) { incoming_.push_back(word); }
    const std::vector<std::uintptr_t>& Incoming() const { return incoming_; }
    // False even for the node itself, so a comparison does not lead to two of these being merged.
    bool IsSame(GoCvm*, bool) override { return false; }
    GoCvm* Accept(GoMaker& maker) override;

private:
    GoVar* variable_;
    quillc::PaType* type_;
    std::vector<std::uintptr_t> incoming_;
};

class GoAsmCvm final : public GoRootCvm {
public:
    // The text is moved into the node, and the information is shared with its other holders and
    // lives as long as any of them.
    GoAsmCvm(std::string text, std::shared_ptr<quillc::PaInlineAsmStatementInfo> info)
        : GoRootCvm(kAsm, kClsAsm), text_(std::move(text)), info_(std::move(info)) {}
    const std::string& Text() const { return text_; }
    const std::shared_ptr<quillc::PaInlineAsmStatementInfo>& Info() const { return info_; }
    bool IsSame(GoCvm* other, bool strict) override;
    GoCvm* Accept(GoMaker& maker) override;

private:
    std::string text_;
    std::shared_ptr<quillc::PaInlineAsmStatementInfo> info_;
};

class GoEnterCvm final : public GoRootCvm {
public:
    GoEnterCvm(GoFunctionOptimizer* function, std::uint32_t value)
        : GoRootCvm(kEnter, kClsEnter), function_(function), enterB_(value) {}
    GoFunctionOptimizer* Function() const { return function_; }
    std::uint32_t EnterB() const { return enterB_; }
    // Null until SetBodyScope has been called, as the constructor does not take the scope.
    GoScope* BodyScope() const { return scope_; }
    void SetBodyScope(GoScope* scope) { scope_ = scope; }
    bool IsSame(GoCvm*, bool) override { return false; }
    GoCvm* Accept(GoMaker& maker) override;

private:
    GoFunctionOptimizer* function_;
    std::uint32_t enterB_;
    GoScope* scope_ = nullptr;
};

class GoLabelCvm final : public GoRootCvm {
public:
    GoLabelCvm() : GoRootCvm(kLabel, kClsLabel) {}
    // Lets go of the references while the link is still whole; the base destructor then takes the
    // label out of its list.
    ~GoLabelCvm() override { references_.ReleaseReferences(); }
    GoLink& References() { return references_; }
    // A label is a place in the code, so only the same object is the same label.
    bool IsSame(GoCvm* other, bool) override { return other == this; }
    GoCvm* Accept(GoMaker& maker) override;

private:
    GoLink references_;
};

class GoSyncCvm : public GoRootCvm {
public:
    ~GoSyncCvm() override;
    // Null for a sync without a statement; MergeSyncs and the constructor test for it.
    DiStatement* Statement() const { return statement_; }
    void SetStatement(DiStatement* statement) { statement_ = statement; }
    GoSyncInlineCallCvm* InlineCall() const { return inlineCall_; }
    // Does not update the region's set or continuation. The region's destructor relies on this to
    // cut a sync loose without being called back.
    void SetInlineCall(GoSyncInlineCallCvm* call) { inlineCall_ = call; }
    bool IsSame(GoCvm* other, bool) override { return other == this; }

protected:
    GoSyncCvm(std::uint64_t classes, DiStatement* statement, GoSyncInlineCallCvm* inlineCall);

private:
    // Referred to, not owned: MergeSyncs replaces it without deleting the old statement.
    DiStatement* statement_;
    GoSyncInlineCallCvm* inlineCall_;
};

class GoSyncConcreteCvm final : public GoSyncCvm {
public:
    GoSyncConcreteCvm(DiStatement* statement, GoSyncInlineCallCvm* inlineCall)
        : GoSyncCvm(kClsSyncConcrete, statement, inlineCall) {}
    GoCvm* Accept(GoMaker& maker) override;
};

class GoSyncInlineCallCvm final : public GoSyncCvm {
public:
    // `enclosing` is the region this call was inlined into, or null at the outermost level; nested
    // regions register there like other syncs.
    GoSyncInlineCallCvm(DiStatement* statement, GoSyncInlineCallCvm* enclosing)
        : GoSyncCvm(kClsSyncInlineCall, statement, enclosing) {}
    ~GoSyncInlineCallCvm() override;
    // Filled and emptied by the constructors and destructors of the calls.
    std::set<GoCallCvm*>& Calls() { return calls_; }
    std::set<GoSyncCvm*>& Syncs() { return syncs_; }
    GoSyncCvm* ContinuationSync() const { return continuationSync_; }
    // Replaces the pointer only; an earlier continuation is neither deleted nor told.
    void SetContinuationSync(GoSyncCvm* sync) { continuationSync_ = sync; }
    void SetRange(std::int32_t a, std::int32_t b) { rangeA_ = a, rangeB_ = b; }
    std::int32_t RangeA() const { return rangeA_; }
    std::int32_t RangeB() const { return rangeB_; }
    GoCvm* Accept(GoMaker& maker) override;

private:
    // Neither set owns its members outright: calls belong to their trees, and syncs are deleted
    // with the region only if no statement list holds them.
    std::set<GoCallCvm*> calls_;
    std::set<GoSyncCvm*> syncs_;
    std::int32_t rangeA_ = 0, rangeB_ = 0;
    // The sync whose statement is a continuation, kept out of syncs_ because its deletion can take
    // an unlisted region with it.
    GoSyncCvm* continuationSync_ = nullptr;
};

// Reports one of the optimizer's internal errors through the console.
void GoInternalError(const char* module, const char* text);
