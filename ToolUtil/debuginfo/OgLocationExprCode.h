#pragma once
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"
#include "ToolUtil/debuginfo/OgCodeReader.h"
#include "ToolUtil/debuginfo/OgLocationCode.h"
#include "ToolUtil/debuginfo/OgLocationEvaluator.h"

// The value stack of the DWARF expression machine. Its depth is bounded: code from a file may
// push without end, and the machine must fail rather than exhaust memory.
class EvalStack {
public:
    static constexpr std::size_t kMaxDepth = 1024;

    // Raises "EvalStack overflow" at the bound.
    void Push(std::uint64_t value);
    // The entry `depth` places below the top (0 is the top); "EvalStack underflow" when the
    // stack holds no more than `depth` entries.
    std::uint64_t Peek(std::size_t depth) const;
    std::uint64_t Pop();
    std::size_t Size() const { return values_.size(); }
    bool Empty() const { return values_.empty(); }

private:
    std::vector<std::uint64_t> values_;
};

// The stack machine that runs code-form location expressions: DWARF 2 expression operations,
// with the object format's dialect (inline memory types of the cross-space loads, reversed
// operand order of the non-commutative operators) when asked. Failures are std::runtime_error
// with the message text; the number of instructions one run may execute is bounded, so that a
// backward branch in a file cannot hang the debugger.
class OgLocationExprCode {
public:
    static constexpr std::uint32_t kMaxSteps = 100000;

    // Runs instructions from the reader's position to the end of the code or to a piece
    // instruction (the reader is left on the piece opcode); results stay on the stack.
    static void Evaluate(OgCodeReader& reader, EvalStack& stack, OgLocationExpr::Loader& loader, bool dialect,
                         const OgCfiNamesPtr& names);
    // The same, counting the instructions in `steps`, so that the runs of one expression share
    // one bound.
    static void Evaluate(OgCodeReader& reader, EvalStack& stack, OgLocationExpr::Loader& loader, bool dialect,
                         const OgCfiNamesPtr& names, std::uint32_t& steps);
    // The value of a whole code node: exactly one value, no pieces.
    static std::uint64_t Evaluate(const OgLocationCode& code, OgLocationExpr::Loader& loader);
    // The listing printed inside "Code(...)": instructions separated by one space.
    static void List(const std::vector<std::uint8_t>& code, bool littleEndian, std::uint8_t addressSize,
                     std::ostream& out);
};

// Location visiting of a code node: the code is split at its piece instructions, and each piece
// is reported as a register or as memory at the address its code computes.
class OgLocationExpr::Code {
public:
    static std::int32_t VisitLocations(const OgLocationCodeDescription& code, Loader& loader, LocationVisitor& visitor,
                                       std::uint32_t sizeLow, std::uint32_t sizeHigh, std::int32_t memoryType);
};
