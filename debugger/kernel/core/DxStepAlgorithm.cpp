/*
 * Decides, one stop at a time, how a source or instruction step goes on. Next answers that the
 * step is done, that one instruction is to be executed, or that the program is to run to the
 * places GetLocations lists; OnStep or OnLocationReached then takes in the outcome and sets the
 * state the following Next works from. The source-level steps follow the links between statements
 * and fall back to walking the instruction flow where there are none. They share the context's
 * step state, which SetStatement overwrites, and its stack of inlined calls entered. The factories
 * near the end pick the algorithm.
 */
#include "debugger/kernel/core/DxStepAlgorithm.h"

#include <deque>
#include <set>

#include "debugger/kernel/core/KrModelBridge.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuFunctionSymbol.h"
#include "debugger/kernel/model/DuSourceLocation.h"
#include "debugger/kernel/model/DuSourceResolver.h"
#include "debugger/kernel/model/DuStatement.h"

namespace {

// Statement kinds of the debug-information model.
enum Kind : std::int32_t {
    kStatement = 1,
    kSubStatement = 2,
    kFuncBegin = 3,
    kContinuation = 4,
    kDirectCall = 5,
    kIndirectCall = 6,
    kInlinedCall = 7,
    kVirtualCall = 8,
    kPmfCall = 9,
    kReturn = 10,
    kAssembly = 11,
    kSourceOverlay = 12,
};

// A range test, so the call kinds must stay consecutive, 5 to 9.
bool IsCallKind(std::int32_t kind) { return kind >= kDirectCall && kind <= kPmfCall; }
bool IsKnownKind(std::int32_t kind) { return kind >= kStatement && kind <= kSourceOverlay; }
// Kinds 3, 4, 10 and 12. A step that reaches one of these looks for a leading statement at the
// same location to stop at, and usually goes on when there is none.
bool OpensOrEnds(std::int32_t kind) {
    return kind == kFuncBegin || kind == kContinuation || kind == kReturn || kind == kSourceOverlay;
}

// Chains of linked statements come from files; a chain longer than this is a loop.
constexpr int kMaxLinkDepth = 64;
// Instruction visits one exploration may make.
constexpr int kExploreBudget = 100;

// Null for a null statement or one without a function; callers compare the results by pointer.
const dbginfo::PaSymbol* FrameOf(const DuStatementPtr& s) { return s ? s->FunctionSymbol() : nullptr; }

// Empty for a null statement as well as for one without source, so an empty result must not be
// taken as a match.
std::vector<DiSourceRange> RangesOf(const DuStatementPtr& s) {
    std::vector<DiSourceRange> ranges;
    if (s) s->StepInfo(ranges);
    return ranges;
}

// Among the statements that start where `s` starts: the first full or assembly statement, else
// the last sub-statement or call.
DuStatementPtr LeadingStatement(const DuStatementPtr& s) {
    if (!s) return {};
    std::vector<DuStatementPtr> here;
    // A failed look-up counts as no leading statement, and callers then keep the statement they
    // have.
    if (StatementsStartingAt(s->Location(), here) != 0) return {};
    for (const DuStatementPtr& q : here)
        if (q->Kind() == kStatement || q->Kind() == kAssembly) return q;
    // The earlier loop takes the first hit, this one the last. Kinds 2, 5, 1 at one location give
    // the 1; kinds 2, 5, 3 give the 5; a lone 3 gives nothing.
    DuStatementPtr last;
    for (const DuStatementPtr& q : here)
        if (q->Kind() == kSubStatement || IsCallKind(q->Kind())) last = q;
    return last;
}

// The call or full statement that a statement of kind 1 or 2 belongs to, through chains of
// single links within one function; `s` itself when the chain leads nowhere.
DuStatementPtr EnclosingStatement(const DuStatementPtr& s) {
    // Needs a non-null `s`. The walk returns either a call or `s` itself: another full statement
    // on the way is only passed through.
    std::vector<DuStatementPtr> list;
    s->Successors(list);
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        // No link, or a choice of several, leaves the owner undecided, so the statement stands for
        // itself.
        if (list.size() != 1) return s;
        // Held by value, because `list` is handed to Successors further down while `l` is still in
        // use.
        const DuStatementPtr l = list.front();
        if (FrameOf(l) != FrameOf(s)) return s;
        const std::int32_t kind = l->Kind();
        if (IsCallKind(kind)) return l;
        if (kind == kStatement && l == s) return s;
        if (kind == kStatement || kind == kSubStatement) {
            l->Successors(list);
        } else if (kind == kSourceOverlay) {
            // An overlay is passed by going on from the links of the statement it stands for; the
            // function of those links is checked on the next round.
            DcLocation ignored;
            const DuStatementPtr target = l->Target(ignored);
            if (!target) return s;
            target->Successors(list);
        } else {
            return s;
        }
    }
    // Reached after 64 links without a decision, which a ring of statements that never comes back
    // to `s` would cause.
    return s;
}

// The analysis of a context as if the program were at statement `s` (null: at no statement).
void AnalyseStatement(const DuStatementPtr& s, DxStepState::Analysis& a) {
    // Starts from an empty analysis, so nothing of an earlier statement remains. The resulting
    // kind is 0 without source ranges, 1 when the ranges are those of a statement standing alone,
    // and 2 when they come from an enclosing statement, a call or assembly.
    a = DxStepState::Analysis();
    a.primary = s;
    if (!s) return;
    a.location = s->StatementLocation();
    const std::int32_t kind = s->Kind();
    if (kind == kStatement || kind == kSubStatement) {
        // The enclosing statement is recorded even if it has no ranges and those of `s` have to
        // serve. A sub-statement of a call thus gets the call's ranges and kind 2, and its own
        // with kind 1 only when the call has none.
        a.statement = EnclosingStatement(s);
        a.ranges = RangesOf(a.statement);
        if (!a.ranges.empty()) {
            a.kind = 2;
            return;
        }
        a.ranges = RangesOf(s);
        a.kind = a.ranges.empty() ? 0 : 1;
        return;
    }
    if (OpensOrEnds(kind)) {
        // Only the primary statement is set here, not `statement`: these kinds mark a place in a
        // function and are not a statement to be at.
        a.ranges = RangesOf(s);
        a.kind = a.ranges.empty() ? 0 : 1;
        return;
    }
    // Calls and assembly, and also kinds outside the enumeration, stand for themselves.
    a.statement = s;
    a.ranges = RangesOf(s);
    a.kind = a.ranges.empty() ? 0 : 2;
}

// The analysis installed in every step state: the statement at the context's location.
void AnalyseContext(const DuContext& context, DxStepState::Analysis& a) {
    a = DxStepState::Analysis();
    DcLocation at;
    // Without a location, or without a statement starting exactly there, the analysis stays empty;
    // the algorithms take that as code to be explored by instruction.
    if (context.GetLocation(at) != 0) return;
    std::vector<DuStatementPtr> found;
    if (StatementsStartingAt(at, found) != 0 || found.empty()) return;
    const DuStatementPtr& first = found.front();
    // A single candidate in an unwound frame is taken as it is, without a second look-up.
    if (found.size() == 1 && context.IsUnwound()) {
        AnalyseStatement(first, a);
        return;
    }
    // Several statements can start at one address. A full or assembly statement wins, and the
    // first one found is used when none qualifies, for example when only a function begin is
    // there.
    const DuStatementPtr lead = LeadingStatement(first);
    AnalyseStatement(lead ? lead : first, a);
}

// The function-skip test: a statement whose function is marked for passing over is not a place
// where a step without the flag stops.
bool PassedOver(const DuStatementPtr& s) {
    // A statement without a function is never passed over.
    const dbginfo::PaSymbol* function = FrameOf(s);
    return function && DuFunctionSkipTest(*function);
}

// True for instruction kinds 3 to 5, with the address to go on from when the call is run over in
// `after`. On false, `after` is left as it was.
bool IsCall(const DuContext& context, const DcLocation& at, DcLocation& after) {
    DxInstruction instruction;
    if (!DxAnalyseInstruction(context, at, instruction)) return false;
    if (instruction.kind < 3 || instruction.kind > 5) return false;
    after = instruction.a;
    return true;
}

// The algorithms of the source-level steps: they run to statements the debug information
// links, and explore the instruction flow where it does not reach.
class DxSrcStepAlgorithm : public DxStepAlgorithm {
public:
    // The starting function is taken once, from the context as it is at construction, so that
    // LeftFrame can compare every later stop with it. It is null when the step begins outside
    // known statements.
    DxSrcStepAlgorithm(const DuContext& context, bool flag)
        : DxStepAlgorithm(context), flag_(flag), frame_(FrameOf(context.GetPrimaryStatement())) {}

    // Fills `out` and `reachable_` side by side, because OnLocationReached gets only an index into
    // `out`. Null targets are left out of both, which keeps the positions equal.
    void GetLocations(std::vector<DcLocation>& out) override {
        out.clear();
        reachable_.clear();
        // Explored addresses have no statements to go with them. `reachable_` stays empty, and the
        // source steps send such a stop to OnStep, which looks at the context afresh.
        if (explore_) {
            out.assign(explored_.begin(), explored_.end());
            return;
        }
        for (const DuStatementPtr& t : targets_) {
            if (!t) continue;
            out.push_back(t->Location());
            reachable_.push_back(t);
        }
        // Bare addresses come after the statements and carry an empty entry. With two targets and
        // a return location, indexes 0 and 1 give statements and index 2 gives null, which the
        // algorithms read as arrival in code without a statement.
        AddExtra(out, returnValid_, returnLocation_);
        AddExtra(out, stepOutValid_, stepOutLocation_);
    }

protected:
    // Called at the start of each Next, so that an extra address or an exploration from the
    // previous round is not offered again. `targets_` is left alone; DxGoToSourceAlgorithm relies
    // on that to run to the same targets repeatedly.
    virtual void Reset() {
        explore_ = false;
        returnValid_ = false;
        stepOutValid_ = false;
    }

    void AddExtra(std::vector<DcLocation>& out, bool valid, const DcLocation& at) {
        if (!valid) return;
        out.push_back(at);
        reachable_.emplace_back();
    }
    // Null for an index out of range as well as for a bare address.
    DuStatementPtr Reached(std::size_t index) const {
        return index < reachable_.size() ? reachable_[index] : DuStatementPtr();
    }

    DuStatementPtr Primary() const { return Context().GetPrimaryStatement(); }
    DuStatementPtr Current() const { return Context().GetStatement(); }
    // With the flag set nothing is passed over.
    bool Skip(const DuStatementPtr& s) const { return !flag_ && PassedOver(s); }
    bool Flag() const { return flag_; }

    // Makes the context appear to be at `s` by writing its analysis into the step state, so what
    // is asked next builds on the chosen statement and not on a fresh look-up at the address. A
    // null `s` installs an empty analysis.
    void SetStatement(const DuStatementPtr& s) {
        DxStepState::Analysis a;
        AnalyseStatement(s, a);
        Context().StepState()->Assign(a);
    }

    // Different functions at the start and now: the step left its frame.
    bool LeftFrame() const {
        // An unknown function on either side is not taken as leaving. The comparison is of
        // function symbols, so another activation of the same function does not count either.
        const dbginfo::PaSymbol* now = FrameOf(Primary());
        return frame_ && now && frame_ != now;
    }

    // Collects the places where execution from `from` could next be stopped, without running
    // anything. One budget and one visited set serve all branches, so paths that join again are
    // walked once. If nothing was collected, one instruction is executed instead and the search
    // can start again from there.
    int Explore(const DcLocation& from, bool into) {
        explore_ = true;
        explored_.clear();
        int budget = kExploreBudget;
        std::deque<DcLocation> queue{from};
        std::set<DcLocation, DcLocationLess> visited;
        while (!queue.empty()) {
            DcLocation at = queue.front();
            queue.pop_front();
            Walk(at, from, into, budget, visited, queue);
        }
        return explored_.empty() ? kDxOneInstruction : kDxRunToLocations;
    }

    // Without a readable location there is nothing to walk from; the analysis is dropped and a
    // single instruction is tried.
    int ExploreFromPc(bool into) {
        DcLocation at;
        if (Context().GetLocation(at) != 0) {
            Context().InvalidateAnalysis();
            return kDxOneInstruction;
        }
        return Explore(at, into);
    }

    // 0 with the caller's statement, 1 with the caller's location, 2 without a caller frame.
    int FindCaller(DuStatementPtr& statement, DcLocation& location) const {
        const DuContext caller = Context().Caller();
        if (!caller.IsValid()) return 2;
        statement = caller.GetPrimaryStatement();
        // The caller's statement is preferred; its bare address is asked for only when it has
        // none.
        if (statement) return 0;
        return caller.GetLocation(location) == 0 ? 1 : 2;
    }

    // Takes the entered inlined call off the step stack once the program arrives at one of the
    // return points noted by AtReturnPoint or HandleExit. Arrival anywhere else leaves the stack
    // as it is. This has to precede the next Next, which may replace `returnList_`.
    void PopReached(const DuStatementPtr& s) {
        if (!Context().HasSteps()) return;
        for (const DuStatementPtr& q : returnList_)
            if (q && q->Location() == s->Location()) Context().PopStep();
    }

    // Finds the case where the only link leads to an overlay at the very place of `s`. Running to
    // it alone would stop without progress, so callers add the statement behind it as a further
    // target.
    DuStatementPtr OverlayTarget(const DuStatementPtr& s) const {
        if (targets_.size() == 1 && targets_.front() && targets_.front()->Kind() == kSourceOverlay &&
            targets_.front()->Location() == s->Location())
            return targets_.front();
        return {};
    }

    void AddOverlayTarget(const DuStatementPtr& overlay) {
        DcLocation ignored;
        if (DuStatementPtr target = overlay->Target(ignored)) targets_.push_back(std::move(target));
    }

    // The top of the step stack is an inlined call entered earlier, and its links are where the
    // inlined body returns to. If the program is already at one of them, the call is popped, that
    // statement is installed and true says that no run is needed. Otherwise the links become
    // targets and are remembered for PopReached.
    bool AtReturnPoint(const DcLocation& at) {
        if (!Context().HasSteps()) return false;
        const DuStatementPtr top = Context().TopStep();
        std::vector<DuStatementPtr> linked;
        if (top) top->Successors(linked);
        returnList_ = linked;
        for (const DuStatementPtr& q : linked) {
            if (q->Location() == at) {
                Context().PopStep();
                SetStatement(q);
                return true;
            }
            targets_.push_back(q);
        }
        return false;
    }

    // Prepares for the end of a function, inlined or real. True means the step has already arrived
    // and the caller reports done; false means go on, with the return points and the caller, if
    // any, added to the targets. When neither statement is an exit, only the old return data is
    // cleared.
    bool HandleExit(const DuStatementPtr& a, const DuStatementPtr& b) {
        returnList_.clear();
        returnValid_ = false;
        if (!((a && a->IsExit()) || (b && b->IsExit()))) return false;
        const DuStatementPtr& at = a ? a : b;
        if (AtReturnPoint(at->Location())) return true;
        DuStatementPtr caller;
        // `returnLocation_` is written directly, but counts only when `returnValid_` is set, which
        // happens for a caller that has an address and no statement.
        switch (FindCaller(caller, returnLocation_)) {
        case 0:
            targets_.push_back(caller);
            returnList_.push_back(caller);
            break;
        case 1:
            returnValid_ = true;
            break;
        default:
            break;
        }
        return false;
    }

    // Must come before HandleExit, which appends to `targets_`: on failure this empties the list.
    bool LinkedTargets(const DuStatementPtr& s) {
        if (s->SuccessorsIfAny(targets_)) return true;
        targets_.clear();
        return false;
    }

    std::vector<DuStatementPtr> targets_;
    // Return points of the current round, kept apart from `targets_` so PopReached can tell a
    // return from any other arrival.
    std::vector<DuStatementPtr> returnList_;
    bool returnValid_ = false;
    DcLocation returnLocation_;
    // Used by the step out alone, for the address after a call that is run over.
    bool stepOutValid_ = false;
    DcLocation stepOutLocation_;
    // Says that the locations come from `explored_`, and thereby which way a reached location is
    // handled.
    bool explore_ = false;

private:
    // Follows one path until it ends in a stopping place or forks; the branches of a fork go to
    // the queue for Explore. `into` decides whether a call is followed or run over.
    void Walk(DcLocation at, const DcLocation& from, bool into, int& budget,
              std::set<DcLocation, DcLocationLess>& visited, std::deque<DcLocation>& queue) {
        const auto stopAt = [&](const DcLocation& x) {
            // The start is never a stopping place here, since a run to it would not move. If the
            // very first instruction cannot be analysed, the set therefore stays empty and Explore
            // answers with one instruction.
            if (x != from) explored_.insert(x);
        };
        for (;;) {
            if (visited.count(at)) {
                // The one way the start gets in: the flow really returns to it, as in a loop
                // without statements.
                if (at == from) explored_.insert(at);  // a loop back to the start
                return;
            }
            visited.insert(at);
            // With a budget of 100, the hundredth visit becomes a stopping place without being
            // analysed, and so does each new address still in the queue. No branch is lost, the
            // search is only resumed from there.
            if (--budget <= 0) return stopAt(at);
            std::vector<DuStatementPtr> here;
            // The start is exempt, as it usually has a statement of its own.
            if (at != from && StatementsStartingAt(at, here) == 0 && !here.empty()) return stopAt(at);
            DxInstruction instruction;
            if (!DxAnalyseInstruction(Context(), at, instruction)) return stopAt(at);
            switch (instruction.kind) {
            case 0: at = instruction.a; break;
            case 1: at = instruction.b; break;
            case 2:
                queue.push_back(instruction.a);
                queue.push_back(instruction.b);
                return;
            case 3: at = into ? instruction.b : instruction.a; break;
            case 4:
                if (!into) {
                    at = instruction.a;
                    break;
                }
                queue.push_back(instruction.a);
                queue.push_back(instruction.b);
                return;
            case 5:
                // When stepping into, the walk cannot see past this call, so the program is run up
                // to it and decides there.
                if (into) return stopAt(at);
                at = instruction.a;
                break;
            // The flow cannot be followed beyond this instruction, so it is a stopping place
            // itself.
            case 6: return stopAt(at);
            default: break;  // looked at again: it is visited now
            }
        }
    }

    bool flag_;
    const dbginfo::PaSymbol* frame_;
    std::set<DcLocation, DcLocationLess> explored_;
    std::vector<DuStatementPtr> reachable_;
};

// Runs to the statements linked to the current one and explores, running over calls, when there
// are none. After a stop the state is kAnalyse to go on from the statement now installed, or
// kDone.
class DxStepOverAlgorithm : public DxSrcStepAlgorithm {
public:
    DxStepOverAlgorithm(const DuContext& context, bool flag)
        : DxSrcStepAlgorithm(context, flag), start_(context.GetStatement()) {}

    int Next() override {
        Reset();
        if (state_ == State::kExplore) return ExploreFromPc(false);
        if (state_ != State::kAnalyse) return kDxDone;
        const DuStatementPtr p = Primary();
        const DuStatementPtr s = Current();
        // Tested before the links are used; the step then ends without the program moving.
        if (const DuStatementPtr next = EmptyStatementSuccessor(s)) {
            SetStatement(next);
            state_ = State::kDone;
            return kDxDone;
        }
        if (s) return Analyse(p, s, s->Kind());
        if (!p) {
            state_ = State::kExplore;
            return ExploreFromPc(false);
        }
        // With only a primary statement known, that one is treated as a full statement and its
        // links are followed.
        return Analyse(p, p, kStatement);
    }

    void OnLocationReached(std::size_t index) override {
        if (explore_) return OnStep();
        const DuStatementPtr t = Reached(index);
        if (!t) {
            if (state_ == State::kExplore) return OnStep();
            // Arrival at a bare return address means the function was left for code without
            // statements, so inlined calls still on the stack no longer apply.
            Context().ClearSteps();
            state_ = State::kDone;
            return;
        }
        PopReached(t);
        SetStatement(t);
        // A target in a function to be passed over is analysed as a new starting point instead of
        // ending the step.
        if (Skip(t)) {
            state_ = State::kAnalyse;
            return;
        }
        ReachedStatement(t);
    }

    void OnStep() override {
        const DuStatementPtr p = Primary();
        const DuStatementPtr s = Current();
        if (s) {
            if (Skip(s)) {
                state_ = State::kAnalyse;
                return;
            }
            if (IsKnownKind(s->Kind())) state_ = State::kDone;
        } else if (p) {
            // When neither statement is known the state stays as it is, so an exploration simply
            // continues from the new address.
            state_ = State::kAnalyse;
        }
        // Comes last and overrides the rest, except for a passed-over function, which has returned
        // above and keeps the step going.
        if (LeftFrame()) state_ = State::kDone;
    }

protected:
    // Where the statement at the program counter links to, or exploration from it.
    int Analyse(const DuStatementPtr& p, const DuStatementPtr& s, std::int32_t kind, bool into = false) {
        if (kind == kStatement || kind == kSubStatement || IsCallKind(kind)) {
            if (LinkedTargets(s)) {
                if (const DuStatementPtr overlay = OverlayTarget(s)) AddOverlayTarget(overlay);
                if (HandleExit(p, s)) return kDxDone;
                // Links can exist and still yield no target; without a return address either,
                // exploration takes over.
                if (!targets_.empty() || returnValid_) return kDxRunToLocations;
            }
            state_ = State::kExplore;
            return Explore(s->Location(), into);
        }
        // Assembly is explored by instruction and its links are not used.
        if (kind == kAssembly) {
            state_ = State::kExplore;
            return Explore(s->Location(), into);
        }
        return kDxDone;
    }

    virtual void ReachedStatement(const DuStatementPtr& t) {
        const DuStatementPtr lead = LeadingStatement(t);
        switch (t->Kind()) {
        case kStatement:
            // The leading statement is installed first, because ContinuesStart then judges
            // Current.
            if (lead) SetStatement(lead);
            state_ = ContinuesStart(Current()) ? State::kAnalyse : State::kDone;
            break;
        case kFuncBegin:
        case kContinuation:
        case kReturn:
        case kSourceOverlay:
            if (lead) SetStatement(lead);
            // Without a leading statement, this is no place to show the user, and the step goes on
            // from it.
            state_ = lead ? State::kDone : State::kAnalyse;
            break;
        default:
            state_ = State::kDone;
        }
    }

    // The statement after `s` when the program counter is at `s` and that statement starts there
    // too: `s` has no code of its own (the head of an endless loop, which links to itself), so
    // stepping over it is moving on to the statement its code is shared with. Running to its
    // links would stop at once where it is.
    DuStatementPtr EmptyStatementSuccessor(const DuStatementPtr& s) const {
        if (!s || s->Kind() != kStatement) return {};
        DcLocation at;
        if (Context().GetLocation(at) != 0 || at != s->Location()) return {};
        DuStatementPtr next = s->Next();
        if (!next || next->Kind() != kStatement || next->Location() != s->Location() || FrameOf(next) != FrameOf(s))
            return {};
        return next;
    }

    // A statement reached elsewhere with the very source of the statement the step began at is
    // more of that statement's code (the compiler splits a call statement at the call's return
    // point): the step goes on from it to the next statement of the source.
    bool ContinuesStart(const DuStatementPtr& reached) const {
        // Arriving at the start's own location again, as a one-statement loop does, is a new
        // arrival and ends the step.
        if (!start_ || !reached || reached->Location() == start_->Location()) return false;
        if (FrameOf(reached) != FrameOf(start_)) return false;
        const std::vector<DiSourceRange> ranges = RangesOf(reached);
        // Two statements without ranges would compare equal, hence the test for empty.
        return !ranges.empty() && ranges == RangesOf(start_);
    }

    // Step over and next statement analyse the statement at the program counter, explore from
    // the program counter when nothing links it on, and are done. Step into also steps through
    // code without statements one instruction at a time, watching for a call.
    enum class State { kAnalyse, kExplore, kInstructions, kDone };
    State state_ = State::kAnalyse;

private:
    // Fixed at construction, so the comparison holds however many rounds the step takes.
    DuStatementPtr start_;
};

// Like step over, but sub-statements and calls are passed on the way to the next full statement.
class DxNextStatementAlgorithm : public DxStepOverAlgorithm {
public:
    using DxStepOverAlgorithm::DxStepOverAlgorithm;

    void OnStep() override {
        const DuStatementPtr p = Primary();
        const DuStatementPtr s = Current();
        if (!s) {
            if (p) state_ = State::kAnalyse;
            return;
        }
        if (Skip(s)) {
            state_ = State::kAnalyse;
            return;
        }
        const std::int32_t kind = s->Kind();
        // Sub-statements and calls keep the step going. Unlike step over, leaving the starting
        // function is no reason to stop here.
        state_ = kind == kStatement || kind == kAssembly || OpensOrEnds(kind) ? State::kDone : State::kAnalyse;
    }

    void OnLocationReached(std::size_t index) override {
        if (explore_) return OnStep();
        const DuStatementPtr t = Reached(index);
        if (!t) {
            if (state_ != State::kExplore) {
                Context().ClearSteps();
                state_ = State::kDone;
            }
            return;
        }
        PopReached(t);
        SetStatement(t);
        if (Skip(t)) {
            state_ = State::kAnalyse;
            return;
        }
        const DuStatementPtr lead = LeadingStatement(t);
        switch (t->Kind()) {
        case kStatement:
            if (lead) SetStatement(lead);
            state_ = State::kDone;
            break;
        case kFuncBegin:
        case kContinuation:
        case kReturn:
        case kSourceOverlay:
            if (!lead) {
                state_ = State::kAnalyse;
            } else {
                SetStatement(lead);
                // A leading sub-statement or call leaves the state unchanged, so a run begun in
                // kAnalyse goes on from it.
                if (lead->Kind() == kStatement) state_ = State::kDone;
            }
            break;
        case kAssembly: state_ = State::kDone; break;
        default: state_ = State::kAnalyse;
        }
    }
};

// Adds the callee to the places a step can end at. Direct calls run to the callee's statement,
// inlined calls are entered without running, and other calls are executed by instruction and
// explored from inside.
class DxStepIntoAlgorithm : public DxStepOverAlgorithm {
public:
    using DxStepOverAlgorithm::DxStepOverAlgorithm;

    int Next() override {
        Reset();
        if (state_ == State::kExplore) return ExploreFromPc(true);
        if (state_ == State::kInstructions) {
            DcLocation at, after;
            // Noted before the instruction is executed, since afterwards the program counter is
            // already elsewhere; OnStep uses it to stop just after a call.
            callSeen_ = Context().GetLocation(at) == 0 && IsCall(Context(), at, after);
            return kDxOneInstruction;
        }
        if (state_ != State::kAnalyse) return kDxDone;
        const DuStatementPtr p = Primary();
        const DuStatementPtr s = Current();
        if (!s) {
            if (p) return Analyse(p, p, kStatement, true);
            state_ = State::kExplore;
            return ExploreFromPc(true);
        }
        const std::int32_t kind = s->Kind();
        switch (kind) {
        case kStatement:
        case kSubStatement: return Analyse(p, s, kind, true);
        case kDirectCall: {
            // The statements after the call stay among the targets, so the step still ends if the
            // callee's statement is never reached.
            LinkedTargets(s);
            if (HandleExit(p, s)) return kDxDone;
            DcLocation callee;
            if (DuStatementPtr target = s->Target(callee)) {
                targets_.push_back(std::move(target));
            } else if (Flag()) {
                // The callee has no statement. Only with the flag does the step go to its bare
                // address; otherwise the call is run over to the linked statements.
                callTarget_ = callee;
                callTargetValid_ = true;
            }
            return kDxRunToLocations;
        }
        case kInlinedCall:
            if (p && s->Location() == p->Location()) {
                // An inlined call at the current location needs no instruction. It is pushed so
                // that AtReturnPoint later finds the way back, and the step ends at the first
                // statement of the inlined code.
                Context().PushStep(s);
                DcLocation ignored;
                if (const DuStatementPtr target = s->Target(ignored)) SetStatement(target);
                return kDxDone;
            }
            [[fallthrough]];
        case kIndirectCall:
        case kVirtualCall:
        case kPmfCall:
            if (p && s->Location() == p->Location()) {
                // After this one instruction OnStep looks for a statement; if there is none, the
                // next round explores from inside the callee.
                state_ = State::kExplore;
                return kDxOneInstruction;  // the call instruction itself
            }
            targets_.assign(1, s);
            // The call is not reached yet, so the program first runs to it. The state marks this
            // arrival as intermediate: OnLocationReached then turns it into kAnalyse and the call
            // itself is handled in the next round.
            state_ = State::kExplore;
            return HandleExit(p, s) ? kDxDone : kDxRunToLocations;
        case kAssembly: {
            DcLocation at, after;
            callSeen_ = Context().GetLocation(at) == 0 && IsCall(Context(), at, after);
            state_ = State::kInstructions;
            return kDxOneInstruction;
        }
        default: return kDxDone;
        }
    }

    void GetLocations(std::vector<DcLocation>& out) override {
        DxStepOverAlgorithm::GetLocations(out);
        // Added after the base class's entries, so their indexes do not shift; arrival at it gives
        // a null statement and ends the step.
        if (!explore_) AddExtra(out, callTargetValid_, callTarget_);
    }

    void OnLocationReached(std::size_t index) override {
        if (explore_) return OnStep();
        const DuStatementPtr t = Reached(index);
        if (!t) {
            Context().ClearSteps();
            state_ = State::kDone;
            return;
        }
        PopReached(t);
        SetStatement(t);
        if (Skip(t)) {
            state_ = State::kAnalyse;
            return;
        }
        const DuStatementPtr lead = LeadingStatement(t);
        const std::int32_t kind = t->Kind();
        if (kind == kStatement) {
            if (lead) SetStatement(lead);
            state_ = State::kDone;
        } else if (kind == kSubStatement || kind == kAssembly) {
            state_ = State::kDone;
        } else if (OpensOrEnds(kind)) {
            if (lead) SetStatement(lead);
            state_ = lead ? State::kDone : State::kAnalyse;
        } else if (IsCallKind(kind)) {
            // A call reached on purpose, in kExplore, is analysed to get into it; one reached
            // through links is where the step ends.
            state_ = state_ == State::kExplore ? State::kAnalyse : State::kDone;
        }
    }

    void OnStep() override {
        const DuStatementPtr p = Primary();
        const DuStatementPtr s = Current();
        if (s) {
            if (Skip(s)) {
                state_ = State::kAnalyse;
                return;
            }
            if (IsKnownKind(s->Kind())) state_ = State::kDone;
        } else if (p) {
            state_ = State::kAnalyse;
        } else if (state_ == State::kInstructions && callSeen_) {
            // The instruction just executed was a call that led into code without statements, so
            // the step ends there.
            state_ = State::kDone;
        }
        if (LeftFrame()) state_ = State::kDone;
    }

protected:
    void Reset() override {
        DxStepOverAlgorithm::Reset();
        callTargetValid_ = false;
    }

private:
    bool callTargetValid_ = false;
    DcLocation callTarget_;
    bool callSeen_ = false;
};

// Runs to where the current function returns. Without a caller frame it works its way out by
// instruction, and after landing on a place that is no statement to stop at it follows the links
// from there.
class DxStepOutAlgorithm : public DxSrcStepAlgorithm {
public:
    using DxSrcStepAlgorithm::DxSrcStepAlgorithm;

    int Next() override {
        Reset();
        switch (state_) {
        case State::kStart: {
            DcLocation at;
            if (Context().GetLocation(at) != 0) return kDxOneInstruction;
            // An inlined body is left first. Unlike HandleExit, this asks from any statement, not
            // just an exit.
            if (AtReturnPoint(at)) return kDxDone;
            DuStatementPtr caller;
            switch (FindCaller(caller, returnLocation_)) {
            case 0:
                returnValid_ = false;
                targets_.push_back(caller);
                return kDxRunToLocations;
            case 1:
                returnValid_ = true;
                return kDxRunToLocations;
            default:
                state_ = State::kInstructions;
                // The state is set for the rounds after this one; the stop from this exploration
                // goes to OnStep.
                return Explore(at, false);
            }
        }
        case State::kInstructions: return InstructionMode();
        case State::kAfterReturn: {
            const DuStatementPtr p = Primary();
            if (p) {
                LinkedTargets(p);
                if (const DuStatementPtr overlay = OverlayTarget(p)) AddOverlayTarget(overlay);
            } else {
                targets_.clear();
            }
            if (p && HandleExit(p, DuStatementPtr())) return kDxDone;
            // Neither links nor a return address: instruction mode takes over from this round on.
            if (targets_.empty() && !returnValid_) {
                state_ = State::kInstructions;
                return InstructionMode();
            }
            return kDxRunToLocations;
        }
        default: return kDxDone;
        }
    }

    void OnLocationReached(std::size_t index) override {
        if (explore_) return OnStep();
        const DuStatementPtr t = Reached(index);
        if (state_ == State::kStart) {
            if (!t) {
                Context().ClearSteps();
                state_ = State::kDone;
                return;
            }
            PopReached(t);
            SetStatement(t);
            // The state remains kStart, so a function to be passed over is stepped out of in turn.
            if (Skip(t)) return;
            const DuStatementPtr lead = LeadingStatement(t);
            if (OpensOrEnds(t->Kind())) {
                if (lead) SetStatement(lead);
                state_ = lead ? State::kDone : State::kAfterReturn;
            } else {
                // Assembly stays as reached; other kinds give way to the leading statement.
                if (t->Kind() != kAssembly && lead) SetStatement(lead);
                state_ = State::kDone;
            }
        } else if (state_ == State::kInstructions) {
            const DuStatementPtr s = Current();
            if (s && IsKnownKind(s->Kind())) state_ = State::kDone;
            else if (!s && Primary()) state_ = State::kAfterReturn;
        } else if (state_ == State::kAfterReturn) {
            if (!t) {
                state_ = State::kDone;
                return;
            }
            SetStatement(t);
            const DuStatementPtr lead = LeadingStatement(t);
            if (t->Kind() == kStatement) {
                if (lead) SetStatement(lead);
                state_ = State::kDone;
            } else if (OpensOrEnds(t->Kind())) {
                if (lead) {
                    SetStatement(lead);
                    state_ = State::kDone;
                }
            } else {
                state_ = State::kDone;
            }
        }
    }

    void OnStep() override {
        const DuStatementPtr s = Current();
        if (!s) {
            // Inside a statement but not at one; with no statement at all the state is kept and
            // the next instruction follows.
            if (Primary()) state_ = State::kAfterReturn;
            return;
        }
        if (Skip(s)) state_ = State::kStart;
        else if (IsKnownKind(s->Kind())) state_ = State::kDone;
    }

private:
    // One instruction at a time; a call is run over to the instruction after it.
    int InstructionMode() {
        DcLocation at, after;
        if (Context().GetLocation(at) == 0 && IsCall(Context(), at, after)) {
            // Old targets are dropped so that the address after the call is the only place to
            // stop.
            targets_.clear();
            stepOutLocation_ = after;
            stepOutValid_ = true;
            return kDxRunToLocations;
        }
        return kDxOneInstruction;
    }

    enum class State { kStart, kInstructions, kAfterReturn, kDone };
    State state_ = State::kStart;
};

// Runs to the statements at a source position, again and again, until one is reached whose ranges
// contain that position.
class DxGoToSourceAlgorithm : public DxSrcStepAlgorithm {
public:
    DxGoToSourceAlgorithm(const DuSourceLocation& position, const DuContext& context)
        : DxSrcStepAlgorithm(context, false), position_(position) {}

    int Next() override {
        Reset();
        if (state_ == State::kLookUp) {
            // The look-up is made once; later rounds run to the same `targets_`.
            if (StatementsAtSource(position_, targets_) != 0) return kDxDone;
            return kDxRunToLocations;
        }
        return state_ == State::kRunning ? kDxRunToLocations : kDxDone;
    }

    void OnLocationReached(std::size_t index) override {
        const DuStatementPtr t = Reached(index);
        if (!t) {
            state_ = State::kDone;
            return;
        }
        state_ = State::kRunning;
        // A target whose ranges miss the position leaves the state at kRunning, and the program
        // runs on.
        for (const DiSourceRange& range : RangesOf(t))
            if (DuSourceLocation::IsInRange(range, position_)) state_ = State::kDone;
    }

private:
    DuSourceLocation position_;
    enum class State { kLookUp, kRunning, kDone };
    State state_ = State::kLookUp;
};

// Runs to a fixed list of addresses and ends at whichever is reached first; no statements are
// consulted.
class DxGoToLocationAlgorithm : public DxStepAlgorithm {
public:
    DxGoToLocationAlgorithm(std::vector<DcLocation> locations, const DuContext& context)
        : DxStepAlgorithm(context), locations_(std::move(locations)) {}
    int Next() override { return done_ ? kDxDone : kDxRunToLocations; }
    void GetLocations(std::vector<DcLocation>& out) override { out = locations_; }
    void OnLocationReached(std::size_t) override { done_ = true; }

private:
    std::vector<DcLocation> locations_;
    bool done_ = false;
};

// Executes exactly one instruction, whatever it is, so calls are entered.
class DxInstructionStepIntoAlgorithm : public DxStepAlgorithm {
public:
    using DxStepAlgorithm::DxStepAlgorithm;
    int Next() override { return done_ ? kDxDone : kDxOneInstruction; }
    void OnStep() override { done_ = true; }

private:
    bool done_ = false;
};

// Over a call: to the instruction after it; anything else is one instruction.
class DxInstructionStepOverAlgorithm : public DxStepAlgorithm {
public:
    using DxStepAlgorithm::DxStepAlgorithm;
    int Next() override {
        if (done_) return kDxDone;
        DcLocation at;
        // IsCall writes `target_`, which GetLocations then returns, so that list is meaningful
        // only after this answer.
        if (Context().GetLocation(at) == 0 && IsCall(Context(), at, target_)) return kDxRunToLocations;
        return kDxOneInstruction;
    }
    void GetLocations(std::vector<DcLocation>& out) override { out.assign(1, target_); }
    void OnLocationReached(std::size_t) override { done_ = true; }
    void OnStep() override { done_ = true; }

private:
    DcLocation target_;
    bool done_ = false;
};

}  // namespace

// Works on its own copy of the context, not on the object passed in.
DxStepAlgorithm::DxStepAlgorithm(const DuContext& context) : context_(std::make_unique<DuContext>(context)) {}
// Defined where DuContext.h is included, because destroying the unique_ptr needs the complete
// type.
DxStepAlgorithm::~DxStepAlgorithm() = default;
// This and the next two do nothing, so an algorithm overrides only the answers and events it uses.
void DxStepAlgorithm::GetLocations(std::vector<DcLocation>&) {}
void DxStepAlgorithm::OnLocationReached(std::size_t) {}
void DxStepAlgorithm::OnStep() {}
// An analysis describes the place of the last stop and would be stale once the program moves.
void DxStepAlgorithm::BeforeRun() { context_->InvalidateAnalysis(); }

// The cases are the values of DkExecRequest. Any code outside 4 to 8, not just 3, gives a step
// into, and the two instruction steps ignore the flag.
std::unique_ptr<DxStepAlgorithm> DxMakeStepAlgorithm(std::uint32_t request, const DuContext& context, bool flag) {
    switch (request) {
    case 4: return std::make_unique<DxStepOverAlgorithm>(context, flag);
    case 5: return std::make_unique<DxNextStatementAlgorithm>(context, flag);
    case 6: return std::make_unique<DxStepOutAlgorithm>(context, flag);
    case 7: return std::make_unique<DxInstructionStepIntoAlgorithm>(context);
    case 8: return std::make_unique<DxInstructionStepOverAlgorithm>(context);
    default: return std::make_unique<DxStepIntoAlgorithm>(context, flag);
    }
}

std::unique_ptr<DxStepAlgorithm> DxMakeGoToLocationAlgorithm(std::vector<DcLocation> locations,
                                                             const DuContext& context) {
    return std::make_unique<DxGoToLocationAlgorithm>(std::move(locations), context);
}

std::unique_ptr<DxStepAlgorithm> DxMakeGoToSourceAlgorithm(const DuSourceLocation& position, const DuContext& context) {
    return std::make_unique<DxGoToSourceAlgorithm>(position, context);
}

const DuContext& DxGlobalContext() { return DuContext::Global(); }
void DxInvalidateGlobalAnalysis() {
    // Does nothing until a model is bound, so the global context is not touched before that.
    if (KrModelBound()) DuContext::Global().InvalidateAnalysis();
}
void DxInstallStepAnalysis() { DxStepState::SetAnalyzer(AnalyseContext); }

// Succeeds only if the file name resolves and at least one statement lies at the position. On
// failure `resolved` keeps its former value.
bool DxResolveSourcePosition(const std::string& file, std::uint32_t line, std::uint32_t column,
                             std::unique_ptr<DuSourceLocation>& resolved) {
    std::string known;
    if (!ResolveDiskName(file, known)) return false;
    auto position = std::make_unique<DuSourceLocation>(known, line, column);
    std::vector<DuStatementPtr> statements;
    // Refusing an empty result here keeps a go-to-source from starting with nowhere to stop.
    if (StatementsAtSource(*position, statements) != 0 || statements.empty()) return false;
    resolved = std::move(position);
    return true;
}
