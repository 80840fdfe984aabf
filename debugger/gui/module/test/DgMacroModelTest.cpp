// The macro dialog's model over a fake kernel, and the dialog offscreen.
#include "debugger/gui/module/DgMacroModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "debugger/gui/module/DgMacroDlg.h"
#include "tests/e2e/ToolRun.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Load and UnloadAll keep loaded up to date, so Files answers as a kernel would after the same
// calls. Functions returns just what a test has put in the functions field; loading a file adds
// nothing to it.
class FakeKernel : public DgMacroKernel {
public:
    Strings Files() override { return loaded; }
    void UnloadAll() override {
        loaded.clear();
        calls.push_back("unload all");
    }
    void Load(const std::string& path) override {
        loaded.push_back(path);
        // Only the file name is recorded, so the expected calls don't depend on where the test
        // folder lies.
        calls.push_back("load " + fs::path(path).filename().string());
    }
    std::vector<Function> Functions() override { return functions; }

    Strings loaded, calls;
    std::vector<Function> functions;
};

Strings Names(const DgMacroModel& model) {
    Strings names;
    for (const DgMacroModel::Row& row : model.Rows()) names.push_back(row.name);
    return names;
}

// Adding and removing change the model's own list alone. The kernel hears of it at Register, which
// unloads everything and then loads the list from first to last.
TEST(DgMacroModel, FilesAreListedByTheirWholePathsAndRegisteredInListOrder) {
    e2e::Folder box("macro-files");
    box.Write("a.mac2", "f() {}\n");
    box.Write("a.mac", "g() {}\n");
    fs::create_directory(box.Path("folder.mac"));
    FakeKernel kernel;
    kernel.loaded = {box.Path("a.mac2")};
    DgMacroModel model(kernel);
    EXPECT_EQ(model.Files(), Strings{box.Path("a.mac2")}) << "the kernel's files to begin with";
    // a.mac begins the listed a.mac2 and is added all the same; a file twice is listed once.
    EXPECT_TRUE(model.AddFiles({"a.mac", box.Path("a.mac")}, box.Dir()));
    EXPECT_EQ(model.Files(), (Strings{box.Path("a.mac2"), box.Path("a.mac")}));
    // One name for each ground of refusal: an absent file, a directory, and a file that is already
    // listed once its path is made whole.
    EXPECT_FALSE(model.AddFiles({"missing.mac", "folder.mac", "a.mac2"}, box.Dir())) << "no regular files";
    EXPECT_EQ(model.Files().size(), 2u);
    model.Register();
    EXPECT_EQ(kernel.calls, (Strings{"unload all", "load a.mac2", "load a.mac"}));
    // With two files listed, index 5 is past the end and changes nothing, so Remove(0) still takes
    // out a.mac2.
    model.Remove(5);
    model.Remove(0);
    EXPECT_EQ(model.Files(), Strings{box.Path("a.mac")});
    model.RemoveAll();
    // Cleared so that the second Register is seen by itself.
    kernel.calls.clear();
    model.Register();
    EXPECT_EQ(kernel.calls, Strings{"unload all"}) << "an empty list unloads every macro file";
}

TEST(DgMacroModel, FiltersHideTheKernelsOwnNamesAndSortByNameOrFile) {
    FakeKernel kernel;
    // Eight functions, of which seven are ever listed: _Internal, of kind 1, stays out, while
    // _lower, of kind 0, shows that a leading underscore alone does not hide a name.
    kernel.functions = {
        {0, "zeta", "(x)", "/p/b.mac"},  {1, "__message", "", ""},       {1, "_Internal", "", ""},
        {0, "_lower", "()", "/p/a.mac"}, {2, "counter", "", "/p/a.mac"}, {7, "odd", "", ""},
        {1, "__readMemory8", "(a)", ""}, {0, "alpha", "()", "/p/b.mac"},
    };
    DgMacroModel model(kernel);
    // Names ascend to begin with, and an underscore sorts before the lower-case letters.
    EXPECT_EQ(Names(model), (Strings{"__message", "__readMemory8", "_lower", "alpha", "counter", "odd", "zeta"}));
    EXPECT_EQ(model.Rows()[3].shownFile, "b.mac");
    EXPECT_EQ(model.Rows()[5].shownFile, "built-in") << "an unknown kind counts as built-in";
    model.SetFilter(DgMacroModel::kBuiltIn);
    // Kinds 1 and 7 pass this filter; kinds 0 and 2 pass the next one.
    EXPECT_EQ(Names(model), (Strings{"__message", "__readMemory8", "odd"}));
    model.SetFilter(DgMacroModel::kFileFunctions);
    EXPECT_EQ(Names(model), (Strings{"_lower", "alpha", "counter", "zeta"}));

    model.SetFilter(DgMacroModel::kAll);
    model.SortBy(2);  // file paths descending, rows without a file last; names ascending within a file
    EXPECT_EQ(Names(model), (Strings{"alpha", "zeta", "_lower", "counter", "__message", "__readMemory8", "odd"}));
    // The same column again turns the files round but not the names within a file: a.mac gives
    // _lower, counter both times. It is not the former list reversed.
    model.SortBy(2);
    EXPECT_EQ(Names(model), (Strings{"__message", "__readMemory8", "odd", "_lower", "counter", "alpha", "zeta"}));
    // Names were ascending at the start, so the first choice of column 0 makes them descend.
    model.SortBy(0);
    EXPECT_EQ(Names(model), (Strings{"zeta", "odd", "counter", "alpha", "_lower", "__readMemory8", "__message"}));
    model.SortBy(1);
    EXPECT_EQ(Names(model).front(), "zeta") << "the parameter column leaves the order";
}

// The widgets are found by their object names, so those names must stay as they are.
TEST(DgMacroDlg, RegisterFillsTheFunctionList) {
    e2e::Folder box("macro-dialog");
    box.Write("one.mac", "one() {}\n");
    FakeKernel kernel;
    DgMacroDlg dialog(kernel);
    dialog.AddFiles({"one.mac"}, box.Dir());
    ASSERT_EQ(dialog.findChild<QListWidget*>("4181")->count(), 1);
    // Set after the dialog was built, so the row can appear only if the click reads the functions
    // again.
    kernel.functions = {{0, "one", "()", box.Path("one.mac")}};
    dialog.findChild<QPushButton*>("4186")->click();
    EXPECT_EQ(kernel.calls, (Strings{"unload all", "load one.mac"}));
    QTreeWidget* list = dialog.findChild<QTreeWidget*>("4190");
    // An assertion that stops the test, as the next line uses the first item without a check.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(2).toStdString(), "one.mac");
}

}  // namespace
