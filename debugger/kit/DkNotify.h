#pragma once
#include <cstdint>

// Notifications of the debug session, fanned out to this library's subscribers.
//
// A subscriber is on the list from its base's constructor to its base's destructor, so a
// notification sent on another thread could reach it while its own constructor or destructor
// runs (a call of a half-built object). One that other threads may notify while it is made or
// destroyed therefore joins late: it is built with kDkSubscribeLater, calls Subscribe() once
// whole and Unsubscribe() first thing in its destructor.
enum DkSubscribeLater { kDkSubscribeLater };

class DkNotifySubscriber {
public:
    DkNotifySubscriber();
    explicit DkNotifySubscriber(DkSubscribeLater) {}
    virtual ~DkNotifySubscriber();
    DkNotifySubscriber(const DkNotifySubscriber&) = delete;
    DkNotifySubscriber& operator=(const DkNotifySubscriber&) = delete;
    virtual void OnNotify(std::uint32_t code) = 0;

protected:
    void Subscribe();
    // Once it returns, no dispatch calls this subscriber any more.
    void Unsubscribe();
};

// Client slot 7: calls every subscriber with `code`; subscribers may come and go meanwhile.
void DkDispatchNotification(std::uint32_t code);

// Keeps the kernel from sending its refresh notification while it lives.
class DkNotificationHold {
public:
    DkNotificationHold();
    ~DkNotificationHold();
    DkNotificationHold(const DkNotificationHold&) = delete;
    DkNotificationHold& operator=(const DkNotificationHold&) = delete;
};
void DkFlushNotifications();

// A library's built-in macro functions, registered with the kernel when it asks.
struct DkValue;
struct DkMacroFunction {
    const char* name;        // null ends the table
    const char* parameters;  // shown to the user
    std::int32_t count;
    std::uint16_t (*function)(std::int32_t count, DkValue* arguments, DkValue* result);
};
// The table stays valid until the kernel has unregistered it; null: no macro functions.
void DkSetMacroFunctions(const DkMacroFunction* table);
// Client slots 17 and 18.
void DkRegisterMacroFunctions();
void DkUnregisterMacroFunctions();
