#pragma once
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/FileIdentity.h"

// What the batch debugger's main thread shares with the kernel's execution thread for one run.
struct BatState {
    // Set when the kernel reports that execution stopped, and by the cycle limit.
    std::atomic<bool> stopped{false};
    // Set when the driver reports a failure while the target runs: the run then counts as failed.
    std::atomic<bool> driverFailed{false};
    // Set by an error in the debug log: the kernel reports a run the driver refused that way.
    std::atomic<bool> errorLogged{false};
    // The time-stamp file, written by the execution thread's time-stamp breakpoints; closed by
    // the main thread only once the target has stopped. Null when no time stamps are recorded.
    std::FILE* timestampFile = nullptr;
    std::mutex timestampLock;
    // The inputs of the run and the logs being written, so that no log replaces an input.
    platform::RunFiles files;
    // "$TOOLKIT_DIR$": empty until the processor descriptor is loaded.
    std::string toolkitDir;
};

// The one state of the process.
BatState& BatGetState();
