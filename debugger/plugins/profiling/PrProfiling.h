#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkBreakpoint.h"

// Profiling without help from the program: a non-stopping code breakpoint at the first
// location of every function and, while a call is under way, one where it returns. Each
// breakpoint's action reads the target's cycle counter, books the cycles since the previous
// event to the newest entry of a model of the program's call stack, and counts calls per
// caller. The actions run on the kernel's execution thread while the target runs; everything
// else on the GUI thread while it is stopped, so the two never use the data at once.

// One entry of the modelled call stack.
struct PrCallEntry {
    std::uint64_t returnAddress = 0;
    int callee = -1;
    int caller = -1;
    bool root = false;
    bool outside = false;  // entered from code without a function symbol
    bool main = false;     // main entered from outside, or called by main
};

struct PrCallCell {
    std::uint64_t time = 0;
    std::uint64_t count = 0;
    bool mark = false;  // called from outside at least once
    void AddTime(std::uint64_t cycles) { time += cycles; }
    void AddCall() { ++count; }
};

// What one row of the Profiling window shows.
struct PrFunctionRow {
    std::string name;
    PrCallEntry key;
    std::uint64_t calls = 0;
    std::uint64_t flatTime = 0;
    std::uint64_t accumulatedTime = 0;
    bool mark = false;
    double flatPercent = 0;
    double accumulatedPercent = 0;
};

// Raised when the table's contents or selection change: 2 is a new selection.
struct PrInfoTableEvent {
    int code;
};

class PrInfoTable {
public:
    static PrInfoTable& Instance();

    int AddFunctions(int n);
    int FunctionCount() const { return count_; }
    void SetName(int index, const std::string& name) { names_[index] = name; }
    const std::string& GetName(int index) const { return names_[index]; }
    // The cell a key selects, null for a key that selects none.
    PrCallCell* Cell(const PrCallEntry& key);
    void AddAccumulated(int index, std::uint64_t cycles) { accumulated_[index] += cycles; }
    std::uint64_t GetOutsideCount(int index) const { return outside_[index].count; }
    PrCallCell& Outside(int index) { return outside_[index]; }
    // The calls of `callee` made by `caller`.
    const PrCallCell& MatrixCell(int callee, int caller) const { return matrix_[callee][caller]; }
    void Clear();
    void FillRow(PrFunctionRow& row) const;
    void SetSelection(const PrCallEntry& key);
    bool GetSelection(PrFunctionRow& row) const;
    // Back to no functions (between tests, and when the library unloads).
    void Reset();

private:
    std::vector<std::vector<PrCallCell>> matrix_;
    std::vector<PrCallCell> outside_;
    std::vector<std::uint64_t> accumulated_;
    std::vector<std::string> names_;
    PrCallCell root_;
    int count_ = 0;
    PrCallEntry selection_;
    bool selected_ = false;
};

class PrIndexManager {
public:
    static PrIndexManager& Instance();
    PrCallEntry Top() const { return stack_.back(); }
    void Push(const PrCallEntry& entry) { stack_.push_back(entry); }
    void Pop();
    bool IsEmpty() const { return stack_.empty(); }
    size_t Size() const { return stack_.size(); }
    const std::vector<PrCallEntry>& Entries() const { return stack_; }
    std::vector<PrCallEntry>& Entries() { return stack_; }
    std::uint64_t LastTime() const { return last_; }
    void SetLastTime(std::uint64_t cycles) { last_ = cycles; }
    void Reset();
    void ClearAll() { stack_.clear(); }
    // The stack of the frames the target is stopped in; false with status 3 when a return
    // breakpoint is refused.
    bool Rebuild(int& status);
    bool ClearAndRebuild(int& status);

private:
    std::vector<PrCallEntry> stack_;  // oldest first
    std::uint64_t last_ = 0;
};

class PrBreakpoint : public DkBreakpoint {};

class PrFunctionCallBreakpoint : public PrBreakpoint {
public:
    PrFunctionCallBreakpoint(std::string name, int index) : name_(std::move(name)), index_(index) {}
    int Execute() override;
    const std::string& Name() const { return name_; }
    int Index() const { return index_; }

private:
    std::string name_;
    int index_;
};

class PrReturnBreakpoint : public PrBreakpoint {
public:
    explicit PrReturnBreakpoint(int index) : index_(index) {}
    int Execute() override;
    int Index() const { return index_; }
    int references = 0;  // the stack entries that return here

private:
    int index_;
};

class PrBreakpointStore {
public:
    static PrBreakpointStore& Instance();
    static void Destroy();
    PrFunctionCallBreakpoint* FindByName(const std::string& name) const;
    PrReturnBreakpoint* FindReturnAt(const DcLocation& location) const;
    void AddEntry(std::unique_ptr<PrFunctionCallBreakpoint> breakpoint) { entries_.push_back(std::move(breakpoint)); }
    void AddReturn(std::unique_ptr<PrReturnBreakpoint> breakpoint) { returns_.push_back(std::move(breakpoint)); }
    size_t EntryCount() const { return entries_.size(); }
    size_t ReturnCount() const { return returns_.size(); }
    PrFunctionCallBreakpoint& Entry(size_t i) { return *entries_[i]; }
    PrReturnBreakpoint& Return(size_t i) { return *returns_[i]; }
    void RemoveAll();

private:
    std::vector<std::unique_ptr<PrFunctionCallBreakpoint>> entries_;
    std::vector<std::unique_ptr<PrReturnBreakpoint>> returns_;
};

class PrProfilingState {
public:
    enum Code {
        kNever = -1,
        kTiming = 0,
        kDisabled = 1,
        kNoCodeBreakpoints = 2,
        kEntryRefused = 3,
        kCallsOnly = 5,
        kFailed = 6,
    };
    static PrProfilingState& Instance();
    static void Destroy();

    int Enable();
    bool Disable();
    void Clear(bool resetStack);
    void Fail(const std::string& text);

    int State() const { return state_; }
    bool IsTiming() const { return state_ == kTiming; }
    bool IsActive() const { return state_ == kTiming || state_ == kCallsOnly; }
    bool IsEnumerated() const { return enumerated_; }

    // Where a failure's text goes: the Profiling window while it exists, else the debug log.
    static void SetErrorSink(std::function<void(const std::string&)> sink);
    // Told when the target counts no time (the window then drops its time columns).
    static void SetCallsOnlyHandler(std::function<void()> handler);

private:
    bool enumerated_ = false;
    std::atomic<int> state_{kNever};  // read by the actions on the kernel thread, set by a failure there
};
