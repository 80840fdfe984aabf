/*
 * Turns a breakpoint's location expression into driver registrations and decides, when one of them
 * is hit, whether execution stops. Enabling resolves the expression, and for each location the
 * kind's AddLowLevelBreaks calls RegisterKind, which holds one UserLowLevelBreakpoint per
 * registration. A hit comes back through that object to its owner's OnHit, whose answer becomes
 * kStop or kContinue. Conditions and actions share one kernel evaluator. Until an application is
 * loaded, enabling sets only the flag, so an enabled breakpoint may hold no registrations.
 */
#include "debugger/driverlib/DbuBreakpoints.h"

#include "common/resources/ResFormat.h"
#include "debugger/driverlib/BfUserBreakCategoryProvider.h"
#include "debugger/driverlib/BfUserBreakpointDescr.h"
#include "debugger/driverlib/DbuBreakpointStore.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkRecords.h"
#include "debugger/kit/DkTaskProvider.h"

namespace {

constexpr const char* kHit = "Breakpoint hit: %1%";                                   // 25614
constexpr const char* kConditionError = "Breakpoint condition error: %1%";            // 25615
constexpr const char* kEvaluationError = "<evaluation error>: %1%";                   // 25620
constexpr const char* kSetBusy = "Failed to set breakpoint: Target busy.";            // 25627
constexpr const char* kSetFailed = "Failed to set breakpoint: Driver error.";         // 25628
constexpr const char* kClearBusy = "Failed to clear breakpoint: Target busy.";        // 25629
constexpr const char* kClearFailed = "Failed to clear breakpoint: Driver error.";     // 25630
// The one status that selects a "Target busy" text; other nonzero statuses are logged as driver
// errors.
constexpr std::uint16_t kTargetBusy = 10;
constexpr std::size_t kMaxErrorText = 512;

// Hides the kernel's value type behind DbuBpValue. A value of another implementation compares
// unequal instead of failing, because the cast then gives null.
class KernelValue : public DbuBpValue {
public:
    explicit KernelValue(DkValue value) : value_(std::move(value)) {}
    bool IsTrue() const override { return value_.IsTrue(); }
    bool Equals(const DbuBpValue& other) const override {
        const auto* o = dynamic_cast<const KernelValue*>(&other);
        return o && value_.Equals(o->value_);
    }

private:
    DkValue value_;
};

std::string Formatted(const char* pattern, const std::string& text) { return ResFormatStr(ResFormat(pattern) % text); }

}  // namespace

// Null stands for both a text that does not compile and one that fails to evaluate, so a caller
// cannot tell them apart. The text is compiled again at each call.
std::unique_ptr<DbuBpValue> DbuKernelBpEvaluator::Evaluate(const std::string& text) {
    DkExpression expression;
    if (expression.Compile(text, false) != 0) return nullptr;
    DkValue value;
    if (expression.EvaluateIn(value, DkContext::GetGlobalContext(), false) != 0) return nullptr;
    return std::make_unique<KernelValue>(value);
}

// Compiles without evaluating: a text accepted here can still give null from Evaluate.
bool DbuKernelBpEvaluator::Compiles(const std::string& text) {
    DkExpression expression;
    return expression.Compile(text, false) == 0;
}

DbuKernelBpEvaluator& DbuKernelBpEvaluator::Instance() {
    static DbuKernelBpEvaluator evaluator;
    return evaluator;
}

namespace Dbu {

// ---- the common base ----------------------------------------------------------------------

CommonBreakpoint::CommonBreakpoint(BfUserBreakCategoryProvider* category)
    : category_(category), condition_(&DbuKernelBpEvaluator::Instance()), action_(&DbuKernelBpEvaluator::Instance()) {}

std::string CommonBreakpoint::GetCategoryName() const { return category_ ? category_->GetName() : std::string(); }

// An enabled breakpoint is disarmed first, because SetEnabled(true) on a located breakpoint
// returns at once when the flag is set and changed settings would never reach the driver. If
// disarming fails, the arming is not tried.
bool CommonBreakpoint::Activate(bool enable) {
    if (enable) {
        if (enabled_ && !SetEnabled(false)) return false;
        return SetEnabled(true);
    }
    return enabled_ ? SetEnabled(false) : true;
}

bool CommonBreakpoint::TaskMatches() const { return !taskSpecific_ || DkTaskTest(task_); }

bool CommonBreakpoint::CheckCondition() {
    switch (condition_.Evaluate()) {
    case DbuBpStdCondition::kGoOn:
        return false;
    case DbuBpStdCondition::kStop:
        DkLogText(kDkLogMessage, Formatted(kHit, Describe()));
        return true;
    default:
        // A condition that cannot be evaluated stops: the user sees why in the log. There is no
        // sound to make in a console session.
        DkLogText(kDkLogError, Formatted(kConditionError, Describe()));
        return true;
    }
}

// The task filter comes first, so a hit in another task neither evaluates the condition nor logs a
// hit. The action runs only when execution will stop, and its result does not change that.
bool CommonBreakpoint::OnHit() {
    if (!TaskMatches() || !CheckCondition()) return false;
    RunAction();
    return true;
}

// ---- one registration -----------------------------------------------------------------------

UserLowLevelBreakpoint::~UserLowLevelBreakpoint() {
    // Zero means that nothing is registered, after a failed Set or a successful Clear.
    if (registration_ != 0) RemoveBreakpoint(registration_);
}

std::int32_t UserLowLevelBreakpoint::OnHit(DbuBreakRegistration) {
    return owner_.OnHit() ? kStop : kContinue;
}

// The description is taken from the owner now, so a later change of settings shows in the registry
// only after arming again. On failure the registration goes back to 0, which keeps the destructor
// from removing something that was never added.
bool UserLowLevelBreakpoint::Set(const DcLocation& location, std::uint32_t kind, std::uint32_t count,
                                 std::int32_t extra) {
    DbuLowLevelBreak b;
    b.location = location;
    b.kind = kind;
    b.extra = extra;
    b.text = owner_.Describe();
    const std::uint16_t status = AddBreakpoint(this, b, count, registration_);
    if (status == 0) return true;
    registration_ = 0;
    DkLogMessage(status == kTargetBusy ? kSetBusy : kSetFailed);
    return false;
}

// A refused removal keeps the registration number, so a later Clear or the destructor can try
// again.
bool UserLowLevelBreakpoint::Clear() {
    const std::uint16_t status = RemoveBreakpoint(registration_);
    if (status == 0) {
        registration_ = 0;
        return true;
    }
    DkLogMessage(status == kTargetBusy ? kClearBusy : kClearFailed);
    return false;
}

void UserLowLevelBreakpoint::GetUsageLines(std::vector<std::string>& lines) const {
    DescribeUses(registration_, lines);
}

// ---- located breakpoints --------------------------------------------------------------------

CommonUleBreakpoint::CommonUleBreakpoint(const DkUle& ule, BfUserBreakCategoryProvider* category)
    : CommonBreakpoint(category), ule_(ule) {}

// A breakpoint without a category takes no ranges.
bool CommonUleBreakpoint::RangesAllowed() const { return category_ && category_->RangesAllowed(); }

bool CommonUleBreakpoint::SetEnabled(bool enabled) {
    if (enabled) {
        if (enabled_) return true;
        // With no application there is nothing to resolve against, so only the wish is recorded. A
        // later Activate(true) still arms it: it disarms first, with nothing to clear, and then
        // comes past this branch.
        if (!DbuApplicationLoaded()) {
            enabled_ = true;
            return true;
        }
        std::uint32_t size = ule_.Resolve();
        // A location of unknown size still covers one unit, so the count given to the driver is
        // not 0.
        if (size == 0) size = 1;
        // One accepted location is enough: if two of three are refused, the breakpoint counts as
        // enabled with the third.
        for (const DcLocation& location : ule_.GetLocations(true))
            if (AddLowLevelBreaks(location, size)) enabled_ = true;
        return enabled_;
    }
    if (!enabled_) return true;
    // Each registration is dropped only after the driver has released it. If the second of three
    // fails, two remain and the flag stays set, so the next disarming carries on from there.
    while (!registrations_.empty()) {
        if (!registrations_.front()->Clear()) return false;
        registrations_.erase(registrations_.begin());
    }
    enabled_ = false;
    return true;
}

bool CommonUleBreakpoint::RegisterKind(const DcLocation& location, std::uint32_t kind, std::uint32_t count,
                                       std::int32_t extra) {
    // The registry is given this object's address, so it lives on the heap, where growth of the
    // vector does not move it. A failed one is destroyed here, holding registration 0.
    auto registration = std::make_unique<UserLowLevelBreakpoint>(*this);
    if (!registration->Set(location, kind, count, extra)) return false;
    registrations_.push_back(std::move(registration));
    return true;
}

std::string CommonUleBreakpoint::GetText(bool longForm) const {
    std::string text = Describe();
    if (!longForm) return text;
    for (const auto& registration : registrations_) {
        std::vector<std::string> lines;
        registration->GetUsageLines(lines);
        for (const std::string& line : lines) text += "\n    " + line;
    }
    return text;
}

// ---- the kinds --------------------------------------------------------------------------

std::string CodeBreakpoint::Describe() const { return CodeBreakpointDescr(*this).GetText(); }
std::string SimpleCodeBreakpoint::Describe() const { return SimpleCodeBreakpointDescr(*this).GetText(); }
std::string TraceBreakpoint::Describe() const { return TraceBreakpointDescr(*this).GetText(); }
std::string DataBreakpoint::Describe() const { return DataBreakpointDescr(*this).GetText(); }
std::string ImmBreakpoint::Describe() const { return ImmBreakpointDescr(*this).GetText(); }

// In message style the text is compiled as the arguments of __smessage and the resulting string is
// the message. Errors are returned as the message too, so the log line shows them.
std::string TraceBreakpoint::MessagePart() const {
    if (!messageStyle_) return message_;
    std::string error;
    DkExpression expression;
    DkValue value;
    if (expression.Compile("__smessage " + message_, false, &error) != 0 ||
        expression.Evaluate(value, false, &error) != 0)
        return error.substr(0, kMaxErrorText);
    std::string text;
    if (value.Format(text, 0, true) != 0) return Formatted(kEvaluationError, message_);
    // Formatting can put the string in quotes; one is taken from each end, so "x=5" in quotes
    // prints as x=5 and inner quotes stay.
    if (!text.empty() && text.back() == '"') text.pop_back();
    if (!text.empty() && text.front() == '"') text.erase(text.begin());
    return text;
}

// Only kGoOn suppresses the message, so a condition that cannot be evaluated still prints. The
// counter advances per printed line, not per hit: the first is #0. The action is not run.
bool TraceBreakpoint::OnHit() {
    if (!TaskMatches() || condition_.Evaluate() == DbuBpStdCondition::kGoOn) return false;
    const std::string line = "[" + DbuShortLocationText(Ule()) + "] #" + std::to_string(counter_) + " " + MessagePart();
    DkLogOutput(line.c_str());
    ++counter_;
    return false;
}

// Numbering starts again at #0 after a reset.
void TraceBreakpoint::OnNotify(std::uint32_t code) {
    if (code == kDkNotifyReset) counter_ = 0;
}

// Access 1 gives read, 3 gives read-write, and any other value, 0 included, gives write.
std::uint16_t DataBreakpoint::GetType() const {
    if (access_ == kRead) return kTypeRead;
    if (access_ == (kRead | kWrite)) return kTypeReadWrite;
    return kTypeWrite;
}

// Read and write are separate registrations: access 3 over 4 units asks for kLlRead and kLlWrite,
// each with count 4, or 1 if the category takes no ranges. A half the category does not support is
// skipped and does not count as a failure.
bool DataBreakpoint::AddLowLevelBreaks(const DcLocation& location, std::uint32_t size) {
    const std::uint32_t count = RangesAllowed() ? size : 1;
    if ((access_ & kRead) && category_ && category_->SupportsType(kTypeRead) && !RegisterKind(location, kLlRead, count))
        return false;
    // A write half that fails leaves the read half set: the location still counts as failed.
    if ((access_ & kWrite) && category_ && category_->SupportsType(kTypeWrite) &&
        !RegisterKind(location, kLlWrite, count))
        return false;
    return true;
}

// The size is ignored: immediate breaks are registered with count 1. A refused read half ends the
// attempt before the write half.
bool ImmBreakpoint::AddLowLevelBreaks(const DcLocation& location, std::uint32_t) {
    if ((access_ & kRead) && !RegisterKind(location, kLlImmRead, 1)) return false;
    if ((access_ & kWrite) && !RegisterKind(location, kLlImmWrite, 1)) return false;
    return true;
}

// Neither the task filter nor the condition is consulted, so the action runs at each hit.
bool ImmBreakpoint::OnHit() {
    RunAction();
    return false;
}

}  // namespace Dbu
