#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kit/DkClientFunctions.h"

// What the fake kernel module saw, for the tests to read through its FakeKernelRecord entry.
struct FakeKernelRecord {
    int entryCalls = 0;
    int initCalls = 0;
    int endSessionCalls = 0;
    int stopCalls = 0;
    std::vector<std::uint32_t> broadcasts;
    std::vector<const DkClientFunctions_1*> clients;  // by id; null once unregistered
    std::vector<std::string> macroFunctions;
    std::vector<std::string> log;
    std::vector<std::uint8_t> loadOptions;
    bool running = false;  // a stop request is taken (and answered at once unless told not to)
    bool callStopperBack = true;
    void* aliasResolver = nullptr;
    void* pendingStopper = nullptr;  // a stop request not answered yet
    int liveStatements = 0;          // statement handles handed out and not freed
    int liveStatementLocations = 0;  // statement-location handles likewise
};
using FakeKernelRecordEntry = FakeKernelRecord* (*)();
