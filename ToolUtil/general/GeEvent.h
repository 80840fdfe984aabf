#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

// Observer templates of the general library. Every module that includes this header keeps its
// own handler lists (module-wide state, as the modules' copies of the library do).
//
// GeEvent<T>: a process-wide event without subject. A Handler enters the list when it is
// constructed and leaves it when it is destroyed; Notify calls every handler in list order,
// synchronously, on the calling thread. A handler that leaves during a notification is not called
// afterwards; one that arrives during it waits for the next notification (even when it took the
// address of one that left). The list is not locked:
// handlers come and go on one thread (the engine's dispatchers live from library load to unload
// and are notified from build threads, which only read the list).
template <class T>
class GeEvent {
public:
    class Handler {
    public:
        Handler() { AddHandler(this); }
        virtual ~Handler() { RemoveHandler(this); }
        Handler(const Handler&) = delete;
        Handler& operator=(const Handler&) = delete;
        virtual void HandleEvent(const T& event) = 0;
    };

    static void Notify(const T& event)
    {
        const Registry& registry = Handlers();
        const std::vector<Entry> snapshot(registry.order.begin(), registry.order.end());
        for (const Entry& entry : snapshot) {
            // Still there, and not a newcomer that took a departed handler's address.
            auto place = registry.places.find(entry.handler);
            if (place != registry.places.end() && place->second->serial == entry.serial)
                entry.handler->HandleEvent(event);
        }
    }

private:
    // The handlers in arrival order, each with its arrival number, and where each stands: a
    // handler leaves in constant time, and a notification asks in constant time whether one is
    // still there. (The editor's text marks are handlers, a hundred thousand after a large find
    // in files: list scans made dropping them, and every notification, quadratic.)
    struct Entry {
        Handler* handler;
        uint64_t serial;
    };
    struct Registry {
        std::list<Entry> order;
        std::unordered_map<Handler*, typename std::list<Entry>::iterator> places;
        uint64_t arrivals = 0;
    };
    static Registry& Handlers() {
        static Registry registry;
        return registry;
    }
    static void AddHandler(Handler* handler) {
        Registry& registry = Handlers();
        registry.order.push_back({handler, ++registry.arrivals});
        registry.places[handler] = std::prev(registry.order.end());
    }
    static void RemoveHandler(Handler* handler)
    {
        Registry& registry = Handlers();
        auto found = registry.places.find(handler);
        if (found == registry.places.end()) return;
        registry.order.erase(found->second);
        registry.places.erase(found);
    }
};

// GeSubjectEvent<T, S>: an event whose handlers are registered per subject. A Handler may be
// subscribed to several subjects; it leaves every registration when it is destroyed. Notify
// reaches the handlers of one subject in registration order, with the same rules for handlers
// that come and go during a notification as GeEvent.
template <class T, class S>
class GeSubjectEvent {
public:
    class Handler {
    public:
        Handler() = default;
        explicit Handler(S subject) { Subscribe(subject); }
        virtual ~Handler() { UnsubscribeAll(); }
        Handler(const Handler&) = delete;
        Handler& operator=(const Handler&) = delete;

        void Subscribe(S subject)
        {
            Registry()[subject].push_back(this);
            subjects_.push_back(subject);
        }
        void Unsubscribe(S subject)
        {
            auto& registry = Registry();
            auto found = registry.find(subject);
            if (found != registry.end()) {
                auto& list = found->second;
                list.erase(std::remove(list.begin(), list.end(), this), list.end());
                if (list.empty())
                    registry.erase(found);
            }
            subjects_.erase(std::remove(subjects_.begin(), subjects_.end(), subject), subjects_.end());
        }
        void UnsubscribeAll()
        {
            while (!subjects_.empty())
                Unsubscribe(subjects_.back());
        }
        virtual void HandleEvent(const T& event, S subject) = 0;

    private:
        std::vector<S> subjects_;
    };

    static void Notify(const T& event, S subject)
    {
        auto& registry = Registry();
        auto found = registry.find(subject);
        if (found == registry.end())
            return;
        const std::vector<Handler*> snapshot = found->second;
        for (Handler* handler : snapshot) {
            auto live = registry.find(subject);
            if (live == registry.end())
                return;
            if (std::find(live->second.begin(), live->second.end(), handler) != live->second.end())
                handler->HandleEvent(event, subject);
        }
    }

private:
    static std::map<S, std::vector<Handler*>>& Registry()
    {
        static std::map<S, std::vector<Handler*>> registry;
        return registry;
    }
};
