/*
 * Counts calls and measures cycles per function with breakpoints: lasting ones at function entries
 * and counted ones at return addresses. In timing mode a hit first books the cycles since the last
 * event, to the top of the call stack as flat time and to the functions on the stack as
 * accumulated time, and only then changes the stack. Enable sets the entry breakpoints, sizes the
 * table and rebuilds the stack from the target's frames. Store, table and stack share one function
 * index, which must mean the same function in all three.
 */
#include "debugger/plugins/profiling/PrProfiling.h"

#include <algorithm>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/plugins/profiling/PrTexts.h"

namespace {

constexpr std::int32_t kCodeBreakpoint = 1;

std::unique_ptr<PrBreakpointStore>& StoreHolder() {
    static std::unique_ptr<PrBreakpointStore> store;
    return store;
}

std::unique_ptr<PrProfilingState>& StateHolder() {
    static std::unique_ptr<PrProfilingState> state;
    return state;
}

std::function<void(const std::string&)>& ErrorSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

std::function<void()>& CallsOnlyHandler() {
    static std::function<void()> handler;
    return handler;
}

std::uint64_t Now() {
    std::uint64_t cycles = 0;
    DkGetCycleCounter(cycles);
    return cycles;
}

// Books the cycles since the last event to every function on the stack, once each however
// deep it recurses: a direct recursion's entry is credited through its older entry.
void BookAccumulated(std::uint64_t now) {
    PrIndexManager& stack = PrIndexManager::Instance();
    const std::vector<PrCallEntry>& entries = stack.Entries();
    // A single entry is just the root. With root, main, f, f on the stack and 50 cycles elapsed,
    // main and f get 50 each and the second f adds nothing.
    if (entries.size() < 2) return;
    const std::uint64_t elapsed = now - stack.LastTime();
    PrInfoTable& table = PrInfoTable::Instance();
    std::vector<int> met;
    for (size_t i = 1; i < entries.size(); ++i) {
        const PrCallEntry& entry = entries[i];
        if (std::find(met.begin(), met.end(), entry.callee) != met.end()) continue;
        met.push_back(entry.callee);
        if (entry.callee != entry.caller || entry.outside || entry.main) table.AddAccumulated(entry.callee, elapsed);
    }
}

void BookFlat(std::uint64_t now) {
    PrIndexManager& stack = PrIndexManager::Instance();
    if (stack.IsEmpty()) return;
    // The top entry's cell belongs to one pair of callee and caller, so flat time is kept apart by
    // caller. This must run before the stack or its last time changes.
    if (PrCallCell* cell = PrInfoTable::Instance().Cell(stack.Top())) cell->AddTime(now - stack.LastTime());
}

// A return breakpoint at `at` for function `index`, set and counted; false when the target
// refuses it.
bool ProvideReturn(const DcLocation& at, int index) {
    PrBreakpointStore& store = PrBreakpointStore::Instance();
    // Calls that return to the same address share one breakpoint. Its references count the stack
    // entries waiting there, so that it is removed only with the last of them.
    if (PrReturnBreakpoint* existing = store.FindReturnAt(at)) {
        if (!existing->IsSet() && existing->Set() != 0) return false;
        ++existing->references;
        return true;
    }
    auto breakpoint = std::make_unique<PrReturnBreakpoint>(index);
    if (breakpoint->SetLocation(at) != 0 || breakpoint->SetKind(kCodeBreakpoint) != 0 || breakpoint->Set() != 0)
        return false;
    breakpoint->references = 1;
    store.AddReturn(std::move(breakpoint));
    return true;
}

void RemoveReturns() {
    PrBreakpointStore& store = PrBreakpointStore::Instance();
    // The objects stay in the store, unset and with no references, where ProvideReturn can find
    // and set them again.
    for (size_t i = 0; i < store.ReturnCount(); ++i) {
        store.Return(i).Remove();
        store.Return(i).references = 0;
    }
}

}  // namespace

// ---- the table ----

PrInfoTable& PrInfoTable::Instance() {
    static PrInfoTable table;
    return table;
}

// Rows are callees and columns are callers, so both must grow: adding 1 function to 2 widens the
// two old rows to 3 cells and appends a third row. Existing counts keep their place.
int PrInfoTable::AddFunctions(int n) {
    const int total = count_ + n;
    for (auto& row : matrix_) row.resize(total);
    for (int i = 0; i < n; ++i) matrix_.emplace_back(total);
    outside_.resize(total);
    accumulated_.resize(total, 0);
    names_.resize(total);
    count_ = total;
    return static_cast<int>(matrix_.size());
}

PrCallCell* PrInfoTable::Cell(const PrCallEntry& key) {
    if (key.root) return &root_;
    // An outside entry carries the called function as its own caller, so the caller is the right
    // index here. An index out of range gives nullptr, which callers must test.
    if (key.outside) return key.caller >= 0 && key.caller < count_ ? &outside_[key.caller] : nullptr;
    if (key.callee < 0 || key.callee >= count_ || key.caller < 0 || key.caller >= count_) return nullptr;
    return &matrix_[key.callee][key.caller];
}

// Sets only times and counts to zero; names, marks and the selection survive.
void PrInfoTable::Clear() {
    root_.time = root_.count = 0;
    for (auto& row : matrix_)
        for (PrCallCell& cell : row) cell.time = cell.count = 0;
    for (PrCallCell& cell : outside_) cell.time = cell.count = 0;
    std::fill(accumulated_.begin(), accumulated_.end(), 0);
}

void PrInfoTable::FillRow(PrFunctionRow& row) const {
    const std::uint64_t now = Now();
    // The base is the whole cycle counter, not the sum of the rows: 250 cycles at a counter of
    // 1000 give 25. At 0 the division is avoided.
    const auto percent = [now](std::uint64_t value) { return now == 0 ? 0.0 : static_cast<double>(value) / now * 100; };
    if (row.key.root) {
        row.name = kPrRootName;
        row.calls = root_.count;
        row.flatTime = row.accumulatedTime = root_.time;
        row.mark = false;
    } else {
        const int f = row.key.callee;
        if (f < 0 || f >= count_) return;
        // Calls and flat time are summed over the callers: 2 calls from outside and 3 from main
        // make 5.
        row.calls = outside_[f].count;
        row.flatTime = outside_[f].time;
        for (int i = 0; i < count_; ++i) {
            row.calls += matrix_[f][i].count;
            row.flatTime += matrix_[f][i].time;
        }
        const int at = row.key.caller >= 0 && row.key.caller < count_ ? row.key.caller : f;
        row.accumulatedTime = accumulated_[at];
        row.mark = outside_[at].mark;
        row.name = names_[f];
    }
    row.flatPercent = percent(row.flatTime);
    row.accumulatedPercent = percent(row.accumulatedTime);
}

void PrInfoTable::SetSelection(const PrCallEntry& key) {
    selection_ = key;
    selected_ = true;
    GeEvent<PrInfoTableEvent>::Notify(PrInfoTableEvent{2});
}

bool PrInfoTable::GetSelection(PrFunctionRow& row) const {
    if (!selected_) return false;
    row.key = selection_;
    FillRow(row);
    return true;
}

// Names and the selection go too. The assignment keeps the same object, so references obtained
// from Instance stay valid.
void PrInfoTable::Reset() { *this = PrInfoTable(); }

// ---- the call stack ----

PrIndexManager& PrIndexManager::Instance() {
    static PrIndexManager manager;
    return manager;
}

void PrIndexManager::Pop() {
    // Popping an empty stack means that it no longer matches the target's calls, so profiling ends
    // as failed.
    if (stack_.empty()) {
        PrProfilingState::Instance().Fail(kPrStackUnderflow);
        return;
    }
    stack_.pop_back();
}

void PrIndexManager::Reset() {
    stack_.clear();
    // Flat time goes to this entry while no function is on the stack above it.
    PrCallEntry root;
    root.root = true;
    stack_.push_back(root);
    last_ = 0;
}

// Walks from the innermost frame outwards and pushes in reverse, so that the innermost ends on
// top. The entries are replaced only after the walk has succeeded; a refused breakpoint gives
// status 3.
bool PrIndexManager::Rebuild(int& status) {
    last_ = Now();
    struct Frame {
        int index;
        DcLocation returns;
    };
    std::vector<Frame> frames;  // innermost first
    const bool timing = PrProfilingState::Instance().IsTiming();
    PrBreakpointStore& store = PrBreakpointStore::Instance();
    bool first = true;
    for (DkContext frame = DkContext::GetGlobalContext(); frame.GetHandle(); frame = frame.GetCallerContext()) {
        DcLocation at;
        if (frame.GetLocation(at) != 0) {
            first = false;
            continue;
        }
        const DkFunctionSymbol function = frame.GetFunction();
        if (function.GetHandle()) {
            const std::string name = function.GetName();
            PrFunctionCallBreakpoint* entry = store.FindByName(name);
            if (entry == nullptr) {
                first = false;
                continue;  // a function that is not profiled
            }
            // A calling frame's location is where the frame inside it returns to, so it completes
            // the entry collected before.
            if (!frames.empty()) frames.back().returns = at;
            frames.push_back(Frame{entry->Index(), at});
            if (timing) {
                if (PrReturnBreakpoint* existing = store.FindReturnAt(at)) {
                    existing->Set();
                    ++existing->references;
                } else if (!first) {
                    // Not for the innermost frame, whose location is where the target stands and
                    // no return address. The index names the function returned into, which
                    // PrReturnBreakpoint::Execute compares with an entry's caller.
                    auto breakpoint = std::make_unique<PrReturnBreakpoint>(entry->Index());
                    if (breakpoint->SetLocation(at) != 0 || breakpoint->SetKind(kCodeBreakpoint) != 0 ||
                        breakpoint->Set() != 0) {
                        status = 3;
                        return false;
                    }
                    breakpoint->references = 1;
                    store.AddReturn(std::move(breakpoint));
                }
            }
            if (name == "main") {
                // The walk ends at main, so the address main returns to must be fetched here from
                // its caller's frame.
                DcLocation outer;
                const DkContext caller = frame.GetCallerContext();
                if (timing && caller.GetHandle() && caller.GetLocation(outer) == 0) {
                    if (!ProvideReturn(outer, entry->Index())) {
                        status = 3;
                        return false;
                    }
                    frames.back().returns = outer;
                }
                break;
            }
        } else if (timing) {
            if (PrReturnBreakpoint* existing = store.FindReturnAt(at)) {
                frames.push_back(Frame{existing->Index(), at});
                existing->Set();
                ++existing->references;
            }
        }
        first = false;
    }
    Reset();
    // Read again because Reset sets it to 0, which would charge the next booking with every cycle
    // since the counter's start.
    last_ = Now();
    for (size_t n = frames.size(); n-- > 0;) {
        PrCallEntry entry;
        entry.returnAddress = frames[n].returns.GetAddress();
        entry.callee = frames[n].index;
        // Frames f (2) and main (0) become root, main with caller 0, then f with caller 0. The
        // outermost frame stands as its own caller, and its flags keep BookAccumulated from taking
        // it for a direct recursion.
        if (n + 1 == frames.size()) {
            entry.caller = entry.callee;
            entry.outside = entry.main = true;
        } else {
            entry.caller = frames[n + 1].index;
        }
        stack_.push_back(entry);
    }
    status = 0;
    return true;
}

bool PrIndexManager::ClearAndRebuild(int& status) {
    stack_.clear();
    return Rebuild(status);
}

// ---- the breakpoints ----

int PrFunctionCallBreakpoint::Execute() {
    PrProfilingState& state = PrProfilingState::Instance();
    PrIndexManager& stack = PrIndexManager::Instance();
    PrInfoTable& table = PrInfoTable::Instance();
    PrBreakpointStore& store = PrBreakpointStore::Instance();
    const std::uint64_t now = Now();
    const bool timing = state.IsTiming();
    if (timing) BookFlat(now);
    if (name_ != "main" && timing) BookAccumulated(now);
    stack.SetLastTime(now);

    const DkContext global = DkContext::GetGlobalContext();
    DcLocation here;
    global.GetLocation(here);
    // Calls whose return went unseen because the next call starts right where they return.
    while (!stack.IsEmpty() && stack.Top().returnAddress == here.GetAddress()) {
        // Each pass drops one entry and one reference, as several calls can end at this address.
        // Without a set breakpoint here the match does not count as a return.
        PrReturnBreakpoint* back = store.FindReturnAt(here);
        if (back == nullptr || !back->IsSet()) break;
        stack.Pop();
        if (--back->references <= 0) back->Remove();
    }

    const DkContext caller = global.GetCallerContext();
    if (!caller.GetHandle()) return 0;
    DcLocation returns;
    caller.GetLocation(returns);
    const DkFunctionSymbol function = caller.GetFunction();
    PrCallEntry entry;
    entry.returnAddress = returns.GetAddress();
    entry.callee = index_;
    if (function.GetHandle()) {
        const std::string callerName = function.GetName();
        PrFunctionCallBreakpoint* callerEntry = store.FindByName(callerName);
        if (callerEntry == nullptr) return 0;  // the caller is not profiled
        entry.caller = callerEntry->Index();
        entry.main = callerName == "main";
        // Calls are counted in either mode; only timing needs the stack and a return breakpoint.
        if (PrCallCell* cell = table.Cell(entry)) cell->AddCall();
        if (timing) {
            stack.Push(entry);
            if (!ProvideReturn(returns, entry.caller)) state.Fail(kPrReturnRefused);
        }
        return 0;
    }
    // The caller has no function symbol, so the function stands as its own caller. main is still
    // pushed when timing; another function gets only a count and a mark, and its cycles go to
    // whatever is on top of the stack.
    entry.caller = index_;
    entry.outside = true;
    if (name_ == "main") {
        entry.main = true;
        if (PrCallCell* cell = table.Cell(entry)) cell->AddCall();
        if (timing) {
            stack.Push(entry);
            if (PrReturnBreakpoint* existing = store.FindReturnAt(returns)) {
                if (!existing->IsSet()) existing->Set();
                ++existing->references;
            } else if (!ProvideReturn(returns, index_)) {
                state.Fail(kPrReturnRefused);
            }
        }
        return 0;
    }
    PrCallCell& outside = table.Outside(index_);
    outside.AddCall();
    outside.mark = true;
    return 0;
}

int PrReturnBreakpoint::Execute() {
    PrIndexManager& stack = PrIndexManager::Instance();
    const std::uint64_t now = Now();
    BookFlat(now);
    BookAccumulated(now);

    DcLocation here;
    DkContext::GetGlobalContext().GetLocation(here);
    std::vector<PrCallEntry>& entries = stack.Entries();
    int removed = 0;
    if (!entries.empty()) {
        const bool recursive = entries.back().callee == entries.back().caller;
        // From the newest entry down, never the oldest (the root).
        for (size_t i = entries.size(); i-- > 1;) {
            const PrCallEntry& entry = entries[i];
            // Stops at the first entry not called from index_. If f (1) was called by main (0) and
            // recursed twice through one call site, the return into f takes both recursive entries
            // at once and stops at the one with caller 0.
            if (entry.caller != index_ || (!recursive && entry.callee == entry.caller)) break;
            if (entry.returnAddress == here.GetAddress()) {
                // Going downwards, an erase moves only entries already visited, so the lower
                // indexes stay right.
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
                ++removed;
            }
        }
    }
    if (removed == 0) stack.Pop();
    stack.SetLastTime(now);
    // One reference for each entry taken: two erased entries bring 2 down to 0, and the breakpoint
    // goes. A plain Pop counts as one.
    references -= removed == 0 ? 1 : removed;
    if (references <= 0) Remove();
    return 0;
}

// ---- the store ----

PrBreakpointStore& PrBreakpointStore::Instance() {
    std::unique_ptr<PrBreakpointStore>& store = StoreHolder();
    if (!store) store = std::make_unique<PrBreakpointStore>();
    return *store;
}

void PrBreakpointStore::Destroy() { StoreHolder().reset(); }

PrFunctionCallBreakpoint* PrBreakpointStore::FindByName(const std::string& name) const {
    for (const auto& entry : entries_)
        if (entry->Name() == name) return entry.get();
    return nullptr;
}

PrReturnBreakpoint* PrBreakpointStore::FindReturnAt(const DcLocation& location) const {
    for (const auto& back : returns_)
        if (back->GetLocation() == location) return back.get();
    return nullptr;
}

void PrBreakpointStore::RemoveAll() {
    for (auto& entry : entries_) entry->Remove();
    for (auto& back : returns_) back->Remove();
}

// ---- the state ----

PrProfilingState& PrProfilingState::Instance() {
    std::unique_ptr<PrProfilingState>& state = StateHolder();
    if (!state) state = std::make_unique<PrProfilingState>();
    return *state;
}

void PrProfilingState::Destroy() { StateHolder().reset(); }

void PrProfilingState::SetErrorSink(std::function<void(const std::string&)> sink) { ErrorSink() = std::move(sink); }
void PrProfilingState::SetCallsOnlyHandler(std::function<void()> handler) { CallsOnlyHandler() = std::move(handler); }

int PrProfilingState::Enable() {
    if (state_ == kTiming) return kTiming;
    state_ = kTiming;
    if (!DkIsBreakKindSupported(kCodeBreakpoint)) {
        DkLogError(kPrNoCodeBreakpoints);
        state_ = kNoCodeBreakpoints;
        return state_;
    }
    // At this frequency times are given up but the work goes on: the entry breakpoints are still
    // set below, so calls are counted.
    if (DkGetClockFrequency() == 1) {
        state_ = kCallsOnly;
        if (CallsOnlyHandler()) CallsOnlyHandler()();
        DkLogWarning(kPrCallsOnly);
    }
    PrIndexManager::Instance().Reset();
    PrBreakpointStore& store = PrBreakpointStore::Instance();
    if (!enumerated_) {
        std::vector<DkFunctionSymbol> symbols;
        DkGetFunctionSymbols(symbols);
        std::vector<std::pair<int, std::string>> named;
        int next = 0;
        for (const DkFunctionSymbol& symbol : symbols) {
            DcLocation at;
            // A function without a location takes no number. With a, b and c where b has none, a
            // gets 0 and c gets 1, matching the table's rows.
            if (!symbol.GetLocation(at)) continue;
            auto breakpoint = std::make_unique<PrFunctionCallBreakpoint>(symbol.GetName(), next);
            const bool set =
                breakpoint->SetLocation(at) == 0 && breakpoint->SetKind(kCodeBreakpoint) == 0 && breakpoint->Set() == 0;
            // Handed over before the result is checked, so a refused breakpoint goes with the
            // store in Destroy. As enumerated_ is still false then, the next Enable enumerates
            // afresh.
            store.AddEntry(std::move(breakpoint));
            if (!set) {
                DkLogError(kPrBreakpointsRefused);
                PrBreakpointStore::Destroy();
                state_ = kEntryRefused;
                return state_;
            }
            named.emplace_back(next++, symbol.GetName());
        }
        // The breakpoints number their functions from 0: a table left from an earlier
        // enumeration (before the store was destroyed) is made again, or its rows would be
        // appended behind the old ones and the counts land on the wrong functions.
        PrInfoTable& table = PrInfoTable::Instance();
        table.Reset();
        table.AddFunctions(next);
        for (const auto& [index, name] : named) table.SetName(index, name);
        enumerated_ = true;
    } else {
        // The table is left alone here, so the counts go on from where they stood.
        for (size_t i = 0; i < store.EntryCount(); ++i) {
            if (store.Entry(i).Set() != 0) {
                DkLogError(kPrBreakpointsRefused);
                PrBreakpointStore::Destroy();
                state_ = kEntryRefused;
                return state_;
            }
        }
    }
    int status = 0;
    if (PrIndexManager::Instance().Rebuild(status)) {
        DkLogMessage(kPrEnabled);
        return state_;
    }
    DkLogError(kPrBreakpointsRefused);
    PrBreakpointStore::Instance().RemoveAll();
    state_ = kDisabled;
    return status;
}

// Gives false when no functions were enumerated. Otherwise the breakpoints leave the target but
// stay in the store for the next Enable.
bool PrProfilingState::Disable() {
    if (!enumerated_) return false;
    PrBreakpointStore& store = PrBreakpointStore::Instance();
    for (size_t i = 0; i < store.EntryCount(); ++i) store.Entry(i).Remove();
    RemoveReturns();
    PrIndexManager::Instance().ClearAll();
    state_ = kDisabled;
    DkLogMessage(kPrDisabled);
    return true;
}

void PrProfilingState::Clear(bool resetStack) {
    if (!enumerated_) return;
    PrInfoTable::Instance().Clear();
    if (!IsActive()) return;
    // Brings the references to 0 first, because the rebuild counts them again from the frames.
    RemoveReturns();
    int status = 0;
    PrIndexManager::Instance().ClearAndRebuild(status);
    if (resetStack) PrIndexManager::Instance().Reset();
}

void PrProfilingState::Fail(const std::string& text) {
    // Takes the breakpoints off the target but keeps the objects: this can be reached from inside
    // a breakpoint's Execute, which goes on using its own members afterwards.
    PrBreakpointStore::Instance().RemoveAll();
    if (ErrorSink())
        ErrorSink()(text);
    else
        DkLogError(text.c_str());
    state_ = kFailed;
}
