#pragma once
#include <algorithm>
#include <mutex>
#include <vector>

// Observer of one kind of event inside a library: a Handler registers itself when it is made and
// unregisters when it is destroyed; Raise calls every registered handler in registration order
// on the raising thread. Events are raised by build and background threads while handlers come
// and go on the GUI thread, so the list is guarded; a handler may raise further events.
template <class T>
class GeEvent {
public:
    class Handler {
    public:
        Handler() { GeEvent::Add(this); }
        Handler(const Handler&) : Handler() {}
        Handler& operator=(const Handler&) { return *this; }
        virtual ~Handler() { GeEvent::Remove(this); }
        virtual void OnEvent(const T& event) = 0;
    };

    static void Raise(const T& event)
    {
        std::lock_guard<std::recursive_mutex> lock(Mutex());
        // A handler may unregister another one while it runs: walk by index over the live list.
        for (size_t i = 0; i < Handlers().size(); ++i)
            Handlers()[i]->OnEvent(event);
    }

private:
    static std::vector<Handler*>& Handlers()
    {
        static std::vector<Handler*> handlers;
        return handlers;
    }
    static std::recursive_mutex& Mutex()
    {
        static std::recursive_mutex mutex;
        return mutex;
    }
    static void Add(Handler* handler)
    {
        std::lock_guard<std::recursive_mutex> lock(Mutex());
        Handlers().push_back(handler);
    }
    static void Remove(Handler* handler)
    {
        std::lock_guard<std::recursive_mutex> lock(Mutex());
        auto& list = Handlers();
        list.erase(std::remove(list.begin(), list.end(), handler), list.end());
    }
};
