#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace quillc {
class PaSymbol;
class PaType;
}  // namespace quillc

class BeInput;
class DiSourceRange;
class CgCvm;
class CgCvmFactory;
class CgCvmForest;
class CgLabelCvm;
class CgLocationSet;
class CgVariableLocation;
class GoCmpCvm;
class GoCvm;
class GoExprCvm;
class GoFunctionOptimizer;
class GoLabelCvm;
class GoRootCvm;
class GoScopeSpans;
class GoVar;

// Lowers one optimized function to a code-generator forest: walks the statement roots in
// order, maps each optimizer operation to the back end's, gives every variable a location and
// every label a label node, and tells the forest where blocks end. Everything is built through
// the back end's factory. Constructs whose code needs runtime routines or data the compiler
// cannot produce yet are refused with an error that names them, before anything is built; so
// are accesses the target has no instruction for.
class GoOutput {
public:
    GoOutput(CgCvmFactory& factory, BeInput& input, bool registerVariables, bool reducedDebug);
    ~GoOutput();
    GoOutput(const GoOutput&) = delete;
    GoOutput& operator=(const GoOutput&) = delete;

    // The function's forest, or null when the function was refused (after the report).
    CgCvmForest* Output(GoFunctionOptimizer& function);

    // The construct of the function that cannot be compiled yet ("floating point", "switch
    // statements", ...), or empty when there is none; `where` gets the source range of the
    // statement that holds it, or of the function's declaration for its parameters and result.
    static std::string UnsupportedConstruct(GoFunctionOptimizer& function, DiSourceRange* where = nullptr);

private:
    // A switch's byte selector under the conversions that widen it, and the byte each widened
    // value (masked to the selector's width) comes from; no byte when the selector is none.
    struct ByteSelector {
        GoExprCvm* byte = nullptr;
        bool isSigned = false;
        std::uint64_t mask = 0;
        std::map<std::uint64_t, std::uint32_t> bytes;
    };
    static ByteSelector NarrowSelector(GoExprCvm* selector);
    CgCvm* LowerRoot(GoRootCvm* root);
    CgCvm* LowerExpression(GoExprCvm* node);
    // The relation that a negated floating comparison negates.
    CgCvm* LowerNegatedComparison(GoCmpCvm* comparison);
    CgCvm* LowerCall(GoExprCvm* node);
    // The argument chain of a call whose declared parameters are `signature`'s from `index` on.
    CgCvm* LowerArguments(GoExprCvm* node, const quillc::PaType* signature, std::size_t index);
    CgVariableLocation* LocationOf(GoVar* variable);
    // At the high levels, a structure or array of an inner block lives only while its block
    // runs, so its frame bytes may be shared with those of a block that never runs at once.
    void GiveLifetime(GoVar* variable, CgVariableLocation* location);
    // The locations an access through `address` may touch: the one variable it names, or every
    // variable whose address escapes (locals whose address is taken, and static variables).
    CgLocationSet* LocationSetFor(GoExprCvm* address);
    CgLabelCvm* LabelOf(GoLabelCvm* label);
    std::int32_t TypeId(const quillc::PaType* type) const;
    // The memory attribute of the type an address points to, or 0.
    static std::uint8_t AccessFlag(const quillc::PaType* address);
    // The type of an access's address: for a variable's address, a pointer into the memory
    // the variable lives in; else the address's own type.
    const quillc::PaType* AddressType(GoExprCvm* address) const;
    // An access's address; a variable's address is typed as AddressType says.
    CgCvm* LowerAddress(GoExprCvm* address);
    // The offset added to an address of type `addressType`, narrowed to the memory's index
    // type where the address is narrower than the offset.
    CgCvm* LowerOffset(const quillc::PaType* addressType, GoExprCvm* offset);
    // The variable whose address `address` is, or null.
    GoVar* AddressedVariable(GoExprCvm* address) const;

    CgCvmFactory& factory_;
    BeInput& input_;
    bool registerVariables_;
    bool reducedDebug_;
    GoFunctionOptimizer* function_ = nullptr;
    std::map<GoVar*, CgVariableLocation*> locations_;
    std::map<GoLabelCvm*, CgLabelCvm*> labels_;
    CgLocationSet* escaped_ = nullptr;
    std::unique_ptr<GoScopeSpans> scopeSpans_;
};
