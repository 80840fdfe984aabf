// The expression windows offscreen over the program stopped in the simulator: what they paint,
// the mouse and keys on their rows, editing in place, the context menu, their saved content,
// the QuickWatch history, the Live Watch refresh and their help topics; a screen of each goes to
// build/screens/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfContentStorage.h"
#include "debugger/driverlib/DbuDownloadBuffer.h"
#include "debugger/gui/inspect/DgExprWindows.h"
#include "debugger/gui/inspect/DgInspectTexts.h"
#include "debugger/gui/inspect/DgQWatchMfcView.h"
#include "debugger/gui/inspect/DgStaticWatchMfcView.h"
#include "debugger/gui/inspect/DgSymbolResolver.h"
#include "debugger/gui/inspect/DgWatchMfcView.h"
#include "debugger/gui/inspect/test/DgInspectProgram.h"
#include "debugger/gui/session/DgSessionCmdTarget.h"
#include "debugger/gui/session/DgSessionLinks.h"
#include "debugger/gui/session/test/DgHelpTopics.h"
#include "debugger/gui/windows/test/QtTestApp.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

// Starts every test at the same stop, with counter at 7 and the formats and options at their
// defaults. The helpers give fixed window sizes, box positions to click and a way to the kernel
// that bypasses the windows.
class InspectWindows : public InspectProgram {
protected:
    void SetUp() override {
        DgResetFormatDictionaries();
        DgSetExprOptions(DgExprOptions{});
        ASSERT_NO_FATAL_FAILURE(BuildAndStop());
    }
    void TearDown() override {
        DgResetFormatDictionaries();
        InspectProgram::TearDown();
    }
    // Asks the kernel directly, so a test can check that an edit reached the target and not just
    // the window. An assignment is an expression too: "counter = 43" writes the target and gives
    // back 43, which is how tests change a value behind a window. It returns a value, so failures
    // are recorded without ending the test.
    static std::int64_t KernelNumber(const std::string& text) {
        DkExpression expression;
        DkValue value;
        EXPECT_EQ(expression.Compile(text, false), 0) << text;
        EXPECT_EQ(expression.Evaluate(value, false), 0) << text;
        std::uint64_t number = 0;
        EXPECT_TRUE(value.GetInteger(&number)) << text;
        return static_cast<std::int64_t>(number);
    }
    // Gives the first row with the name. Expanding, collapsing or removing rows above it makes the
    // index stale, so look it up again after such a step.
    static int Find(const DgExprInspectorMfcView& view, const std::string& name) {
        for (std::size_t row = 0; row < view.Rows().size(); ++row)
            if (view.Rows()[row].name == name) return static_cast<int>(row);
        ADD_FAILURE() << "no row " << name;
        return -1;
    }
    // The columns take 550 of the 640 pixels, so the cells that tests click lie inside the
    // viewport. Pending events are handled here so that the window is laid out before its
    // rectangles are used.
    static void Show(DgExprInspectorMfcView& view) {
        view.resize(640, 300);
        view.SetColumnWidth(0, 170);
        view.SetColumnWidth(1, 150);
        view.SetColumnWidth(2, 110);
        view.SetColumnWidth(3, 120);
        view.show();
        QApplication::processEvents();
    }
    static void SaveScreen(QWidget& view, const char* name) {
        QApplication::processEvents();
        // Creates missing parent directories as well, and an existing directory is no error.
        QDir().mkpath(ZT_TEST_BINARY_DIR "/../../../screens");
        view.grab().save(QString(ZT_TEST_BINARY_DIR "/../../../screens/") + name);
    }
    // The level is the row's nesting depth, 0 for a top expression; it has to match the row, since
    // the box position is worked out from it.
    static QPoint BoxCentre(const DgExprInspectorMfcView& view, int row, int level) {
        QRect glyph, box;
        DgExprInspectorMfcView::CalcRowRects(view.CellRect(row, 0), glyph, box, level);
        return box.center();
    }
};

}  // namespace

// One long scenario on a single window: expanding, editing, formats, painting, tool tips,
// dropping, removing and saving. Later steps rely on the rows, widths and values left by earlier
// ones, so a step cannot be moved or taken out alone.
TEST_F(InspectWindows, TheWatchWindowExpandsEditsAndKeepsItsExpressions) {
    DgWatchMfcView view;
    Show(view);
    // The single row is the empty placeholder that stays last. Appended expressions go in front of
    // it, so four of them make five rows.
    ASSERT_EQ(view.Rows().size(), 1u);
    for (const char* e : {"origin", "counter", "table", "where"}) view.Model().AppendExpression(e);
    ASSERT_EQ(view.Rows().size(), 5u);

    // A click on the expand box expands without selecting.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, BoxCentre(view, 0, 0));
    // The structure adds its members x, y and tag: five rows become eight, with counter now at row
    // 4 and the placeholder at row 7.
    ASSERT_EQ(view.Rows().size(), 8u);
    EXPECT_EQ(view.Rows()[1].name, "x");
    EXPECT_TRUE(view.Selection().empty());
    EXPECT_EQ(view.Editor(), nullptr);

    // Enter on the placeholder edits its name; the typed expression joins before a new one.
    view.setFocus();
    view.SelectRow(static_cast<int>(view.Rows().size()) - 1);
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_NE(view.Editor(), nullptr);
    EXPECT_EQ(view.Editor()->objectName(), DgExprInspectorMfcView::kEditorName);
    EXPECT_EQ(view.EditColumn(), 0);
    QTest::keyClicks(view.Editor(), "letter");
    QTest::keyClick(view.Editor(), Qt::Key_Return);
    EXPECT_EQ(view.Editor(), nullptr);
    ASSERT_EQ(view.Rows().size(), 9u);
    // The new expression takes the placeholder's old row 7, and the placeholder moves on to row 8.
    EXPECT_EQ(view.Rows()[7].name, "letter");
    EXPECT_EQ(view.Rows()[7].value, "'Q' (0x51)");

    // Enter on a structure edits nothing; on an integer its value, written through the kernel.
    view.SelectRow(0);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(view.Editor(), nullptr);
    // Row 4. The index stays good for the later steps because nothing above counter is expanded,
    // collapsed or removed while it is in use.
    const int counter = Find(view, "counter");
    view.SelectRow(counter);
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_NE(view.Editor(), nullptr);
    EXPECT_EQ(view.EditColumn(), 1);
    view.Editor()->setText("42");
    QTest::keyClick(view.Editor(), Qt::Key_Return);
    EXPECT_EQ(KernelNumber("counter"), 42);
    EXPECT_EQ(view.Rows()[counter].value, "42");
    // The count runs on over the whole process, so the test compares it with its value before the
    // refused edit.
    const int beeps = DgWarningBeepCount();
    view.SelectRow(counter);
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_NE(view.Editor(), nullptr);
    // An unclosed parenthesis cannot be evaluated. The refusal has to beep once, leave a status
    // message and keep 42 in the target.
    view.Editor()->setText("nonsense(");
    QTest::keyClick(view.Editor(), Qt::Key_Return);
    EXPECT_EQ(DgWarningBeepCount(), beeps + 1);
    EXPECT_EQ(view.StatusMessage(), DgInspectText::kRefusedValue);
    EXPECT_EQ(KernelNumber("counter"), 42);

    // The context menu offers the formats the row takes, the stored one checked.
    view.SelectRow(counter);
    std::unique_ptr<QMenu> menu = view.BuildContextMenu();
    ASSERT_NE(menu, nullptr);
    // The actions carry their command number as object name, which finds them without relying on
    // the menu's texts.
    auto* hex = menu->findChild<QAction*>("34411");
    ASSERT_NE(hex, nullptr);
    EXPECT_TRUE(hex->isEnabled());
    EXPECT_FALSE(hex->isChecked());
    hex->trigger();
    // 42 is 2 * 16 + 10, hence 2A, padded to four digits.
    EXPECT_EQ(view.Rows()[counter].value, "0x002A");
    // Built anew, because this check is about the mark a fresh menu gives the stored format.
    EXPECT_TRUE(view.BuildContextMenu()->findChild<QAction*>("34411")->isChecked());
    view.SelectRow(Find(view, "where"));
    EXPECT_FALSE(view.BuildContextMenu()->findChild<QAction*>("34412")->isEnabled());

    // A value changed behind the window's back is drawn in red after the refresh.
    EXPECT_EQ(KernelNumber("counter = 43"), 43);
    view.RefreshFromModel();
    // The flags go by column, and column 1 holds the value.
    EXPECT_TRUE(view.Rows()[counter].changed[1]);
    // No row stays selected for the picture, so no highlight takes part in the pixel count.
    view.SelectRow(-1);
    const QImage image = view.viewport()->grab().toImage();
    const QRect cell = view.CellRect(counter, 1);
    // Counts pure red alone; smoothed edge pixels have mixed colours and fall out. One hit is
    // enough, so the check does not depend on the font.
    int red = 0;
    for (int x = cell.left(); x < cell.right(); ++x)
        for (int y = cell.top(); y < cell.bottom(); ++y)
            if (image.pixelColor(x, y) == QColor(255, 0, 0)) ++red;
    EXPECT_GT(red, 0);
    SaveScreen(view, "watch-window.png");

    // A cut value shows its whole text as a tool tip; one that fits shows none.
    EXPECT_EQ(view.ToolTipAt(view.CellRect(counter, 1).center()), "");
    // Narrow enough to cut even "int". The width is kept from here on and is checked again after
    // the content is restored.
    view.SetColumnWidth(3, 12);
    EXPECT_EQ(view.ToolTipAt(view.CellRect(counter, 3).center()), "int");

    // A dropped text becomes the last expression; Delete removes the selected ones.
    QMimeData dropped;
    dropped.setText("bytes[2]");
    EXPECT_TRUE(view.DropText(dropped));
    EXPECT_EQ(view.Model().Expressions().back(), "");
    // The placeholder counts as an expression with empty text, so the dropped one is last but one
    // in the list.
    EXPECT_EQ(view.Model().Expressions()[view.Model().Expressions().size() - 2], "bytes[2]");
    view.SelectRow(Find(view, "table"));
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(view.Model().Expressions(),
              (std::vector<std::string>{"origin", "counter", "where", "letter", "bytes[2]", ""}));
    view.SelectRow(static_cast<int>(view.Rows().size()) - 1);
    // Starts out true, so the false expected below has to come from the command's update.
    bool enabled = true, checked = false;
    ASSERT_TRUE(view.OnUpdateCmd(DgExprInspectorMfcView::kCmdRemove, enabled, checked));
    EXPECT_FALSE(enabled);

    // The content: the window number, the expressions, the columns and the selection, at the
    // levels of a desktop's window (its identity, its session and the layout's node).
    PxXmlTree tree("Window"), layout("Static");
    tree.Root().SetValue("Identity", "inspect-watch-test");
    // The identity node has the same name as the Identity value above, which ties the window's
    // tree to it.
    IfContentStorage::IdentityRoot().NewChild("inspect-watch-test");
    layout.Root().NewChild("Watch");
    // Row 2 is the member y, which exists only while origin is expanded, so the selection mark
    // checked later belongs to an expanded tree.
    view.SelectRow(2);
    {
        // The block ends the writing storage before a second one is opened on the same trees for
        // reading.
        IfContentStorage storage("Watch", tree.Root(), layout.Root(), 1);
        ASSERT_TRUE(view.SaveState(storage));
    }
    DgWatchMfcView restored;
    IfContentStorage storage("Watch", tree.Root(), layout.Root(), 1);
    ASSERT_TRUE(restored.RestoreState(storage));
    restored.resize(640, 300);
    restored.show();
    QApplication::processEvents();
    EXPECT_EQ(restored.WindowName(), view.WindowName());
    EXPECT_EQ(restored.Model().Expressions(), view.Model().Expressions());
    EXPECT_EQ(restored.ColumnWidth(3), 12);
    EXPECT_EQ(restored.SelectionMark(), 2);
    // The expansion of origin in this window's name carries over.
    EXPECT_TRUE(restored.Rows()[0].expanded);
}

TEST_F(InspectWindows, AutoLocalsAndStaticsShowTheirModelsRows) {
    DgAutoMfcView autos;
    Show(autos);
    ASSERT_EQ(autos.Rows().size(), 3u);
    EXPECT_EQ(autos.Rows()[0].name, "p->x");
    SaveScreen(autos, "auto-window.png");

    DgLocalsMfcView locals;
    Show(locals);
    // The rows are the locals of inner: depth, p and twice. Row 1 opens into three members, which
    // makes six rows below, so it is the pointer p.
    ASSERT_EQ(locals.Rows().size(), 3u);
    // A local's name is no expression: a click on it neither edits nor drags.
    QTest::mouseClick(locals.viewport(), Qt::LeftButton, {}, locals.CellRect(2, 0).center());
    EXPECT_EQ(locals.Editor(), nullptr);
    EXPECT_EQ(locals.Selection(), std::set<int>{2});
    QTest::mouseClick(locals.viewport(), Qt::LeftButton, {}, BoxCentre(locals, 1, 0));
    ASSERT_EQ(locals.Rows().size(), 6u);
    locals.SelectRow(1);
    // Left closes the expanded row and Right opens it again, so the keyboard does the same as a
    // click on the box.
    QTest::keyClick(&locals, Qt::Key_Left);
    EXPECT_EQ(locals.Rows().size(), 3u);
    QTest::keyClick(&locals, Qt::Key_Right);
    EXPECT_EQ(locals.Rows().size(), 6u);
    SaveScreen(locals, "locals-window.png");

    DgGlobalsMfcView statics;
    Show(statics);
    // The seven are origin, table, letter, counter, where, bytes and sack, so a static added to
    // the program changes this number.
    EXPECT_EQ(statics.Rows().size(), 7u);
    std::vector<bool> bits(statics.Model().GetSymbols().size(), false);
    // One flag for each symbol, by its place in the symbol list. In name order that is bytes,
    // counter, letter, origin, sack, table, where, which puts table at 5 and fits the type
    // expected in row 1.
    bits[0] = bits[5] = true;
    statics.ApplySelection(false, bits);
    ASSERT_EQ(statics.Rows().size(), 2u);
    EXPECT_EQ(statics.Rows()[1].type, "int [5]");
    QTest::mouseClick(statics.viewport(), Qt::LeftButton, {}, BoxCentre(statics, 1, 0));
    // Two chosen statics and the five elements of table make seven; it is not the full list of
    // seven from before.
    EXPECT_EQ(statics.Rows().size(), 7u);
    SaveScreen(statics, "statics-window.png");
}

TEST_F(InspectWindows, F1OpensEachWindowsHelpTopic) {
    DgHelpTopics help;
    DgWatchMfcView watch;
    DgAutoMfcView autos;
    DgLocalsMfcView locals;
    DgGlobalsMfcView statics;
    DgQWatchMfcView quick;
    DgStaticWatchMfcView live;
    EXPECT_EQ(help.F1(&watch), "DG_WND_WATCH");
    EXPECT_EQ(help.F1(&autos), "DG_WND_AUTO");
    EXPECT_EQ(help.F1(&locals), "DG_WND_LOCALS");
    EXPECT_EQ(help.F1(&statics), "DG_WND_STATICS");
    // Asked from the edit line inside the window, where the keyboard focus sits while typing, so
    // the topic has to be found from a child widget as well.
    EXPECT_EQ(help.F1(quick.ExpressionBox()->lineEdit()), "DG_WND_QUICKWATCH");
    EXPECT_EQ(help.F1(&live), "DG_WND_STATIC");
}

TEST_F(InspectWindows, QuickWatchEvaluatesAndKeepsAHistory) {
    // The history is shared by the QuickWatch views of the process, so entries from earlier use
    // would upset the counts below.
    DgQWatchMfcView::ClearHistory();
    DgQWatchMfcView view;
    Show(view);
    EXPECT_TRUE(view.Rows().empty());
    bool enabled = true, checked = false;
    // The command is handled, hence true, but with nothing typed and nothing evaluated yet it has
    // to come back disabled.
    ASSERT_TRUE(view.OnUpdateCmd(DgQWatchMfcView::kCmdEvaluate, enabled, checked));
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(view.EvaluateButton()->isEnabled());
    view.ExpressionBox()->setEditText("  origin  ");
    EXPECT_TRUE(view.EvaluateButton()->isEnabled());
    QTest::keyClick(view.ExpressionBox()->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(view.Rows().size(), 1u);
    // The blanks around the typed text are gone, both in the row's path and in the history.
    EXPECT_EQ(view.Rows()[0].path, "QW:origin");
    EXPECT_EQ(DgQWatchMfcView::History(), std::vector<std::string>{"origin"});
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, BoxCentre(view, 0, 0));
    EXPECT_EQ(view.Rows().size(), 4u);
    SaveScreen(view, "quickwatch-window.png");

    view.Evaluate("counter");
    view.Evaluate("origin");
    // Evaluating origin again moves it to the front instead of adding a second entry.
    EXPECT_EQ(DgQWatchMfcView::History(), (std::vector<std::string>{"origin", "counter"}));
    // Together with origin and counter this makes 27 different expressions. The history keeps the
    // newest 20, from "counter + 24" down to "counter + 5".
    for (int i = 0; i < 25; ++i) view.Evaluate("counter + " + std::to_string(i));
    EXPECT_EQ(DgQWatchMfcView::History().size(), 20u);
    EXPECT_EQ(DgQWatchMfcView::History().front(), "counter + 24");
    EXPECT_EQ(view.ExpressionBox()->count(), 20);
    // An empty box evaluates the current expression again.
    view.Evaluate("");
    EXPECT_EQ(view.Rows()[0].name, "counter + 24");
    // Stepping and other frames leave the row as it was evaluated.
    EXPECT_EQ(KernelNumber("counter = 3"), 3);
    GeEvent<DgDebugEvent>::Notify(DgDebugEvent{4});
    // 7 + 24, from the time of evaluation, although counter is 3 by now. The empty evaluation
    // below reads the target again and gives 3 + 24, which is 27.
    EXPECT_EQ(view.Rows()[0].value, "31");
    view.Evaluate("");
    EXPECT_EQ(view.Rows()[0].value, "27");
}

TEST_F(InspectWindows, LiveWatchIsOfferedByDriversThatReadWhileRunningAndRefreshesWhileItRuns) {
    // Made before the events below, because it is through them that it learns whether Live Watch
    // can be offered.
    DgExprWindows windows;
    DgSetSessionCommandsActive(true);
    // The simulator reads only while stopped.
    GeEvent<DgDebugEvent>::Notify(DgDebugEvent{10});
    EXPECT_FALSE(windows.LiveWatchAvailable());
    EXPECT_TRUE(windows.AutoAvailable());
    bool enabled = true;
    ASSERT_TRUE(IfGlobalCmdTarget::DispatchUpdateCmd(DgExprWindows::kCmdLiveWatch, enabled));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(IfPersistentWndFactory::Find("StaticWatch"), nullptr);
    GeEvent<DgDebugEvent>::Notify(DgDebugEvent{12});
    // A driver that reads while the target runs.
    DbuSetLiveReadSupported(true);
    GeEvent<DgDebugEvent>::Notify(DgDebugEvent{10});
    EXPECT_TRUE(windows.LiveWatchAvailable());
    ASSERT_TRUE(IfGlobalCmdTarget::DispatchUpdateCmd(DgExprWindows::kCmdLiveWatch, enabled));
    EXPECT_TRUE(enabled);
    EXPECT_NE(IfPersistentWndFactory::Find("StaticWatch"), nullptr);

    // Expansion replaces the text in place, so the variable has to be written into it again before
    // each further attempt.
    std::string text = "$LIVE_WATCH_EXPRESSIONS$", failed;
    {
        DgStaticWatchMfcView view;
        Show(view);
        // With the window open but no expressions in it, the variable expands to nothing and still
        // counts as a success.
        ASSERT_TRUE(IfExpandSingleArgVars(text, false, failed));
        EXPECT_EQ(text, "");
        view.Model().AppendExpression("counter");
        view.Model().AppendExpression("letter");
        EXPECT_EQ(view.Rows()[0].path, "{Wstatic}:counter");
        // One a line, the placeholder's last; the framework trims what its expanders give.
        DgStaticWatchExpander expander;
        text = "$LIVE_WATCH_EXPRESSIONS$";
        ASSERT_TRUE(expander.Expand(text));
        EXPECT_EQ(text, "counter\nletter\n");
        text = "$LIVE_WATCH_EXPRESSIONS$";
        ASSERT_TRUE(IfExpandSingleArgVars(text, false, failed));
        EXPECT_EQ(text, "counter\nletter");

        // The timer runs from the target's start to its stop, at the update interval.
        DgSetExprOptions(DgExprOptions{10, 2, 20});
        // Event 1 tells the window that the target runs, and event 0 that it has stopped. No
        // command here lets the program go on, so the kernel can still write counter in between.
        GeEvent<DgDebugEvent>::Notify(DgDebugEvent{1});
        EXPECT_TRUE(view.TimerRunning());
        EXPECT_TRUE(view.isEnabled());
        EXPECT_EQ(view.RefreshPeriod(), 20);
        EXPECT_EQ(KernelNumber("counter = 12"), 12);
        // Ends as soon as three refreshes are seen; the limit of 3000 waits of 20 ms, about a
        // minute, leaves room for a slow machine.
        for (int i = 0; i < 3000 && view.Refreshes() < 3; ++i) QTest::qWait(20);
        EXPECT_GE(view.Refreshes(), 3);
        EXPECT_EQ(view.Rows()[0].value, "12");
        GeEvent<DgDebugEvent>::Notify(DgDebugEvent{0});
        EXPECT_FALSE(view.TimerRunning());
        SaveScreen(view, "livewatch-window.png");
        PxXmlTree tree("Window");
        IfContentStorage storage("StaticWatch", tree.Root(), tree.Root().NewChild("Session"), 1);
        // Saving while the view is open matters: the check after the block expects the saved list
        // once the view is gone.
        ASSERT_TRUE(view.SaveState(storage));
    }
    // Closed after its content was saved: the variable keeps the saved list.
    text = "$LIVE_WATCH_EXPRESSIONS$";
    ASSERT_TRUE(DgStaticWatchExpander().Expand(text));
    EXPECT_EQ(text, "counter\nletter\n");
    GeEvent<DgDebugEvent>::Notify(DgDebugEvent{12});
    // Event 12 takes back both the command and the window's registration, so the two checks belong
    // together.
    EXPECT_FALSE(windows.LiveWatchAvailable());
    EXPECT_EQ(IfPersistentWndFactory::Find("StaticWatch"), nullptr);
    // The active flag, the remembered expressions and the options outlive this test's objects, so
    // they are put back for the tests that follow.
    DgSetSessionCommandsActive(false);
    DgStaticWatchMfcView::ForgetRememberedExpressions();
    DgSetExprOptions(DgExprOptions{});
}

TEST_F(InspectWindows, TheSymbolChoiceListsTheCandidatesForEachSession) {
    std::vector<DkSymbol> candidates;
    // The dialog lists one line for each symbol found, in the order of this vector, so the chosen
    // index can be used on the vector directly.
    DkSymbol::FindByName("counter", candidates);
    ASSERT_FALSE(candidates.empty());
    DgResolveSymbolDlg dialog("counter", candidates);
    ASSERT_EQ(dialog.List()->count(), static_cast<int>(candidates.size()));
    EXPECT_EQ(dialog.List()->item(0)->text().toStdString(), DgFormatSymbol(candidates[0]));
    // The first candidate is chosen before the user does anything.
    EXPECT_EQ(dialog.Chosen(), 0);
    DgSymbolSubscriber subscriber;
    // The resolver exists only between events 10 and 12: making the subscriber installs none, and
    // the second event takes it away again.
    EXPECT_FALSE(subscriber.HasResolver());
    GeEvent<DgDebugEvent>::Notify(DgDebugEvent{10});
    EXPECT_TRUE(subscriber.HasResolver());
    GeEvent<DgDebugEvent>::Notify(DgDebugEvent{12});
    EXPECT_FALSE(subscriber.HasResolver());
}
