#include "debugger/gui/session/DgNotifyDispatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <memory>

#include "debugger/gui/session/DgCodeQueue.h"

#include "debugger/kit/DkNotify.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfIdleChore.h"

namespace {

// Filled by the kernel's thread, drained by the GUI thread; alive as long as the module.
DgCodeQueue& Queue() {
    static DgCodeQueue queue;
    return queue;
}

// Queues the event and wakes the GUI thread so that its idle chores run.
void Enqueue(std::uint32_t event) { Queue().Push(event, DgWakeGuiThread); }

class DgNotifySubscriber : public DkNotifySubscriber {
public:
    // Joins the kit's list only when whole: the kernel thread may notify at any time.
    DgNotifySubscriber() : DkNotifySubscriber(kDkSubscribeLater) { Subscribe(); }
    ~DgNotifySubscriber() override { Unsubscribe(); }

    void OnNotify(std::uint32_t code) override {
        const std::optional<std::uint32_t> event = DgDebugEventOfKernelCode(code);
        if (!event) return;
        switch (DgDeliveryOf(*event)) {
        case DgDelivery::kImmediate:
            if (IfIsGuiThread())
                DgFireDebugEvent(*event);
            else
                Enqueue(*event);
            break;
        case DgDelivery::kGuiOnly:
            if (IfIsGuiThread()) DgFireDebugEvent(*event);
            break;
        case DgDelivery::kQueued: Enqueue(*event); break;
        }
    }
};

class DgNotifyDispatcher : public IfIdleChore {
public:
    DgNotifyDispatcher() : IfIdleChore(false) {}
    // A handler may end the session, and so destroy this chore, while it is delivered to: nothing
    // of the chore is touched after the delivery.
    bool DoIdleWork() override {
        std::uint32_t event = 0;
        if (!Queue().Take(event)) return false;
        DgFireDebugEvent(event);
        return !Queue().Empty();
    }
};

std::unique_ptr<DgNotifySubscriber>& Subscriber() {
    static std::unique_ptr<DgNotifySubscriber> subscriber;
    return subscriber;
}

std::unique_ptr<DgNotifyDispatcher>& Dispatcher() {
    static std::unique_ptr<DgNotifyDispatcher> dispatcher;
    return dispatcher;
}

}  // namespace

std::optional<std::uint32_t> DgDebugEventOfKernelCode(std::uint32_t code) {
    if (code <= 17) return code;
    if (code == 19) return 18;
    if (code == 20) return 19;
    return std::nullopt;
}

DgDelivery DgDeliveryOf(std::uint32_t event) {
    if (event == 16) return DgDelivery::kGuiOnly;
    if ((event >= 6 && event <= 12) || event == 19) return DgDelivery::kImmediate;
    return DgDelivery::kQueued;
}

void DgStartNotifyDispatch() {
    if (!Dispatcher()) Dispatcher() = std::make_unique<DgNotifyDispatcher>();
    if (!Subscriber()) Subscriber() = std::make_unique<DgNotifySubscriber>();
}

void DgStopNotifyDispatch() {
    Queue().Clear();
    // The subscriber goes first: once it has left the kit's list no notification queues more.
    Subscriber().reset();
    Dispatcher().reset();
}

void DgPostDebugEvent(std::uint32_t event) { Queue().Push(event); }

void DgFireDebugEvent(std::uint32_t event) { GeEvent<DgDebugEvent>::Notify(DgDebugEvent{event}); }

void DgWakeGuiThread() {
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new QEvent(QEvent::User));
}
