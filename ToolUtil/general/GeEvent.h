#pragma once
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

// Observer templates of the general library. Every module that includes this header keeps its
// own handler lists (module-wide state, as the modules' copies of the library do).
//
// GeEvent<T>: a process-wide event without subject. A Handler enters the list when it is
// constructed and leaves it when it is destroyed; Notify calls every handler in list order,
// synchronously, on the calling thread. A handler that leaves during a notification is not called
// afterwards; one that arrives during it waits for the next notification. The list is not locked:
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
        const std::vector<Handler*> snapshot = Handlers();
        for (Handler* handler : snapshot) {
            const auto& live = Handlers();
            if (std::find(live.begin(), live.end(), handler) != live.end())
                handler->HandleEvent(event);
        }
    }

private:
    static std::vector<Handler*>& Handlers()
    {
        static std::vector<Handler*> handlers;
        return handlers;
    }
    static void AddHandler(Handler* handler) { Handlers().push_back(handler); }
    static void RemoveHandler(Handler* handler)
    {
        auto& list = Handlers();
        list.erase(std::remove(list.begin(), list.end(), handler), list.end());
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
