#pragma once
#include <functional>
#include <list>
#include <mutex>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "platform/CriticalSection.h"

// The hidden helper that a thread-safe subscriber wakes on the GUI thread: every event taken on
// another thread posts one wake-up to it, and each wake-up drains whatever the queue holds.
class PgSubscriberWindow : public QObject {
public:
    // The wake-up's command id, as the system's hidden subscriber windows know it.
    static constexpr int kWakeUp = 34302;

    PgSubscriberWindow() { setObjectName(QStringLiteral("ThreadSafeSubscriberHelper")); }
    static QEvent::Type WakeUpType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + kWakeUp));
        return type;
    }
    // Any thread.
    void Post() { QCoreApplication::postEvent(this, new QEvent(WakeUpType())); }
    std::function<void()> onWakeUp;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != WakeUpType())
            return QObject::event(e);
        if (onWakeUp)
            onWakeUp();
        return true;
    }
};

// Takes events of the engine on any thread and hands them, in arrival order, to OnEvents on the
// GUI thread. `Subscriber` is the engine's subscriber base (made here, it registers; destroyed,
// it unregisters) with an OnBuildEvent-like entry that the engine's thread calls. Make it on the
// GUI thread. The helper belongs to the subscriber alone (no window parent that could take it
// away while the engine still posts to it).
template <class Event, class Subscriber>
class PgThreadSafeSubscriber : public Subscriber {
public:
    PgThreadSafeSubscriber() : window_(new PgSubscriberWindow)
    {
        window_->onWakeUp = [this] { Drain(); };
    }
    ~PgThreadSafeSubscriber() override
    {
        // The engine may still call in until the base unregisters: from now on it only queues.
        PgSubscriberWindow* window = nullptr;
        {
            std::lock_guard hold(lock_);
            std::swap(window, window_);
        }
        // Pending wake-ups go with the helper.
        delete window;
    }
    PgThreadSafeSubscriber(const PgThreadSafeSubscriber&) = delete;
    PgThreadSafeSubscriber& operator=(const PgThreadSafeSubscriber&) = delete;

    // The engine's thread.
    void OnBuildEvent(Event& event) override
    {
        std::lock_guard hold(lock_);
        queue_.push_back(event);
        if (window_)
            window_->Post();
    }

    QObject* HelperWindow() const { return window_; }

protected:
    // The GUI thread, without the queue's lock: a handler may start a build or run a modal
    // loop meanwhile.
    virtual void OnEvents(const std::list<Event>& events) = 0;

private:
    void Drain()
    {
        // A nested event loop inside a handler delivers the next wake-up here: the loop below
        // picks its events up when the handler returns.
        if (draining_)
            return;
        draining_ = true;
        std::unique_lock hold(lock_);
        while (!queue_.empty()) {
            std::list<Event> events;
            events.swap(queue_);
            hold.unlock();
            OnEvents(events);
            events.clear();
            hold.lock();
        }
        draining_ = false;
    }

    PgSubscriberWindow* window_;
    bool draining_ = false;
    std::list<Event> queue_;
    platform::CriticalSection lock_;
};
