#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "common/shellkit/IfLogClient.h"
#include "common/shellkit/IfLogServer.h"

namespace {

// One registered server and the calls that are delivering to it right now, by thread, so that
// its removal can wait for them.
struct ServerSlot {
    IfLogServer* server;
    bool removed = false;
    std::multiset<std::thread::id> callers;
    // Categories the server has not been told about yet.
    std::vector<std::string> pending;
};

// The registries of categories and servers. Entries come from build threads as well as the GUI
// thread, so the registries are guarded; the lock is not held while a server is called, so a
// server may log or register in turn. Servers are visited in registration order.
struct LogRegistry {
    std::mutex mutex;
    std::condition_variable idle;
    std::set<std::string> categories;
    std::vector<std::shared_ptr<ServerSlot>> servers;
    std::atomic<uint64_t> nextId{0};

    std::shared_ptr<ServerSlot> Find(const IfLogServer* server)
    {
        for (const auto& slot : servers)
            if (slot->server == server)
                return slot;
        return nullptr;
    }
};

LogRegistry& Registry()
{
    static LogRegistry registry;
    return registry;
}

// Calls `notify` on every server registered when the walk started and still registered when its
// turn comes, each first told about the categories it has not learnt yet. A server is marked
// busy for the calling thread while it is called, so that its removal waits.
template <typename Notify>
void ForEachServer(Notify notify)
{
    LogRegistry& registry = Registry();
    std::vector<std::shared_ptr<ServerSlot>> servers;
    {
        std::lock_guard lock(registry.mutex);
        servers = registry.servers;
    }
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& slot : servers) {
        {
            std::lock_guard lock(registry.mutex);
            if (slot->removed)
                continue;
            slot->callers.insert(self);
        }
        slot->server->AnnounceCategories();
        notify(slot->server);
        std::lock_guard lock(registry.mutex);
        slot->callers.erase(slot->callers.find(self));
        registry.idle.notify_all();
    }
}

}  // namespace

IfLogServer::Entry::Entry(const std::string& category, const std::string& sender, const std::string& text,
                          int severity, const std::string& path, int line, int column, int64_t timeStamp,
                          uint64_t id)
    : category_(category), sender_(sender), text_(text), timeStamp_(timeStamp), severity_(severity), path_(path),
      line_(line), column_(column), id_(id)
{
}

IfLogServer::Entry::Entry(const std::string& category, const std::string& sender, std::string&& text, int severity,
                          std::string&& path, int line, int column, int64_t timeStamp, uint64_t id)
    : category_(category), sender_(sender), text_(std::move(text)), timeStamp_(timeStamp), severity_(severity),
      path_(std::move(path)), line_(line), column_(column), id_(id)
{
}

IfLogServer::IfLogServer()
{
    LogRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    auto slot = std::make_shared<ServerSlot>();
    slot->server = this;
    slot->pending.assign(registry.categories.begin(), registry.categories.end());
    registry.servers.push_back(std::move(slot));
}

IfLogServer::~IfLogServer() { UnregisterServer(); }

void IfLogServer::UnregisterServer()
{
    LogRegistry& registry = Registry();
    std::unique_lock lock(registry.mutex);
    std::shared_ptr<ServerSlot> slot = registry.Find(this);
    if (!slot)
        return;
    slot->removed = true;
    registry.servers.erase(std::find(registry.servers.begin(), registry.servers.end(), slot));
    // Deliveries in flight on other threads end first; one on this thread (a server leaving
    // from inside its own delivery) is the caller's own and cannot be waited for.
    const std::thread::id self = std::this_thread::get_id();
    registry.idle.wait(lock, [&] { return slot->callers.size() == slot->callers.count(self); });
}

void IfLogServer::AnnounceCategories()
{
    std::vector<std::string> categories;
    {
        LogRegistry& registry = Registry();
        std::lock_guard lock(registry.mutex);
        std::shared_ptr<ServerSlot> slot = registry.Find(this);
        if (!slot || slot->pending.empty())
            return;
        for (std::string& category : slot->pending)
            if (registry.categories.count(category) != 0)
                categories.push_back(std::move(category));
        slot->pending.clear();
    }
    for (const std::string& category : categories)
        AddCategory(category);
}

IfLogClient::IfLogClient(const std::string& category, const std::string& sender)
    : category_(category), sender_(sender)
{
    {
        std::lock_guard lock(Registry().mutex);
        if (Registry().categories.count(category_) != 0)
            return;
    }
    ForEachServer([&](IfLogServer* server) { server->AddCategory(category_); });
    std::lock_guard lock(Registry().mutex);
    Registry().categories.insert(category_);
}

IfLogClient::IfLogClient(const std::string& category) : IfLogClient(category, std::string()) {}

IfLogClient::~IfLogClient() = default;

void IfLogClient::StartSession()
{
    ForEachServer([&](IfLogServer* server) { server->StartSession(category_); });
}

void IfLogClient::Log(Severity severity, const std::string& text) { Log(severity, FileRef{}, text); }

void IfLogClient::Log(Severity severity, const FileRef& file, const std::string& text)
{
    int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    IfLogServer::Entry entry(category_, sender_, text, severity, file.path, file.line, file.column, now,
                             Registry().nextId.fetch_add(1));
    ForEachServer([&](IfLogServer* server) { server->Log(entry); });
}

void IfLogServer::LogEntries(const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries)
        Log(entry);
}

void IfLogClient::Log(Severity severity, const std::vector<Line>& lines)
{
    if (lines.empty())
        return;
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const uint64_t first = Registry().nextId.fetch_add(lines.size());
    std::vector<IfLogServer::Entry> entries;
    entries.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        entries.emplace_back(category_, sender_, lines[i].text, severity, lines[i].file.path, lines[i].file.line, lines[i].file.column, now,
                             first + i);
    ForEachServer([&](IfLogServer* server) { server->LogEntries(entries); });
}

void IfLogClient::Log(Severity severity, std::vector<Line>&& lines)
{
    if (lines.empty())
        return;
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const uint64_t first = Registry().nextId.fetch_add(lines.size());
    std::vector<IfLogServer::Entry> entries;
    entries.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        entries.emplace_back(category_, sender_, std::move(lines[i].text), severity, std::move(lines[i].file.path),
                             lines[i].file.line, lines[i].file.column, now, first + i);
    lines.clear();
    ForEachServer([&](IfLogServer* server) { server->LogEntries(entries); });
}

void IfLogClient::UnregisterLogClient()
{
    {
        std::lock_guard lock(Registry().mutex);
        if (Registry().categories.count(category_) == 0)
            return;
    }
    ForEachServer([&](IfLogServer* server) { server->RemoveCategory(category_); });
    std::lock_guard lock(Registry().mutex);
    Registry().categories.erase(category_);
}
