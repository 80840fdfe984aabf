#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"

class CgCvmForest;
class DiStatement;

// The one way the rest of the compiler builds code-generator trees: node by node, bottom-up,
// each finished tree added to the forest of the function being built. The operations that
// depend on the calling convention and on the front end's types (conversions, calls,
// parameters, variables) come with the argument layout; these are the ones that take only
// kinds, type ids and nodes.
class CgCvmFactory {
public:
    // What the factory asks of the front end's types: sizes in bytes, -1 when not known.
    struct Sizes {
        std::function<std::int64_t(std::int32_t typeId)> ofType;
        std::function<std::int64_t(const CgVariableLocation* location)> ofVariable;
    };

    CgCvmFactory(CgCvmForest& forest, std::int32_t voidType, Sizes sizes)
        : forest_(forest), voidType_(voidType), sizes_(std::move(sizes)) {}

    CgAsmCvm* Asm(const std::string* text);
    CgConstCvm* Const(std::int32_t type, const SsValue& value);
    // A reference to a variable (kind 42) or an object (kind 39) by location.
    CgVariableCvm* VariableRef(std::int32_t kind, std::int32_t pointerType, CgVariableLocation* location,
                               bool internalReference = false);
    CgFunctionCvm* Function(std::int32_t type, const void* symbol);
    CgLabelCvm* Label(const BeLabel* label);
    CgJumpCvm* Jump(std::int32_t kind, CgCvm* target, CgCvm* condition);
    CgBitCvm* Bit(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type, std::int32_t offset,
                  std::int32_t width, BeLocationSet* locations, CgCvm* op1, CgCvm* op2);
    CgIncDecCvm* IncDec(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type, std::int32_t step,
                        BeLocationSet* locations, CgCvm* op1);
    CgVSwitchCvm* VSwitch(std::int32_t type, BeSwitchTable* table, CgCvm* selector);
    CgIndCvm* Ind(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type, BeLocationSet* locations,
                  CgCvm* op1, CgCvm* op2);
    // A store of `value` through `destination`; whole when it covers the variable it names.
    CgStoreIndCvm* Store(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type, BeLocationSet* locations,
                         CgCvm* destination, CgCvm* value);
    CgQMarkCvm* QMark(std::int32_t type, CgCvm* op1, CgCvm* op2, const void* reference);
    CgCvm* Expression(std::int32_t kind, std::int32_t type, CgCvm* op1, CgCvm* op2);

    // The module brackets of the back end; the factory keeps nothing per module.
    void BeginModule() {}
    void EndModule() {}

    void Enter(DiStatement* statement, GeRcPtr<GeRcObjectShare> holder);
    void AddRoot(CgCvm* root);
    void EndBlock();

private:
    // The variable-address node a destination names, after conversions, constant offsets and
    // indirect-address wrappers; null when it names none.
    static CgCvm* AddressedVariable(CgCvm* destination);

    CgCvmForest& forest_;
    std::int32_t voidType_;
    Sizes sizes_;
};
