// The optimizer's settings: what each level leaves on, and how a function's optimize pragmas
// change the compilation's settings and what they report.
#include <gtest/gtest.h>

#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoSettings.h"
#include "core/compiler_core/src/optimizer/GoTargetControl.h"
#include "core/compiler_core/src/ir/BeSegmentNames.h"
#include "core/compiler_core/src/target/support/TaSegmentNames.h"
#include "core/compiler_core/src/ir/PaSymbolTableEDG.h"
#include "core/compiler_core/test/PaSymbolTestSupport.h"

namespace {

using namespace symtest;

// Switch numbers are collected in ascending order, so a result compares directly with a literal
// list that is sorted the same way.
std::vector<int> DisabledSwitches(const GoSettings& settings) {
    std::vector<int> off;
    for (int n = 0; n < GoTransformFlags::Count; ++n) {
        if (!settings.IsPassEnabled(n))
            off.push_back(n);
    }
    return off;
}

// The lists nest: level 3 turns off seven switches, level 2 adds 0, 1, 5, 13 and 17, level 1 adds
// 2 and 8, and level 0 adds 7. A switch moved in one row usually has to move in the rows below it
// too.
TEST(GoSettings, EachLevelDisablesItsSwitchesAndARaiseEnablesNothing) {
    const struct {
        int level;
        std::vector<int> off;
    } cases[] = {
        {4, {}},
        {3, {3, 4, 9, 10, 14, 15, 16}},
        {2, {0, 1, 3, 4, 5, 9, 10, 13, 14, 15, 16, 17}},
        {1, {0, 1, 2, 3, 4, 5, 8, 9, 10, 13, 14, 15, 16, 17}},
        {0, {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 13, 14, 15, 16, 17}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisabledSwitches(GoSettings(c.level, false, GoTransformFlags())), c.off) << c.level;
    GoSettings low(2, false, GoTransformFlags());
    // LowerLevel answers 1 when it refuses and 0 when it has lowered the level.
    EXPECT_EQ(low.LowerLevel(9), 1);  // a raise is refused
    EXPECT_EQ(low.Level(), 2);
    EXPECT_EQ(low.LowerLevel(1), 0);
    EXPECT_EQ(low.Level(), 1);
    // SetLevel does raise the level, but switch 2, which went off on the way from level 2 to 1,
    // stays off. Disabling works one way only.
    low.SetLevel(4);
    EXPECT_FALSE(low.IsPassEnabled(2));
    // Index is the 0 to 9 scale, value the internal level: 0 to 2 give 1, 3 gives 2, 4 to 6 give
    // 3, and 7 to 9 give 4. No step of the scale reaches level 0.
    const int levels[10] = {1, 1, 1, 2, 3, 3, 3, 4, 4, 4};
    for (int scale = 0; scale <= 9; ++scale)
        EXPECT_EQ(GoSettings::LevelFromScale(scale), levels[scale]) << scale;
    GoTransformFlags flags;
    // Disable hands both numbers back unchanged, and switch 22 is still on afterwards, so neither
    // call touched that neighbour.
    EXPECT_EQ(flags.Disable(23), 23);
    EXPECT_EQ(flags.Disable(-1), -1);
    EXPECT_FALSE(flags.IsEnabled(23));
    EXPECT_TRUE(flags.IsEnabled(22));
}

class GoPragmaOptimize : public Fixture {
protected:
    // A function with the optimize pragmas `texts`, in order.
    const quillc::PaFunctionSymbol* Function(const std::vector<std::string>& texts) {
        fe::Routine& routine = Make<fe::Routine>();
        routine.name = "f";
        routine.type = &IntType();
        for (const std::string& text : texts) {
            fe::PragmaRecord& pragma = Make<fe::PragmaRecord>();
            pragma.kind = static_cast<std::uint8_t>(fe::PragmaKind::Optimize);
            pragma.text = text;
            routine.pragmas.push_back(&pragma);
        }
        routine.hasPragmas = !texts.empty();
        return quillc::PaSymbolTableEDG::Instance().ForRoutine(&routine);
    }
    // Joins the captured texts in the order they were reported, so one comparison checks wording,
    // order and number. The tests clear the capture first to drop earlier messages.
    std::string Messages() const {
        std::string all;
        for (const std::string& text : capture_.texts)
            all += text;
        return all;
    }
};

TEST_F(GoPragmaOptimize, WordsChangeTheGoalAndLowerTheLevel) {
    GoMain& optimizer = GoMain::Instance();
    std::array<std::uint8_t, GoTransformFlags::Count> all{};
    all.fill(1);
    optimizer.Configure(3, false, all);
    capture_.texts.clear();
    // "speed" sets the goal although the configuration passed false. The 9 stands for level 4,
    // above the current 2, and is refused. The walk still goes on to "s12", which gives the second
    // message.
    GoSettings s = optimizer.SettingsFor(Function({"optimize=speed 9 s12"}), true);
    EXPECT_TRUE(s.ForSpeed());
    EXPECT_EQ(s.Level(), 2);
    EXPECT_EQ(Messages(), "Optimization can only be lowered from the default, not raised\n"
                          "Unknown token \"s12\" encountered in #pragma optimize, discarded\n");

    optimizer.Configure(9, false, all);
    s = optimizer.SettingsFor(Function({"optimize=2"}), true);
    EXPECT_EQ(s.Level(), 1);
    EXPECT_EQ(DisabledSwitches(s), (std::vector<int>{0, 1, 2, 3, 4, 5, 8, 9, 10, 13, 14, 15, 16, 17}));

    s = optimizer.SettingsFor(Function({"optimize=no_inline"}), true);
    EXPECT_FALSE(s.IsPassEnabled(4));
    EXPECT_TRUE(s.IsPassEnabled(19));
    EXPECT_EQ(s.Level(), 4);
}

TEST_F(GoPragmaOptimize, APragmaWithoutEqualsEndsTheWalk) {
    GoMain& optimizer = GoMain::Instance();
    std::array<std::uint8_t, GoTransformFlags::Count> all{};
    all.fill(1);
    optimizer.Configure(9, false, all);
    capture_.texts.clear();
    const GoSettings s = optimizer.SettingsFor(Function({"optimize=no_cse", "optimize", "optimize=1"}), true);
    EXPECT_FALSE(s.IsPassEnabled(1));
    EXPECT_EQ(s.Level(), 4);
    EXPECT_EQ(Messages(), "Unknown syntax in #pragma optimize, discarded\n");
    // The quiet evaluation reports nothing.
    capture_.texts.clear();
    EXPECT_FALSE(optimizer.IsLowOptimization(Function({"optimize=bogus"})));
    EXPECT_TRUE(capture_.texts.empty());
}

// Cluster keys: one per named segment, in the order the segments are first met; variables in
// no named segment fall back by their kind; what is not a defined variable is an internal error.
class GoClusterKeys : public Fixture {};

TEST_F(GoClusterKeys, NamedSegmentsShareAKeyAndTheOthersFallBackByKind) {
    GoTargetControl control;
    TaSegmentNames names;
    control.SetSegmentNames(&names);
    const fe::TypeRecord& constInt = Qualified(IntType(), fe::kQualConst);
    const auto symbol = [](fe::Variable& v) { return PaSymbolTableEDG::Instance().ForVariable(&v); };
    const auto placed = [&](const char* name, const fe::TypeRecord* type, const char* segment) {
        fe::Variable& v = Variable(name, fe::StorageClass::Static, type);
        v.locationString = segment;
        return symbol(v);
    };
    const auto noInit = [&](const char* name) {
        PaVariableSymbolEDG* s = symbol(Variable(name, fe::StorageClass::Static));
        s->SetAttributeNoInit();
        return s;
    };
    const BeSegmentPragma dataPragma{"DSEG", false, fe::kNoMemory}, constPragma{"CSEG", true, fe::kNoMemory},
        otherMemory{"FAR", true, 5};

    EXPECT_EQ(control.ClusterKey(placed("a", &constInt, "SEGA"), nullptr), 0);
    EXPECT_EQ(control.ClusterKey(placed("b", &constInt, "SEGA"), &constPragma), 0);
    EXPECT_EQ(control.ClusterKey(noInit("c"), &dataPragma), 1);
    EXPECT_EQ(control.ClusterKey(placed("d", &constInt, nullptr), &constPragma), 2);
    EXPECT_EQ(control.ClusterKey(placed("e", &constInt, nullptr), &otherMemory), -1);
    // The fallbacks are -1 for a constant, -2 for a no-init variable and -3 for a plain one. "h"
    // gets -3 even though it is placed in SEGA, which already has key 0.
    EXPECT_EQ(control.ClusterKey(placed("f", &constInt, nullptr), &dataPragma), -1);
    EXPECT_EQ(control.ClusterKey(noInit("g"), &constPragma), -2);
    EXPECT_EQ(control.ClusterKey(placed("h", &IntType(), "SEGA"), nullptr), -3);
    EXPECT_EQ(control.ClusterKey(noInit("i"), &dataPragma), 1);

    // Without segment names set, even a constant placed in SEGA gets the constants' fallback.
    GoTargetControl unnamed;
    EXPECT_EQ(unnamed.ClusterKey(placed("j", &constInt, "SEGA"), nullptr), -1);

    fe::Variable& external = Variable("k", fe::StorageClass::Extern);
    EXPECT_EQ(InternalError([&] { control.ClusterKey(symbol(external), nullptr); }),
              "[GoTargetControl::ClusterKey]: Symbol not defined\n");
    fe::Routine& routine = Routine("l");
    // Marked as defined, so that the error can only come from the symbol being no variable.
    routine.defined = true;
    PaSymbol* function = PaSymbolTableEDG::Instance().ForRoutine(&routine);
    EXPECT_EQ(InternalError([&] { control.ClusterKey(function, nullptr); }),
              "[GoTargetControl::ClusterKey]: Non variable symbol\n");
}

TEST(GoTargetControlDefaults, CountsAndQueriesAnswerAsTheBaseTargetDoes) {
    struct Counter : GoValueCounter {
        // Counts 2 for its own address and 0 for any other, so the address of the query below
        // serves as a value with no count.
        std::int64_t CountOf(const void* value) const override { return value == this ? 2 : 0; }
    } counter;
    struct Query : GoTargetQuery {
        bool Answer(std::int64_t value) const override { return value == 7; }
    } query;
    GoTargetControl control;
    EXPECT_TRUE(control.IsPositiveCount(&counter, counter));
    EXPECT_TRUE(control.IsPositiveCountB(&counter, counter));
    EXPECT_FALSE(control.IsPositiveCount(&query, counter));
    EXPECT_TRUE(control.TargetQueryE(query, 7));
    EXPECT_FALSE(control.TargetQueryE(query, 8));
    EXPECT_EQ(control.TargetQueryG(), nullptr);
    EXPECT_EQ(control.TargetQueryB(nullptr, nullptr), nullptr);
}

}  // namespace
