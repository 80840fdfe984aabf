#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/gui/session/DgLogHandler.h"
#include "platform/Reporter.h"
#include "tests/e2e/ToolRun.h"

namespace {

// 2026-12-19 15:00:00 UTC; the stamps are local time, so they are compared with the C library's.
constexpr std::time_t kWhen = 1797692400;

std::string StampOf(std::time_t when) {
    std::string text = std::ctime(&when);
    text.pop_back();
    return text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Prompts : public platform::Reporter {
public:
    Answer Ask(const Prompt& prompt) override {
        texts.push_back(prompt.text);
        return Answer::Ok;
    }
    std::vector<std::string> texts;
};

class ProjectDir : public IfArgVarExpander {
public:
    explicit ProjectDir(std::string dir) : dir_(std::move(dir)) {}
    bool Expand(std::string& text) override {
        if (text != "$PROJ_DIR$") return false;
        text = dir_;
        return true;
    }

private:
    std::string dir_;
};

TEST(DgLogHandler, KeepsTheLatestThousandMessagesWithTheirCategories) {
    DgLogHandler log([] { return kWhen; });
    EXPECT_EQ(DgLogHandler::CategoryOf(0), 8);
    EXPECT_EQ(DgLogHandler::CategoryOf(1), 4);
    EXPECT_EQ(DgLogHandler::CategoryOf(2), 2);
    EXPECT_EQ(DgLogHandler::CategoryOf(3), 1);
    log.OnLog(7, "no such severity");
    for (int i = 0; i <= DgLogHandler::kLimit; ++i) log.OnLog(i % 4, "message " + std::to_string(i));
    std::string stamp, text;
    EXPECT_FALSE(log.LookUp(0, stamp, text));  // the first one went, the ignored one had no number
    ASSERT_TRUE(log.LookUp(1, stamp, text));
    EXPECT_EQ(text, "message 1");
    EXPECT_EQ(stamp, StampOf(kWhen));
    ASSERT_TRUE(log.LookUp(DgLogHandler::kLimit, stamp, text));
    EXPECT_EQ(text, "message 1000");
    log.StartLogSession();
    EXPECT_FALSE(log.LookUp(1, stamp, text));
    log.OnLog(3, "again");
    ASSERT_TRUE(log.LookUp(0, stamp, text));
    EXPECT_EQ(text, "again");
}

// The file gets the chosen categories, one line each with its stamp, a message's CR LF as LF;
// the settings are read at the listener's start and written at its end.
TEST(DgLogListener, CopiesTheChosenCategoriesIntoItsFile) {
    e2e::Folder box{"debug-log"};
    ProjectDir project(box.Dir());
    IfPersistentStorage storage("Debug", box.Path("project.dni").c_str());
    DgLogHandler log([] { return kWhen; });
    {
        DgLogListener listener(log, &storage);
        EXPECT_FALSE(listener.Logging());
        ASSERT_TRUE(listener.SetLogFile("$PROJ_DIR$/session.log", 1 | 2));
        log.OnLog(kDkLogError, "broken\r\nline");
        log.OnLog(kDkLogMessage, "not wanted");
        log.OnLog(kDkLogWarning, "careful");
    }
    const std::string stamp = StampOf(kWhen);
    EXPECT_EQ(ReadFile(box.Path("session.log")), stamp + ": broken\nline\n" + stamp + ": careful\n");
    EXPECT_TRUE(DgLogListener::FileExists("$PROJ_DIR$/session.log"));

    // The next session goes on appending to the same file, with every category of the mask.
    DgLogListener again(log, &storage);
    EXPECT_TRUE(again.Logging());
    EXPECT_EQ(again.StoredPath(), "$PROJ_DIR$/session.log");
    EXPECT_EQ(again.Mask(), 3u);
    log.OnLog(kDkLogError, "second session");
    again.StopLogging();
    log.OnLog(kDkLogError, "after the stop");
    EXPECT_EQ(ReadFile(box.Path("session.log")), stamp + ": broken\nline\n" + stamp +
                                                     ": careful\nDebug log file opened.\n" + stamp +
                                                     ": second session\n");
}

TEST(DgLogListener, AFileThatCannotBeOpenedIsReportedAndLoggingStaysOff) {
    e2e::Folder box{"debug-log"};
    IfPersistentStorage storage("Debug", box.Path("project.dni").c_str());
    storage.Store("Log file", "LoggingEnabled", 1ul);
    storage.Store("Log file", "LogFile", box.Path("no/such/folder/x.log"));
    Prompts prompts;
    platform::ScopedReporter reporter(prompts);
    DgLogHandler log;
    DgLogListener listener(log, &storage);
    EXPECT_FALSE(listener.Logging());
    EXPECT_EQ(listener.StoredPath(), "");
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.texts[0], box.Path("no/such/folder/x.log") + "\nThe log file cannot be opened.");
    EXPECT_FALSE(listener.SetLogFile(box.Path("no/such/folder/y.log"), 0));
    EXPECT_FALSE(listener.Logging());
    EXPECT_EQ(prompts.texts.size(), 2u);
}

// The kernel's thread logs while the GUI thread starts and ends listeners and changes the file.
TEST(DgLogListener, AKernelThreadLogsWhileListenersComeAndGo) {
    e2e::Folder box{"debug-log"};
    IfPersistentStorage storage("Debug", box.Path("project.dni").c_str());
    DgLogHandler log;
    std::atomic<bool> done{false};
    std::thread kernel([&] {
        for (int i = 0; i < 5000; ++i) log.OnLog(kDkLogError, "line " + std::to_string(i));
        done = true;
    });
    // At least one round, however soon the kernel's thread is done.
    int rounds = 0;
    do {
        DgLogListener listener(log, &storage);
        listener.SetLogFile(box.Path("busy.log"), 0);
        ++rounds;
    } while (!done);
    kernel.join();
    EXPECT_GT(rounds, 0);
    // Whole lines only: a line is never cut by a change of file.
    std::istringstream lines(ReadFile(box.Path("busy.log")));
    const std::regex whole(R"(.+: line \d+)");
    for (std::string line; std::getline(lines, line);) EXPECT_TRUE(std::regex_match(line, whole)) << line;
}

}  // namespace
