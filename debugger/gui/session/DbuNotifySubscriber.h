#pragma once
#include <cstdint>

// A window of a driver's or plug-in's GUI half that follows kernel notifications: its OnNotify
// runs on the GUI thread only. One shared dispatcher per library subscribes to the kit while any
// of them exists, delivers at once what arrives on the GUI thread and may be, and queues the rest
// for the GUI thread's idle time. Made and destroyed on the GUI thread.
class DbuNotifySubscriber {
public:
    DbuNotifySubscriber();
    virtual ~DbuNotifySubscriber();
    DbuNotifySubscriber(const DbuNotifySubscriber&) = delete;
    DbuNotifySubscriber& operator=(const DbuNotifySubscriber&) = delete;
    virtual void OnNotify(std::uint32_t code) = 0;
};

// Whether the library's dispatcher exists (while at least one subscriber does).
bool DbuNotifyDispatcherExists();
