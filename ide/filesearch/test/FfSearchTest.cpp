// The find-in-files search: masks, occurrences and their columns, hits equal to those of
// `grep -rn -F` over real trees (with a link loop, a FIFO and names with blanks), a stop in a
// large tree, and the dialog's recent lists and settings.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "common/resources/ResString.h"
#include "common/shellkit/IfLogServer.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/filesearch/FfFilegrepDlg.h"
#include "ide/filesearch/FfMask.h"
#include "ide/filesearch/FfResources.h"
#include "ide/filesearch/FfSearchJob.h"

namespace {

namespace fs = std::filesystem;

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static char config[] = "/tmp/ffconfigXXXXXX";
        ::mkdtemp(config);
        // The framework opened the settings when it was loaded: point them to a fresh folder.
        IfPersistentStorage::GetGlobalOptionStorage().SetPathName((std::string(config) + "/benchide.ini").c_str());
        folder_ = config;
        static int argc = 3;
        static char name[] = "filegrep_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        DbuCheckFrameworkVersion(FfRes::EnglishTexts());
    }
    void TearDown() override
    {
        FfSearchJob::Release();
        app_.reset();
        fs::remove_all(folder_);
    }

private:
    std::unique_ptr<QApplication> app_;
    std::string folder_;
};
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// What the search logs, from its worker thread.
class Recorder : public IfLogServer {
public:
    Recorder() { AnnounceCategories(); }
    ~Recorder() override { UnregisterServer(); }
    void Log(const Entry& entry) override
    {
        std::lock_guard lock(mutex);
        if (entry.Category() == "Find in Files")
            entries.push_back(entry);
    }
    std::vector<Entry> Hits()
    {
        std::lock_guard lock(mutex);
        std::vector<Entry> hits;
        for (const Entry& e : entries)
            if (!e.Path().empty())
                hits.push_back(e);
        return hits;
    }
    std::mutex mutex;
    std::vector<Entry> entries;
};

fs::path Scratch(const char* name)
{
    const fs::path dir = fs::path(ZT_TEST_BINARY_DIR) / "ff-scratch" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<IfLogServer::Entry> Search(const std::string& pattern, bool matchCase, bool wholeWord, FfSearchJob::Source source,
                                       const std::string& mask, Recorder* recorder = nullptr)
{
    Recorder own;
    Recorder& r = recorder ? *recorder : own;
    EXPECT_TRUE(FfSearchJob::Instance().Start(pattern, matchCase, wholeWord, std::move(source), mask));
    FfSearchJob::Instance().Wait();
    return r.Hits();
}

TEST(FfMask, MatchesWithoutRegularExpressions)
{
    struct Case {
        const char* mask;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.h;*.hpp", "UTIL.H", true},  {"*.h;*.hpp", "util.hxx", false}, {"*.h;*.hpp", "a.hpp", true},
        {" *.c ; *.h ", "x.c", true},   {"*.*", "Makefile", true},        {"*.*", "a.b", true},
        {"", "a.c", false},             {"a?c.txt", "abc.txt", true},     {"a?c.txt", "ac.txt", false},
        {"*.s*", "start.s18", true},    {"\\E*\\Q", "\\Eanything\\Q", true}, {"*.[ch]", "x.c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FfMask(c.mask).Matches(c.name), c.matches) << c.mask << " " << c.name;
    // Many stars cannot make the matcher backtrack without end.
    const std::string stars(200, '*');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(FfMask(stars + "x" + stars + "y" + stars + "z").Matches(std::string(5000, 'a')));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(FfSearchJob, OccurrencesColumnsCaseAndWholeWords)
{
    const fs::path dir = Scratch("lines");
    Write(dir / "a.c", "aaaa\n  count(x) counter my_count count\r\n\tint Main; MAIN main\nlast count");
    auto columns = [&](const std::string& pattern, bool matchCase, bool wholeWord) {
        std::string text;
        for (const IfLogServer::Entry& e : Search(pattern, matchCase, wholeWord, {{(dir / "a.c").string()}, {}, false}, "*.c"))
            text += std::to_string(e.Line()) + ":" + std::to_string(e.Col()) + " ";
        return text;
    };
    EXPECT_EQ(columns("aa", true, false), "1:1 1:2 1:3 ");
    EXPECT_EQ(columns("count", true, true), "2:3 2:29 4:6 ");
    EXPECT_EQ(columns("count", true, false), "2:3 2:12 2:23 2:29 4:6 ");
    EXPECT_EQ(columns("Main", false, false), "3:6 3:12 3:17 ");
    EXPECT_EQ(columns("Main", true, false), "3:6 ");
    const auto hits = Search("MAIN", true, false, {{(dir / "a.c").string()}, {}, false}, "*.*");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Text(), "int Main; MAIN main");  // the line as stored, trimmed
    EXPECT_EQ(hits[0].Severity(), 4);
    // A long line of many occurrences: each entry holds at most the line's first 4096 bytes,
    // cut before a UTF-8 sequence.
    std::string longLine = std::string(4095, 'y') + "\xC3\xA9";
    for (int i = 0; i < 2000; ++i)
        longLine += std::string(1000, 'z') + " count";
    Write(dir / "long.c", longLine + "\n");
    const auto longHits = Search("count", true, false, {{(dir / "long.c").string()}, {}, false}, "*.c");
    ASSERT_EQ(longHits.size(), 2000u);
    EXPECT_EQ(longHits.back().Col(), static_cast<int>(longLine.size()) - 4);
    EXPECT_EQ(longHits.back().Text(), std::string(4095, 'y'));
    EXPECT_EQ(hits[0].Sender(), "FIF");
}

// The (file, line) pairs of `grep -rn -F` over a folder.
std::set<std::string> Grep(const std::string& pattern, const fs::path& folder)
{
    const std::string command = "grep -rn -F -e '" + pattern + "' '" + folder.string() + "'";
    std::set<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[8192];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line = buffer;
        // path:line:text — the path may hold blanks but no ':' here.
        const size_t first = line.find(':');
        const size_t second = line.find(':', first + 1);
        if (first != std::string::npos && second != std::string::npos)
            lines.insert(line.substr(0, second));
    }
    if (pipe)
        ::pclose(pipe);
    return lines;
}

std::set<std::string> Lines(const std::vector<IfLogServer::Entry>& hits)
{
    std::set<std::string> lines;
    for (const IfLogServer::Entry& e : hits)
        lines.insert(e.Path() + ":" + std::to_string(e.Line()));
    return lines;
}

TEST(FfSearchJob, HitsAreThoseOfGrep)
{
    // A tree with a link loop, a link to a file, a FIFO and names with blanks: the walk keeps
    // to regular files and never follows a link, as grep -r does.
    const fs::path dir = Scratch("tree");
    fs::create_directories(dir / "sub dir" / "deeper");
    Write(dir / "one file.c", "int value = 1;\nreturn value;\n");
    Write(dir / "sub dir" / "two.h", "#define VALUE value\n/* no match */\nvalue value\n");
    Write(dir / "sub dir" / "deeper" / "three.txt", "values\r\nthe value\r\n");
    Write(dir / "no-newline.c", "last value");
    // Larger than a read block: lines cut by the blocks, numbered on, and a line longer than
    // a block with its hit at the end.
    std::string big;
    for (int i = 1; i <= 60000; ++i)
        big += i % 997 == 0 ? "a line of text with a value in it here.\n" : "a line of text with nothing in it here.\n";
    big += std::string(1300000, 'x') + "value\r\nvalue";
    Write(dir / "sub dir" / "big.txt", big);
    fs::create_directory_symlink("..", dir / "sub dir" / "loop");
    fs::create_symlink(dir / "one file.c", dir / "link.c");
    ASSERT_EQ(::mkfifo((dir / "pipe.c").c_str(), 0600), 0);
    const auto hits = Search("value", true, false, {{}, dir.string(), true}, "*");
    EXPECT_EQ(Lines(hits), Grep("value", dir));
    EXPECT_EQ(Lines(hits).size(), 69u);

    // The examples of the repository, with a frequent and a rare text.
    const fs::path examples = fs::path(ZT_SOURCE_DIR) / "examples";
    for (const char* text : {"n", "putchar", "DJNZ"})
        EXPECT_EQ(Lines(Search(text, true, false, {{}, examples.string(), true}, "*")), Grep(text, examples)) << text;
}

TEST(FfSearchJob, SummaryErrorsAndStop)
{
    const fs::path dir = Scratch("summary");
    Write(dir / "a.c", "x x\n");
    Recorder recorder;
    Search("x", true, false, {{(dir / "a.c").string(), (dir / "missing.c").string()}, {}, false}, "*.c", &recorder);
    ASSERT_GE(recorder.entries.size(), 4u);
    EXPECT_EQ(recorder.entries[2].Text().rfind("Cannot read " + (dir / "missing.c").string(), 0), 0u);
    EXPECT_EQ(recorder.entries[3].Text(), "----------");
    EXPECT_EQ(recorder.entries[4].Text(), "Total number of occurrences: 2 in 2 files searched.");

    // A large tree: a stop ends the search long before its end, with the stop message last.
    const fs::path big = Scratch("big");
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "needle in line " + std::to_string(i) + "\n";
    for (int i = 0; i < 400; ++i)
        Write(big / ("f" + std::to_string(i) + ".txt"), text);
    Recorder stopped;
    ASSERT_TRUE(FfSearchJob::Instance().Start("needle", true, false, {{}, big.string(), true}, "*"));
    while (stopped.Hits().empty())
        std::this_thread::yield();
    FfSearchJob::Instance().RequestStop();
    FfSearchJob::Instance().Wait();
    EXPECT_FALSE(FfSearchJob::Instance().IsRunning());
    EXPECT_TRUE(FfSearchJob::Instance().IsStopRequested());
    EXPECT_LT(stopped.Hits().size(), 400u * 2000u);
    std::lock_guard lock(stopped.mutex);
    EXPECT_EQ(stopped.entries.back().Text(), "The search was stopped.");
}

TEST(FfFilegrepDlg, RecentFoldersFiltersAndSettings)
{
    const fs::path dir = Scratch("dialog");
    Write(dir / "a.c", "find me\n");
    {
        FfFilegrepDlg dialog;
        for (int i = 0; i < 6; ++i)
            dialog.AddRecentFolder("/folder" + std::to_string(i));
        EXPECT_EQ(dialog.RecentFolders().size(), 5u);
        EXPECT_EQ(dialog.RecentFolders().front(), "/folder5");
        dialog.AddRecentFolder("/folder3");
        EXPECT_EQ(dialog.RecentFolders().front(), "/folder3");
        EXPECT_EQ(dialog.RecentFolders().size(), 5u);

        dialog.findChild<QComboBox*>("11277")->setEditText("find");
        dialog.findChild<QRadioButton*>("11287")->click();
        auto* folder = dialog.findChild<QComboBox*>("11280");
        folder->setEditText("/does/not/exist");
        dialog.OnFind();
        EXPECT_FALSE(FfSearchJob::Instance().IsRunning());  // beeped, nothing started
        folder->setEditText(QString::fromStdString(dir.string()));
        auto* filter = dialog.findChild<QComboBox*>("11282");
        filter->setCurrentIndex(-1);
        filter->setEditText("*.c;*.txt");
        Recorder recorder;
        dialog.OnFind();
        EXPECT_EQ(dialog.RecentFolders().front(), dir.string());
        ASSERT_EQ(dialog.RecentFilters().size(), 1u);
        EXPECT_EQ(filter->currentIndex(), 10);
        FfSearchJob::Instance().Wait();
        EXPECT_EQ(recorder.Hits().size(), 1u);
    }
    // The next dialog comes back as it was left.
    FfFilegrepDlg again;
    EXPECT_TRUE(again.findChild<QRadioButton*>("11287")->isChecked());
    EXPECT_EQ(again.findChild<QComboBox*>("11280")->currentText().toStdString(), dir.string());
    EXPECT_EQ(again.findChild<QComboBox*>("11282")->currentText().toStdString(), "*.c;*.txt");
    EXPECT_EQ(again.findChild<QComboBox*>("11277")->currentText().toStdString(), "find");
}

}  // namespace
