#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/compiler_core/src/optimizer/GoCvm.h"

namespace quillc {
class PaFunctionSymbol;
}

class DiInlineContext;
class GoBasicBlock;

// Makes and copies the nodes of one function. Copying is a double dispatch: a node's Accept
// calls the maker's Clone for its class, which copies the operands through their Accept; the
// maker decides class by class what is copied, shared or refused.
class GoMaker : public GoCvmConstants {
public:
    explicit GoMaker(GoFunctionOptimizer* context) : context_(context) {}
    GoMaker(const GoMaker&) = delete;
    GoMaker& operator=(const GoMaker&) = delete;
    virtual ~GoMaker() = default;

    GoFunctionOptimizer* Context() const { return context_; }
    virtual void SetInlineCall(GoSyncInlineCallCvm* call);
    // A new temporary of the type, as the address node of it.
    virtual GoVarAddrCvm* MakeTemporary(quillc::PaType* type) = 0;

    virtual GoCvm* Clone(GoAsmCvm* node) = 0;
    virtual GoCvm* Clone(GoBitConcreteCvm* node) = 0;
    virtual GoCvm* Clone(GoBitIncDecCvm* node) = 0;
    virtual GoCvm* Clone(GoCmpCvm* node) = 0;
    virtual GoCvm* Clone(GoConstCvm* node) = 0;
    virtual GoCvm* Clone(GoDependentLoadCvm* node) = 0;
    virtual GoCvm* CloneDependentStore(GoDependentStoreCvm* node) = 0;
    virtual GoCvm* Clone(GoEnterCvm* node) = 0;
    virtual GoCvm* Clone(GoExprConcreteCvm* node) = 0;
    virtual GoCvm* Clone(GoExprLeafConcreteCvm* node) = 0;
    virtual GoCvm* Clone(GoFCallCvm* node) = 0;
    virtual GoCvm* Clone(GoICallCvm* node) = 0;
    virtual GoCvm* Clone(GoIncDecCvm* node) = 0;
    virtual GoCvm* Clone(GoIndExprConcreteCvm* node) = 0;
    virtual GoCvm* Clone(GoJumpCvm* node) = 0;
    virtual GoCvm* CloneLabel(GoLabelCvm* node) = 0;
    virtual GoCvm* Clone(GoPhiCvm* node) = 0;
    virtual GoCvm* Clone(GoQMarkCvm* node) = 0;
    virtual GoCvm* CloneRootConcrete(GoRootConcreteCvm* node) = 0;
    virtual GoCvm* CloneRootExprConcrete(GoRootExprConcreteCvm* node) = 0;
    virtual GoCvm* CloneSwitch(GoSwitchCvm* node) = 0;
    virtual GoCvm* Clone(GoSymbolCvm* node) = 0;
    virtual GoCvm* CloneSyncConcrete(GoSyncConcreteCvm* node) = 0;
    virtual GoCvm* CloneSyncInlineCall(GoSyncInlineCallCvm* node) = 0;
    virtual GoCvm* Clone(GoVCallCvm* node) = 0;
    virtual GoCvm* Clone(GoVarAddrCvm* node) = 0;

protected:
    GoFunctionOptimizer* context_;
    GoSyncInlineCallCvm* inlineCall_ = nullptr;
};

// The base copy rules, and the creation operations that need the function.
class GoMakerBase : public GoMaker {
public:
    using GoMaker::GoMaker;

    void SetInlineCall(GoSyncInlineCallCvm* call) override { inlineCall_ = call; }
    GoVarAddrCvm* MakeTemporary(quillc::PaType* type) override;

    GoCvm* Clone(GoAsmCvm* node) override;
    GoCvm* Clone(GoBitConcreteCvm* node) override;
    GoCvm* Clone(GoBitIncDecCvm* node) override;
    GoCvm* Clone(GoCmpCvm* node) override;
    GoCvm* Clone(GoConstCvm* node) override;
    GoCvm* Clone(GoDependentLoadCvm* node) override;
    GoCvm* CloneDependentStore(GoDependentStoreCvm* node) override;
    GoCvm* Clone(GoEnterCvm* node) override;
    GoCvm* Clone(GoExprConcreteCvm* node) override;
    GoCvm* Clone(GoExprLeafConcreteCvm* node) override;
    GoCvm* Clone(GoFCallCvm* node) override;
    GoCvm* Clone(GoICallCvm* node) override;
    GoCvm* Clone(GoIncDecCvm* node) override;
    GoCvm* Clone(GoIndExprConcreteCvm* node) override;
    GoCvm* Clone(GoJumpCvm* node) override;
    GoCvm* CloneLabel(GoLabelCvm* node) override;
    GoCvm* Clone(GoPhiCvm* node) override;
    GoCvm* Clone(GoQMarkCvm* node) override;
    GoCvm* CloneRootConcrete(GoRootConcreteCvm* node) override;
    GoCvm* CloneRootExprConcrete(GoRootExprConcreteCvm* node) override;
    GoCvm* CloneSwitch(GoSwitchCvm* node) override;
    GoCvm* Clone(GoSymbolCvm* node) override;
    GoCvm* CloneSyncConcrete(GoSyncConcreteCvm* node) override;
    GoCvm* CloneSyncInlineCall(GoSyncInlineCallCvm* node) override;
    GoCvm* Clone(GoVCallCvm* node) override;
    GoCvm* Clone(GoVarAddrCvm* node) override;

    virtual GoRootCvm* RegisterClone(GoRootCvm* old, GoRootCvm* copy);
    virtual GoLabelCvm* MapLabel(GoLabelCvm* old) { return old; }
    virtual DiCallPoint* CloneCallPoint(DiCallPoint* old);
    virtual DiStatement* CloneStatement(DiStatement* old);
    virtual GoVar* InheritScope(GoVar* copy, GoVar*) { return copy; }

    // Creation operations that need the function.
    GoEnterCvm* MakeEnter(std::uint32_t value);
    // The address node of the index-0 variable of `symbol`; null when it is no variable.
    GoVarAddrCvm* MakeVarAddr(int operation, quillc::PaSymbol* symbol, quillc::PaType* type);
    GoVarAddrCvm* MakeVarAddrForVar(int operation, GoVar* variable, quillc::PaType* type);
    // Loads and stores, typed by the single-member rule.
    static GoIndExprConcreteCvm* MakeLoad(quillc::PaType* type, GoExprCvm* address, GoScope* scope);
    static GoIndExprConcreteCvm* MakeStore(quillc::PaType* type, GoExprCvm* address, GoExprCvm* value,
                                           GoScope* scope);
    static GoFCallCvm* MakeCall(quillc::PaType* signature, quillc::PaType* type, GoExprCvm* callee,
                                GoExprCvm* arguments, GoScope* scope, DiCallPoint* callPoint,
                                GoSyncInlineCallCvm* inlineCall);
    // Bit-field nodes by operation; any other operation is an internal error and null.
    static GoBitCvm* CreateBit(int operation, quillc::PaType* type, int offset, int width, GoExprCvm* first,
                               GoExprCvm* second, GoScope* scope);
    static GoConstCvm* MakeInt(std::int64_t value, quillc::PaType* type);

    // The debug steps of copies come from this context when one is set.
    void SetStatementCloner(DiInlineContext* cloner) { statementCloner_ = cloner; }

protected:
    DiInlineContext* statementCloner_ = nullptr;

    template <class T>
    static T* CopyOperand(GoExprCvm* operand, GoMaker& maker) {
        return operand != nullptr ? static_cast<T*>(operand->Accept(maker)) : nullptr;
    }
    GoExprCvm* Copy(GoExprCvm* operand) { return CopyOperand<GoExprCvm>(operand, *this); }
};

// The plain maker of a function: the front-end adaptor builds with it and the passes copy
// expressions with it. It refuses to copy labels, switches, roots and syncs.
class GoSimpleMaker : public GoMakerBase {
public:
    explicit GoSimpleMaker(GoFunctionOptimizer* context) : GoMakerBase(context) {}
    // Makes a new per-function driver for the function and binds the maker to it. The driver
    // is not owned by the maker: the module takes it over with the function's entry node.
    explicit GoSimpleMaker(quillc::PaFunctionSymbol* function);

    GoCvm* CloneLabel(GoLabelCvm* node) override;
    GoCvm* CloneRootConcrete(GoRootConcreteCvm* node) override;
    GoCvm* CloneRootExprConcrete(GoRootExprConcreteCvm* node) override;
    GoCvm* CloneSwitch(GoSwitchCvm* node) override;
    GoCvm* CloneSyncConcrete(GoSyncConcreteCvm* node) override;
    GoCvm* CloneSyncInlineCall(GoSyncInlineCallCvm* node) override;
};

class GoScopeMap;

// Copies a loop body (or another stretch of a function) into the same function: program
// variables follow the inline-instance map, temporaries not numbered get fresh copies, and
// every registered copy belongs to the target block.
class GoUnrollMaker : public GoMakerBase {
public:
    GoUnrollMaker(GoFunctionOptimizer* context, GoBasicBlock* targetBlock, const std::vector<std::uint32_t>* indexMap);
    ~GoUnrollMaker() override;

    GoVarAddrCvm* MakeTemporary(quillc::PaType* type) override;
    GoCvm* Clone(GoVarAddrCvm* node) override;
    GoCvm* CloneDependentStore(GoDependentStoreCvm* node) override;
    GoCvm* CloneSyncConcrete(GoSyncConcreteCvm* node) override;
    GoCvm* CloneSyncInlineCall(GoSyncInlineCallCvm* node) override;
    GoRootCvm* RegisterClone(GoRootCvm* old, GoRootCvm* copy) override;
    GoVar* InheritScope(GoVar* copy, GoVar* old) override;

protected:
    std::uint32_t MapIndex(std::uint32_t index) const;
    // The label map of the peel maker and the inline cloner: a fresh label at the first request.
    GoLabelCvm* MapFromTable(GoLabelCvm* old);

    GoBasicBlock* targetBlock_;
    const std::vector<std::uint32_t>* indexMap_;
    bool replaceAllTemporaries_ = false;
    std::map<GoVar*, GoVar*> temporaryMap_;
    std::map<GoLabelCvm*, GoLabelCvm*> labelMap_;
    GoSyncCvm* openRegionEnd_ = nullptr;
    // The context of the inlined-call region this maker opened; null when none is open.
    std::unique_ptr<DiInlineContext> openContext_;
};

// Copies the first iteration of a loop in front of it: the loop's head label maps to the
// label after the copy, every other label to a fresh one.
class GoPeelMaker : public GoUnrollMaker {
public:
    GoPeelMaker(GoFunctionOptimizer* context, GoLabelCvm* from, GoLabelCvm* to,
                const std::vector<std::uint32_t>* indexMap);
    GoLabelCvm* MapLabel(GoLabelCvm* old) override { return MapFromTable(old); }
};

// What the inliner gives the cloner of one call: where the result goes, the label after the
// body, the result type, the callee's scopes in the caller, the debug context and the
// instance map.
struct GoInlineClonerRecord {
    GoVarAddrCvm* resultDestination = nullptr;
    GoLabelCvm* returnLabel = nullptr;
    quillc::PaType* resultType = nullptr;
    const GoScopeMap* scopeMap = nullptr;
    DiInlineContext* statementCloner = nullptr;
    GoFunctionOptimizer* caller = nullptr;
    GoFunctionOptimizer* callee = nullptr;
    const std::vector<std::uint32_t>* indexMap = nullptr;
};

// Copies a callee's body into a caller: returns jump to the label after the body, a returned
// value is stored to the result temporary, and every temporary gets a fresh copy.
class GoInlineCloner : public GoUnrollMaker {
public:
    explicit GoInlineCloner(const GoInlineClonerRecord& record);
    GoCvm* Clone(GoDependentLoadCvm* node) override;
    GoCvm* CloneRootConcrete(GoRootConcreteCvm* node) override;
    GoCvm* CloneRootExprConcrete(GoRootExprConcreteCvm* node) override;
    GoRootCvm* RegisterClone(GoRootCvm* old, GoRootCvm* copy) override;
    GoLabelCvm* MapLabel(GoLabelCvm* old) override { return MapFromTable(old); }
    GoVar* InheritScope(GoVar* copy, GoVar* old) override;

private:
    GoVarAddrCvm* resultDestination_;
    GoLabelCvm* returnLabel_;
    quillc::PaType* resultType_;
    const GoScopeMap* scopeMap_;
};
