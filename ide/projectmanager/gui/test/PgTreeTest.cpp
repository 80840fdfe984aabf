// The workspace window's tree over real engine projects of the SAM8 tool chain: the items and
// the flat row list of the model, offscreen with a fresh settings folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/gui/PgProjTree.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgTreeItem.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "ide/projectmanager/gui/test/PgTreeFixture.h"
#include "platform/Paths.h"
#include "platform/xmlkit/PxXmlTree.h"
#include "tests/e2e/ToolRun.h"

namespace {

using pgtest::Codes;
using pgtest::Rows;

class PgProjTreeTest : public pgtest::TreeFixture {};

// The workspace is still as SetUp left it, without projects, so the tree has no root and the
// active row is -1.
TEST_F(PgProjTreeTest, NoActiveConfigurationGivesNoRows)
{
    PgProjTree tree;
    tree.Rebuild();
    EXPECT_EQ(tree.RowCount(), 0);
    EXPECT_EQ(tree.ActiveProjectRow(), -1);
}

TEST_F(PgProjTreeTest, FirstRebuildExpandsTheRootAndRemembersIt)
{
    AddProjects({"alpha"});
    PgProjTree tree;
    // Attached before the rebuild, so the rebuild's own event is counted: one of kind 1 for the
    // whole list, not one per row.
    EventCounter events(tree);
    tree.Rebuild();
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"alpha - Debug", "lib", "src", "main.msa"}));
    EXPECT_TRUE(tree.IsRemembered("alpha"));
    EXPECT_EQ(events.kinds, (std::vector<int>{1}));
    EXPECT_EQ(tree.ActiveProjectRow(), 0);
    EXPECT_EQ(tree.TreeTitle(), "alpha");

    // Collapsed by the user, the root stays collapsed; with its key gone from the set (and the
    // tree rebuilt from nothing), the next rebuild opens it again.
    ASSERT_TRUE(tree.ToggleRow(0));
    // Collapsing drops the key, and a missing root key is what makes the next rebuild open the
    // root: 4 rows, then 1, then 4 again.
    EXPECT_FALSE(tree.IsRemembered("alpha"));
    EXPECT_EQ(tree.RowCount(), 1);
    tree.Rebuild();
    EXPECT_EQ(tree.RowCount(), 4);
}

TEST_F(PgProjTreeTest, LinesPositionsAndKeysOfNestedRows)
{
    AddProjects({"alpha"});
    PgProjTree tree;
    tree.Rebuild();
    // Opening the lower group first keeps index 1 valid for lib. The four rows grow by three for
    // src and by one for lib, which makes eight.
    ASSERT_TRUE(tree.ToggleRow(2));  // src
    ASSERT_TRUE(tree.ToggleRow(1));  // lib (before src: src's rows move down)
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"alpha - Debug", "lib", "util.msa", "src", "a.msa", "b.msa",
                                                    "c.msa", "main.msa"}));
    struct Case {
        int row;
        const char* lines;
        const char* key;
        int kind;
    };
    // In these rows the last code describes the row itself: 6 for an open one, 4 for one without
    // children. The code before it is 3 when a sibling follows and 2 for the last child. A leading
    // 0 stands for a parent that has a later sibling. So c.msa, the last file of src, is "024",
    // while a.msa is "034".
    const Case cases[] = {
        {0, "6", "alpha", 1},
        {1, "36", "alpha/lib", 3},
        {2, "024", "alpha/lib/util.msa", 2},
        {3, "36", "alpha/src", 3},
        {4, "034", "alpha/src/a.msa", 2},
        {5, "034", "alpha/src/b.msa", 2},
        {6, "024", "alpha/src/c.msa", 2},
        {7, "24", "alpha/main.msa", 2},
    };
    for (const Case& c : cases) {
        PgTreeRow row;
        tree.FillRow(c.row, row);
        EXPECT_EQ(Codes(row.lines), c.lines) << c.row;
        EXPECT_EQ(row.key, c.key) << c.row;
        EXPECT_EQ(row.kind, c.kind) << c.row;
        // There is one code per level plus the row's own, so the three codes of "024" mean depth
        // 2.
        EXPECT_EQ(row.depth, static_cast<int>(row.lines.size()) - 1) << c.row;
        EXPECT_EQ(row.sccStatus, 128);
    }
    // The parent is not simply the row above: c.msa in row 6 has to pass b.msa and a.msa to reach
    // src in row 3, and src passes lib and its file to reach row 0.
    EXPECT_EQ(tree.ParentRow(6), 3);
    EXPECT_EQ(tree.ParentRow(2), 1);
    EXPECT_EQ(tree.ParentRow(3), 0);
    PgTreeRow group, file;
    tree.FillRow(3, group);
    tree.FillRow(4, file);
    EXPECT_TRUE(group.canAddFiles && group.canAddGroups && group.path.empty());
    EXPECT_FALSE(file.canAddFiles || file.canAddGroups);
    EXPECT_EQ(file.path, Stored(Path("alpha/src/a.msa")));
    // Toggling a file does nothing.
    EXPECT_FALSE(tree.ToggleRow(4));
    EXPECT_EQ(tree.RowCount(), 8);
}

TEST_F(PgProjTreeTest, RememberedSubtreeReopensInOneRebuildAndSurvivesTheDesktop)
{
    AddProjects({"alpha"});
    PxXmlTree layout("Session");
    {
        // This tree is gone before the second one is made, so the expanded state can travel
        // through the layout alone.
        PgProjTree tree;
        tree.Rebuild();
        tree.ToggleRow(2);
        tree.SaveExpandedKeys(layout.Root());
    }
    PgProjTree tree;
    // No Rebuild follows: loading the keys fills the rows by itself. Four rows for the open root
    // and three for src's files give seven.
    tree.LoadExpandedKeys(layout.Root());
    EXPECT_EQ(tree.RowCount(), 7) << "alpha, lib, src and src's three files, main.msa";
    EXPECT_TRUE(tree.ItemAt(2)->IsExpanded());
}

TEST_F(PgProjTreeTest, OverviewShowsEveryProjectAndMarksTheActiveOne)
{
    AddProjects({"alpha", "beta"});
    // Chosen before the rebuild, so that the workspace becomes row 0 and the projects become its
    // children.
    Workspace().SetOverviewSelected(true);
    PgProjTree tree;
    tree.Rebuild();
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"Untitled *", "alpha - Debug", "beta - Debug"}))
        << "an unsaved, modified workspace";
    EXPECT_EQ(tree.ActiveProjectRow(), 2) << "beta was added last and is active";
    EXPECT_EQ(tree.TreeTitle(), "Overview");
    ASSERT_TRUE(tree.ToggleRow(1));
    // Opening alpha inserts lib, src and main.msa above beta, which moves from row 2 to row 5.
    EXPECT_EQ(tree.ActiveProjectRow(), 5) << "beyond alpha's visible rows";
    PgTreeRow alpha, beta;
    tree.FillRow(1, alpha);
    tree.FillRow(5, beta);
    EXPECT_FALSE(alpha.active);
    EXPECT_TRUE(beta.active);
    // In the overview the keys start at the workspace, so alpha's expanded state here is kept
    // apart from the plain "alpha" key of the single project view.
    EXPECT_EQ(alpha.key, "<ws>/alpha");
    EXPECT_EQ(Codes(alpha.lines), "36");
    // Beta is the last child, hence 2, and has members but is closed, hence 5.
    EXPECT_EQ(Codes(beta.lines), "25");
    PgTreeRow file;
    tree.FillRow(2, file);
    EXPECT_EQ(file.key, "<ws>/alpha/lib");
    // 0 because beta follows alpha, 3 because src follows lib, and 5 because lib is closed.
    EXPECT_EQ(Codes(file.lines), "035");
    tree.FillRow(4, file);
    EXPECT_EQ(file.key, "<ws>/alpha/main.msa");
    EXPECT_EQ(Codes(file.lines), "024");
}

TEST_F(PgProjTreeTest, RefreshOfCollapsedAndExpandedRows)
{
    AddProjects({"alpha"});
    PgProjTree tree;
    tree.Rebuild();
    // Attached after the rebuild, so its event is not in the list. A closed row then reports kind
    // 4 with its own row number, while an open one has its children read again and reports kind 1.
    EventCounter events(tree);
    tree.RefreshRow(2);
    EXPECT_EQ(events.kinds, (std::vector<int>{4}));
    EXPECT_EQ(events.rows, (std::vector<int>{2}));
    // The engine gains a file behind the tree's back; refreshing the expanded root reads it.
    PmProject* alpha = Workspace().ActiveConfiguration()->Project();
    alpha->InsertMemberFile(alpha->RootNode(), Stored(Path("alpha/extra.msa")));
    // The insertion went straight to the engine, so the tree keeps its old four rows until the
    // refresh.
    EXPECT_EQ(tree.RowCount(), 4);
    tree.RefreshRow(0);
    EXPECT_EQ(tree.RowCount(), 5);
    EXPECT_EQ(events.kinds.back(), 1);
    EXPECT_TRUE(tree.IsRemembered("alpha"));
}

// Compares the complete label, including the " *" of a modified project. Returns the first match
// or -1, so a row that may be missing has to be checked before its number is used.
int RowOf(const PgProjTree& tree, const std::string& label)
{
    const std::vector<std::string> rows = Rows(tree);
    const auto found = std::find(rows.begin(), rows.end(), label);
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

TEST_F(PgProjTreeTest, AddAndRemoveMembersThroughRows)
{
    AddProjects({"alpha"});
    PgProjTree tree;
    tree.Rebuild();
    // A group's files go below it and it opens.
    tree.AddFilesToRow(1, {Stored(Path("alpha/lib/two.msa")), Stored(Path("alpha/lib/three.msa"))});
    EXPECT_TRUE(tree.ItemAt(1)->IsExpanded());
    EXPECT_TRUE(tree.IsRemembered("alpha/lib"));
    // The util.msa that MakeProject put there and the two new files.
    EXPECT_EQ(tree.ItemAt(1)->Children().size(), 3u);
    tree.AddGroupToRow(0, "docs");
    EXPECT_EQ(tree.ItemAt(0)->Children().size(), 4u);
    // Groups come before files and both are in name order, not in order of insertion: docs lands
    // above lib, and three.msa above two.msa. The star shows that the project now has unsaved
    // changes.
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"alpha - Debug *", "docs", "lib", "three.msa", "two.msa",
                                                    "util.msa", "src", "main.msa"}))
        << "lib stays open when its parent's rows are read again";

    // Removing the last of lib's children makes the one before it the last.
    tree.RemoveRow(RowOf(tree, "util.msa"));
    EXPECT_EQ(RowOf(tree, "util.msa"), -1);
    PgTreeRow row;
    tree.FillRow(RowOf(tree, "two.msa"), row);
    // While util.msa followed it, two.msa had 3 in the middle. As the last child it gets 2, and
    // the leading 0 stays because src still follows lib.
    EXPECT_EQ(Codes(row.lines), "024");
    std::vector<std::string> members;
    // Asks the engine's project as well, since a row could vanish from the tree while the member
    // remained. The members are searched by substring because they may carry a path.
    tree.ItemAt(0)->AsProjectItem()->Project()->GetMembers(&members);
    EXPECT_EQ(std::count_if(members.begin(), members.end(),
                            [](const std::string& m) { return m.find("util.msa") != std::string::npos; }),
              0);

    // Removing a group's only child collapses the group.
    tree.RemoveRow(RowOf(tree, "two.msa"));
    // The row is looked up again for every removal, because each one shifts the rows below it.
    tree.RemoveRow(RowOf(tree, "three.msa"));
    const int lib = RowOf(tree, "lib");
    EXPECT_FALSE(tree.ItemAt(lib)->IsExpanded());
    EXPECT_FALSE(tree.ItemAt(lib)->HasChildren());
    EXPECT_FALSE(tree.IsRemembered("alpha/lib"));
    // The root project row is no member: removing it does nothing.
    const int before = tree.RowCount();
    tree.RemoveRow(0);
    EXPECT_EQ(tree.RowCount(), before);
}

TEST_F(PgProjTreeTest, ItemLabelsAndTheEmptyWorkspace)
{
    // Items can be built without a tree or a parent. With no projects in the workspace, the item
    // has nothing to expand and its single code is 4.
    PgWorkspaceItem empty(Workspace(), nullptr);
    EXPECT_FALSE(empty.HasChildren());
    EXPECT_FALSE(empty.Expand());
    EXPECT_EQ(Codes(empty.LinePrefix()), "4");
    AddProjects({"alpha"});
    PmProject* alpha = Workspace().ActiveConfiguration()->Project();
    // Project and workspace are both saved first, so the label starts without a star and the later
    // change is the one being tested.
    ASSERT_TRUE(alpha->Save(nullptr));
    ASSERT_TRUE(Workspace().SaveAs(Stored(Path("ws.ztw"))));
    PgWorkspaceItem workspace(Workspace(), nullptr);
    EXPECT_EQ(workspace.Label(), "ws");
    alpha->InsertMemberGroup(alpha->RootNode(), "more");
    ASSERT_TRUE(alpha->IsModified());
    EXPECT_EQ(workspace.Label(), "ws") << "a modified project leaves the workspace's label";
    // IsModified also counts changes in the projects, so it can be true while the label shows no
    // star.
    EXPECT_TRUE(workspace.IsModified());
    PgProjectItem project(Workspace(), nullptr, alpha);
    EXPECT_EQ(project.Label(), "alpha - Debug *");
    EXPECT_TRUE(project.IsActive());
}

}  // namespace
