/*
 * Checks when a breakpoint condition stops, goes on or reports an error, and the texts of
 * conditions and actions. A fake evaluator plays back listed values, one per evaluation, so each
 * expected decision can be traced to a number. Resets are sent through the kit's notification
 * dispatch and not to the condition itself, so the tests also cover that a condition listens for
 * them.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debugger/driverlib/DbuBpCondition.h"
#include "debugger/kit/DkRecords.h"

namespace {

class IntValue : public DbuBpValue {
public:
    explicit IntValue(long value) : value_(value) {}
    bool IsTrue() const override { return value_ != 0; }
    bool Equals(const DbuBpValue& other) const override {
        // A value of another type gives null here and so counts as different.
        const auto* o = dynamic_cast<const IntValue*>(&other);
        return o && o->value_ == value_;
    }

private:
    long value_;
};

// Each text gives its values in turn (the last one again when they run out); unknown texts fail.
class FakeEvaluator : public DbuBpEvaluator {
public:
    std::unique_ptr<DbuBpValue> Evaluate(const std::string& text) override {
        // Noted before the lookup, so texts that fail are listed too; an empty list proves that
        // nothing was evaluated.
        evaluated.push_back(text);
        auto it = values.find(text);
        if (it == values.end() || it->second.empty()) return nullptr;
        const long v = it->second.front();
        // The last value is never removed: {0, 0, 1} gives 0, 0, 1, 1 and so on.
        if (it->second.size() > 1) it->second.pop_front();
        return std::make_unique<IntValue>(v);
    }
    std::map<std::string, std::deque<long>> values;
    std::vector<std::string> evaluated;
};

using D = DbuBpStdCondition::Decision;

// The hits share one condition, so skips used up and values remembered carry over from one to the
// next, and between calls.
std::vector<D> Hits(DbuBpStdCondition& condition, int n) {
    std::vector<D> decisions;
    for (int i = 0; i < n; ++i) decisions.push_back(condition.Evaluate());
    return decisions;
}

TEST(DbuBpCondition, SkipsAreTakenWhenTheConditionHoldsAndComeBackAtAReset) {
    FakeEvaluator evaluator;
    evaluator.values["x > 0"] = {1};
    DbuBpStdCondition condition(&evaluator);
    // The fields are the skips, the skips left, the changed flag and the expression. Two hits use
    // up the skips and the third stops.
    condition.Set({2, 2, 0, "x > 0"});
    EXPECT_EQ(Hits(condition, 4), (std::vector<D>{D::kGoOn, D::kGoOn, D::kStop, D::kStop}));
    EXPECT_EQ(condition.Get().remainingSkips, 0u);
    DkDispatchNotification(kDkNotifyRefresh);  // other notifications change nothing
    EXPECT_EQ(condition.Evaluate(), D::kStop);
    DkDispatchNotification(kDkNotifyReset);
    // The reset brings the skips left from 0 back to 2, so the first sequence repeats.
    EXPECT_EQ(Hits(condition, 3), (std::vector<D>{D::kGoOn, D::kGoOn, D::kStop}));

    // A condition that does not hold takes no skip.
    evaluator.values["x > 0"] = {0, 0, 1};
    condition.Set({1, 1, 0, "x > 0"});
    // The values 0 and 0 leave the skip alone, the first 1 takes it, and the repeated 1 stops.
    EXPECT_EQ(Hits(condition, 4), (std::vector<D>{D::kGoOn, D::kGoOn, D::kGoOn, D::kStop}));
}

TEST(DbuBpCondition, ChangedModeStopsOnlyWhenTheValueDiffersFromTheLastOne) {
    FakeEvaluator evaluator;
    evaluator.values["v"] = {5, 5, 6, 6, 7};
    DbuBpStdCondition condition(&evaluator);
    condition.Set({0, 0, 1, "v"});
    // The first 5 is only remembered and the second equals it; 6 stops, the next 6 does not, and 7
    // stops again.
    EXPECT_EQ(Hits(condition, 5), (std::vector<D>{D::kGoOn, D::kGoOn, D::kStop, D::kGoOn, D::kStop}));
    // After a reset the first evaluation only remembers again.
    DkDispatchNotification(kDkNotifyReset);
    // The last value before the reset was 7, so the first 9 would stop if it were still
    // remembered.
    evaluator.values["v"] = {9, 9};
    EXPECT_EQ(Hits(condition, 2), (std::vector<D>{D::kGoOn, D::kGoOn}));
    // A changed flag other than 0 and 1 never holds.
    condition.Set({0, 0, 2, "v"});
    EXPECT_EQ(condition.Evaluate(), D::kGoOn);
}

TEST(DbuBpCondition, AnExpressionThatCannotBeEvaluatedIsAnError) {
    FakeEvaluator evaluator;
    DbuBpStdCondition condition(&evaluator);
    condition.Set({3, 3, 0, "nosuch"});
    EXPECT_EQ(condition.Evaluate(), D::kError);
    // A failed evaluation must not use up a skip.
    EXPECT_EQ(condition.Get().remainingSkips, 3u);
    DbuBpStdCondition withoutLanguage(nullptr);
    withoutLanguage.Set({0, 0, 0, "x"});
    // A null evaluator is an error only when there is an expression to evaluate.
    EXPECT_EQ(withoutLanguage.Evaluate(), D::kError);
    withoutLanguage.Set({});
    EXPECT_EQ(withoutLanguage.Evaluate(), D::kStop);  // no condition: every hit stops
}

TEST(DbuBpCondition, TextsOfConditionsAndActions) {
    struct Case {
        DbuBpConditionSettings settings;
        const char* text;
    };
    const Case cases[] = {
        {{0, 0, 0, ""}, ""},
        {{0, 0, 0, "i == 3"}, "when \"i == 3\" is true"},
        {{0, 0, 1, "i"}, "when \"i\" changes"},
        {{4, 2, 0, ""}, "skip 4 times (2 left)"},
        {{4, 4, 1, "i"}, "when \"i\" changes, skip 4 times (4 left)"},
    };
    for (const Case& c : cases) {
        // The texts are built from the settings alone, so no evaluator is needed.
        DbuBpStdCondition condition(nullptr);
        condition.Set(c.settings);
        EXPECT_EQ(condition.Text(), c.text);
    }
    FakeEvaluator evaluator;
    evaluator.values["__var x"] = {0};
    DbuBpStdAction action(&evaluator);
    EXPECT_EQ(action.Text(), "execute (nothing)");
    EXPECT_TRUE(action.Run());
    // An empty action succeeds without asking the evaluator.
    EXPECT_TRUE(evaluator.evaluated.empty());
    action.Set("__var x");
    EXPECT_EQ(action.Text(), "execute \"__var x\"");
    EXPECT_TRUE(action.Run());  // a value of 0 is still an action that ran
    action.Set("broken(");
    // The fake has no values for this text and returns null, which the action reports as failure.
    EXPECT_FALSE(action.Run());
}

}  // namespace
