// The Breakpoints window, its model, dialog and factory on real widgets, offscreen, over
// breakpoints of categories the test registers: the kernel's round trip is the kit's own
// notification dispatch, as the kernel's broadcast reaches every library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <functional>
#include <list>
#include <thread>

#include "debugger/driverlib/BfUserBreakCategoryProvider.h"
#include "debugger/driverlib/BfUserBreakpointDescr.h"
#include "debugger/gui/windows/DbuBpAbstractView.h"
#include "debugger/gui/windows/DbuBpDialog.h"
#include "debugger/gui/windows/DbuBpMfcView.h"
#include "debugger/gui/windows/DbuBpTexts.h"
#include "debugger/gui/windows/DbuBpWndFactory.h"
#include "debugger/gui/windows/DbuPhysicalBreaksDlg.h"
#include "debugger/gui/windows/test/QtTestApp.h"
#include "debugger/kit/DkUserBreakpointBase.h"
#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IfComponentRegistry.h"

namespace fs = std::filesystem;

namespace {

QApplication& App() { return QtTestApp::App(); }

// A breakpoint with its state in plain fields, so that a test can change it behind the window's
// back and read what a command did to it. SetEnabled accepts each request.
struct FakeBreakpoint : DkUserBreakpointBase {
    explicit FakeBreakpoint(std::string where, bool on = true) : location(std::move(where)), enabled(on) {}
    bool Detach() override { return true; }
    bool IsEnabled() const override { return enabled; }
    bool SetEnabled(bool on) override {
        enabled = on;
        return true;
    }
    std::string location;
    bool enabled;
    std::string condition;
};

// Declared ahead because the descriptor and the category hold references to the source, while the
// source builds categories. The descriptor members that need the full class are defined below it.
class FakeSource;

// What the window edits: a copy of the breakpoint's settings, applied back on request.
struct FakeDescr : BfUserBreakpointDescr {
    FakeDescr(FakeSource& s, FakeBreakpoint* b);
    // An empty location is the one thing refused; FakePage::OnApply passes this answer on to the
    // dialog.
    bool Validate() const override { return !location.empty(); }
    std::string GetText() const override {
        // Location main.c:12.1 with condition i>3 gives: Code @ main.c:12.1 when "i>3" is true.
        // Without a condition the text ends after the location.
        return "Code @ " + location + (condition.empty() ? "" : " when \"" + condition + "\" is true");
    }
    bool Apply() override;
    DkUle GetUle() const override { return DkUle(); }
    FakeSource& source;
    // Not owned. Null for a breakpoint that does not exist yet, and again once Apply has deleted
    // it.
    FakeBreakpoint* breakpoint;
    std::string location;
    std::string condition;
};

struct FakeCategory : BfUserBreakCategoryProvider {
    FakeCategory(FakeSource& s, std::string d)
        : BfUserBreakCategoryProvider(true), source(s), description(std::move(d)) {}
    // The page is registered under this name, so description "Code" must give "FAKE_Code" to match
    // the registration in SetUp.
    std::string GetName() const override { return "FAKE_" + description; }
    std::string GetDescription() const override { return description; }
    bool SupportsType(std::uint16_t type) const override { return type == 1; }
    std::unique_ptr<BfUserBreakpointDescr> CreateDescriptor(DkUserBreakpointBase& b) const override {
        // The cast holds because GetBreakpoints lists only FakeBreakpoint objects for a
        // FakeCategory.
        return std::make_unique<FakeDescr>(source, static_cast<FakeBreakpoint*>(&b));
    }
    bool SaveBreakpoint(IfPerOStream&, DkUserBreakpointBase&) override { return false; }
    bool LoadBreakpoint(IfPerIStream&) override { return false; }
    FakeSource& source;
    std::string description;
    // A std::list keeps the address of each element while others come and go; descriptors hold
    // such addresses.
    std::list<FakeBreakpoint> breakpoints;
};

// A category of another module: the window lists none of its breakpoints.
struct ForeignCategory : DkUserBreakCategoryProvider {
    std::string GetName() const override { return "OTHER"; }
    std::string GetDescription() const override { return "Other"; }
    bool SupportsType(std::uint16_t) const override { return false; }
    bool DeleteBreakpoint(DkUserBreakpointBase*) override { return false; }
};

// Stands in for the kernel's breakpoint lists. It counts broadcasts, syncs and applies, so that
// tests can check how often the window acts as well as what it changes.
class FakeSource : public DbuBpSource {
public:
    void GetCategories(std::vector<DkUserBreakCategoryProvider*>& out) override {
        out.clear();
        for (auto& c : categories) out.push_back(c.get());
    }
    void GetBreakpoints(DkUserBreakCategoryProvider& category, std::vector<DkUserBreakpointBase*>& out) override {
        out.clear();
        // The foreign category hands out a breakpoint too, so the window has to leave it out by
        // itself; an empty answer here would prove nothing.
        if (auto* fake = dynamic_cast<FakeCategory*>(&category))
            for (FakeBreakpoint& b : fake->breakpoints) out.push_back(&b);
        if (dynamic_cast<ForeignCategory*>(&category)) out.push_back(&foreignBreakpoint);
    }
    // The kernel answers a broadcast with notification 9 to every library.
    void BroadcastChange() override {
        // Counted before the dispatch, so a test can tell one broadcast for a whole command from
        // one for each row.
        ++broadcasts;
        DkDispatchNotification(DbuBpAbstractView::kBreakpointsChanged);
    }
    void SyncSourceBreakpoints() override { ++syncs; }
    bool GetSourcePosition(const BfUserBreakpointDescr& d, std::string& file, std::uint32_t& line,
                           std::uint32_t& column) override {
        const std::string& where = static_cast<const FakeDescr&>(d).location;
        auto colon = where.find(':');
        auto dot = where.find('.', colon == std::string::npos ? 0 : colon);
        if (colon == std::string::npos || dot == std::string::npos) return false;
        file = where.substr(0, colon);
        line = std::stoul(where.substr(colon + 1, dot - colon - 1));
        column = std::stoul(where.substr(dot + 1));
        return true;
    }
    // The clock moves only when a test changes now, so the one-second interval is checked without
    // waiting.
    std::int64_t Now() override { return now; }

    // Appends, so the category added first stays at the front, where Code() and FakeDescr::Apply
    // look for it.
    FakeCategory& Add(const std::string& description) {
        categories.push_back(std::make_unique<FakeCategory>(*this, description));
        return static_cast<FakeCategory&>(*categories.back());
    }
    // Finds the breakpoint by address, not by content, and destroys it: the caller's pointer is
    // dangling afterwards.
    void Remove(FakeBreakpoint* b) {
        for (auto& c : categories)
            if (auto* fake = dynamic_cast<FakeCategory*>(c.get()))
                fake->breakpoints.remove_if([b](auto& x) { return &x == b; });
    }

    std::vector<std::unique_ptr<DkUserBreakCategoryProvider>> categories;
    FakeBreakpoint foreignBreakpoint{"foreign.c:1.1"};
    int broadcasts = 0;
    int syncs = 0;
    int applies = 0;
    std::int64_t now = 1000;
};

// Copies the settings, so edits stay in the descriptor until Apply. Without a breakpoint it starts
// enabled, with location and condition empty.
FakeDescr::FakeDescr(FakeSource& s, FakeBreakpoint* b)
    : BfUserBreakpointDescr(b ? b->enabled : true), source(s), breakpoint(b) {
    if (b) {
        location = b->location;
        condition = b->condition;
    }
}

bool FakeDescr::Apply() {
    // Counted before the early return, so the count also includes calls that had nothing to write.
    ++source.applies;
    // An untouched descriptor succeeds without writing; whoever edits one must call SetModified,
    // or the edit is lost here.
    if (!modified_) return true;
    if (deleted_) {
        if (breakpoint) source.Remove(breakpoint);
        // Remove has just destroyed the breakpoint, so the pointer must not be kept.
        breakpoint = nullptr;
    } else if (breakpoint) {
        breakpoint->enabled = enabled_;
        breakpoint->location = location;
        breakpoint->condition = condition;
    } else {
        // New breakpoints go into the first category whichever one the dialog was opened for, so
        // that one must be a FakeCategory.
        auto& category = static_cast<FakeCategory&>(*source.categories.front());
        category.breakpoints.emplace_back(location, enabled_);
        category.breakpoints.back().condition = condition;
        // Remembering the new element makes a later Apply update it instead of adding a second
        // one.
        breakpoint = &category.breakpoints.back();
        new_ = false;
    }
    modified_ = false;
    return true;
}

// The page of the fake kind: a location and a condition edit; a typed location makes a new
// descriptor when there is none.
class FakePage : public DbuBpPage {
public:
    FakePage() {
        auto* layout = new QVBoxLayout(this);
        location_ = new QLineEdit(this);
        // The dialog tests find the two edits by these object names, 11520 for the location and
        // 11528 for the condition.
        location_->setObjectName("11520");
        condition_ = new QLineEdit(this);
        condition_->setObjectName("11528");
        layout->addWidget(location_);
        layout->addWidget(condition_);
        // textEdited reports the user's typing but not setText, so filling the page in OnSetActive
        // does not mark the descriptor as modified.
        connect(location_, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (!descr_) {
                // A null breakpoint marks the descriptor as one for a breakpoint yet to be made.
                // Its location is filled in before the server hears of it.
                descr_ = new FakeDescr(*source, nullptr);
                descr_->location = text.toStdString();
                SetServerDescriptor(BfDialogServer::kCreated, descr_);
                return;
            }
            descr_->location = text.toStdString();
            // Without this mark Apply would return early and drop the typed text.
            descr_->SetModified(true);
            SetServerDescriptor(BfDialogServer::kChanged, descr_);
        });
        connect(condition_, &QLineEdit::textEdited, this, [this](const QString& text) {
            // A condition typed before there is a location has no descriptor to go to and is
            // ignored.
            if (!descr_) return;
            descr_->condition = text.toStdString();
            descr_->SetModified(true);
            SetServerDescriptor(BfDialogServer::kChanged, descr_);
        });
    }
    void OnSetActive() override {
        // Takes up the server's descriptor each time the page becomes active. It is null for a new
        // breakpoint, and both edits are then empty.
        descr_ = static_cast<FakeDescr*>(GetServerDescriptor());
        location_->setText(descr_ ? QString::fromStdString(descr_->location) : QString());
        condition_->setText(descr_ ? QString::fromStdString(descr_->condition) : QString());
    }
    // A page without a descriptor has nothing to refuse; otherwise an empty location holds the
    // dialog open.
    bool OnApply() override { return !descr_ || descr_->Validate(); }
    // Only forgets the pointer; the descriptor itself is not deleted here.
    void ClearDescriptor() override { descr_ = nullptr; }
    BfUserBreakpointDescr* GetDescriptor() override { return descr_; }
    std::string Caption() const override { return "Code"; }

    // The registered page maker is given only the category, so the page reaches the source through
    // this static. SetUp must set it before a page creates a descriptor.
    static inline FakeSource* source = nullptr;

private:
    QLineEdit* location_;
    QLineEdit* condition_;
    FakeDescr* descr_ = nullptr;
};

// The editor as the component registry offers it: records what the window asks it to show.
struct FakeEditor : IScribepad, IEditorView {
    // Each interface is a separate base with its own address, so the cast must come before the
    // conversion to void*. A successful answer carries a reference the caller has to release; an
    // unknown id gives null and adds none.
    void* QueryInterface(const IfGuid& iid) override {
        void* answer = nullptr;
        if (iid == IfScribepadCLSID()) answer = static_cast<IScribepad*>(this);
        if (iid == IfEditorViewCLSID()) answer = static_cast<IEditorView*>(this);
        if (answer) AddRef();
        return answer;
    }
    // Only counts: the editor lives on the test's stack and is not deleted at zero. The count
    // shows whether the window gives back what it took.
    unsigned long AddRef() override { return ++references; }
    unsigned long Release() override { return --references; }
    uint16_t OpenFile(const char* path, uint32_t flags, IfUnknown** view) override {
        // The path is recorded before the status is decided, so failed attempts count as well.
        opened.push_back(path);
        *view = static_cast<IScribepad*>(this);
        // The view handed out holds a reference of its own, which the caller must release for the
        // count to return to zero.
        AddRef();
        return path == std::string("missing.c") ? EdStatus::kNotFound : EdStatus::kOk;
    }
    uint16_t SetCaret(const EdIfPos* position) override {
        caret = *position;
        return 0;
    }
    // The comma expression counts the call and still returns 0.
    uint16_t Show(bool) override { return ++shown, 0; }
    // Nothing else is asked of it.
    uint16_t SaveAll(bool) override { return 0; }
    uint16_t CloseAll() override { return 0; }
    uint16_t GetView(int, IfUnknown*, IfUnknown**) override { return 0; }
    uint16_t RegisterMarkType(int32_t, uint32_t, int32_t, uint32_t, int16_t, uint16_t, const QIcon*,
                              int32_t*) override {
        return 0;
    }
    uint16_t UnregisterMarkType(int32_t) override { return 0; }
    uint16_t CreateMark(const char*, const EdIfPos*, const EdIfPos*, int32_t, EdTextMark**) override { return 0; }
    uint16_t DeleteMark(EdTextMark*) override { return 0; }
    uint16_t Unsupported11(void*, void*) override { return 0; }
    uint16_t GetMarkType(EdTextMark*, int32_t*) override { return 0; }
    uint16_t ShowMark(EdTextMark*, uint32_t) override { return 0; }
    uint16_t GetMarkInfo(EdTextMark*, char*, EdIfPos*, EdIfPos*) override { return 0; }
    uint16_t AddPlugIn(IfUnknown*) override { return 0; }
    uint16_t RemovePlugIn(IfUnknown*) override { return 0; }
    uint16_t RefreshToolTips() override { return 0; }
    uint16_t AddFileExtensions(int, const char*) override { return 0; }
    uint16_t RemoveFileExtensions(int, const char*) override { return 0; }
    uint16_t Unsupported20(void*, void*, void*, void*) override { return 0; }
    uint16_t AddKeywordFile(int, const char*) override { return 0; }
    uint16_t RemoveKeywordFile(int, const char*) override { return 0; }
    uint16_t Unsupported23(int, void*, void*, void*) override { return 0; }
    uint16_t GetSelection(EdIfPos*, EdIfPos*, bool*) override { return 0; }
    uint16_t SetSelection(const EdIfPos*, const EdIfPos*) override { return 0; }
    uint16_t MoveCaret(int, bool) override { return 0; }
    uint16_t GetSelectedText(uint32_t, char*, uint32_t*) override { return 0; }
    uint16_t Unused7(void*) override { return 0; }
    uint16_t GetLineText(int, uint32_t, char*, uint32_t*) override { return 0; }
    uint16_t ActivateFrame() override { return 0; }
    bool IsActiveView() override { return false; }
    uint16_t SetFocus() override { return 0; }
    bool HasFocus() override { return false; }
    void* GetFrameWindow() override { return nullptr; }
    uint16_t GetFileName(char*, uint32_t) override { return 0; }
    uint16_t GetLineLength(int, int32_t*) override { return 0; }
    uint16_t GoToMark(EdTextMark*) override { return 0; }
    uint16_t ResetToolTip() override { return 0; }
    void NotifyHover(int, int) override {}
    bool GetToolTipText(int, int, std::string*) override { return false; }
    void OnActivate(bool) override {}
    bool GetContextMenuItems(int, int, std::vector<EdContextMenuItem>*) override { return false; }

    std::vector<std::string> opened;
    EdIfPos caret;
    int shown = 0;
    unsigned long references = 0;
};

// Sets up three breakpoints of the listed kind and one foreign breakpoint, with the view shown in
// a main window. Tests change the source directly or send commands to the view, then compare the
// two.
class DbuBpWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object must exist before the first widget is created.
        App();
        source_ = std::make_shared<FakeSource>();
        FakePage::source = source_.get();
        FakeCategory& code = source_->Add("Code");
        code.breakpoints.emplace_back("main.c:12.1");
        code.breakpoints.emplace_back("main.c:20.5", false);
        code.breakpoints.emplace_back("0x1234");
        // Added second, because Code() casts the front category to FakeCategory.
        source_->categories.push_back(std::make_unique<ForeignCategory>());
        DbuRegisterBreakpointPage("FAKE_Code",
                                  [](BfUserBreakCategoryProvider&) { return std::make_unique<FakePage>(); });
        frame_ = std::make_unique<QMainWindow>();
        // Created after the breakpoints, so the list is full from the start. The main window takes
        // ownership as soon as it is the central widget, so view_ is valid only while frame_
        // lives.
        view_ = new DbuBpMfcView(nullptr, source_);
        frame_->setCentralWidget(view_);
        frame_->resize(460, 200);
        frame_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    }
    void TearDown() override {
        // Destroys the view along with its frame while the source and the page registration still
        // exist.
        frame_.reset();
        DbuUnregisterBreakpointPage("FAKE_Code");
        // Deferred deletions normally wait for an event loop; sending them here keeps one test's
        // objects out of the next.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    FakeCategory& Code() { return static_cast<FakeCategory&>(*source_->categories.front()); }
    // Counts from zero in list order, which is also the row order. n must be below the list's
    // size, since nothing checks it.
    FakeBreakpoint& Breakpoint(int n) { return *std::next(Code().breakpoints.begin(), n); }
    // Replaces the selection rather than adding to it.
    void Select(std::initializer_list<int> rows) {
        view_->clearSelection();
        for (int r : rows) view_->item(r)->setSelected(true);
    }
    // Menu actions carry their command id as object name; the result is null when the menu has no
    // such command.
    QAction* Action(QMenu& menu, std::uint32_t id) { return menu.findChild<QAction*>(QString::number(id)); }

    std::shared_ptr<FakeSource> source_;
    std::unique_ptr<QMainWindow> frame_;
    DbuBpMfcView* view_ = nullptr;
};

TEST_F(DbuBpWindowTest, ListsTheModulesBreakpointsWithTheirStates) {
    // The source hands out four breakpoints; the foreign one must not be among the rows.
    ASSERT_EQ(view_->count(), 3);
    EXPECT_EQ(view_->item(0)->text(), "Code @ main.c:12.1");
    EXPECT_EQ(view_->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(view_->item(1)->checkState(), Qt::Unchecked);
    // Ticking the boxes while the list is filled must not be taken for the user's change, which
    // would broadcast.
    EXPECT_EQ(source_->broadcasts, 0);
}

TEST_F(DbuBpWindowTest, UntickingDisablesBroadcastsOnceAndKeepsTheSelection) {
    Select({0});
    // NoUpdate moves the current row without touching the selection, so the two are set, and later
    // checked, separately.
    view_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    view_->item(0)->setCheckState(Qt::Unchecked);
    // Lets anything the change has queued run before the results are read.
    QApplication::processEvents();
    EXPECT_FALSE(Breakpoint(0).enabled);
    EXPECT_EQ(source_->broadcasts, 1);
    ASSERT_EQ(view_->count(), 3);
    EXPECT_EQ(view_->item(0)->checkState(), Qt::Unchecked);
    // The broadcast comes back as a change notification, and the selection and current row must
    // survive it.
    EXPECT_EQ(view_->SelectedRows(), std::vector<int>{0});
    EXPECT_EQ(view_->currentRow(), 0);
    // Ticking it again as it already is does nothing.
    view_->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(source_->broadcasts, 1);
}

TEST_F(DbuBpWindowTest, EnableDisableFollowsTheSelection) {
    // Row 0 is enabled and row 1 is not; a mixed selection offers "Disable".
    Select({0, 1});
    std::unique_ptr<QMenu> menu = view_->BuildContextMenu();
    QAction* toggle = Action(*menu, DbuBpCmd::kEnableDisable);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), "Disable");
    EXPECT_FALSE(Action(*menu, DbuBpCmd::kEdit)->isEnabled());  // two rows
    EXPECT_FALSE(Action(*menu, DbuBpCmd::kGoToSource)->isEnabled());
    EXPECT_TRUE(Action(*menu, DbuBpCmd::kDelete)->isEnabled());
    toggle->trigger();
    EXPECT_FALSE(Breakpoint(0).enabled);
    EXPECT_FALSE(Breakpoint(1).enabled);
    // Two selected rows, but one broadcast for the whole command.
    EXPECT_EQ(source_->broadcasts, 1);
    EXPECT_EQ(view_->SelectedRows(), (std::vector<int>{0, 1}));
    menu = view_->BuildContextMenu();
    EXPECT_EQ(Action(*menu, DbuBpCmd::kEnableDisable)->text(), "Enable");
    Action(*menu, DbuBpCmd::kEnableDisable)->trigger();
    EXPECT_TRUE(Breakpoint(0).enabled && Breakpoint(1).enabled);

    view_->OnCmdMsg(DbuBpCmd::kDisableAll);
    // Row 2 was never selected and was still enabled; the command for all reaches it too.
    EXPECT_FALSE(Breakpoint(0).enabled || Breakpoint(1).enabled || Breakpoint(2).enabled);
    // One each for Disable, Enable and Disable All.
    EXPECT_EQ(source_->broadcasts, 3);
    // Nothing left to change: no broadcast.
    view_->OnCmdMsg(DbuBpCmd::kDisableAll);
    EXPECT_EQ(source_->broadcasts, 3);
    view_->OnCmdMsg(DbuBpCmd::kEnableAll);
    EXPECT_TRUE(Breakpoint(2).enabled);
}

TEST_F(DbuBpWindowTest, NewBreakpointMenuOffersAtMostTwentyTwoCategories) {
    // With "Code" and the foreign category from SetUp this makes 25, three more than the submenu
    // shows.
    for (int i = 0; i < 23; ++i) source_->Add("Kind" + std::to_string(i));
    ASSERT_EQ(source_->categories.size(), 25u);
    std::unique_ptr<QMenu> menu = view_->BuildContextMenu();
    QMenu* submenu = menu->findChild<QMenu*>("New Breakpoint");
    ASSERT_NE(submenu, nullptr);
    QList<QAction*> items = submenu->actions();
    ASSERT_EQ(items.size(), 22);
    EXPECT_EQ(items[0]->text(), "Code...");
    // The foreign category is still offered here, although its breakpoints are not listed.
    EXPECT_EQ(items[1]->text(), "Other...");
    // Two categories come before the added ones, so position 21 holds number 21 - 2 = 19.
    EXPECT_EQ(items[21]->text(), "Kind19...");
    // The id is kNewFirst plus the position, which ties each menu entry to its category.
    EXPECT_EQ(items[21]->objectName(), QString::number(DbuBpCmd::kNewFirst + 21));
    // The whole menu in its order.
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
    // Nothing is selected here, and the toggle then reads "Enable".
    EXPECT_EQ(texts.join("|"), "Go to Source|-|Edit...|-|Delete|Enable|Enable All|Disable All|-|New Breakpoint");
}

TEST_F(DbuBpWindowTest, GoToSourceOpensTheEditorOnlyForSourceLocations) {
    // Without an editor nothing opens.
    Select({0});
    // The fixture's view was made before an editor was registered; the command must simply do
    // nothing harmful.
    view_->OnCmdMsg(DbuBpCmd::kGoToSource);

    FakeEditor editor;
    // Registered before the inner view is created, so that this view can find it. The block ends
    // the view's life before the references are counted.
    IfComponentRegistry::Register("scribepad", static_cast<IScribepad*>(&editor));
    {
        DbuBpMfcView view(nullptr, source_);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        EXPECT_EQ(editor.references, 1u);
        view.item(1)->setSelected(true);
        EXPECT_TRUE(view.IsCommandEnabled(DbuBpCmd::kGoToSource));
        view.OnCmdMsg(DbuBpCmd::kGoToSource);
        ASSERT_EQ(editor.opened, std::vector<std::string>{"main.c"});
        EXPECT_EQ(editor.caret.line, 20);
        EXPECT_EQ(editor.caret.column, 5);
        EXPECT_EQ(editor.shown, 1);
        // An absolute address has no source: a beep, nothing opened.
        view.clearSelection();
        view.item(2)->setSelected(true);
        EXPECT_FALSE(view.IsCommandEnabled(DbuBpCmd::kGoToSource));
        // Sent although the command is disabled, to show that the handler checks the location
        // itself.
        view.OnCmdMsg(DbuBpCmd::kGoToSource);
        EXPECT_EQ(editor.opened.size(), 1u);
        // A double click goes to the source too.
        QPoint first = view.visualItemRect(view.item(0)).center();
        // The press before the double click puts the selection on row 0, whose location is
        // main.c:12.1.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, first);
        ASSERT_EQ(editor.opened.size(), 2u);
        EXPECT_EQ(editor.caret.line, 12);
    }
    // The editor is a local object, so the registry must drop it before it goes out of scope.
    IfComponentRegistry::Unregister("scribepad");
    // Everything taken, by the view itself and by opening files, has been released.
    EXPECT_EQ(editor.references, 0u);
    EXPECT_EQ(editor.opened.size(), 2u);
}

TEST_F(DbuBpWindowTest, ChangesWithoutBroadcastShowWithinASecond) {
    // A source breakpoint that moved while its file was edited.
    Breakpoint(0).location = "main.c:13.1";
    // The clock has not moved, so idle time must leave the old text alone.
    view_->Model().OnIdle();
    EXPECT_EQ(view_->item(0)->text(), "Code @ main.c:12.1");  // not a second yet
    source_->now += 1;
    view_->Model().OnIdle();
    // One sync for the elapsed second, and the moved line shows without a broadcast.
    EXPECT_EQ(source_->syncs, 1);
    EXPECT_EQ(view_->item(0)->text(), "Code @ main.c:13.1");
    EXPECT_EQ(source_->broadcasts, 0);

    // One more breakpoint is the broadcast's to announce.
    Code().breakpoints.emplace_back("main.c:30.1");
    source_->now += 1;
    view_->Model().OnIdle();
    // A second has passed, yet idle time does not add rows: the list still has three until the
    // notification arrives.
    EXPECT_EQ(view_->count(), 3);
    DkDispatchNotification(DbuBpAbstractView::kBreakpointsChanged);
    EXPECT_EQ(view_->count(), 4);
}

TEST_F(DbuBpWindowTest, DeleteRemovesTheSelectedRows) {
    // The rows are not neighbours, so deleting one must not shift the other onto the wrong
    // breakpoint.
    Select({2, 0});
    QTest::keyClick(view_, Qt::Key_Delete);
    ASSERT_EQ(view_->count(), 1);
    EXPECT_EQ(view_->item(0)->text(), "Code @ main.c:20.5");
    EXPECT_EQ(source_->broadcasts, 1);
    // One Apply for each deleted row, but a single broadcast for both.
    EXPECT_EQ(source_->applies, 2);
    // An empty request changes nothing and so must not broadcast.
    view_->Model().DeleteRows({});
    EXPECT_EQ(source_->broadcasts, 1);
}

// A notification on the kernel's thread reaches the window in the GUI thread's idle time.
TEST_F(DbuBpWindowTest, NotificationsFromTheKernelThreadWaitForTheGuiThread) {
    Code().breakpoints.emplace_back("main.c:40.1");
    std::thread kernel([] { DkDispatchNotification(DbuBpAbstractView::kBreakpointsChanged); });
    // After the join the dispatch is certainly over, so the unchanged count shows that the
    // kernel's thread did not touch the list.
    kernel.join();
    EXPECT_EQ(view_->count(), 3);
    // Runs the idle work by hand on the GUI thread, and the pending refresh adds the fourth row.
    IfIdleChore::IdleTime(0);
    EXPECT_EQ(view_->count(), 4);
}

// The dialog runs modally from the window's commands; the test acts in it from the event loop.
TEST_F(DbuBpWindowTest, DialogAppliesOnOkAndNothingOnCancel) {
    // Must be called before the command that opens the dialog: the command blocks in the dialog's
    // event loop, and there the zero timer fires with the dialog already active.
    auto inDialog = [](std::function<void(DbuBpDialog&)> act) {
        // act is captured by copy, because inDialog has returned by the time the timer fires.
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<DbuBpDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
    };
    Select({0});
    inDialog([](DbuBpDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Edit Breakpoint");
        ASSERT_NE(dialog.Page(), nullptr);
        auto* condition = dialog.findChild<QLineEdit*>("11528");
        ASSERT_NE(condition, nullptr);
        QTest::keyClicks(condition, "i>3");
        dialog.reject();
    });
    view_->OnCmdMsg(DbuBpCmd::kEdit);
    // The typed condition lived only in the descriptor, so rejecting the dialog leaves the
    // breakpoint as it was.
    EXPECT_EQ(Breakpoint(0).condition, "");
    EXPECT_EQ(source_->broadcasts, 0);

    inDialog([](DbuBpDialog& dialog) {
        auto* condition = dialog.findChild<QLineEdit*>("11528");
        EXPECT_EQ(condition->text(), "");  // the cancelled change is gone
        QTest::keyClicks(condition, "i>3");
        dialog.findChild<QPushButton*>("1")->click();
    });
    view_->OnCmdMsg(DbuBpCmd::kEdit);
    EXPECT_EQ(Breakpoint(0).condition, "i>3");
    // Counts the accepted edit alone; the cancelled one before it added nothing.
    EXPECT_EQ(source_->broadcasts, 1);
    EXPECT_EQ(view_->item(0)->text().toStdString(), "Code @ main.c:12.1 when \"i>3\" is true");

    // A new breakpoint of the first category: the page makes the descriptor as the location is
    // typed; a page that refuses keeps the dialog open.
    inDialog([](DbuBpDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "New Breakpoint");
        EXPECT_EQ(dialog.GetDescriptor(), nullptr);
        auto* location = dialog.findChild<QLineEdit*>("11520");
        // One typed character is enough for the page to create its descriptor.
        QTest::keyClicks(location, "x");
        ASSERT_NE(dialog.GetDescriptor(), nullptr);
        location->clear();
        // The descriptor's copy is emptied directly, so the refusal does not depend on whether
        // clear() is reported as an edit.
        static_cast<FakeDescr*>(dialog.GetDescriptor())->location.clear();
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        // The descriptor already exists, so these keys update it; each one passes the whole text
        // so far, ending with util.c:7.1.
        QTest::keyClicks(location, "util.c:7.1");
        dialog.accept();
    });
    view_->OnCmdMsg(DbuBpCmd::kNewFirst);
    EXPECT_EQ(Code().breakpoints.back().location, "util.c:7.1");
    EXPECT_EQ(view_->count(), 4);
    // A category past the list's end opens nothing; one without a page gives a bare dialog.
    view_->OnCmdMsg(DbuBpCmd::kNewFirst + 21);
    // No page is registered under "FAKE_Bare", so the dialog has none to show.
    DbuBpDialog bare(&source_->Add("Bare"), nullptr, *source_);
    EXPECT_EQ(bare.Page(), nullptr);
}

TEST_F(DbuBpWindowTest, FactoryStopsMakingWindowsWhenTheSessionEnds) {
    DbuBpWndFactory factory(source_);
    // Constructing the factory is enough to make it findable by its name.
    EXPECT_EQ(IfPersistentWndFactory::Find("Breakpoints"), &factory);
    // Starts from a value other than the expected one, so the check fails if the factory leaves it
    // unset.
    IfPreferedPos position = IfPosFloating;
    std::list<std::string> partners;
    IfPoint point{7, 7};
    ASSERT_TRUE(factory.GetPreferedPosition(position, partners, point));
    EXPECT_EQ(position, IfPosBottom);
    EXPECT_EQ(partners, (std::list<std::string>{"Build", "Find-in-Files", "Tool-Output", "Debug-Log"}));

    std::unique_ptr<QWidget> made(factory.CreateViewFrame(nullptr));
    ASSERT_NE(made, nullptr);
    // With the factory's own view a null storage is accepted, while a widget that is not such a
    // view is refused.
    EXPECT_TRUE(factory.SaveContent(nullptr, made.get()));
    QWidget other;
    EXPECT_FALSE(factory.RestoreContent(nullptr, &other));
    std::thread kernel([] { DkDispatchNotification(DbuBpWndFactory::kSessionEnding); });
    kernel.join();
    // Takes effect at once on the notifying thread, without waiting for idle time as the list's
    // refresh does.
    EXPECT_TRUE(factory.IsClosing());
    EXPECT_EQ(factory.CreateViewFrame(nullptr), nullptr);
}

TEST_F(DbuBpWindowTest, Screenshot) {
    Breakpoint(0).condition = "count > 3";
    // The condition was changed directly and nothing announced it, so the list has to be refreshed
    // by hand.
    view_->Refresh();
    Select({1});
    fs::path dir = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(dir);
    // Checks only that the picture was written; its contents are not compared.
    EXPECT_TRUE(frame_->grab().save(QString::fromStdString((dir / "debug-breakpoints.png").string())));
}

}  // namespace

namespace {

// Checks that a stored window rectangle counts only if enough of it would be visible on the
// present desktop.
TEST(DbuPhysicalBreaksDlg, StoredPlacementMustReachIntoTheDesktop) {
    const QRect desktop(0, 0, 1920, 1080);
    struct Case {
        QRect stored;
        bool usable;
    };
    // With 20 pixels off each side, 1920 by 1080 leaves x from 20 to 1899 and y from 20 to 1059. A
    // left edge at 1905 misses that area, while a corner at 1880, 1040 falls inside it. The last
    // rectangle ends at x -11, left of the desktop altogether.
    const Case cases[] = {
        {QRect(100, 100, 400, 300), true},    {QRect(2000, 100, 400, 300), false},  // on a monitor that is gone
        {QRect(1905, 100, 400, 300), false},                                        // only within the 20-pixel border
        {QRect(1880, 1040, 400, 300), true},                                        // just inside the shrunken desktop
        {QRect(-500, -400, 490, 390), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DbuPhysicalBreaksDlg::PlacementUsable(c.stored, desktop), c.usable)
            << c.stored.x() << "," << c.stored.y();
}

TEST(DbuPhysicalBreaksDlg, NoBreaksGiveAnEmptyTreeAndAClickBelowTheItemsDeselects) {
    QtTestApp::App();
    DbuPhysicalBreaksDlg dialog;
    EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 0);
    EXPECT_GE(dialog.minimumWidth(), DbuPhysicalBreaksDlg::kMinWidth);
    // Passing the tree as parent inserts the item and gives the tree ownership; the child below
    // belongs to this item.
    auto* item = new QTreeWidgetItem(dialog.Tree(), QStringList("Code @ 0x1234"));
    new QTreeWidgetItem(item, QStringList("Code @ main.c:12.1"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    item->setSelected(true);
    // Five pixels above the viewport's lower edge is empty space under the items, and a click
    // there must clear the selection made just before.
    QTest::mouseClick(dialog.Tree()->viewport(), Qt::LeftButton, {},
                      QPoint(10, dialog.Tree()->viewport()->height() - 5));
    EXPECT_TRUE(dialog.Tree()->selectedItems().isEmpty());
}

}  // namespace
