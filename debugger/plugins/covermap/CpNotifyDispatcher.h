#pragma once
#include <cstdint>

#include "debugger/plugins/framework/DpCodeDispatcher.h"

// The coverage plug-in's codes, from the kernel's: the current context changed (0), a load
// begins (1), a refresh request (4), delivered on the GUI thread; an application was loaded
// (2) and the session ends (3), delivered at once on the thread that tells them.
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
    static bool AtOnce(int code) { return code == kLoaded || code == kSessionEnded; }
};

using CpNotifyDispatcher = DpCodeDispatcher<CpNotifyCodes>;
