// The log module in a test host: servers fed from the GUI thread and from a worker, the
// buffer's messages, marks and navigation, the windows' lines and links, the View entries of
// every category and the build log file; the editor behind the dispatch is a fake that
// records what it was asked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QTest>

#include "common/shellkit/IfLogClient.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IfApplication.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfDockingWnd.h"
#include "ide/framework/gui/IfMDIFrameWnd.h"
#include "ide/framework/gui/IfMenuMerger.h"
#include "ide/logview/IlAbsLogCtrl.h"
#include "ide/logview/IlBuildLogFile.h"
#include "ide/logview/IlLogBuffer.h"
#include "ide/logview/IlLogCmdHandler.h"
#include "ide/logview/IlLogServer.h"
#include "ide/logview/IlLogView.h"
#include "ide/logview/IlResources.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

namespace fs = std::filesystem;

// Makes the one QApplication that the tests share. The settings are redirected before it exists,
// so a run neither reads nor changes the user's own options.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // mkdtemp writes the folder's final name over the X's, so this must be a writable array
        // and not a string literal.
        static char config[] = "/tmp/logconfigXXXXXX";
        ::setenv("XDG_CONFIG_HOME", ::mkdtemp(config), 1);
        // The framework opened the settings when it was loaded, before this ran: point them
        // to the fresh folder.
        IfPersistentStorage::GetGlobalOptionStorage().SetPathName((std::string(config) + "/benchide.ini").c_str());
        // QApplication keeps referring to argc and argv for its whole life, hence the statics. The
        // offscreen platform lets the tests run without a display.
        static int argc = 3;
        static char name[] = "logpane_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        // Texts and menus are registered once for the process; the server and the command handler
        // are made anew by each Host.
        DbuCheckFrameworkVersion(IlRes::EnglishTexts());
        IlRes::RegisterMenus(DbuGetResourceInstance());
    }
    void TearDown() override
    {
        // The application goes first, while its settings folder still exists.
        app_.reset();
        fs::remove_all(std::getenv("XDG_CONFIG_HOME"));
    }

private:
    std::unique_ptr<QApplication> app_;
};
// Registered during static initialisation, before the tests run. The test framework owns the
// environment and deletes it, so nothing here may.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

const char kMark = '\x01';

std::string SourceRef(int line, const std::string& path, const std::string& display)
{
    return std::string(1, kMark) + "<SRCREF line=" + std::to_string(line) + " file=\"" + path + "\"" + kMark + ">" + display + kMark +
           "</SRCREF" + kMark + ">";
}

IfLogServer::Entry Text(const std::string& text) { return IfLogServer::Entry("Build", "", text, 3, "", 0, 0, 0, 0); }

TEST(IlAbsLogCtrl, SourceReferencesBecomeLinks)
{
    struct Case {
        std::string text, shown;
        std::vector<IlLogLink> links;
    };
    const std::string atLine = "at line 12";
    // The cases that expect no links also fix what stays: a stray mark leaves the whole text as it
    // was, even with a well-formed reference after it, and so does a reference without a line
    // number. A tab becomes a blank.
    const std::vector<Case> cases = {
        {"error " + SourceRef(12, "a.c", atLine) + " here", "error at line 12 here", {{"a.c", 12, 6, 16}}},
        {SourceRef(3, "x.c", "one") + " and " + SourceRef(40, "y.h", "two"), "one and two", {{"x.c", 3, 0, 3}, {"y.h", 40, 8, 11}}},
        {std::string("lone \x01 mark ") + SourceRef(5, "a.c", "five"), std::string("lone \x01 mark ") + SourceRef(5, "a.c", "five"), {}},
        {"tab\there", "tab here", {}},
        {"plain", "plain", {}},
        {std::string("\x01<SRCREF line= file=\"a.c\"\x01>x\x01</SRCREF\x01>"), std::string("\x01<SRCREF line= file=\"a.c\"\x01>x\x01</SRCREF\x01>"), {}},
    };
    for (const Case& c : cases) {
        const IlLogLine line = IlAbsLogCtrl::MakeLine(Text(c.text));
        EXPECT_EQ(line.entry.Text(), c.shown);
        EXPECT_EQ(line.links, c.links) << c.shown;
    }
}

// The fake editor behind the dispatch: marks are records; showing one is recorded.
struct FakeMark {
    std::string path;
    EdIfPos at;
    int32_t type;
};

// Stands in the registry under the dispatch's name for as long as it lives, so module code that
// looks the editor up there reaches this object.
class FakeEditor : public IScribepad {
public:
    FakeEditor() { IfComponentRegistry::Register("EditorDispatch", this); }
    ~FakeEditor() { IfComponentRegistry::Unregister("EditorDispatch"); }
    void* QueryInterface(const IfGuid& iid) override { return iid == IfScribepadCLSID() ? this : nullptr; }
    // The count is a constant because Host owns the fake by value; a Release must not delete it.
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 1; }
    // The handle given out is really a FakeMark behind the opaque type, so it may only come back
    // to this class. The end position is ignored, and the path is copied into the record.
    uint16_t CreateMark(const char* path, const EdIfPos* start, const EdIfPos*, int32_t type, EdTextMark** mark) override
    {
        *mark = reinterpret_cast<EdTextMark*>(new FakeMark{path, *start, type});
        ++live;
        types.push_back(type);
        return EdStatus::kOk;
    }
    // Casts back to the real type before deleting; deleting through the opaque type would not
    // destroy the path string.
    uint16_t DeleteMark(EdTextMark* mark) override
    {
        delete reinterpret_cast<FakeMark*>(mark);
        --live;
        return EdStatus::kOk;
    }
    // Records path, line and column as one string, such as "/src/a.c:12:5", so that tests can
    // compare a whole walk at once.
    uint16_t ShowMark(EdTextMark* mark, uint32_t) override
    {
        const auto* m = reinterpret_cast<FakeMark*>(mark);
        shown.push_back(m->path + ":" + std::to_string(m->at.line) + ":" + std::to_string(m->at.column));
        return EdStatus::kOk;
    }
    // The calls from here on are outside what the tests check, so they just report that they are
    // not supported.
    uint16_t OpenFile(const char*, uint32_t, IfUnknown**) override { return EdStatus::kNotSupported; }
    uint16_t SaveAll(bool) override { return EdStatus::kNotSupported; }
    uint16_t CloseAll() override { return EdStatus::kNotSupported; }
    uint16_t GetView(int, IfUnknown*, IfUnknown**) override { return EdStatus::kNotSupported; }
    uint16_t RegisterMarkType(int32_t, uint32_t, int32_t, uint32_t, int16_t, uint16_t, const QIcon*, int32_t*) override { return EdStatus::kNotSupported; }
    uint16_t UnregisterMarkType(int32_t) override { return EdStatus::kNotSupported; }
    uint16_t Unsupported11(void*, void*) override { return EdStatus::kNotSupported; }
    uint16_t GetMarkType(EdTextMark*, int32_t*) override { return EdStatus::kNotSupported; }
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

    // Marks created less marks deleted; back at 0, none is left over.
    int live = 0;
    std::vector<int32_t> types;
    std::vector<std::string> shown;
};

class Frame : public IfMDIFrameWnd {
public:
    void EndWindowCycle() override {}
    void BeginWindowCycle() override {}
    void StepWindowCycle(bool) override {}
};

// The module as the IDE loads it, in a frame with the menus' entry points and an open desktop.
struct Host {
    // The order matters: the frame has its menu merger before it is shown, the desktop is in its
    // workspace state before entries can open windows, and the server exists before the command
    // handler that is given a reference to it.
    Host()
        : menus(IfMenu{{IfMenuItem::Popup("Edit", {IfMenuItem::EntryPoint("IP_EDIT_BOTTOM")}),
                        IfMenuItem::Popup("View", {IfMenuItem::EntryPoint("IP_VIEW_MESSAGES_TOP"), IfMenuItem::EntryPoint("IP_VIEW_MESSAGES")})}}),
          frame(std::make_unique<Frame>()), desktop("Desktop")
    {
        frame->SetMenuManager(&menus);
        frame->resize(900, 600);
        frame->show();
        IfDesktop::Instance().RestoreDesktop(desktop.Root());
        IfDesktop::Instance().SetState(IfDesktop::Workspace);
        IlLogBuffer::Instance();
        server = std::make_unique<IlLogServer>();
        commands = std::make_unique<IlLogCmdHandler>(*server);
    }
    ~Host()
    {
        // Takes things down from the windows inward, so that closing views still find the server,
        // the buffer and the options.
        IfDesktop::Instance().SetState(IfDesktop::NoDesktop);
        // Loops over a copy, since closing a window may change the desktop's own list.
        for (IfDockingWnd* w : std::vector<IfDockingWnd*>(IfDesktop::Instance().Windows()))
            w->CloseAll(true);
        // Widgets handed to deleteLater would otherwise outlive this body; the null receiver runs
        // the waiting deletions of every object now.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The handler was given a reference to the server, so it goes first. The server goes
        // before the buffer, so that no late delivery finds the buffer released.
        commands.reset();
        server.reset();
        IlLogBuffer::Release();
        IlLogOptionsMgr::Release();
        frame.reset();
    }
    // Null when the desktop has no window of that name or when the window shows something other
    // than a log view.
    IlLogView* View(const std::string& window)
    {
        auto* frameOf = dynamic_cast<IfDockableFrame*>(IfDesktop::Instance().GetWindow(window));
        return frameOf ? dynamic_cast<IlLogView*>(frameOf->View()) : nullptr;
    }
    QMenu* Menu(const char* name) { return frame->menuBar()->findChild<QMenu*>(name); }

    // Members are made in this order and destroyed in reverse. The application object and the
    // editor come first, so the editor is still registered for marks deleted on the way down.
    IfApplication app{"logpane_test"};
    FakeEditor editor;
    IfMenuMerger menus;
    std::unique_ptr<Frame> frame;
    PxXmlTree desktop;
    IlBuildLogFile logFile;
    std::unique_ptr<IlLogServer> server;
    std::unique_ptr<IlLogCmdHandler> commands;
};

void Screenshot(QWidget& widget, const char* name)
{
    const fs::path dir = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(dir);
    // Lets waiting layout and paint events run first, so that the picture shows the settled
    // window.
    QApplication::processEvents();
    widget.grab().save(QString::fromStdString((dir / name).string()));
}

// Checks the queue between threads: what a worker logs waits until the GUI thread handles events,
// then arrives complete and in the order logged.
TEST(IlLog, WorkerEntriesReachTheGuiThreadInOrder)
{
    Host host;
    IfLogClient build("Build", "engine");
    // Announced on the GUI thread: delivered before the client's construction returned.
    EXPECT_NE(host.server->ViewCommand("Build"), 0u);
    // Unlike the category, a session start is queued even on the GUI thread. It stands ahead of
    // the worker's entries, which then gather into one request behind it.
    build.StartSession();
    std::thread worker([&] {
        // The line number counts up with the entries so that the order can be checked later. Odd
        // numbers get severity 3 and even ones 2, which makes 25 errors and 25 warnings.
        for (int i = 1; i <= 50; ++i)
            build.Log(i % 2 ? 3 : 2, {"/src/x.c", i, 7}, "problem " + std::to_string(i));
    });
    // Joining runs no Qt events, so the posted replay is still waiting afterwards.
    worker.join();
    EXPECT_TRUE(IlLogBuffer::Instance().Entries().empty());  // nothing before the GUI thread runs
    QApplication::processEvents();
    const auto& entries = IlLogBuffer::Instance().Entries();
    // Stops the test on a wrong size, before the loop relies on the positions.
    ASSERT_EQ(entries.size(), 50u);
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].Line(), static_cast<int>(i) + 1);
    EXPECT_EQ(IlLogBuffer::Instance().ErrorCount(), 25);
    EXPECT_EQ(IlLogBuffer::Instance().WarningCount(), 25);
    EXPECT_EQ(host.editor.live, 50);
    // The session's first entry opened the Build window.
    IlLogView* view = host.View("Build");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->List()->RowCount(), 50);
    // On the GUI thread a removal is replayed before the call returns, so the next check needs no
    // event processing.
    build.UnregisterLogClient();
    EXPECT_EQ(host.editor.live, 0);  // removing the category deleted its marks
}

TEST(IlLog, NextPreviousFilterAndLinks)
{
    Host host;
    IfLogClient build("Build", "engine");
    build.StartSession();
    build.Log(3, {"/src/a.c", 12, 5}, "error " + SourceRef(12, "/src/a.c", "at line 12") + " here");
    build.Log(1, "information");
    build.Log(2, {"/src/b.c", 3, 1}, "warning");
    build.Log(3, {"/src/c.c", 40, 2}, "second error");
    QApplication::processEvents();
    IlLogView* view = host.View("Build");
    ASSERT_NE(view, nullptr);
    IlMfcLogCtrl& list = *view->List();
    view->resize(800, 200);
    EXPECT_EQ(IlLogOptionsMgr::Instance().MessageFilter(), 2);
    ASSERT_EQ(list.RowCount(), 3);  // the information is below the default filter (warnings)
    EXPECT_EQ(list.Model().Line(0).entry.Text(), "error at line 12 here");
    Screenshot(*host.frame, "ide-logs.png");

    // Next walks the messages (errors and warnings), wrapping; Previous goes back.
    EXPECT_TRUE(host.frame->RouteCommand(IlRes::kCmdNextMessage));
    // Three messages but four stops: the last one is the first message again. The routed command
    // above made the first stop, and the loop makes the others.
    const std::vector<std::string> expected = {"/src/a.c:12:5", "/src/b.c:3:1", "/src/c.c:40:2", "/src/a.c:12:5"};
    while (host.editor.shown.size() < expected.size())
        ASSERT_TRUE(IlLogCmdHandler::StepMessage(true));
    EXPECT_EQ(host.editor.shown, expected);
    // The walk stands on the first message again, so one step back wraps to the last. Its row is 2
    // and not 3, because the filtered information line has no row.
    ASSERT_TRUE(IlLogCmdHandler::StepMessage(false));
    EXPECT_EQ(host.editor.shown.back(), "/src/c.c:40:2");
    EXPECT_EQ(list.SelectedRowCount(), 1);
    EXPECT_EQ(list.currentIndex().row(), 2);

    // A click on the link opens its file at its line, column 1.
    const QRect cell = list.visualRect(list.model()->index(0, list.TextColumn()));
    // The link covers characters 6 to 16 and "error at" ends at character 8, so a point slightly
    // beyond that width lies inside the link. The cell's rectangle is in viewport coordinates, as
    // LinkAt and the click expect.
    const QPoint onLink = cell.topLeft() + QPoint(6 + list.fontMetrics().horizontalAdvance("error at"), cell.height() / 2);
    ASSERT_NE(list.LinkAt(onLink), nullptr);
    EXPECT_EQ(list.LinkAt(onLink)->line, 12);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, onLink);
    // Column 1 shows that the link was followed; going to the row's message would have recorded
    // column 5.
    EXPECT_EQ(host.editor.shown.back(), "/src/a.c:12:1");

    // Filter 3: errors only, in the window and in the counts.
    IlLogOptionsMgr::Instance().SetMessageFilter(3);
    // The filter applies again to entries already delivered. Their severities are 3, 1, 2 and 3,
    // so filter 3 leaves two rows and filter 1 brings back four.
    EXPECT_EQ(list.RowCount(), 2);
    EXPECT_EQ(IlLogBuffer::Instance().WarningCount(), 0);
    EXPECT_EQ(IlLogBuffer::Instance().ErrorCount(), 2);
    ASSERT_EQ(IlLogBuffer::Instance().Messages("Build")->size(), 2u);
    IlLogOptionsMgr::Instance().SetMessageFilter(1);
    EXPECT_EQ(list.RowCount(), 4);

    // Copy gives the rows as text with file and line.
    list.SelectAllRows();
    EXPECT_TRUE(view->OnCmdMsg(IlRes::kCmdCopy));
    // The first 39 characters cover the first row and the start of the second: text, file and
    // line, each followed by a blank, then a carriage return and line feed. The link appears as
    // its shown text, without markup.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString().substr(0, 39), "error at line 12 here /src/a.c 12 \r\ninf");
    build.UnregisterLogClient();
}

// Uses 17 categories, one more than the sixteen command numbers from kCmdViewFirst to
// kCmdViewLast, so the last one must work without a number from that range.
TEST(IlLog, EveryCategoryHasAWorkingViewEntry)
{
    Host host;
    std::vector<std::unique_ptr<IfLogClient>> clients;
    for (const char* name : {"Build", "Find in Files", "Tool Output", "Debug Log"})
        clients.push_back(std::make_unique<IfLogClient>(name));
    // The size is read once, as the start value 4, so this adds "My Log 4" to "My Log 16".
    for (int i = clients.size(); i < 17; ++i)
        clients.push_back(std::make_unique<IfLogClient>("My Log " + std::to_string(i)));
    QMenu* viewMenu = host.Menu("View");
    ASSERT_NE(viewMenu, nullptr);
    ASSERT_EQ(viewMenu->actions().size(), 17);
    EXPECT_EQ(viewMenu->actions()[0]->text(), "&Build");
    EXPECT_EQ(viewMenu->actions()[16]->text(), "&?");
    for (const auto& client : clients) {
        const std::string window = IlLogServer::WindowName(client->Category());
        QAction* entry = host.frame->FindAction(host.server->ViewCommand(client->Category()));
        if (!entry)  // a module-local command shows under its dynamic id
            entry = host.frame->FindAction(IfModuleLocalCmd2Dynamic(DbuGetResourceInstance(), host.server->ViewCommand(client->Category())));
        ASSERT_NE(entry, nullptr) << window;
        entry->trigger();
        IfDockingWnd* dock = nullptr;
        // A window may be a tab inside a docking window that holds others, so the search asks each
        // one for the tab; a negative answer means it is not there.
        for (IfDockingWnd* w : IfDesktop::Instance().Windows())
            if (w->FindFactoryTab(window) >= 0)
                dock = w;
        EXPECT_NE(dock, nullptr) << window;
    }
    // Blanks in a category become hyphens in its window name.
    EXPECT_EQ(host.server->WindowName("My Log 16"), "My-Log-16");
    for (auto& client : clients)
        client->UnregisterLogClient();
    EXPECT_TRUE(viewMenu->isEmpty() || host.Menu("View")->actions().isEmpty());
}

// Follows lines from the log to the file: delivery on the GUI thread only collects text, and the
// idle work writes it.
TEST(IlLog, BuildLogFileHoldsTheShownLines)
{
    Host host;
    const fs::path file = fs::path(ZT_TEST_BINARY_DIR) / "build-log.txt";
    // A file left by an earlier run must not pass for this run's output.
    fs::remove(file);
    IlLogOptionsMgr& options = IlLogOptionsMgr::Instance();
    options.SetLogEnabled(true);
    options.SetLogOption(1);
    options.SetLogFilename(file.string());
    // With filter 0 the entries of severity 3 and 1 are shown and the one of -1 is not, so it must
    // be missing from the file too.
    options.SetMessageFilter(0);
    IfLogClient build("Build");
    build.StartSession();
    build.Log(3, {"x.c", 12, 1}, "T");
    build.Log(1, "done\n");
    build.Log(-1, "debug line below the filter");
    QApplication::processEvents();
    // The text is still pending after delivery; idle work is called by hand because the test has
    // no idle loop of its own.
    ASSERT_FALSE(host.logFile.Pending().empty());
    host.logFile.DoIdleWork();
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An entry with a file is written as file(line) : text, without the column. One without a file
    // is its text alone, and the line feed that "done" brings along is not doubled.
    EXPECT_EQ(text, "x.c(12) : T\r\ndone\n");
    // A new build empties the file (option 1).
    build.StartSession();
    // The session start is queued, so the file is emptied when the events run, with no further
    // call of the idle work here.
    QApplication::processEvents();
    EXPECT_EQ(fs::file_size(file), 0u);
    options.SetLogEnabled(false);
    build.UnregisterLogClient();
}

}  // namespace
