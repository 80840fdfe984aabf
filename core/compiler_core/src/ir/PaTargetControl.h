#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/compiler_core/src/ir/PaSymbol.h"

namespace quillc {

class PaDataType;
class PaPointerType;
class PaType;

// The target-control object through which the front-end adaptor asks the back end the
// questions that depend on the target's memory model. The target set-up hands one to the
// front-end set-up, which keeps it for the whole run. Any query may throw Failure, which every
// caller treats as a refusal.
//
// The declaration checks of the parser's hooks join this interface with the parser; the
// queries below carry the answers of a target that adds no rules of its own.
// What the declaration checks tell the target of one declaration. The target may give the
// object or function a memory attribute (`memory`).
struct PaDeclarationFacts {
    std::uint16_t memory = 255;   // 255: none
    std::uint64_t size = 0;
    unsigned alignment = 1;
    bool automatic = false;
    bool isConst = false;
    bool noInit = false;
    bool located = false;
    std::uint32_t address = 0;
    bool hasSegment = false;
    bool interruptKind = false;   // a function of the interrupt kind
    // What the declaration checks read besides: static storage duration, the segment the object
    // is placed in by name (empty: none), and of a function its other special kinds, whether it
    // is main, carries an interrupt vector, takes parameters and returns a value.
    bool staticStorage = false;
    std::string segment;
    bool monitorKind = false;
    bool trapKind = false;
    bool isMain = false;
    bool hasVector = false;
    bool hasParameters = false;
    bool returnsValue = false;
    // A check that refuses the declaration names why: its message in the back end's set (0: none)
    // and the text the message quotes.
    std::uint16_t refusal = 0;
    std::string refusalText;
};

class PaTargetControl {
public:
    class Failure : public std::runtime_error {
    public:
        Failure() : std::runtime_error("target control failure") {}
    };

    virtual ~PaTargetControl() = default;

    // Whether pointer type `from` converts to `to` (the caller zeroes `flags`). Without target
    // rules a pointer converts only to a pointer into the same memory.
    virtual bool ConvertsPointer(const PaPointerType& from, const PaType& to, std::uint32_t& flags) const;
    // Whether an unreferenced variable, or a function, may be left out of the output.
    virtual bool MayDeleteVariable(const PaVariableSymbol& variable) const;
    virtual bool MayDeleteFunction(const PaFunctionSymbol& function) const;
    // Whether a function may be inlined; `arg` is the caller's, passed on unchanged.
    virtual bool MayInlineFunction(const PaFunctionSymbol& function, int arg) const;
    // Whether a function is one of the target's intrinsics, with its number in `number`.
    virtual bool IsIntrinsicFunction(const PaFunctionSymbol& function, PaIntrinsicFunctionNumber& number) const;
    // The alignment objects of `type` need: the type's own unless the target asks for more.
    virtual unsigned ObjectAlignment(const PaDataType& type) const;

    // The declaration checks the front end's hooks ask for every variable and function, and
    // whether a literal may be placed in a memory. Without target rules all are accepted.
    virtual bool CheckVariableDeclaration(PaDeclarationFacts& facts) const;
    virtual bool CheckFunctionDeclaration(PaDeclarationFacts& facts) const;
    // A segment pragma that will place constants (`isConst`) or variables of `memory` in
    // `segment`.
    virtual bool CheckSegmentPragma(PaDeclarationFacts& facts) const;
    virtual bool AcceptsLiteral(std::uint16_t memory) const;
    // The memory a declared object (or, with `function`, a function) gets when its type names
    // none (255: none). Without target rules declarations keep no memory.
    virtual std::uint16_t DefaultMemory(const PaDeclarationFacts& facts, bool function) const;

    // Whether the target treats two parse-tree types as the same representation.
    virtual bool ParstEquivalent(std::uint16_t first, std::uint16_t second) const = 0;
    // The memory a data type without a memory attribute of its own gets (255: none), which is
    // the memory that a pointer to void points into.
    virtual std::uint16_t DefaultDataMemory() const = 0;
};

}  // namespace quillc
