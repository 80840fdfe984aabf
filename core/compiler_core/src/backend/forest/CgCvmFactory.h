#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"

namespace quillc {
class PaFunctionSymbol;
class PaFunctionType;
class PaType;
}  // namespace quillc

class BeArgumentLayout;
class BeCallingConvention;
class BeTypeServices;
class CgCvmForest;
class CgFunctionInfo;
class CgInterface;
class BeSwitchTableInsert;
class CgLocationSet;
class CgSwitchTableInsert;
class CgLocationTable;
class DiStatement;

// The one way the rest of the compiler builds code-generator trees: a forest per function, then
// node by node, bottom-up, each finished tree added to the forest. Beside making nodes it takes
// the decisions that depend on the calling convention and the target's interface: where a
// result returned through a hidden argument goes, the order of a call's arguments, the steps of
// a conversion, the built-in names "__va_start" and "__va_start1", intrinsic calls, and the
// copies of incoming parameters into their variables. The back end owns one factory, made on
// the target's pair of calling convention and code-generator interface.
class CgCvmFactory {
public:
    // What a factory bound to one forest asks of the front end's types: sizes in bytes, -1 when
    // not known. Tests of the node operations build such a factory over a forest of their own.
    struct Sizes {
        std::function<std::int64_t(std::int32_t typeId)> ofType;
        std::function<std::int64_t(const CgVariableLocation* location)> ofVariable;
    };

    CgCvmFactory(std::unique_ptr<BeCallingConvention> convention, std::unique_ptr<CgInterface> interface,
                 const BeTypeServices& types);
    CgCvmFactory(CgCvmForest& forest, std::int32_t voidType, Sizes sizes);
    CgCvmFactory(const CgCvmFactory&) = delete;
    CgCvmFactory& operator=(const CgCvmFactory&) = delete;
    ~CgCvmFactory();

    // Opens the forest of a function and answers it; the caller takes it. `mode` is the
    // forest's allocation mode (2 counts as 3), `speed` the optimization goal.
    // `passed`: the types in which the parameters of a definition without prototype arrive.
    CgCvmForest* CreateForest(const quillc::PaFunctionSymbol* function, DiStatement* firstStatement, int mode,
                              bool speed, const std::vector<const quillc::PaType*>& passed = {});

    CgAsmCvm* Asm(const std::string* text);
    CgConstCvm* Const(std::int32_t type, const SsValue& value);
    // A reference to a variable (kind 42) or an object (kind 39) by location.
    CgCvm* VariableRef(std::int32_t kind, std::int32_t pointerType, CgVariableLocation* location,
                       bool internalReference = false);
    CgFunctionCvm* Function(std::int32_t type, const void* symbol);
    CgLabelCvm* Label(const BeLabel* label);
    // A label node with a new back-end label that the forest keeps.
    CgLabelCvm* Label();
    CgJumpCvm* Jump(std::int32_t kind, CgCvm* target, CgCvm* condition);
    // A call of `callee` (its node `calleeNode`, the symbol when known) with the argument chain
    // `arguments` (kind-43 nodes, op1 the rest, ending in a kind-2 node).
    CgCvm* Call(const quillc::PaFunctionType* functionType, const void* callee, CgCvm* calleeNode, CgCvm* arguments,
                const CgCallSite& site);
    CgCvm* VCall(const CgVCallCvm::Virtual& slot, const quillc::PaFunctionType* functionType, CgCvm* arguments,
                 const CgCallSite& site);
    CgIntrinsicCvm* Intrinsic(std::int32_t type, std::int32_t number, CgCvm* arguments, const CgCallSite& site);
    // The operand converted from `source` to `target` step by step.
    CgCvm* Cast(const quillc::PaType* target, const quillc::PaType* source, CgCvm* operand);
    CgBitCvm* Bit(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type, std::int32_t offset,
                  std::int32_t width, BeLocationSet* locations, CgCvm* op1, CgCvm* op2);
    CgIncDecCvm* IncDec(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type, std::int32_t step,
                        BeLocationSet* locations, CgCvm* op1);
    CgVSwitchCvm* VSwitch(std::int32_t type, BeSwitchTable* table, CgCvm* selector);
    // A new switch table with its default label, filled through the answer; the factory keeps
    // it for the switch node that refers to it.
    BeSwitchTableInsert* SwitchTable(CgLabelCvm* defaultLabel);
    CgIndCvm* Ind(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type, BeLocationSet* locations,
                  CgCvm* op1, CgCvm* op2);
    // A store of `value` through `destination`; whole when it covers the variable it names.
    // A structure's store is a block move from where the value lies (a load's address, the
    // address a call answers) of the size of `storedType`, the type itself (type ids do not tell
    // structures apart).
    CgIndCvm* Store(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type, BeLocationSet* locations,
                    CgCvm* destination, CgCvm* value, const quillc::PaType* storedType = nullptr);
    CgQMarkCvm* QMark(std::int32_t type, CgCvm* op1, CgCvm* op2, const void* reference);
    CgCvm* Expression(std::int32_t kind, std::int32_t type, CgCvm* op1, CgCvm* op2);
    // An argument node of the parameter type, or a return node.
    CgCvm* Argument(const quillc::PaType* parameterType, CgCvm* rest, CgCvm* value);
    CgCvm* Return(std::int32_t type, CgCvm* value);

    void Enter(DiStatement* statement, GeRcPtr<GeRcObjectShare> holder);
    void AddRoot(CgCvm* root);
    void EndBlock();

    CgVariableLocation* Variable(const quillc::PaType* type, bool registerCandidate, const void* symbol,
                                 std::int32_t offset, bool flagA);
    CgVariableLocation* Parameter(const void* symbol, const quillc::PaType* declaredType, bool registerCandidate,
                                  bool makeVariable, int index, bool flagA);
    CgVariableLocation* Constant(const quillc::PaType* type, bool inRegister, std::int32_t value, bool flagA);

    // A new empty set of locations, and one holding one location; the forest keeps them.
    CgLocationSet* NewLocationSet();
    CgLocationSet* SingleLocationSet(CgVariableLocation* location);

    // The module brackets of the back end; the factory keeps nothing per module.
    void BeginModule() {}
    void EndModule() {}

    std::int32_t TypeId(const quillc::PaType* type) const;
    std::int32_t DefaultType() const { return voidType_; }
    CgCvmForest* Forest() const { return forest_; }
    CgFunctionInfo* FunctionInfo() const { return info_; }
    const BeTypeServices* Types() const { return types_; }

private:
    // The variable-address node a destination names, after conversions, constant offsets and
    // indirect-address wrappers; null when it names none.
    static CgCvm* AddressedVariable(CgCvm* destination);
    // Where a structure value lies: a load is replaced by its address (its location set handed
    // out, the node deleted); any other value is an address already.
    static CgCvm* AddressOfValue(CgCvm* value, BeLocationSet*& locations);
    // A reference of the factory's own making to a location, with the location's pointer type.
    CgVariableCvm* OwnReference(CgVariableLocation* location);
    void CopyStatement(const quillc::PaType* sourceType, CgVariableLocation* source,
                       const quillc::PaType* destinationType, CgVariableLocation* destination, bool convert);
    // One step of a conversion from `current` towards `target`.
    const quillc::PaType* CastStep(const quillc::PaType* current, const quillc::PaType* target, bool& needsNode);
    // A call's arguments as its node takes them: the hidden-result argument inserted, laid out
    // and chained again in evaluation order.
    struct CallArguments {
        const quillc::PaType* hiddenType = nullptr;
        CgVariableLocation* temporary = nullptr;
        std::shared_ptr<BeArgumentLayout> layout;
        int hiddenPosition = -1;  // in the chain, when there is a hidden-result argument
        CgCvm* chain = nullptr;
    };
    CallArguments PrepareCallArguments(const quillc::PaFunctionType* functionType, CgCvm* arguments);
    // A call returning a scalar through a hidden pointer is read back from its temporary.
    CgCvm* ReadHiddenScalar(CgCvm* call, const quillc::PaType* result, const quillc::PaType* hiddenType,
                            const CgCallSite& site);
    // Inserts the hidden-result argument of a call; answers the temporary it returns into.
    CgVariableLocation* AddHiddenResultArgument(const quillc::PaFunctionType* functionType,
                                                std::vector<CgCvm*>& arguments, const quillc::PaType*& hiddenType,
                                                int& hiddenIndex);
    // Lays the arguments out and brings them into evaluation order.
    std::shared_ptr<BeArgumentLayout> LayoutArguments(const quillc::PaFunctionType* functionType,
                                                      std::vector<CgCvm*>& arguments, bool hidden, int hiddenIndex);
    // "__va_start" and "__va_start1": the argument area instead of a call.
    CgCvm* BuiltIn(const std::string& name, const quillc::PaFunctionType* functionType, CgCvm* calleeNode,
                   CgCvm* arguments);
    // The widest integer type of at most 32 bits, through which floating values convert.
    const quillc::PaType* WidestInteger();

    std::unique_ptr<BeCallingConvention> convention_;
    std::unique_ptr<CgInterface> interface_;
    const BeTypeServices* types_ = nullptr;
    CgCvmForest* forest_ = nullptr;
    CgFunctionInfo* info_ = nullptr;
    CgVariableLocation* hiddenResultPointer_ = nullptr;
    const quillc::PaType* widestInteger_ = nullptr;
    std::int32_t voidType_ = 0;
    Sizes sizes_;
    std::vector<std::unique_ptr<BeLabel>> labels_;
    std::vector<std::unique_ptr<CgSwitchTableInsert>> switchTables_;
};
