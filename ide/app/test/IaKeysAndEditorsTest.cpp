// The accelerator manager and its store, the key bindings page's model and key capture, and
// the external editors: the editor variables, the command-line editor started for real (a
// recording script) and the DDE editor over a fake link.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"
#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/app/IaAccelManager.h"
#include "ide/app/IaApplication.h"
#include "ide/app/IaDdeConversation.h"
#include "ide/app/IaDefaultFonts.h"
#include "ide/app/IaEditorCommand.h"
#include "ide/app/IaExternalEditorSetupPage.h"
#include "ide/app/IaGenEditorInterface.h"
#include "ide/app/IaGenericEditorInterfaceObj.h"
#include "ide/app/IaKeyBindingsModel.h"
#include "ide/app/IaLanguage.h"
#include "ide/app/IaMruManager.h"
#include "ide/app/IaResources.h"
#include "ide/framework/gui/CTreePropSheet.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfGuiResources.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "platform/RegistryStore.h"

namespace {

namespace fs = std::filesystem;

// Runs once around the whole test program. SetUp prepares the process in a fixed order: a fresh
// settings directory first, then the option storage inside it, then the QApplication, and last the
// program's texts. TearDown undoes this in reverse. All tests share this one storage and
// application, so a test that depends on stored values has to delete their section first.
class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // mkdtemp replaces the X's in the array itself, so it has to be a writable array and not a
        // literal. After the next line it holds the real directory name, from which the path of
        // the settings file is built.
        static char config[] = "/tmp/idekeysXXXXXX";
        ::setenv("XDG_CONFIG_HOME", ::mkdtemp(config), 1);
        IfPersistentStorage::GetGlobalOptionStorage().SetPathName((std::string(config) + "/benchide.ini").c_str());
        // The project manager's start-up screen would wait for a user.
        IfPersistentStorage::GetGlobalOptionStorage().Store("ProjectManager", "ShowStartupScreen", 0ul);
        // QApplication keeps a reference to argc and the argv pointer for its whole life, so all
        // of these are static and outlive SetUp. The count 3 leaves out the closing null pointer.
        // The offscreen platform lets widgets be created and shown without a display.
        static int argc = 3;
        static char name[] = "benchide_keys_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        // The program's texts, as its start-up registers them.
        DbuCheckFrameworkVersion(IaRes::EnglishTexts());
        DbuInitModuleResources();
    }
    void TearDown() override
    {
        // The application goes while the directory still exists; the directory is found again
        // through the environment variable set in SetUp.
        app_.reset();
        fs::remove_all(std::getenv("XDG_CONFIG_HOME"));
    }

private:
    std::unique_ptr<QApplication> app_;
};
// Registering from an initializer makes it happen before main, and so before the tests run.
// GoogleTest takes ownership of the object and deletes it; the variable exists just to have
// something to initialize.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// Empties the four sections the key and editor tests write to, so that a test starts from defaults
// whatever ran before it. The sections for fonts ("Common") and language ("LanguageSettings") are
// not covered; the tests that use them delete them on their own.
void ClearSettings()
{
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    for (const char* section : {"Accelerators4", "CmdLineEditor", "DDEEditor", "EditorType"})
        storage.DeleteSection(section);
}

// A module of its own name, with command texts.
class FakeModule : public ResStringTable {
public:
    // The span refers to the caller's table and does not own it. Both tables passed in this
    // program are namespace constants, so they outlive the modules.
    FakeModule(const char* file, std::span<const ResStringEntry> texts) : ResStringTable(texts), file_(file) {}
    // Bindings name a module by the last part of this path: "/opt/ide/bin/build.so" appears as
    // "build.so" in the test below.
    std::optional<std::string> ModuleFileName() const override { return file_; }

private:
    std::string file_;
};

// Local command numbers of the two modules. They fit in 16 bits, which matters because a binding's
// command is written through a cast to uint16_t.
constexpr uint32_t kFind = 0xD601, kReplace = 0xD602, kBuild = 0xD610;
// A command text has two parts divided by a line feed: the description first, then the short name.
// "Builds the project\nMake" thus gives a binding with the description "Builds the project" and
// the name "Make".
constexpr ResStringEntry kEditorTexts[] = {{kFind, "Finds text\nFind"}, {kReplace, "Replaces text\nReplace"}};
constexpr ResStringEntry kBuildTexts[] = {{kBuild, "Builds the project\nMake"}};

// Registers the key tables of two modules for the length of a test. The tables are filed under the
// addresses of the members, so an object of this type must stay where it was built. Tests declare
// it before the manager and the parts, so that it is destroyed after them.
struct Modules {
    Modules()
    {
        // Ctrl+H stands here for Replace and again in the build module's table for Make. This
        // clash is what the manager test resolves with a stored binding.
        IfGuiResources::AddAccelTable(&editor, IfResourceKey(1u),
                                      {{Qt::Key_F, IfAccel::Ctrl, kFind}, {Qt::Key_H, IfAccel::Ctrl, kReplace}});
        // Table 2 is installed as secondary keys in the manager test. Find therefore has Ctrl+F as
        // a primary key and F3 and Ctrl+Shift+F as secondary ones.
        IfGuiResources::AddAccelTable(&editor, IfResourceKey(2u),
                                      {{Qt::Key_F3, 0, kFind}, {Qt::Key_F, IfAccel::Ctrl | IfAccel::Shift, kFind}});
        // Two keys for one command in one primary table: F7 comes first and becomes Make's
        // default, while Ctrl+H does not.
        IfGuiResources::AddAccelTable(&build, IfResourceKey(1u),
                                      {{Qt::Key_F7, 0, kBuild}, {Qt::Key_H, IfAccel::Ctrl, kBuild}});
        IfGuiResources::AddAccelTable(&build, IfResourceKey(3u),
                                      {{Qt::Key_B, IfAccel::Ctrl, kBuild}, {Qt::Key_M, IfAccel::Ctrl, kBuild}});
    }
    ~Modules()
    {
        IfGuiResources::RemoveModule(&editor);
        IfGuiResources::RemoveModule(&build);
    }
    FakeModule editor{"/opt/ide/bin/editor.so", kEditorTexts};
    FakeModule build{"/opt/ide/bin/build.so", kBuildTexts};
};

// Builds a key with the two flags that IaAccelKeyOf also sets, as the first test checks. Without
// them a lookup in the binding maps would miss, because the flags are part of the key.
AccelKey Key(uint16_t vk, uint8_t modifiers) { return {static_cast<uint8_t>(kFVirtKey | kFNoInvert | modifiers), vk}; }

// Reads the raw stored text and not the manager's view of it, so that tests can check the format
// itself, such as "_ 1" for a count of one.
std::string Stored(const char* key)
{
    std::string text;
    IfPersistentStorage::GetGlobalOptionStorage().Load("Accelerators4", key, text);
    return text;
}

// Checks the conversions between Qt key codes and virtual key codes, and the text made from a key.
TEST(IaAccelKeys, TextsAndKeyCodes)
{
    std::string text;
    AccelKeyText(kFControl | kFShift | kFAlt, 0x74, text);
    EXPECT_EQ(text, "Ctrl+Shift+Alt+F5");
    // AccelKeyText appends to the text it is given, so "x " stays in front. A caller that wants
    // the key alone has to pass an empty string.
    text = "x ";
    AccelKeyText(kFShift, 0x2E, text);
    EXPECT_EQ(text, "x Shift+Delete");
    // One key from each group with its own mapping (letter, digit, function key, navigation key,
    // punctuation) has to survive the way there and back.
    for (uint32_t qt : {uint32_t{Qt::Key_A}, uint32_t{Qt::Key_9}, uint32_t{Qt::Key_F12}, uint32_t{Qt::Key_PageDown},
                        uint32_t{Qt::Key_Slash}})
        EXPECT_EQ(IaVirtualKeyToQtKey(IaQtKeyToVirtualKey(qt)), qt) << qt;
    EXPECT_EQ(IaQtKeyToVirtualKey(Qt::Key_F1), 0x70);
    const AccelKey key = IaAccelKeyOf({Qt::Key_S, IfAccel::Ctrl | IfAccel::Alt, 5});
    EXPECT_EQ(key.key, 'S');
    EXPECT_EQ(key.flags, kFVirtKey | kFNoInvert | kFControl | kFAlt);
    // An AccelKey carries no command: the 5 given above is dropped on the way, and the way back
    // needs a command passed in, here 7.
    const IfAccel back = IaAccelOf(key, 7);
    EXPECT_EQ(back.key, uint32_t{Qt::Key_S});
    EXPECT_EQ(back.modifiers, IfAccel::Ctrl | IfAccel::Alt);
}

// Follows bindings through three managers in a row. The first shows a module's defaults, the
// second stores a user binding, and the third starts from that store while modules install and
// leave. Each of the first two lives in its own block, so that it is gone before the next one
// starts and the settings are the only link between them.
TEST(IaAccelManager, DefaultsUserBindingsTableAndStore)
{
    ClearSettings();
    Modules modules;
    // The user's stored binding: Ctrl+H runs Make of the build module.
    {
        IaAccelManager manager;
        // The last argument chooses the set: 1 puts the table among the primary keys, 2 among the
        // secondary ones. The part is given no manager, so one has to exist before Install is
        // called.
        IfAccelPartImpl build(&modules.build, 1u, 1);
        ASSERT_TRUE(build.Install());
        AccelBindings primary = manager.UserPrimary();
        // The count is asserted before the lookups below, because operator[] on a map would
        // quietly insert an empty binding for a missing key.
        ASSERT_EQ(primary.count(Key(0x76, 0)), 1u);
        EXPECT_EQ(primary[Key(0x76, 0)].module, "build.so");
        EXPECT_EQ(primary[Key(0x76, 0)].name, "Make");
        EXPECT_EQ(primary[Key(0x76, 0)].description, "Builds the project");
        // F7 is Make's first key; the second key for the same command is no default.
        EXPECT_EQ(manager.DefaultPrimary().count(Key('H', kFControl)), 0u);
        EXPECT_EQ(primary.count(Key('H', kFControl)), 0u);
        build.Uninstall();
    }
    {
        IaAccelManager manager;
        AccelBindings primary;
        primary[Key('H', kFControl)] = {"build.so", static_cast<uint16_t>(kBuild), "Make", "Builds the project"};
        // Replaces the whole primary set and writes it out. No module is installed at this point,
        // which shows that a binding can be stored for a module that is absent; the stored count
        // is then 1.
        manager.SetPrimaryBindings(primary);
    }
    EXPECT_EQ(Stored("nPrimary"), "_ 1");

    IaAccelManager manager;
    std::vector<IfAccelTable> tables;
    // The sink gets a complete new table at each change. The test collects them all, and
    // tables.back() is the one in force.
    manager.SetTableSink([&](const IfAccelTable& table) { tables.push_back(table); });
    IfAccelPartImpl editorPrimary(&modules.editor, 1u, 1), editorSecondary(&modules.editor, 2u, 2),
        build(&modules.build, 1u, 1);
    ASSERT_TRUE(editorPrimary.Install());
    // A second Install of the same part is refused and reports false; the part stays installed
    // from the first call.
    EXPECT_FALSE(editorPrimary.Install()) << "installed twice";
    ASSERT_TRUE(editorSecondary.Install());
    ASSERT_TRUE(build.Install());
    // The stored Ctrl+H stays Make's although the editor brings it as Replace's default.
    ASSERT_EQ(manager.UserPrimary().count(Key('H', kFControl)), 1u);
    EXPECT_EQ(manager.UserPrimary().at(Key('H', kFControl)).command, kBuild);
    // The defaults and the user's bindings are kept apart: the same key is Replace in the defaults
    // and Make for the user. That makes it possible to go back to the defaults later.
    EXPECT_EQ(manager.DefaultPrimary().at(Key('H', kFControl)).command, kReplace);
    EXPECT_EQ(manager.UserSecondary().count(Key(0x72, 0)), 1u);

    // The finished table holds program-wide dynamic ids, since two modules may use the same local
    // number. The local ids have to be translated before they can be looked for in it.
    const uint32_t find = IfModuleLocalCmd2Dynamic(&modules.editor, kFind),
                   make = IfModuleLocalCmd2Dynamic(&modules.build, kBuild);
    ASSERT_TRUE(IfIsDynamicCommandID(find));
    ASSERT_TRUE(IfIsDynamicCommandID(make));
    ASSERT_FALSE(tables.empty());
    // Searches the newest table at the time of the call, so the same lambda can be used again
    // after a module has left. The assertion above is needed because back() on an empty vector is
    // undefined.
    auto has = [&](uint32_t qt, uint32_t modifiers, uint32_t command) {
        for (const IfAccel& a : tables.back())
            if (a.key == qt && a.modifiers == modifiers && a.command == command)
                return true;
        return false;
    };
    EXPECT_TRUE(has(Qt::Key_F, IfAccel::Ctrl, find));
    EXPECT_TRUE(has(Qt::Key_F3, 0, find)) << "secondary keys are in the table";
    EXPECT_TRUE(has(Qt::Key_H, IfAccel::Ctrl, make));
    EXPECT_TRUE(has(Qt::Key_F7, 0, make));

    // Menus show primary keys only; recent files and separators never get one.
    IfMenu menu{{IfMenuItem::Popup("&Edit", {IfMenuItem::Command("&Find\tAlt+Q", find), IfMenuItem::Separator(),
                                             IfMenuItem::Command("Make", make), IfMenuItem::Command("1 a.c", 57616)})}};
    // DecorateMenu replaces whatever follows the tab: "&Find\tAlt+Q" becomes "&Find\tCtrl+F".
    // Find's secondary keys F3 and Ctrl+Shift+F are passed over.
    manager.DecorateMenu(menu);
    EXPECT_EQ(menu.items[0].items[0].text, "&Find\tCtrl+F");
    EXPECT_EQ(menu.items[0].items[1].text, "");
    const std::string makeText = menu.items[0].items[2].text;
    // Make now has two primary keys, F7 from the module's defaults and Ctrl+H from the store. The
    // test accepts either and does not fix which one the menu shows.
    EXPECT_TRUE(makeText == "Make\tF7" || makeText == "Make\tCtrl+H") << makeText;
    EXPECT_EQ(menu.items[0].items[3].text, "1 a.c");
    std::string text;
    manager.ShortcutText(IfModuleLocalCmd2Dynamic(&modules.editor, kReplace), text);
    EXPECT_EQ(text, "") << "Replace lost its only key to the stored binding";

    // A module gone: its commands leave the table, its bindings stay stored.
    build.Uninstall();
    EXPECT_FALSE(has(Qt::Key_F7, 0, make));
    // Checks just the prefix and that the count is not 0, because the exact number depends on how
    // many defaults were merged into the stored set.
    EXPECT_EQ(Stored("nPrimary").substr(0, 2), "_ ");
    EXPECT_NE(Stored("nPrimary"), "_ 0");

    // Everything removed: both counts are written as 0.
    manager.SetPrimaryBindings({});
    manager.SetSecondaryBindings({});
    EXPECT_EQ(Stored("nPrimary"), "_ 0");
    EXPECT_EQ(Stored("nSecondary"), "_ 0");
    EXPECT_TRUE(tables.back().empty());
    editorPrimary.Uninstall();
    editorSecondary.Uninstall();
}

// Feeds the manager a store with damaged entries and checks that the readable ones survive. The
// settings are written before the manager is made, so that it finds them when it starts.
TEST(IaAccelManager, StoredEntriesThatCannotBeReadAreSkipped)
{
    ClearSettings();
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    storage.Store("Accelerators4", "nPrimary", "_ 4");
    // A count far beyond the entries that exist. There are no secondary entries at all, so the
    // load has to cope with a count that nothing backs.
    storage.Store("Accelerators4", "nSecondary", "_ 99999999");
    // The fields after the underscore are flags, key code, module, command, name and description.
    // Flags 11 with key 70 are Ctrl+F, the same value as Key('F', kFControl) below.
    storage.Store("Accelerators4", "Prim0", "_ 11 70 \"\" 57600 \"New\" \"\"");
    storage.Store("Accelerators4", "Prim1", "garbage");
    // A negative key code is well formed as text but no valid key, so the entry is dropped like
    // the unreadable one before it.
    storage.Store("Accelerators4", "Prim2", "_ 11 -5 \"\" 57601 \"\" \"\"");
    storage.Store("Accelerators4", "Prim3", "_ 11 70 \"\" 57602 \"\" \"\"");
    Modules modules;
    IaAccelManager manager;
    IfAccelPartImpl part(&modules.editor, 1u, 1);
    ASSERT_TRUE(part.Install());
    ASSERT_EQ(manager.UserPrimary().count(Key('F', kFControl)), 1u);
    EXPECT_EQ(manager.UserPrimary().at(Key('F', kFControl)).command, 57600) << "the first stored entry of a key wins";
    // Of the four stored entries just Prim0 counts: Prim1 and Prim2 cannot be used and Prim3
    // repeats its key. The module brings Ctrl+F and Ctrl+H; Ctrl+F is taken, so Ctrl+H is added
    // and the size is 2.
    EXPECT_EQ(manager.UserPrimary().size(), 2u) << "the stored key and the module's Ctrl+H";
    part.Uninstall();
}

// Plays key presses into the capture object without a widget. Modifiers are tracked while they are
// held, and the last ordinary key pressed decides the combination.
TEST(IaKeyCapture, CombinationsAsTheFieldShowsThem)
{
    IaKeyCapture capture;
    AccelKey key;
    EXPECT_FALSE(capture.GetAccel(key));
    capture.KeyDown(0x11);
    capture.KeyDown('K');
    // Ctrl is still down when K is released, so pressing L gives "Ctrl + L". A user can correct a
    // wrong key without letting go of the modifier.
    capture.KeyUp('K');
    capture.KeyDown('L');
    EXPECT_EQ(capture.Text(), "Ctrl + L");
    capture.KeyDown('L');  // auto-repeat
    EXPECT_EQ(capture.Text(), "Ctrl + L");
    ASSERT_TRUE(capture.GetAccel(key));
    EXPECT_EQ(key, Key('L', kFControl));
    capture.KeyUp('L');
    capture.KeyUp(0x11);
    // Releasing the keys must not clear the field, otherwise the combination would be gone before
    // the user could assign it.
    EXPECT_EQ(capture.Text(), "Ctrl + L") << "the captured combination stays";

    IaKeyCapture shift;
    shift.KeyDown(0x10);
    EXPECT_EQ(shift.Text(), "Shift");
    // A modifier alone is shown in the field but is no accelerator yet, so GetAccel reports false
    // until an ordinary key follows.
    EXPECT_FALSE(shift.GetAccel(key));
    shift.KeyDown(0x12);
    shift.KeyDown(0x74);
    EXPECT_EQ(shift.Text(), "Shift + Alt + F5");
}

// Drives the model of the key bindings page from a small menu and two binding maps: how categories
// and rows are built, which buttons are allowed, how a key moves between commands, and how the
// start state comes back.
TEST(IaKeyBindingsModel, CategoriesRowsCollisionsAndReset)
{
    constexpr uint32_t kNew = 57600, kOpen = 57601, kSplit = 32803, kAbout = 57664;
    const IfMenu menu{
        {IfMenuItem::Popup("&File", {IfMenuItem::Command("&New\tCtrl+N", kNew), IfMenuItem::Command("&Open...", kOpen),
                                     IfMenuItem::Command("1 a.c", 57616), IfMenuItem::Separator()}),
         IfMenuItem::Popup("&Window", {IfMenuItem::Popup("S&plit", {IfMenuItem::Command("Side by side", kSplit)})}),
         IfMenuItem::Popup("&Help", {IfMenuItem::Command("&About...", kAbout)})}};
    AccelBindings primary{{Key('N', kFControl), {"", kNew, "New", ""}}};
    AccelBindings secondary{{Key('O', kFControl), {"", kOpen, "", ""}}, {Key(0x72, 0), {"", kOpen, "", ""}}};
    IaKeyBindingsModel model(menu, primary, secondary);
    ASSERT_EQ(model.Categories().size(), 2u) << "the last menu has no category";
    EXPECT_EQ(model.Categories()[0].name, "File");
    // Of the four File items two remain: the recent-file command 57616 and the separator cannot be
    // given keys.
    ASSERT_EQ(model.Categories()[0].entries.size(), 2u);
    EXPECT_EQ(model.Categories()[0].entries[1].name, "Open");
    // The split command sits in a pop-up inside Window. Nested pop-ups are flattened into the
    // category of the top-level menu that holds them.
    EXPECT_EQ(model.Categories()[1].entries[0].command, kSplit);

    auto rows = model.Rows(0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].primary, "Ctrl+N");
    EXPECT_EQ(rows[1].secondary, "Ctrl+O") << "the first secondary key in key order";
    // Row -1 means that nothing is selected, so assigning has to be off.
    EXPECT_FALSE(model.ButtonStates(0, -1).assignPrimary);
    // The remove buttons follow what the row really has: New holds Ctrl+N as its primary key and
    // no secondary key.
    EXPECT_TRUE(model.ButtonStates(0, 0).removePrimary);
    EXPECT_FALSE(model.ButtonStates(0, 0).removeSecondary);

    // Two secondary keys: a row more below the entry.
    ASSERT_TRUE(model.AddSecondary(0, 1, Key('P', kFControl)));
    rows = model.Rows(0);
    ASSERT_EQ(rows.size(), 3u);
    // The extra row has an empty name because it continues the entry above. It offers removal of
    // its own secondary key but no primary assignment, since the primary key belongs to the
    // entry's first row.
    EXPECT_EQ(rows[2].name, "");
    EXPECT_EQ(rows[2].secondary, "Ctrl+P");
    EXPECT_FALSE(model.ButtonStates(0, 2).assignPrimary);
    EXPECT_TRUE(model.ButtonStates(0, 2).removeSecondary);
    ASSERT_TRUE(model.RemoveSecondary(0, 1));
    rows = model.Rows(0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].secondary, "Ctrl+P") << "the next key moves up";

    // Ctrl+N moved from New to the split command: gone from New, in the maps once.
    const auto holder = model.Holder(Key('N', kFControl));
    // Holder gives an optional that is empty for a free key. The steps from here are those of a
    // collision: find the holder, word the question, release the key, then assign it.
    ASSERT_TRUE(holder);
    const std::string question = IaKeyBindingsModel::CollisionText(Key('N', kFControl), *holder);
    EXPECT_NE(question.find("Ctrl+N"), std::string::npos) << question;
    EXPECT_NE(question.find("New"), std::string::npos) << question;
    // Release comes before the assignment so that New loses Ctrl+N. The checks below then find the
    // key at the split command and the primary map still with one entry.
    model.Release(Key('N', kFControl));
    ASSERT_TRUE(model.AssignPrimary(1, 0, Key('N', kFControl)));
    EXPECT_EQ(model.Rows(0)[0].primary, "");
    EXPECT_EQ(model.Rows(1)[0].primary, "Ctrl+N");
    EXPECT_EQ(model.Primary().size(), 1u);
    EXPECT_EQ(model.Primary().at(Key('N', kFControl)).command, kSplit);
    // A second primary key replaces the first.
    ASSERT_TRUE(model.AssignPrimary(1, 0, Key('T', kFControl)));
    EXPECT_EQ(model.Primary().count(Key('N', kFControl)), 0u);
    // Row 5 does not exist in a category with a single entry. The call reports false instead of
    // changing anything.
    EXPECT_FALSE(model.AssignPrimary(1, 5, Key('T', kFControl)));

    model.Reset(primary, secondary);
    EXPECT_EQ(model.Rows(0)[0].primary, "Ctrl+N");
    EXPECT_EQ(model.Rows(1)[0].primary, "");
    // The menu text is cut at the tab and loses the ampersand and the dots, so the same command
    // reads alike wherever its name is shown.
    EXPECT_EQ(IaKeyBindingsModel::CleanMenuText("&Open...\tCtrl+O"), "Open");
}

// ---- external editors

IaEditRequestTable::Request At(std::string path, int line)
{
    // Start and end are the same position, so the request names a place and not a range. The
    // column is a fixed 3.
    return {std::move(path), {line, 3}, {line, 3}, 0, nullptr};
}

// Checks how the argument line of a command-line editor becomes words, and what each editor
// variable gives.
TEST(IaEditorCommand, WordsAndEditorVariables)
{
    // The path contains a blank, quotes and something that looks like a variable. If a value were
    // split, unquoted or expanded again after it went in, the expected words would differ.
    const auto request = At("/home/my work/a \"b\" $x$.c", 42);
    std::vector<std::string> words;
    std::string failed;
    // Quotes group and are then removed: "+$CUR_LINE$" gives +42. A variable may also be part of a
    // word, as in --dir=$FILE_DIR$, which stays one word although the directory contains a blank.
    ASSERT_TRUE(IaExpandEditorArguments("-n \"+$CUR_LINE$\" \"$FILE_PATH$:$CUR_LINE$\" $FILE_FNAME$ --dir=$FILE_DIR$",
                                        request, words, failed));
    const std::vector<std::string> expected = {"-n", "+42", "/home/my work/a \"b\" $x$.c:42", "a \"b\" $x$.c",
                                               "--dir=/home/my work"};
    EXPECT_EQ(words, expected);
    // Unquoted, the path is still one word: the words are split before the values go in.
    ASSERT_TRUE(IaExpandEditorArguments("$FILE_PATH$", request, words, failed));
    EXPECT_EQ(words, std::vector<std::string>{request.path});

    // The project directory is not known for an external editor. The whole expansion fails and the
    // variable's name is handed back, so that a message can name it.
    EXPECT_FALSE(IaExpandEditorArguments("-p $PROJ_DIR$/x $FILE_PATH$", request, words, failed));
    EXPECT_EQ(failed, "$PROJ_DIR$");
    // Texts that are no variable stay.
    ASSERT_TRUE(IaExpandEditorArguments("a$ $1x$ $$", request, words, failed));
    EXPECT_EQ(words, (std::vector<std::string>{"a$", "$1x$", "$$"}));

    std::string value;
    // The directory of a file in the root keeps its separator: "/a.c" gives "/" and "C:\a.c" gives
    // "C:\", because "C:" alone would mean the current directory of that drive. Deeper down the
    // separator is dropped, as in "C:\src".
    ASSERT_TRUE(IaEditorVariableValue("$FILE_DIR$", At("/a.c", 1), value));
    EXPECT_EQ(value, "/");
    ASSERT_TRUE(IaEditorVariableValue("$FILE_DIR$", At("C:\\a.c", 1), value));
    EXPECT_EQ(value, "C:\\");
    ASSERT_TRUE(IaEditorVariableValue("$FILE_DIR$", At("C:\\src\\a.c", 1), value));
    EXPECT_EQ(value, "C:\\src");
    // Blanks between words are skipped, a quoted part joins the characters next to it ("a b"c
    // becomes a bc), an empty pair of quotes is an empty word, and an unclosed quote runs to the
    // end.
    EXPECT_EQ(IaSplitEditorWords("  \"a b\"c  \"\" \"open"), (std::vector<std::string>{"a bc", "", "open"}));
}

// DDE strings are handled differently from arguments: the result stays one text, which the editor
// will parse itself. The text is expanded in place, so each case sets it again.
TEST(IaEditorCommand, DdeCommandStrings)
{
    const auto request = At("/src/my dir/m.c", 7);
    std::string failed;
    std::string text = "[open(\"$FILE_PATH$\")]";
    ASSERT_TRUE(IaExpandEditorCommandLine(text, true, request, failed));
    EXPECT_EQ(text, "[open( \"/src/my dir/m.c\" )]");
    text = "System ";
    ASSERT_TRUE(IaExpandEditorCommandLine(text, false, request, failed));
    EXPECT_EQ(text, "System");
    text = "goto $FILE_PATH$ $CUR_LINE$";
    ASSERT_TRUE(IaExpandEditorCommandLine(text, true, request, failed));
    // The path gets quotes of its own because the receiver would otherwise split it at the blank;
    // the line number needs none. Where the template already has quotes, as in the first case, no
    // second pair is added.
    EXPECT_EQ(text, "goto \"/src/my dir/m.c\" 7");
    text = "x $TOOLKIT_DIR$";
    EXPECT_FALSE(IaExpandEditorCommandLine(text, true, request, failed));
    EXPECT_EQ(failed, "$TOOLKIT_DIR$");
}

// A script that writes each argument it gets on a line of its own.
std::string RecordingScript(const fs::path& dir, const fs::path& record)
{
    // The blank in the name is intended: the program path then has to be quoted in the settings,
    // which tests that splitting as well.
    const fs::path script = dir / "record editor.sh";
    // The script writes to a temporary name and renames it at the end. WaitForLines looks just for
    // the file's existence, so without the rename it could read a half-written record.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string()
                          << ".tmp'\nmv '" << record.string() << ".tmp' '" << record.string() << "'\n";
    // The file has to be executable before it can be started as a program.
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
}

std::vector<std::string> WaitForLines(const fs::path& file)
{
    // Waits at most 500 times 10 ms, about five seconds. If the file does not appear, the result
    // is an empty list and the caller's comparison fails instead of hanging.
    for (int i = 0; i < 500 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Replaces the program's message boxes while it lives, collecting their texts and answering 7,
// which the setup page test relies on as No. The hook holds a pointer to this object, so the
// destructor has to take it out before the texts go, and the object must not be copied or moved.
struct Shown {
    Shown()
    {
        IaApplication::SetShow([this](const std::string& text, uint32_t) {
            texts.push_back(text);
            return 7;
        });
    }
    ~Shown() { IaApplication::SetShow({}); }
    std::vector<std::string> texts;
};

// Starts a real program through the dispatch object and compares what it received. Afterwards it
// checks the two ways a start can fail and how requests that no longer exist are answered.
TEST(IaCmdLineEditor, StartsTheProgramWithOneArgumentPerWord)
{
    ClearSettings();
    const fs::path dir = fs::path(ZT_TEST_BINARY_DIR) / "cmdline editor";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path record = dir / "args.txt";
    // Both the directory and the script name contain blanks, so the quotes keep the program path
    // together as one word.
    IaWriteEditorSetting("CmdLineEditor", "Application", "\"" + RecordingScript(dir, record) + "\"");
    IaWriteEditorSetting("CmdLineEditor", "Arguments", "--line=$CUR_LINE$ $FILE_PATH$ \"$FILE_PATH$:$CUR_LINE$\"");
    IaWriteEditorNumber("EditorType", "Type", 1);
    Shown shown;
    IaGenericEditorInterfaceObj dispatch;
    EXPECT_EQ(dispatch.GetEditorType(), 1);
    // An apostrophe, quotes and $HOME would be changed if a shell saw them. That the path arrives
    // unaltered shows that the words go to the program directly.
    const std::string path = (dir / "it's a \"file\" $HOME.c").string();
    const EdIfPos at{42, 5};
    EdTextMark* mark = nullptr;
    ASSERT_EQ(dispatch.CreateMark(path.c_str(), &at, &at, 0, &mark), 0);
    // For an external editor the mark is no object but a request number dressed as a pointer. It
    // must not be dereferenced; IdOf gives the number back, and a fresh dispatch begins at 1435.
    EXPECT_EQ(IaGenericEditorInterfaceObj::IdOf(mark), 1435u);
    EXPECT_EQ(dispatch.ShowMark(mark, 1), 0);
    EXPECT_EQ(WaitForLines(record), (std::vector<std::string>{"--line=42", path, path + ":42"}));
    EXPECT_TRUE(shown.texts.empty());
    char buffer[260];
    EdIfPos start, end;
    ASSERT_EQ(dispatch.GetMarkInfo(mark, buffer, &start, &end), 0);
    // One side is a std::string, so this compares the characters and not the addresses.
    EXPECT_EQ(buffer, path);
    EXPECT_EQ(start.line, 42);

    // An IDE variable among the editor's arguments: the message names it, nothing starts.
    fs::remove(record);
    IaWriteEditorSetting("CmdLineEditor", "Arguments", "$PROJ_DIR$/$FILE_FNAME$");
    // A failed start is reported to the user by a message, while the return value stays 0. Callers
    // cannot tell from it whether the editor came up.
    EXPECT_EQ(dispatch.OpenFile(path.c_str(), 0, nullptr), 0);
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_NE(shown.texts[0].find("$PROJ_DIR$/$FILE_FNAME$"), std::string::npos) << shown.texts[0];
    EXPECT_NE(shown.texts[0].find("variable $PROJ_DIR$"), std::string::npos) << shown.texts[0];
    // A program that does not exist.
    IaWriteEditorSetting("CmdLineEditor", "Arguments", "$FILE_PATH$");
    IaWriteEditorSetting("CmdLineEditor", "Application", (dir / "no such editor").string());
    EXPECT_EQ(dispatch.OpenFile(path.c_str(), 0, nullptr), 0);
    ASSERT_EQ(shown.texts.size(), 2u);
    // rfind with position 0 is a test for a prefix; the rest of the message may vary.
    EXPECT_EQ(shown.texts[1].rfind("The external editor could not be started", 0), 0u) << shown.texts[1];
    // A script started by mistake runs on its own, so it gets a moment to leave its record before
    // the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(record));

    EXPECT_EQ(dispatch.DeleteMark(mark), 0);
    // A deleted request is recognised as gone: using its mark again gives kNoRequest and does no
    // harm.
    EXPECT_EQ(dispatch.DeleteMark(mark), IaEditRequestTable::kNoRequest);
    EXPECT_EQ(dispatch.ShowMark(mark, 1), IaEditRequestTable::kNoRequest);
}

// A DDE link whose editor answers from the n-th command on.
class FakeLink : public IaDdeLink {
public:
    explicit FakeLink(int answerFrom) : answerFrom_(answerFrom) {}
    uintptr_t Connect(const std::string& service, const std::string& topic) override
    {
        connects.push_back(service + "|" + topic);
        // Counts the commands executed so far, including failed ones. With answerFrom 4, three
        // executed commands make 3 + 1 >= 4, so this connect returns 77; before that it returns 0.
        return executes.size() + 1 >= static_cast<size_t>(answerFrom_) ? 77 : 0;
    }
    bool Execute(uintptr_t conversation, const std::string& command, int timeoutMs) override
    {
        // The command is recorded before success is decided, so attempts without a conversation
        // show up in the list too. Success needs the handle 77 that Connect gave out.
        executes.push_back(command);
        EXPECT_EQ(timeoutMs, 3000);
        return conversation == 77;
    }
    void Disconnect(uintptr_t) override {}
    std::vector<std::string> connects, executes;

private:
    int answerFrom_;
};

// Plays three cases against the DDE editor: one that answers late, one that does not answer, and a
// command string that lacks a part. Retries run on a timer, so the test has to keep the event loop
// going while it waits.
TEST(IaDdeEditor, StartsTheEditorAndAsksAgainByTimer)
{
    ClearSettings();
    IaWriteEditorSetting("DDEEditor", "DdeService", "Edit");
    IaWriteEditorSetting("DDEEditor", "DdeApp", "true");
    IaWriteEditorSetting("DDEEditor", "DdeCmdStrings0", "System [open(\"$FILE_PATH$\")]");
    IaWriteEditorSetting("DDEEditor", "DdeCmdStrings1", "\"Doc $CUR_LINE$\" goto $CUR_LINE$");
    IaWriteEditorNumber("DDEEditor", "DdeNumCmdString", 2);
    auto owned = std::make_unique<FakeLink>(4);
    // The reference is taken before ownership moves to SetLink. It may be used until another link
    // is set below, and not after that.
    FakeLink& link = *owned;
    IaDdeLink::SetLink(std::move(owned));
    Shown shown;
    {
        IaDdeEditorInterface editor;
        IaEditParams params;
        params.path = "/src/my dir/m.c";
        params.start = {9, 1};
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(editor.OpenFile(params), 0);
        EXPECT_EQ(link.executes.size(), 1u) << "the first attempt, then the editor is started";
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(400))
            << "the GUI thread does not wait";
        // qWait processes events, without which the retry timer would not fire; a plain sleep
        // would stall it. The limit is about three seconds.
        for (int i = 0; i < 300 && link.executes.size() < 5; ++i)
            QTest::qWait(10);
        // The five entries are the first attempt, two failed tries, the third try that succeeds,
        // and then the second string. Indexes 3 and 4 are therefore the successful commands.
        ASSERT_EQ(link.executes.size(), 5u) << "the editor answered on the third try; the next string follows at once";
        EXPECT_EQ(link.executes[3], "[open( \"/src/my dir/m.c\" )]");
        EXPECT_EQ(link.executes[4], "goto 9");
        EXPECT_EQ(link.connects.back(), "Edit|\"Doc 9\"");
        // Waits long enough for a leftover timer to show itself: a further try would add a sixth
        // entry.
        QTest::qWait(700);
        EXPECT_EQ(link.executes.size(), 5u) << "the remaining tries are skipped";
        EXPECT_TRUE(shown.texts.empty());

        // More than 200 strings counts as none.
        IaWriteEditorNumber("DDEEditor", "DdeNumCmdString", 201);
        // With 201 strings configured the call still returns 0, but no command is sent, so the
        // count stays at five.
        EXPECT_EQ(editor.OpenFile(params), 0);
        EXPECT_EQ(link.executes.size(), 5u);
    }
    // The editor never answers: six tries after the start, then the message.
    IaWriteEditorNumber("DDEEditor", "DdeNumCmdString", 1);
    IaDdeLink::SetLink(nullptr);
    {
        IaDdeEditorInterface editor;
        IaEditParams params;
        params.path = "/a.c";
        editor.OpenFile(params);
        // The message comes from the last timer try, so events are processed for up to five
        // seconds until it appears.
        for (int i = 0; i < 500 && shown.texts.empty(); ++i)
            QTest::qWait(10);
        ASSERT_EQ(shown.texts.size(), 1u);
        EXPECT_EQ(shown.texts[0], "The DDE editor Edit does not answer.");
    }
    // A command string without a topic.
    IaWriteEditorSetting("DDEEditor", "DdeCmdStrings0", "open");
    {
        IaDdeEditorInterface editor;
        editor.OpenFile({});
        // This message comes straight from OpenFile, with no waiting, because the string is
        // checked before a conversation is tried. The count is 2 since the text of the previous
        // case is still in the list.
        ASSERT_EQ(shown.texts.size(), 2u);
        EXPECT_EQ(shown.texts[1].rfind("A DDE command string has no topic", 0), 0u);
    }
}

// The built-in editor as the dispatch sees it: marks made and shown are recorded.
class FakeEditor : public IScribepad {
public:
    // The dispatch finds the built-in editor by this name, so the fake has to exist before it is
    // needed. The destructor withdraws it so that later tests do not reach a dead object.
    FakeEditor() { IfComponentRegistry::Register("scribepad", this); }
    ~FakeEditor() { IfComponentRegistry::Unregister("scribepad"); }
    void* QueryInterface(const IfGuid& iid) override { return iid == IfScribepadCLSID() ? this : nullptr; }
    // The object lives on the test's stack. The counts are constant and Release deletes nothing,
    // so a caller's balance of references does not matter here.
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 1; }
    uint16_t OpenFile(const char* path, uint32_t, IfUnknown**) override
    {
        opened.push_back(path);
        return 0;
    }
    uint16_t SaveAll(bool) override { return 0; }
    uint16_t CloseAll() override { return 0; }
    uint16_t GetView(int, IfUnknown*, IfUnknown**) override { return 0; }
    uint16_t RegisterMarkType(int32_t, uint32_t, int32_t, uint32_t, int16_t, uint16_t, const QIcon*, int32_t*) override
    {
        return 0;
    }
    uint16_t UnregisterMarkType(int32_t) override { return 0; }
    uint16_t CreateMark(const char*, const EdIfPos* start, const EdIfPos*, int32_t, EdTextMark** mark) override
    {
        *mark = reinterpret_cast<EdTextMark*>(static_cast<uintptr_t>(0x1000 + start->line));
        ++live;
        return 0;
    }
    uint16_t DeleteMark(EdTextMark*) override
    {
        --live;
        return 0;
    }
    uint16_t Unsupported11(void*, void*) override { return 6; }
    uint16_t GetMarkType(EdTextMark*, int32_t*) override { return 0; }
    uint16_t ShowMark(EdTextMark* mark, uint32_t) override
    {
        shown.push_back(reinterpret_cast<uintptr_t>(mark));
        return 0;
    }
    uint16_t GetMarkInfo(EdTextMark*, char*, EdIfPos*, EdIfPos*) override { return 0; }
    uint16_t AddPlugIn(IfUnknown*) override { return 0; }
    uint16_t RemovePlugIn(IfUnknown*) override { return 0; }
    uint16_t RefreshToolTips() override { return 0; }
    uint16_t AddFileExtensions(int, const char*) override { return 0; }
    uint16_t RemoveFileExtensions(int, const char*) override { return 0; }
    uint16_t Unsupported20(void*, void*, void*, void*) override { return 6; }
    uint16_t AddKeywordFile(int, const char*) override { return 0; }
    uint16_t RemoveKeywordFile(int, const char*) override { return 0; }
    uint16_t Unsupported23(int, void*, void*, void*) override { return 6; }
    std::vector<std::string> opened;
    std::vector<uintptr_t> shown;
    // Marks made minus marks deleted, that is, how many the dispatch currently holds in this
    // editor.
    int live = 0;
};

// Changes the editor type while requests are outstanding. Callers keep the marks they were given,
// so the dispatch has to translate them to the built-in editor's marks from then on.
TEST(IaEditorDispatch, RequestsBecomeMarksOfTheBuiltInEditor)
{
    ClearSettings();
    // The external type is set before the dispatch is made, so both requests below are created
    // without the built-in editor.
    IaWriteEditorNumber("EditorType", "Type", 1);
    IaWriteEditorSetting("CmdLineEditor", "Application", "true");
    FakeEditor editor;
    IaGenericEditorInterfaceObj dispatch;
    // QueryInterface returns a void pointer that already belongs to the interface asked for, so it
    // may be cast to exactly that type and no other.
    auto* config = static_cast<IGenericEditorConfig*>(dispatch.QueryInterface(IGenericEditorConfig::IID()));
    ASSERT_NE(config, nullptr);
    const EdIfPos a{3, 1}, b{8, 1};
    EdTextMark *first = nullptr, *second = nullptr;
    dispatch.CreateMark("/x.c", &a, &a, 0, &first);
    dispatch.CreateMark("/y.c", &b, &b, 0, &second);
    EXPECT_EQ(IaGenericEditorInterfaceObj::IdOf(second), IaGenericEditorInterfaceObj::IdOf(first) + 1);
    EXPECT_EQ(editor.live, 0) << "a command-line editor makes no marks";
    // Back to the built-in editor: every outstanding request becomes a mark.
    config->SetEditorType(0);
    EXPECT_EQ(editor.live, 2);
    EXPECT_EQ(IaReadEditorNumber("EditorType", "Type"), 0);
    EXPECT_EQ(dispatch.ShowMark(second, 1), 0);
    EXPECT_EQ(editor.shown, std::vector<uintptr_t>{0x1008});
    EXPECT_EQ(dispatch.OpenFile("/z.c", 0, nullptr), 0);
    EXPECT_EQ(editor.opened, std::vector<std::string>{"/z.c"});
    dispatch.DeleteMark(first);
    EXPECT_EQ(editor.live, 1);
}

}  // namespace

// ---- recent lists

namespace {

// Walks the two recent lists through adding, the menu, choosing an entry and reloading. The store
// is on disk, so the directory is emptied first or an earlier run would fill the lists.
TEST(IaMruManager, ListsFiltersProfileAndOpening)
{
    const fs::path dir = fs::path(ZT_TEST_BINARY_DIR) / "mru";
    fs::remove_all(dir);
    fs::create_directories(dir);
    platform::RegistryStore store(dir.string());
    const std::string key = "Software\\Norvik Systems\\benchide";
    std::vector<std::string> opened;
    bool openWorks = true;
    {
        IaMruManager mru(store, key);
        mru.AddStandardLists("-opt-ide-a");
        // The lambda refers to openWorks, so changing the variable later makes the next opening
        // fail without setting a new function.
        mru.SetOpen([&](const std::string& path) {
            opened.push_back(path);
            return openWorks;
        });
        // The extension sorts a path into its list without regard to case: .ZTW goes to the
        // workspaces, while other files, even one without an extension, go to the files.
        EXPECT_TRUE(mru.AddRecentFile("/w/Big.ZTW"));
        EXPECT_TRUE(mru.AddRecentFile("/src/main.c"));
        EXPECT_TRUE(mru.AddRecentFile("/src/Makefile"));
        // These are references to the live lists, so the later checks see each change without
        // fetching them again.
        const auto& files = mru.Lists()[0]->Names();
        const auto& workspaces = mru.Lists()[1]->Names();
        EXPECT_EQ(files, (std::vector<std::string>{"/src/Makefile", "/src/main.c"}));
        EXPECT_EQ(workspaces, std::vector<std::string>{"/w/Big.ZTW"});
        // A relative path is kept absolute; a path added again moves to the top.
        const std::string relative = "sub/../rel.c";
        EXPECT_TRUE(mru.AddRecentFile(relative));
        // The path is made absolute from the current directory and tidied as text: "sub/../rel.c"
        // becomes "rel.c" there, and no directory "sub" has to exist.
        EXPECT_EQ(files.front(), (fs::current_path() / "rel.c").string());
        EXPECT_TRUE(mru.AddRecentFile("/src/main.c"));
        EXPECT_EQ(files.front(), "/src/main.c");
        EXPECT_EQ(files.size(), 3u);
        for (int i = 0; i < 10; ++i)
            mru.AddRecentFile("/many/f" + std::to_string(i) + ".c");
        // Three entries and ten new ones exceed the limit of 8, so f9 down to f2 remain. The long
        // path added next pushes f2 out.
        EXPECT_EQ(files.size(), 8u) << "the oldest entries go";
        EXPECT_EQ(files.front(), "/many/f9.c");

        // The menu: the entries replace the placeholder, numbered from &1 and shortened.
        mru.AddRecentFile("/a/very/long/folder/name/that/goes/on/file.c");
        IfMenu menu{{IfMenuItem::Popup(
            "&File", {IfMenuItem::Popup("Recent &Files", {IfMenuItem::Command("Recent File", 57616)}),
                      IfMenuItem::Popup("Recent &Workspaces", {IfMenuItem::Command("Recent Workspace", 57624)})})}};
        mru.UpdateMenu(menu);
        const auto& recentFiles = menu.items[0].items[0].items;
        ASSERT_EQ(recentFiles.size(), 8u);
        // The shortened text is for display alone; the list keeps the full path, as the stored
        // File1 at the end shows.
        EXPECT_EQ(recentFiles[0].text, "&1 /a/very/long/folder/.../file.c");
        EXPECT_EQ(recentFiles[0].id, 57616u);
        EXPECT_EQ(recentFiles[7].id, 57623u);
        EXPECT_EQ(menu.items[0].items[1].items[0].text, "&1 /w/Big.ZTW");
        // The ids run on from the first one of a list: 57616 to 57623 for eight files, and from
        // 57624 for workspaces. An id is enabled when its position holds an entry, so 57625 is off
        // with a single workspace.
        EXPECT_TRUE(mru.IsEnabled(57616 + 7));
        EXPECT_FALSE(mru.IsEnabled(57624 + 1));

        // Choosing the workspace entry opens it; one that no longer opens leaves its list.
        EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(57624));
        EXPECT_EQ(opened, std::vector<std::string>{"/w/Big.ZTW"});
        openWorks = false;
        // The command counts as handled even though opening failed; the failure shows in the entry
        // being removed.
        EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(57624));
        EXPECT_TRUE(workspaces.empty());
        mru.UpdateMenu(menu);
        // The menu was filled before, so UpdateMenu must be able to bring the placeholder back and
        // not just replace it once.
        EXPECT_EQ(menu.items[0].items[1].items[0].text, "Recent Workspace") << "an empty list keeps its placeholder";
        EXPECT_FALSE(mru.IsEnabled(57624));
        EXPECT_TRUE(mru.AddRecentFile("/w/ws.ztw"));
    }
    // Another installation shares the files but has a workspace list of its own.
    IaMruManager other(store, key);
    other.AddStandardLists("-opt-ide-b");
    EXPECT_EQ(other.Lists()[0]->Names().size(), 8u);
    EXPECT_TRUE(other.Lists()[1]->Names().empty());
    IaMruManager same(store, key);
    same.AddStandardLists("-opt-ide-a");
    EXPECT_EQ(same.Lists()[1]->Names(), std::vector<std::string>{"/w/ws.ztw"});
    EXPECT_EQ(store.GetValue(key + "\\Recent Files", "File1").value_or(""),
              "/a/very/long/folder/name/that/goes/on/file.c");
}

}  // namespace

// ---- default fonts

namespace {

// Checks the default fonts, the way they are stored and read back, the replacement for symbol
// fonts, and the options page on top of them. The font object is shared by the whole program, so
// Load is called after the section is deleted to get back to defaults.
TEST(IaDefaultFonts, DefaultsStoredFontsAndTheFixedsysReplacement)
{
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    storage.DeleteSection("Common");
    EXPECT_EQ(IaDefaultFonts::SettingsKey(), "Fonts");
    IaDefaultFonts& fonts = IaDefaultFonts::Instance();
    fonts.Load();
    EXPECT_EQ(fonts.Fixed().faceName, "DejaVu Sans Mono");
    EXPECT_EQ(fonts.Proportional().faceName, "DejaVu Sans");
    // A negative height is the character height in pixels, which is why the font made from it
    // below has the pixel size 13.
    EXPECT_EQ(fonts.Fixed().height, -13);
    EXPECT_EQ(fonts.Fixed().pitchAndFamily, 0x31);
    EXPECT_EQ(fonts.Proportional().pitchAndFamily, 0x22);
    ASSERT_NE(IfFontDb::GetFont("DefaultFixed"), nullptr);
    EXPECT_EQ(IfFontDb::GetFont("DefaultFixed")->pixelSize(), 13);
    EXPECT_EQ(IfFontDb::GetFont("DefaultProportional")->family(), "DejaVu Sans");
    std::string stored;
    storage.Load("Common", "Fonts", stored);
    // Loading with nothing stored also writes the defaults out. In the stored text -13 is the
    // height, 400 the weight, and 49 is 0x31, the fixed font's pitch and family.
    EXPECT_EQ(stored.rfind("_ -13 0 0 0 400 0 0 0 0 3 2 1 49 ", 0), 0u) << stored;

    // The Japanese defaults: Shift-JIS, a modern fixed face and MS UI Gothic.
    const IaFontDescription japanese = IaDefaultFonts::Defaults(false, "jpn");
    EXPECT_EQ(japanese.charSet, IaDefaultFonts::kShiftJisCharset);
    EXPECT_EQ(japanese.pitchAndFamily, 0x32);
    EXPECT_EQ(japanese.faceName, "MS UI Gothic");
    // The first argument chooses between the fixed (true) and the proportional font, and the
    // language code is matched without regard to case.
    EXPECT_EQ(IaDefaultFonts::Defaults(true, "JPN").pitchAndFamily, 0x31);

    // A stored symbol font becomes Fixedsys, which is the default fixed font; a stored width
    // is read back.
    IaFontDescription symbol = IaDefaultFonts::Defaults(true, "ENU");
    symbol.charSet = IaDefaultFonts::kSymbolCharset;
    symbol.faceName = "Symbol";
    IaFontDescription wide = IaDefaultFonts::Defaults(false, "ENU");
    wide.width = 7;
    fonts.SetFixed(symbol);
    fonts.SetProportional(wide);
    fonts.Save();
    fonts.Load();
    EXPECT_EQ(fonts.Proportional().width, 7);
    IaFontDescription used;
    // MakeFont also reports the description it really used, which differs from the one passed in
    // when a replacement took place.
    const QFont replacement = IaDefaultFonts::MakeFont(fonts.Fixed(), &used);
    EXPECT_EQ(used.faceName, "Fixedsys");
    EXPECT_EQ(used.height, -15);
    EXPECT_EQ(replacement.family(), QFont("DejaVu Sans Mono").family());
    EXPECT_EQ(fonts.FixedFont().family(), replacement.family());

    // The page: its texts, a chosen font stored at OK.
    storage.DeleteSection("Common");
    fonts.Load();
    // The 13 pixels are converted at 96 dots per inch: 13 * 72 / 96 is 9.75, shown as 10 pt.
    EXPECT_EQ(IaCommonFontsPage::FontText(fonts.Fixed(), 96), "DejaVu Sans Mono, 10 pt");
    IaCommonFontsPage page;
    QFont larger("DejaVu Sans Mono");
    larger.setPixelSize(16);
    page.Choose(true, larger);
    // The page works on a copy of the fonts. Choose changes that copy, and OnOK hands it to the
    // shared object, the font registry and the store.
    EXPECT_EQ(page.Fixed().height, -16);
    EXPECT_EQ(fonts.Fixed().height, -13) << "nothing changes before OK";
    page.OnOK();
    EXPECT_EQ(fonts.Fixed().height, -16);
    EXPECT_EQ(IfFontDb::GetFont("DefaultFixed")->pixelSize(), 16);
    storage.Load("Common", "Fonts", stored);
    EXPECT_EQ(stored.rfind("_ -16 ", 0), 0u) << stored;
}

}  // namespace

// ---- language

namespace {

// English is deliberately second: the preselected language (index 1) and the one stored first
// (index 0) then differ and can be told apart.
const std::vector<IfLangStrings> kTwoLanguages = {{"DEU", "Deutsch"}, {"ENU", "English"}};

// Covers the first-start dialog, the options page and the status bar pane. All three set the
// language of the next session; the current one must stay as it was, so it is noted at the start
// and compared at the end.
TEST(IaLanguage, FirstStartDialogPageAndStatusBarFlag)
{
    const std::string running = IfGetCurrentLanguage();
    IfPersistentStorage::GetGlobalOptionStorage().DeleteSection("LanguageSettings");
    // Nothing installed: no dialog, nothing stored; one language: stored without a dialog.
    EXPECT_EQ(IaSelectLangDlg(std::vector<IfLangStrings>{}).exec(), QDialog::Rejected);
    EXPECT_EQ(IfGetNextSessionLanguage(), "");
    EXPECT_EQ(IaSelectLangDlg(std::vector<IfLangStrings>{{"JPN", "Japanese"}}).exec(), QDialog::Rejected);
    EXPECT_EQ(IfGetNextSessionLanguage(), "JPN");

    // Two: English is selected, the first listed is stored meanwhile; OK takes the selection.
    std::string meanwhile;
    int selected = -1;
    // exec does not return until the dialog closes, so the check is queued beforehand and runs
    // once the dialog's own event loop has started.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<IaSelectLangDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        meanwhile = IfGetNextSessionLanguage();
        selected = dialog->Combo()->currentIndex();
        dialog->reject();
    });
    EXPECT_EQ(IaSelectLangDlg(kTwoLanguages).exec(), QDialog::Rejected);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(meanwhile, "DEU");
    EXPECT_EQ(IfGetNextSessionLanguage(), "DEU") << "cancelled: the first listed language stays";
    QTimer::singleShot(0, [&] { dynamic_cast<IaSelectLangDlg*>(QApplication::activeModalWidget())->accept(); });
    EXPECT_EQ(IaSelectLangDlg(kTwoLanguages).exec(), QDialog::Accepted);
    EXPECT_EQ(IfGetNextSessionLanguage(), "ENU");

    // The page: the stored language selected; OK without a change writes nothing.
    {
        IaLanguagePage page(kTwoLanguages);
        EXPECT_EQ(page.Combo()->currentIndex(), 1);
        // The section is deleted after the page has read it. If OnOK wrote the unchanged
        // selection, the language would be back in the store.
        IfPersistentStorage::GetGlobalOptionStorage().DeleteSection("LanguageSettings");
        page.OnOK();
        EXPECT_EQ(IfGetNextSessionLanguage(), "") << "unchanged: not written again";
        page.Combo()->setCurrentIndex(0);
        page.OnOK();
        EXPECT_EQ(IfGetNextSessionLanguage(), "DEU");
    }
    IaLanguagePage none(std::vector<IfLangStrings>{});
    // With nothing installed the page still offers one line, English, so the box is not empty.
    EXPECT_EQ(none.Combo()->count(), 1);
    EXPECT_EQ(none.Combo()->itemText(0), "English");

    // The status bar: no pane with one language; with two, the flag of the next start's
    // language (English for a code outside the table) and its menu's choice stored.
    EXPECT_FALSE(IaStatusBar(1).HasLanguagePane());
    IaStatusBar bar(2);
    EXPECT_TRUE(bar.HasLanguagePane());
    // DEU is stored at this moment and has no flag in the table, so English is shown in its place.
    EXPECT_STREQ(IaStatusBar::Shown().code, "ENU");
    // The menu's choices count from 1, because 0 stands for a menu closed without a choice.
    bar.Choose(2);
    EXPECT_EQ(IfGetNextSessionLanguage(), "JPN");
    EXPECT_STREQ(IaStatusBar::Shown().code, "JPN");
    bar.Choose(0);
    EXPECT_EQ(IfGetNextSessionLanguage(), "JPN") << "a dismissed menu changes nothing";
    EXPECT_EQ(IfGetCurrentLanguage(), running) << "the running IDE keeps its language";
    // The language is deleted again so that later tests do not find one.
    IfPersistentStorage::GetGlobalOptionStorage().DeleteSection("LanguageSettings");
}

}  // namespace

// ---- external editor page

namespace {

// Controls carry their numeric id as object name, in decimal. The result is null if no child has
// that name or if it is not of type W, so asking for QWidget works for a control of any kind.
template <class W>
W* Control(QWidget& page, unsigned id)
{
    return page.findChild<W*>(QString::number(id));
}

// Operates the page inside a real sheet, since refusing to close is something the page and the
// sheet do together. The dispatch object exists alongside to show when the new editor type takes
// effect.
TEST(IaExternalEditorSetupPage, ControlsFollowTheChoiceAndAnEmptyEditorKeepsTheSheetOpen)
{
    ClearSettings();
    Shown shown;
    IaGenericEditorInterfaceObj dispatch;
    TreePropSheet::CTreePropSheet sheet("Options");
    auto* page = new IaExternalEditorSetupPage;
    sheet.AddPage(page);
    sheet.show();
    QApplication::processEvents();
    auto* use = Control<QCheckBox>(*page, 278);
    auto* type = Control<QComboBox>(*page, 272);
    ASSERT_TRUE(use && type);
    EXPECT_FALSE(use->isChecked());
    for (unsigned id : {272u, 276u, 277u, 284u, 273u, 274u, 275u})
        EXPECT_FALSE(Control<QWidget>(*page, id)->isEnabled()) << id;
    // The box counts differently from the stored type: index 1 is the DDE editor here, while index
    // 0, the command-line editor, is stored as type 1.
    type->setCurrentIndex(1);
    use->setChecked(true);
    EXPECT_TRUE(Control<QWidget>(*page, 274)->isEnabled());
    // isHidden asks whether the control itself was hidden. isVisible would also be false if just a
    // parent were not shown.
    EXPECT_FALSE(Control<QWidget>(*page, 274)->isHidden());
    EXPECT_TRUE(Control<QWidget>(*page, 276)->isHidden()) << "the command-line fields hide for DDE";

    // A DDE editor without a program: the sheet stays open on the page.
    sheet.accept();
    EXPECT_TRUE(sheet.isVisible());
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0], "Please enter the editor program.");
    EXPECT_EQ(dispatch.GetEditorType(), 0) << "nothing taken";

    // A command-line editor without arguments: No accepts it as it is.
    type->setCurrentIndex(0);
    Control<QLineEdit>(*page, 276)->setText("  vi");
    // Each line is one DDE string; the blank line is dropped and surrounding blanks go, which
    // leaves two. They are stored although the command-line editor is chosen, so that changing the
    // type does not lose them. The program name above keeps its leading blanks.
    Control<QPlainTextEdit>(*page, 275)->setPlainText("  System [open]\r\n\r\n  [go]");
    sheet.accept();
    EXPECT_FALSE(sheet.isVisible());
    // The second text is the question about the missing arguments. The hook's answer 7 lets the
    // sheet close.
    EXPECT_EQ(shown.texts.size(), 2u);
    EXPECT_EQ(dispatch.GetEditorType(), 1);
    EXPECT_EQ(IaReadEditorNumber("EditorType", "Type"), 1);
    EXPECT_EQ(IaReadEditorSetting("CmdLineEditor", "Application"), "  vi");
    EXPECT_EQ(IaReadEditorNumber("DDEEditor", "DdeNumCmdString"), 2);
    EXPECT_EQ(IaReadEditorSetting("DDEEditor", "DdeCmdStrings1"), "[go]");
}

}  // namespace

// ---- help keys of the pages

namespace {

// Serves both as the source of help files and as the viewer, so the test needs no real help. It
// does not own the list it writes to: asked has to be set before a topic is shown and must stay
// valid as long as the viewer is installed.
struct TopicRecorder : IfContextHelpFileDB, IfHelpViewer {
    int GetHelpFiles(const std::string&, std::list<std::string>& files) override
    {
        files = {"ide.chm"};
        return 1;
    }
    void GetAllHelpFiles(std::list<std::string>& files) override { files = {"ide.chm"}; }
    bool ShowTopic(const std::string&, const std::string& topic) override
    {
        asked->push_back(topic);
        return true;
    }
    std::vector<std::string>* asked = nullptr;
};

// Sends F1 to two pages and checks which topics reach the viewer, in order.
TEST(IaHelpPage, TheHelpKeyOpensThePagesTopic)
{
    std::vector<std::string> asked;
    TopicRecorder files;
    files.asked = &asked;
    auto viewer = std::make_unique<TopicRecorder>();
    viewer->asked = &asked;
    IfHelpLauncher::Instance().SetViewer(std::move(viewer));
    IaLanguagePage language(std::vector<IfLangStrings>{});
    QTest::keyClick(&language, Qt::Key_F1);
    IaCommonFontsPage fonts;
    QTest::keyClick(&fonts, Qt::Key_F1);
    EXPECT_EQ(asked, (std::vector<std::string>{"IDE_PAGE_LANGUAGE", "IDE_PAGE_COMMONFONT"}));
    // The viewer points to the local list, so it has to leave the launcher before this function
    // returns.
    IfHelpLauncher::Instance().SetViewer(nullptr);
}

}  // namespace
