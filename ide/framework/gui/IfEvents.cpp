/*
 * Keeps the handler lists of the close and activation events and walks them when an event is
 * raised. A handler joins its list on construction and leaves on destruction, so both walks allow
 * for handlers coming and going during a call. A close handler can stop the walk by answering
 * false; an activation handler cannot.
 */
#include <algorithm>
#include <set>
#include <vector>

#include "ide/framework/gui/IfActivateAppEvent.h"
#include "ide/framework/gui/IfCloseEvent.h"

namespace {

template <typename H>
std::vector<H*>& Handlers()
{
    // One list per handler type, built on first use, so a handler constructed during static
    // initialisation finds it ready.
    static std::vector<H*> handlers;
    return handlers;
}

template <typename H>
void Add(H* handler)
{
    Handlers<H>().push_back(handler);
}

template <typename H>
void Remove(H* handler)
{
    auto& handlers = Handlers<H>();
    handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
}

}  // namespace

IfCloseEvent::Handler::Handler() { IfCloseEvent::Register(this); }
IfCloseEvent::Handler::~Handler() { IfCloseEvent::Unregister(this); }
void IfCloseEvent::Register(Handler* handler) { Add(handler); }
void IfCloseEvent::Unregister(Handler* handler) { Remove(handler); }

bool IfCloseEvent::Notify() const
{
    std::set<Handler*> called;
    // The search restarts from the front after each call, so no iterator outlives a change to the
    // list; handlers that arrive meanwhile are still asked.
    for (;;) {
        Handler* next = nullptr;
        for (Handler* handler : Handlers<Handler>())
            if (!called.count(handler)) {
                next = handler;
                break;
            }
        if (!next)
            return true;
        called.insert(next);
        if (!next->HandleEvent(*this))
            return false;
    }
}

IfActivateAppEvent::Handler::Handler() { IfActivateAppEvent::Register(this); }
IfActivateAppEvent::Handler::~Handler() { IfActivateAppEvent::Unregister(this); }
void IfActivateAppEvent::Register(Handler* handler) { Add(handler); }
void IfActivateAppEvent::Unregister(Handler* handler) { Remove(handler); }

void IfActivateAppEvent::Notify() const
{
    const std::vector<Handler*> snapshot = Handlers<Handler>();
    for (Handler* handler : snapshot)
        if (std::find(Handlers<Handler>().begin(), Handlers<Handler>().end(), handler) != Handlers<Handler>().end())
            handler->HandleEvent(*this);
}
