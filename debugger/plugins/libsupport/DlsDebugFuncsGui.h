#pragma once
#include <deque>
#include <mutex>

#include "debugger/plugins/libsupport/DlsDebugFuncs.h"

class DlsTermIOHandler;

// The debugger GUI's variant of the library functions: the console is the Terminal I/O
// handler. A console read on the kernel thread waits for the user's input or a stop request;
// the characters delivered from the GUI thread wait in a queue, under a lock of its own.
class DlsDebugFuncsGui : public DlsDebugFuncs {
public:
    DlsDebugFuncsGui(DlsTermIOHandler& host, DlsTargetAccess& target, std::uint32_t intBytes);

    bool IsOpenHandle(std::int32_t handle) const override;
    int Read(std::int32_t handle, const DcLocation& at, std::uint32_t count, std::uint32_t& read) override;
    void DeliverInput(const char* bytes, std::size_t count) override;

private:
    // Up to `count` delivered characters, taken from the queue.
    std::string TakeDelivered(std::size_t count);

    DlsTermIOHandler& terminal_;
    std::mutex queueLock_;
    std::deque<char> delivered_;
};
