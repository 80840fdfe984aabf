#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "common/resources/ResInstance.h"

class DbuTraceDataProvider;
class DbuTraceHelper;
class DbuTraceWindow;
class DbuFuncTraceWindow;
class ResStringTable;

// The trace windows' commands and resources.
enum : std::uint32_t {
    kDbuTraceMenuTrace = 37407,
    kDbuTraceMenuFunctionTrace = 37416,
    kDbuTraceOpenTrace = 37428,
    kDbuTraceOpenFunctionTrace = 37429,
    kDbuTraceEnable = 37418,
    kDbuTraceClear = 37430,
    kDbuTraceToggleSource = 37408,
    kDbuTraceBrowse = 37419,
    kDbuTraceFind = 37420,
    kDbuTraceSave = 37421,
    kDbuTraceEditSettings = 37431,
    kDbuTraceEditExpressions = 37409,
    kDbuTraceOpenFindResults = 37424,
    kDbuStandardFind = 57636,
    kDbuStandardSave = 57603,
    kDbuStandardSaveAs = 57604,
};

// What the trace windows of a driver module share while a provider is registered: the provider,
// the view model, the open windows, and the flags the kernel's notifications maintain. The
// notifications arrive on the kernel's thread, so the flags they set are atomics that the
// windows read on the GUI thread; nothing else is touched there.
struct DbuTraceModule {
    DbuTraceDataProvider* provider = nullptr;
    std::unique_ptr<DbuTraceHelper> helper;
    DbuTraceWindow* traceWindow = nullptr;
    DbuFuncTraceWindow* functionWindow = nullptr;
    std::atomic<bool> running{false};
    std::atomic<bool> applicationLoaded{false};
    // Set by a stop, a reset or a flush: the windows leave browse mode on the GUI thread.
    std::atomic<bool> leaveBrowse{false};
    // Set when execution starts: both windows refresh.
    std::atomic<bool> refreshTrace{false};
    std::atomic<bool> refreshFunction{false};
};
DbuTraceModule& DbuTraceState();

// The GUI half's start and end: from the start on, the windows are registered with the
// provider whenever one is active (`module` is the driver's resource module its menu uses).
void DbuStartTraceWindows(ResHandle module);
void DbuStopTraceWindows();
// The registration the trace store calls once provider and windows both exist, and its removal.
void DbuRegisterTraceWindows(DbuTraceDataProvider& provider);
void DbuUnregisterTraceWindows();
// Whether a factory for the Trace Expressions window exists (looked up once).
bool DbuHasTraceExpressionsFactory();

const ResStringTable& DbuTraceResources();
