#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace quillc {
class PaType;
}
class GoBasicBlock;
class GoExprCvm;
class GoFunctionOptimizer;
class GoLoopInfo;
class GoRootCvm;

// Idiom kinds of the loops the replacement recognises: a loop that copies one object into
// another element by element, and one that fills an object with one value.
constexpr std::int32_t kLoopIdiomCopy = 5;
constexpr std::int32_t kLoopIdiomFill = 6;
// The routine of an idiom the code generator does itself: its block move, which a copy of a
// whole object becomes (the operation number the code generator gives the block move).
constexpr std::uint32_t kLoopIdiomBlockMove = 53;

// What the examination of one loop found: the idiom it is, its element types, exit and latch
// blocks, the statement of its memory operation and that operation's operands.
struct GoLoopIdiomCandidate {
    std::int32_t kind = 12;
    quillc::PaType* elementType = nullptr;
    quillc::PaType* sourceType = nullptr;
    GoBasicBlock* exitBlock = nullptr;
    GoBasicBlock* latchBlock = nullptr;
    GoRootCvm* workRoot = nullptr;
    GoExprCvm* destination = nullptr;
    GoExprCvm* source = nullptr;
    bool stepFlag = false;
    std::optional<std::uint64_t> count;
};

// The replacement of a counted loop whose only work is one memory operation of a form the
// target registered an idiom for: the operation is done once for the whole loop, and the
// loop's back edge goes, so that its body runs once.
class GoLoopIdiomReplacement {
public:
    // Answers true when the loop was replaced; the caller tells the loop optimizer.
    static bool ReplaceLoopIdiom(GoLoopInfo& info, GoFunctionOptimizer& function);

private:
    GoLoopIdiomReplacement(GoLoopInfo& info, GoFunctionOptimizer& function) : info_(info), function_(function) {}
    bool Replace();
    bool ClassifyStatement(GoRootCvm* root, GoBasicBlock* block);
    bool ClassifyStore(GoRootCvm* root, GoExprCvm* store);
    // True unless the address steps through this loop by exactly the element size each round.
    bool InductionStepDiffers(GoExprCvm* address, std::uint64_t elementSize) const;
    // The whole object an address that steps from the object's first element reaches through
    // `rounds` elements: the address of the object, and its type; null when the elements
    // cover less or more than the object.
    GoExprCvm* WholeObject(GoExprCvm* address, std::uint64_t rounds, quillc::PaType*& type) const;

    GoLoopInfo& info_;
    GoFunctionOptimizer& function_;
    GoLoopIdiomCandidate candidate_;
    std::vector<GoRootCvm*> updates_;
};
