/*
 * Receives kernel notifications through one shared dispatcher and passes them to the registered
 * subscribers. A code goes from OnNotify either straight to Dispatch or into a queue that
 * DoIdleWork empties. The first subscriber creates the dispatcher and the last one to go removes
 * it, or leaves that to the end of a running walk.
 */
#include "debugger/gui/session/DbuNotifySubscriber.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "debugger/gui/session/DgCodeQueue.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "debugger/kit/DkNotify.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfIdleChore.h"

namespace {

class DbuPrimaryNotifySubscriber : public DkNotifySubscriber, public IfIdleChore {
public:
    // Subscribing waits for the constructor body, when the queue and the list exist; the
    // destructor body unsubscribes before they are destroyed.
    DbuPrimaryNotifySubscriber() : DkNotifySubscriber(kDkSubscribeLater), IfIdleChore(false) { Subscribe(); }
    ~DbuPrimaryNotifySubscriber() override { Unsubscribe(); }

    void OnNotify(std::uint32_t code) override {
        if (code == 18 || code > 20) return;
        const bool gui = IfIsGuiThread();
        // Code 16 is delivered at once or not at all: off the GUI thread it is dropped, not
        // queued.
        if (code == 16) {
            if (gui) Dispatch(code);
        } else if (gui && ((code >= 6 && code <= 12) || code == 20)) {
            Dispatch(code);
        } else {
            queue_.Push(code, DgWakeGuiThread);
        }
    }

    bool DoIdleWork() override {
        std::uint32_t code = 0;
        if (!queue_.Take(code)) return false;
        Dispatch(code);
        return !queue_.Empty();
    }

    void Add(DbuNotifySubscriber* subscriber) { subscribers_.push_back(subscriber); }
    void Remove(DbuNotifySubscriber* subscriber) {
        auto it = std::find(subscribers_.begin(), subscribers_.end(), subscriber);
        // The slot is cleared rather than erased, because erasing would shift later entries under
        // a running walk and make it miss one.
        if (it != subscribers_.end()) *it = nullptr;
    }
    bool Dispatching() const { return nesting_ > 0; }

    // Entries added during the walk are reached, cleared ones skipped; the cleared ones are
    // erased when the outermost walk ends.
    void Dispatch(std::uint32_t code);

private:
    DgCodeQueue queue_;
    std::vector<DbuNotifySubscriber*> subscribers_;
    // A counter rather than a flag, since a subscriber's OnNotify can lead to another Dispatch
    // inside the first.
    int nesting_ = 0;
};

std::unique_ptr<DbuPrimaryNotifySubscriber> primary;
int live = 0;
// The last subscriber left during a walk: the dispatcher goes once the walk has ended.
bool retire = false;

void DbuPrimaryNotifySubscriber::Dispatch(std::uint32_t code) {
    ++nesting_;
    // Walks by index because a subscriber added meanwhile can make the vector reallocate, which
    // would invalidate iterators.
    for (std::size_t i = 0; i < subscribers_.size(); ++i)
        if (DbuNotifySubscriber* subscriber = subscribers_[i]) subscriber->OnNotify(code);
    if (--nesting_ > 0) return;
    subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), nullptr), subscribers_.end());
    if (retire && live == 0) {
        retire = false;
        primary.reset();  // nothing of this object is touched after it
    }
}

}  // namespace

DbuNotifySubscriber::DbuNotifySubscriber() {
    if (!primary) primary = std::make_unique<DbuPrimaryNotifySubscriber>();
    // A subscriber made in the same walk after the last one left keeps the dispatcher, so the
    // pending removal is called off.
    retire = false;
    primary->Add(this);
    ++live;
}

DbuNotifySubscriber::~DbuNotifySubscriber() {
    primary->Remove(this);
    if (--live > 0) return;
    // During a walk, Dispatch is still running on the dispatcher, so deleting it here would pull
    // the object from under that call.
    if (primary->Dispatching())
        retire = true;
    else
        primary.reset();
}

bool DbuNotifyDispatcherExists() { return primary != nullptr; }
