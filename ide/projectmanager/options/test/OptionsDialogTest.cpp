// The node options dialog over real projects of the SAM8 tool chain, offscreen: the categories
// and their pages, the output kind switching the librarian for the linker, a page that refuses
// to be left, factory settings, a file's own compiler settings as benchbuild runs them, and
// screenshots for review in build/screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/projectmanager/engine/options/COHDeclarators.h"
#include "ide/projectmanager/engine/options/COHOptionKinds.h"
#include "ide/projectmanager/engine/options/COHSettings.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/project/PmSettings.h"
#include "ide/projectmanager/options/COHValueHolder.h"
#include "ide/projectmanager/options/CPgBuildOptionsDlg.h"
#include "ide/projectmanager/options/PgOptionPages.h"
#include "ide/projectmanager/options/test/OptionsTestSupport.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

// The tests open the node options dialog on a configuration, a file or a group, find its controls
// by numeric id, edit them, and call Apply or reject. The outcome is then read back from the
// project's settings, from the debugger's arguments or from the command lines of a real benchbuild
// run. The fixture supplies a fresh project for each test and records messages in place of showing
// them. The Qt environment is registered during static initialization, so that it is in place
// before the tests run; the test framework takes ownership of it.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new OptionsQtEnvironment);
OptionsInstallation gInstallation;

// A SAM8 project of two C files (the example's fib.c and a second file) with the
// configurations Debug and Release.
class ProjectFixture : public ::testing::Test {
protected:
    // The file path is set before the members are added, and the sources are written to the same
    // folder, so the project can later be saved and built there. The project itself is not saved
    // here; a test that runs benchbuild has to do so.
    ProjectFixture()
    {
        folder_.Write("fib.c", ReadExample());
        folder_.Write("other.c", "int other(int x) { return x + 1; }\n");
        project_.SetFilePath(platform::ToStoredPath(folder_.Path("app.ztp")));
        debug_ = project_.AddConfig("Debug", "SAM8", 0, nullptr);
        project_.AddConfig("Release", "SAM8", 1, nullptr);
        project_.InsertMemberFile(project_.RootNode(), platform::ToStoredPath(folder_.Path("fib.c")));
        project_.InsertMemberFile(project_.RootNode(), platform::ToStoredPath(folder_.Path("other.c")));
        // The hook captures this fixture and is therefore reset in the destructor.
        COHHooks().message = [this](QWidget*, const std::string& text) { messages_.push_back(text); };
    }
    ~ProjectFixture() override { COHResetHooks(); }

    static std::string ReadExample()
    {
        // Opened in binary mode so that the line endings reach the copy unchanged.
        std::ifstream in(std::string(ZT_SOURCE_DIR) + "/examples/fib/fib.c", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The node of a member file in the Debug configuration.
    PmNode FileNode(const std::string& name)
    {
        // Looks only at the direct children of the root, which is where the constructor puts both
        // files. An unknown name gives an empty node, which tests as false.
        std::vector<PmNode> children;
        debug_->RootNode().Children(&children);
        for (const PmNode& child : children) {
            if (child.Name() == name)
                return child;
        }
        return PmNode();
    }
    // The value text of an option in the configuration's settings of a category.
    std::string Value(const std::string& category, const std::string& option, const PmNode* node = nullptr)
    {
        // With a node, the settings are the node's own and not the inherited ones; without it,
        // they are the configuration's.
        PmSettings settings = node ? debug_->EditLocalSettings(node, category) : debug_->EditConfigSettings(category);
        COHSettings* options = PmSettings::ClassicAccessor(&settings).COHSettings();
        // This is how a node without settings of its own shows up: the text "(none)" tells it
        // apart from an option whose value is empty.
        if (!options)
            return "(none)";
        for (const auto& candidate : options->SettingsI().Options()) {
            if (candidate->GetDescriptor()->GetName() == option) {
                std::string text;
                candidate->GetText(text);
                return text;
            }
        }
        // The settings exist but hold no option of that name, which points to a misspelt option
        // and not to a missing override.
        return "(no option)";
    }

    e2e::Folder folder_{"optdlg"};
    PmProject project_;
    PmConfiguration* debug_ = nullptr;
    // Texts of the messages shown so far; tests count them to tell which steps were refused.
    std::vector<std::string> messages_;
};

// Controls carry their id in decimal as the object name, so id 2848 is looked up as "2848". The
// search covers all descendants and also matches on type; a wrong id or type gives null. Some ids,
// such as 2829 and 2830, occur on several sheets, so for these pass the sheet and not the whole
// dialog.
template <typename T>
T* Find(QWidget& dialog, int id)
{
    return dialog.findChild<T*>(QString::number(id));
}

// Passes a null context on as null, so a caller that may lack a context has to check before using
// the tabs.
QTabWidget* Tabs(COHSettingsContextBase* context) { return context ? context->Sheet().Tabs() : nullptr; }

// The tab captions of a category's sheet.
std::vector<std::string> Captions(COHSettingsContextBase* context)
{
    // Needs a valid context, since the tab widget is used unchecked.
    std::vector<std::string> captions;
    for (int i = 0; i < Tabs(context)->count(); ++i)
        captions.push_back(Tabs(context)->tabText(i).toStdString());
    return captions;
}

using NodeOptionsDialog = ProjectFixture;

TEST_F(NodeOptionsDialog, ShowsEveryToolCategoryWithItsPages)
{
    bool changed = false;
    // An empty node opens the dialog at configuration level; a file or group node opens it for
    // that node.
    CPgBuildOptionsDlg dialog(PmNode(), debug_, &changed);
    dialog.show();
    const std::vector<std::string> listed = dialog.ListedCategories();
    ASSERT_GE(listed.size(), 4u);
    EXPECT_EQ(listed[0], "General");
    EXPECT_NE(std::find(listed.begin(), listed.end(), "QUILLC"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "QUILLA"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "JOINEX"), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "PACKO"), listed.end()) << "an executable has no librarian";
    EXPECT_FALSE(Find<QCheckBox>(dialog, 2848)->isVisibleTo(&dialog)) << "no exclude box for a configuration";

    // The captions are compared as whole lists, so an added, missing or reordered page fails the
    // test. Other tests choose pages by position in these lists, for example 2 for the
    // optimizations of QUILLC and 4 for Stack/Heap under General.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"General", {"Target", "Output", "Library Configuration", "Library Options", "Stack/Heap"}},
        {"QUILLC",
         {"Language", "Code", "Optimizations", "Output", "List", "Preprocessor", "Diagnostics", "Extra Options"}},
        {"QUILLA", {"Language", "Output", "List", "Preprocessor", "Diagnostics", "Extra Options"}},
        {"JOINEX",
         {"Output", "Extra Output", "#define", "Diagnostics", "List", "Config", "Processing", "Extra Options"}},
    };
    for (const auto& [category, captions] : expected) {
        ASSERT_TRUE(dialog.SelectCategory(category)) << category;
        COHSettingsContextBase* context = dialog.Context(category);
        ASSERT_NE(context, nullptr) << category;
        EXPECT_EQ(Captions(context), captions) << category;
        EXPECT_TRUE(context->Sheet().isVisible());
        // Every page shows its controls' values: visit each tab.
        for (int i = 0; i < Tabs(context)->count(); ++i)
            Tabs(context)->setCurrentIndex(i);
        // A page that refuses to be left would hold the index back, so reaching the last tab shows
        // that the unedited pages accept their own values.
        EXPECT_EQ(Tabs(context)->currentIndex(), Tabs(context)->count() - 1);
        Tabs(context)->setCurrentIndex(0);
        // Only the shown category's sheet is visible.
        for (const auto& [other, ignored] : expected) {
            // The context of another category may be null, in which case there is no sheet that
            // could be visible.
            if (other != category && dialog.Context(other)) {
                EXPECT_FALSE(dialog.Context(other)->Sheet().isVisible()) << other;
            }
        }
    }
    // Values as the settings hold them: the debug configuration's optimization level is Low.
    ASSERT_TRUE(dialog.SelectCategory("QUILLC"));
    // Page 2 is Optimizations, so the level is read with its page in front.
    Tabs(dialog.Context("QUILLC"))->setCurrentIndex(2);
    auto* level = Find<QComboBox>(dialog, 2323);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->currentText(), "Low");
    EXPECT_TRUE(level->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>(dialog, 2829)->isVisibleTo(&dialog)) << "no override at configuration level";
    Screenshot(dialog, "opt-sheet");
    dialog.reject();
    // Visiting pages and cancelling must not count as a change.
    EXPECT_FALSE(changed);
}

TEST_F(NodeOptionsDialog, OutputKindSwapsTheLibrarianForTheLinkerAtOnce)
{
    bool changed = false;
    {
        // The dialog is confined to a block so that it is gone before the stored value is read and
        // a second dialog is opened.
        CPgBuildOptionsDlg dialog(PmNode(), debug_, &changed);
        dialog.show();
        ASSERT_TRUE(dialog.SelectCategory("General"));
        // Page 1 of General is Output, which holds the choice between executable (2101) and
        // library (2102).
        Tabs(dialog.Context("General"))->setCurrentIndex(1);
        auto* library = Find<QRadioButton>(dialog, 2102);
        ASSERT_NE(library, nullptr);
        // A real click is used so that the dialog reacts as to the user; the category list must
        // change before Apply.
        library->click();
        std::vector<std::string> listed = dialog.ListedCategories();
        EXPECT_NE(std::find(listed.begin(), listed.end(), "PACKO"), listed.end());
        EXPECT_EQ(std::find(listed.begin(), listed.end(), "JOINEX"), listed.end());
        // Changing the list must not move the selection away from the page being edited.
        EXPECT_EQ(dialog.CurrentCategory(), "General");
        EXPECT_EQ(dialog.CategoryList()->currentItem()->data(Qt::UserRole).toString(), "General");
        EXPECT_TRUE(library->isChecked());
        // Back to the executable, to show that the swap works in both directions.
        Find<QRadioButton>(dialog, 2101)->click();
        listed = dialog.ListedCategories();
        EXPECT_EQ(std::find(listed.begin(), listed.end(), "PACKO"), listed.end());
        EXPECT_NE(std::find(listed.begin(), listed.end(), "JOINEX"), listed.end());
        // Library once more, so that Apply has a change to store.
        library->click();
        ASSERT_TRUE(dialog.Apply());
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(Value("General", "GOutputBinary"), "Lib");
    // A fresh dialog has no pending edits, so its list must follow from the stored output kind.
    CPgBuildOptionsDlg again(PmNode(), debug_, &changed);
    const std::vector<std::string> listed = again.ListedCategories();
    EXPECT_NE(std::find(listed.begin(), listed.end(), "PACKO"), listed.end());
}

TEST_F(NodeOptionsDialog, AStackTooLargeForTheSmallCodeModelKeepsThePage)
{
    bool changed = false;
    CPgBuildOptionsDlg dialog(PmNode(), debug_, &changed);
    dialog.show();
    ASSERT_TRUE(dialog.SelectCategory("General"));
    QTabWidget* tabs = Tabs(dialog.Context("General"));
    tabs->setCurrentIndex(4);
    auto* stack = Find<QLineEdit>(dialog, 1243);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->text(), "32") << "the small code model's stack";
    // One above the limit of 256; the limit itself is tried further down and accepted.
    stack->setText("257");
    tabs->setCurrentIndex(0);
    EXPECT_EQ(tabs->currentIndex(), 4) << "the page refuses to be left";
    // First of three messages: leaving the tab, changing the category and Apply each run the same
    // check and report once.
    ASSERT_EQ(messages_.size(), 1u);
    // The message has to name the limit, so the user learns which value would do.
    EXPECT_NE(messages_[0].find("256"), std::string::npos) << messages_[0];
    EXPECT_FALSE(dialog.SelectCategory("QUILLC"));
    EXPECT_EQ(dialog.CurrentCategory(), "General");
    // The list's highlighted row must return to the refused page's category and not stay on the
    // one asked for.
    EXPECT_EQ(dialog.CategoryList()->currentItem()->data(Qt::UserRole).toString(), "General");
    EXPECT_FALSE(dialog.Apply());
    // The refused 257 must not reach the configuration, not even after the attempt to apply.
    EXPECT_EQ(Value("General", "GeneralStack"), "\x01") << "still the unset marker";

    // The limit is inclusive: 256 lets the page go.
    stack->setText("256");
    tabs->setCurrentIndex(0);
    EXPECT_EQ(tabs->currentIndex(), 0);

    // The large code model takes the larger stack: the check reads the edited model.
    auto* model = Find<QComboBox>(dialog, 1106);
    ASSERT_NE(model, nullptr);
    model->setCurrentIndex(model->findText("Large"));
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // test emits it to have the dialog take the new model.
    emit model->activated(model->currentIndex());
    tabs->setCurrentIndex(4);
    // The same value that was refused before; only the code model differs, and that edit has not
    // been applied yet.
    stack->setText("257");
    tabs->setCurrentIndex(0);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Still the three from before, so neither 256 nor 257 under the large model raised another.
    EXPECT_EQ(messages_.size(), 3u) << "no message since the refused category change and OK";
    ASSERT_TRUE(dialog.Apply());
    EXPECT_EQ(Value("General", "GeneralStack"), "257");
}

TEST_F(NodeOptionsDialog, FactorySettingsBringTheDefaultsBack)
{
    bool changed = false;
    CPgBuildOptionsDlg dialog(PmNode(), debug_, &changed);
    dialog.show();
    ASSERT_TRUE(dialog.SelectCategory("QUILLC"));
    Tabs(dialog.Context("QUILLC"))->setCurrentIndex(2);
    auto* level = Find<QComboBox>(dialog, 2323);
    level->setCurrentIndex(level->findText("None"));
    // As the index was set from code, the signal that a user's choice would send is emitted by
    // hand.
    emit level->activated(level->currentIndex());
    Tabs(dialog.Context("QUILLC"))->setCurrentIndex(5);
    auto* defines = Find<QPlainTextEdit>(dialog, 28722);
    defines->setPlainText("EXTRA");
    // Reports the edit to the context by the control's id, the same 28722 used to find it.
    dialog.Context("QUILLC")->OnControlChanged(28722);
    // Searched in this category's sheet because the sheet of General has a button with the same
    // id.
    auto* factory = Find<QPushButton>(dialog.Context("QUILLC")->Sheet(), 2830);
    ASSERT_NE(factory, nullptr);
    EXPECT_TRUE(factory->isVisibleTo(&dialog));
    // One click must undo edits on two pages: the defines on the page in front and the level on
    // page 2.
    factory->click();
    EXPECT_EQ(defines->toPlainText(), "");
    Tabs(dialog.Context("QUILLC"))->setCurrentIndex(2);
    EXPECT_EQ(level->currentText(), "Low");
    ASSERT_TRUE(dialog.Apply());
    // The setting holds the level as a number in text form: the "Low" seen in the combo box is
    // stored as "1".
    EXPECT_EQ(Value("QUILLC", "CompilerOptimization"), "1") << "Low";

    // The general category offers no factory settings.
    ASSERT_TRUE(dialog.SelectCategory("General"));
    EXPECT_FALSE(Find<QPushButton>(dialog.Context("General")->Sheet(), 2830)->isVisibleTo(&dialog));
}

// The quillc command lines of a make's log, by the C file they compile.
std::map<std::string, std::string> CompilerLines(const std::string& log)
{
    // Maps a file name to the full compiler line, so two builds can be compared with a single
    // equality. If a file appears on several such lines, the last one stays.
    std::map<std::string, std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        // Lines without the compiler's name are skipped, so a linker line or a plain mention of
        // the file is not taken for a compilation.
        if (line.find("quillc") == std::string::npos)
            continue;
        for (const char* file : {"fib.c", "other.c"}) {
            if (line.find(file) != std::string::npos)
                lines[file] = line;
        }
    }
    return lines;
}

TEST_F(NodeOptionsDialog, AFilesOwnCompilerSettingsChangeOnlyItsCommandLine)
{
    // benchbuild reads the project from disk, so each change has to be saved before the next make.
    ASSERT_TRUE(project_.Save(nullptr));
    const auto make = [&] {
        return e2e::Run(
            {.argv = {e2e::DistDir() + "/common/bin/benchbuild", "app.ztp", "-build", "Debug", "-log", "all"},
             .dir = folder_.Dir()});
    };
    const e2e::RunResult before = make();
    ASSERT_EQ(before.code, 0) << before.out;
    const auto linesBefore = CompilerLines(before.out);
    // Both files must have been compiled; otherwise the comparisons below would have nothing to
    // compare.
    ASSERT_EQ(linesBefore.size(), 2u) << before.out;

    // Every category shown and OK pressed without an edit: the command lines stay as they were.
    {
        bool changed = false;
        CPgBuildOptionsDlg dialog(PmNode(), debug_, &changed);
        dialog.show();
        for (const std::string& category : dialog.ListedCategories()) {
            ASSERT_TRUE(dialog.SelectCategory(category)) << category;
            // Not each listed category has to have a context, so those without one are selected
            // but have no tabs to visit.
            if (COHSettingsContextBase* context = dialog.Context(category)) {
                // Showing a page and leaving it again must not alter a value by a mere round trip
                // through its controls.
                for (int i = 0; i < Tabs(context)->count(); ++i)
                    Tabs(context)->setCurrentIndex(i);
            }
        }
        ASSERT_TRUE(dialog.Apply());
    }
    ASSERT_TRUE(project_.Save(nullptr));
    const e2e::RunResult untouched = make();
    ASSERT_EQ(untouched.code, 0) << untouched.out;
    // Compares the complete lines of both files, so a default that turned into an explicit option
    // would be noticed.
    EXPECT_EQ(CompilerLines(untouched.out), linesBefore);

    PmNode file = FileNode("fib.c");
    ASSERT_TRUE(file);
    {
        bool changed = false;
        // The same dialog as before, but opened for the node of one file.
        CPgBuildOptionsDlg dialog(file, debug_, &changed);
        dialog.show();
        EXPECT_TRUE(Find<QCheckBox>(dialog, 2848)->isVisible());
        ASSERT_TRUE(dialog.SelectCategory("QUILLC"));
        COHSettingsContextBase* context = dialog.Context("QUILLC");
        // The custom build sheet has an override box with the same id, so the search is limited to
        // this category's sheet.
        auto* override = Find<QCheckBox>(context->Sheet(), 2829);
        ASSERT_NE(override, nullptr);
        EXPECT_TRUE(override->isVisible()) << "a file may keep compiler settings of its own";
        EXPECT_FALSE(override->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(context->Sheet(), 2940)->isVisible()) << "no multi-file compilation for a file";
        // Page 5 is Preprocessor, where the defines are edited.
        Tabs(context)->setCurrentIndex(5);
        auto* defines = Find<QPlainTextEdit>(dialog, 28722);
        ASSERT_NE(defines, nullptr);
        EXPECT_FALSE(defines->isEnabled()) << "inherited values are shown, not edited";
        // Ticking the override enables the controls and makes the following edit the file's own.
        override->click();
        EXPECT_TRUE(defines->isEnabled());
        defines->setPlainText("FILE_ONLY");
        context->OnControlChanged(28722);
        Screenshot(dialog, "opt-override");
        ASSERT_TRUE(dialog.Apply());
        // The flag reports changes to the configuration's settings, so an edit kept by a file
        // leaves it false even though something was stored.
        EXPECT_FALSE(changed) << "nothing changed at configuration level";
    }
    // Passing the node reads the file's own settings, which exist now that the override is on.
    EXPECT_EQ(Value("QUILLC", "CCDefines", &file), "FILE_ONLY");
    ASSERT_TRUE(project_.Save(nullptr));

    const e2e::RunResult after = make();
    ASSERT_EQ(after.code, 0) << after.out;
    const auto linesAfter = CompilerLines(after.out);
    ASSERT_EQ(linesAfter.size(), 2u) << after.out;
    // The other file must not notice: its line is compared in full with the baseline.
    EXPECT_EQ(linesAfter.at("other.c"), linesBefore.at("other.c"));
    // Shows that the define was absent before, so finding it afterwards is due to the edit.
    EXPECT_EQ(linesBefore.at("fib.c").find("FILE_ONLY"), std::string::npos);
    EXPECT_NE(linesAfter.at("fib.c").find("-D FILE_ONLY"), std::string::npos) << linesAfter.at("fib.c");

    // Override off again: the file inherits once more.
    {
        bool changed = false;
        CPgBuildOptionsDlg dialog(file, debug_, &changed);
        dialog.show();
        ASSERT_TRUE(dialog.SelectCategory("QUILLC"));
        auto* override = Find<QCheckBox>(dialog.Context("QUILLC")->Sheet(), 2829);
        EXPECT_TRUE(override->isChecked());
        override->click();
        ASSERT_TRUE(dialog.Apply());
    }
    // Turning the override off removes the file's own settings altogether, so there is no settings
    // object to read from.
    EXPECT_EQ(Value("QUILLC", "CCDefines", &file), "(none)");
}

TEST_F(NodeOptionsDialog, BuildActionsAreStoredInTheConfiguration)
{
    bool changed = false;
    {
        CPgBuildOptionsDlg dialog(PmNode(), debug_, &changed);
        dialog.show();
        ASSERT_TRUE(dialog.SelectCategory("BUILDACTION"));
        PgBuildActionPropertyPage* page = dialog.BuildActionPage();
        ASSERT_NE(page, nullptr);
        // At configuration level the page can be edited at once, with no override to tick first.
        ASSERT_TRUE(page->IsEnabled());
        // Control 2930 is the command run before the build and 2931 the one run after it.
        Find<QLineEdit>(*page, 2930)->setText("echo before");
        Find<QLineEdit>(*page, 2931)->setText("echo after");
        // A chosen program in the project's folder is written with $PROJ_DIR$.
        COHHooks().fileDialog = [&](QWidget*, bool, const std::string&, const std::string&, const std::string&,
                                    std::string& chosen) {
            chosen = folder_.Path("tools/post.sh");
            return true;
        };
        Find<QPushButton>(*page, 2937)->click();
        // The folder's path becomes $PROJ_DIR$ and the separators become backslashes, so
        // tools/post.sh in the project's folder is written as $PROJ_DIR$\tools\post.sh.
        EXPECT_EQ(Find<QLineEdit>(*page, 2931)->text(), "$PROJ_DIR$\\tools\\post.sh");
        // Replaces the browsed path, so that the stored value differs from what the button wrote.
        Find<QLineEdit>(*page, 2931)->setText("echo after");
        // Leaving the category hides the page, yet its edits must still be part of Apply.
        ASSERT_TRUE(dialog.SelectCategory("QUILLC"));
        EXPECT_FALSE(dialog.BuildActionPage()->isVisible());
        ASSERT_TRUE(dialog.Apply());
    }
    PmSettings stored = debug_->EditConfigSettings("BUILDACTION");
    EXPECT_EQ(PmSettings::BuildActionAccessor(&stored).PreBuild(), "echo before");
    EXPECT_EQ(PmSettings::BuildActionAccessor(&stored).PostBuild(), "echo after");

    // Opened again, the page shows what was stored.
    CPgBuildOptionsDlg dialog(PmNode(), debug_, &changed);
    ASSERT_TRUE(dialog.SelectCategory("BUILDACTION"));
    EXPECT_EQ(Find<QLineEdit>(*dialog.BuildActionPage(), 2930)->text(), "echo before");
}

TEST_F(NodeOptionsDialog, AFilesCustomBuildStepKeepsEveryOutputLine)
{
    PmNode file = FileNode("other.c");
    bool changed = false;
    {
        CPgBuildOptionsDlg dialog(file, debug_, &changed);
        dialog.show();
        ASSERT_TRUE(dialog.SelectCategory("CUSTOM"));
        PgCustomPropertyPage* page = dialog.CustomPage();
        ASSERT_NE(page, nullptr);
        // A file inherits its custom build step at first, so the page is locked until its override
        // is ticked.
        EXPECT_FALSE(page->IsEnabled());
        auto* override = Find<QCheckBox>(*dialog.CustomSheet(), 2829);
        ASSERT_TRUE(override->isVisible());
        override->click();
        EXPECT_TRUE(page->IsEnabled());
        EXPECT_TRUE(Find<QLineEdit>(*page, 2840)->isEnabled());
        // An extension list that cannot be accepted; the other two fields are valid, so the
        // refusal is due to this one.
        Find<QLineEdit>(*page, 2839)->setText("c;;");
        Find<QLineEdit>(*page, 2840)->setText("cp $FILE_PATH$ $PROJ_DIR$\\out.txt");
        // The empty line in the middle is deliberate: the two files around it must both be stored.
        Find<QPlainTextEdit>(*page, 2841)->setPlainText("$PROJ_DIR$\\out.txt\n\n$PROJ_DIR$\\second.txt");
        EXPECT_FALSE(dialog.SelectCategory("QUILLC")) << "an extension list the chain refuses";
        // Counted before Apply is tried, so the one message belongs to the refused change of
        // category.
        EXPECT_EQ(messages_.size(), 1u);
        EXPECT_EQ(dialog.CurrentCategory(), "CUSTOM");
        EXPECT_FALSE(dialog.Apply());
        // An empty extension list is accepted, and the command and outputs entered earlier are
        // still in the page.
        Find<QLineEdit>(*page, 2839)->setText("");
        ASSERT_TRUE(dialog.Apply());
    }
    PmSettings own = debug_->EditLocalSettings(&file, "CUSTOM");
    // The file has settings of its own now; at the end of the test the same call must give
    // nothing.
    ASSERT_TRUE(own);
    PmSettings::CustomAccessor custom(&own);
    EXPECT_EQ(custom.CommandLine(), "cp $FILE_PATH$ $PROJ_DIR$\\out.txt");
    std::list<std::string> outputs;
    custom.GetOutputs(&outputs);
    // The stored list has two entries, so the blank line is dropped and not kept as an empty
    // output.
    EXPECT_EQ(outputs, (std::list<std::string>{"$PROJ_DIR$\\out.txt", "$PROJ_DIR$\\second.txt"}))
        << "a blank line between two files hides neither";

    // Override off: the file uses the inherited step again.
    CPgBuildOptionsDlg dialog(file, debug_, &changed);
    dialog.show();
    ASSERT_TRUE(dialog.SelectCategory("CUSTOM"));
    // The step stored for the file turns the override on when the dialog opens, so the page can be
    // edited without a click.
    EXPECT_TRUE(dialog.CustomPage()->IsEnabled());
    EXPECT_EQ(Find<QLineEdit>(*dialog.CustomPage(), 2840)->text(), "cp $FILE_PATH$ $PROJ_DIR$\\out.txt");
    Find<QCheckBox>(*dialog.CustomSheet(), 2829)->click();
    ASSERT_TRUE(dialog.Apply());
    // With the override off, Apply deletes the file's settings and does not keep them in a
    // disabled state.
    EXPECT_FALSE(debug_->EditLocalSettings(&file, "CUSTOM"));
}

TEST_F(NodeOptionsDialog, TheDebuggerShowsItsDriversPagesAndThePlugins)
{
    bool changed = false;
    CPgBuildOptionsDlg dialog(PmNode(), debug_, &changed);
    dialog.show();
    ASSERT_TRUE(dialog.SelectCategory("Probix"));
    COHSettingsContextBase* context = dialog.Context("Probix");
    ASSERT_NE(context, nullptr);
    const std::vector<std::string> captions = Captions(context);
    // Only the first two pages and the last are fixed; the pages between them are left open by
    // these checks.
    ASSERT_GE(captions.size(), 3u);
    EXPECT_EQ(captions[0], "Setup");
    EXPECT_EQ(captions[1], "Extra Options");
    EXPECT_EQ(captions.back(), "Plugins");
    ASSERT_NE(dialog.PluginsPage(), nullptr);
    auto* driver = Find<QComboBox>(dialog, 2049);
    ASSERT_NE(driver, nullptr);
    EXPECT_GT(driver->count(), 0);
    // Run to: the box is ticked in a new configuration; the function changes.
    EXPECT_TRUE(Find<QCheckBox>(dialog, 2050)->isChecked());
    Find<QLineEdit>(dialog, 2051)->setText("fib");
    // The context is told of the edit by the control's id, as the text was set from code.
    context->OnControlChanged(2051);
    Tabs(context)->setCurrentIndex(1);
    // The box switches the extra options on; the text in 2062 is stored separately, and both are
    // checked after Apply.
    Find<QCheckBox>(dialog, 2060)->click();
    Find<QPlainTextEdit>(dialog, 2062)->setPlainText("--backend\n-d");
    context->OnControlChanged(2062);
    Screenshot(dialog, "opt-debugger");
    ASSERT_TRUE(dialog.Apply());
    EXPECT_EQ(Value("Probix", "ProbixUseExtraOptions"), "On");
    // Lines are joined with a carriage return and a line feed in the settings, though the edit
    // field separates them with a line feed alone.
    EXPECT_EQ(Value("Probix", "ProbixExtraOptions"), "--backend\r\n-d");
    // The debugger starts with what the pages hold.
    std::list<std::string> arguments;
    // Asks the debugger for the arguments it would be started with, reading the configuration that
    // Apply has just written.
    debug_->ToolChain().GetActiveDebugger().GetToolArguments(&arguments, debug_);
    const std::vector<std::string> got(arguments.begin(), arguments.end());
    const auto runTo = std::find(got.begin(), got.end(), "/runto");
    ASSERT_NE(runTo, got.end());
    // The position after the match is checked before it is read, as the option could be the last
    // argument.
    ASSERT_NE(runTo + 1, got.end());
    // The option and its function are two neighbouring arguments, not one joined text.
    EXPECT_EQ(*(runTo + 1), "fib");
    const auto extra = std::find(got.begin(), got.end(), "--backend");
    ASSERT_NE(extra, got.end());
    ASSERT_NE(extra + 1, got.end());
    // Each line of the extra options becomes an argument of its own, in the order entered.
    EXPECT_EQ(*(extra + 1), "-d");
}

TEST_F(NodeOptionsDialog, AGroupInheritsUntilItsOverrideIsOnAndTheTabIsRemembered)
{
    // The group is added to the project, and its node is then looked up through the Debug
    // configuration, whose settings the test edits.
    ASSERT_TRUE(project_.InsertMemberGroup(project_.RootNode(), "Sources"));
    PmNode group;
    std::vector<PmNode> children;
    debug_->RootNode().Children(&children);
    for (const PmNode& child : children) {
        // The project's other members are files, so the one group found is the one just inserted.
        if (child.IsGroup())
            group = child;
    }
    ASSERT_TRUE(group);
    // Asked of the tool chain, so that the expectation below follows what its compiler supports
    // and is not fixed to one answer.
    const bool mfc = debug_->ToolChain().CompilerSupportsMFC();
    bool changed = false;
    {
        CPgBuildOptionsDlg dialog(group, debug_, &changed);
        dialog.show();
        ASSERT_TRUE(dialog.SelectCategory("QUILLC"));
        COHSettingsContextBase* context = dialog.Context("QUILLC");
        EXPECT_TRUE(Find<QCheckBox>(context->Sheet(), 2829)->isVisible());
        EXPECT_EQ(Find<QCheckBox>(context->Sheet(), 2940)->isVisible(), mfc) << "a group may compile as one";
        // Applied with the override untouched, so the category was opened but nothing may be
        // stored for the group.
        ASSERT_TRUE(dialog.Apply());
    }
    EXPECT_FALSE(debug_->EditLocalSettings(&group, "QUILLC")) << "override off: nothing stored";
    {
        CPgBuildOptionsDlg dialog(group, debug_, &changed);
        dialog.show();
        ASSERT_TRUE(dialog.SelectCategory("QUILLC"));
        COHSettingsContextBase* context = dialog.Context("QUILLC");
        // No value is edited after the click: ticking the box alone must copy the inherited values
        // into the group's own settings.
        Find<QCheckBox>(context->Sheet(), 2829)->click();
        // Page 3 is Output; the dialog is left on it for the check at the end.
        Tabs(context)->setCurrentIndex(3);
        ASSERT_TRUE(dialog.Apply());
    }
    EXPECT_EQ(Value("QUILLC", "CompilerOptimization", &group), "1") << "the inherited value, now the group's own";
    EXPECT_FALSE(changed);
    // The next dialog's compiler pages open on the tab the last one was left on.
    CPgBuildOptionsDlg dialog(PmNode(), debug_, &changed);
    dialog.show();
    ASSERT_TRUE(dialog.SelectCategory("QUILLC"));
    // The tab is remembered from one dialog to the next even though the first was opened for a
    // group and this one for the configuration. A test that needs a certain page should therefore
    // select it and not count on the first one.
    EXPECT_EQ(Tabs(dialog.Context("QUILLC"))->currentIndex(), 3);
    dialog.reject();
}

TEST_F(NodeOptionsDialog, TheProxyReadsOpenCategoriesFirstAndNeverThrows)
{
    // An option declared in this test alone, so no settings of the project can contain it.
    COHConf::Check stranger("NotDeclaredAnywhere", 0, 1, COHSwitch("-x"), 0);
    // Kept beyond the dialog's block, because the same descriptor is looked up again after the
    // dialog is gone; it must outlive the working copy it was taken from.
    const COHOptionDescriptor* level = nullptr;
    {
        bool changed = false;
        CPgBuildOptionsDlg dialog(PmNode(), debug_, &changed);
        dialog.show();
        ASSERT_TRUE(dialog.SelectCategory("QUILLC"));
        COHOption* edited = nullptr;
        // The working copies are what the pages edit before Apply; this picks the one for the
        // optimization level.
        for (COHOptionValueHolder* holder : dialog.Context("QUILLC")->ValueHolders()) {
            if (holder->GetWorkingCopy()->GetDescriptor()->GetName() == "CompilerOptimization")
                edited = holder->GetWorkingCopy();
        }
        ASSERT_NE(edited, nullptr);
        level = edited->GetDescriptor();
        // Built from the configuration and the names of the categories to search.
        ModifiedSettingsProxy proxy(debug_, {"QUILLC"});
        // Compares pointers, not values: the proxy must hand out the very object being edited, so
        // a check that uses it sees changes that have not been applied.
        EXPECT_EQ(proxy.FindOption(level), edited) << "the open category's working copy";
        EXPECT_EQ(proxy.FindOption(stranger.Descriptor()), nullptr) << "an unknown option is not found, not thrown";
        // An open dialog's contexts can be found by category name, which is how code outside the
        // dialog reaches its pending values.
        EXPECT_NE(COHFindOpenContext("QUILLC"), nullptr);
        EXPECT_EQ(COHFindOpenContext("quillc"), nullptr) << "names compare exactly";
    }
    // The end of the block destroyed the dialog, and its context must be gone from the lookup with
    // it; a leftover entry would point to a destroyed object.
    EXPECT_EQ(COHFindOpenContext("QUILLC"), nullptr);
    ModifiedSettingsProxy proxy(debug_, {"QUILLC"});
    // The same descriptor as before now leads to the stored option, which has to be found although
    // no page is open.
    COHOption* stored = proxy.FindOption(level);
    ASSERT_NE(stored, nullptr);
    std::string text;
    stored->GetText(text);
    EXPECT_EQ(text, "1") << "the configuration's own option once no context is open";
}

}  // namespace
