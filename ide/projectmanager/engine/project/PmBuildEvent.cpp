#include "ide/projectmanager/engine/project/PmBuildEvent.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "ToolUtil/general/GeEvent.h"

namespace {

// The exported subscribers, in registration order. Build threads deliver while the GUI thread
// registers, so each list is guarded; a subscriber may unsubscribe others while it is called.
template <class Subscriber>
class SubscriberList {
public:
    void Add(Subscriber* s)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        list_.push_back(s);
    }
    void Remove(Subscriber* s)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        list_.erase(std::remove(list_.begin(), list_.end(), s), list_.end());
    }
    template <class Event, class Call>
    void Deliver(Event& event, Call call)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (size_t i = 0; i < list_.size(); ++i)
            call(*list_[i], event);
    }

private:
    std::recursive_mutex mutex_;
    std::vector<Subscriber*> list_;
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

PmNodeEventSubscriber::~PmNodeEventSubscriber()
{
    if (registered_)
        NodeSubscribers().Remove(this);
}
