// The Tools menu, its tools' files and settings, the Configure Tools dialog and tools that run
// as child processes with their output in "Tool Output", offscreen with a fresh settings
// folder; the manager's questions and dialogs are answered by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfLogServer.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/IDebugger.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/framework/gui/IfMenuPart.h"
#include "ide/projectmanager/gui/PgPackage.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgToolDialogs.h"
#include "ide/projectmanager/gui/PgToolProcess.h"
#include "ide/projectmanager/gui/PgTools.h"
#include "ide/projectmanager/gui/PgViewers.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "tests/e2e/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// The installation's common folder, a tool kit and the variables a tool's texts use.
class Variables : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override
    {
        // The whole text has to be the variable, so the caller must cut a word such as
        // `$ZT_DIR$/my tool` apart and hand over only the part between the dollar signs. An
        // unknown variable returns false and leaves the text as it was.
        if (text == "$ZT_DIR$")
            text = ztDir;
        else if (text == "$TOOLKIT_DIR$")
            text = toolkitDir;
        else if (text == "$FILE_PATH$")
            text = filePath;
        else
            return false;
        return true;
    }
    // The folders do not exist by default, so a manager finds no tool files there until a test
    // sets a real folder. The values stay set from one test to the next.
    std::string ztDir = "/nonexistent", toolkitDir = "/nonexistent", filePath;
};

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the six X in place, so this must be a writable
        // array and not a pointer to a literal.
        static char config[] = "/tmp/pgtoolsXXXXXX";
        ::mkdtemp(config);
        folder_ = config;
        // Has to come before the first test stores or reads a setting, so that the settings go to
        // the temporary folder and not to the user's own file.
        IfPersistentStorage::GetGlobalOptionStorage().SetPathName((folder_ + "/benchide.ini").c_str());
        // QApplication keeps a reference to argc and uses argv for as long as it lives, hence the
        // statics. The count of 3 leaves out the closing null pointer.
        static int argc = 3;
        static char name[] = "planview_tools_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        DbuCheckFrameworkVersion(PgRes::EnglishTexts());
    }
    void TearDown() override
    {
        // The manager goes while the application still exists, and the folder is removed only when
        // both are gone.
        IaToolMgr::Destroy();
        app_.reset();
        fs::remove_all(folder_);
    }

private:
    std::unique_ptr<QApplication> app_;
    std::string folder_;
};
// The environment is registered while statics are initialised, before the tests run. googletest
// takes ownership of the object and deletes it, so nothing here may do so. The variable exists
// only to have the call made.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

Variables& Vars()
{
    // Built on the first call and then shared by all tests, so a value set in one test is seen by
    // the code under test in the next.
    static Variables variables;
    return variables;
}

// The entries of "Tool Output".
class ToolOutput : public IfLogServer {
public:
    ToolOutput() { AnnounceCategories(); }
    // Unregistering in this destructor's body happens before the mutex and the entries are
    // destroyed, so no entry can arrive for members that are already gone.
    ~ToolOutput() override { UnregisterServer(); }
    void StartSession(const std::string& category) override
    {
        // Other categories are ignored. The tests use the count to tell whether a tool's start
        // opened a session: a cancelled start must leave it unchanged.
        if (category == "Tool Output")
            ++sessions;
    }
    void Log(const Entry& entry) override
    {
        // Log may be called on another thread than the one that reads the entries, so both sides
        // take the lock.
        std::lock_guard lock(mutex_);
        if (entry.Category() == "Tool Output")
            entries.push_back(entry.Text());
    }
    std::vector<std::string> Entries()
    {
        std::lock_guard lock(mutex_);
        // Returns a copy, which a test can index and sort without the lock. Two calls in a row may
        // differ while a tool is still writing.
        return entries;
    }
    int sessions = 0;

private:
    std::mutex mutex_;
    std::vector<std::string> entries;
};

// Answers the manager's questions with `answer` and records them.
struct Prompts {
    // The installed function holds `this`, so the object must stay where it is until the
    // destructor puts an empty function in its place. The second parameter of the question is
    // ignored.
    Prompts()
    {
        PgWorkspace::SetPrompt([this](const std::string& text, uint32_t) {
            asked.push_back(text);
            return answer;
        });
    }
    ~Prompts() { PgWorkspace::SetPrompt({}); }
    // The default of 1 serves plain messages. For the question about a running tool the tests
    // answer 2 to cancel, 6 for yes and 7 for no.
    int answer = 1;
    std::vector<std::string> asked;
};

// The idle work until `done` holds or the time is up.
template <typename Done>
bool PumpUntil(Done done, int milliseconds = 5000)
{
    // The steady clock does not jump when the system time is set, so the limit holds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // `done` is asked first, so a condition that already holds returns true without any pumping.
    // The time is checked only between rounds, so a slow round can overrun the limit a little.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Sleeps only when the manager reports nothing done, which avoids a busy loop while
        // waiting and reads on without delay while output keeps coming.
        if (!IaToolMgr::Instance().PumpOutput())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// With `redirect` at 1 the tool's output is captured for "Tool Output"; 0 lets it run uncaptured.
// Prompt, initial directory and availability keep the defaults of IaToolItem.
IaToolItem Tool(const std::string& text, const std::string& command, const std::string& arguments = {}, int redirect = 1)
{
    IaToolItem tool;
    tool.menuText = text;
    tool.command = command;
    tool.arguments = arguments;
    tool.redirect = redirect;
    return tool;
}

// The root's name can be chosen because the reader must accept any: one test uses "anyname" and
// still expects its item.
std::string ToolItems(const std::vector<std::string>& items, const std::string& root = "tools")
{
    std::string text = "<?xml version=\"1.0\"?>\n<" + root + ">\n";
    for (const std::string& item : items)
        text += "<item>" + item + "</item>\n";
    return text + "</" + root + ">\n";
}

// Label and command are inserted as they are, without escaping, so they must not contain
// characters that XML reserves.
std::string Item(const std::string& label, const std::string& cmd, int availability = 0)
{
    return "<redirect>1</redirect><prompt>0</prompt><label>" + label + "</label><cmd>" + cmd +
           "</cmd><args>$FILE_PATH$</args><initdir></initdir><availability>" + std::to_string(availability) +
           "</availability>";
}

// Gives one text for each entry in menu order: "-" for a separator, otherwise the text and the
// command id, as in "Kit tool=33869". Without a menu part the list is empty.
std::vector<std::string> MenuTexts(const IaToolMgr& manager)
{
    std::vector<std::string> texts;
    if (IfMenuPart* part = manager.MenuPart())
        for (const IfMenuItem& item : part->Impl().GetMenuHandle()->items)
            texts.push_back(item.kind == IfMenuItem::Kind::Separator ? "-" : item.text + "=" + std::to_string(item.id));
    return texts;
}

// Running, that is: neither gone nor a zombie waiting for whoever adopted it.
bool ProcessExists(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The program's name stands in parentheses and may itself contain blanks and parentheses, so
    // the last ')' is searched for. The state follows one blank later: in "123 (sleep) S 1" the
    // parenthesis is at 10 and the state at 12. If the process is gone the file cannot be opened,
    // the text is empty and the result is false.
    const size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
}

TEST(IaToolMgr, ToolItemFilesAreReadItemByItemUntilTheFirstBadOne)
{
    e2e::Folder folder("pgtoolitems");
    // The second item lacks its availability: the file gives its first item only.
    folder.Write("a.toolitems", ToolItems({Item("First", "one", 2),
                                           "<redirect>0</redirect><prompt>0</prompt><label>Bad</label><cmd>x</cmd>"
                                           "<args></args><initdir></initdir>",
                                           Item("Never", "three")},
                                          "anyname"));
    // None of the next files may add an item: a name with a leading dot, another extension, XML
    // that is not closed, and a file in a subfolder. The broken one must not spoil the items of
    // the good file either.
    folder.Write(".hidden.toolitems", ToolItems({Item("Hidden", "h")}));
    folder.Write("other.xml", ToolItems({Item("Other", "o")}));
    folder.Write("broken.toolitems", "<tools><item>");
    folder.Write("sub/deep.toolitems", ToolItems({Item("Deep", "d")}));
    std::vector<IaToolItem> tools;
    IaToolMgr::ReadToolItems(folder.Dir(), tools);
    // The third item of a.toolitems is complete, so a count of 1 shows that reading stops at the
    // bad item and does not merely skip it.
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0].menuText, "First");
    EXPECT_EQ(tools[0].command, "one");
    EXPECT_EQ(tools[0].arguments, "$FILE_PATH$");
    EXPECT_EQ(tools[0].availability, 2);
    EXPECT_EQ(tools[0].redirect, 1);
}

TEST(IaToolMgr, UserToolsInTheSettingsEndAtTheFirstGapAndKeepTheirOrder)
{
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    // The storage is shared by all tests, so the section is emptied first in case an earlier one
    // left tools in it.
    storage.DeleteSection("Tools");
    {
        IfPerOStream first(storage, "Tools", "ToolNumber1");
        first << std::string("Lint \"all\"") << std::string("lint") << std::string("-a $FILE_PATH$") << std::string("")
              << 1 << 0;  // ends after the prompt flag: availability 0
        // Number 2 is missing, so this tool is complete but must not be read.
        IfPerOStream third(storage, "Tools", "ToolNumber3");
        third << std::string("Third") << std::string("t") << std::string("") << std::string("") << 0 << 0 << 1;
    }
    std::vector<IaToolItem> tools = IaToolMgr::ReadUserTools();
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0].menuText, "Lint \"all\"");
    EXPECT_EQ(tools[0].arguments, "-a $FILE_PATH$");
    EXPECT_EQ(tools[0].redirect, 1);
    EXPECT_EQ(tools[0].availability, 0);

    // A value that cannot be read as far as the prompt flag drops it and every later tool.
    storage.Store("Tools", "ToolNumber2", "_ \"Short\" \"s\"");
    // Number 2 now exists, which closes the gap to the complete tool 3. The count staying at 1
    // shows that an unreadable value ends the reading and is not passed over.
    EXPECT_EQ(IaToolMgr::ReadUserTools().size(), 1u);

    // Written in list order under positions from 1; the old keys go.
    std::vector<IaToolItem> written = {Tool("B", "b", "x y", 0), Tool("A", "a", "", 1)};
    // The two tools differ in redirect, prompt and availability, so a mix-up of these numbers in
    // the stored text would show.
    written[0].availability = 2;
    written[1].prompt = 1;
    IaToolMgr::WriteUserTools(written);
    std::string value;
    EXPECT_TRUE(storage.Load("Tools", "ToolNumber1", value));
    // After the underscore come menu text, command, arguments and initial directory in quotes,
    // then redirect, prompt and availability. For B these numbers are 0, 0 and 2.
    EXPECT_EQ(value, "_ \"B\" \"b\" \"x y\" \"\" 0 0 2");
    // With two tools written, an old ToolNumber3 would follow them without a gap and "Third" would
    // come back as a third tool.
    EXPECT_FALSE(storage.Load("Tools", "ToolNumber3", value));
    EXPECT_EQ(IaToolMgr::ReadUserTools(), written);
    storage.DeleteSection("Tools");
}

// The debugger module's object: a session runs while `active`.
struct FakeDebugger : IDebugger {
    void* QueryInterface(const IfGuid& iid) override { return iid == kIDebuggerIID ? this : nullptr; }
    // The object lives on the test's stack, so the reference counting does nothing and must never
    // delete it.
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 1; }
    bool SetUp(const char*, const char*, const char*, int, const char* const*, const char*, const char*) override
    {
        return true;
    }
    bool Debug(const char*) override { return true; }
    void EndSession() override {}
    void ShutDown() override {}
    bool IsSessionActive() override { return active; }
    bool active = false;
};

TEST(IaToolMgr, MenuRangesSeparatorAvailabilityAndToolsBeyondARange)
{
    e2e::Folder common("pgcommon"), kit("pgkit");
    std::vector<std::string> many;
    // `i % 4` gives the first four tools the availabilities 0 to 3, one of each, which the checks
    // on ids 33847 to 33850 rely on.
    for (int i = 0; i < 23; ++i)
        many.push_back(Item("Common " + std::to_string(i), "c", i % 4));
    // Common tools are looked for in common/config below the installation folder, those of a tool
    // kit in config directly below its own folder.
    common.Write("common/config/common.toolitems", ToolItems(many));
    kit.Write("config/kit.toolitems", ToolItems({Item("Kit tool", "k")}));
    Vars().ztDir = common.Dir();
    Vars().toolkitDir = kit.Dir();
    IfPersistentStorage::GetGlobalOptionStorage().DeleteSection("Tools");
    // The folders and settings are prepared first and the old manager is destroyed, so that the
    // next Instance() reads them afresh.
    IaToolMgr::Destroy();
    // Must exist before the manager is made, because the message about tools left out of the menu
    // is logged while the first menu is built.
    ToolOutput log;
    IaToolMgr& manager = IaToolMgr::Instance();

    // 23 common tools: the menu holds 20, and says so once, so that the 23rd never takes the
    // id of the first tool-chain tool.
    ASSERT_EQ(manager.CommonTools().size(), 23u);
    std::vector<std::string> texts = MenuTexts(manager);
    ASSERT_EQ(texts.size(), 20u);
    // The twenty ids run from 33847 to 33847 + 19 = 33866. Index 22 would get 33869, which is the
    // id expected for "Kit tool" below.
    EXPECT_EQ(texts.front(), "Common 0=33847");
    EXPECT_EQ(texts.back(), "Common 19=33866");
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].find("3 tools are not in the Tools menu"), std::string::npos);
    // A tool beyond the range stays in the list but has the id 0, so no command can reach it.
    EXPECT_EQ(manager.CommonTools()[22].commandId, 0u);

    manager.SetToolChain("SAM8");
    texts = MenuTexts(manager);
    ASSERT_EQ(texts.size(), 21u);
    EXPECT_EQ(texts.back(), "Kit tool=33869");
    // The same chain again reads nothing: a file added since does not appear.
    kit.Write("config/more.toolitems", ToolItems({Item("Later", "l")}));
    manager.SetToolChain("SAM8");
    EXPECT_EQ(manager.ToolChainTools().size(), 1u);

    manager.UserTools() = {Tool("Mine", "m")};
    manager.BuildMenu();
    texts = MenuTexts(manager);
    // 20 common tools, 1 of the tool chain, the separator and 1 user tool make 23. User tools come
    // last but have the lowest ids, from 33827 on.
    ASSERT_EQ(texts.size(), 23u);
    EXPECT_EQ(texts[21], "-");
    EXPECT_EQ(texts[22], "Mine=33827");

    // Availability: 0 always, 1 while debugging, 2 while not, 3 never; no debugger module
    // means no session.
    auto enabled = [&](uint32_t id) {
        bool on = false;
        // The return value says whether the id belongs to the manager, `on` whether it is enabled.
        // An id past the end of a list must still be handled, with `on` false.
        EXPECT_TRUE(manager.OnUpdateCmd(id, on));
        return on;
    };
    // Ids 33847 to 33850 are "Common 0" to "Common 3", with the availabilities 0, 1, 2 and 3 in
    // this order.
    EXPECT_TRUE(enabled(33847));
    EXPECT_FALSE(enabled(33848));
    EXPECT_TRUE(enabled(33849));
    EXPECT_FALSE(enabled(33850));
    EXPECT_FALSE(enabled(33828));  // past the end of the user list
    EXPECT_TRUE(enabled(PgRes::kCmdConfigureTools));
    // The main frame's menus ask through the command targets.
    bool routed = true;
    // `routed` starts as true, so finding it false proves that the request got as far as the
    // manager and was answered there.
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchUpdateCmd(33848, routed));
    EXPECT_FALSE(routed);
    FakeDebugger debugger;
    debugger.active = true;
    // The registry is given the address of a local object, so it has to be unregistered before the
    // test returns.
    IfComponentRegistry::Register(kDebuggerComponentName, &debugger);
    EXPECT_TRUE(enabled(33848));
    EXPECT_FALSE(enabled(33849));
    IfComponentRegistry::Unregister(kDebuggerComponentName);

    // Closing the workspace drops the chain's tools; without tools there is no menu part.
    manager.ClearToolChainTools();
    EXPECT_TRUE(manager.ToolChainName().empty());
    // Only "Kit tool" is gone: 20 common tools, the separator and "Mine" remain.
    EXPECT_EQ(MenuTexts(manager).size(), 23u - 1u);
    Vars().ztDir = "/nonexistent";
    IaToolMgr::Destroy();
    IaToolMgr& empty = IaToolMgr::Instance();
    // The installation folder does not exist now and the settings section was deleted above, so
    // the new manager starts without tools.
    EXPECT_EQ(empty.MenuPart(), nullptr);
    empty.UserTools() = {Tool("Only", "o")};
    empty.BuildMenu();
    // With user tools alone there is nothing to set apart, so no separator comes before them.
    EXPECT_EQ(MenuTexts(empty), std::vector<std::string>{"Only=33827"});
}

TEST(IaToolMgr, ArgumentsAreSplitIntoWordsAndExpandedOneByOne)
{
    // A value with blanks and quotes stays one argument; nothing is appended to the command.
    Vars().filePath = "/tmp/my dir/a \"quoted\" 'file'.c";
    IaToolMgr::Launch launch;
    // The variable gives one argument with and without quotes around it, because the text is split
    // before the values are put in. Splitting afterwards would break the path at its blank and
    // drop its quotes.
    ASSERT_TRUE(IaToolMgr::PrepareLaunch(Tool("t", "/bin/echo"), "-v \"$FILE_PATH$\" $FILE_PATH$ \"two words\"", launch));
    EXPECT_EQ(launch.arguments, (std::vector<std::string>{"/bin/echo", "-v", Vars().filePath, Vars().filePath, "two words"}));
    // The command is handled like an argument: its quotes go and the blank inside stays. The
    // program need not exist, as preparing does not start it.
    ASSERT_TRUE(IaToolMgr::PrepareLaunch(Tool("t", "\"$ZT_DIR$/my tool\""), "", launch));
    EXPECT_EQ(launch.arguments, std::vector<std::string>{Vars().ztDir + "/my tool"});

    struct Case {
        std::string command, arguments, directory;
        const char* message;  // null: the tool runs
    };
    // This is 9 characters long, so 1008 letters give 1017 together and pass, while 1009 give 1018
    // and are refused. The blank between command and arguments is not part of these sums.
    const std::string command = "/bin/true";
    const Case cases[] = {
        {command, std::string(1017 - command.size(), 'a'), "", nullptr},
        {command, std::string(1018 - command.size(), 'a'), "", "The command line \"/bin/true aaa"},
        {command, "$NOSUCH$ x", "", "The argument variable $NOSUCH$ in \"$NOSUCH$ x\" cannot be expanded."},
        {"$NOSUCH$/x", "", "", "The argument variable $NOSUCH$ in \"$NOSUCH$/x\" cannot be expanded."},
        {command, "", "$NOSUCH$", "The argument variable $NOSUCH$ in the initial directory cannot be expanded."},
    };
    for (const Case& c : cases) {
        IaToolItem tool = Tool("t", c.command);
        tool.initialDirectory = c.directory;
        const bool ok = IaToolMgr::PrepareLaunch(tool, c.arguments, launch);
        // Only the length of the arguments is printed on a failure, since two of the cases are
        // over a thousand characters long.
        EXPECT_EQ(ok, c.message == nullptr) << c.arguments.size();
        if (c.message) {
            // Searching backwards from position 0 can match only at the start, so this checks how
            // the message begins.
            EXPECT_EQ(launch.message.rfind(c.message, 0), 0u) << launch.message;
            // `launch` is used again for each case and still holds the arguments of an earlier
            // success, so a failure must clear them.
            EXPECT_TRUE(launch.arguments.empty());
        }
    }
    // The table compares only the start of a message; the limit is named further on in it and is
    // looked for separately.
    IaToolMgr::PrepareLaunch(Tool("t", command), std::string(1018 - command.size(), 'a'), launch);
    EXPECT_NE(launch.message.find("shorter than 1018 characters"), std::string::npos);
}

// A user tool: a script writing lines, a CR LF line, a partial last line and leaving a
// grandchild that sleeps with the output pipe.
TEST(IaToolMgr, ToolOutputLinesAndTheWholeGroupEndsWhenAnotherToolStarts)
{
    e2e::Folder folder("pgrun");
    folder.Write("tool.sh", "#!/bin/sh\n"
                            "echo first\n"
                            "printf 'second\\r\\n'\n"
                            "sleep 30 &\n"
                            "echo $! > \"$1\"\n"
                            "printf 'partial'\n");
    ::chmod(folder.Path("tool.sh").c_str(), 0755);
    // The file's name contains a blank, so the script writes to the right file only if the path
    // reaches it as one argument.
    Vars().filePath = folder.Path("sleeper pid");
    IaToolMgr::Destroy();
    IaToolMgr& manager = IaToolMgr::Instance();
    ToolOutput log;
    Prompts prompts;
    manager.RunTool(Tool("Script", folder.Path("tool.sh"), "\"$FILE_PATH$\""));
    // The shell makes the file before it writes the number: wait for the whole line.
    ASSERT_TRUE(PumpUntil([&] {
        return log.Entries().size() >= 1 && folder.Exists("sleeper pid") &&
               folder.Read("sleeper pid").find('\n') != std::string::npos;
    }));
    ASSERT_TRUE(PumpUntil([&] {
        std::string all;
        for (const std::string& entry : log.Entries())
            all += entry + "\n";
        // The carriage return is gone from the second line, and "partial" is absent: it has no
        // line end and the pipe is still open, so more of the line could follow.
        return all == "first\nsecond\n";
    }));
    EXPECT_EQ(log.sessions, 1);
    // stoi stops at the line end that `echo` wrote after the number.
    const pid_t sleeper = std::stoi(folder.Read("sleeper pid"));
    EXPECT_TRUE(ProcessExists(sleeper));
    // The script has ended, its grandchild keeps the pipe: the tool still counts as running.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    manager.PumpOutput();
    EXPECT_TRUE(manager.IsToolRunning());

    // No leaves it running; Cancel starts nothing.
    prompts.answer = 2;
    // "never" would show up in the list of entries compared at the end of the test.
    manager.RunTool(Tool("Other", "/bin/echo", "never"));
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0], ResString(PgRes::kStrToolStillRunning));
    // Yes ends the first tool's whole group; its partial line is logged at its end.
    prompts.answer = 6;
    manager.RunTool(Tool("Other", "/bin/echo", "next"));
    ASSERT_EQ(prompts.asked.size(), 2u);
    // Waits for one second at most. The process sleeps for 30, so if it is gone by then it was
    // ended and did not finish by itself.
    for (int i = 0; i < 200 && ProcessExists(sleeper); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(ProcessExists(sleeper));
    ASSERT_TRUE(PumpUntil([&] { return !manager.IsToolRunning() && log.Entries().size() == 3; }));
    // The ended tool's last output and the new tool's come in either order.
    std::vector<std::string> entries = log.Entries();
    // The first entry was logged before the second tool started and stays in front; only the rest
    // is sorted.
    std::sort(entries.begin() + 1, entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"first\nsecond", "next", "partial"}));
    // One session for each tool that was started. The cancelled start opened none.
    EXPECT_EQ(log.sessions, 2);
}

TEST(IaToolMgr, NoKeepsBothToolsAndEachIsReadAndReaped)
{
    IaToolMgr::Destroy();
    IaToolMgr& manager = IaToolMgr::Instance();
    ToolOutput log;
    Prompts prompts;
    // The sleep keeps this tool running while the second one starts, so that the question is
    // asked, and makes it finish last.
    manager.RunTool(Tool("Slow", "/bin/sh", "-c \"sleep 0.3; echo slow\""));
    prompts.answer = 7;
    manager.RunTool(Tool("Fast", "/bin/sh", "-c \"echo fast\""));
    EXPECT_EQ(prompts.asked.size(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return !manager.IsToolRunning(); }));
    // Output appears in the order in which it was written, not in the order of the starts, and
    // neither tool's line is lost.
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"fast", "slow"}));
}

TEST(IaToolMgr, StandardInputIsAtItsEndAndTheToolHoldsOnlyThreeDescriptors)
{
    // Descriptors of the IDE without close-on-exec (as libraries open them) stay out of the tool.
    const int leaked = ::open("/dev/null", O_RDONLY);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    IaToolMgr::Destroy();
    IaToolMgr& manager = IaToolMgr::Instance();
    ToolOutput log;
    // `cat` returns at once only if its input is at the end. Otherwise the tool would never finish
    // and the wait below would run out of time.
    manager.RunTool(Tool("Count", "/bin/sh", "-c \"ls /proc/self/fd | wc -l; cat; echo read to the end\""));
    ASSERT_TRUE(PumpUntil([&] { return !manager.IsToolRunning(); }));
    const std::vector<std::string> entries = log.Entries();
    ASSERT_FALSE(entries.empty());
    // The entries are joined because the lines may arrive together or one at a time.
    std::string all;
    for (const std::string& entry : entries)
        all += entry + "\n";
    // ls itself holds one more: the folder it lists.
    EXPECT_EQ(all, "4\nread to the end\n");
    ::close(leaked);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST(IaToolMgr, TheArgumentDialogAndFailuresStartNothing)
{
    e2e::Folder folder("pgprompt");
    IaToolMgr::Destroy();
    IaToolMgr& manager = IaToolMgr::Instance();
    ToolOutput log;
    Prompts prompts;
    std::string shownPrompt, shownArguments;
    // The runner stands in for showing the dialog: it gets the dialog ready to use, and its return
    // value counts as the user's choice.
    PgSetDialogRunner([&](QDialog& dialog) {
        auto* lines = dynamic_cast<IaToolCmdLineDlg*>(&dialog);
        EXPECT_NE(lines, nullptr);
        // Controls carry their number as the Qt object name, so the label is found by the text
        // "2858".
        shownPrompt = dialog.findChild<QLabel*>("2858") ? dialog.findChild<QLabel*>("2858")->text().toStdString() : "";
        shownArguments = lines->Arguments();
        // The arguments are changed even though the dialog is then cancelled, so the edit alone
        // must not start the tool.
        lines->SetArguments("-c \"echo edited > '" + folder.Path("out") + "'\"");
        return static_cast<int>(QDialog::Rejected);
    });
    // With redirect at 0 nothing reaches "Tool Output", so the command writes a file to show that
    // it ran.
    IaToolItem tool = Tool("Ask me", "/bin/sh", "-c true", 0);
    tool.prompt = 1;
    manager.RunTool(tool);
    EXPECT_EQ(shownPrompt, "Enter the arguments of Ask me:");
    EXPECT_EQ(shownArguments, "-c true");
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(log.sessions, 0);

    // OK: the edited arguments run, here in a tool whose output is not captured.
    PgSetDialogRunner([&](QDialog& dialog) {
        static_cast<IaToolCmdLineDlg&>(dialog).SetArguments("-c \"echo edited > '" + folder.Path("out") + "'\"");
        return static_cast<int>(QDialog::Accepted);
    });
    manager.RunTool(tool);
    // The runner refers to locals of this test and has to be removed before they go out of scope.
    PgSetDialogRunner({});
    // The uncaptured tool gives no output to wait for, so its file is polled for up to two
    // seconds. Waiting for text, and not just for the file, matters because the shell creates the
    // file before it writes.
    for (int i = 0; i < 200 && folder.Read("out").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(folder.Read("out"), "edited\n");
    EXPECT_FALSE(manager.IsToolRunning());

    // A program that does not exist: the system's text, nothing kept.
    manager.RunTool(Tool("Missing", folder.Path("missing")));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0], "No such file or directory");
    EXPECT_FALSE(manager.IsToolRunning());
    // 9 characters of command and 1009 of arguments make 1018, one too many. The refusal from
    // preparing the launch reaches the user through the same prompt as a failed start.
    manager.RunTool(Tool("Long", "/bin/true", std::string(1009, 'a')));
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_NE(prompts.asked[1].find("1018"), std::string::npos);
}

template <typename T>
T* Control(QDialog& dialog, int id)
{
    // The dialog's controls have their decimal id as object name. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    T* control = dialog.findChild<T*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

TEST(IaCfgToolDlg, EditsCopiesValidatesAndReplacesTheListOnlyWithOk)
{
    std::vector<IaToolItem> tools;
    std::vector<std::string> told;
    {
        IaCfgToolDlg dialog(&tools, nullptr);
        // Catches the dialog's messages as texts, so that no message box waits for an answer.
        dialog.tell = [&](const std::string& text) { told.push_back(text); };
        dialog.show();
        auto* list = Control<QListWidget>(dialog, IaCfgToolDlg::kList);
        auto* menuText = Control<QLineEdit>(dialog, IaCfgToolDlg::kMenuText);
        auto* command = Control<QLineEdit>(dialog, IaCfgToolDlg::kCommand);
        auto* arguments = Control<QLineEdit>(dialog, IaCfgToolDlg::kArguments);
        auto* remove = Control<QPushButton>(dialog, IaCfgToolDlg::kRemove);
        auto* redirect = Control<QCheckBox>(dialog, IaCfgToolDlg::kRedirect);
        auto* availability = Control<QComboBox>(dialog, IaCfgToolDlg::kAvailability);
        // No tools: every field control disabled, New usable.
        EXPECT_FALSE(menuText->isEnabled() || command->isEnabled() || remove->isEnabled() || availability->isEnabled());
        EXPECT_TRUE(Control<QPushButton>(dialog, IaCfgToolDlg::kNew)->isEnabled());

        dialog.OnNew();
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(menuText->text(), "New Tool");
        EXPECT_TRUE(menuText->isEnabled());
        // Everything is selected first, so the typed text replaces "New Tool" and is not added to
        // it.
        menuText->selectAll();
        QTest::keyClicks(menuText, "Lint");
        EXPECT_EQ(list->item(0)->text(), "Lint");  // with every key
        // Another New while the shown tool has no command: 18522, and it stays shown.
        dialog.OnNew();
        EXPECT_EQ(told, std::vector<std::string>{"The tool needs a command."});
        EXPECT_EQ(list->count(), 1);
        command->setText("lint");
        arguments->setText("$FILE_PATH$");
        redirect->setChecked(true);
        availability->setCurrentIndex(2);
        dialog.OnNew();
        ASSERT_EQ(list->count(), 2);
        // OnNew has stored the fields in the first tool and now shows the second, which starts
        // without a command.
        EXPECT_TRUE(command->text().isEmpty());
        // Selecting the first while the second has no menu text: 18521, the second stays.
        menuText->clear();
        list->setCurrentRow(0);
        EXPECT_EQ(told.back(), "The tool needs a menu text.");
        // The list had already moved to row 0 and must be put back to the tool whose fields are
        // incomplete.
        EXPECT_EQ(list->currentRow(), 1);
        menuText->setText("Size");
        command->setText("size");
        list->setCurrentRow(0);
        // These are the values that were stored when the second tool was added, now put back into
        // the fields.
        EXPECT_EQ(command->text(), "lint");
        EXPECT_TRUE(redirect->isChecked());
        EXPECT_EQ(availability->currentIndex(), 2);

        // Remove: nothing selected, fields empty and disabled; again only beeps.
        list->setCurrentRow(1);
        dialog.OnRemove();
        EXPECT_EQ(list->count(), 1);
        EXPECT_EQ(list->currentRow(), -1);
        EXPECT_TRUE(menuText->text().isEmpty());
        EXPECT_FALSE(menuText->isEnabled());
        const size_t toldBefore = told.size();
        dialog.OnRemove();
        EXPECT_EQ(told.size(), toldBefore);

        // Nine tools at most.
        for (int i = 1; i < IaCfgToolDlg::kMaxTools; ++i) {
            dialog.OnNew();
            command->setText(QString("tool%1").arg(i));
        }
        EXPECT_EQ(list->count(), 9);
        dialog.OnNew();
        EXPECT_EQ(told.back(), "No more tools can be added.");
        EXPECT_EQ(list->count(), 9);

        const fs::path dir = fs::path(ZT_DIST_DIR).parent_path() / "screens";
        fs::create_directories(dir);
        list->setCurrentRow(0);
        dialog.resize(560, 420);
        // The picture is written for people to look at; no check depends on it.
        dialog.grab().save(QString::fromStdString((dir / "pm-tools.png").string()));

        // Browse adds no extension to a program's name; cancelled, it leaves the command.
        std::string suffix = "unset";
        PgSetDialogRunner([&](QDialog& shown) {
            suffix = static_cast<QFileDialog&>(shown).defaultSuffix().toStdString();
            return static_cast<int>(QDialog::Rejected);
        });
        dialog.OnBrowse();
        PgSetDialogRunner({});
        EXPECT_EQ(suffix, "");
        EXPECT_EQ(command->text(), "lint");

        // Cancel: the list stays as it was.
        dialog.reject();
        // The dialog held nine tools at this point, so it works on its own copy and the caller's
        // list changes only with OK.
        EXPECT_TRUE(tools.empty());
    }

    // OK replaces the list in the dialog's order, with the fields shown stored first.
    tools = {Tool("A", "a"), Tool("B", "b")};
    IaCfgToolDlg dialog(&tools, nullptr);
    auto* list = Control<QListWidget>(dialog, IaCfgToolDlg::kList);
    EXPECT_EQ(list->currentRow(), 0);
    list->setCurrentRow(1);
    // No change of selection follows this edit, so accept() itself has to store the fields shown.
    Control<QLineEdit>(dialog, IaCfgToolDlg::kArguments)->setText("-x");
    dialog.accept();
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[1].arguments, "-x");
    EXPECT_EQ(tools[0], Tool("A", "a"));
}

// Configure Tools from the menu command: OK stores the tools and rebuilds the menu; Cancel
// leaves both.
TEST(IaCfgToolDlg, OkStoresTheToolsAndRebuildsTheMenuAndCancelLeavesThem)
{
    IfPersistentStorage::GetGlobalOptionStorage().DeleteSection("Tools");
    IaToolMgr::Destroy();
    IaToolMgr& manager = IaToolMgr::Instance();
    // The runner refers to this variable, so one runner serves for both passes: the first cancels,
    // the second presses OK.
    int result = QDialog::Rejected;
    PgSetDialogRunner([&](QDialog& dialog) {
        auto& tools = static_cast<IaCfgToolDlg&>(dialog);
        tools.OnNew();
        dialog.findChild<QLineEdit*>(QString::number(IaCfgToolDlg::kCommand))->setText("/bin/true");
        if (result == QDialog::Accepted)
            tools.accept();
        else
            tools.reject();
        return result;
    });
    // The command goes through the global command targets, so the manager has to exist by now;
    // Instance() above made sure of it.
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(PgRes::kCmdConfigureTools));
    // There are no tools of any kind, so the menu part would appear only if the cancelled tool had
    // been taken over.
    EXPECT_EQ(manager.MenuPart(), nullptr);
    EXPECT_TRUE(IaToolMgr::ReadUserTools().empty());
    result = QDialog::Accepted;
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(PgRes::kCmdConfigureTools));
    PgSetDialogRunner({});
    EXPECT_EQ(MenuTexts(manager), std::vector<std::string>{"New Tool=33827"});
    ASSERT_EQ(IaToolMgr::ReadUserTools().size(), 1u);
    EXPECT_EQ(IaToolMgr::ReadUserTools()[0].command, "/bin/true");
    IfPersistentStorage::GetGlobalOptionStorage().DeleteSection("Tools");
}

TEST(PgViewerAssociations, FileFormatLookupByExtensionAndSavingOnlyAfterAChange)
{
    e2e::Folder folder("pgviewers");
    folder.Write("FileViewerAssociations.xml",
                 "<?xml version=\"1.0\"?>\n<viewers>\n"
                 "<association><extensions>.h, .c;;.inc</extensions><action>Built-in Editor</action></association>\n"
                 "<association><extensions>c C</extensions><action>never</action></association>\n"
                 "<other><extensions>.c</extensions><action>skipped</action></other>\n"
                 "<association><extensions>.c</extensions></association>\n"
                 "<association><extensions>.C</extensions><action>view $FILE_PATH$</action></association>\n"
                 "</viewers>\n");
    PgViewerAssociations store(folder.Path("FileViewerAssociations.xml"));
    EXPECT_TRUE(store.Load());
    // The `other` element and the association without an action are left out. "c C" is kept as an
    // entry, though it matches no file because its extensions lack the dot.
    ASSERT_EQ(store.Count(), 3u);
    struct Case {
        const char* file;
        std::vector<std::string> actions;
    };
    const Case cases[] = {
        {"main.c", {"Built-in Editor", "view $FILE_PATH$"}},
        {"/src/x.y/MAIN.C", {"Built-in Editor", "view $FILE_PATH$"}},
        {"lib.INC", {"Built-in Editor"}},
        {"noextension", {}},
        {"dir.c/noextension", {}},
        {"main.cpp", {}},
    };
    for (const Case& c : cases) {
        // The list starts with one entry to show that FindActions appends to it and returns its
        // new total size, hence the `+ 1` below.
        std::vector<std::string> actions = {"before"};
        EXPECT_EQ(store.FindActions(c.file, actions), c.actions.size() + 1) << c.file;
        actions.erase(actions.begin());
        EXPECT_EQ(actions, c.actions) << c.file;
    }

    // Saving an unchanged store leaves the file as it was; a change rewrites all of it.
    const std::string before = folder.Read("FileViewerAssociations.xml");
    store.Save();
    EXPECT_EQ(folder.Read("FileViewerAssociations.xml"), before);
    // There are three entries, so 7 is out of range: Remove and Set do nothing, Get leaves both
    // texts alone, and the store does not count as modified.
    store.Remove(7);
    store.Set(7, "x", "y");
    std::string extensions = "keep", action = "keep";
    store.Get(7, extensions, action);
    EXPECT_EQ(extensions + action, "keepkeep");
    EXPECT_FALSE(store.IsModified());
    store.Set(1, ".s18", "Explorer Default");
    store.Add(".map", "less");
    store.Save();
    PgViewerAssociations again(folder.Path("FileViewerAssociations.xml"));
    again.Load();
    // Three entries and the added one make four. Set replaced the entry at index 1 in place, and
    // Add put the new one at the end, at index 3.
    ASSERT_EQ(again.Count(), 4u);
    again.Get(1, extensions, action);
    EXPECT_EQ(extensions + "|" + action, ".s18|Explorer Default");
    again.Get(3, extensions, action);
    EXPECT_EQ(extensions + "|" + action, ".map|less");

    // Other roots and broken files give nothing.
    folder.Write("other.xml", "<associations><association><extensions>.c</extensions><action>a</action>"
                              "</association></associations>");
    folder.Write("broken.xml", "<viewers><association>");
    for (const char* name : {"other.xml", "broken.xml", "missing.xml"}) {
        PgViewerAssociations empty(folder.Path(name));
        // Load returns true even for a broken or missing file, so its result does not tell whether
        // anything was read; IsEmpty does.
        EXPECT_TRUE(empty.Load());
        EXPECT_TRUE(empty.IsEmpty()) << name;
    }
}

TEST(PgViewerAssociations, HoldersReadTheGeneralAndTheToolChainFile)
{
    std::string settings;
    ASSERT_TRUE(IfGetOptionStorageDirectory(settings));
    e2e::Folder unused;
    fs::create_directories(settings + "/SAM8");
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // holder reads it.
    std::ofstream(settings + "/FileViewerAssociations.xml")
        << "<viewers><association><extensions>.c</extensions><action>general</action></association></viewers>";
    std::ofstream(settings + "/SAM8/FileViewerAssociations.xml")
        << "<viewers><association><extensions>.c</extensions><action>chain</action></association></viewers>";
    PgViewerAssociationsHolder general, chain("SAM8");
    std::vector<std::string> actions;
    EXPECT_EQ(general->FindActions("a.c", actions), 1u);
    // The 2 is the size of the list, which still holds "general"; the chain's own file adds one
    // match.
    EXPECT_EQ(chain->FindActions("a.c", actions), 2u);
    EXPECT_EQ(actions, (std::vector<std::string>{"general", "chain"}));
    PgViewerAssociationsHolder copy(chain);
    copy->Add(".h", "x");
    // Copying a holder copies its store, so an addition to the copy must not show in the holder it
    // came from.
    EXPECT_EQ(chain->Count(), 1u);
    EXPECT_EQ(copy->Count(), 2u);
    EXPECT_TRUE(copy->IsModified());
    // The settings folder is shared by all tests, so files left here would be read by later
    // holders.
    fs::remove_all(settings + "/SAM8");
    fs::remove(settings + "/FileViewerAssociations.xml");
}

TEST(PgViewerAssociations, ACommandLineViewerGetsTheFileAsOneArgument)
{
    e2e::Folder folder("pgviewer");
    // The script writes each argument in brackets on its own line, so an argument that was split
    // or joined would show. The file goes next to the script.
    folder.Write("viewer.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$(dirname \"$0\")/args\"\n");
    ::chmod(folder.Path("viewer.sh").c_str(), 0755);
    Vars().filePath = "/tmp/a b/\"c\" d.c";
    std::string expanded;
    ASSERT_EQ(PgStartViewerCommand("\"" + folder.Path("viewer.sh") + "\" -n $FILE_PATH$", expanded), PgViewerStart::Started);
    // The text handed back has the expanded words joined by blanks, without the quotes that
    // grouped them. It is for display; the viewer gets the separate words.
    EXPECT_EQ(expanded, folder.Path("viewer.sh") + " -n " + Vars().filePath);
    // The viewer runs by itself and nothing reports its end, so its file is polled for up to three
    // seconds.
    for (int i = 0; i < 300 && folder.Read("args").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(folder.Read("args"), "[-n]\n[/tmp/a b/\"c\" d.c]\n");
    EXPECT_EQ(PgStartViewerCommand("view $NOSUCH$ $FILE_PATH$", expanded), PgViewerStart::ExpandFailed);
    // Expansion stops at the first variable that fails, and the text ends with that variable;
    // $FILE_PATH$ after it is not reached.
    EXPECT_EQ(expanded, "view $NOSUCH$");
    EXPECT_EQ(PgStartViewerCommand(folder.Path("missing") + " x", expanded), PgViewerStart::StartFailed);
}

}  // namespace
