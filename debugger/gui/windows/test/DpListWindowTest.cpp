// The list-window framework on real widgets, offscreen: rows and their looks, the check boxes
// the list draws, in-place editing, export, the layout kept in the desktop's content storage,
// and the refresh that kernel notifications ask for from another thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/windows/DpListWindow.h"
#include "debugger/gui/windows/DpProbixWindowMixin.h"
#include "debugger/gui/windows/DpVirtualListWindow.h"
#include "debugger/gui/windows/DpWindowFactory.h"
#include "debugger/gui/windows/test/QtTestApp.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace fs = std::filesystem;

namespace {

// Dereferences qApp, so it may be called only while the QtTestApp environment is set up, from a
// test or a fixture but not from a static initialiser.
QApplication& App() { return QtTestApp::App(); }

// A list that records what the framework asks of it and accepts edits by a rule.
class RecordingList : public DpListWindow {
public:
    // The layout test relies on the width 120 of the first column as the value that stays when
    // nothing is stored.
    void InitColumns() override {
        InsertColumn("Name", 120, kLeft);
        InsertColumn("Value", 100, kRight);
        InsertColumn("Kind", 100, kLeft);
    }
    bool AcceptCellEdit(int row, int column, const std::string& text) override {
        // The text is recorded before it is judged, so `accepted` lists every text the list asked
        // about, the refused "bad" included.
        accepted.push_back(text);
        return text != "bad";
    }
    void GetCellChoices(int row, int column, std::vector<std::string>& choices) const override {
        // The order matters: the list editor test picks index 2 and expects "edge".
        choices = {"low", "high", "edge"};
    }
    void Refresh() override { ++refreshes; }
    void IdleWork() override { ++idleWork; }
    void OnRowDoubleClick(int row) override { doubleClicked = row; }
    void OnRowSelected(int row) override { selected.push_back(row); }

    std::vector<std::string> accepted;
    std::vector<int> selected;
    int refreshes = 0;
    int idleWork = 0;
    // -1 is no row, so a double click on row 0 could be told from none.
    int doubleClicked = -1;
};

// Gives each test a shown list with three rows: alpha 0 low, beta 10 low, gamma 20 low. The tests
// count on these texts and positions.
class DpListWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        frame_ = std::make_unique<QMainWindow>();
        frame_->resize(400, 300);
        // The frame takes ownership through setCentralWidget, so `list_` is only a borrowed
        // pointer and is invalid once TearDown resets the frame.
        list_ = new RecordingList;
        frame_->setCentralWidget(list_);
        frame_->show();
        // Showing the window brings on the initial update, and with it the columns. The rows below
        // need those columns, and a failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
        ASSERT_TRUE(list_->IsInitialUpdateDone());
        ASSERT_EQ(list_->GetColumnCount(), 3);
        for (const char* name : {"alpha", "beta", "gamma"}) {
            // The returned row index feeds the value column: rows 0, 1 and 2 get "0", "10" and
            // "20".
            int row = list_->InsertItem(name, DpListWindow::kAppend);
            list_->SetCellText(row, 1, std::to_string(row * 10));
            list_->SetCellText(row, 2, "low");
        }
    }
    void TearDown() override {
        frame_.reset();
        // Widgets given to deleteLater are normally destroyed by the event loop, which does not
        // run between tests; sending the deferred deletes here keeps them from lasting into the
        // next test.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The point is in viewport coordinates, as the mouse events sent to viewport() need it.
    QPoint CellCentre(int row, int column) const {
        QRect rowRect = list_->visualRect(list_->model()->index(row, column));
        return rowRect.center();
    }
    // The result of GetRowData is dropped, so callers pass rows that exist.
    std::vector<std::string> Texts(int row) const {
        std::vector<std::string> texts;
        std::vector<DpCellAttributes> attributes;
        list_->GetRowData(row, texts, attributes);
        return texts;
    }

    std::unique_ptr<QMainWindow> frame_;
    RecordingList* list_ = nullptr;
};

TEST_F(DpListWindowTest, RowRecordsAndTheirLimits) {
    std::vector<std::string> texts;
    std::vector<DpCellAttributes> attributes;
    // A row without a record: default looks, nothing editable.
    ASSERT_TRUE(list_->GetRowData(0, texts, attributes));
    // Rows made with plain texts have no record; reading them through GetRowData does not create
    // one either.
    EXPECT_FALSE(list_->HasRowRecord(0));
    EXPECT_EQ(texts, (std::vector<std::string>{"alpha", "0", "low"}));
    for (const DpCellAttributes& a : attributes) {
        EXPECT_EQ(a.fontStyle, 1);
        EXPECT_EQ(a.textColor, -1);
        EXPECT_EQ(a.backColor, -1);
        EXPECT_FALSE(a.editable);
    }
    EXPECT_FALSE(list_->IsCellEditable(0, 0));
    EXPECT_FALSE(list_->IsCellListEdited(0, 0));

    // A coloured insert gives every column the colour and the style.
    int red = list_->InsertItem("red", 0, 0x0000ff, 5);
    EXPECT_EQ(red, 0);
    ASSERT_TRUE(list_->GetRowData(0, texts, attributes));
    for (const DpCellAttributes& a : attributes) {
        EXPECT_EQ(a.textColor, 0x0000ff);
        EXPECT_EQ(a.fontStyle, 5);
    }
    EXPECT_TRUE(list_->FontOfStyle(5).bold());
    EXPECT_TRUE(list_->FontOfStyle(3).italic());
    // Style 0 and style 1, the default reported above, share one font.
    EXPECT_EQ(list_->FontOfStyle(0), list_->FontOfStyle(1));

    // Outside the table or past the 32 attributed columns: nothing happens.
    EXPECT_FALSE(list_->SetCellTextColor(1, 32, 0x00ff00));
    EXPECT_FALSE(list_->SetCellEditable(1, 40, true));
    EXPECT_FALSE(list_->SetCellText(9, 0, "x"));
    // The refused calls must not leave a record behind for the row they named.
    EXPECT_FALSE(list_->HasRowRecord(1));
    // The table holds four rows here, so positions 0 to 4 are accepted: 99 and -1 give -1, while
    // the row count itself appends and returns 4.
    EXPECT_EQ(list_->InsertItemAt("late", 99), -1);
    EXPECT_EQ(list_->InsertItemAt("early", -1), -1);
    EXPECT_EQ(list_->InsertItemAt("last", list_->GetRowCount()), 4);

    // A bitmap cell refuses to be editable; its text replaces the bitmap.
    ASSERT_TRUE(list_->SetCellBitmap(1, 1, 301, 0xffffff));
    ASSERT_TRUE(list_->GetRowData(1, texts, attributes));
    // Setting the bitmap has replaced the text "0" that alpha had in this column.
    EXPECT_EQ(texts[1], "");
    EXPECT_EQ(attributes[1].bitmapId, 301u);
    EXPECT_FALSE(list_->SetCellEditable(1, 1, true));
    EXPECT_FALSE(list_->SetCellListEdited(1, 1, true));
    EXPECT_TRUE(list_->SetCellText(1, 1, "7"));
    ASSERT_TRUE(list_->GetRowData(1, texts, attributes));
    EXPECT_EQ(attributes[1].bitmapId, 0u);
    // The same call was refused a few lines up; it succeeds once the text has reset the bitmap id
    // to 0.
    EXPECT_TRUE(list_->SetCellEditable(1, 1, true));

    // A state image of 0 counts as ticked; 1 is the empty box.
    EXPECT_EQ(list_->GetStateImage(2), 0);
    EXPECT_TRUE(list_->GetCheck(2));
    list_->SetCheck(2, false);
    EXPECT_EQ(list_->GetStateImage(2), 1);
    EXPECT_FALSE(list_->GetCheck(2));

    // Removing "red" moves the later rows up by one, so alpha is row 0 again; row 9 is outside the
    // table and changes nothing.
    EXPECT_TRUE(list_->DeleteItem(0));
    EXPECT_FALSE(list_->DeleteItem(9));
    EXPECT_EQ(Texts(0)[0], "alpha");
    EXPECT_TRUE(list_->DeleteAllItems());
    EXPECT_EQ(list_->GetRowCount(), 0);
}

TEST_F(DpListWindowTest, ClickTogglesOnlyInsideTheDrawnBox) {
    // Check boxes are switched on before the rows are inserted anew. The fixture's rows have state
    // image 0, which counts as ticked, and would not start with an empty box.
    list_->SetCheckboxes(true);
    list_->DeleteAllItems();
    list_->InsertItem("one", DpListWindow::kAppend);
    list_->InsertItem("two", DpListWindow::kAppend);
    EXPECT_FALSE(list_->GetCheck(0));  // rows of a check-box list start with the empty box

    QRect cell = list_->visualRect(list_->model()->index(0, 0));
    // The box is asked from the list itself, so the clicks follow the place where it is drawn and
    // do not depend on a pixel position fixed in the test.
    QRect box = list_->CheckBoxRect(cell);
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(list_->GetCheck(0));
    // Same height, but 30 pixels to the right of the box: the click must leave the tick as it is.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, QPoint(box.right() + 30, box.center().y()));
    EXPECT_TRUE(list_->GetCheck(0));
    EXPECT_FALSE(list_->GetCheck(1));
    // Column 1 has no box even where the first column's box would be.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CellCentre(0, 1));
    EXPECT_TRUE(list_->GetCheck(0));
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_FALSE(list_->GetCheck(0));
    // The click before this one was in column 1, so column 0 shows that the record follows the
    // latest click.
    EXPECT_EQ(list_->ClickedRow(), 0);
    EXPECT_EQ(list_->ClickedColumn(), 0);
    EXPECT_FALSE(list_->selected.empty());
}

TEST_F(DpListWindowTest, TextEditorCommitsOnlyChangesAndReportsRefusals) {
    list_->SetCellEditable(1, 1, true);
    // One click on an editable cell is enough to open the editor.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
    QLineEdit* editor = list_->TextEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->objectName(), "1");
    EXPECT_EQ(editor->text(), "10");
    // The whole text is selected, so typing replaces it.
    EXPECT_EQ(editor->selectedText(), "10");

    // Enter without a change asks nobody.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(list_->TextEditor(), nullptr);
    // An empty record means that AcceptCellEdit was not called for the unchanged text.
    EXPECT_TRUE(list_->accepted.empty());

    // A refused text keeps the old one, beeps and tells the status bar.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
    // The editor is fetched again after each click, since the one from the last edit is closed and
    // its pointer must not be used.
    editor = list_->TextEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText("bad");
    // The keypad's Enter commits in the same way as Return.
    QTest::keyClick(editor, Qt::Key_Enter);
    EXPECT_EQ(list_->accepted, (std::vector<std::string>{"bad"}));
    // The refusal of AcceptCellEdit leaves the cell's old text in place.
    EXPECT_EQ(Texts(1)[1], "10");
    EXPECT_FALSE(frame_->statusBar()->currentMessage().isEmpty());

    // Escape drops the change; an accepted one is stored.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
    ASSERT_NE(list_->TextEditor(), nullptr);
    list_->TextEditor()->setText("55");
    QTest::keyClick(list_->TextEditor(), Qt::Key_Escape);
    EXPECT_EQ(Texts(1)[1], "10");
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
    ASSERT_NE(list_->TextEditor(), nullptr);
    list_->TextEditor()->setText("55");
    QTest::keyClick(list_->TextEditor(), Qt::Key_Return);
    EXPECT_EQ(Texts(1)[1], "55");
    // The two entries are "bad" and "55" of the last round; the unchanged text and the one dropped
    // by Escape were never put to AcceptCellEdit.
    EXPECT_EQ(list_->accepted.size(), 2u);

    // A cell that is not editable opens nothing.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CellCentre(0, 1));
    EXPECT_EQ(list_->TextEditor(), nullptr);
}

TEST_F(DpListWindowTest, ListEditorOffersTheChoicesAndCommitsTheChosenOne) {
    list_->SetCellListEdited(2, 2, true);
    // The text is one of the choices, so the combo box must open on it and not on the first entry.
    list_->SetCellText(2, 2, "high");
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
    QComboBox* editor = list_->ListEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->objectName(), "2");
    ASSERT_EQ(editor->count(), 3);
    EXPECT_EQ(editor->currentText(), "high");
    // Setting the index from code only moves the selection; the cell changes when Return commits
    // it.
    editor->setCurrentIndex(2);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(list_->ListEditor(), nullptr);
    EXPECT_EQ(Texts(2)[2], "edge");
    // Committing a choice asks even when it is the cell's text already.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
    ASSERT_NE(list_->ListEditor(), nullptr);
    // Qt emits `activated` for a choice made by the user and not for setCurrentIndex, so the test
    // emits it by hand. The index is still that of "edge", the text the cell already has.
    emit list_->ListEditor()->activated(list_->ListEditor()->currentIndex());
    // The second "edge" is the unchanged choice, where the text editor would not have asked.
    EXPECT_EQ(list_->accepted, (std::vector<std::string>{"edge", "edge"}));
}

TEST_F(DpListWindowTest, DoubleClickAndExportAsText) {
    // The click goes to row 1, and the handler must be given that row.
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, CellCentre(1, 0));
    EXPECT_EQ(list_->doubleClicked, 1);

    fs::path dir = fs::path(ZT_TEST_BINARY_DIR) / "dpliststate";
    fs::create_directories(dir);
    fs::path file = dir / "rows.txt";
    ASSERT_TRUE(list_->SaveAsText(file.string()));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // Cells are separated by tabs and each row ends in a newline, the last one too; the column
    // titles are not written.
    EXPECT_EQ(text.str(), "alpha\t0\tlow\nbeta\t10\tlow\ngamma\t20\tlow\n");
    // The directory does not exist and the export does not create it, so the failed open comes
    // back as false.
    EXPECT_FALSE(list_->SaveAsText((dir / "missing" / "rows.txt").string()));
}

TEST_F(DpListWindowTest, LayoutSurvivesTheContentStorage) {
    // With the fixture's three rows this makes 43, more than fit in a frame 300 pixels high, so
    // the list can scroll.
    for (int i = 0; i < 40; ++i) list_->InsertItem("row " + std::to_string(i), DpListWindow::kAppend);
    PxXmlTree layout("Desktop");
    PxXmlNode window = layout.Root().NewChild("Window");
    window.SetValue("Identity", "DpListWindowTest");
    IfContentStorage::IdentityRoot().GetChild("DpListWindowTest");
    PxXmlNode second = layout.Root().NewChild("Content");
    second.NewChild("List");

    // Nothing stored: widths stay, nothing scrolls, nothing is selected.
    {
        IfContentStorage empty("List", window, second, 1);
        // Loading from a storage without entries still counts as success.
        ASSERT_TRUE(list_->LoadState(empty));
        EXPECT_EQ(list_->GetColumnWidth(0), 120);
        EXPECT_FALSE(list_->currentIndex().isValid());
        EXPECT_EQ(list_->indexAt(QPoint(0, 0)).row(), 0);
    }

    list_->SetColumnWidth(1, 77);
    // The current row is set before the scrolling, because setCurrentIndex can scroll the view
    // itself and would move the top row again.
    list_->setCurrentIndex(list_->model()->index(25, 0));
    list_->scrollTo(list_->model()->index(20, 0), QAbstractItemView::PositionAtTop);
    // The top row is read back and not assumed to be 20. It must be above 0, where a fresh list
    // starts, or the last check would prove nothing.
    int top = list_->indexAt(QPoint(0, 0)).row();
    ASSERT_GT(top, 0);
    IfContentStorage storage("List", window, second, 1);
    ASSERT_TRUE(list_->SaveState(storage));

    // A second list with the same outer size takes the stored state, so what it shows afterwards
    // can only come from the storage.
    auto other = std::make_unique<RecordingList>();
    other->resize(400, 300);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    // Also 43 rows, so the stored positions exist here. State is kept by position and not by text:
    // row 25 is "row 22" in the first list, after its three fixture rows, and "row 25" in this
    // one.
    for (int i = 0; i < 43; ++i) other->InsertItem("row " + std::to_string(i), DpListWindow::kAppend);
    ASSERT_TRUE(other->LoadState(storage));
    // 77 is the changed width; the first column was saved with its initial 120.
    EXPECT_EQ(other->GetColumnWidth(1), 77);
    EXPECT_EQ(other->GetColumnWidth(0), 120);
    EXPECT_EQ(other->currentIndex().row(), 25);
    // Restoring the current row must select it as well.
    EXPECT_TRUE(other->selectionModel()->isRowSelected(25, {}));
    EXPECT_EQ(other->indexAt(QPoint(0, 0)).row(), top);
}

// Notification 4 arrives on the kernel's thread; the refresh runs on the GUI thread, once, and
// only after the window's initial update.
TEST(DpProbixWindowMixin, RefreshRequestedFromAnotherThreadRunsInIdleTime) {
    App();
    // Counts the two kinds of idle work separately, so the test can tell a refresh from an
    // ordinary idle round.
    struct Window : DpListWindow {
        void Refresh() override { ++refreshes; }
        void IdleWork() override { ++idle; }
        int refreshes = 0, idle = 0;
    };
    // Bases are built in the order they are listed, so the window part exists when the mixin gets
    // a reference to it. Swapping them would hand over a base that is not constructed yet.
    struct Watched : Window, DpProbixWindowMixin {
        Watched() : DpProbixWindowMixin(static_cast<DpGUIWindow&>(*this)) {}
    };
    // The window is not shown; the test calls OnInitialUpdate itself and so decides when the
    // waiting refresh may run.
    Watched window;
    // Before the initial update a pending refresh holds everything.
    EXPECT_TRUE(window.IsRefreshPending());
    EXPECT_FALSE(window.OnIdle());
    EXPECT_EQ(window.refreshes + window.idle, 0);
    window.OnInitialUpdate();
    // The first idle call after the update does both, the refresh that was pending from the start
    // and the idle work; the second call below finds only idle work.
    window.OnIdle();
    EXPECT_EQ(window.refreshes, 1);
    EXPECT_EQ(window.idle, 1);
    window.OnIdle();
    EXPECT_EQ(window.refreshes, 1);
    EXPECT_EQ(window.idle, 2);

    std::thread kernel([] {
        // None of these codes asks for a refresh.
        for (std::uint32_t code : {3u, 5u, 9u}) DkDispatchNotification(code);
    });
    // The join makes the check below run after the other thread's last notification.
    kernel.join();
    EXPECT_FALSE(window.IsRefreshPending());
    std::thread kernel2([] {
        for (int i = 0; i < 1000; ++i) DkDispatchNotification(DpProbixWindowMixin::kContextChanged);
    });
    kernel2.join();
    // A thousand notifications leave one pending request; `refreshes` goes from 1 to 2 below and
    // not to 1001.
    EXPECT_TRUE(window.IsRefreshPending());
    // Runs the idle chores on this thread, which reaches the window without a direct call to its
    // OnIdle.
    IfIdleChore::IdleTime(0);
    EXPECT_EQ(window.refreshes, 2);
    EXPECT_FALSE(window.IsRefreshPending());
}

// A long table the subclass answers row by row: drawing, export and editing read GetRowData.
TEST(DpVirtualListWindow, RowsComeFromTheSubclass) {
    App();
    // Keeps no cells: each answer is computed from the row number and `count`, so the table can be
    // long at no cost in memory.
    struct Squares : DpVirtualListWindow {
        void InitColumns() override {
            InsertColumn("n", 60, kRight);
            InsertColumn("n*n", 80, kRight);
        }
        int GetRowCount() const override { return count; }
        bool GetRowData(int row, std::vector<std::string>& texts,
                        std::vector<DpCellAttributes>& attributes) const override {
            // The range check is what makes reads past the end fail, as for row 100000 below.
            if (row < 0 || row >= count) return false;
            // The row is widened before the multiplication: 99999 * 99999 is 9999800001, which
            // does not fit in 32 bits.
            texts = {std::to_string(row), std::to_string(std::int64_t{row} * row)};
            attributes.assign(2, DpCellAttributes{});
            // Odd rows are editable in the second column, so (3, 1) is and (4, 1) is not.
            attributes[1].editable = row % 2 == 1;
            attributes[0].textColor = row == 3 ? 0x0000ff : -1;
            attributes[0].fontStyle = row == 3 ? 2 : 1;
            return true;
        }
        int count = 100000;
    };
    QMainWindow frame;
    // Made with new because the frame, itself on the stack, owns and deletes its central widget.
    auto* list = new Squares;
    frame.setCentralWidget(list);
    frame.resize(240, 200);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(list->model()->rowCount(), 100000);
    std::string text;
    EXPECT_TRUE(list->GetCellText(99999, 1, text));
    EXPECT_EQ(text, "9999800001");
    EXPECT_FALSE(list->GetCellText(100000, 0, text));
    EXPECT_TRUE(list->IsCellEditable(3, 1));
    EXPECT_FALSE(list->IsCellEditable(4, 1));
    // The cell is editable, and still a direct set is refused: its text is whatever GetRowData
    // answers.
    EXPECT_FALSE(list->SetCellText(3, 1, "x"));
    list->SetCheckboxes(true);
    list->SetCheck(3, true);
    // Ticks are not kept here, so the call before this one has no effect.
    EXPECT_FALSE(list->GetCheck(3));
    list->count = 5;
    // The row count changed behind the model's back; UpdateRows makes the model follow it.
    list->UpdateRows();
    EXPECT_EQ(list->model()->rowCount(), 5);

    fs::path dir = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    // The directory is made first because save() does not create it and would return false.
    fs::create_directories(dir);
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(frame.grab().save(QString::fromStdString((dir / "debug-listwindow.png").string())));
}

}  // namespace

namespace {

// A factory makes its window inside a dockable frame, keeps the content of its own kind of
// window only, and places a new one at its default position.
TEST(DpWindowFactory, MakesFramesAndKeepsTheContentOfItsWindows) {
    App();
    // Counts the calls that the factory passes on and answers true, so the test sees both that a
    // call arrived and that its result came back.
    struct Saved : DpListWindow {
        bool SaveState(IfContentStorage& storage) override { return ++saves, true; }
        bool LoadState(IfContentStorage& storage) override { return ++loads, true; }
        int saves = 0, loads = 0;
    };
    // Handed over by pointer and declared before the factory, so the list outlives it.
    std::vector<std::string> partners = {"Build", "Debug-Log"};
    DpWindowFactory<Saved> factory(
        1, [] { return new Saved; }, 0xD650, true, "SavedList", "Saved List", IfPosLeft, &partners);
    // Constructing the factory has registered it under its name; Find returns this same object.
    EXPECT_EQ(IfPersistentWndFactory::Find("SavedList"), &factory);
    EXPECT_EQ(factory.DisplayName(), "Saved List");
    EXPECT_TRUE(factory.IsSingleInstance());
    // Created without a parent, so the test owns the frame and the unique_ptr deletes it together
    // with the window inside.
    std::unique_ptr<QWidget> frame(factory.CreateViewFrame(nullptr));
    ASSERT_NE(frame, nullptr);
    Saved* window = DpWindowFactory<Saved>::WindowOf(frame.get());
    ASSERT_NE(window, nullptr);

    PxXmlTree layout("Desktop");
    IfContentStorage storage("SavedList", layout.Root().NewChild("Window"), layout.Root(), 1);
    EXPECT_TRUE(factory.SaveContent(&storage, frame.get()));
    EXPECT_TRUE(factory.RestoreContent(&storage, frame.get()));
    EXPECT_EQ(window->saves, 1);
    EXPECT_EQ(window->loads, 1);
    QWidget other;
    // A plain widget holds no Saved window, so the factory refuses it and stores nothing.
    EXPECT_FALSE(factory.SaveContent(&storage, &other));

    // Starts from values that differ from the expected ones, so the checks show that the call has
    // overwritten them.
    IfPreferedPos position = IfPosFloating;
    std::list<std::string> next;
    IfPoint point{3, 4};
    ASSERT_TRUE(factory.GetPreferedPosition(position, next, point));
    EXPECT_EQ(position, IfPosLeft);
    EXPECT_EQ(next, (std::list<std::string>{"Build", "Debug-Log"}));
    EXPECT_EQ(point.x, 0);
}

}  // namespace
