// The breakpoint pages on real widgets, offscreen, with the driver library's own categories and
// descriptors: what each kind shows, the descriptor a first typed character makes, the changes
// each control writes, and the refusal of a breakpoint that does not check out.
#include <gtest/gtest.h>

#include <QTest>

#include "debugger/driverlib/BfUserBreakCategoryProvider.h"
#include "debugger/driverlib/BfUserBreakpointDescr.h"
#include "debugger/gui/windows/DbuBpAbstractView.h"
#include "debugger/gui/windows/DbuBpDialog.h"
#include "debugger/gui/windows/DbuBreakpointPages.h"
#include "debugger/gui/windows/test/QtTestApp.h"
#include "platform/Reporter.h"

namespace {

// The dialog's side, recording the page's reports.
struct Server : BfDialogServer {
    // Only a descriptor reported with kCreated is owned here. One that a test places in `given`
    // itself stays the test's, so it can live on the stack. A second kCreated destroys the first
    // descriptor, and pointers kept to it then dangle.
    void SetDescriptor(std::int32_t change, BfUserBreakpointDescr* d) override {
        changes.push_back(change);
        if (change == kCreated) owned.reset(d);
        if (change == kCreated) given = d;
    }
    // After kReleased this still returns the last descriptor, because `given` changes only on
    // kCreated.
    BfUserBreakpointDescr* GetDescriptor() override { return given; }
    std::vector<std::int32_t> changes;
    BfUserBreakpointDescr* given = nullptr;
    std::unique_ptr<BfUserBreakpointDescr> owned;
};

struct Prompts : platform::Reporter {
    // Answering at once keeps a refused OnApply from waiting on a real box, and the copy in `seen`
    // lets the test read its caption and text afterwards.
    Answer Ask(const Prompt& prompt) override {
        seen.push_back(prompt);
        return Answer::Ok;
    }
    std::vector<Prompt> seen;
};

TEST(DbuBreakpointPages, EachKindShowsItsControls) {
    QtTestApp::App();
    Dbu::CodeBpCategory code(true);
    Dbu::TraceBpCategory log(false);
    Dbu::DataBpCategory data(true);
    Dbu::ImmBpCategory imm;
    Dbu::SimpleCodeBpCategory simple;
    struct Case {
        // A reference, so the category objects above must outlive the table.
        BfUserBreakCategoryProvider& category;
        Dbu::BpKind kind;
        const char* caption;
        // The object name of the location control, not its text. Kinds can share one: Code and Log
        // both expect 11520.
        const char* location;
        bool size, condition, skip, action, message;
    };
    const Case cases[] = {
        {code, Dbu::BpKind::kCode, "Code", "11520", true, true, true, true, false},
        {simple, Dbu::BpKind::kSimpleCode, "Simple Code", "11632", false, false, false, false, false},
        {log, Dbu::BpKind::kLog, "Log", "11520", false, true, false, false, true},  // no ranges: no size
        {data, Dbu::BpKind::kData, "Data", "11521", true, true, true, true, false},
        {imm, Dbu::BpKind::kImm, "Immediate", "11521", false, false, false, true, false},
    };
    for (const Case& c : cases) {
        Dbu::BreakpointPage page(c.kind, c.category);
        page.OnInit();
        // isVisible() is true only once the page itself is shown. Without this call the size
        // column would read false for each kind.
        page.show();
        EXPECT_EQ(page.Caption(), c.caption);
        EXPECT_EQ(page.Location()->objectName(), c.location) << c.caption;
        // A page may have no size group or keep a hidden one, and both count as not shown. The
        // four checks below ask only whether the control exists.
        EXPECT_EQ(page.SizeGroup() != nullptr && page.SizeGroup()->isVisible(), c.size) << c.caption;
        EXPECT_EQ(page.Condition() != nullptr, c.condition) << c.caption;
        EXPECT_EQ(page.SkipCount() != nullptr, c.skip) << c.caption;
        EXPECT_EQ(page.Action() != nullptr, c.action) << c.caption;
        EXPECT_EQ(page.Message() != nullptr, c.message) << c.caption;
        // A target without tasks: no page offers the Task button.
        EXPECT_TRUE(page.TaskButton() == nullptr || !page.TaskButton()->isVisible()) << c.caption;
    }
}

TEST(DbuBreakpointPages, TypingALocationMakesADescriptorAndClearingItLetsGo) {
    QtTestApp::App();
    Dbu::CodeBpCategory code(true);
    // Declared before the page so that it, and the descriptor it owns, outlive the page.
    Server server;
    Dbu::BreakpointPage page(Dbu::BpKind::kCode, code);
    page.SetServer(&server);
    page.OnInit();
    page.show();
    // The server has no descriptor yet, so the page shows its defaults: size 1, automatic, with
    // the size edit disabled.
    page.OnSetActive();
    EXPECT_EQ(page.SizeEdit()->text(), "1");
    EXPECT_TRUE(page.AutoSize()->isChecked());
    EXPECT_FALSE(page.SizeEdit()->isEnabled());
    QTest::keyClicks(page.Location(), "m");
    // Comparing the whole list proves that one character gave exactly one report. The letters
    // typed next must land in this same descriptor, which is why `descr` can be kept.
    ASSERT_EQ(server.changes, std::vector<std::int32_t>{BfDialogServer::kCreated});
    auto* descr = dynamic_cast<Dbu::CodeBreakpointDescr*>(server.given);
    ASSERT_NE(descr, nullptr);
    EXPECT_TRUE(descr->IsNew());
    QTest::keyClicks(page.Location(), "ain");
    EXPECT_EQ(descr->locationText, "main");
    QTest::keyClicks(page.Condition(), "i>3");
    EXPECT_EQ(descr->condition.expression, "i>3");
    page.ConditionChanged()->click();
    EXPECT_EQ(descr->condition.changed, 1);
    // Selecting first makes the 7 replace the shown count instead of joining its digits. The
    // remaining skips must restart at the new count too.
    page.SkipCount()->selectAll();
    QTest::keyClicks(page.SkipCount(), "7");
    EXPECT_EQ(descr->condition.skipCount, 7u);
    EXPECT_EQ(descr->condition.remainingSkips, 7u);
    QTest::keyClicks(page.Action(), "n++");
    EXPECT_EQ(descr->action, "n++");
    // Manual copies the shown size into the descriptor; automatic sets it back to 0.
    page.SizeEdit()->setText("4");
    // The edit was still disabled when it got the 4, so the text was set from code. It reaches the
    // descriptor only with this click.
    page.ManualSize()->click();
    EXPECT_TRUE(page.SizeEdit()->isEnabled());
    EXPECT_EQ(descr->manualSize, 4u);
    page.AutoSize()->click();
    EXPECT_EQ(descr->manualSize, 0u);
    EXPECT_TRUE(page.IsPageModified());
    page.Location()->selectAll();
    QTest::keyClick(page.Location(), Qt::Key_Delete);
    // Only the last report is checked, since the edits in between may have added others.
    EXPECT_EQ(server.changes.back(), BfDialogServer::kReleased);
    EXPECT_EQ(page.GetDescriptor(), nullptr);
    // The picker's text counts as typed: a new descriptor again.
    page.editLocation = [](std::string& text) {
        // The picker receives the current location, empty after the deletion, and hands its choice
        // back through the same reference. Returning true accepts it.
        EXPECT_EQ(text, "");
        text = "{main.c}.12.1";
        return true;
    };
    page.findChild<QPushButton*>("11522")->click();
    EXPECT_EQ(page.Location()->text(), "{main.c}.12.1");
    EXPECT_EQ(server.changes.back(), BfDialogServer::kCreated);
    ASSERT_NE(page.GetDescriptor(), nullptr);
    EXPECT_EQ(static_cast<Dbu::UleBreakpointDescr*>(page.GetDescriptor())->locationText, "{main.c}.12.1");
}

TEST(DbuBreakpointPages, AnEditedDescriptorShowsItsValuesAndAnInvalidOneKeepsThePage) {
    QtTestApp::App();
    Dbu::DataBpCategory data(true);
    Dbu::DataBreakpointDescr descr;
    descr.locationText = "buf";
    descr.manualSize = 2;
    descr.access = 2;
    descr.condition = {3, 1, 1, "x"};
    // Filling the fields by hand must not count as an edit: the first OnApply relies on a clear
    // flag, and the later IsModified check must see only what the page did.
    descr.SetModified(false);
    Server server;
    server.given = &descr;
    Dbu::BreakpointPage page(Dbu::BpKind::kData, data);
    page.SetServer(&server);
    page.OnInit();
    page.show();
    page.OnSetActive();
    EXPECT_EQ(page.Location()->text(), "buf");
    EXPECT_TRUE(page.ManualSize()->isChecked());
    EXPECT_EQ(page.SizeEdit()->text(), "2");
    EXPECT_TRUE(page.findChild<QRadioButton*>("11527")->isChecked());  // Write
    EXPECT_TRUE(page.ConditionChanged()->isChecked());
    EXPECT_EQ(page.SkipCount()->text(), "3");
    EXPECT_EQ(page.AutoSize()->text(), "Auto");  // no automatic size known

    // Nothing changed: the page lets go and the dialog may close.
    EXPECT_TRUE(page.OnApply());
    // The successful apply made the page let go, so it has to fetch the descriptor from the server
    // again before a click can change it.
    page.OnSetActive();
    page.findChild<QRadioButton*>("11526")->click();  // Read
    EXPECT_EQ(descr.access, 1u);
    EXPECT_TRUE(descr.IsModified());

    // A changed breakpoint that does not check out (no program to resolve it): beep, the box,
    // and the page stays.
    Prompts prompts;
    // Declared after `prompts`, so it is destroyed before the reporter it refers to.
    platform::ScopedReporter scoped(prompts);
    EXPECT_FALSE(page.OnApply());
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].caption, "Invalid Breakpoint");
    EXPECT_EQ(prompts.seen[0].text, "Cannot set breakpoint: " + descr.GetText());
    // Unlike after the successful apply, the page still holds the descriptor, so the user can
    // correct it.
    EXPECT_EQ(page.GetDescriptor(), &descr);
}

TEST(DbuBreakpointPages, SameTaskAgainChangesNothing) {
    QtTestApp::App();
    Dbu::CodeBpCategory code(true);
    Dbu::CodeBreakpointDescr descr;
    descr.locationText = "main";
    descr.taskSpecific = true;
    descr.task = 5;
    // Starts from an unmodified descriptor bound to task 5, so a set flag can only come from the
    // page.
    descr.SetModified(false);
    Server server;
    server.given = &descr;
    Dbu::BreakpointPage page(Dbu::BpKind::kCode, code);
    page.SetServer(&server);
    page.OnSetActive();
    // Accepting is not enough to count as a change: the values come back as they went in, so
    // neither the flag nor a report may follow.
    page.chooseTask = [](bool& specific, std::uint32_t& task) { return true; };  // OK, unchanged
    page.TaskButton()->click();
    EXPECT_FALSE(descr.IsModified());
    EXPECT_TRUE(server.changes.empty());
    page.chooseTask = [](bool& specific, std::uint32_t& task) {
        task = 6;
        return true;
    };
    page.TaskButton()->click();
    EXPECT_EQ(descr.task, 6u);
    EXPECT_TRUE(descr.IsModified());
    // Going from task 5 to 6 gives one report in total, which also confirms that the first click
    // sent none.
    EXPECT_EQ(server.changes, std::vector<std::int32_t>{BfDialogServer::kChanged});

    // Without target tasks the task dialog offers none and answers the error value.
    CDbuTaskSpecificDlg dialog(true, 5);
    EXPECT_EQ(dialog.Tasks()->count(), 0);
    // The 5 passed in is not returned, as the list has no entry for it, while the task-specific
    // flag keeps its value.
    EXPECT_EQ(dialog.Task(), 0xffffffffu);
    EXPECT_TRUE(dialog.TaskSpecific());
}

// The dialog finds the kinds' pages by their categories.
TEST(DbuBreakpointPages, TheDialogHostsTheCategorysPage) {
    QtTestApp::App();
    // Must come before the dialog is built, because the dialog looks up its page by category.
    DbuRegisterBreakpointPages();
    Dbu::ImmBpCategory imm;
    DbuBpSource source;
    DbuBpDialog dialog(&imm, nullptr, source);
    auto* page = dynamic_cast<Dbu::BreakpointPage*>(dialog.Page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Kind(), Dbu::BpKind::kImm);
    // Registration outlives this test, so the names are taken out again for whatever runs later in
    // the same process.
    for (const char* name : {"STD_CODE", "STD_SIMPLE_CODE", "STD_LOG", "STD_DATA", "STD_IMM"})
        DbuUnregisterBreakpointPage(name);
}

}  // namespace
