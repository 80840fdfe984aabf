// The value holders of every option kind on pages built from dialog templates, offscreen: what
// ToDialog shows and enables, what a control's use takes into the working copy (and announces),
// what Validate refuses, and the buttons of the browse, handler and menu kinds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "common/resources/ResDialog.h"
#include "ide/projectmanager/engine/options/COHButtonKinds.h"
#include "ide/projectmanager/engine/options/COHDeclarators.h"
#include "ide/projectmanager/engine/options/COHMisraOptions.h"
#include "ide/projectmanager/options/COHDialogPage.h"
#include "ide/projectmanager/options/COHSettingsContext.h"
#include "ide/projectmanager/options/COHValueHolder.h"

namespace {

// Drives each value holder as a dialog would, but with direct calls instead of signals. A test
// builds an option from a descriptor, wraps it in a holder, calls ToDialog to fill the page,
// alters a widget and then calls OnControl or Validate. The results are read from the holder's
// working copy, from the widgets and from the list of announcements in Set. Message boxes, file
// dialogs and menus are replaced through COHHooks, so nothing waits for a user. The application
// object created here has to exist before the first widget, and the last test exercises the
// property sheet that carries the pages.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 3;
        static char name[] = "planoptions_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};
// Registration happens during static initialisation, before the tests run, and googletest takes
// ownership of the environment, so it must not be deleted here.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using K = ResControlKind;
using namespace COHConf;

// The option declarations in the tests refer to these controls by id, so renumbering one means
// changing the id lists too. The four numbers after the text are x, y, width and height in dialog
// units.
constexpr ResDialogControl kControls[] = {
    {100, K::Edit, "", 7, 7, 100, 12},
    {101, K::Label, "&Name:", 110, 7, 40, 8},
    {102, K::Button, "...", 150, 7, 16, 12},
    {110, K::CheckBox, "&Check", 7, 22, 60, 10},
    {120, K::RadioButton, "&One", 7, 34, 50, 10},
    {121, K::RadioButton, "&Two", 7, 46, 50, 10},
    {122, K::RadioButton, "T&hree", 7, 58, 50, 10},
    {123, K::GroupBox, "Group", 4, 30, 80, 42},
    {130, K::ComboBox, "", 7, 76, 100, 60},
    {140, K::ComboBox, "", 7, 92, 100, 60},
    {150, K::ListBox, "", 120, 34, 100, 60},
    {160, K::MultiLineEdit, "", 120, 100, 100, 40},
    {170, K::Edit, "", 7, 150, 100, 12},
    {171, K::Button, "Pick", 110, 150, 40, 12},
    {172, K::Label, "", 160, 150, 40, 8},
    {173, K::Button, "More", 110, 164, 40, 12},
};
constexpr ResDialog kDialog{"TEST-PAGE", "Test", 240, 180, kControls};

// Records what the holders announce.
class Set : public COHOptionMediator {
public:
    COHOption* GetOption(const COHOptionDescriptor*) override { return nullptr; }
    void Notify(COHOption* option) override { notified.push_back(option); }
    std::string GetProjectName() const override { return "app"; }
    // The path has backslashes although the file dialog in the browse test answers with slashes;
    // the holder has to match the two forms to find the project folder.
    std::string GetProjectPath() const override { return "\\home\\me\\app"; }
    std::string GetInputPath() const override { return {}; }
    std::string GetOutputPath() const override { return {}; }
    std::string GetOutputFile() const override { return {}; }
    std::vector<COHOption*> notified;
};

// Refuses texts that are not decimal numbers; disables its option while `enabled` is false.
class NumberBehavior : public EditDefaultBehavior {
public:
    bool IsEnabled(COHOptionMediator&) const override { return enabled; }
    bool Validate(const std::string& value, COHOptionMediator&, std::string& message) const override
    {
        // Empty text is refused as well: "257" passes, while "12x" fails at the x.
        if (!value.empty() && value.find_first_not_of("0123456789") == std::string::npos)
            return true;
        message = "The value in this field must be a decimal integer.";
        return false;
    }
    mutable bool enabled = true;
};

struct Fixture : ::testing::Test {
    Fixture()
    {
        // The hook is global and captures this fixture, so it must be gone before the fixture is;
        // the destructor resets all hooks, including those a test sets itself.
        COHHooks().message = [this](QWidget*, const std::string& text) { messages.push_back(text); };
    }
    ~Fixture() override { COHResetHooks(); }
    template <typename T>
    T* Control(int id)
    {
        // Yields null both for an unknown id and for a widget of another class, so a null check on
        // the result covers the control's kind too.
        return qobject_cast<T*>(page.Control(id));
    }
    std::unique_ptr<COHOptionValueHolder> Holder(const COHOptionDescriptor* descriptor, bool debug = false)
    {
        // The fixture owns the option and the holder refers to it. A second call destroys the
        // previous option, so an earlier holder must not be used after that.
        option.reset(descriptor->NewOption(debug));
        return COHNewValueHolder(*option, option.get());
    }

    COHDialogPage page{kDialog};
    Set set;
    std::unique_ptr<COHOption> option;
    std::vector<std::string> messages;
};

using ValueHolders = Fixture;

TEST_F(ValueHolders, PageControlsAreNamedByIdAndSizedInDialogUnits)
{
    ASSERT_NE(Control<QLineEdit>(100), nullptr);
    ASSERT_NE(Control<QCheckBox>(110), nullptr);
    ASSERT_NE(Control<QListWidget>(150), nullptr);
    ASSERT_NE(Control<QPlainTextEdit>(160), nullptr);
    EXPECT_EQ(page.findChild<QWidget*>("123")->objectName(), "123");
    // 100 units across are 25 average character widths; a control 12 high is 1.5 lines.
    EXPECT_EQ(page.Control(100)->width(), page.HorizontalPixels(100));
    // Four units are one character width and 4 * 25 = 100, so the equality holds only if the
    // conversion loses nothing to rounding.
    EXPECT_EQ(page.HorizontalPixels(4) * 25, page.HorizontalPixels(100));
    EXPECT_EQ(page.Control(100)->height(), page.VerticalPixels(12));
    EXPECT_GT(page.VerticalPixels(8), 5);
    EXPECT_EQ(page.ControlIds().size(), std::size(kControls));
}

TEST_F(ValueHolders, EditShowsTakesOverAndValidates)
{
    auto* behavior = new NumberBehavior;
    // The option is created with debug set, so the second default, "32", is the one shown and not
    // "64".
    Edit edit("Size", 0, {100, 101}, COHSwitch("-s"), "64", "32", behavior);
    auto holder = Holder(edit.Descriptor(), true);
    holder->ToDialog(page, set);
    EXPECT_EQ(Control<QLineEdit>(100)->text(), "32");
    EXPECT_TRUE(page.Control(101)->isEnabled());

    Control<QLineEdit>(100)->setText("257");
    holder->OnControl(100, page, set);
    EXPECT_EQ(static_cast<COHEditOption*>(holder->GetWorkingCopy())->ValueRef(), "257");
    ASSERT_EQ(set.notified.size(), 1u);
    // Edits stay in the working copy; the option the holder was made from still has its default.
    EXPECT_EQ(static_cast<COHEditOption*>(option.get())->ValueRef(), "32") << "the settings' option is untouched";

    // A refused text: silent in OnControl, a message and the whole text selected in Validate.
    Control<QLineEdit>(100)->setText("12x");
    holder->OnControl(100, page, set);
    EXPECT_TRUE(messages.empty());
    // The refused text does not replace the last accepted value.
    EXPECT_EQ(static_cast<COHEditOption*>(holder->GetWorkingCopy())->ValueRef(), "257");
    EXPECT_EQ(holder->Validate(page, set), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The value in this field must be a decimal integer.");
    EXPECT_EQ(Control<QLineEdit>(100)->selectedText(), "12x");

    // The same text again announces nothing.
    Control<QLineEdit>(100)->setText("257");
    // Validate reads the field again, but "257" is already in the working copy, so the count stays
    // at the one announcement made earlier.
    EXPECT_EQ(holder->Validate(page, set), 1);
    EXPECT_EQ(set.notified.size(), 1u);

    // The enabled state is worked out in ToDialog, so a change in the behavior shows only after
    // another call. The label 101 follows its field.
    behavior->enabled = false;
    holder->ToDialog(page, set);
    EXPECT_FALSE(page.Control(100)->isEnabled());
    EXPECT_FALSE(page.Control(101)->isEnabled());
    behavior->enabled = true;
    // Read-only wins over a behavior that would enable the field.
    holder->SetReadOnly(1);
    holder->ToDialog(page, set);
    EXPECT_FALSE(page.Control(100)->isEnabled());
}

TEST_F(ValueHolders, MultiLineTextsKeepTheirLineEnds)
{
    Edit edit("Lines", 0, {160}, COHSwitch("-D"), "A\r\nB", "A\r\nB");
    auto holder = Holder(edit.Descriptor());
    holder->ToDialog(page, set);
    // Qt's text widget separates lines with a bare line feed while the option stores CR LF, so the
    // holder converts in both directions; without the way back, an untouched text would count as
    // changed.
    EXPECT_EQ(Control<QPlainTextEdit>(160)->toPlainText(), "A\nB");
    Control<QPlainTextEdit>(160)->setPlainText("A\nB\nC");
    holder->OnControl(160, page, set);
    EXPECT_EQ(static_cast<COHEditOption*>(holder->GetWorkingCopy())->ValueRef(), "A\r\nB\r\nC");
}

TEST_F(ValueHolders, EditROShowsTheDisplayPartAndIgnoresItsControl)
{
    // The stored value has two parts divided by a tab, and only the part after it is shown.
    EditRO edit("Device", 0, {100}, COHSwitch(), "io.ddf\tThe device", "io.ddf\tThe device");
    auto holder = Holder(edit.Descriptor());
    holder->ToDialog(page, set);
    EXPECT_EQ(Control<QLineEdit>(100)->text(), "The device");
    Control<QLineEdit>(100)->setText("typed");
    holder->OnControl(100, page, set);
    EXPECT_TRUE(set.notified.empty());
    // Validate succeeds whatever the field contains, since the text is not taken over.
    EXPECT_EQ(holder->Validate(page, set), 1);
}

TEST_F(ValueHolders, CheckFlipsAtEveryNotification)
{
    Check check("On", 0, 110, COHSwitch("-x"), 0);
    auto holder = Holder(check.Descriptor());
    holder->ToDialog(page, set);
    EXPECT_FALSE(Control<QCheckBox>(110)->isChecked());
    Control<QCheckBox>(110)->click();
    holder->OnControl(110, page, set);
    EXPECT_EQ(static_cast<COHCheckOption*>(holder->GetWorkingCopy())->ValueRef(), 1);
    // No click precedes this second call, yet the value goes from 1 back to 0: the holder toggles
    // its copy and does not read the box. A caller must therefore pass on each click exactly once.
    holder->OnControl(110, page, set);
    EXPECT_EQ(static_cast<COHCheckOption*>(holder->GetWorkingCopy())->ValueRef(), 0);
    EXPECT_EQ(set.notified.size(), 2u);
    EXPECT_EQ(holder->Validate(page, set), 1);
}

TEST_F(ValueHolders, RadioButtonsShowTheStateAndItsAvailability)
{
    // Controls 120 to 122 stand for the states 0 to 2, and 123 is the group box, which is enabled
    // with the option as a whole. Both defaults are state 1.
    Radio radio("Pick", 0, 3, {120, 121, 122, 123}, {}, 1, 1);
    auto holder = Holder(radio.Descriptor());
    auto* working = static_cast<COHRadioOption*>(holder->GetWorkingCopy());
    // Availability belongs to the value, so it is changed in the working copy and becomes visible
    // with the next ToDialog.
    working->ValueRef().available[2] = 0;
    holder->ToDialog(page, set);
    EXPECT_TRUE(Control<QRadioButton>(121)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(120)->isChecked());
    EXPECT_FALSE(page.Control(122)->isEnabled());
    EXPECT_TRUE(page.Control(123)->isEnabled());

    Control<QRadioButton>(120)->click();
    holder->OnControl(120, page, set);
    EXPECT_EQ(working->ValueRef().current, 0);
    // Checking 120 does not release 121 by Qt's own means, so the holder has to clear the other
    // buttons in OnControl.
    EXPECT_FALSE(Control<QRadioButton>(121)->isChecked()) << "not exclusive by themselves";
    // Neither the button of the current state nor an id outside the option counts as a change, so
    // the single announcement is from the first click.
    holder->OnControl(120, page, set);
    holder->OnControl(999, page, set);
    EXPECT_EQ(set.notified.size(), 1u);

    // Read-only, the buttons show the settings' state and are all disabled.
    holder->SetReadOnly(1);
    // The working copy is at state 0 by now, but the settings' option still has state 1, so button
    // 121 is checked again.
    holder->ToDialog(page, set);
    EXPECT_TRUE(Control<QRadioButton>(121)->isChecked());
    EXPECT_FALSE(page.Control(120)->isEnabled());
    EXPECT_FALSE(page.Control(123)->isEnabled());
}

TEST_F(ValueHolders, ListFillsItsBoxOnceAndTakesTheSelection)
{
    List list("Level", 0, {130}, {{"None", 0, {}, 0, "", {}}, {"Low", 0, {}, 1, "", {}}, {"High", 0, {}, 2, "", {}}}, 2,
              2);
    auto holder = Holder(list.Descriptor());
    auto* combo = Control<QComboBox>(130);
    auto* working = static_cast<COHListOption*>(holder->GetWorkingCopy());
    holder->ToDialog(page, set);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "High");

    // Unavailable items are left out; the data of an entry is the item's position.
    working->ValueRef().available[1] = 0;
    working->ValueRef().current = 0;
    holder->ToDialog(page, set);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), "High");
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setCurrentIndex(1);
    holder->OnControl(130, page, set);
    EXPECT_EQ(working->ValueRef().current, 2u);
    EXPECT_EQ(set.notified.size(), 1u);
    // An index of -1 means nothing is selected, and the holder then keeps its value.
    combo->setCurrentIndex(-1);
    holder->OnControl(130, page, set);
    EXPECT_EQ(working->ValueRef().current, 2u);
}

TEST_F(ValueHolders, DynListShowsItsEntriesAndStoresTheEntrysValue)
{
    // The box shows the first text of an entry while the option stores the last one: the default
    // "PODLINK" selects "Emulator", and picking "Simulator" stores "MIMICDRV".
    DynList drivers("Driver", 0, {140}, {{"Simulator", {"-d", "sim"}, "MIMICDRV"}, {"Emulator", {}, "PODLINK"}},
                    "PODLINK", "PODLINK");
    auto holder = Holder(drivers.Descriptor());
    auto* combo = Control<QComboBox>(140);
    holder->ToDialog(page, set);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "Emulator");
    combo->setCurrentIndex(0);
    holder->OnControl(140, page, set);
    EXPECT_EQ(static_cast<COHDynListOption*>(holder->GetWorkingCopy())->ValueRef().value, "MIMICDRV");
    EXPECT_EQ(set.notified.size(), 1u);
}

TEST_F(ValueHolders, CheckListChecksItemsAndTakesOnlyAvailableOnes)
{
    CheckList list("Allow", 0, {150},
                   {{"Common subexpressions", 0, {}, {"--no_cse"}, 1, 1, 0, {}},
                    {"Loop unrolling", 0, {}, {"--no_unroll"}, 0, 0, 1, {}},
                    {"Inlining", 0, {}, {"--no_inline"}, 1, 1, 2, {}}});
    auto holder = Holder(list.Descriptor());
    EXPECT_EQ(holder->AttachControl(150, page), 1);
    auto* working = static_cast<COHCheckListOption*>(holder->GetWorkingCopy());
    // Item 2 is checked by default; once unavailable it is drawn unchecked and disabled, although
    // its own state in the working copy remains 1.
    working->ValueRef().available[2] = 0;
    holder->ToDialog(page, set);
    auto* box = Control<QListWidget>(150);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->item(1)->text(), "Loop unrolling");
    EXPECT_EQ(box->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(box->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(box->item(2)->checkState(), Qt::Unchecked) << "an unavailable item shows its fallback";
    EXPECT_FALSE(box->item(2)->flags() & Qt::ItemIsEnabled);

    // Both states are set from code, which works on the disabled item too. Only item 1 is a real
    // change, from 0 to 1, and the whole click gives one announcement.
    box->item(1)->setCheckState(Qt::Checked);
    box->item(2)->setCheckState(Qt::Checked);
    holder->OnControl(150, page, set);
    EXPECT_EQ(working->ValueRef().checked, (std::vector<uint8_t>{1, 1, 1}))
        << "the unavailable item keeps its own state";
    EXPECT_EQ(set.notified.size(), 1u);
    // With the box unchanged since the last call there is nothing to announce.
    holder->OnControl(150, page, set);
    EXPECT_EQ(set.notified.size(), 1u);
}

TEST_F(ValueHolders, BrowseButtonTakesTheChosenPathWithoutValidation)
{
    // The third id is the browse button. The number behavior would refuse any path, so a path that
    // arrives shows that the browse button bypasses validation.
    EditB file("Config", 0, {100, 101, 102}, COHSwitch(), "", "", 1, "xcl", 4, "Xcl Files (*.xcl) | *.xcl||",
               new NumberBehavior);
    auto holder = Holder(file.Descriptor());
    std::vector<std::string> asked;
    std::string answer = "/home/me/app/cfg/lnk.xcl";
    bool accept = false;
    COHHooks().fileDialog = [&](QWidget*, bool open, const std::string&, const std::string& extension,
                                const std::string& filter, std::string& chosen) {
        asked.push_back(std::string(open ? "open " : "save ") + extension + " " + filter);
        // The path is filled in even when the dialog is cancelled, so the holder must go by the
        // returned flag and not by the text.
        chosen = answer;
        return accept;
    };
    holder->ToDialog(page, set);
    holder->OnControl(102, page, set);
    EXPECT_TRUE(set.notified.empty()) << "a cancelled dialog changes nothing";
    accept = true;
    holder->OnControl(102, page, set);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "open xcl Xcl Files (*.xcl) | *.xcl||");
    // The chosen path lies below the project path, so that prefix becomes $PROJ_DIR$ and the rest
    // is stored with backslashes.
    EXPECT_EQ(Control<QLineEdit>(100)->text(), "$PROJ_DIR$\\cfg\\lnk.xcl");
    ASSERT_EQ(set.notified.size(), 1u);
    holder->OnControl(102, page, set);
    EXPECT_EQ(set.notified.size(), 1u) << "the same path again is no change";

    // Without a third control there is no browse button: the field is read as Edit's.
    EditB bare("Bare", 0, {100, 101}, COHSwitch(), "", "", 1, "", 0, "");
    // This replaces the fixture's option, so the first holder is not used from here on.
    auto plain = Holder(bare.Descriptor());
    Control<QLineEdit>(100)->setText("typed");
    plain->OnControl(102, page, set);
    EXPECT_EQ(static_cast<COHEditOption*>(plain->GetWorkingCopy())->ValueRef(), "typed");
}

// Appends a mark to the text.
class Marker : public buttonHandler {
public:
    void Handle(std::string& text, COHOptionMediator&) override { text += "!"; }
};

TEST_F(ValueHolders, HandlerButtonsShowOnlyWithAHandler)
{
    static Marker marker;
    // The zero leaves the second position without a control. 171 and 173 are the two buttons, and
    // the label 172 appears together with 171.
    EditButton field("Field", 0, {170, 0, 171, 172, 173}, COHSwitch(), "a", "a");
    // The descriptor is handed out as const, hence the cast. The handler has to be in place before
    // ToDialog, which decides from it whether a button is visible.
    const_cast<COHEditButtonDescriptor&>(field.Desc()).SetButtonHandler(171, &marker, 0);
    auto holder = Holder(field.Descriptor());
    // Qt reports a child as visible only while its parent is shown, so without this the visibility
    // checks below would fail.
    page.show();
    holder->ToDialog(page, set);
    EXPECT_TRUE(page.Control(171)->isVisible());
    EXPECT_TRUE(page.Control(172)->isVisible());
    EXPECT_FALSE(page.Control(173)->isVisible()) << "no handler for the second button";
    holder->OnControl(171, page, set);
    EXPECT_EQ(Control<QLineEdit>(170)->text(), "a!");
    EXPECT_EQ(set.notified.size(), 1u);
}

// A menu of two values.
class Choices : public COHEditMenuSource {
public:
    void ValueForCommand(std::string& value, unsigned command) override
    {
        // Any command other than 1 gives the second value; the commands offered by GetMenu are 1
        // and 2.
        value = command == 1 ? "a.ddf\tFirst" : "b.ddf\tSecond";
    }
    bool IsValidValue(const std::string&, COHOptionMediator&) override { return true; }
    void ReplacementValue(std::string& out, const std::string&, COHOptionMediator&) override { out.clear(); }
    void DisplayText(std::string& out, const std::string& value) override { out = value; }
    std::vector<std::pair<unsigned, std::string>> GetMenu(COHOptionMediator&) override
    {
        return {{1, "First"}, {2, "Second"}};
    }
};

TEST_F(ValueHolders, MenuButtonPicksAValue)
{
    static Choices choices;
    EditMenu field("Menu", 0, {100, 101, 102}, COHSwitch(), "", "", &choices, 1);
    auto holder = Holder(field.Descriptor());
    // Zero stands for a menu closed without a choice, which is why no entry of the menu has that
    // number.
    unsigned answer = 0;
    size_t offered = 0;
    COHHooks().menu = [&](QWidget*, const std::vector<std::pair<unsigned, std::string>>& entries) {
        offered = entries.size();
        return answer;
    };
    holder->ToDialog(page, set);
    EXPECT_FALSE(Control<QPushButton>(102)->icon().isNull());
    holder->OnControl(102, page, set);
    EXPECT_EQ(offered, 2u);
    EXPECT_TRUE(set.notified.empty());
    answer = 2;
    holder->OnControl(100, page, set);
    EXPECT_TRUE(set.notified.empty()) << "only the menu button opens the menu";
    holder->OnControl(102, page, set);
    // The field shows the part after the tab, while the working copy keeps the complete value,
    // file name included.
    EXPECT_EQ(Control<QLineEdit>(100)->text(), "Second");
    EXPECT_EQ(static_cast<COHEditOption*>(holder->GetWorkingCopy())->ValueRef(), "b.ddf\tSecond");
}

// The options a MISRA C page reads: the holder's own rule list and the edition (MISRA C:2004).
class MisraSet : public Set {
public:
    COHOption* GetOption(const COHOptionDescriptor* descriptor) override
    {
        // Options are identified by the address of their descriptor. rules must be set before the
        // holder first asks for an option, because it is dereferenced here without a check.
        if (descriptor == rules->GetDescriptor())
            return rules;
        if (descriptor == edition->GetDescriptor())
            return edition.get();
        return nullptr;
    }
    // Points at the holder's working copy and does not own it, so reads through the set see edits
    // that are not yet in the settings.
    COHOption* rules = nullptr;
    std::unique_ptr<COHOption> edition{misra::GeneralMisraVer.Descriptor()->NewOption(false)};
};

constexpr ResDialogControl kMisraControls[] = {
    {30015, K::ListBox, "", 7, 7, 200, 100},     {30011, K::Label, "Rules:", 7, 110, 40, 8},
    {30012, K::Button, "&None", 7, 120, 40, 14}, {30013, K::Button, "&Required", 50, 120, 40, 14},
    {30014, K::Button, "&All", 93, 120, 40, 14},
};
constexpr ResDialog kMisraDialog{"TEST-MISRA", "MISRA C", 240, 150, kMisraControls};

TEST_F(ValueHolders, MisraRuleListButtonsSetTheEditionsRules)
{
    COHDialogPage misraPage(kMisraDialog);
    MisraSet misraSet;
    option.reset(misra::GeneralMisraRules04.Descriptor()->NewOption(false));
    auto holder = COHNewValueHolder(*option, option.get());
    misraSet.rules = holder->GetWorkingCopy();
    // A reference into the working copy, so count() below gives the current state after each
    // button without fetching the value again.
    auto& checked = static_cast<COHCheckListOption*>(holder->GetWorkingCopy())->ValueRef().checked;
    holder->ToDialog(misraPage, misraSet);
    auto* box = qobject_cast<QListWidget*>(misraPage.Control(30015));
    ASSERT_EQ(box->count(), 141);
    const auto count = [&] { return std::count(checked.begin(), checked.end(), uint8_t(1)); };
    holder->OnControl(30014, misraPage, misraSet);
    EXPECT_EQ(count(), 141);
    EXPECT_EQ(box->item(140)->checkState(), Qt::Checked) << "the page shows the change";
    holder->OnControl(30013, misraPage, misraSet);
    // Coming from all 141 rules, this button must also clear the 21 that are not required, not
    // just add the 120.
    EXPECT_EQ(count(), 120) << "the required rules of MISRA C:2004";
    holder->OnControl(30012, misraPage, misraSet);
    EXPECT_EQ(count(), 0);
    // Each button press is announced once, however many rules it changes.
    EXPECT_EQ(misraSet.notified.size(), 3u);
    // A click in the list is a check-list click.
    box->item(0)->setCheckState(Qt::Checked);
    // The holder reads the whole list here, so a count of 1 also shows that the None button had
    // cleared the boxes on the page and not only the stored states.
    holder->OnControl(30015, misraPage, misraSet);
    EXPECT_EQ(count(), 1);
}

// Records what the sheet reports.
struct Monitor : COHSheetMonitor {
    void OnOverrideChanged(bool state) override { calls.push_back(state ? "override on" : "override off"); }
    void OnMfcChanged(bool state) override { calls.push_back(state ? "mfc on" : "mfc off"); }
    void OnMfcSymsChanged(bool state) override { calls.push_back(state ? "syms on" : "syms off"); }
    void OnFactorySettings() override { calls.push_back("factory"); }
    std::vector<std::string> calls;
};

TEST(SettingsSheet, BarsReportTheirStatesAndARefusingPageKeepsItsTab)
{
    Monitor monitor;
    COHSettingsPropertySheet sheet(&monitor);
    auto* first = new COHDialogPage(kDialog);
    auto* second = new COHDialogPage(kMisraDialog);
    sheet.AddPage(first, "First");
    sheet.AddPage(second, "Second");
    // Setting a state from code is not reported: the first entry expected in calls comes from the
    // click further down.
    sheet.SetMfc(true);
    sheet.SetMfcSyms(false);
    sheet.show();
    auto* mfc = sheet.findChild<QCheckBox*>("2940");
    auto* syms = sheet.findChild<QCheckBox*>("2939");
    ASSERT_TRUE(mfc && syms);
    EXPECT_TRUE(syms->isEnabled());
    mfc->click();
    // The second box is usable only while the first is checked, and turning the first off reports
    // no change of the second.
    EXPECT_FALSE(syms->isEnabled());
    mfc->click();
    EXPECT_TRUE(syms->isEnabled());
    syms->click();
    sheet.findChild<QCheckBox*>("2829")->click();
    sheet.findChild<QPushButton*>("2830")->click();
    EXPECT_EQ(monitor.calls, (std::vector<std::string>{"mfc off", "mfc on", "syms on", "override on", "factory"}));

    // The multi-file bars keep their room when hidden: the tabs start where they did.
    const int top = sheet.Tabs()->geometry().top();
    sheet.ShowMfc(false);
    // Qt would otherwise recompute the layout only when events are processed, and the geometry
    // read next would be the old one.
    sheet.layout()->activate();
    EXPECT_EQ(sheet.Tabs()->geometry().top(), top);

    bool leave = false;
    std::vector<int> shown;
    // The check is asked again at each attempt to change the tab and reads the local variable by
    // reference, so flipping leave below is enough to let the page go.
    sheet.SetLeaveCheck([&] { return leave; });
    sheet.SetActivated([&](int index) { shown.push_back(index); });
    sheet.Tabs()->setCurrentIndex(1);
    EXPECT_EQ(sheet.ActiveIndex(), 0) << "the page refused to be left";
    leave = true;
    sheet.Tabs()->setCurrentIndex(1);
    EXPECT_EQ(sheet.ActiveIndex(), 1);
    // The refused attempt and the return to tab 0 are not reported as activations; only the change
    // that went through is.
    EXPECT_EQ(shown, std::vector<int>{1});
}

}  // namespace
