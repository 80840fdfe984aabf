/*
 * Decides at a hit whether a breakpoint stops, runs its action, and words both for display. The
 * expression is judged first and the skips are counted after it, so only hits that meet the
 * condition use up a skip.
 */
#include "debugger/driverlib/DbuBpCondition.h"

#include "common/resources/ResFormat.h"
#include "debugger/kit/DkRecords.h"

namespace {

constexpr const char* kWhenTrue = "when \"%1%\" is true";                 // 25605
constexpr const char* kWhenChanged = "when \"%1%\" changes";              // 25606
constexpr const char* kSkips = "skip %1% times (%2% left)";               // 25607
constexpr const char* kExecute = "execute \"%1%\"";                       // 25603
constexpr const char* kExecuteNothing = "execute (nothing)";              // 25604

}  // namespace

// The remembered value belongs to the old expression, so it is dropped with it.
void DbuBpStdCondition::Set(const DbuBpConditionSettings& settings) {
    settings_ = settings;
    previous_.reset();
}

DbuBpStdCondition::Decision DbuBpStdCondition::Evaluate() {
    if (!settings_.expression.empty()) {
        std::unique_ptr<DbuBpValue> value = evaluator_ ? evaluator_->Evaluate(settings_.expression) : nullptr;
        if (!value) return kError;
        bool met = false;
        // Any mode other than 0 or 1 leaves met false, so the breakpoint never stops.
        if (settings_.changed == 0) {
            met = value->IsTrue();
        } else if (settings_.changed == 1) {
            // The first evaluation only remembers the value.
            met = previous_ && !value->Equals(*previous_);
            // Replaced at each evaluation, so a change is measured against the previous hit:
            // values 5, 5, 7, 7 meet the condition only at the third.
            previous_ = std::move(value);
        }
        if (!met) return kGoOn;
    }
    // With 2 skips remaining, two qualifying hits go on and the third stops.
    if (settings_.remainingSkips == 0) return kStop;
    --settings_.remainingSkips;
    return kGoOn;
}

// With both parts set it reads, for example, when "x" is true, skip 3 times (1 left).
std::string DbuBpStdCondition::Text() const {
    std::string text;
    if (!settings_.expression.empty())
        text = ResFormatStr(ResFormat(settings_.changed == 1 ? kWhenChanged : kWhenTrue) % settings_.expression);
    if (settings_.skipCount != 0) {
        if (!text.empty()) text += ", ";
        text += ResFormatStr(ResFormat(kSkips) % settings_.skipCount % settings_.remainingSkips);
    }
    return text;
}

void DbuBpStdCondition::OnNotify(std::uint32_t code) {
    if (code != kDkNotifyReset) return;
    settings_.remainingSkips = settings_.skipCount;
    previous_.reset();
}

bool DbuBpStdAction::Run() {
    if (text_.empty()) return true;
    return evaluator_ && evaluator_->Evaluate(text_) != nullptr;
}

std::string DbuBpStdAction::Text() const {
    return text_.empty() ? std::string(kExecuteNothing) : ResFormatStr(ResFormat(kExecute) % text_);
}
