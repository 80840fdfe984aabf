#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "common/shellkit/IfLogClient.h"
#include "common/shellkit/IfLogServer.h"

namespace {

// The registries of categories and servers. Entries come from build threads as well as the GUI
// thread, so the registries are guarded; the lock is not held while a server is called, so a
// server may log or register in turn. Servers are visited in address order.
struct LogRegistry {
    std::recursive_mutex mutex;
    std::set<std::string> categories;
    std::set<IfLogServer*> servers;
    // Categories that a new server has not been told about yet.
    std::map<IfLogServer*, std::vector<std::string>> pending;
    std::atomic<uint64_t> nextId{0};
};

LogRegistry& Registry()
{
    static LogRegistry registry;
    return registry;
}

// Calls `notify` on every server, each first told about the categories it has not learnt yet.
template <typename Notify>
void ForEachServer(Notify notify)
{
    std::vector<IfLogServer*> servers;
    {
        std::lock_guard lock(Registry().mutex);
        servers.assign(Registry().servers.begin(), Registry().servers.end());
    }
    for (IfLogServer* server : servers) {
        server->AnnounceCategories();
        notify(server);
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

IfLogServer::IfLogServer()
{
    LogRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.servers.insert(this);
    if (!registry.categories.empty())
        registry.pending[this].assign(registry.categories.begin(), registry.categories.end());
}

IfLogServer::~IfLogServer()
{
    LogRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.servers.erase(this);
    registry.pending.erase(this);
}

void IfLogServer::AnnounceCategories()
{
    std::vector<std::string> categories;
    {
        LogRegistry& registry = Registry();
        std::lock_guard lock(registry.mutex);
        auto it = registry.pending.find(this);
        if (it == registry.pending.end())
            return;
        for (std::string& category : it->second) {
            if (registry.categories.count(category) != 0)
                categories.push_back(std::move(category));
        }
        registry.pending.erase(it);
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
