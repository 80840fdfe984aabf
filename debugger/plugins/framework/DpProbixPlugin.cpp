#include "debugger/plugins/framework/DpProbixPlugin.h"

#include <deque>
#include <mutex>
#include <thread>

#include "debugger/plugins/framework/DpGuiWake.h"
#include "debugger/plugins/framework/DpWindowFactoryBase.h"

struct DpProbixPlugin::Impl : DkNotifySubscriber {
    explicit Impl(DpProbixPlugin& owner) : DkNotifySubscriber(kDkSubscribeLater), plugin(owner) { Subscribe(); }
    ~Impl() override { Unsubscribe(); }

    void OnNotify(std::uint32_t code) override {
        if (std::this_thread::get_id() == guiThread) {
            plugin.OnNotifyGui(code);
            return;
        }
        bool wake;
        {
            std::lock_guard lock(mutex);
            wake = queue.empty();
            queue.push_back(code);
        }
        // One wake-up per batch: the chore drains what arrives meanwhile.
        if (wake) DpWakeGuiThread();
    }

    // The handler runs with the queue unlocked: one that waits for the kernel's thread (a
    // synchronous stop, a memory read) must not keep that thread's next notification waiting.
    bool DeliverOne() {
        std::uint32_t code;
        {
            std::lock_guard lock(mutex);
            if (queue.empty()) return false;
            code = queue.front();
            while (!queue.empty() && queue.front() == code) queue.pop_front();
        }
        plugin.OnNotifyGui(code);
        std::lock_guard lock(mutex);
        return !queue.empty();
    }

    DpProbixPlugin& plugin;
    const std::thread::id guiThread = std::this_thread::get_id();
    std::mutex mutex;
    std::deque<std::uint32_t> queue;
};

DpProbixPlugin::DpProbixPlugin() : IfIdleChore(false), impl_(std::make_unique<Impl>(*this)) {}

DpProbixPlugin::~DpProbixPlugin() = default;

void DpProbixPlugin::DeleteWindowFactories() {
    while (!factories_.empty()) {
        delete factories_.front();
        factories_.erase(factories_.begin());
    }
}

bool DpProbixPlugin::DoIdleWork() {
    OnIdle();
    return impl_->DeliverOne();
}
