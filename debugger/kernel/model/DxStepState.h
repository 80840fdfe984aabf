#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"
#include "ToolUtil/general/GeRcObjectShare.h"
#include "debugger/kernel/model/DuStatement.h"

class DuContext;

// The step state of a context: the statement analysis of its frame, computed on demand under
// the state's own lock and kept until it is marked stale, and the stack of statements that the
// step algorithms keep. Contexts that are copies of each other share one step state.
//
// The analysis itself is the kernel's step algorithm; the kernel installs it with
// DxStepState::SetAnalyzer. Without one, the analysis finds nothing (kind 0).
class DxStepState : public GeRcObjectShare {
public:
    struct Analysis {
        int kind = 0;  // 0 none, 1 or 2
        std::vector<DiSourceRange> ranges;
        DuStatementPtr primary;
        DuStatementPtr statement;
        DuStatementLocationPtr location;
    };
    using Analyzer = void (*)(const DuContext& context, Analysis& analysis);

    static Analyzer SetAnalyzer(Analyzer analyzer);

    // Copies the analysis of the context's frame (computing it first when stale).
    void CollectAnalysis(const DuContext& context, Analysis& out);
    void Invalidate();
    bool IsStale();
    // Takes an analysis made elsewhere (a step that decides which statement is current) as the
    // context's until it next goes stale.
    void Assign(const Analysis& analysis);

    void Push(const DuStatementPtr& statement);
    DuStatementPtr Top();
    void Pop();
    bool HasSteps();
    void Clear();

private:
    std::recursive_mutex lock_;
    Analysis analysis_;
    bool stale_ = true;
    std::vector<DuStatementPtr> steps_;
};
