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
// per call (a run of equal codes once).
//
// Receivers run on the GUI thread only, and no lock is held while they run: a notification
// from the kernel's thread never waits for a receiver, and a receiver may call the kernel (set
// breakpoints, read memory, log), whose own locks the kernel's thread takes before it notifies.
// The receiver set and the queue each have a lock of their own, held only to change or copy
// them.
//
// `Codes` gives: static int Translate(std::uint32_t kernelCode) (-1 for a code it ignores).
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

    // Calls every receiver with the code, on the GUI thread; a receiver that leaves meanwhile
    // (another receiver deleted it) is not called.
    static void Dispatch(int code) {
        std::vector<Handler*> snapshot;
        {
            std::lock_guard lock(Receivers().mutex);
            snapshot = Receivers().set;
        }
        for (Handler* handler : snapshot) {
            bool present;
            {
                std::lock_guard lock(Receivers().mutex);
                const auto& set = Receivers().set;
                present = std::find(set.begin(), set.end(), handler) != set.end();
            }
            if (present) handler->OnNotify(code);
        }
    }

    // The kernel's code, as the subscriber receives it.
    void Notify(std::uint32_t kernelCode) {
        const int code = Codes::Translate(kernelCode);
        if (code < 0) return;
        if (IfIsGuiThread()) {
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
        std::mutex mutex;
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
