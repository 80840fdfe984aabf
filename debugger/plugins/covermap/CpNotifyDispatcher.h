#pragma once
#include <cstdint>

#include "debugger/plugins/framework/DpCodeDispatcher.h"

// The coverage plug-in's codes, from the kernel's: the current context changed (0), a load
// begins (1), an application was loaded (2), the session ends (3), a refresh request (4). All
// reach the receivers on the GUI thread: loads and the session's end are told at once there,
// where the host asks for them; from another thread they wait for the idle chore, so that no
// receiver runs beside the GUI thread's (which may delete them).
struct CpNotifyCodes {
    enum : int { kContextChanged = 0, kLoadStarted = 1, kLoaded = 2, kSessionEnded = 3, kRefresh = 4 };
    static int Translate(std::uint32_t kernelCode) {
        switch (kernelCode) {
        case 4: return kContextChanged;
        case 6: return kLoadStarted;
        case 15: return kRefresh;
        case 7: return kLoaded;
        case 11: return kSessionEnded;
        default: return -1;
        }
    }
};

using CpNotifyDispatcher = DpCodeDispatcher<CpNotifyCodes>;
