#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "debugger/kit/DkNotify.h"
#include "debugger/plugins/framework/DpGuiWake.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfIdleChore.h"

// The notification route of the plug-ins that keep their own, simpler objects (profiling,
// coverage): a kernel subscriber turns the kernel's codes into the plug-in's codes, by the
// plug-in's `Codes::Translate`, and hands each to the plug-in's receivers on the GUI thread —
// at once when it arrives there, otherwise queued for the idle chore, which delivers one code
// per call (a run of equal codes once). A code the plug-in marks for delivery at once reaches
// the receivers on whatever thread it arrives.
//
// The receivers run with the queue unlocked, so a notification from the kernel's thread never
// waits for a receiver, and a receiver that waits for the kernel's thread (a synchronous stop,
// a memory read) does not hold up that thread's next notification. The receiver set has a
// lock of its own, held while receivers are called and while they come and go; it may be
// entered again from a receiver.
//
// `Codes` gives: static int Translate(std::uint32_t kernelCode) (-1 for a code it ignores) and
// static bool AtOnce(int code).
template <class Codes>
class DpCodeDispatcher : public IfIdleChore {
public:
    // A receiver of plug-in codes: in the set from construction to destruction.
    class Handler {
    public:
        Handler() {
            std::lock_guard lock(Receivers().mutex);
            Receivers().set.push_back(this);
        }
        virtual ~Handler() {
            std::lock_guard lock(Receivers().mutex);
            auto& set = Receivers().set;
            set.erase(std::remove(set.begin(), set.end(), this), set.end());
        }
        Handler(const Handler&) = delete;
        Handler& operator=(const Handler&) = delete;
        virtual void OnNotify(int code) = 0;
    };

    // The dispatcher and its kernel subscriber, made on first demand (on the GUI thread);
    // from then on kernel notifications reach the receivers.
    static DpCodeDispatcher& Instance() {
        if (!Own()) Own().reset(new DpCodeDispatcher);
        return *Own();
    }
    // Ends the route: the subscriber leaves the kit's list, queued codes are dropped.
    static void Destroy() { Own().reset(); }
    // Takes every receiver out of the set: later codes reach nobody.
    static void DetachAll() {
        std::lock_guard lock(Receivers().mutex);
        Receivers().set.clear();
    }
    static bool Exists() { return Own() != nullptr; }

    ~DpCodeDispatcher() override = default;

    // Calls every receiver with the code; a receiver that leaves meanwhile is not called.
    static void Dispatch(int code) {
        std::lock_guard lock(Receivers().mutex);
        const std::vector<Handler*> snapshot = Receivers().set;
        for (Handler* handler : snapshot) {
            const auto& set = Receivers().set;
            if (std::find(set.begin(), set.end(), handler) != set.end()) handler->OnNotify(code);
        }
    }

    // The kernel's code, as the subscriber receives it.
    void Notify(std::uint32_t kernelCode) {
        const int code = Codes::Translate(kernelCode);
        if (code < 0) return;
        if (Codes::AtOnce(code) || IfIsGuiThread()) {
            Dispatch(code);
            return;
        }
        bool wake;
        {
            std::lock_guard lock(queueMutex_);
            wake = queue_.empty();
            queue_.push_back(code);
        }
        // One wake-up per batch: the chore drains what arrives meanwhile.
        if (wake) DpWakeGuiThread();
    }

    // One queued code to the receivers; true when more are queued.
    bool DoIdleWork() override {
        int code;
        {
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) return false;
            code = queue_.front();
            while (!queue_.empty() && queue_.front() == code) queue_.pop_front();
        }
        Dispatch(code);
        std::lock_guard lock(queueMutex_);
        return !queue_.empty();
    }

private:
    struct Subscriber : DkNotifySubscriber {
        explicit Subscriber(DpCodeDispatcher& owner) : DkNotifySubscriber(kDkSubscribeLater), dispatcher(owner) {
            Subscribe();
        }
        ~Subscriber() override { Unsubscribe(); }
        void OnNotify(std::uint32_t code) override { dispatcher.Notify(code); }
        DpCodeDispatcher& dispatcher;
    };
    struct ReceiverSet {
        std::recursive_mutex mutex;
        std::vector<Handler*> set;  // in arrival order
    };

    DpCodeDispatcher() : IfIdleChore(false), subscriber_(*this) {}
    static ReceiverSet& Receivers() {
        static ReceiverSet receivers;
        return receivers;
    }
    static std::unique_ptr<DpCodeDispatcher>& Own() {
        static std::unique_ptr<DpCodeDispatcher> own;
        return own;
    }

    std::mutex queueMutex_;
    std::deque<int> queue_;
    // Last member: it leaves the kit's list first, before the queue goes.
    Subscriber subscriber_;
};
