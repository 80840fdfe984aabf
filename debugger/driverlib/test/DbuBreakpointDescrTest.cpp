/*
 * Pins the texts and rules of breakpoint descriptors, their categories and the function that
 * registers those categories. The tests compare answers with literal strings, so a change of
 * wording, spacing or mark name fails here. Each category class reaches its object through a
 * static Instance(), state that the last two tests share; both leave the code category's instance
 * null when they end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "debugger/driverlib/BfUserBreakCategoryProvider.h"
#include "debugger/driverlib/BfUserBreakpointDescr.h"
#include "debugger/driverlib/DbuBreakpointStore.h"

namespace {

// The one-line texts a descriptor builds from its own fields, for every kind.
TEST(DbuBreakpointDescr, TextsOfEveryKind) {
    struct Case {
        std::unique_ptr<Dbu::UleBreakpointDescr> descr;
        const char* text;
    };
    auto code = std::make_unique<Dbu::CodeBreakpointDescr>();
    code->displayText = "main.c:12.1";
    // The first two numbers come out as the skip count and the skips left, and the third picks the
    // wording: 0 gives "is true", 1 gives "changes". So {2, 2, 0, "i>3"} reads as true-condition
    // i>3, skip 2 times (2 left).
    code->condition = {2, 2, 0, "i>3"};
    auto data = std::make_unique<Dbu::DataBreakpointDescr>();
    data->displayText = "buf";
    // Access works as bits in the text: 3 shows as [RW] and 2 as [ W], with a blank holding the
    // place of the missing letter.
    data->access = 3;
    data->manualSize = 4;
    auto imm = std::make_unique<Dbu::ImmBreakpointDescr>();
    imm->displayText = "X";
    imm->access = 2;
    auto log = std::make_unique<Dbu::TraceBreakpointDescr>();
    log->displayText = "main.c:7.1";
    log->message = "hello";
    // A size is set here but the log text shows none, while the data and changed-code cases print
    // theirs.
    log->manualSize = 1;
    auto changed = std::make_unique<Dbu::CodeBreakpointDescr>();
    changed->displayText = "f";
    changed->condition = {0, 0, 1, "x"};
    changed->action = "count++";
    changed->manualSize = 2;
    auto simple = std::make_unique<Dbu::SimpleCodeBreakpointDescr>();
    simple->displayText = "g";
    simple->condition = {1, 1, 0, "ignored"};  // a simple code breakpoint has none
    auto readImm = std::make_unique<Dbu::ImmBreakpointDescr>();
    readImm->displayText = "Y";
    readImm->action = "n++";
    readImm->condition = {3, 1, 0, ""};

    Case cases[] = {
        {std::move(code), "Code @ main.c:12.1 when \"i>3\" is true, skip 2 times (2 left)"},
        {std::move(data), "Data @ [RW] buf [size 4]"},
        {std::move(imm), "Imm @ [ W] X execute (nothing)"},
        {std::move(log), "Log @ main.c:7.1 <hello>"},
        {std::move(changed), "Code @ f [size 2] when \"x\" changes execute \"count++\""},
        {std::move(simple), "Simple Code @ g"},
        {std::move(readImm), "Imm @ [R ] Y skip 3 times (1 left) execute \"n++\""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.descr->GetText(), c.text);
}

TEST(DbuBreakpointCategories, NamesTypesAndMarksOfEveryCategory) {
    struct Case {
        std::unique_ptr<Dbu::UleBpCategory> category;
        const char* name;
        const char* description;
        const char* enabledMark;
        bool types[6];  // SupportsType of 0 to 5
    };
    Case cases[] = {
        {std::make_unique<Dbu::CodeBpCategory>(true), "STD_CODE", "Code", "IDI_DBU_CODE_BP_MARK", {0, 1, 0, 0, 0, 0}},
        {std::make_unique<Dbu::SimpleCodeBpCategory>(), "STD_SIMPLE_CODE", "Simple Code", "IDI_DBU_CODE_BP_MARK",
         {0, 1, 0, 0, 0, 0}},
        {std::make_unique<Dbu::TraceBpCategory>(false), "STD_LOG", "Log", "IDI_DBU_TRACE_BP_MARK", {0, 1, 0, 0, 0, 0}},
        {std::make_unique<Dbu::DataBpCategory>(true), "STD_DATA", "Data", "DEFAULT", {0, 0, 1, 1, 1, 0}},
        {std::make_unique<Dbu::ImmBpCategory>(), "STD_IMM", "Imm", "DEFAULT", {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.category->GetName(), c.name);
        EXPECT_EQ(c.category->GetDescription(), c.description);
        EXPECT_STREQ(c.category->GetEnabledMarkName(), c.enabledMark);
        // Types 0 and 5 lie just outside the supported ones, so the loop checks the borders too:
        // code, simple code and log take type 1, data takes 2 to 4, and immediate takes none.
        for (std::uint16_t type = 0; type < 6; ++type)
            EXPECT_EQ(c.category->SupportsType(type), c.types[type]) << c.name << " type " << type;
    }
    // Each class reaches its one instance while it lives.
    EXPECT_EQ(Dbu::CodeBpCategory::Instance(), cases[0].category.get());
    // The constructor argument decides this: the code category was built with true, the trace one
    // with false.
    EXPECT_TRUE(Dbu::CodeBpCategory::Instance()->RangesAllowed());
    EXPECT_FALSE(Dbu::TraceBpCategory::Instance()->RangesAllowed());
    cases[0].category.reset();
    EXPECT_EQ(Dbu::CodeBpCategory::Instance(), nullptr);
}

TEST(DbuBreakpointStore, RegistersEachKindOnceAndRefusesOthers) {
    EXPECT_TRUE(DbuRegisterBreakpointCategory(kDbuCodeBreakpoints, 1));
    Dbu::CodeBpCategory* first = Dbu::CodeBpCategory::Instance();
    // Registering the same kind again succeeds without a new object: the pointer stays the same,
    // and the range setting of the first call outlives the 0 passed here.
    EXPECT_TRUE(DbuRegisterBreakpointCategory(kDbuCodeBreakpoints, 0));
    EXPECT_EQ(Dbu::CodeBpCategory::Instance(), first);
    EXPECT_TRUE(first->RangesAllowed());
    EXPECT_FALSE(DbuRegisterBreakpointCategory(5, 1));
    DbuUnregisterAllBreakpointCategories();
    EXPECT_EQ(Dbu::CodeBpCategory::Instance(), nullptr);
    // Without the debugger's settings there is nothing to load or save.
    EXPECT_FALSE(DbuLoadBreakpoints());
}

}  // namespace
