/*
 * Holds the one session of the process and passes notifications, log lines and driver failures to
 * its clients. While a hold is in place, an unforced flush is only remembered, and the release
 * that brings the count to zero can send it.
 */
#include "debugger/kernel/core/KrSession.h"

KrSession& KrState() {
    static KrSession session;
    return session;
}

void KrBroadcast(std::uint32_t code) {
    // A copy: a client may unregister while it is told.
    const auto clients = KrState().clients;
    for (const auto& [id, client] : clients) client->Notify(code);
}

void KrLog(std::uint32_t severity, const std::string& text) {
    const auto clients = KrState().clients;
    for (const auto& [id, client] : clients) client->LogMessage(severity, text.c_str());
}

void KrHold() { ++KrState().holdCount; }

void KrRelease(bool refresh) {
    KrSession& s = KrState();
    // A failed exchange reloads `count`, so the loop retries against the current value and never
    // takes it below zero. Clearing the pending flag by exchange lets only one thread send a
    // refresh; with `refresh` false it is cleared unsent.
    int count = s.holdCount.load();
    if (count < 0) return;
    while (count > 0 && !s.holdCount.compare_exchange_weak(count, count - 1)) {
    }
    if (s.holdCount.load() == 0 && s.refreshPending.exchange(false) && refresh) KrBroadcast(kDkNotifyRefresh);
}

void KrFlush(bool force) {
    KrSession& s = KrState();
    if (force) KrBroadcast(kDkNotifyFlush);
    else if (s.holdCount.load() == 0) KrBroadcast(kDkNotifyRefresh);
    else s.refreshPending = true;
}

std::uint16_t KrMapDriverStatus(std::uint32_t status) {
    const std::uint16_t s = DkStatus(status);
    if (s == 0xfffe) {
        KrBroadcast(kDkNotifyDriverFailure);
        return kDkFailed;
    }
    if (s == 0xfffc) {
        KrBroadcast(kDkNotifyDriverFailure4);
        return kDkFailed;
    }
    return s;
}

void KrPreExecution() {
    KrSession& s = KrState();
    if (s.holdCount.load() > 0 && s.refreshPending.load()) return;
    KrBroadcast(kDkNotifyBeforeExecution);
}
