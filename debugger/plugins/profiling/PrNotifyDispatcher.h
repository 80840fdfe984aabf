#pragma once
#include <cstdint>

#include "debugger/plugins/framework/DpCodeDispatcher.h"

// The profiling plug-in's codes, from the kernel's: the current context changed (0), a load
// begins (1), an application was loaded (2), the session ends (3), the target was reset (4);
// every one delivered on the GUI thread.
struct PrNotifyCodes {
    enum : int { kContextChanged = 0, kLoadStarted = 1, kLoaded = 2, kSessionEnded = 3, kReset = 4 };
    static int Translate(std::uint32_t kernelCode) {
        switch (kernelCode) {
        case 4: return kContextChanged;
        case 6: return kLoadStarted;
        case 7: return kLoaded;
        case 11: return kSessionEnded;
        case 2: return kReset;
        default: return -1;
        }
    }
};

using PrNotifyDispatcher = DpCodeDispatcher<PrNotifyCodes>;
