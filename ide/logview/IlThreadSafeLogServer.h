#pragma once
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/shellkit/IfLogServer.h"

class QObject;

// A log server that accepts the framework's calls on any thread and replays them on the GUI
// thread, in the order they were made, so that everything behind it (buffer, windows, log
// file) lives on the GUI thread only. Entries and session starts are queued and replayed
// later; categories added or removed on the GUI thread are replayed before the call returns.
// Derived servers implement the four deliveries. The server must be made on the GUI thread.
class IlThreadSafeLogServer : public IfLogServer {
public:
    ~IlThreadSafeLogServer() override;

    void AddCategory(const std::string& category) override;
    void RemoveCategory(const std::string& category) override;
    void StartSession(const std::string& category) override;
    void Log(const Entry& entry) override;
    void LogEntries(const std::vector<Entry>& entries) override;

    // Replays what is queued (the GUI thread's posted call does this).
    void Drain();

protected:
    IlThreadSafeLogServer();
    // Derived destructors call this first, so that no delivery reaches a half-destroyed server.
    void Shutdown();

    // The entries are the server's to keep.
    virtual void DeliverEntries(std::vector<Entry>&& entries) = 0;
    virtual void DeliverAddedCategories(const std::vector<std::string>& names) = 0;
    virtual void DeliverRemovedCategories(const std::vector<std::string>& names) = 0;
    virtual void DeliverStartedSessions(const std::vector<std::string>& names) = 0;

private:
    enum class Kind { Entries = 1, Added = 2, Sessions = 3, Removed = 4 };
    struct Request {
        Kind kind;
        std::vector<Entry> entries;
        std::vector<std::string> names;
    };
    // Appends a request; `now` replays at once when on the GUI thread.
    void Queue(Request request, bool now);


    std::mutex mutex_;
    std::deque<Request> queue_;
    bool posted_ = false;
    std::unique_ptr<QObject> relay_;
};
