#pragma once
#include <cstdint>
#include <iosfwd>

class BeLabel;
class EbkCodeNode;
class EbkGraph;
class EbkNode;
class EbkPartWriter;

// What an instruction says of itself to the attribute queries of the passes; empty by default.
struct EbkInstructionAttributes {
    std::uint32_t flags = 0;
};

// One target instruction as the instruction graph holds it. The graph knows nothing of the
// target: it asks the instruction for its size, its branch nature and its span choices, and
// has it write itself out. A branch has several encodings of growing size and reach; after a
// span operation the instruction's Size equals the span it answered.
class EbkInstruction {
public:
    virtual ~EbkInstruction() = default;

    virtual bool IsSame(const EbkInstruction& other) const = 0;
    virtual EbkInstruction* Clone() const = 0;
    virtual std::int32_t Size() = 0;
    // Span operations: each chooses an encoding and answers its size. The defaults report
    // "Must define this".
    virtual std::int32_t ShortestSpan();
    virtual std::int32_t NextSpan(std::int32_t current);
    virtual std::int32_t LongestSpan();
    virtual bool IsOutOfRange(std::int32_t distance, std::int32_t span);
    virtual bool IsConditionalBranch() const { return false; }
    virtual bool IsUnconditionalJump() const { return false; }
    virtual bool IsBranch() const { return IsConditionalBranch() || IsUnconditionalJump(); }
    virtual bool IsSameKindOfBranch(const EbkInstruction& other) const;
    // Control does not continue after the instruction although it is no branch.
    virtual bool EndsFlow() const { return false; }
    virtual void GetAttributes(EbkInstructionAttributes& record) const { record = EbkInstructionAttributes(); }
    virtual bool IsFunctionExit(const EbkNode* node, bool flag) const;
    virtual bool IsReturn(bool) const { return false; }
    virtual bool IsBitBranch() const { return false; }
    // The label a branch goes to.
    virtual BeLabel* Destination() const;
    virtual void Output(EbkPartWriter& part, EbkGraph* graph, EbkCodeNode* node) = 0;
    // The branch with the opposite condition, or null.
    virtual EbkInstruction* Inverted() const { return nullptr; }
    virtual void SetDestination(BeLabel* label);
    // Whenever this conditional branch is taken the other is taken too.
    virtual bool Implies(const EbkGraph*, const EbkGraph*, const EbkInstruction*) const { return false; }
    virtual bool CallsIntoGraph(const EbkGraph*) const { return false; }
    virtual void Print(std::ostream& stream) const = 0;
};
