#include "ide/projectmanager/engine/project/PmBuildEvent.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "ToolUtil/general/GeEvent.h"

namespace {

// The exported subscribers, in registration order. Build threads deliver while the GUI thread
// registers, so each list is guarded; a subscriber may unsubscribe others while it is called.
// The guard is not held while a subscriber is called: subscribers take locks of their own (the
// workspace tree holds its lock from a change's beginning to its end), and two engine threads
// delivering under one guard could each wait for the other's. A subscriber removed meanwhile is
// called no more, and its removal waits until the deliveries of other threads that may be
// calling it have ended.
template <class Subscriber>
class SubscriberList {
public:
    void Add(Subscriber* s)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        list_.push_back(s);
    }
    void Remove(Subscriber* s)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        list_.erase(std::remove(list_.begin(), list_.end(), s), list_.end());
        const std::thread::id self = std::this_thread::get_id();
        ended_.wait(lock, [&] {
            return std::all_of(delivering_.begin(), delivering_.end(), [&](std::thread::id id) { return id == self; });
        });
    }
    template <class Event, class Call>
    void Deliver(Event& event, Call call)
    {
        std::vector<Subscriber*> subscribers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            subscribers = list_;
            delivering_.push_back(std::this_thread::get_id());
        }
        struct Ended {
            SubscriberList& list;
            ~Ended() { list.EndDelivery(); }
        } ended{*this};
        for (Subscriber* s : subscribers) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (std::find(list_.begin(), list_.end(), s) == list_.end())
                    continue;
            }
            call(*s, event);
        }
    }

private:
    void EndDelivery()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            delivering_.erase(std::find(delivering_.begin(), delivering_.end(), std::this_thread::get_id()));
        }
        ended_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable ended_;
    std::vector<Subscriber*> list_;
    // The threads delivering now, once per delivery under way (a delivery may start another).
    std::vector<std::thread::id> delivering_;
};

// Never destroyed: subscribers that are statics of other libraries (a module's builder, a
// window's helper) leave the lists from their destructors at exit, which may run after this
// library's statics are gone.
SubscriberList<PmBuildEventSubscriber>& BuildSubscribers()
{
    static auto* list = new SubscriberList<PmBuildEventSubscriber>;
    return *list;
}

SubscriberList<PmNodeEventSubscriber>& NodeSubscribers()
{
    static auto* list = new SubscriberList<PmNodeEventSubscriber>;
    return *list;
}

class PmiBuildEventDispatcher : public GeEvent<PmiBuildEvent>::Handler {
public:
    void HandleEvent(const PmiBuildEvent& event) override
    {
        PmBuildEvent exported(event);
        exported.Notify();
    }
};

class PmiNodeEventDispatcher : public GeEvent<PmiNodeEvent>::Handler {
public:
    void HandleEvent(const PmiNodeEvent& event) override
    {
        PmNodeEvent exported(event);
        exported.Notify();
    }
};

// Registered from library load to unload.
PmiBuildEventDispatcher buildDispatcher;
PmiNodeEventDispatcher nodeDispatcher;

}  // namespace

void RaiseBuildEvent(const PmiBuildEvent& event)
{
    GeEvent<PmiBuildEvent>::Notify(event);
}

void RaiseNodeEvent(const PmiNodeEvent& event)
{
    GeEvent<PmiNodeEvent>::Notify(event);
}

PmBuildEvent::PmBuildEvent(const PmiBuildEvent& event)
    : kind_(event.kind == 0 || event.kind == 1 || event.kind == 3 || event.kind == 4 ? event.kind : 2)
{
}

void PmBuildEvent::Notify()
{
    BuildSubscribers().Deliver(*this, [](PmBuildEventSubscriber& s, PmBuildEvent& e) { s.OnBuildEvent(e); });
}

PmNodeEvent::PmNodeEvent(const PmiNodeEvent& event)
    : node_(event.node, event.configuration),
      kind_(event.kind == 0 || event.kind == 1 || event.kind == 2 || event.kind == 4 ? event.kind : 3)
{
}

void PmNodeEvent::Notify()
{
    NodeSubscribers().Deliver(*this, [](PmNodeEventSubscriber& s, PmNodeEvent& e) { s.OnNodeEvent(e); });
}

PmBuildEventSubscriber::PmBuildEventSubscriber() : registered_(true)
{
    BuildSubscribers().Add(this);
}

PmBuildEventSubscriber::PmBuildEventSubscriber(const PmBuildEventSubscriber&) : registered_(false) {}

PmBuildEventSubscriber::~PmBuildEventSubscriber()
{
    if (registered_)
        BuildSubscribers().Remove(this);
}

PmNodeEventSubscriber::PmNodeEventSubscriber() : registered_(true)
{
    NodeSubscribers().Add(this);
}

PmNodeEventSubscriber::PmNodeEventSubscriber(const PmNodeEventSubscriber&) : registered_(false) {}

PmNodeEventSubscriber::PmNodeEventSubscriber(Deferred) : registered_(false) {}

void PmNodeEventSubscriber::Subscribe()
{
    if (registered_)
        return;
    NodeSubscribers().Add(this);
    registered_ = true;
}

void PmNodeEventSubscriber::Unsubscribe()
{
    if (!registered_)
        return;
    NodeSubscribers().Remove(this);
    registered_ = false;
}

PmNodeEventSubscriber::~PmNodeEventSubscriber() { Unsubscribe(); }
