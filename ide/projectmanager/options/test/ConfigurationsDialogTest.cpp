// The configurations dialogs over a project of the SAM8 tool chain, offscreen: a new
// configuration based on Release takes the release flavour, names with forbidden characters
// and existing names are refused (a difference in letter case is not one), Remove is disabled
// for the last configuration and refused for the current one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/options/COHValueHolder.h"
#include "ide/projectmanager/options/PgConfigurationsDlg.h"
#include "ide/projectmanager/options/test/OptionsTestSupport.h"
#include "platform/Paths.h"

namespace {

// The tests build a project with Debug and Release in a temporary folder and work the dialogs
// through their widgets and slots. The message and question hooks are replaced by recorders, so a
// refusal is read from messages_ and the answer to a question is set beforehand in answer_. What a
// dialog did is then checked on the dialog itself and, through this helper, on the project's list
// of names in its own order.
std::vector<std::string> Names(PmProject& project)
{
    std::vector<PmConfiguration*> configurations;
    project.GetConfigs(&configurations);
    std::vector<std::string> names;
    for (PmConfiguration* configuration : configurations)
        names.push_back(configuration->Name());
    return names;
}

class Configurations : public ::testing::Test {
protected:
    // AddConfig takes the flavour as a number: 0 for Debug and 1 for Release here. Both returned
    // pointers are kept so that a test can pass one as the proposed or current configuration.
    Configurations()
    {
        project_.SetFilePath(platform::ToStoredPath(folder_.Path("app.ztp")));
        debug_ = project_.AddConfig("Debug", "SAM8", 0, nullptr);
        release_ = project_.AddConfig("Release", "SAM8", 1, nullptr);
        // Both hooks capture this fixture, so they must not stay installed after it is destroyed;
        // the destructor resets them.
        COHHooks().message = [this](QWidget*, const std::string& text) { messages_.push_back(text); };
        COHHooks().question = [this](QWidget*, const std::string& text) {
            questions_.push_back(text);
            return answer_;
        };
    }
    ~Configurations() override { COHResetHooks(); }

    // Declared before project_, so the folder is destroyed after the project whose file path lies
    // in it.
    e2e::Folder folder_{"optcfg"};
    PmProject project_;
    PmConfiguration* debug_;
    PmConfiguration* release_;
    std::vector<std::string> messages_;
    std::vector<std::string> questions_;
    // The reply given to the next question; a test sets it to false to decline.
    bool answer_ = true;
};

TEST_F(Configurations, ANewConfigurationBasedOnReleaseTakesTheReleaseFlavour)
{
    PgNewConfigurationDlg dialog(&project_, debug_);
    EXPECT_EQ(dialog.BasedOn()->currentText(), "Debug");
    EXPECT_TRUE(dialog.DebugFlavour()->isChecked());
    EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "no name yet";
    // Index 0 stands for no base, so Debug is at 1 and Release at 2.
    ASSERT_EQ(dialog.BasedOn()->count(), 3);
    // Choosing another base must carry the flavour buttons along without a click on them.
    dialog.BasedOn()->setCurrentIndex(2);
    EXPECT_EQ(dialog.BasedOn()->currentText(), "Release");
    EXPECT_TRUE(dialog.ReleaseFlavour()->isChecked());
    EXPECT_FALSE(dialog.DebugFlavour()->isChecked());
    dialog.NameEdit()->setText("Profile");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.show();
    Screenshot(dialog, "config");
    dialog.accept();
    ASSERT_NE(dialog.Created(), nullptr);
    EXPECT_EQ(dialog.Created()->Name(), "Profile");
    EXPECT_EQ(dialog.Created()->FactorySettingsFlavor(), PmConfiguration::kReleaseFactorySettings);
    // The new configuration is appended, so the exact order is compared too.
    EXPECT_EQ(Names(project_), (std::vector<std::string>{"Debug", "Release", "Profile"}));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(Configurations, NamesWithForbiddenCharactersOrTakenAreRefused)
{
    // Eight names hold a forbidden character and the ninth is already taken, which gives the nine
    // messages expected below.
    for (const char* name : {"a:b", "a/b", "a\\b", "x?", "\"q\"", "<", ">", "a|b", "Debug"}) {
        PgNewConfigurationDlg dialog(&project_, nullptr);
        dialog.NameEdit()->setText(name);
        // Calling accept directly reaches the name check whether or not the OK button is enabled.
        dialog.accept();
        EXPECT_EQ(dialog.Created(), nullptr) << name;
        // A dialog that was not finished has the result 0, which equals Rejected, so this shows
        // that accept did not close it.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << name << ": the dialog stays open";
    }
    EXPECT_EQ(messages_.size(), 9u);
    EXPECT_EQ(Names(project_).size(), 2u);
    PgNewConfigurationDlg dialog(&project_, nullptr);
    EXPECT_EQ(dialog.BasedOn()->currentIndex(), 0) << "no base without a proposal";
    dialog.NameEdit()->setText("debug");
    dialog.accept();
    ASSERT_NE(dialog.Created(), nullptr) << "a difference in letter case is another name";
    // With no base chosen, the debug flavour is the default.
    EXPECT_EQ(dialog.Created()->FactorySettingsFlavor(), PmConfiguration::kDebugFactorySettings);
}

TEST_F(Configurations, RemoveKeepsOneAndNeverTheCurrent)
{
    PgConfigurationsDlg dialog(&project_, debug_);
    ASSERT_EQ(dialog.List()->count(), 2);
    EXPECT_EQ(dialog.List()->currentItem()->text(), "Debug");
    // The button depends on the number of configurations and not on which one is selected; the
    // current one is refused when the removal is tried.
    EXPECT_TRUE(dialog.RemoveButton()->isEnabled());
    dialog.OnRemove();
    ASSERT_EQ(messages_.size(), 1u) << "the current configuration";
    // The refusal comes before the question, so nothing is asked about the current configuration.
    EXPECT_TRUE(questions_.empty());
    dialog.List()->setCurrentRow(1);
    // First declined, then agreed to: the same call must leave both entries and afterwards remove
    // Release.
    answer_ = false;
    dialog.OnRemove();
    EXPECT_EQ(questions_.size(), 1u);
    EXPECT_EQ(dialog.List()->count(), 2);
    answer_ = true;
    dialog.OnRemove();
    EXPECT_EQ(Names(project_), std::vector<std::string>{"Debug"});
    ASSERT_EQ(dialog.List()->count(), 1);
    EXPECT_EQ(dialog.List()->currentRow(), 0) << "the removed last entry's place moves up";
    EXPECT_FALSE(dialog.RemoveButton()->isEnabled()) << "the last configuration stays";

    // New from the list: the new entry is selected; OK answers it.
    QTimer::singleShot(0, [] {
        // The callback is queued before OnNew because OnNew blocks in the modal dialog; it runs
        // inside that dialog's event loop, where the dialog is the active modal widget.
        auto* added = qobject_cast<PgNewConfigurationDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(added, nullptr);
        added->NameEdit()->setText("Test");
        added->accept();
    });
    dialog.OnNew();
    EXPECT_EQ(dialog.List()->currentItem()->text(), "Test");
    // Two configurations exist again, so removal is offered once more.
    EXPECT_TRUE(dialog.RemoveButton()->isEnabled());
    dialog.accept();
    ASSERT_NE(dialog.Result(), nullptr);
    // The result is the selected entry, no longer the debug_ passed in at the start.
    EXPECT_EQ(dialog.Result()->Name(), "Test");
}

}  // namespace
