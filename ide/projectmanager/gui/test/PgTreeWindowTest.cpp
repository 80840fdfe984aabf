// The workspace window on real windows, offscreen: the tree control's rows, events, commands,
// keys and drag and drop, the configuration box and tabs, the layout kept with the desktop, and
// builds on the engine's threads changing the tree while it paints. A picture of the window goes
// to build/screens/pm-tree.png for review.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "common/shellkit/IfContentStorage.h"
#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/projectmanager/engine/build/PmiBuildRequests.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmSimpleGeneralSettingsProvider.h"
#include "ide/projectmanager/gui/PgProjTreeCtrl.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgWsMfcView.h"
#include "ide/projectmanager/gui/test/PgTreeFixture.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

namespace fs = std::filesystem;
using pgtest::Codes;

// Copies the labels of the rows the window shows, top to bottom. They come from Rows(), which
// catches up with the engine's Model() only when posted work runs, so call Settle() after a change
// before comparing.
std::vector<std::string> Labels(PgProjTreeCtrl& tree)
{
    std::vector<std::string> labels;
    for (const PgTreeRow& row : tree.Rows().Rows())
        labels.push_back(row.label);
    return labels;
}

// Finds the first row whose label matches exactly, or -1. A project row's label carries the
// configuration name and, when modified, " *", so "alpha - Debug" does not find "alpha - Debug *".
// Row numbers shift whenever something above opens, closes or moves, so look them up again after
// each change.
int RowOf(PgProjTreeCtrl& tree, const std::string& label)
{
    const auto& rows = tree.Rows().Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].label == label)
            return static_cast<int>(i);
    return -1;
}

// The window's pending work done, as the event loop does it.
void Settle()
{
    // Handling one event can post another, so a few passes are made instead of one. This does not
    // wait for the engine's threads: after a build, WaitForBuildRequests() has to come first.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Builds the data of a drag from the desktop: a URL list with nothing of the tree's own in it. The
// caller owns the returned object and the tests hold it in a unique_ptr.
QMimeData* Files(const std::vector<std::string>& posixPaths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const std::string& path : posixPaths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data->setUrls(urls);
    return data;
}

// The IDE's editors as the tree reaches them: the dispatch and the built-in editor, which
// records the files it opens and has one view on `current` (none when empty).
class FakeEditor : public IScribepad, public IEditorView {
public:
    // Registers one object under both names. The cast picks the IScribepad base, because the
    // object has two interface bases and they do not share one address.
    FakeEditor()
    {
        IfComponentRegistry::Register("EditorDispatch", static_cast<IScribepad*>(this));
        IfComponentRegistry::Register("scribepad", static_cast<IScribepad*>(this));
    }
    // The editor lives on a test's stack while the window lives until TearDown, so the names must
    // go here or the registry would keep pointers to a dead object.
    ~FakeEditor()
    {
        IfComponentRegistry::Unregister("EditorDispatch");
        IfComponentRegistry::Unregister("scribepad");
    }
    // The result is an untyped pointer, so each branch must cast to exactly the interface that was
    // asked for; returning the same pointer for both would make one of them call through the wrong
    // base.
    void* QueryInterface(const IfGuid& iid) override
    {
        if (iid == IfScribepadCLSID())
            return static_cast<IScribepad*>(this);
        if (iid == IfEditorViewCLSID())
            return static_cast<IEditorView*>(this);
        return nullptr;
    }
    // Counting is switched off: the test's scope owns the object, and a Release by the tree must
    // never delete it.
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 1; }
    // Records the path as the tree passed it, then checks the flags, so a wrong flag fails the
    // running test without stopping the call. The last parameter is left unwritten.
    uint16_t OpenFile(const char* path, uint32_t flags, IfUnknown**) override
    {
        opened.push_back(path);
        EXPECT_EQ(flags, 1u);
        return EdStatus::kOk;
    }
    // Only selector 0 has a view, and only while `current` is set; otherwise `out` stays untouched
    // and the status alone tells the caller. The pointer handed out is the IScribepad side, from
    // which QueryInterface leads to the view interface.
    uint16_t GetView(int selector, IfUnknown*, IfUnknown** out) override
    {
        if (selector != 0 || current.empty())
            return EdStatus::kNoView;
        *out = static_cast<IScribepad*>(this);
        return EdStatus::kOk;
    }
    uint16_t GetFileName(char* buffer, uint32_t size) override
    {
        // snprintf cuts a long name to the buffer and still ends it with a zero.
        std::snprintf(buffer, size, "%s", current.c_str());
        return EdStatus::kOk;
    }
    // From here on, nearly every call the tests have no use for answers kNotSupported. A test that
    // needs one of them must give it a real body first.
    uint16_t SaveAll(bool) override { return EdStatus::kNotSupported; }
    uint16_t CloseAll() override { return EdStatus::kNotSupported; }
    uint16_t RegisterMarkType(int32_t, uint32_t, int32_t, uint32_t, int16_t, uint16_t, const QIcon*, int32_t*) override
    {
        return EdStatus::kNotSupported;
    }
    uint16_t UnregisterMarkType(int32_t) override { return EdStatus::kNotSupported; }
    uint16_t CreateMark(const char*, const EdIfPos*, const EdIfPos*, int32_t, EdTextMark**) override
    {
        return EdStatus::kNotSupported;
    }
    uint16_t DeleteMark(EdTextMark*) override { return EdStatus::kNotSupported; }
    uint16_t Unsupported11(void*, void*) override { return EdStatus::kNotSupported; }
    uint16_t GetMarkType(EdTextMark*, int32_t*) override { return EdStatus::kNotSupported; }
    uint16_t ShowMark(EdTextMark*, uint32_t) override { return EdStatus::kNotSupported; }
    uint16_t GetMarkInfo(EdTextMark*, char*, EdIfPos*, EdIfPos*) override { return EdStatus::kNotSupported; }
    uint16_t AddPlugIn(IfUnknown*) override { return EdStatus::kNotSupported; }
    uint16_t RemovePlugIn(IfUnknown*) override { return EdStatus::kNotSupported; }
    uint16_t RefreshToolTips() override { return EdStatus::kNotSupported; }
    uint16_t AddFileExtensions(int, const char*) override { return EdStatus::kNotSupported; }
    uint16_t RemoveFileExtensions(int, const char*) override { return EdStatus::kNotSupported; }
    uint16_t Unsupported20(void*, void*, void*, void*) override { return EdStatus::kNotSupported; }
    uint16_t AddKeywordFile(int, const char*) override { return EdStatus::kNotSupported; }
    uint16_t RemoveKeywordFile(int, const char*) override { return EdStatus::kNotSupported; }
    uint16_t Unsupported23(int, void*, void*, void*) override { return EdStatus::kNotSupported; }
    // The view's side: only the file name is asked.
    uint16_t GetSelection(EdIfPos*, EdIfPos*, bool*) override { return EdStatus::kNotSupported; }
    uint16_t SetSelection(const EdIfPos*, const EdIfPos*) override { return EdStatus::kNotSupported; }
    uint16_t MoveCaret(int, bool) override { return EdStatus::kNotSupported; }
    uint16_t GetSelectedText(uint32_t, char*, uint32_t*) override { return EdStatus::kNotSupported; }
    uint16_t Unused7(void*) override { return EdStatus::kNotSupported; }
    uint16_t GetLineText(int, uint32_t, char*, uint32_t*) override { return EdStatus::kNotSupported; }
    uint16_t ActivateFrame() override { return EdStatus::kNotSupported; }
    bool IsActiveView() override { return true; }
    uint16_t SetFocus() override { return EdStatus::kNotSupported; }
    bool HasFocus() override { return false; }
    void* GetFrameWindow() override { return nullptr; }
    uint16_t SetCaret(const EdIfPos*) override { return EdStatus::kNotSupported; }
    uint16_t GetLineLength(int, int32_t*) override { return EdStatus::kNotSupported; }
    uint16_t GoToMark(EdTextMark*) override { return EdStatus::kNotSupported; }
    uint16_t ResetToolTip() override { return EdStatus::kNotSupported; }
    uint16_t Show(bool) override { return EdStatus::kNotSupported; }
    void NotifyHover(int, int) override {}
    bool GetToolTipText(int, int, std::string*) override { return false; }
    void OnActivate(bool) override {}
    bool GetContextMenuItems(int, int, std::vector<EdContextMenuItem>*) override { return false; }

    // In the order of the calls, with repeats kept, so the size tells how often the tree asked for
    // a file.
    std::vector<std::string> opened;
    // Set by the test at any moment; GetView and GetFileName read it on each call.
    std::string current;
};

// Puts the window on top of the workspace fixture and replaces what would need a person: the beep
// is counted and questions are answered from answer_. The hooks and the prompt are process-wide
// and capture this object, so they are set for each test and cleared after it.
class PgTreeWindowTest : public pgtest::TreeFixture {
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        beeps_ = 0;
        PgProjTreeCtrl::Hooks().beep = [this] { ++beeps_; };
        // Stands in for the message box, which would block the test. The text is kept so that a
        // test can check both the wording and how often it was asked; answer_ is read at the time
        // of the question, so it can change between two key presses.
        PgWorkspace::SetPrompt([this](const std::string& text, uint32_t) {
            asked_.push_back(text);
            return answer_;
        });
    }
    void TearDown() override
    {
        // The window goes first, while the hooks and the workspace it may still use are alive. The
        // hooks follow because their lambdas hold this fixture, and the base fixture is taken down
        // last.
        view_.reset();
        PgProjTreeCtrl::Hooks() = {};
        PgWorkspace::SetPrompt({});
        TreeFixture::TearDown();
    }
    // Shows a real window and lets its first posted work finish, so rows and their rectangles can
    // be used at once. References to an earlier window or its tree are dead after this call.
    PgWsMfcView& OpenView()
    {
        view_ = std::make_unique<PgWsMfcView>();
        view_->resize(320, 420);
        view_->show();
        Settle();
        return *view_;
    }
    // Valid only between OpenView() and the reset of view_.
    PgProjTreeCtrl& Tree() { return *view_->Tree(); }

    std::unique_ptr<PgWsMfcView> view_;
    int beeps_ = 0;
    int answer_ = 6;  // Yes
    std::vector<std::string> asked_;
};

TEST_F(PgTreeWindowTest, TwoProjectsShowGroupsFilesConfigurationsAndTabs)
{
    AddProjects({"alpha", "beta"});
    Workspace().SetOverviewSelected(true);
    GeEvent<PgWorkspaceEvent>::Notify({});
    PgWsMfcView& view = OpenView();
    PgProjTreeCtrl& tree = Tree();
    // In the overview the projects start collapsed: opening alpha adds lib, src and main.msa,
    // which makes six rows with the workspace, alpha and beta.
    ASSERT_TRUE(tree.Model().ToggleRow(RowOf(tree, "alpha - Debug")));
    Settle();
    // Opening src adds its three files, six rows becoming nine. beta stays collapsed and moves to
    // row 8, the index used for its active mark below.
    tree.Model().ToggleRow(RowOf(tree, "src"));
    Settle();
    EXPECT_EQ(Labels(tree), (std::vector<std::string>{"Untitled *", "alpha - Debug", "lib", "src", "a.msa", "b.msa",
                                                      "c.msa", "main.msa", "beta - Debug"}));
    // Rows() is what the window paints and Model() is the engine's tree; once the posted work is
    // done both must have the same length.
    EXPECT_EQ(tree.Rows().rowCount(), tree.Model().RowCount());
    EXPECT_EQ(tree.Rows().columnCount(), 3);
    // The box lists every configuration of both projects; the active one (beta's Debug) is chosen.
    QComboBox* box = view.Configurations();
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(box->itemText(0).toStdString(), "alpha - Debug");
    EXPECT_EQ(box->itemText(3).toStdString(), "beta - Release");
    // Entries run project by project, Debug before Release: alpha has 0 and 1, beta has 2 and 3,
    // so beta's Debug is 2.
    EXPECT_EQ(box->currentIndex(), 2);
    QTabBar* tabs = view.Tabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0).toStdString(), "Overview");
    EXPECT_EQ(tabs->tabText(1).toStdString(), "alpha");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(tree.Rows().Rows()[8].active);
    EXPECT_FALSE(tree.Rows().Rows()[1].active);

    // The directory is created when missing; one that already exists is no error.
    const fs::path screens = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(screens);
    EXPECT_TRUE(view.grab().save(QString::fromStdString((screens / "pm-tree.png").string())));

    // Choosing alpha's Release in the box makes it active; the tree's project row follows.
    box->setCurrentIndex(1);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // has to send the signal itself. The tab bar further down needs no such help, since its
    // currentChanged follows a change made from code too.
    emit box->activated(1);
    Settle();
    ASSERT_NE(Workspace().ActiveConfiguration(), nullptr);
    EXPECT_EQ(Workspace().ActiveConfiguration()->Name(), "Release");
    EXPECT_EQ(Workspace().ActiveConfiguration()->Project()->Name(), "alpha");
    EXPECT_EQ(tree.Rows().Rows()[RowOf(tree, "alpha - Release")].active, true);

    // The tab of a project leaves the overview: the tree's root is that project.
    tabs->setCurrentIndex(2);
    Settle();
    EXPECT_FALSE(Workspace().IsOverviewSelected());
    EXPECT_EQ(Labels(tree).front(), "beta - Debug");
    // Outside the overview the box is narrowed to the shown project, here beta's Debug and
    // Release.
    EXPECT_EQ(box->count(), 2);
}

TEST_F(PgTreeWindowTest, OneProjectHasNoOverviewTabAndNarrowWindowsHideTheTabs)
{
    AddProjects({"alpha"});
    PgWsMfcView& view = OpenView();
    // A single project has nothing to sum up, so its own tab is the only one and sits at index 0.
    ASSERT_EQ(view.Tabs()->count(), 1);
    EXPECT_EQ(view.Tabs()->tabText(0).toStdString(), "alpha");
    // 30 pixels is the widest window without tabs and 31 the narrowest with them; the two sizes
    // pin both sides of the limit.
    view.resize(30, 300);
    Settle();
    EXPECT_FALSE(view.Tabs()->isVisible());
    view.resize(31, 300);
    Settle();
    EXPECT_TRUE(view.Tabs()->isVisible());
    // The drop offset is measured from the box's real height plus 6, so it follows the font and
    // style instead of being a fixed number.
    EXPECT_EQ(view.DropOffset(), view.Configurations()->height() + 6);
}

// The tree shows the IDE's proportional font, and follows it when it changes: the rows are
// measured again (the font's height snapped up to 8, 16, 24, 32 or 64, plus one) and the bold
// font of the active project is made from it.
TEST_F(PgTreeWindowTest, TheTreeFollowsTheIdesProportionalFont)
{
    AddProjects({"alpha"});
    OpenView();
    PgProjTreeCtrl& tree = Tree();
    // Kept to prove two things: that the large font really changes the height, and that removing
    // it brings the old height back.
    const int plain = tree.RowMetrics().rowHeight;
    // Works out the expected height independently of the tree. A font 17 high goes to the step 24
    // and gives 25; one 47 high goes to 64 and gives 65; above 64 the height is used as it is, so
    // 70 gives 71.
    auto rowHeight = [](const QFont& font) {
        int v = QFontMetrics(font).height();
        for (int step : {8, 16, 24, 32, 64})
            if (v <= step)
                return step + 1;
        return v + 1;
    };
    QFont big = QApplication::font();
    big.setPixelSize(40);
    IfFontDb::SetFont("DefaultProportional", &big);
    Settle();
    EXPECT_EQ(tree.font().pixelSize(), 40);
    EXPECT_EQ(tree.RowMetrics().rowHeight, rowHeight(big));
    EXPECT_NE(tree.RowMetrics().rowHeight, plain);
    EXPECT_TRUE(tree.BoldFont().bold());
    EXPECT_EQ(tree.BoldFont().pixelSize(), 40);
    // With the named font gone the tree must fall back without being told, which the height
    // compared with `plain` shows.
    IfFontDb::RemoveFont("DefaultProportional");
    Settle();
    EXPECT_EQ(tree.RowMetrics().rowHeight, plain);
}

TEST_F(PgTreeWindowTest, BurstsOfModelEventsBecomeOneProcessing)
{
    AddProjects({"alpha"});
    OpenView();
    PgProjTreeCtrl& tree = Tree();
    // The spies listen to the window's row model, so they count what the view is told to repaint
    // or remove, not what the engine reports.
    QSignalSpy changed(&tree.Rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&tree.Rows(), &QAbstractItemModel::rowsRemoved);
    // Two events for one row: one row refresh.
    tree.HandleEvent(PgProjTreeEvent{PgProjTreeEvent::kRow, 2}, &tree.Model());
    // No event loop runs between the two calls, so both are pending together. The first has
    // already posted the processing and the second must join it.
    tree.HandleEvent(PgProjTreeEvent{PgProjTreeEvent::kRow, 2}, &tree.Model());
    EXPECT_TRUE(tree.IsProcessingPosted());
    Settle();
    EXPECT_FALSE(tree.IsProcessingPosted());
    ASSERT_EQ(changed.count(), 1);
    // The first argument of dataChanged is the top left index and the second the bottom right one.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 2);

    // src expanded, then collapsed with two row events for different rows pending: one full
    // refresh removes src's three rows and repaints only column 0 of the src row.
    tree.Model().ToggleRow(2);
    Settle();
    ASSERT_EQ(tree.Rows().rowCount(), 7);
    // Drops the signals of the expansion, so that the counts below belong to the collapse alone.
    changed.clear();
    tree.HandleEvent(PgProjTreeEvent{PgProjTreeEvent::kRow, 1}, &tree.Model());
    // Row 3 is a.msa when this event is sent but main.msa once src is collapsed. Pending row
    // numbers go stale when rows disappear, which is why a full refresh has to replace the single
    // row updates.
    tree.HandleEvent(PgProjTreeEvent{PgProjTreeEvent::kRow, 3}, &tree.Model());
    tree.Model().ToggleRow(2);
    Settle();
    EXPECT_EQ(tree.Rows().rowCount(), 4);
    // Three signals, so the rows are taken out one by one. The spy was never cleared, which also
    // shows that nothing was removed earlier.
    EXPECT_EQ(removed.count(), 3);
    // Comparing old and new rows leaves one difference, the expanded state of src. A refresh that
    // repainted everything would report more.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 2);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().column(), 0);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().column(), 0);
}

TEST_F(PgTreeWindowTest, RowEventsOfSeveralFilesReadTheirRowsAndTheirGroups)
{
    AddProjects({"alpha"});
    OpenView();
    PgProjTreeCtrl& tree = Tree();
    tree.Model().ToggleRow(2);  // src
    Settle();
    // Looked up after the expansion; nothing below opens or closes a row, so the three numbers
    // stay good to the end.
    const int src = RowOf(tree, "src"), a = RowOf(tree, "a.msa"), b = RowOf(tree, "b.msa");
    ASSERT_FALSE(tree.Rows().Rows()[static_cast<size_t>(src)].childrenHaveLocalSettings);
    // Local settings of two files, each told as its row's event: both rows and their group's
    // show them.
    for (int row : {a, b}) {
        const PmNode& node = tree.Model().ItemAt(row)->AsNodeItem()->Node();
        std::vector<std::string> names, shown;
        // Fills the names of the settings owners that fit this node. The count must be positive
        // because the next line takes the first name.
        ASSERT_GT(node.ValidSettingsOwners(names, shown), 0);
        // Settings go straight to the node and Settle() comes only after the loop, so the events
        // of both files are pending at the same time.
        ASSERT_TRUE(node.AddLocalSettings(names.front()));
    }
    Settle();
    const auto& rows = tree.Rows().Rows();
    EXPECT_TRUE(rows[static_cast<size_t>(a)].hasLocalSettings);
    EXPECT_TRUE(rows[static_cast<size_t>(b)].hasLocalSettings);
    EXPECT_TRUE(rows[static_cast<size_t>(src)].childrenHaveLocalSettings);
    // Keeps the engine's threads from changing the tree between reading the row count and filling
    // the records. It is held to the end of the test.
    PgProjTree::ScopedLock lock(tree.Model());
    for (int row = 0; row < tree.Model().RowCount(); ++row) {
        PgTreeRow record;
        // Builds a fresh record from the engine. Comparing the whole record with the shown one
        // catches any field that an update by row events left old.
        tree.Model().FillRow(row, record);
        EXPECT_EQ(record, rows[static_cast<size_t>(row)]) << row;
    }
}

TEST_F(PgTreeWindowTest, AProjectModifiedInTheEngineShowsItsMark)
{
    AddProjects({"alpha"});
    OpenView();
    PgProjTreeCtrl& tree = Tree();
    PmProject* alpha = Workspace().ActiveConfiguration()->Project();
    // Starts from a saved project, so that the mark seen later can only come from the group
    // inserted below.
    ASSERT_TRUE(alpha->Save(nullptr));
    Settle();
    EXPECT_EQ(tree.Rows().Rows()[0].label, "alpha - Debug");
    // Not through the tree: the engine's modified mark alone reaches the window.
    alpha->InsertMemberGroup(alpha->RootNode(), "more");
    Settle();
    EXPECT_EQ(tree.Rows().Rows()[0].label, "alpha - Debug *");
}

TEST_F(PgTreeWindowTest, KeysToggleRowsAndNeverMoveTheSelection)
{
    AddProjects({"alpha"});
    OpenView();
    PgProjTreeCtrl& tree = Tree();
    tree.setFocus();
    // With src collapsed the rows are the project, lib, src and main.msa, numbered 0 to 3.
    tree.SelectRow(2);  // src, collapsed
    QTest::keyClick(&tree, Qt::Key_Right);
    Settle();
    EXPECT_EQ(tree.Rows().rowCount(), 7);
    QTest::keyClick(&tree, Qt::Key_Right);
    Settle();
    EXPECT_EQ(tree.Rows().rowCount(), 7) << "Right on an expanded row does nothing";
    QTest::keyClick(&tree, Qt::Key_Left);
    Settle();
    EXPECT_EQ(tree.Rows().rowCount(), 4);
    tree.SelectRow(3);  // main.msa
    QTest::keyClick(&tree, Qt::Key_Left);
    Settle();
    // A usual tree view would go to the parent on Left; here the selection must stay where it is.
    EXPECT_EQ(tree.SelectedRows(), (std::vector<int>{3}));
    EXPECT_EQ(tree.Rows().rowCount(), 4);

    // A click on src's box opens it without selecting it.
    const QRect src = tree.visualRect(tree.Rows().index(2, 0));
    // src is one level below the project, so its box sits in the second indent column, and one and
    // a half indents hit its middle: with an indent of 16 that is x = 24.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      QPoint(tree.RowMetrics().indent + tree.RowMetrics().indent / 2, src.center().y()));
    Settle();
    EXPECT_EQ(tree.Rows().rowCount(), 7);
    // main.msa moves from row 3 to row 6 as src opens, and the selection must move with the item
    // instead of staying on the number.
    EXPECT_EQ(tree.SelectedRows(), (std::vector<int>{RowOf(tree, "main.msa")})) << "the selection stays on main.msa";
}

TEST_F(PgTreeWindowTest, CommandsAddRemoveAndTheirEnabling)
{
    AddProjects({"alpha", "beta"});
    OpenView();
    PgProjTreeCtrl& tree = Tree();
    // Add files to the group lib: the file dialog's choice goes below it.
    std::string title;
    // Replaces the file dialog, which would block. Returning a list means the user chose those
    // files; the title is kept for the check below.
    PgProjTreeCtrl::Hooks().chooseFiles = [&](const std::string& t, const std::string&) {
        title = t;
        return std::vector<std::string>{Stored(Path("beta/lib/new.msa"))};
    };
    // The overview is not selected, so only the active project, beta, is in the tree and "lib" is
    // its group.
    tree.SelectRow(RowOf(tree, "lib"));
    bool enabled = false;
    // The return value tells whether the command belongs to the tree at all, and `enabled` whether
    // it can be used on the present selection. The two are checked separately throughout.
    ASSERT_TRUE(tree.OnUpdateCommand(PgRes::kCmdAddFiles, enabled));
    EXPECT_TRUE(enabled);
    tree.OnCommand(PgRes::kCmdAddFiles);
    Settle();
    EXPECT_EQ(title, "Add Files to lib");
    EXPECT_NE(RowOf(tree, "new.msa"), -1);
    // On a file the command adds to the file's group.
    tree.SelectRow(RowOf(tree, "new.msa"));
    PgProjTreeCtrl::Hooks().chooseFiles = [&](const std::string&, const std::string&) {
        return std::vector<std::string>{Stored(Path("beta/lib/more.msa"))};
    };
    tree.OnCommand(PgRes::kCmdAddFiles);
    Settle();
    const int more = RowOf(tree, "more.msa");
    ASSERT_NE(more, -1);
    // The new file must be a sibling of new.msa below lib, not a child of the selected file.
    EXPECT_EQ(tree.Model().ParentRow(more), RowOf(tree, "lib"));

    // A group on the project's row.
    PgProjTreeCtrl::Hooks().askGroupName = [](const std::string&, std::string& name) {
        // Returning true stands for a confirmed dialog, with the name handed back through the
        // reference.
        name = "docs";
        return true;
    };
    tree.SelectRow(0);
    tree.OnCommand(PgRes::kCmdAddGroup);
    Settle();
    EXPECT_NE(RowOf(tree, "docs"), -1);

    // Remove asks, then takes the selected rows out of the project.
    tree.SelectRow(RowOf(tree, "more.msa"));
    ASSERT_TRUE(tree.OnUpdateCommand(PgRes::kCmdRemove, enabled));
    EXPECT_TRUE(enabled);
    tree.OnCommand(PgRes::kCmdRemove);
    Settle();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], "Do you want to remove the selected items from the project?");
    EXPECT_EQ(RowOf(tree, "more.msa"), -1);
    // Asks the project itself, because a row could vanish from the window while the file stayed a
    // member.
    std::vector<std::string> members;
    Workspace().ActiveConfiguration()->Project()->GetMembers(&members);
    for (const std::string& member : members)
        EXPECT_EQ(member.find("more.msa"), std::string::npos);
    // The project row cannot be removed by the tree (the view removes projects).
    tree.SelectRow(0);
    EXPECT_FALSE(tree.CanRemoveSelection());
    // Nothing has beeped so far, so the single beep counted next comes from the refused removal.
    EXPECT_EQ(beeps_, 0);
    tree.OnCommand(PgRes::kCmdRemove);
    EXPECT_EQ(beeps_, 1);

    // Set as active project: not on the active project.
    ASSERT_TRUE(tree.OnUpdateCommand(PgRes::kCmdSetActiveProject, enabled));
    EXPECT_FALSE(enabled);
    // The options of the project row's configuration: the dialog opens on it; Cancel changes
    // nothing.
    ASSERT_TRUE(tree.OnUpdateCommand(PgRes::kCmdNodeOptions, enabled));
    EXPECT_TRUE(enabled);
    bool shown = false;
    // The command below blocks in the dialog's own event loop, so the closing has to be queued
    // beforehand. The timer fires inside that loop, notes that a dialog was there and cancels it.
    QTimer::singleShot(0, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            shown = true;
            static_cast<QDialog*>(dialog)->reject();
        }
    });
    // The project has already been changed by the commands above, so the state after Cancel is
    // compared with this value and not with false.
    const bool modified = Workspace().ActiveConfiguration()->Project()->IsModified();
    tree.OnCommand(PgRes::kCmdNodeOptions);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Workspace().ActiveConfiguration()->Project()->IsModified(), modified);
    // Make of the selection needs project rows only.
    ASSERT_TRUE(tree.OnUpdateCommand(PgRes::kCmdMakeSelected, enabled));
    EXPECT_TRUE(enabled);
    tree.SelectRow(RowOf(tree, "main.msa"));
    ASSERT_TRUE(tree.OnUpdateCommand(PgRes::kCmdMakeSelected, enabled));
    EXPECT_FALSE(enabled);
    ASSERT_TRUE(tree.OnUpdateCommand(PgRes::kCmdCompile, enabled));
    EXPECT_TRUE(enabled);
    // False means "not mine" and leaves the command to another handler; this differs from a tree
    // command that is only disabled.
    EXPECT_FALSE(tree.OnUpdateCommand(33036, enabled)) << "Make of the workspace is no tree command";

    // The context menu holds the commands, enabled as the selection says.
    const auto items = tree.ContextMenuItems();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().text, "Add &Files...");
    EXPECT_TRUE(items.front().enabled);
}

TEST_F(PgTreeWindowTest, DeleteKeyRemovesTheSelectedFilesAfterTheQuestion)
{
    AddProjects({"alpha"});
    OpenView();
    PgProjTreeCtrl& tree = Tree();
    tree.Model().ToggleRow(2);
    Settle();
    QItemSelection both;
    // Rows 3 and 4 are a.msa and b.msa, the first two files of the opened src.
    both.select(tree.Rows().index(3, 0), tree.Rows().index(4, 0));
    tree.selectionModel()->select(both, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(tree.CanRemoveSelection());
    QTest::keyClick(&tree, Qt::Key_Delete);
    Settle();
    // One question covers the whole selection, and the seven rows become five.
    EXPECT_EQ(asked_.size(), 1u);
    EXPECT_EQ(tree.Rows().rowCount(), 5);
}

TEST_F(PgTreeWindowTest, FilesOpenInTheEditorAndTheEditorsFileJoinsTheProject)
{
    AddProjects({"alpha"});
    OpenView();
    PgProjTreeCtrl& tree = Tree();
    // Made after the window, so the tree has to look the editor up by name when it needs it.
    FakeEditor editor;
    // Return opens the selected files.
    tree.setFocus();
    tree.SelectRow(3);
    QTest::keyClick(&tree, Qt::Key_Return);
    ASSERT_EQ(editor.opened.size(), 1u);
    EXPECT_EQ(editor.opened[0], Stored(Path("alpha/main.msa")));
    // A double click asks the viewer associations: the desktop's program and the editor both.
    std::vector<std::string> shell;
    // Supplies the viewer list for the double clicked file. Each entry is carried out, the first
    // through openWithShell and the second through the registered editor.
    PgProjTreeCtrl::Hooks().viewerEntries = [](const std::string&) {
        return std::vector<std::string>{"Explorer Default", "Built-in Editor"};
    };
    PgProjTreeCtrl::Hooks().openWithShell = [&](const std::string& path) { shell.push_back(path); };
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(tree.Rows().index(3, 0)).center());
    EXPECT_EQ(shell, std::vector<std::string>{Stored(Path("alpha/main.msa"))});
    // One opening came from Return and one from the double click.
    EXPECT_EQ(editor.opened.size(), 2u);
    // A file variable of the selection, while the tree has the focus.
    std::string value;
    EXPECT_TRUE(tree.ExpandFileVariable("$FILE_FNAME$", value));
    EXPECT_EQ(value, "main.msa");

    // The editor's file: offered in the context menu, added once.
    editor.current = Stored(Path("alpha/extra.msa"));
    tree.SelectRow(0);
    // Searches the menu for both the id and the text, since the text must name the editor's
    // current file.
    bool offered = false;
    for (const auto& item : tree.ContextMenuItems())
        offered = offered || (item.id == PgRes::kCmdAddEditorFile && item.text == "Add \"extra.msa\"");
    EXPECT_TRUE(offered);
    tree.OnCommand(PgRes::kCmdAddEditorFile);
    Settle();
    EXPECT_NE(RowOf(tree, "extra.msa"), -1);
    // Counted after the first adding, as the base for checking that the second one changes
    // nothing.
    const int rows = tree.Rows().rowCount();
    // The same path with two parts in capitals: members are compared without regard to case, so
    // the command ends in a beep and no new row.
    editor.current = Stored(Path("ALPHA/EXTRA.MSA"));
    tree.SelectRow(0);
    tree.OnCommand(PgRes::kCmdAddEditorFile);
    Settle();
    EXPECT_EQ(tree.Rows().rowCount(), rows) << "the same file in other letter case is not added again";
    EXPECT_EQ(beeps_, 1);
}

TEST_F(PgTreeWindowTest, SaveAllAndRemovingAProjectFromTheWindow)
{
    AddProjects({"alpha", "beta"});
    // Gives the workspace a file of its own before SaveAll() is tried on it.
    ASSERT_TRUE(Workspace().SaveAs(Stored(Path("two.ztw"))));
    // Pairs of name and project in workspace order: front is the first added, alpha, and back the
    // last.
    std::list<std::pair<std::string, PmProject*>> projects;
    Workspace().GetProjectList(projects);
    PmProject* alpha = projects.front().second;
    alpha->InsertMemberGroup(alpha->RootNode(), "more");
    ASSERT_TRUE(alpha->IsModified());
    OpenView();
    EXPECT_TRUE(PgWsMfcDoc::SaveAll());
    EXPECT_FALSE(alpha->IsModified());
    EXPECT_FALSE(PgWsMfcDoc::IsModified());

    // Delete on a project row asks, then the project leaves the workspace and its tab goes.
    Workspace().SetOverviewSelected(true);
    Settle();
    PgProjTreeCtrl& tree = Tree();
    // The label is looked up without " *", which works because SaveAll() has cleared alpha's mark.
    const int row = RowOf(tree, "alpha - Debug");
    ASSERT_NE(row, -1);
    tree.setFocus();
    tree.SelectRow(row);
    answer_ = 7;  // No
    QTest::keyClick(&tree, Qt::Key_Delete);
    // The assignment empties the list and yields the same list as the argument, so entries of the
    // earlier call cannot be counted again.
    Workspace().GetProjectList(projects = {});
    EXPECT_EQ(projects.size(), 2u);
    answer_ = 6;  // Yes
    // The project goes: the fixture's hold on its background processing goes first.
    for (auto held = blocks_.begin(); held != blocks_.end(); ++held)
        if (held->first == alpha) {
            // The block is given back with the value kept for it and its entry is erased, so the
            // fixture will not touch alpha after it is gone. The loop has to end here because
            // erase makes the iterator invalid.
            alpha->UnblockBackgroundProcessing(held->second);
            blocks_.erase(held);
            break;
        }
    QTest::keyClick(&tree, Qt::Key_Delete);
    Settle();
    // The refused attempt asked once and the accepted one once more, so entry 1 is the question
    // answered with Yes.
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(asked_[1], "Do you want to remove the project alpha from the workspace?");
    Workspace().GetProjectList(projects = {});
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects.front().first, "beta");
    // Down to one project, the overview tab goes together with alpha's, three tabs becoming one.
    ASSERT_EQ(view_->Tabs()->count(), 1);
    EXPECT_EQ(view_->Tabs()->tabText(0).toStdString(), "beta");
    EXPECT_EQ(Workspace().ActiveConfiguration()->Project(), projects.front().second);
}

TEST_F(PgTreeWindowTest, FileDirectoryOfTheSelectedRow)
{
    struct Case {
        const char* path;
        const char* folder;
    };
    // The closing backslash is what these cases pin down: "C:\a\" and the root "C:\" keep it,
    // while "C:\abc" and "C:\abc\de" come back without it.
    const Case cases[] = {
        {"C:\\a\\f.c", "C:\\a\\"},
        {"C:\\abc\\f.c", "C:\\abc"},
        {"C:\\f.c", "C:\\"},
        {"C:\\abc\\de\\f.c", "C:\\abc\\de"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PgProjTreeCtrl::FileDirectory(c.path), c.folder) << c.path;
}

TEST_F(PgTreeWindowTest, DragsOfRowsAndDropsOfFiles)
{
    AddProjects({"alpha"});
    OpenView();
    PgProjTreeCtrl& tree = Tree();
    // src is opened before lib on purpose: it is the lower one, so lib still has row 1 afterwards.
    // The other way round util.msa would push src to row 3.
    tree.Model().ToggleRow(2);  // src
    Settle();
    tree.Model().ToggleRow(1);  // lib
    Settle();
    ASSERT_EQ(Labels(tree), (std::vector<std::string>{"alpha - Debug", "lib", "util.msa", "src", "a.msa", "b.msa",
                                                      "c.msa", "main.msa"}));
    // Measures the row at the time of the call, so the number passed in must be a current one.
    auto pointOf = [&](int row) { return tree.visualRect(tree.Rows().index(row, 0)).center(); };
    // Files of two groups do not start a drag.
    QItemSelection two;
    // Row 2 is util.msa in lib and row 4 is a.msa in src, so the selection spans two parents.
    two.select(tree.Rows().index(2, 0), tree.Rows().index(2, 0));
    two.select(tree.Rows().index(4, 0), tree.Rows().index(4, 0));
    tree.selectionModel()->select(two, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_FALSE(tree.BeginDrag());
    // a.msa dragged onto lib moves there.
    tree.SelectRow(4);
    ASSERT_TRUE(tree.BeginDrag());
    // The data is empty on purpose: the tree knows its own drag from BeginDrag(), not from what
    // the mouse carries.
    QMimeData none;
    // The answers tell the effect: 2 when the tree's own rows move, 1 when files from outside are
    // taken, and 0 when a drop is refused, as the checks below show.
    EXPECT_EQ(tree.OnDragEnter(&none, {}, pointOf(1)), 2);
    EXPECT_EQ(tree.OnDragOver(&none, {}, pointOf(1)), 2);
    EXPECT_TRUE(tree.OnDrop(&none, 2, pointOf(1)));
    // Closes what BeginDrag() opened; the drops that follow carry files from outside.
    tree.EndDrag();
    Settle();
    EXPECT_EQ(tree.Model().ParentRow(RowOf(tree, "a.msa")), RowOf(tree, "lib"));

    // Dropped from the desktop: a source file on a file of the project's root joins the root.
    folder_.Write("alpha/dropped.msa", "        END\n");
    std::unique_ptr<QMimeData> source(Files({Path("alpha/dropped.msa")}));
    EXPECT_EQ(tree.OnDragOver(source.get(), {}, pointOf(RowOf(tree, "main.msa"))), 1);
    tree.OnDrop(source.get(), 1, pointOf(RowOf(tree, "main.msa")));
    Settle();
    ASSERT_NE(RowOf(tree, "dropped.msa"), -1);
    // Row 0 is the project, so a drop on a file puts the new one beside it and not below it.
    EXPECT_EQ(tree.Model().ParentRow(RowOf(tree, "dropped.msa")), 0);

    // One workspace file alone is refused; beside a source file it is accepted and ignored.
    folder_.Write("other.ztw", "<x/>");
    std::unique_ptr<QMimeData> workspace(Files({Path("other.ztw")}));
    EXPECT_EQ(tree.OnDragOver(workspace.get(), {}, pointOf(0)), 0);
    folder_.Write("alpha/second.msa", "        END\n");
    std::unique_ptr<QMimeData> mixed(Files({Path("other.ztw"), Path("alpha/second.msa")}));
    // One usable file is enough for the whole drop to be accepted; the workspace file beside it
    // does not spoil it.
    EXPECT_EQ(tree.OnDragOver(mixed.get(), {}, pointOf(0)), 1);
    tree.OnDrop(mixed.get(), 1, pointOf(0));
    Settle();
    EXPECT_NE(RowOf(tree, "second.msa"), -1);

    // A project file and a source file: the project joins the workspace, the source does not.
    MakeProject("gamma");
    folder_.Write("alpha/third.msa", "        END\n");
    std::unique_ptr<QMimeData> project(Files({Path("gamma/gamma.ztp"), Path("alpha/third.msa")}));
    tree.OnDrop(project.get(), 1, pointOf(0));
    Settle();
    std::list<std::pair<std::string, PmProject*>> projects;
    Workspace().GetProjectList(projects);
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects.back().first, "gamma");
    // When a drop holds a project file, the source files in it are left out, even though third.msa
    // alone would have been taken.
    EXPECT_EQ(RowOf(tree, "third.msa"), -1);

    // An upper-case project extension is a source file.
    folder_.Write("alpha/UPPER.ZTP", "x");
    std::unique_ptr<QMimeData> upper(Files({Path("alpha/UPPER.ZTP")}));
    tree.OnDrop(upper.get(), 1, pointOf(0));
    Settle();
    Workspace().GetProjectList(projects = {});
    EXPECT_EQ(projects.size(), 2u);
}

TEST_F(PgTreeWindowTest, LayoutComesBackInANewWindow)
{
    AddProjects({"alpha"});
    OpenView();
    Tree().Model().ToggleRow(2);
    Settle();
    // The widths are shared by all windows rather than kept in one. The test therefore saves 33,
    // sets 50 and expects 33 back, which only the restore can bring about.
    PgProjTreeCtrl::ColumnWidths()[1] = 33;
    // Two separate trees: one for the state of this window and one for what windows share.
    PxXmlTree window("Window"), shared("Shared");
    shared.Root().NewChild("Workspace");
    {
        // The inner block ends the storage object before the trees are read.
        IfContentStorage storage("Workspace", window.Root(), shared.Root(), 1);
        view_->SaveContent(storage);
    }
    // The column widths must land in the shared part, not in the window's own.
    EXPECT_TRUE(shared.Root().FirstChild("Workspace").FirstChild("ColumnWidths"));
    view_.reset();
    PgProjTreeCtrl::ColumnWidths()[1] = 50;
    OpenView();
    Tree().Model().ToggleRow(0);  // collapsed before the restore: the saved state wins
    Settle();
    {
        IfContentStorage storage("Workspace", window.Root(), shared.Root(), 1);
        view_->RestoreContent(storage);
    }
    Settle();
    // Seven rows mean that both the project and src are open again, although the new window had
    // its project collapsed just before.
    EXPECT_EQ(Tree().Rows().rowCount(), 7);
    EXPECT_EQ(PgProjTreeCtrl::ColumnWidths()[1], 33);

    // A workspace event right after the restore, as opening a workspace sends it: the rows are
    // the engine's; with another configuration made active in between, the labels follow it.
    auto rowsAreTheModels = [&] {
        // Compares the window with the engine row by row, under the lock so that the tree cannot
        // change halfway. A failed ASSERT leaves only this lambda, not the test.
        PgProjTree::ScopedLock lock(Tree().Model());
        ASSERT_EQ(Tree().Rows().rowCount(), Tree().Model().RowCount());
        for (int row = 0; row < Tree().Model().RowCount(); ++row) {
            PgTreeRow record;
            Tree().Model().FillRow(row, record);
            EXPECT_EQ(record, Tree().Rows().Rows()[static_cast<size_t>(row)]) << row;
        }
    };
    for (bool other : {false, true}) {
        Tree().Model().ToggleRow(2);  // collapsed again: the restore opens it
        Settle();
        ASSERT_EQ(Tree().Rows().rowCount(), 4);
        {
            IfContentStorage storage("Workspace", window.Root(), shared.Root(), 1);
            view_->RestoreContent(storage);
        }
        if (other) {
            std::vector<PmConfiguration*> configurations;
            // Debug comes first and Release second, so index 1 is the one that is not active.
            Workspace().ActiveConfiguration()->Project()->GetConfigs(&configurations);
            ASSERT_EQ(configurations.size(), 2u);
            ASSERT_TRUE(Workspace().SetActiveConfiguration(configurations[1]));
        }
        GeEvent<PgWorkspaceEvent>::Notify({});
        // There is no Settle() between the event and this check: the restored rows must be in
        // place as soon as Notify returns. The comparison is made again after Settle(), because
        // work still pending must not undo them.
        EXPECT_EQ(Tree().Rows().rowCount(), 7);
        EXPECT_EQ(Tree().Rows().Rows()[0].label, other ? "alpha - Release" : "alpha - Debug");
        rowsAreTheModels();
        Settle();
        rowsAreTheModels();
    }
}

TEST_F(PgTreeWindowTest, BuildsChangeTheTreeWhileItPaints)
{
    AddProjects({"alpha"});
    OpenView();
    PgProjTreeCtrl& tree = Tree();
    tree.Model().ToggleRow(2);
    Settle();
    PmConfiguration* configuration = Workspace().ActiveConfiguration();
    PmSimpleGeneralSettingsProvider settings;
    // A build goes on after a failure, so a file that fails to build does not keep the others from
    // changing the tree.
    settings.SetValue(PmGeneralSettingsProvider::kStopWhenKey, PmGeneralSettingsProvider::kStopWhenValue_Never);
    for (int round = 0; round < 3; ++round) {
        // Returns once the request is accepted; the work goes on in the engine's threads while the
        // loop below paints.
        ASSERT_TRUE(PmBuildAll({configuration}, &settings));
        // The GUI thread paints and handles the window's posted work while the build runs.
        for (int i = 0; i < 40; ++i) {
            (void)view_->grab();
            // Painting and handling events in turn gives the build's changes a chance to arrive
            // between two pictures as well as during one.
            QCoreApplication::processEvents();
        }
        // The order matters: first the engine finishes, then the events it posted are handled.
        // Only after that can the two row counts be compared.
        WaitForBuildRequests();
        Settle();
        EXPECT_EQ(tree.Rows().rowCount(), tree.Model().RowCount());
        // Takes the outputs away, so each round adds their rows again and removes them while the
        // window paints.
        ASSERT_TRUE(PmClean({configuration}));
        for (int i = 0; i < 10; ++i) {
            (void)view_->grab();
            QCoreApplication::processEvents();
        }
        WaitForBuildRequests();
        Settle();
    }
    // After a build the object files sit below their sources.
    ASSERT_TRUE(PmMake({configuration}, &settings));
    WaitForBuildRequests();
    Settle();
    {
        PgProjTree::ScopedLock lock(tree.Model());
        // Refreshes under the lock, so the rows shown and the records filled below describe the
        // same state of the tree.
        tree.RefreshAll();
        EXPECT_EQ(tree.Rows().rowCount(), tree.Model().RowCount());
        for (int row = 0; row < tree.Model().RowCount(); ++row) {
            PgTreeRow record;
            tree.Model().FillRow(row, record);
            EXPECT_EQ(record, tree.Rows().Rows()[static_cast<size_t>(row)]) << row;
            // These are the source files, the rows that get a build state and have outputs below
            // them.
            if (record.kind == 2) {
                EXPECT_EQ(record.buildState, 0) << record.label << " is built";
                EXPECT_TRUE(record.hasChildren) << record.label << " has its outputs below it";
            }
        }
    }
    // An output below a source file is no member: with it in the selection nothing is removed.
    const int a = RowOf(tree, "a.msa");
    // Opens a.msa so that its first output is the row right after it, a + 1.
    ASSERT_TRUE(tree.Model().ToggleRow(a));
    Settle();
    QItemSelection both;
    both.select(tree.Rows().index(a + 1, 0), tree.Rows().index(a + 1, 0));
    // b.msa has moved down by the number of outputs now shown, so its row is looked up anew.
    both.select(tree.Rows().index(RowOf(tree, "b.msa"), 0), tree.Rows().index(RowOf(tree, "b.msa"), 0));
    tree.selectionModel()->select(both, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const int rows = tree.Rows().rowCount();
    QTest::keyClick(&tree, Qt::Key_Delete);
    Settle();
    EXPECT_EQ(beeps_, 1);
    // The refusal comes before the question and covers the whole selection: b.msa could be removed
    // alone, but it stays too.
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(tree.Rows().rowCount(), rows);
}

}  // namespace
