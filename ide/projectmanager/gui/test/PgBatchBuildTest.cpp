// The batch build dialogs on a workspace of two projects: working copies reach the batch manager
// only when applied, names are checked, members keep the order of their list, and a batch of
// two configurations of two projects builds in that order. The screenshot pm-batch goes to
// build/screens/ for review.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "ide/projectmanager/engine/workspace/PmBatch.h"
#include "ide/projectmanager/gui/PgBatchBuildDlg.h"
#include "ide/projectmanager/gui/test/PgBuildFixture.h"

namespace {

using namespace pgtest;

[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

void Screenshot(QWidget& widget, const char* name)
{
    const fs::path dir = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(dir);
    widget.resize(560, 320);
    widget.show();
    QApplication::processEvents();
    widget.grab().save(QString::fromStdString((dir / name).string()));
}

// Runs `step` on the edit dialog once the batch dialog has opened it.
void WhenEditOpens(std::function<void(PgEditBatchBuild&)> step)
{
    QTimer::singleShot(0, [step = std::move(step)] {
        if (auto* edit = dynamic_cast<PgEditBatchBuild*>(QApplication::activeModalWidget()))
            step(*edit);
        else
            WhenEditOpens(step);
    });
}

std::vector<std::string> Texts(QListWidget* list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i)
        texts.push_back(list->item(i)->text().toStdString());
    return texts;
}

void SelectText(QListWidget* list, const std::string& text)
{
    const auto found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text;
    list->setCurrentItem(found.front());
}

std::vector<std::string> Members(PmWorkspace& workspace, const std::string& name)
{
    std::vector<PmConfiguration*> configurations;
    workspace.GetBatchManager()->GetBatch(name).GetConfigs(&configurations);
    std::vector<std::string> texts;
    for (PmConfiguration* configuration : configurations)
        texts.push_back(configuration->Project()->Name() + " - " + configuration->Name());
    return texts;
}

struct TwoProjects {
    TwoProjects() : app("app"), lib("lib")
    {
        EXPECT_TRUE(PgWorkspace::NewEmptyWorkspace());
        workspace = PgWorkspace::Instance();
        EXPECT_TRUE(workspace->AddProjectAndActivate(app.File()));
        EXPECT_TRUE(workspace->AddProjectAndActivate(lib.File()));
        EXPECT_TRUE(workspace->SaveAs(platform::ToStoredPath(app.Path("work.ztw"))));
    }
    PmWorkspace& Engine() { return workspace->Workspace(); }
    Project app, lib;
    PgWorkspace* workspace = nullptr;
};

// An empty workspace offers New alone; New, the members chosen and put in order, OK; nothing
// reaches the manager before the batch dialog applies, and Cancel leaves it as it was.
TEST(PgBatchBuildDlg, NewBatchesReachTheWorkspaceOnlyWhenApplied)
{
    Prompts prompts;
    TwoProjects projects;
    // Only the dialogs' own messages count.
    prompts.asked.clear();
    PgBatchBuildDlg dialog(projects.Engine(), nullptr);
    auto* list = dialog.findChild<QListWidget*>("2875");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(dialog.SelectedIndex(), -1);
    for (const char* id : {"2878", "2879", "2880", "2884", "2887"})
        EXPECT_FALSE(dialog.findChild<QPushButton*>(id)->isEnabled()) << id;
    EXPECT_TRUE(dialog.findChild<QPushButton*>("2883")->isEnabled());

    WhenEditOpens([&](PgEditBatchBuild& edit) {
        EXPECT_EQ(Texts(edit.Available()),
                  (std::vector<std::string>{"app - Debug", "app - Release", "lib - Debug", "lib - Release"}));
        // An empty name is refused and the dialog stays.
        edit.accept();
        EXPECT_EQ(prompts.asked.size(), 1u);
        EXPECT_TRUE(edit.isVisible());
        SelectText(edit.Available(), "lib - Release");
        edit.OnAdd();
        SelectText(edit.Available(), "app - Debug");
        edit.OnAdd();
        EXPECT_EQ(Texts(edit.Members()), (std::vector<std::string>{"lib - Release", "app - Debug"}));
        EXPECT_EQ(edit.Available()->currentRow(), 0) << "the entry now at the moved one's place";
        edit.findChild<QLineEdit*>("2885")->setText("nightly");
        Screenshot(edit, "pm-batch-edit.png");
        edit.accept();
    });
    dialog.OnNew();
    EXPECT_EQ(dialog.BatchNames(), std::vector<std::string>{"nightly"});
    EXPECT_EQ(dialog.SelectedIndex(), 0);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("2879")->isEnabled());
    EXPECT_FALSE(projects.Engine().GetBatchManager()->GetBatch("nightly").IsValid()) << "not applied yet";

    // A second batch differing only in case is accepted; the same name is refused.
    WhenEditOpens([&](PgEditBatchBuild& edit) {
        edit.findChild<QLineEdit*>("2885")->setText("nightly");
        edit.accept();
        EXPECT_NE(prompts.asked.back().find("exists"), std::string::npos) << prompts.asked.back();
        edit.findChild<QLineEdit*>("2885")->setText("Nightly");
        edit.OnAddAll();
        edit.accept();
    });
    dialog.OnNew();
    EXPECT_EQ(dialog.BatchNames(), (std::vector<std::string>{"nightly", "Nightly"}));
    Screenshot(dialog, "pm-batch.png");
    dialog.reject();
    EXPECT_FALSE(projects.Engine().GetBatchManager()->GetBatch("nightly").IsValid());

    PgBatchBuildDlg again(projects.Engine(), nullptr);
    EXPECT_TRUE(again.BatchNames().empty());
    WhenEditOpens([&](PgEditBatchBuild& edit) {
        SelectText(edit.Available(), "app - Release");
        edit.OnAdd();
        SelectText(edit.Available(), "lib - Debug");
        edit.OnAdd();
        edit.findChild<QLineEdit*>("2885")->setText("release");
        edit.accept();
    });
    again.OnNew();
    again.accept();
    EXPECT_EQ(Members(projects.Engine(), "release"), (std::vector<std::string>{"app - Release", "lib - Debug"}));
}

// Renaming an existing batch removes the old name and creates the new one with the members (in
// the order of the members list); removing the last entry selects the one before it; a batch
// renamed twice in one dialog is created under its last name only.
TEST(PgBatchBuildDlg, RenamesRemovalsAndTheRememberedSelection)
{
    Prompts prompts;
    TwoProjects projects;
    PmBatchManager& manager = *projects.Engine().GetBatchManager();
    std::vector<PmConfiguration*> all;
    {
        PgBatchBuildDlg dialog(projects.Engine(), nullptr);
        all = dialog.AllConfigurations();
    }
    ASSERT_EQ(all.size(), 4u);
    manager.NewBatch("first").SetConfigs({all[0]});
    manager.NewBatch("second").SetConfigs({all[1], all[2]});

    PgBatchBuildDlg dialog(projects.Engine(), nullptr);
    auto* list = dialog.findChild<QListWidget*>("2875");
    EXPECT_EQ(dialog.SelectedIndex(), 0);
    list->setCurrentRow(1);
    WhenEditOpens([&](PgEditBatchBuild& edit) {
        EXPECT_EQ(Texts(edit.Members()), (std::vector<std::string>{"app - Release", "lib - Debug"}));
        // The order that dragging makes: the second member first.
        edit.Members()->insertItem(0, edit.Members()->takeItem(1));
        edit.findChild<QLineEdit*>("2885")->setText("renamed");
        edit.accept();
    });
    dialog.OnEdit();
    EXPECT_EQ(dialog.BatchNames(), (std::vector<std::string>{"first", "renamed"}));
    WhenEditOpens([&](PgEditBatchBuild& edit) {
        edit.findChild<QLineEdit*>("2885")->setText("final");
        edit.accept();
    });
    dialog.OnEdit();
    EXPECT_EQ(dialog.BatchNames(), (std::vector<std::string>{"first", "final"}));
    EXPECT_EQ(dialog.SelectedIndex(), 1);
    dialog.accept();
    EXPECT_FALSE(manager.GetBatch("second").IsValid());
    EXPECT_FALSE(manager.GetBatch("renamed").IsValid());
    EXPECT_EQ(Members(projects.Engine(), "final"), (std::vector<std::string>{"lib - Debug", "app - Release"}));
    EXPECT_EQ(Members(projects.Engine(), "first"), std::vector<std::string>{"app - Debug"});

    // The next dialog starts on the remembered entry; removing the last selects the one before,
    // removing the only one leaves nothing selected.
    PgBatchBuildDlg next(projects.Engine(), nullptr);
    EXPECT_EQ(next.SelectedIndex(), 1);
    next.OnRemove();
    EXPECT_EQ(next.BatchNames(), std::vector<std::string>{"first"});
    EXPECT_EQ(next.SelectedIndex(), 0);
    next.OnRemove();
    EXPECT_EQ(next.SelectedIndex(), -1);
    EXPECT_FALSE(next.findChild<QPushButton*>("2879")->isEnabled());
    next.reject();
    EXPECT_TRUE(manager.GetBatch("final").IsValid()) << "cancelled";
    manager.RemoveBatch("first");
    PgBatchBuildDlg fewer(projects.Engine(), nullptr);
    EXPECT_EQ(fewer.SelectedIndex(), 0) << "the remembered entry lies beyond the list";
}

// Make of a batch of two configurations of two projects builds them in the batch's order and
// ends the dialog with 101.
TEST(PgBatchBuildDlg, MakeBuildsTheBatchInItsOrder)
{
    Prompts prompts;
    TwoProjects projects;
    PgBatchBuildDlg probe(projects.Engine(), nullptr);
    const std::vector<PmConfiguration*> all = probe.AllConfigurations();
    ASSERT_EQ(all.size(), 4u);
    // lib - Release first, then app - Release.
    projects.Engine().GetBatchManager()->NewBatch("both").SetConfigs({all[3], all[1]});
    PgBatchBuildDlg dialog(projects.Engine(), nullptr);
    BuildLog log;
    dialog.OnMake();
    EXPECT_EQ(dialog.result(), PgBatchBuildDlg::kMade);
    EXPECT_TRUE(PgBuilder::Instance().IsBuilding());
    EXPECT_EQ(PgBuilder::Instance().Configurations(), (std::vector<PmConfiguration*>{all[3], all[1]}));
    ASSERT_TRUE(WaitIdle());
    const std::string text = log.Text();
    const size_t lib = text.find("Building configuration: lib - Release");
    const size_t app = text.find("Building configuration: app - Release");
    ASSERT_NE(lib, std::string::npos) << text;
    ASSERT_NE(app, std::string::npos) << text;
    EXPECT_LT(lib, app) << text;
    EXPECT_TRUE(fs::exists(projects.lib.Path("Release/Exe/lib.a18"))) << text;
    EXPECT_TRUE(fs::exists(projects.app.Path("Release/Exe/app.a18"))) << text;
}

}  // namespace
