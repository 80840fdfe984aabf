// The file viewer dialogs, offscreen, over an association list: the choice a viewer text
// gives, refused extensions, the browse button's quoted path, and add, edit and remove on the
// store itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include "ide/projectmanager/options/COHValueHolder.h"
#include "ide/projectmanager/options/PgViewerDialogs.h"

namespace {

// An association list in the form of the project manager's store.
struct Associations {
    // A row's position is its index in the store. The tests read this vector directly to see what
    // the dialog has written.
    std::vector<std::pair<std::string, std::string>> rows;
    size_t Count() const { return rows.size(); }
    void Get(size_t i, std::string& extensions, std::string& viewer) const
    {
        // An index past the end leaves both output strings as the caller passed them.
        if (i < rows.size())
            std::tie(extensions, viewer) = rows[i];
    }
    void Set(size_t i, const std::string& extensions, const std::string& viewer)
    {
        if (i < rows.size())
            rows[i] = {extensions, viewer};
    }
    void Add(const std::string& extensions, const std::string& viewer) { rows.emplace_back(extensions, viewer); }
    void Remove(size_t i)
    {
        // Erasing shifts the later rows down by one, so an index held for a later row is out of
        // date afterwards.
        if (i < rows.size())
            rows.erase(rows.begin() + long(i));
    }
};

class ViewerDialogs : public ::testing::Test {
protected:
    ViewerDialogs()
    {
        // Collects message texts instead of showing them. The hook captures this fixture, so the
        // destructor has to reset it before messages_ goes away.
        COHHooks().message = [this](QWidget*, const std::string& text) { messages_.push_back(text); };
    }
    ~ViewerDialogs() override { COHResetHooks(); }
    std::vector<std::string> messages_;
};

TEST_F(ViewerDialogs, TheViewerTextGivesTheChoice)
{
    // The match is case-sensitive: "explorer default" differs from the fixed text in case alone
    // and therefore counts as a command, choice 2.
    const std::pair<std::string, int> cases[] = {
        {"Built-in Editor", 0}, {"Explorer Default", 1}, {"explorer default", 2}, {"xdg-open $FILE_PATH$", 2}};
    for (const auto& [viewer, choice] : cases) {
        PgViewerExtEditDlg dialog;
        dialog.SetAssociation(".txt", viewer);
        EXPECT_EQ(dialog.Choice(), choice) << viewer;
        EXPECT_TRUE(dialog.ChoiceButton(choice)->isChecked()) << viewer;
        EXPECT_EQ(dialog.CommandEdit()->isEnabled(), choice == 2) << viewer;
        // For the two fixed choices the command field stays empty, so the fixed text does not turn
        // up as a command.
        EXPECT_EQ(dialog.CommandEdit()->text().toStdString(), choice == 2 ? viewer : "") << viewer;
    }
}

TEST_F(ViewerDialogs, BlankExtensionsAreRefusedAndLeadingBlanksKept)
{
    PgViewerExtEditDlg dialog;
    dialog.ExtensionsEdit()->setText("   ");
    dialog.accept();
    EXPECT_EQ(messages_.size(), 1u);
    // A QDialog starts with the result Rejected, so this shows that accept() returned without
    // closing the dialog as accepted.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.ExtensionsEdit()->setText("  .lst");
    dialog.ChoiceButton(2)->click();
    EXPECT_TRUE(dialog.BrowseButton()->isEnabled());
    // Returning the open flag makes the fake dialog succeed just when the button asks for an
    // existing file; a save request would count as cancelled.
    COHHooks().fileDialog = [](QWidget*, bool open, const std::string&, const std::string&, const std::string&,
                               std::string& chosen) {
        chosen = "/usr/bin/my viewer";
        return open;
    };
    dialog.BrowseButton()->click();
    // The path holds a blank, so it has to arrive in quotes, and the trailing blank separates it
    // from whatever is typed next.
    EXPECT_EQ(dialog.CommandEdit()->text(), "\"/usr/bin/my viewer\" ");
    dialog.accept();
    std::string extensions, viewer;
    dialog.GetAssociation(extensions, viewer);
    EXPECT_EQ(extensions, "  .lst");
    EXPECT_EQ(viewer, "\"/usr/bin/my viewer\" ");
    dialog.ChoiceButton(0)->click();
    EXPECT_FALSE(dialog.CommandEdit()->isEnabled());
    EXPECT_FALSE(dialog.BrowseButton()->isEnabled());
}

// Answers the next edit dialog with the given texts (or cancels it).
void Answer(const QString& extensions, int choice, const QString& command, bool ok = true)
{
    // The zero timer fires once an event loop runs, which is inside the modal dialog, so Answer
    // must be called before OnAdd or OnEdit. The texts are captured by copy because the parameters
    // are gone by then.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<PgViewerExtEditDlg*>(QApplication::activeModalWidget());
        // A fatal failure here leaves the lambda, not the test that queued it.
        ASSERT_NE(dialog, nullptr);
        dialog->ExtensionsEdit()->setText(extensions);
        // Clicked before the command is set, so the given text replaces whatever the click did to
        // the field.
        dialog->ChoiceButton(choice)->click();
        dialog->CommandEdit()->setText(command);
        ok ? dialog->accept() : dialog->reject();
    });
}

TEST_F(ViewerDialogs, TheOverviewAddsEditsAndRemovesOnTheStore)
{
    Associations associations;
    PgViewerStoreOf<Associations> store(associations);
    // Refers to the vector itself, so it stays valid while rows are added and removed.
    auto& rows = associations.rows;
    PgViewerExtOverviewDlg dialog;
    dialog.SetStore(&store, "SAM8");
    EXPECT_TRUE(dialog.windowTitle().endsWith("  [SAM8]"));
    EXPECT_FALSE(dialog.EditButton()->isEnabled());
    EXPECT_FALSE(dialog.RemoveButton()->isEnabled());

    Answer(".map", 2, "less");
    dialog.OnAdd();
    Answer(".lst", 1, "");
    dialog.OnAdd();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{".map", "less"}));
    EXPECT_EQ(rows[1].second, "Explorer Default");
    EXPECT_EQ(dialog.List()->currentItem()->text(0), ".lst") << "the added row is selected";
    Answer(".x", 2, "", true);
    dialog.OnAdd();
    EXPECT_EQ(rows.size(), 2u) << "an empty command is not stored";

    // Adding left a row selected, so the selection has to be cleared to reach the case without
    // one.
    dialog.List()->setCurrentItem(nullptr);
    Answer(".map;.m", 0, "");
    dialog.OnEdit();
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{".map;.m", "Built-in Editor"})) << "no mark edits row 0";
    dialog.List()->setCurrentItem(dialog.List()->topLevelItem(1));
    // With ok false the dialog is filled in and then rejected, so ".changed" must not reach the
    // store.
    Answer(".changed", 0, "", false);
    dialog.OnEdit();
    EXPECT_EQ(rows[1].first, ".lst") << "cancelled";

    // Row 1 is still current after the cancelled edit. The second OnRemove relies on the selection
    // having moved to the remaining row.
    dialog.OnRemove();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(dialog.List()->currentItem()->text(0), ".map;.m") << "the last row moves up";
    dialog.OnRemove();
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(dialog.EditButton()->isEnabled());
    EXPECT_FALSE(dialog.RemoveButton()->isEnabled());
}

}  // namespace
