// The editor's fonts and colours in the storage, and its option pages driven through their
// controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <cstdlib>
#include <fstream>

#include "ide/editor/EdDialogs.h"
#include "ide/editor/EdOptionPages.h"
#include "ide/editor/EdPrompt.h"
#include "common/resources/ResString.h"
#include "ide/editor/EdResources.h"
#include "ide/editor/core/EdEditorFontInfo.h"
#include "ide/editor/core/EdEditorSettings.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/IfMessageBox.h"

namespace {

// Gives each test default editor settings and a temporary directory of its own. While a test runs,
// a prompt is answered with OK and its text is appended to asked, so a test can check which
// message came up without a window opening.
struct Pages : ::testing::Test {
    Pages()
    {
        EdGetEditorSettings().SetDefaults();
        char name[] = "/tmp/edpagesXXXXXX";
        dir = ::mkdtemp(name);
        // This handler captures the fixture, so the destructor has to put one without a capture in
        // its place before the fixture is gone.
        EdPrompt::SetAsk([this](const std::string& text, uint32_t) -> int {
            asked.push_back(text);
            return IF_IDOK;
        });
    }
    ~Pages() override
    {
        EdPrompt::SetAsk([](const std::string&, uint32_t) -> int { return IF_IDOK; });
        EdDialogRunner::Set({});
        EdGetEditorSettings().SetDefaults();
        std::system(("rm -rf " + dir).c_str());
    }
    std::string dir;
    std::vector<std::string> asked;
};

TEST_F(Pages, FontsAndColoursGoToTheStorageAndComeBack)
{
    IfPersistentStorage storage("FontsTest", (dir + "/fonts.ini").c_str());
    // Nothing stored: the defaults.
    EdEditorFontInfo read;
    // Load reports false when the storage holds nothing and leaves the object at its defaults,
    // which the next check compares as a whole.
    EXPECT_FALSE(read.Load(storage));
    EXPECT_EQ(read, EdEditorFontInfo());
    EXPECT_EQ(read.Style(9).italic, 255);
    // Colours keep red in the lowest byte: 0x0000FF is the red chosen in the colour page test, so
    // 0xFF0000 further down is blue and 0x009600 is a green.
    EXPECT_EQ(read.Style(5).colour, 0x009600u);
    EdEditorFontInfo changed;
    EdLogFont font;
    font.face = "DejaVu Sans Mono";
    font.height = -15;
    changed.SetBaseFont(font);
    changed.SetLook(3, 700, 255);
    changed.SetColour(4, 0x123456, false);
    changed.SetBackground(0x101010, false);
    changed.Store(storage);
    // The object that failed to load above is used again, so this also shows that a successful
    // load replaces the defaults it held.
    ASSERT_TRUE(read.Load(storage));
    EXPECT_EQ(read, changed);
    // A Japanese user interface keeps keys of its own for three styles.
    EdEditorFontInfo japanese(true);
    EXPECT_EQ(japanese.StyleKey(9), "Font9_JPN");
    EXPECT_EQ(japanese.StyleKey(8), "Font8");
    // The same style is italic (255) by default in the other interface, so the Japanese one
    // differs in its defaults as well as in its key.
    EXPECT_EQ(japanese.Style(9).italic, 0);
    // The earlier layout: the styles inside "Fonts", converted and written back.
    IfPersistentStorage old("OldTest", (dir + "/old.ini").c_str());
    {
        // The order of the values is the format. The base font comes first, starting with its
        // height, then two groups of four whose third value is the italic flag and whose fourth is
        // the colour. The block ends the stream before the storage is loaded.
        IfPerOStream out(old, "scribepad", "Fonts");
        out << -13 << 400 << 3 << 2 << 1 << 49 << std::string("Courier New") << 2;
        out << 0 << 700 << 0 << 0x0000FFu;
        out << 0 << 400 << 255 << 0x00FF00u;
    }
    EdEditorFontInfo converted;
    ASSERT_TRUE(converted.Load(old));
    EXPECT_EQ(converted.BaseFont().height, -13);
    EXPECT_EQ(converted.Style(0).colour, 0x0000FFu);
    EXPECT_FALSE(converted.Style(0).automatic);
    EXPECT_EQ(converted.Style(1).italic, 255);
    EdEditorFontInfo again;
    // Loading the same storage a second time must give what the conversion gave, so nothing may be
    // lost between the two layouts.
    ASSERT_TRUE(again.Load(old));
    EXPECT_EQ(again, converted);
    // Automatic colours follow the system's.
    EdEditorFontInfo automatic;
    // The first colour goes to automatic text, the second to the automatic background. Style 3
    // keeps its own 0xFF0000 and does not become 0x111111.
    automatic.RefreshSystemColours(0x111111, 0xEEEEEE);
    EXPECT_EQ(automatic.Style(0).colour, 0x111111u);
    EXPECT_EQ(automatic.Style(3).colour, 0xFF0000u);
    EXPECT_EQ(automatic.Background(), 0xEEEEEEu);
}

TEST_F(Pages, TheSetupPageEnablesItsControlsAndStoresOnOk)
{
    EdEditorSetupPage page;
    EXPECT_EQ(page.Control<QSpinBox>(1567)->minimum(), 1);
    EXPECT_EQ(page.Control<QSpinBox>(1567)->maximum(), 100);
    EXPECT_EQ(page.Control<QSpinBox>(1708)->maximum(), 1000);
    // The margin column only while the margin is shown at a column.
    EXPECT_TRUE(page.Control<QWidget>(1708)->isEnabled());
    page.Control<QRadioButton>(1706)->setChecked(true);
    EXPECT_FALSE(page.Control<QWidget>(1708)->isEnabled());
    // Switching 1705 off reaches one level higher than the choice before it: now the radio button
    // 1706 is disabled too, though it stays checked.
    page.Control<QCheckBox>(1705)->setChecked(false);
    EXPECT_FALSE(page.Control<QWidget>(1706)->isEnabled());
    page.Control<QCheckBox>(1570)->setChecked(false);
    EXPECT_FALSE(page.Control<QWidget>(1598)->isEnabled());
    page.Control<QCheckBox>(1570)->setChecked(true);
    // The indentation dialog's amounts are kept on OK.
    EdDialogRunner::Set([](QDialog& d) {
        // The cast holds because the indentation dialog is the one opened while this runner is
        // set. The runner takes the place of the user: it fills field 0 and accepts, and the 4
        // arrives in BraceIndent after OnOK.
        static_cast<EdConfigureIndentDlg&>(d).SetField(0, "4");
        return static_cast<int>(QDialog::Accepted);
    });
    page.ConfigureIndent();
    page.Control<QSpinBox>(1566)->setValue(4);
    page.Control<QCheckBox>(1571)->setChecked(true);
    page.Control<QComboBox>(1587)->setCurrentIndex(2);
    int notified = 0;
    // The handler exists before OnOK runs and counts into the local variable. The test expects
    // exactly one call although several settings change, so the page has to announce them
    // together.
    struct Listener : EdEditorSettings::SettingsChangedEvent::Handler {
        int& count;
        explicit Listener(int& c) : count(c) {}
        void HandleEvent(const EdEditorSettings::SettingsChanged&) override { ++count; }
    } listener(notified);
    page.OnOK();
    const EdEditorSettings& s = EdGetEditorSettings();
    EXPECT_EQ(s.Get(EdEditorSettings::BraceIndent), 4);
    EXPECT_EQ(s.Get(EdEditorSettings::TabSize), 4);
    EXPECT_EQ(s.Get(EdEditorSettings::ShowLineNumbers), 1);
    EXPECT_EQ(s.Get(EdEditorSettings::LineBreakUsage), 2);
    // The printer margin chosen with 1706 is stored even though the margin itself was then
    // switched off, so the choice survives until the margin is shown again.
    EXPECT_EQ(s.Get(EdEditorSettings::UsePrinterMargin), 1);
    EXPECT_EQ(s.Get(EdEditorSettings::ShowRightMargin), 0);
    EXPECT_EQ(notified, 1);
}

TEST_F(Pages, TheFilePageRefusesAnUnnamedOrMissingFile)
{
    // The settings are made before the page is constructed, because the page fills its controls
    // from them.
    EdGetEditorSettings().Set(EdEditorSettings::UseCodeTemplates, 1);
    EdGetEditorSettings().Set(EdEditorSettings::CodeTemplateFile, "");
    EdFileSetupPage page;
    EXPECT_FALSE(page.Control<QWidget>(1583)->isEnabled());
    EXPECT_TRUE(page.Control<QWidget>(1589)->isEnabled());
    EXPECT_FALSE(page.Validate());
    EXPECT_EQ(asked.back(), ResString(EdRes::kStrNoTemplateFile));
    page.Control<QLineEdit>(1589)->setText(QString::fromStdString(dir + "/none.txt"));
    EXPECT_FALSE(page.Validate());
    EXPECT_EQ(asked.back(), ResString(EdRes::kStrTemplateFileMissing));
    // The stream is a temporary, destroyed at the end of the statement, so the file is written and
    // closed before Validate looks for it.
    std::ofstream(dir + "/t.txt") << "#TEMPLATE a\nb\n";
    page.Control<QLineEdit>(1589)->setText(QString::fromStdString(dir + "/t.txt"));
    EXPECT_TRUE(page.Validate());
    page.OnOK();
    EXPECT_EQ(EdGetEditorSettings().Get(EdEditorSettings::CodeTemplateFile), dir + "/t.txt");
}

TEST_F(Pages, TheColourPageWorksOnACopyUntilOk)
{
    // The font info is global. It is set to defaults here and again at the end, so the result does
    // not depend on the order of the tests.
    EdGetFontInfo() = EdEditorFontInfo();
    EdColorsFontsPage page;
    EXPECT_FALSE(page.Control<QWidget>(1560)->isEnabled());
    page.SelectStyle(1);
    EXPECT_TRUE(page.Control<QWidget>(1560)->isEnabled());
    EXPECT_EQ(page.Control<QComboBox>(1560)->currentIndex(), 1);  // bold
    // Look 1 was bold; look 2 is italic at normal weight, so italic becomes 255 and the weight
    // goes to 400.
    page.SetLook(2);
    EXPECT_EQ(page.Copy().Style(1).italic, 255);
    EXPECT_EQ(page.Copy().Style(1).weight, 400);
    // The number is the menu command of a colour, and the flag tells the background (true) from
    // the text (false). Picking a fixed colour also ends the style's automatic colour.
    page.ChooseColour(33293, false);  // red
    EXPECT_EQ(page.Copy().Style(1).colour, 0x0000FFu);
    EXPECT_FALSE(page.Copy().Style(1).automatic);
    page.ChooseColour(33300, true);  // automatic background
    EXPECT_TRUE(page.Copy().AutoBackground());
    EXPECT_EQ(EdGetFontInfo().Style(1).italic, 0);  // not yet
    EXPECT_NE(page.FontText().find("Courier New"), std::string::npos);
    // The menu checks the current colour.
    EdColorMenu menu(0x0000FF, false, false);
    // The count is needed because the loop's checks would also pass if no action were checked at
    // all.
    int checked = 0;
    for (QAction* action : menu.actions())
        if (action->isChecked()) {
            ++checked;
            EXPECT_EQ(action->data().toUInt(), 33293u);
            EXPECT_TRUE(action->text().endsWith(" *"));
        }
    EXPECT_EQ(checked, 1);
    page.OnOK();
    EXPECT_EQ(EdGetFontInfo().Style(1).italic, 255);
    EdGetFontInfo() = EdEditorFontInfo();
}

TEST(EdJapaneseFace, TheUsualFacesFirstThenTheFirstReported)
{
    const std::wstring gothic = L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
    struct Case {
        std::vector<std::wstring> installed;
        std::wstring face;
    };
    // In order: a preferred face wins wherever it stands in the list; MS Mincho wins over an MS
    // PMincho listed before it; without a preferred face the first one reported is taken; no faces
    // give an empty name; and a name of 32 characters is not taken.
    const Case cases[] = {
        {{L"Noto Sans CJK JP", L"MS Mincho", gothic}, gothic},
        {{L"Noto Sans CJK JP", L"MS PMincho", L"MS Mincho"}, L"MS Mincho"},
        {{L"Noto Sans CJK JP", L"IPAGothic"}, L"Noto Sans CJK JP"},
        {{}, L""},
        {{std::wstring(32, L'x')}, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EdChooseJapaneseFace(c.installed), c.face);
    // The face is static and reaches every Japanese font info made afterwards, while others keep
    // Courier New. This test has no fixture to restore it, so the last line sets it back.
    EdEditorFontInfo::SetJapaneseFace("IPAGothic");
    EXPECT_EQ(EdEditorFontInfo(true).BaseFont().face, "IPAGothic");
    EXPECT_EQ(EdEditorFontInfo(true).BaseFont().charSet, 128);
    EXPECT_EQ(EdEditorFontInfo(false).BaseFont().face, "Courier New");
    EdEditorFontInfo::SetJapaneseFace("");
}

}  // namespace
