// The project manager inside the real editor: the syntax set-up that follows the active
// configuration, the source driver's plug-ins in the editor's views, their context-menu
// entries and the #include and header/source navigation over a SAM8 project, offscreen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include "assembler/AsmEngine.h"
#include "assembler/Sam8Table.h"
#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/editor/EdInterfaceObjs.h"
#include "ide/editor/EdMfcDocument.h"
#include "ide/editor/EdMfcView.h"
#include "ide/editor/EdPackage.h"
#include "ide/editor/EdSplitterWnd.h"
#include "ide/editor/core/EdLangAnalyzer.h"
#include "ide/projectmanager/engine/browse/PmBrowseItem.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/gui/PgEditorPlugin.h"
#include "ide/projectmanager/gui/PgEditorSyntaxSetup.h"
#include "ide/projectmanager/gui/PgResolveSymbolDlg.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgSourceDriver.h"
#include "ide/projectmanager/gui/PgToolDialogs.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "platform/Paths.h"
#include "platform/TextConversion.h"
#include "platform/xmlkit/PxXmlTree.h"
#include "tests/e2e/ToolRun.h"

namespace {

namespace fs = std::filesystem;

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static char config[] = "/tmp/pgnavXXXXXX";
        ::mkdtemp(config);
        folder_ = config;
        IfPersistentStorage::GetGlobalOptionStorage().SetPathName((folder_ + "/benchide.ini").c_str());
        static int argc = 3;
        static char name[] = "planview_navigation_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        DbuCheckFrameworkVersion(PgRes::EnglishTexts());
        PmInit();
        EdGetEditorSettings().SetDefaults();
        EdGetEditorSettings().Set(EdEditorSettings::UseCodeTemplates, 0);
        IfComponentRegistry::Register("scribepad", &EdEditorInterfaceObj::Instance());
    }
    void TearDown() override
    {
        PgSrcDriver::Destroy();
        PgWorkspace::Destroy();
        PgEditorSyntaxSetup::Destroy();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<EdSplitterWnd*>(w))
                delete w;
        app_.reset();
        fs::remove_all(folder_);
    }

private:
    std::unique_ptr<QApplication> app_;
    std::string folder_;
};
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class Installation : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override
    {
        if (text != "$ZT_DIR$")
            return false;
        text = platform::ToStoredPath(e2e::DistDir());
        return true;
    }
};
Installation gInstallation;

std::string Stored(const std::string& posix) { return platform::ToStoredPath(posix); }

// A SAM8 project whose members are FILES (relative to its folder), saved at POSIX.
void MakeProject(const std::string& posix, const std::vector<std::string>& files)
{
    fs::create_directories(fs::path(posix).parent_path());
    {
        PmProject project;
        project.SetFilePath(Stored(posix));
        project.AddConfig("Debug", "SAM8", 0, nullptr);
        ASSERT_TRUE(project.Save(nullptr));
    }
    PxXmlTree tree;
    ASSERT_TRUE(tree.Load(posix));
    for (const std::string& file : files)
        tree.Root().NewChild("file").AddValue("name", "$PROJ_DIR$\\" + file);
    ASSERT_TRUE(tree.SaveAs(posix));
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(PgEditorSyntaxSetup, TheEditorKnowsTheActiveToolChainsExtensionsAndKeywords)
{
    PgWorkspace::Destroy();
    PgEditorSyntaxSetup::Destroy();
    PgEditorSyntaxSetup::Instance();
    // Without a configuration: the fixed C/C++ lists, headers without extension included.
    EXPECT_EQ(EdMfcDocument::LanguageOf("a.cxx"), 1);
    EXPECT_EQ(EdMfcDocument::LanguageOf("vector"), 1);
    EXPECT_EQ(EdMfcDocument::LanguageOf("start.s18"), 0);

    e2e::Folder folder("pgsyntax");
    MakeProject(folder.Path("p/app.ztp"), {});
    PgWorkspace::NewEmptyWorkspace();
    PgWorkspace* workspace = PgWorkspace::Instance();
    ASSERT_NE(workspace->AddProjectAndActivate(Stored(folder.Path("p/app.ztp"))), nullptr);
    ASSERT_NE(workspace->ActiveConfiguration(), nullptr);
    std::string cList, asmList;
    PgEditorSyntaxSetup::ToolExtensions(workspace->ActiveConfiguration()->ToolChain(), cList, asmList);
    EXPECT_EQ(asmList, ".s18;.asm;.msa");
    EXPECT_EQ(EdMfcDocument::LanguageOf("start.s18"), 2);
    EXPECT_EQ(EdMfcDocument::LanguageOf("main.c"), 1);
    EXPECT_EQ(EdMfcDocument::LanguageOf("a.cxx"), 0);  // not the compiler's
    EXPECT_EQ(EdMfcDocument::LanguageOf("vector"), 1);
    const std::string kit = e2e::DistDir() + "/sam8/config/";
    EXPECT_EQ(EdKeywords::AddedFiles(2), std::vector<std::string>{kit + "syntax_asm.cfg"});
    EXPECT_EQ(EdKeywords::AddedFiles(1), std::vector<std::string>{kit + "syntax_tcx.cfg"});

    workspace->ClearActiveConfiguration();
    EXPECT_TRUE(EdKeywords::AddedFiles(2).empty());
    EXPECT_TRUE(EdKeywords::AddedFiles(1).empty());
    EXPECT_EQ(EdMfcDocument::LanguageOf("start.s18"), 0);
    EXPECT_EQ(EdMfcDocument::LanguageOf("a.cxx"), 1);
    EXPECT_EQ(EdMfcDocument::LanguageOf("x.h"), 1);
    PgWorkspace::Destroy();
}

// The shipped keyword file of the assembler names exactly its instructions, directives and
// condition words, as the assembler's own tables have them, and the comment character.
TEST(PgEditorSyntaxSetup, TheToolKitsAssemblerKeywordsAreTheAssemblersWords)
{
    std::set<EdString> words = EdKeywords::ReadKeywordFile(e2e::DistDir() + "/sam8/config/syntax_asm.cfg");
    EXPECT_EQ(words.erase(L"AsmComment=;"), 1u);
    std::set<EdString> expected;
    for (const quilla::Mnemonic& mnemonic : quilla::Mnemonics())
        expected.insert(IfM2U(mnemonic.name));
    for (const quilla::TargetWord& word : quilla::ConditionWords())
        expected.insert(IfM2U(word.name));
    size_t directives = 0;
    for (const EdString& word : words)
        if (!expected.count(word)) {
            EXPECT_TRUE(quilla::IsDirectiveWord(IfU2M(word))) << IfU2M(word);
            ++directives;
        }
    for (const EdString& word : expected)
        EXPECT_TRUE(words.count(word)) << IfU2M(word);
    // Every row of the directive table but "=", which is no word.
    EXPECT_EQ(directives, quilla::DirectiveTableSize() - 1);
}

// Every keyword of the shipped C/C++ keyword file is one the compiler takes, in a declaration
// of data or of a function or as an operator in a function.
TEST(PgEditorSyntaxSetup, TheToolKitsCompilerKeywordsAreTheCompilersWords)
{
    const std::set<EdString> words = EdKeywords::ReadKeywordFile(e2e::DistDir() + "/sam8/config/syntax_tcx.cfg");
    EXPECT_GE(words.size(), 20u);
    e2e::Folder folder("pgkeywords");
    for (const EdString& wide : words) {
        const std::string word = IfU2M(wide);
        if (word.rfind("__segment_", 0) == 0)
            continue;  // operators on segment names, which need a linker's segments
        bool taken = false;
        for (const std::string& use :
             {word + " int v;\n", word + " void f(void);\n", "void f(void) { " + word + "(\"nop\"); }\n"}) {
            folder.Write("k.c", use);
            if (e2e::Run({{e2e::ToolPath("quillc"), "-e", folder.Path("k.c"), "-o", folder.Path("k.r18")}}).code == 0) {
                taken = true;
                break;
            }
        }
        EXPECT_TRUE(taken) << word;
    }
}

// A definition as the browse information gives it.
class Definition : public PmBrowseItem {
public:
    explicit Definition(std::string name) : name_(std::move(name)) {}
    int Kind() const override { return 6; }
    int Members(std::vector<PmBrowseItem*>*) const override { return 0; }
    int Bases(std::vector<PmBrowseItem*>*) const override { return 0; }
    PmBrowseItem* Owner() const override { return nullptr; }

protected:
    std::string BaseNameText() const override { return name_; }
    std::string FullNameText() const override { return name_ + "(void)"; }
    std::string FileText() const override { return "/src/" + name_ + ".c"; }
    std::string TypeNameText() const override { return "function"; }
    int LineNumber() const override { return 3; }
    int ColumnNumber() const override { return 5; }

private:
    std::string name_;
};

TEST(PgResolveSymbolDlg, ListsTheCandidatesAndReopensWhereItWasLeftWithAChoice)
{
    Definition a("a"), b("b");
    const std::vector<PmBrowseItem*> candidates = {&a, &b};
    PgResolveSymbolDlg::Remembered() = QRect();
    {
        PgResolveSymbolDlg dialog("f", candidates, nullptr);
        auto* list = dialog.findChild<QListWidget*>(QString::number(PgResolveSymbolDlg::kList));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->text(), "b(void)");
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_GE(dialog.minimumHeight(), 152);
        dialog.show();
        dialog.setGeometry(40, 50, 420, 300);
        list->setCurrentRow(1);
        dialog.accept();
        EXPECT_EQ(dialog.Chosen(), &b);
    }
    const QRect left = PgResolveSymbolDlg::Remembered();
    EXPECT_EQ(left.size(), QSize(420, 300));
    {
        PgResolveSymbolDlg dialog("f", candidates, nullptr);
        EXPECT_EQ(dialog.geometry(), left);
        dialog.show();
        dialog.setGeometry(10, 10, 500, 400);
        dialog.reject();
        EXPECT_EQ(dialog.Chosen(), nullptr);
    }
    EXPECT_EQ(PgResolveSymbolDlg::Remembered(), left);
}

TEST(PgSrcDriver, WordsAndIncludeNamesOfALine)
{
    struct Case {
        const char* line;
        int k;
        const char* word;
    };
    const Case cases[] = {
        {"int count = 1;", 4, "count"},   // right after an identifier, before a blank
        {"int count = 1;", 5, "count"},   // right before an identifier
        {"int count = 1;", 7, "count"},   // inside
        {"int count = 1;", 11, ""},       // a blank before "="
        {"int count = 1;", 15, ""},       // past the end of the line
        {"a_b2(x)", 1, "a_b2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PgSrcDriver::WordAt(c.line, c.k), c.word) << c.line << " " << c.k;
    EXPECT_EQ(PgSrcDriver::IncludeName("#include \"sub\\Util.H\""), "sub\\Util.H");
    // Quotes anywhere on the line come first.
    EXPECT_EQ(PgSrcDriver::IncludeName("  #include <iosam8.h> // \"x\""), "x");
    EXPECT_EQ(PgSrcDriver::IncludeName("#include <iosam8.h>"), "iosam8.h");
    EXPECT_EQ(PgSrcDriver::IncludeName("#include iosam8.h"), "");
    EXPECT_EQ(PgSrcDriver::IncludeName("#include \"x"), "");
    EXPECT_EQ(PgSrcDriver::IncludeName("int x; /* \"a\" */"), "");
}

struct Navigation : ::testing::Test {
    Navigation()
    {
        folder.Write("p/main.c", "#include \"sub\\Util.H\"\n#include <iosam8.h>\nint main(void) { return count; }\n"
                                 "#include \"Missing\\Gone.h\"\n#include nothing\nint x = counter;\n  helper();\n");
        folder.Write("p/defs.c", "int counter;\nstatic int helper(void) { return 1; }\n");
        folder.Write("p/more.c", "static int helper(void) { return 2; }\n");
        folder.Write("p/MAIN.hpp", "");
        folder.Write("p/main.h", "");
        folder.Write("p/deep/er/util.h", "int count;\n");
        folder.Write("p/notes.txt", "x\n");
        folder.Write("p/lone.c", "\n");
        MakeProject(folder.Path("p/app.ztp"), {"main.c", "MAIN.hpp", "main.h", "notes.txt", "defs.c", "more.c"});
        PgWorkspace::NewEmptyWorkspace();
        PgWorkspace::Instance()->AddProjectAndActivate(Stored(folder.Path("p/app.ztp")));
        PgSrcDriver::Destroy();
        driver = PgSrcDriver::CreateInstance();
        PgSrcDriver::SetNotifier([this](const std::string& text, bool box) { told.push_back((box ? "box: " : "bar: ") + text); });
    }
    ~Navigation() override
    {
        PgSrcDriver::SetNotifier({});
        EdEditorInterfaceObj::Instance().CloseAll();
        PgSrcDriver::Destroy();
        PgWorkspace::Destroy();
    }
    // Opens the file in the editor with the caret at the line, as the active view.
    IEditorView* Open(const std::string& name, int line = 1, int column = 1)
    {
        IfUnknown* unknown = nullptr;
        EXPECT_EQ(EdEditorInterfaceObj::Instance().OpenFile(folder.Path(name).c_str(), 1, &unknown), EdStatus::kOk);
        auto* view = unknown ? static_cast<IEditorView*>(unknown->QueryInterface(IfEditorViewCLSID())) : nullptr;
        if (view) {
            // The active view is the one with the focus, which needs an active window.
            if (auto* frame = static_cast<QWidget*>(view->GetFrameWindow())) {
                QWidget* window = frame->window();
                window->show();
                window->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(window));
            }
            view->SetFocus();
            for (int i = 0; i < 200 && !driver->ActiveView(); ++i) {
                QApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            const EdIfPos caret{line, column};
            view->SetCaret(&caret);
        }
        return view;
    }
    // The file of the view opened or brought forward last.
    std::string ActiveFile()
    {
        IfUnknown* view = nullptr;
        if (EdEditorInterfaceObj::Instance().GetView(0, nullptr, &view) != EdStatus::kOk)
            return {};
        char name[260] = {};
        static_cast<IEditorView*>(view->QueryInterface(IfEditorViewCLSID()))->GetFileName(name, sizeof name);
        return name;
    }
    e2e::Folder folder{"pgnav"};
    PgSrcDriver* driver = nullptr;
    std::vector<std::string> told;
};

TEST_F(Navigation, TheContextMenuOffersTheIncludeFileOrTheSwitchAndGoToDefinition)
{
    IEditorView* view = Open("p/main.c");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(driver->PlugInCount(), 1u);
    std::vector<EdContextMenuItem> items;
    ASSERT_TRUE(view->GetContextMenuItems(0, 2, &items));  // line 1, 0-based for the view
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].kind & 1, 1u);
    EXPECT_EQ(items[1].id, PgSrcDriver::kCmdOpenInclude);
    EXPECT_STREQ(items[1].text, "Open \"sub\\Util.H\"");
    EXPECT_EQ(items[2].kind & 1, 1u);
    EXPECT_EQ(items[3].id, PgSrcDriver::kCmdGoToDefinition);
    EXPECT_STREQ(items[3].text, "Go to Definition of include");
    ASSERT_TRUE(view->GetContextMenuItems(2, 26, &items));  // on "count"
    EXPECT_EQ(items[1].id, PgSrcDriver::kCmdOpenCounterpart);
    EXPECT_STREQ(items[1].text, "Switch to Header/Source File");
    EXPECT_STREQ(items[3].text, "Go to Definition of count");
    ASSERT_TRUE(view->GetContextMenuItems(2, 60, &items));  // past the line's end
    EXPECT_STREQ(items[3].text, "Go to Definition");
    // A selection that does not hold the click: the word at the click.
    const EdIfPos from{3, 1}, to{3, 4};
    view->SetSelection(&from, &to);
    ASSERT_TRUE(view->GetContextMenuItems(2, 26, &items));
    EXPECT_STREQ(items[3].text, "Go to Definition of count");
    ASSERT_TRUE(view->GetContextMenuItems(2, 1, &items));
    EXPECT_STREQ(items[3].text, "Go to Definition of int");

    bool enabled = false;
    ASSERT_TRUE(driver->OnUpdateCmd(PgSrcDriver::kCmdOpenInclude, enabled));
    EXPECT_TRUE(enabled);
    // A second view gets its plug-in; closing it removes the plug-in.
    Open("p/lone.c");
    EXPECT_EQ(driver->PlugInCount(), 2u);
    EdEditorInterfaceObj::Instance().CloseAll();
    EXPECT_EQ(driver->PlugInCount(), 0u);
}

TEST_F(Navigation, GoToDefinitionOpensTheOneDefinitionOrTheChosenOne)
{
    PmConfiguration* active = PgWorkspace::Instance()->ActiveConfiguration();
    ASSERT_NE(active, nullptr);
    // The browse information of the members comes from the background build, which a loaded
    // machine may take a while to finish.
    std::vector<PmBrowseItem*> found;
    for (int i = 0; i < 2400 && found.size() < 2; ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        active->ReloadBrowseInfo();
        found.clear();
        active->FindDefinitions("helper", &found);
    }
    ASSERT_EQ(found.size(), 2u);
    // The items live until the next reload, which each background pass brings.
    const std::string files[] = {found[0]->File(), found[1]->File()};
    IEditorView* view = Open("p/main.c", 6, 12);  // on "counter" of its own line
    bool enabled = false;
    // The background build may be publishing the browse information again just now.
    for (int i = 0; i < 200 && !enabled; ++i) {
        ASSERT_TRUE(driver->OnUpdateCmd(PgSrcDriver::kCmdGoToDefinition, enabled));
        if (!enabled) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_TRUE(enabled) << (driver->ActiveView() != nullptr) << active->BrowseInfoEnabled()
                         << active->BrowseInfoAvailable() << PgSrcDriver::SymbolAt(driver->ActiveView(), std::nullopt);
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(PgSrcDriver::kCmdGoToDefinition));
    EXPECT_EQ(ActiveFile(), folder.Path("p/defs.c"));
    // Two definitions: the dialog lists both; its choice opens.
    std::vector<std::string> listed;
    PgSetDialogRunner([&](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QString::number(PgResolveSymbolDlg::kList));
        for (int i = 0; list && i < list->count(); ++i)
            listed.push_back(list->item(i)->text().toStdString());
        list->setCurrentRow(1);
        dialog.accept();
        return dialog.result();
    });
    view = Open("p/main.c", 7, 3);
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(PgSrcDriver::kCmdGoToDefinition));
    PgSetDialogRunner({});
    EXPECT_EQ(listed, (std::vector<std::string>{"helper(void)", "helper(void)"}));
    EXPECT_EQ(ActiveFile(), platform::ToPosixPath(files[1]));
    EXPECT_NE(files[0], files[1]);
    // The caret at a line's end: no symbol, disabled.
    Open("p/main.c", 7, 30);
    ASSERT_TRUE(driver->OnUpdateCmd(PgSrcDriver::kCmdGoToDefinition, enabled));
    EXPECT_FALSE(enabled);
    (void)view;
}

TEST_F(Navigation, IncludeFilesAreFoundInTheProjectAndToolKitFolders)
{
    // Quotes: the folder part of the name plays no role; the file is found below $PROJ_DIR$.
    Open("p/main.c", 1);
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(PgSrcDriver::kCmdOpenInclude));
    EXPECT_EQ(ActiveFile(), folder.Path("p/deep/er/util.h"));
    // Angle brackets: the tool kit's "inc" folder.
    Open("p/main.c", 2);
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(PgSrcDriver::kCmdOpenInclude));
    EXPECT_EQ(ActiveFile(), e2e::DistDir() + "/sam8/inc/iosam8.h");
    // Not found: the name in lower case.
    Open("p/main.c", 4);
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(PgSrcDriver::kCmdOpenInclude));
    EXPECT_EQ(told, std::vector<std::string>{"box: The include file missing\\gone.h could not be found."});
    EXPECT_EQ(ActiveFile(), folder.Path("p/main.c"));
    // "#include" with neither quotes nor angle brackets: nothing.
    Open("p/main.c", 5);
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(PgSrcDriver::kCmdOpenInclude));
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(ActiveFile(), folder.Path("p/main.c"));
}

TEST_F(Navigation, TheCounterpartComesFromTheFileSetsOrderAndThenTheFolders)
{
    // main.h and MAIN.hpp are both members: the set's sorted order decides, not the extensions'.
    const std::string mainC = Stored(folder.Path("p/main.c"));
    std::string found = PgSrcDriver::FindCounterpart(mainC);
    EXPECT_EQ(found, Stored(folder.Path("p/MAIN.hpp")));
    Open("p/main.c");
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(PgSrcDriver::kCmdSwitchHeaderSource));
    EXPECT_EQ(Lower(ActiveFile()), Lower(folder.Path("p/MAIN.hpp")));
    // A file of no file set: only the folders, where util.h has no source.
    EXPECT_EQ(PgSrcDriver::FindCounterpart(Stored(folder.Path("p/deep/er/util.h"))), "");
    EXPECT_EQ(PgSrcDriver::FindCounterpart(Stored(folder.Path("p/lone.c"))), "");
    folder.Write("p/deep/lone.h", "");
    EXPECT_EQ(PgSrcDriver::FindCounterpart(Stored(folder.Path("p/lone.c"))), Stored(folder.Path("p/deep/lone.h")));
    // No extension: the sources are searched.
    folder.Write("p/bare", "");
    EXPECT_EQ(PgSrcDriver::FindCounterpart(Stored(folder.Path("p/bare"))), "");
    folder.Write("p/deep/bare.cc", "");
    EXPECT_EQ(PgSrcDriver::FindCounterpart(Stored(folder.Path("p/bare"))), Stored(folder.Path("p/deep/bare.cc")));
    // .txt has no counterpart: a beep and the message bar.
    Open("p/notes.txt");
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(PgSrcDriver::kCmdOpenCounterpart));
    EXPECT_EQ(told, std::vector<std::string>{"bar: No matching header or source file was found."});
    // Without an active configuration nothing is found.
    PgWorkspace::Instance()->ClearActiveConfiguration();
    EXPECT_EQ(PgSrcDriver::FindCounterpart(mainC), "");
}

}  // namespace
