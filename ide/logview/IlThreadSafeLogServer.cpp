#include "ide/logview/IlThreadSafeLogServer.h"

#include <utility>

#include <QObject>
#include <QPointer>

#include "ide/framework/gui/IfGuiThread.h"

IlThreadSafeLogServer::IlThreadSafeLogServer() : relay_(std::make_unique<QObject>())
{
    relay_->setObjectName("ThreadSafelogpaneHelper");
}

IlThreadSafeLogServer::~IlThreadSafeLogServer() { Shutdown(); }

void IlThreadSafeLogServer::Shutdown()
{
    UnregisterServer();
    std::lock_guard lock(mutex_);
    queue_.clear();
}

void IlThreadSafeLogServer::Queue(Request request, bool now)
{
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        // Consecutive entries share one request, so that a burst is replayed in one delivery.
        if (request.kind == Kind::Entries && !queue_.empty() && queue_.back().kind == Kind::Entries)
            queue_.back().entries.push_back(std::move(request.entries.front()));
        else
            queue_.push_back(std::move(request));
        if (!posted_ && !(now && IfIsGuiThread())) {
            posted_ = true;
            post = true;
        }
    }
    if (now && IfIsGuiThread()) {
        Drain();
    } else if (post) {
        // The relay object lives on the GUI thread: the call runs there, after the events
        // already waiting. A server gone meanwhile takes its relay, and the call, with it.
        QMetaObject::invokeMethod(relay_.get(), [this] { Drain(); }, Qt::QueuedConnection);
    }
}

void IlThreadSafeLogServer::Drain()
{
    for (;;) {
        std::deque<Request> requests;
        {
            std::lock_guard lock(mutex_);
            posted_ = false;
            requests.swap(queue_);
        }
        if (requests.empty())
            return;
        // Delivered without the lock, so that threads logging meanwhile do not wait; what
        // they (or the deliveries) queue is taken by the next round, in order.
        for (Request& r : requests) {
            switch (r.kind) {
            case Kind::Entries: DeliverEntries(std::move(r.entries)); break;
            case Kind::Added: DeliverAddedCategories(r.names); break;
            case Kind::Sessions: DeliverStartedSessions(r.names); break;
            case Kind::Removed: DeliverRemovedCategories(r.names); break;
            }
        }
    }
}

void IlThreadSafeLogServer::AddCategory(const std::string& category) { Queue({Kind::Added, {}, {category}}, true); }
void IlThreadSafeLogServer::RemoveCategory(const std::string& category) { Queue({Kind::Removed, {}, {category}}, true); }
void IlThreadSafeLogServer::StartSession(const std::string& category) { Queue({Kind::Sessions, {}, {category}}, false); }
void IlThreadSafeLogServer::Log(const Entry& entry) { Queue({Kind::Entries, {entry}, {}}, false); }

void IlThreadSafeLogServer::LogEntries(const std::vector<Entry>& entries)
{
    if (entries.empty())
        return;
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        if (!queue_.empty() && queue_.back().kind == Kind::Entries)
            queue_.back().entries.insert(queue_.back().entries.end(), entries.begin(), entries.end());
        else
            queue_.push_back({Kind::Entries, entries, {}});
        post = !posted_;
        posted_ = true;
    }
    if (post)
        QMetaObject::invokeMethod(relay_.get(), [this] { Drain(); }, Qt::QueuedConnection);
}
