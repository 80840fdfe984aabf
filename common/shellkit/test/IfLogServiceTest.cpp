#include <gtest/gtest.h>

#include <vector>

#include "common/shellkit/IfLogClient.h"
#include "common/shellkit/IfLogServer.h"

namespace {

class Recorder : public IfLogServer {
public:
    void AddCategory(const std::string& category) override { events.push_back("+" + category); }
    void RemoveCategory(const std::string& category) override { events.push_back("-" + category); }
    void StartSession(const std::string& category) override { events.push_back("session " + category); }
    void Log(const Entry& entry) override { entries.push_back(entry); }

    std::vector<std::string> events;
    std::vector<Entry> entries;
};

TEST(IfLogService, CategoriesSessionsAndEntries)
{
    IfLogClient debug("Debug Log");
    IfLogClient build("Build", "engine");
    Recorder late;
    late.AnnounceCategories();
    EXPECT_EQ(late.events, (std::vector<std::string>{"+Build", "+Debug Log"}));

    Recorder lazy;  // learns the categories before its first notification
    IfLogClient again("Build");
    build.StartSession();
    build.Log(3, {"a.c", 12, 4}, "error");
    debug.Log(4, "line");
    EXPECT_EQ(lazy.events, (std::vector<std::string>{"+Build", "+Debug Log", "session Build"}));

    ASSERT_EQ(late.entries.size(), 2u);
    const IfLogServer::Entry& first = late.entries[0];
    EXPECT_EQ(first.Category(), "Build");
    EXPECT_EQ(first.Sender(), "engine");
    EXPECT_EQ(first.Path(), "a.c");
    EXPECT_EQ(first.Line(), 12);
    EXPECT_EQ(first.Col(), 4);
    EXPECT_EQ(first.Severity(), 3);
    EXPECT_GT(first.TimeStamp(), 1600000000);
    EXPECT_EQ(late.entries[1].EntryId(), first.EntryId() + 1);
    EXPECT_EQ(late.entries[1].Path(), "");

    again.UnregisterLogClient();
    build.UnregisterLogClient();
    EXPECT_EQ(late.events.back(), "-Build");
    EXPECT_EQ(std::count(late.events.begin(), late.events.end(), "-Build"), 1);
    debug.UnregisterLogClient();
}

TEST(IfLogService, IdsAdvanceWithoutServers)
{
    IfLogClient client("Quiet");
    client.Log(1, "one");
    client.Log(1, "two");
    Recorder server;
    client.Log(1, "three");
    IfLogClient other("Other");
    other.Log(1, "four");
    ASSERT_EQ(server.entries.size(), 2u);
    EXPECT_EQ(server.entries[1].EntryId(), server.entries[0].EntryId() + 1);
    EXPECT_GE(server.entries[0].EntryId(), 2u);
    client.UnregisterLogClient();
    other.UnregisterLogClient();
}

}  // namespace
