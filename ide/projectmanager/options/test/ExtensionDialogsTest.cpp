// The file extension dialogs over the installed tool chains, offscreen: an override refused
// when the engine cannot read it, the tool chain's mark, Cancel writing nothing, and an
// assembler override that benchbuild follows.
#include <gtest/gtest.h>

#include <sstream>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/options/COHValueHolder.h"
#include "ide/projectmanager/options/PgExtensionDialogs.h"
#include "ide/projectmanager/options/test/OptionsTestSupport.h"

namespace {

// The tests change the extension overrides of the SAM8 tool chain, reached through the one tool
// chain manager, so an override set by one test would be seen by the next unless the fixture
// clears it. The first test works the override dialog alone on a copied record. The second goes
// through the nested tool chain, overview and override dialogs, then runs benchbuild as a separate
// process to see whether the stored override takes effect.
PmToolChain Sam8() { return PmToolChainManager::Instance().GetToolChain("SAM8"); }

// Picks the assembler's record out of the chain's overrides. If there is none, the result is a
// default record, which callers can tell by its tool name.
PmToolChain::OverrideInfo Assembler(const PmToolChain& chain)
{
    std::vector<PmToolChain::OverrideInfo> records;
    chain.GetExtensionOverrides(&records);
    for (const PmToolChain::OverrideInfo& record : records) {
        if (record.toolName == "QUILLA")
            return record;
    }
    return {};
}

class ExtensionDialogs : public ::testing::Test {
protected:
    ExtensionDialogs()
    {
        COHHooks().message = [this](QWidget*, const std::string& text) { messages_.push_back(text); };
    }
    ~ExtensionDialogs() override
    {
        COHResetHooks();
        // No override outlives the test.
        std::vector<PmToolChain::OverrideInfo> records;
        Sam8().GetExtensionOverrides(&records);
        // Clearing the flag is enough to switch an override off; the remaining fields are written
        // back as they were read.
        for (PmToolChain::OverrideInfo& record : records)
            record.overridden = false;
        Sam8().SetExtensionOverrides(records);
    }
    std::vector<std::string> messages_;
};

TEST_F(ExtensionDialogs, AnOverrideTheEngineCannotReadIsRefused)
{
    PmToolChain::OverrideInfo record = Assembler(Sam8());
    ASSERT_EQ(record.toolName, "QUILLA");
    // The leftover text belongs to a record whose override is off, so the dialog must show the
    // tool's own list and not .old.
    record.overrideExtensions = ".old";
    PgExtensionOverrideDialog dialog(record);
    EXPECT_FALSE(dialog.OverrideBox()->isChecked());
    EXPECT_EQ(dialog.Extensions()->text().toStdString(), record.extensions) << "starts from the tool's own list";
    EXPECT_FALSE(dialog.Extensions()->isEnabled());
    dialog.OverrideBox()->click();
    EXPECT_TRUE(dialog.Extensions()->isEnabled());
    // An empty list with the box ticked is the input that gets refused; with the box clear the
    // text would not be in force.
    dialog.Extensions()->setText("");
    dialog.accept();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "the dialog stays open";
    dialog.Extensions()->setText(".s18;.asm");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Record gives the edited result, which this test inspects without writing it to the tool
    // chain.
    EXPECT_TRUE(dialog.Record().overridden);
    EXPECT_EQ(dialog.Record().overrideExtensions, ".s18;.asm");

    // Clearing the box keeps the text for later.
    PgExtensionOverrideDialog off(dialog.Record());
    EXPECT_EQ(off.Extensions()->text(), ".s18;.asm");
    // The record came in with its override on, so one click turns it off.
    off.OverrideBox()->click();
    off.accept();
    EXPECT_FALSE(off.Record().overridden);
    EXPECT_EQ(off.Record().overrideExtensions, ".s18;.asm");
}

// Edits the assembler's override through the three dialogs, as the user does.
void EditAssembler(PgSelectToolchainDialog& dialog, const std::string& extensions)
{
    // Edit and EditSelected each block in a modal dialog, so the step for the next dialog is
    // queued before the call that opens it. The order is: this callback finds the overview, queues
    // the inner one, EditSelected opens the override dialog, the inner callback accepts it, and
    // control returns here to accept the overview.
    QTimer::singleShot(0, [extensions] {
        auto* overview = qobject_cast<PgExtensionOverviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(overview, nullptr);
        for (int i = 0; i < overview->List()->topLevelItemCount(); ++i) {
            // Row i of the list and element i of Records describe the same tool.
            if (overview->Records()[size_t(i)].toolName == "QUILLA")
                overview->List()->setCurrentItem(overview->List()->topLevelItem(i));
        }
        QTimer::singleShot(0, [extensions] {
            auto* edit = qobject_cast<PgExtensionOverrideDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(edit, nullptr);
            // A click toggles the box, so it is skipped when the override is already on.
            if (!edit->OverrideBox()->isChecked())
                edit->OverrideBox()->click();
            edit->Extensions()->setText(QString::fromStdString(extensions));
            edit->accept();
        });
        overview->EditSelected();
        overview->accept();
    });
    // Returns once both nested dialogs have been closed by the callbacks.
    dialog.Edit();
}

TEST_F(ExtensionDialogs, AnAssemblerOverrideIsWhatBenchbuildAssembles)
{
    e2e::Folder folder("optext");
    folder.Write("main.s18",
                 "        NAME    main\n        PUBLIC  main\n        RSEG    CODE\nmain:   RET\n        END\n");
    // The same kind of assembler source under an extension the assembler does not take by default,
    // so only an override can get it assembled.
    folder.Write("helper.src",
                 "        NAME    helper\n        PUBLIC  helper\n        RSEG    CODE\nhelper: RET\n        END\n");
    {
        // The project lives in its own block and is saved there, because benchbuild reads app.ztp
        // from disk.
        PmProject project;
        project.SetFilePath(platform::ToStoredPath(folder.Path("app.ztp")));
        project.AddConfig("Release", "SAM8", 1, nullptr);
        project.InsertMemberFile(project.RootNode(), platform::ToStoredPath(folder.Path("main.s18")));
        project.InsertMemberFile(project.RootNode(), platform::ToStoredPath(folder.Path("helper.src")));
        ASSERT_TRUE(project.Save(nullptr));
    }
    const auto assembles = [&] {
        // A separate process sees none of this one's unsaved state, so the log shows what was
        // really stored.
        const e2e::RunResult run = e2e::Run(
            {.argv = {e2e::DistDir() + "/common/bin/benchbuild", "app.ztp", "-build", "Release", "-log", "all"},
             .dir = folder.Dir()});
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            // Both names must stand on the same line: the file mentioned elsewhere in the log does
            // not prove that the assembler was run on it.
            if (line.find("quilla") != std::string::npos && line.find("helper.src") != std::string::npos)
                return true;
        }
        return false;
    };
    // The baseline: without it, the final check could pass with no help from the override.
    EXPECT_FALSE(assembles());

    {
        PgSelectToolchainDialog dialog;
        ASSERT_GT(dialog.List()->count(), 0);
        int sam8 = -1;
        for (int i = 0; i < dialog.List()->count(); ++i) {
            // Matched by prefix, since the entry may carry the trailing mark for an override.
            if (dialog.List()->item(i)->text().startsWith(QString::fromStdString(Sam8().DisplayName())))
                sam8 = i;
        }
        ASSERT_GE(sam8, 0);
        dialog.List()->setCurrentRow(sam8);
        EditAssembler(dialog, ".s18;.src");
        EXPECT_TRUE(dialog.List()->item(sam8)->text().endsWith(" *")) << "marked before the dialog's OK";
        // The inner dialogs were accepted, yet their edits are held by this outer dialog, so
        // rejecting it drops them.
        dialog.reject();
    }
    EXPECT_FALSE(Assembler(Sam8()).overridden) << "Cancel writes nothing";

    // The same edit again in a fresh dialog, this time ended with OK.
    PgSelectToolchainDialog dialog;
    for (int i = 0; i < dialog.List()->count(); ++i) {
        if (dialog.List()->item(i)->text().startsWith(QString::fromStdString(Sam8().DisplayName())))
            dialog.List()->setCurrentRow(i);
    }
    EditAssembler(dialog, ".s18;.src");
    dialog.accept();
    EXPECT_TRUE(Assembler(Sam8()).overridden);
    EXPECT_EQ(Assembler(Sam8()).overrideExtensions, ".s18;.src");
    // The project was not saved again, so the change in the build comes from the tool chain's
    // override and not from app.ztp.
    EXPECT_TRUE(assembles());
}

}  // namespace
