#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "debugger/kernel/core/KrKernelThread.h"
#include "debugger/kit/DbDriverFunctions.h"
#include "debugger/kit/DbProcFunctions.h"
#include "debugger/kit/DcDynamicLib.h"
#include "debugger/kit/DkClientFunctions.h"
#include "debugger/kit/DkKernelFunctions.h"

// The processor descriptor's binding: entry ProcApi_3, version 2.4.
class DbProcessor : public DcDynamicLib<DbProcFunctions_1> {
public:
    const char* EntryName() const override { return kDbProcEntryName; }
    std::uint32_t ExpectedMajor() const override { return kDbProcMajor; }
    std::uint32_t ExpectedMinor() const override { return kDbProcMinor; }
    std::uint32_t ActualMajor() const override { return table->GetApiMajorVersion(); }
    std::uint32_t ActualMinor() const override { return table->GetApiMinorVersion(); }
};

// The driver's binding: entry DriverApi_3, version 2.2.
class DbDriver : public DcDynamicLib<DbDriverFunctions_1> {
public:
    const char* EntryName() const override { return kDbDriverEntryName; }
    std::uint32_t ExpectedMajor() const override { return kDbDriverMajor; }
    std::uint32_t ExpectedMinor() const override { return kDbDriverMinor; }
    std::uint32_t ActualMajor() const override { return table->GetApiMajorVersion(); }
    std::uint32_t ActualMinor() const override { return table->GetApiMinorVersion(); }
};

// A client hook: the client that provides it and the object it named.
struct KrHook {
    const DkClientFunctions_1* client = nullptr;
    void* handle = nullptr;
    bool installed = false;
};

// The kernel's session state: one per process, as the kernel library is.
struct KrSession {
    std::unique_ptr<DbProcessor> processor;
    std::unique_ptr<DbDriver> driver;

    std::map<std::uint32_t, const DkClientFunctions_1*> clients;
    std::uint32_t nextClientId = 0;
    KrHook aliasResolver, pathExpander, symbolResolver;

    std::string sessionText;
    bool sessionTextGiven = false;

    // Changed by the host's threads and the kernel thread alike.
    std::atomic<int> holdCount{0};
    std::atomic<bool> refreshPending{false};

    KrKernelThread thread;
};

KrSession& KrState();

// Notifications and the log, to every registered client in id order.
void KrBroadcast(std::uint32_t code);
void KrLog(std::uint32_t severity, const std::string& text);
void KrHold();
void KrRelease(bool refresh);
void KrFlush(bool force);
// Before anything that changes the target: views learn that it is about to change (unless
// notifications are held with a refresh pending).
void KrPreExecution();
// A 16-bit driver status as the kernel reports it: -2 and -4 become -1 after their notification.
std::uint16_t KrMapDriverStatus(std::uint32_t status);
