/*
 * Checks how log clients pass categories, session starts and entries to the servers that exist at
 * that moment. A server takes part from its construction, without a call to join; it learns the
 * categories on request or just before its first notification. Entry numbers come from one counter
 * shared by the clients. The last tests cover the order of delivery and a server that is destroyed
 * while another thread is calling it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "common/shellkit/IfLogClient.h"
#include "common/shellkit/IfLogServer.h"

namespace {

// Copies what it receives, so a test can inspect entries after the delivery has ended.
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
    // Asks for the categories at once instead of waiting for a notification; they come sorted by
    // name, not in the order the clients were created.
    late.AnnounceCategories();
    EXPECT_EQ(late.events, (std::vector<std::string>{"+Build", "+Debug Log"}));

    Recorder lazy;  // learns the categories before its first notification
    // A second client of a category that exists already: the servers must not see "+Build" twice.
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
    // The two entries come from different clients and categories, yet their numbers follow each
    // other.
    EXPECT_EQ(late.entries[1].EntryId(), first.EntryId() + 1);
    EXPECT_EQ(late.entries[1].Path(), "");

    again.UnregisterLogClient();
    build.UnregisterLogClient();
    EXPECT_EQ(late.events.back(), "-Build");
    // Two clients shared the category, but its removal is announced once.
    EXPECT_EQ(std::count(late.events.begin(), late.events.end(), "-Build"), 1);
    debug.UnregisterLogClient();
}

TEST(IfLogService, BatchesCopiedOrMovedGiveTheSameEntries)
{
    IfLogClient find("Find", "FIF");
    Recorder server;
    // Forty characters are too many for the usual buffer inside a string, so moving this text
    // hands over heap memory instead of copying it.
    const std::vector<IfLogClient::Line> lines = {{{"a.c", 1, 2}, "int a;"},
                                                  {{"sub dir/b.h", 30, 7}, std::string(40, 'x')}};
    find.Log(4, lines);
    // The temporary copy may be emptied by the call, so the results are compared with the
    // untouched list. Entries 0 and 1 come from the first call, 2 and 3 from this one, hence the i
    // + 2 below.
    find.Log(4, std::vector<IfLogClient::Line>(lines));
    ASSERT_EQ(server.entries.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        const IfLogServer::Entry& copied = server.entries[i];
        const IfLogServer::Entry& moved = server.entries[i + 2];
        EXPECT_EQ(moved.Path(), lines[i].file.path);
        EXPECT_EQ(moved.Text(), lines[i].text);
        EXPECT_EQ(moved.Line(), copied.Line());
        EXPECT_EQ(moved.Col(), copied.Col());
        EXPECT_EQ(moved.Severity(), 4);
        EXPECT_EQ(moved.Sender(), "FIF");
        EXPECT_EQ(moved.Category(), "Find");
        EXPECT_EQ(copied.Path(), lines[i].file.path);
        EXPECT_EQ(copied.Text(), lines[i].text);
        EXPECT_EQ(moved.EntryId(), copied.EntryId() + 2);
    }
    find.UnregisterLogClient();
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
    // The two entries logged before a server existed used up two numbers, so even when counting
    // from 0 this one has at least 2.
    EXPECT_GE(server.entries[0].EntryId(), 2u);
    client.UnregisterLogClient();
    other.UnregisterLogClient();
}

// Servers are called in the order they registered, whatever their addresses.
TEST(IfLogService, ServersInRegistrationOrder)
{
    std::vector<std::string> order;
    struct Named : IfLogServer {
        Named(std::vector<std::string>& order, std::string name) : order(order), name(std::move(name)) {}
        void Log(const Entry&) override { order.push_back(name); }
        std::vector<std::string>& order;
        std::string name;
    };
    // Mixing heap and stack objects gives addresses unrelated to the order of creation, so an
    // order by address would be likely to show.
    auto second = std::make_unique<Named>(order, "first");
    Named stack(order, "second");
    auto third = std::make_unique<Named>(order, "third");
    IfLogClient client("Ordered");
    client.Log(1, "x");
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    client.UnregisterLogClient();
}

// A server that leaves while another thread is delivering to it waits for that delivery to
// end, and is never called after it left.
TEST(IfLogService, RemovalWaitsForDeliveriesInFlight)
{
    // Declared before the server so that it outlives it; the members are atomic because both the
    // worker and the test thread use them.
    struct Flags {
        std::atomic<bool> inside{false}, alive{true}, calledDead{false}, finished{false};
    } flags;
    struct Slow : IfLogServer {
        explicit Slow(Flags& flags) : flags(flags) {}
        ~Slow() override
        {
            // Must happen here and not in the base destructor: by then the Slow part is gone, and
            // a delivery still running would use a destroyed object.
            UnregisterServer();
            flags.alive = false;
        }
        void Log(const Entry&) override
        {
            flags.inside = true;
            // Keeps the delivery open long enough for the test thread to start destroying the
            // server.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            flags.calledDead = flags.calledDead || !flags.alive;
            flags.finished = true;
        }
        Flags& flags;
    };
    IfLogClient client("Busy");
    auto server = std::make_unique<Slow>(flags);
    std::thread worker([&] { client.Log(2, "first"); });
    // Without this wait the server could be gone before the worker reaches it, and finished would
    // stay false.
    while (!flags.inside)
        std::this_thread::yield();
    server.reset();
    EXPECT_TRUE(flags.finished);  // the removal waited for the delivery
    worker.join();
    client.Log(2, "second");
    EXPECT_FALSE(flags.calledDead);
    client.UnregisterLogClient();
}

}  // namespace
