// benchide in this process, offscreen, with the modules of the build: a project of the examples
// (fib.c) and a source with a structure, an enumeration and a macro in a header that is no
// member. The Source Browser lists what the background browse found, filters it by kind and
// file, expands the structure, opens a definition in the editor, and comes back with its
// settings when the IDE starts again. The window is reached as any widget is: the module is
// loaded by the IDE, not linked here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QTreeView>

#include "ide/app/IaApplication.h"
#include "ide/app/IaMainFrame.h"
#include "ide/app/IaProductInfo.h"
#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "ide/projectmanager/gui/test/PgIdeFixture.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new pgide::QtEnvironment);
using pgide::kBin;
using pgide::PlatformFile;

constexpr uint32_t kShowBrowser = 33880, kFunctionsAndVariables = 33915, kAllTypes = 33909, kProjectFiles = 33918,
                   kAllFiles = 33912;

struct Started {
    explicit Started(std::vector<std::string> arguments)
    {
        IaApplication::SetShow([this](const std::string& text, uint32_t) {
            shown.push_back(text);
            return 1;
        });
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        ok = app.InitInstance(static_cast<int>(argv.size()), argv.data(), {kBin, PlatformFile()});
        if (IaSplashWnd* splash = IaSplashWnd::Current())
            splash->Dismiss();
    }
    ~Started()
    {
        if (ok)
            app.ExitInstance();
        IaApplication::SetShow({});
    }
    std::vector<std::string> shown;
    IaApplication app;
    bool ok = false;
};

std::string Stored(const fs::path& path) { return platform::ToStoredPath(path.string()); }

std::vector<std::string> Names(QTreeView& list)
{
    std::vector<std::string> names;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        names.push_back(list.model()->index(row, 1).data().toString().toStdString());
    return names;
}

int RowOf(QTreeView& list, const std::string& name)
{
    const std::vector<std::string> names = Names(list);
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

// Serves the IDE's events until the condition holds, a minute at most.
bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (condition())
            return true;
    }
    return condition();
}

// The title of the docking window around a widget.
std::string DockTitle(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (!w->windowTitle().isEmpty() && w->inherits("QWidget") && w != widget->window())
            return w->windowTitle().toStdString();
    return {};
}

// The file and caret of the editor's newest view, "file line:column".
std::string EditorPlace()
{
    IfUnknown* component = IfComponentRegistry::Lookup("scribepad");
    auto* editor = component ? static_cast<IScribepad*>(component->QueryInterface(IfScribepadCLSID())) : nullptr;
    IfUnknown* newest = nullptr;
    if (!editor || editor->GetView(0, nullptr, &newest) != EdStatus::kOk || !newest)
        return "no view";
    auto* view = static_cast<IEditorView*>(newest->QueryInterface(IfEditorViewCLSID()));
    char name[260] = {};
    EdIfPos start, end;
    bool nonEmpty = false;
    if (!view || view->GetSelection(&start, &end, &nonEmpty) != EdStatus::kOk)
        return "no selection";
    view->GetFileName(name, sizeof name);
    return fs::path(name).filename().string() + " " + std::to_string(end.line) + ":" + std::to_string(end.column);
}

QTreeView* ShowBrowser(IaMainFrame& frame)
{
    EXPECT_TRUE(frame.RouteCommand(kShowBrowser));
    QApplication::processEvents();
    return frame.findChild<QTreeView*>("PgBrowseList");
}

void Focus(IaMainFrame& frame, QTreeView& list)
{
    frame.show();
    frame.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
    list.setFocus();
    QApplication::processEvents();
}

void Toggle(QTreeView& list, const std::string& name)
{
    const int row = RowOf(list, name);
    ASSERT_NE(row, -1) << name;
    list.setCurrentIndex(list.model()->index(row, 0));
    QTest::keyClick(&list, Qt::Key_Right);
    QApplication::processEvents();
}

TEST(PgBrowseIde, TheSourceBrowserListsFiltersExpandsAndOpensTheProjectsDefinitions)
{
    const fs::path folder = fs::path(ZT_TEST_BINARY_DIR) / ("pm-browse-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path examples = fs::canonical(fs::path(ZT_SOURCE_DIR) / "examples");
    std::ofstream(folder / "shapes.h") << "#define LIMIT 10\nstruct point {\n    int x;\n    int y;\n};\n";
    std::ofstream(folder / "shapes.c") << "#include \"shapes.h\"\n\nstruct point origin;\nenum colour { RED, GREEN };\n"
                                          "int area(struct point* p) { return p->x * p->y; }\n";
    const std::string workspace = Stored(folder / "browse.ztw");
    {
        PmInit();
        pgide::Installation installation;
        PmWorkspace file;
        auto* project = new PmProject;
        project->SetFilePath(Stored(folder / "browse.ztp"));
        project->AddConfig("Debug", "SAM8", 0, nullptr);
        const PmNode root = project->RootNode();
        ASSERT_TRUE(project->InsertMemberFile(root, Stored(examples / "fib" / "fib.c")));
        ASSERT_TRUE(project->InsertMemberFile(root, Stored(folder / "shapes.c")));
        ASSERT_TRUE(project->Save([](const std::string& text, int) {
            ADD_FAILURE() << text;
            return 5;
        }));
        file.InsertProjectBefore(project, nullptr);
        ASSERT_TRUE(file.SaveAs(workspace));
    }
    {
        Started ide({"benchide", workspace});
        ASSERT_TRUE(ide.ok);
        IaMainFrame& frame = *ide.app.MainFrame();
        frame.resize(1000, 700);
        QTreeView* list = ShowBrowser(frame);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(DockTitle(list), "Source Browser");
        // The background browse of the two sources ends with the configuration's row.
        ASSERT_TRUE(WaitUntil([&] { return RowOf(*list, "browse - Debug") == 0; })) << Names(*list).front();
        Focus(frame, *list);
        Toggle(*list, "browse - Debug");
        for (const char* name : {"fib", "sum", "main", "area", "origin", "point", "colour", "RED", "GREEN", "LIMIT"})
            EXPECT_NE(RowOf(*list, name), -1) << name;
        EXPECT_EQ(list->model()->index(RowOf(*list, "origin"), 0).data().toString(), "variable");

        // Functions and variables only; the title says so.
        ASSERT_TRUE(frame.RouteCommand(kFunctionsAndVariables));
        EXPECT_EQ(DockTitle(list), "Source Browser - Functions and Variables");
        EXPECT_NE(RowOf(*list, "area"), -1);
        EXPECT_EQ(RowOf(*list, "point"), -1);
        EXPECT_EQ(RowOf(*list, "LIMIT"), -1);
        ASSERT_TRUE(frame.RouteCommand(kAllTypes));
        EXPECT_EQ(DockTitle(list), "Source Browser");

        // Only the project's files: the header's structure and macro go.
        ASSERT_TRUE(frame.RouteCommand(kProjectFiles));
        EXPECT_EQ(RowOf(*list, "point"), -1);
        EXPECT_EQ(RowOf(*list, "LIMIT"), -1);
        EXPECT_NE(RowOf(*list, "origin"), -1);
        ASSERT_TRUE(frame.RouteCommand(kAllFiles));

        // The structure opens to its fields, and stays open when the rows are made again.
        Toggle(*list, "point");
        const int point = RowOf(*list, "point");
        ASSERT_EQ(RowOf(*list, "x"), point + 1);
        EXPECT_EQ(RowOf(*list, "y"), point + 2);
        ASSERT_TRUE(frame.RouteCommand(kFunctionsAndVariables));
        ASSERT_TRUE(frame.RouteCommand(kAllTypes));
        EXPECT_EQ(RowOf(*list, "x"), RowOf(*list, "point") + 1);
        // A changed source is browsed again in the background; the new information comes with
        // the structure still open.
        std::ofstream(folder / "shapes.c", std::ios::app) << "int later;\n";
        fs::last_write_time(folder / "shapes.c", fs::file_time_type::clock::now() + std::chrono::seconds(2));
        ASSERT_TRUE(WaitUntil([&] { return RowOf(*list, "later") != -1; })) << ::testing::PrintToString(Names(*list));
        EXPECT_EQ(RowOf(*list, "x"), RowOf(*list, "point") + 1);
        // A variable of the structure's type lists its fields too.
        Toggle(*list, "origin");
        ASSERT_LT(RowOf(*list, "origin") + 1, static_cast<int>(Names(*list).size()));
        EXPECT_EQ(Names(*list)[RowOf(*list, "origin") + 1], "x");

        const fs::path screens = fs::path(ZT_DIST_DIR).parent_path() / "screens";
        fs::create_directories(screens);
        list->setCurrentIndex(list->model()->index(RowOf(*list, "point"), 0));
        QApplication::processEvents();
        frame.grab().save(QString::fromStdString((screens / "browser.png").string()));

        // A double click opens the definition at its line and column.
        const int area = RowOf(*list, "area");
        list->scrollTo(list->model()->index(area, 1));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualRect(list->model()->index(area, 1)).center());
        EXPECT_TRUE(WaitUntil([] { return EditorPlace().rfind("shapes.c 5:", 0) == 0; })) << EditorPlace();

        // The settings the layout keeps: functions and variables, the project's files.
        Focus(frame, *list);
        ASSERT_TRUE(frame.RouteCommand(kFunctionsAndVariables));
        ASSERT_TRUE(frame.RouteCommand(kProjectFiles));
        EXPECT_TRUE(frame.close());
    }
    {
        Started ide({});
        ASSERT_TRUE(ide.ok) << ::testing::PrintToString(ide.shown);
        IaMainFrame& frame = *ide.app.MainFrame();
        QApplication::processEvents();
        auto* list = frame.findChild<QTreeView*>("PgBrowseList");
        ASSERT_NE(list, nullptr) << "the window is part of the saved layout";
        EXPECT_EQ(DockTitle(list), "Source Browser - Functions and Variables");
        ASSERT_TRUE(WaitUntil([&] { return RowOf(*list, "browse - Debug") == 0; }));
        Focus(frame, *list);
        Toggle(*list, "browse - Debug");
        EXPECT_NE(RowOf(*list, "main"), -1);
        EXPECT_EQ(RowOf(*list, "point"), -1);
        EXPECT_EQ(RowOf(*list, "LIMIT"), -1);
        EXPECT_TRUE(frame.close());
    }
    fs::remove_all(folder);
}

}  // namespace
