/*
 * Copies a live breakpoint's settings into an editable descriptor, checks and prints the copy, and
 * turns it back into a new, changed or deleted breakpoint. The constructors read the breakpoint
 * once; from then on edits stay in the descriptor's fields until Apply, which goes to ApplyNew for
 * a breakpoint still to be made and to ApplyChanged for an existing one. HasSize, HasFilter,
 * HasAction and IsData decide which fields count for a kind. The descriptor keeps a bare pointer
 * to its breakpoint, so a breakpoint deleted elsewhere must not be applied through it afterwards.
 */
#include "debugger/driverlib/BfUserBreakpointDescr.h"

#include "common/resources/ResFormat.h"
#include "debugger/driverlib/BfUserBreakCategoryProvider.h"
#include "debugger/driverlib/DbuBreakpointStore.h"
#include "debugger/driverlib/DbuBreakpoints.h"
#include "debugger/kit/DkTaskProvider.h"

namespace {

constexpr const char* kSize = "[size %1%]";                 // 25609
constexpr const char* kWhenActive = "when \"%1%\" is active";  // 25610

const char* KindName(Dbu::UleBreakpointDescr::Kind kind) {
    switch (kind) {
    case Dbu::UleBreakpointDescr::kCode: return "Code";                // 25608
    case Dbu::UleBreakpointDescr::kSimpleCode: return "Simple Code";   // 25705
    case Dbu::UleBreakpointDescr::kLog: return "Log";                  // 25619
    case Dbu::UleBreakpointDescr::kData: return "Data";                // 25616
    default: return "Imm";                                             // 25618
    }
}

}  // namespace

namespace Dbu {

UleBreakpointDescr::UleBreakpointDescr(Kind kind, CommonUleBreakpoint& breakpoint)
    : BfUserBreakpointDescr(breakpoint.IsEnabled()), kind_(kind), breakpoint_(&breakpoint) {
    const DkUle& ule = breakpoint.Ule();
    locationText = ule.GetText();
    displayText = DbuShortLocationText(ule);
    // A location that still needs resolving gives 0, so an automatic size stays automatic instead
    // of being frozen at a number.
    if (HasSize()) manualSize = ule.NeedsResolving() ? 0 : ule.Resolve();
    task = breakpoint.GetTask();
    taskSpecific = breakpoint.IsTaskSpecific();
    condition = breakpoint.GetCondition();
    action = breakpoint.GetAction().Get();
}

// The const is cast away because the base class keeps a pointer through which Apply may later
// change or even delete the breakpoint.
CodeBreakpointDescr::CodeBreakpointDescr(const CodeBreakpoint& b)
    : UleBreakpointDescr(kCode, const_cast<CodeBreakpoint&>(b)) {}
SimpleCodeBreakpointDescr::SimpleCodeBreakpointDescr(const SimpleCodeBreakpoint& b)
    : UleBreakpointDescr(kSimpleCode, const_cast<SimpleCodeBreakpoint&>(b)) {}
TraceBreakpointDescr::TraceBreakpointDescr(const TraceBreakpoint& b)
    : UleBreakpointDescr(kLog, const_cast<TraceBreakpoint&>(b)) {
    message = b.GetMessage();
    messageStyle = b.IsMessageStyle();
}
DataBreakpointDescr::DataBreakpointDescr(const DataBreakpoint& b)
    : UleBreakpointDescr(kData, const_cast<DataBreakpoint&>(b)) {
    const std::uint16_t type = b.GetType();
    // Any type other than plain read or plain write counts as both accesses.
    access = type == kTypeRead ? kRead : type == kTypeWrite ? kWrite : kRead | kWrite;
}
ImmBreakpointDescr::ImmBreakpointDescr(const ImmBreakpoint& b) : UleBreakpointDescr(kImm, const_cast<ImmBreakpoint&>(b)) {
    // There is no combined access here: whatever is not a read is taken as a write.
    access = b.GetType() == kTypeRead ? kRead : kWrite;
}

DkUle UleBreakpointDescr::GetUle() const { return breakpoint_ ? breakpoint_->Ule() : DkUle(); }

// Parses the text afresh on each call, so an edited locationText takes effect; displayText is for
// showing only.
DkUle UleBreakpointDescr::ParsedUle() const { return DkUle::FromText(locationText, IsData()); }

// Tests the fields without touching the breakpoint. Empty conditions and actions pass, others must
// compile.
bool UleBreakpointDescr::Validate() const {
    const DkUle ule = ParsedUle();
    if (!ule.GetHandle()) return false;
    if (IsData() && ule.GetKind() != DkUle::kExpression && ule.GetKind() != DkUle::kAbsolute) return false;
    if (HasFilter() && !condition.expression.empty() && !DbuKernelBpEvaluator::Compiles(condition.expression))
        return false;
    if (HasAction() && !action.empty() && !DbuKernelBpEvaluator::Compiles(action)) return false;
    // Whether the location leads to any address is asked only once an application is loaded;
    // before that, a location that merely parses is accepted.
    return !DbuApplicationLoaded() || !ule.GetLocations(true).empty();
}

// Builds the one-line description from the fields. A data breakpoint on x with read access only
// and a manual size of 4 gives "Data @ [R ] x [size 4]"; the blank keeps the place of the absent
// W.
std::string UleBreakpointDescr::GetText() const {
    std::string text = KindName(kind_);
    if (IsData()) {
        text += " @ [";
        text += (access & kRead) ? 'R' : ' ';
        text += (access & kWrite) ? 'W' : ' ';
        text += "] " + displayText;
    } else {
        text += " @ " + displayText;
    }
    if (kind_ == kLog && !message.empty()) text += " <" + message + ">";
    // Sizes 0 (automatic) and 1 are both left out.
    if (HasSize() && manualSize > 1) text += " " + ResFormatStr(ResFormat(kSize) % manualSize);
    if (taskSpecific && kind_ != kSimpleCode && kind_ != kImm)
        text += " " + ResFormatStr(ResFormat(kWhenActive) % DkGetTaskName(task));
    if (HasFilter()) {
        // These temporaries only format text and evaluate nothing, so they need no evaluator.
        DbuBpStdCondition texts(nullptr);
        texts.Set(condition);
        DbuBpStdAction actionText(nullptr);
        actionText.Set(action);
        if (const std::string c = texts.Text(); !c.empty()) text += " " + c;
        // Code and data breakpoints mention an action only when there is one; the immediate kind
        // always does, so an empty one reads "execute (nothing)".
        if ((kind_ == kCode || kind_ == kData) && !action.empty()) text += " " + actionText.Text();
        if (kind_ == kImm) text += " " + actionText.Text();
    }
    return text;
}

CommonUleBreakpoint* UleBreakpointDescr::Create(const DkUle& ule) const {
    UleBpCategory* category = nullptr;
    switch (kind_) {
    case kCode: category = CodeBpCategory::Instance(); break;
    case kSimpleCode: category = SimpleCodeBpCategory::Instance(); break;
    case kLog: category = TraceBpCategory::Instance(); break;
    case kData: category = DataBpCategory::Instance(); break;
    case kImm: category = ImmBpCategory::Instance(); break;
    }
    return category ? category->Make(ule) : nullptr;
}

namespace {

// The settings a descriptor changes, put back when re-arming fails.
struct Saved {
    bool taskSpecific;
    std::uint32_t task;
    DkUle ule;
    DbuBpConditionSettings condition;
    std::string action;
    std::uint32_t access;
};

// Gives 0 for kinds without an access setting; SetAccess ignores those same kinds, so the pair can
// be used on any breakpoint.
std::uint32_t AccessOf(const CommonUleBreakpoint& b) {
    if (const auto* d = dynamic_cast<const DataBreakpoint*>(&b)) return d->GetAccess();
    if (const auto* i = dynamic_cast<const ImmBreakpoint*>(&b)) return i->GetAccess();
    return 0;
}

void SetAccess(CommonUleBreakpoint& b, std::uint32_t access) {
    if (auto* d = dynamic_cast<DataBreakpoint*>(&b)) d->SetAccess(access);
    if (auto* i = dynamic_cast<ImmBreakpoint*>(&b)) i->SetAccess(access);
}

}  // namespace

// A new descriptor that was deleted before being applied has nothing to undo and counts as
// success. Otherwise the breakpoint gets all its settings before it is enabled and registered.
bool UleBreakpointDescr::ApplyNew() {
    if (deleted_) return true;
    DkUle ule = ParsedUle();
    if (HasSize()) ule.SetResolved(manualSize);
    CommonUleBreakpoint* b = Create(ule);
    if (!b) return false;
    if (HasFilter()) {
        if (taskSpecific) b->SetTask(task);
        b->SetCondition(condition);
    }
    if (HasAction()) b->SetAction(action);
    if (auto* log = dynamic_cast<TraceBreakpoint*>(b)) {
        log->SetMessage(message);
        log->SetMessageStyle(messageStyle);
    }
    SetAccess(*b, access);
    bool enabled = false;
    // Data and immediate breakpoints are registered before they are enabled, the other kinds
    // after; keep the two orders apart.
    if (IsData()) {
        b->Register(*b->Category());
        enabled = b->SetEnabled(enabled_);
    } else {
        enabled = b->SetEnabled(enabled_);
        b->Register(*b->Category());
    }
    // The breakpoint is kept even when enabling failed and false is returned. With new_ cleared, a
    // second Apply changes this breakpoint instead of making another.
    breakpoint_ = b;
    new_ = false;
    return enabled;
}

// Needs a non-null breakpoint_, which Apply checks.
bool UleBreakpointDescr::ApplyChanged() {
    CommonUleBreakpoint& b = *breakpoint_;
    if (deleted_) {
        // The breakpoint is unregistered and deleted only after a successful Detach. Clearing the
        // pointer makes a later Apply return at once.
        if (b.Detach()) {
            b.Unregister();
            delete &b;
            breakpoint_ = nullptr;
        }
        return true;
    }
    // Must be taken before the first setter below, while the breakpoint still has its old
    // settings.
    const Saved saved{b.IsTaskSpecific(), b.GetTask(), b.Ule(), b.GetCondition(), b.GetAction().Get(), AccessOf(b)};
    DkUle ule = ParsedUle();
    if (HasSize()) ule.SetResolved(manualSize);
    if (HasFilter()) {
        taskSpecific ? b.SetTask(task) : b.ClearTask();
        SetAccess(b, access);
    }
    b.SetUle(ule);
    if (HasFilter()) b.SetCondition(condition);
    if (HasAction()) b.SetAction(action);
    if (auto* log = dynamic_cast<TraceBreakpoint*>(&b)) {
        log->SetMessage(message);
        log->SetMessageStyle(messageStyle);
    }
    // Activation comes last so that it works with the complete new settings. If it fails, the
    // saved ones are put back below, while the descriptor's fields keep the edits.
    if (b.Activate(enabled_)) return true;
    if (saved.taskSpecific) b.SetTask(saved.task);
    else b.ClearTask();
    SetAccess(b, saved.access);
    b.SetUle(saved.ule);
    b.SetCondition(saved.condition);
    b.SetAction(saved.action);
    return false;
}

// True also means there was nothing to do: the descriptor is unmodified or its breakpoint is
// already gone.
bool UleBreakpointDescr::Apply() {
    if (new_) return ApplyNew();
    if (!modified_ || !breakpoint_) return true;
    return ApplyChanged();
}

}  // namespace Dbu
