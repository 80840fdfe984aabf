/*
 * Checks the parts of the dialogs and helpers that work without a window: button sets, tab layout,
 * path splitting, monitor geometry, file watching, help lookup and fonts. Models are built from
 * plain values and asked for their results, and callbacks or small derived types record what they
 * report. Several helpers keep process-wide state, such as hidden questions, the help launcher and
 * the font table. Tests that change it reset it before they end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <fstream>

#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/CTreePropSheet.h"
#include "ide/framework/gui/IfDontAskMgr.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfFileMonitor.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfMessageBox.h"
#include "ide/framework/gui/IfMultiDisplay.h"
#include "ide/framework/gui/IfTabStrip.h"

namespace {

std::vector<int> Ids(const IfMessageBoxModel& model)
{
    std::vector<int> ids;
    for (const auto& b : model.Buttons())
        ids.push_back(b.id);
    return ids;
}

TEST(IfMessageBoxModel, ButtonSetsDefaultsAndEscape)
{
    struct Case {
        uint32_t type;
        std::vector<int> ids;
        int defaultId, escape;
    };
    // The lowest hex digit picks the button set and 0x100 to 0x300 pick the second to fourth
    // button as default, counted after the extra buttons are in: Yes, Yes to All, No with 0x100
    // gives 19. Escape answers Cancel where there is one, OK for the plain OK box, and otherwise
    // 0, which includes the unknown set.
    const Case cases[] = {
        {0, {1}, 1, IF_IDOK},
        {1 | 0x100, {1, 2}, 2, IF_IDCANCEL},
        {3 | 0x300, {6, 7, 2}, 6, IF_IDCANCEL},  // default 4 of 3 buttons: the first
        {4 | IF_MB_YESTOALL | IF_MB_NOTOALL | 0x100, {6, 19, 7, 20}, 19, 0},
        {6, {2, 10, 11}, 2, IF_IDCANCEL},
        {7, {11, 3}, 11, 0},
        {9 | IF_MB_HELP | 0x300, {5, 16, 2, 300}, 300, IF_IDCANCEL},
        {12, {1}, 1, 0},  // an unknown set: one OK button
    };
    for (const Case& c : cases) {
        IfMessageBoxModel model(c.type, XMSGBOXPARAMS());
        EXPECT_EQ(Ids(model), c.ids) << std::hex << c.type;
        EXPECT_EQ(model.DefaultId(), c.defaultId) << std::hex << c.type;
        EXPECT_EQ(model.EscapeAnswer(), c.escape) << std::hex << c.type;
    }
}

TEST(IfMessageBoxModel, CustomButtonsCheckBoxAndTimes)
{
    XMSGBOXPARAMS params;
    std::strcpy(params.customButtons, "One\nTwo\nThree\nFour\nFive");
    params.countdown = 1500;
    params.disabledTime = 999;
    IfMessageBoxModel model(1 | IF_MB_DONOTSHOWAGAIN | IF_MB_DONOTASKAGAIN, params);
    // Custom captions replace the OK and Cancel set asked for by the type. Four of the five are
    // used, numbered from 23.
    EXPECT_EQ(Ids(model), (std::vector<int>{23, 24, 25, 26}));
    EXPECT_EQ(model.Buttons()[3].caption, "Four");
    EXPECT_EQ(model.EscapeAnswer(), 0);  // custom buttons have neither Cancel nor OK only
    EXPECT_EQ(model.CheckBox(), "Don't ask me again");  // the first flag wins
    // A countdown of 1500 comes out as 10, while the disabled time of 999 is kept.
    EXPECT_EQ(model.Countdown(), 10);
    EXPECT_EQ(model.DisabledTime(), 999);
}

TEST(IfMessageBox, HeadlessAnswersTheDefaultAndCategoriesAnswerForThemselves)
{
    // No Qt application in this process: standard error and the default button.
    EXPECT_EQ(IfMessageBox(nullptr, "Continue?", "Test", 4 | 0x100, nullptr, nullptr), IF_IDNO);
    IfDontAskMgr::Category category("HeadlessQuestion", IF_IDYES);
    // The box's default button is No, so the Yes below can come from nothing but the category's
    // own answer.
    category.SetShouldAsk(false);
    EXPECT_EQ(IfMessageBox(nullptr, "Continue?", "Test", 4 | 0x100, nullptr, &category), IF_IDYES);
    IfDontAskMgr::ResetAll();
    EXPECT_TRUE(category.ShouldAsk());
}

TEST(IfDontAskMgr, SavedInNameOrder)
{
    const std::string ini = std::string(ZT_TEST_BINARY_DIR) + "/dontask.ini";
    std::remove(ini.c_str());
    IfPersistentStorage global("Global", ini.c_str());
    // The category object is gone after this line; the setting is held by the manager under its
    // name. Zeta comes before Alpha so that the stored order shows the sorting.
    IfDontAskMgr::Category("Zeta", 1).SetShouldAsk(false);
    IfDontAskMgr::Category("Alpha", 1).SetShouldAsk(false);
    IfDontAskMgr::Save();
    std::string stored;
    global.Load("DontAskAgain", "hidden", stored);
    EXPECT_EQ(stored, "_ 2 \"Alpha\" \"Zeta\"");
    // Forgets the settings in memory, so the answer after Restore must come from the stored text.
    IfDontAskMgr::ResetAll();
    IfDontAskMgr::Restore();
    EXPECT_FALSE(IfDontAskMgr::Category("Zeta", 1).ShouldAsk());
    IfDontAskMgr::ResetAll();
}

// Fixed widths of 7 a character keep the layout independent of fonts: "file0.c" measures 49.
int Measure(const std::string& label, bool) { return static_cast<int>(label.size()) * 7; }

TEST(IfTabStrip, HiddenTabsMoveToTheEndWhenSelected)
{
    IfTabStrip strip(true, true);
    std::vector<std::pair<int, int>> moves;
    strip.tabMoved = [&](int from, int to) { moves.push_back({from, to}); };
    for (int i = 0; i < 12; ++i)
        strip.InsertItem(-1, "file" + std::to_string(i) + ".c", "", false);
    // The twelve labels need 10 * 49 + 2 * 56 = 602 of the 300 available even before any padding,
    // so some tabs have to be hidden, and they are the ones at the front.
    strip.Layout(300, 22, false, Measure);
    const int hidden = strip.HiddenCount();
    ASSERT_GT(hidden, 0);
    // The last tab has to end at least 26 short of the right edge.
    EXPECT_EQ(strip.At(11).rect.right <= 300 - 26, true);
    // Tab 0 was current and hidden: it walked, a place at a time, to the first visible place.
    ASSERT_EQ(moves.size(), static_cast<size_t>(hidden));
    EXPECT_EQ(moves.back(), std::make_pair(hidden - 1, hidden));
    EXPECT_EQ(strip.GetCurSel(), hidden);
    moves.clear();
    strip.SetCurSel(0);
    ASSERT_FALSE(moves.empty());
    // Unlike the walk during layout, selecting a hidden tab moves it to the end in a single step.
    EXPECT_EQ(moves.front(), std::make_pair(0, 11));
    EXPECT_EQ(strip.GetCurSel(), 11);
}

TEST(IfTabStrip, SqueezedWithoutListButtonAndRemoval)
{
    IfTabStrip strip(false, false);
    for (int i = 0; i < 5; ++i)
        strip.InsertItem(-1, "a-long-tab-label", "", i == 3);
    // Five labels of 16 characters need 560, with 186 to spare, so the tabs are narrowed instead
    // of hidden.
    strip.Layout(200, 20, false, Measure);
    EXPECT_EQ(strip.HiddenCount(), 0);
    EXPECT_LE(strip.At(4).rect.right, 200 - 14);
    EXPECT_EQ(strip.GetCurSel(), 3);
    EXPECT_TRUE(strip.RemoveTab(0));
    // Removing a tab in front of the current one shifts its index from 3 to 2; the same tab stays
    // selected.
    EXPECT_EQ(strip.GetCurSel(), 2);
    EXPECT_FALSE(strip.RemoveTab(9));
    IfTabStrip single(false, false);
    single.InsertItem(0, "x", "", true);
    single.InsertItem(1, "y", "", false);
    single.RemoveTab(0);
    // The current tab itself was removed, and its successor takes over index 0.
    EXPECT_EQ(single.GetCurSel(), 0);
}

TEST(IfTabStrip, PopupListOfThirtyAndMore)
{
    std::vector<std::string> category;
    for (int i = 0; i < 35; ++i)
        category.push_back("Tab" + std::to_string(100 - i));
    bool separator = false, more = false;
    auto entries = IfTabStrip::PopupList({"hidden"}, category, separator, more);
    // One hidden tab and 35 others make 36, so the list is cut at 30 and more is set.
    EXPECT_EQ(entries.size(), 30u);
    EXPECT_TRUE(separator);
    EXPECT_TRUE(more);
    // Labels compare as text, not by number, so Tab100 comes before Tab66.
    EXPECT_EQ(entries[1], "Tab100");  // sorted by label
    entries = IfTabStrip::PopupList({}, {"b", "A"}, separator, more);
    EXPECT_EQ(entries, (std::vector<std::string>{"A", "b"}));
    EXPECT_FALSE(more);
}

TEST(TreePropSheet, PagePaths)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(TreePropSheet::SplitPagePath("General"), V{"General"});
    EXPECT_EQ(TreePropSheet::SplitPagePath("Editor::Colors"), (V{"Editor", "Colors"}));
    // A backslash before the colons keeps them from separating. In the next case the backslash is
    // itself escaped, so the colons do separate. The backslashes stay in the parts either way.
    EXPECT_EQ(TreePropSheet::SplitPagePath("A\\::B"), V{"A\\::B"});
    EXPECT_EQ(TreePropSheet::SplitPagePath("A\\\\::B"), (V{"A\\\\", "B"}));
}

TEST(IfMultiDisplay, CornersOnSomeMonitor)
{
    const std::vector<IfRect> monitors = {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
    long dx = 1, dy = 1;
    // The window straddles both monitors. Its corners lie on different ones, which counts as
    // visible and needs no shift.
    EXPECT_TRUE(IfMultiDisplay::IsEntirelyVisible({1800, 100, 2000, 300}, monitors, monitors[0], &dx, &dy));
    EXPECT_EQ(dx, 0);
    // The right edge on the monitor's right edge is outside.
    EXPECT_FALSE(IfMultiDisplay::IsEntirelyVisible({3640, 100, 3840, 300}, monitors, monitors[0], &dx, &dy));
    // The shift takes the window's centre (3740, 200) to the centre of the given monitor (960,
    // 540).
    EXPECT_EQ(dx, 960 - 3740);
    EXPECT_EQ(dy, 540 - 200);
}

TEST(IfFileDialog, ProjectKeys)
{
    // The path is put in lower case and the colon, backslashes and dot each become a dash, hence
    // the two dashes after c.
    EXPECT_EQ(IfFileDialog::ProjectKey("C:\\Work\\Blink.pzt"), "SourceFileInProjc--work-blink-pzt");
    EXPECT_NE(IfFileDialog::ProjectKey("/a/b.pzt"), IfFileDialog::ProjectKey("/a/c.pzt"));
}

struct Monitor : IfFileMonitor {
    using IfFileMonitor::IfFileMonitor;
    void FileChanged() override { ++changes; }
    int changes = 0;
};

TEST(IfFileMonitor, ReportsContentAndPermissionChangesOnly)
{
    namespace fs = std::filesystem;
    const fs::path file = fs::path(ZT_TEST_BINARY_DIR) / "monitored.txt";
    std::ofstream(file) << "one";
    // The state at construction is the baseline, so the first idle call has nothing to report.
    Monitor monitor(file.string());
    monitor.DoIdleWork();
    EXPECT_EQ(monitor.changes, 0);
    // UTIME_OMIT leaves the modification time alone. The call still updates the inode's change
    // time, so the monitor must not react to that.
    struct timespec times[2] = {{1000, 0}, {0, UTIME_OMIT}};  // access time only
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    monitor.DoIdleWork();
    EXPECT_EQ(monitor.changes, 0);
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    monitor.DoIdleWork();
    EXPECT_EQ(monitor.changes, 1);
    fs::remove(file);
    // A vanished file is not reported; its return with other content is, and once only.
    monitor.DoIdleWork();
    EXPECT_EQ(monitor.changes, 1);
    std::ofstream(file) << "two, longer";
    monitor.DoIdleWork();
    monitor.DoIdleWork();
    EXPECT_EQ(monitor.changes, 2);
    fs::remove(file);
}

TEST(IfHelpLauncher, NothingAvailableWithoutHelpFiles)
{
    EXPECT_FALSE(IfHelpLauncher::Instance().KeywordLookup("printf"));
    EXPECT_FALSE(IfHelpLauncher::Instance().Search("Compiler", "pragma"));
    struct Files : IfContextHelpFileDB {
        int GetHelpFiles(const std::string&, std::list<std::string>& files) override
        {
            files.push_back("compiler.chm");
            return 1;
        }
        void GetAllHelpFiles(std::list<std::string>& files) override { files.push_back("compiler.chm"); }
    } files;
    struct Viewer : IfHelpViewer {
        bool ShowTopic(const std::string&, const std::string& topic) override { return topic == "SHOW_ERROR_PAGE"; }
    };
    IfHelpLauncher::Instance().SetViewer(std::make_unique<Viewer>());
    // The viewer accepts a single topic, so success means the lookup ended at SHOW_ERROR_PAGE.
    EXPECT_TRUE(IfHelpLauncher::Instance().ContextHelpLookup("Compiler", "Pe0042"));
    // Resets the shared launcher, so the viewer type local to this test does not stay in use.
    IfHelpLauncher::Uninitialize();
}

TEST(IfFontDb, ChangesReachEveryHandler)
{
    struct Handler : IfFontDbEvent::Handler {
        void HandleEvent(const IfFontDbEvent&) override { ++events; }
        int events = 0;
    } handler;
    QFont font;
    IfFontDb::SetFont("Editor", &font);
    EXPECT_EQ(IfFontDb::GetFont("Editor"), &font);
    IfFontDb::RemoveFont("NoSuchCategory");
    // One event for SetFont and one for RemoveFont, which reports even a category that does not
    // exist.
    EXPECT_EQ(handler.events, 2);
    // The table hands back the very pointer it was given, so the entry has to go before the local
    // font does.
    IfFontDb::RemoveFont("Editor");
    EXPECT_EQ(IfFontDb::GetFont("Editor"), nullptr);
}

}  // namespace
