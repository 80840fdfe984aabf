/*
 * Adds console input to the library functions by serving reads of handle 0 from the terminal. Read
 * first empties the queue of delivered characters, then asks the terminal for a full buffer, and
 * failing that sleeps until input or a stop request arrives and starts over. DeliverInput fills
 * the queue from another thread, with the queue lock as the only state the two share here.
 */
#include "debugger/plugins/libsupport/DlsDebugFuncsGui.h"

#include <vector>

#include "debugger/kit/DkLog.h"
#include "debugger/plugins/libsupport/DlsTermIOHandler.h"
#include "debugger/plugins/libsupport/DlsTexts.h"

DlsDebugFuncsGui::DlsDebugFuncsGui(DlsTermIOHandler& host, DlsTargetAccess& target, std::uint32_t intBytes)
    : DlsDebugFuncs(host, target, intBytes), terminal_(host) {}

bool DlsDebugFuncsGui::IsOpenHandle(std::int32_t handle) const {
    return handle == 0 || DlsDebugFuncs::IsOpenHandle(handle);
}

// Answers what is there rather than waiting for `count`: with "ab" queued, a request for 5 gets 2
// characters. The lock is dropped on return, so DeliverInput is not held up while Read waits for
// the terminal.
std::string DlsDebugFuncsGui::TakeDelivered(std::size_t count) {
    std::lock_guard<std::mutex> guard(queueLock_);
    std::string taken;
    while (taken.size() < count && !delivered_.empty()) {
        taken += delivered_.front();
        delivered_.pop_front();
    }
    return taken;
}

void DlsDebugFuncsGui::DeliverInput(const char* bytes, std::size_t count) {
    std::lock_guard<std::mutex> guard(queueLock_);
    delivered_.insert(delivered_.end(), bytes, bytes + count);
}

int DlsDebugFuncsGui::Read(std::int32_t handle, const DcLocation& at, std::uint32_t count, std::uint32_t& read) {
    if (handle != 0) return ReadFile(handle, at, count, read);
    read = 0;
    if (count == 0) return 0;
    std::string bytes;
    for (;;) {
        // The queue comes first because its characters were typed earlier than those the terminal
        // still holds. What exceeds `count` stays queued for the next read.
        bytes = TakeDelivered(count);
        if (!bytes.empty()) break;
        std::vector<char> buffer(count);
        if (terminal_.ReadInput(buffer.data(), count)) {
            bytes.assign(buffer.begin(), buffer.end());
            break;
        }
        // Input arrives through DeliverInput; a stop request ends the wait and the target stops.
        if (!terminal_.WaitForInput()) return 1;
    }
    if (!Target().Write(at, static_cast<std::uint32_t>(bytes.size()),
                        reinterpret_cast<const std::uint8_t*>(bytes.data()))) {
        DkLogError(DlsFormat(kDlsReadFailed, std::to_string(handle)).c_str());
        return 1;
    }
    read = static_cast<std::uint32_t>(bytes.size());
    return 0;
}
