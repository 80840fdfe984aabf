#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/compiler_core/src/output/object/OgStatementInfo.h"

class DiBlock;
class DiSourceStep;
class DiStatement;
class DiStep;

// The debug steps of one segment part turned into what its outputs receive: the statement
// information of each piece of code (the steps of one outline and inlined instance), and the
// debug blocks that open and close at its statements. Built once, when the part is first
// replayed; the part replays the result into every output alike.
class OgPartStatements {
public:
    // A debug step at a line of the part, with the outline of its piece of code.
    struct Entry {
        DiStep* step;
        std::size_t line;
        std::int32_t outline;
    };
    // What the part knows of its lines and steps.
    struct Input {
        std::vector<Entry> entries;
        std::vector<std::uint32_t> lineOffsets;  // one per line, and the end of the part
        std::vector<std::uint32_t> lineSizes;
        std::uint32_t size = 0;
        std::int32_t primaryOutline = -1;
        std::vector<std::pair<DiStep*, DiStep*>> flowEdges;
        std::vector<DiStep*> exits;
    };
    // A block opened or closed at a statement.
    struct BlockMark {
        const DiBlock* block;
        std::int32_t outline;
        std::int32_t instance;
        std::size_t depth;
    };

    explicit OgPartStatements(Input input);

    // The compacted statement information of every positioned piece, by its start offset.
    const std::multimap<std::uint32_t, OgStatementInfo>& Information() const { return information_; }
    // Per entry, the entry that ends its statement within its piece (the number of entries for
    // the last statement of a piece); 0 for call points.
    const std::vector<std::size_t>& StatementEnds() const { return statementEnds_; }
    // The piece's step kind of a source step.
    static std::int32_t StepKind(DiSourceStep& step);

    // The entries an output is given: all of them when the part holds a function, else the
    // assembly statements without a block of their own.
    std::vector<std::size_t> Emitted(bool hasFunction) const;
    // Whether statements go to the outputs at all: some emitted step is a positioned statement
    // other than a function begin, or a call point.
    bool EmitsStatements(const std::vector<std::size_t>& emitted) const;
    // The blocks that begin and end at each emitted entry (index: entry; the number of entries
    // for blocks that end after the last), begin lists outermost first, end lists deepest first.
    void Blocks(const std::vector<std::size_t>& emitted, std::map<std::size_t, std::vector<BlockMark>>& begins,
                std::map<std::size_t, std::vector<BlockMark>>& ends) const;

private:
    struct Piece {
        std::size_t firstEntry = 0;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        bool positioned = false;
        std::int32_t outline = 0;
        std::int32_t instance = 0;
        std::int32_t caller = -1;  // the calling piece of an inlined instance
        DiStatement* callStatement = nullptr;
        std::unique_ptr<OgStatementInfo> info;
    };
    using StepRef = std::pair<std::size_t, std::size_t>;  // piece, step

    void FindPieces();
    void EndStatements();
    void AddSteps(std::uint32_t codeFactor);
    void ChainInlinedCalls();
    void AddSuccessors();
    void AddExits();
    void Climb(std::size_t from, std::size_t step, std::size_t target, std::size_t targetStep);
    // The step of a statement in a piece: its first recorded step there.
    bool StepIn(const DiStatement* statement, std::size_t piece, std::size_t& step) const;
    std::vector<StepRef> StepsOf(const DiStep* step) const;
    std::uint32_t CodeFactor() const;
    static OgStatementInfo Compact(const OgStatementInfo& info);

    Input input_;
    std::vector<Piece> pieces_;
    std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> pieceOf_;  // {outline, instance}
    std::vector<std::int32_t> entryPiece_;
    std::vector<std::vector<StepRef>> entrySteps_;
    std::vector<std::size_t> statementEnds_;
    // {outline, inlined-call instance} -> {calling outline, inlined-call statement}.
    std::map<std::pair<std::int32_t, std::int32_t>, std::pair<std::int32_t, DiStatement*>> blockOrigins_;
    std::multimap<std::uint32_t, OgStatementInfo> information_;
};
