#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"
#include "debugger/kernel/model/OgStatementStep.h"

namespace dbginfo { class PaSymbol; }

// The step points of one function (or one stretch of assembler code): steps at code offsets
// from the function's start, added in offset order, with an index from source ranges to steps,
// explicit successors and exits. The stepping engine and the statement information ask which
// statement holds an offset, which steps cover a source position and where a step leads. A
// reader fills it once; copies are deep and independent.
class OgStatementInfo {
public:
    using Step = std::int32_t;  // OgStatementStep::Kind

    OgStatementInfo(std::uint32_t codeSize, std::uint32_t codeFactor, const dbginfo::PaSymbol* function, bool inlined,
                    bool primary, std::int32_t overlay);
    OgStatementInfo(const OgStatementInfo& other);
    OgStatementInfo& operator=(const OgStatementInfo& other);
    ~OgStatementInfo();

    std::uint32_t AddStep(std::uint32_t offset, const OgStatementStep& step);
    void AddSuccessor(std::uint32_t index, std::uint32_t successor);
    void AddExit(std::uint32_t index);

    std::uint32_t StepCount() const;
    std::uint32_t OffsetAt(std::uint32_t index) const;
    OgStatementStep StepAt(std::uint32_t index) const;
    const OgStatementStep& StepRef(std::uint32_t index) const;
    std::uint32_t CodeSize() const;
    std::uint32_t CodeFactor() const;
    const dbginfo::PaSymbol* Function() const;
    bool IsInlined() const;
    bool IsPrimary() const;
    bool IsChanged() const;
    std::int32_t Overlay() const;
    DiSourceRange SourceExtent() const;

    // The last step whose offset is not above `offset` (the first step for an offset before it).
    std::uint32_t StepIndexAt(std::uint32_t offset) const;
    // StepIndexAt, moved back over steps that are not statement-like.
    std::uint32_t StatementIndexAt(std::uint32_t offset) const;
    bool IsExit(std::uint32_t index) const;
    // The explicit successors of a step, in insertion order.
    std::vector<std::uint32_t> Successors(std::uint32_t index) const;
    bool FallsThrough(std::uint32_t index) const;
    // The steps, ascending, whose indexed ranges contain the position.
    std::set<std::uint32_t> StepsCovering(const DiSourcePosition& position) const;
    // Replaces the gate label of every overlay gate by the resolver's answer for it.
    void ResolveOverlayGates(const std::function<TvLabel(const TvLabel&)>& resolver);

    // Statement-like kinds (1, 3, 4, 11) answer true; calls, returns and gates false; the kinds
    // 0 and 2 and codes above 12 are an internal error.
    static bool IsStatement(const OgStatementStep& step);

private:
    struct Data;
    std::unique_ptr<Data> data_;
};
