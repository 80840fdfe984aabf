/*
 * Connects the kernel's callbacks to the state of the run. Stop, driver-failure and error-log
 * events set flags that the main thread polls in Run, while log texts go to standard error. The
 * two expanders answer argument variables, one of them from the tool kit directory that main
 * stores once the processor descriptor is loaded.
 */
#include "debugger/batch/BatSubscribers.h"

#include <unistd.h>

#include <iostream>

#include "debugger/batch/BatState.h"
#include "debugger/batch/BatTexts.h"
#include "debugger/kit/DkRecords.h"
#include "common/shellkit/IfArgVars.h"

BatState& BatGetState() {
    static BatState state;
    return state;
}

void BatNotifySubscriber::OnNotify(std::uint32_t code) {
    switch (code) {
    case kDkNotifyStopped: BatGetState().stopped = true; break;
    // Does not set stopped, so Run keeps waiting and turns the failure into exit code 1 after its
    // loop.
    case kDkNotifyDriverFailure:
    case kDkNotifyDriverFailure4: BatGetState().driverFailed = true; break;
    default: break;
    }
}

void BatLoggingSubscriber::OnLog(std::uint32_t severity, const std::string& text) {
    switch (severity) {
    case kDkLogOutput: std::cerr << text << '\n'; break;
    case kDkLogWarning:
        // The drivers log their warnings already as "Warning: ..." texts.
        if (text.rfind(kBatWarningPrefix, 0) != 0) std::cerr << kBatWarningPrefix;
        std::cerr << text << '\n';
        break;
    case kDkLogError:
        BatGetState().errorLogged = true;
        std::cerr << kBatErrorPrefix << text << '\n';
        break;
    default: return;
    }
    std::cerr.flush();
}

// Matches a whole variable only: "$PROJ_DIR$/a" is left unchanged and answers false.
bool BatArgVarExpander::Expand(std::string& text) {
    if (text == "$PROJ_DIR$") {
        char buffer[4096];
        text = ::getcwd(buffer, sizeof buffer) ? buffer : "";
        return true;
    }
    if (text == "$TOOLKIT_DIR$") {
        text = BatGetState().toolkitDir;
        return true;
    }
    return false;
}

bool BatPathExpander::Expand(const std::string& text, std::string& result) {
    // IfExpandSingleArgVars works in place, so the input is copied first.
    result = text;
    std::string failed;
    return IfExpandSingleArgVars(result, false, failed);
}

bool BatPathExpander::ExpandRelative(const std::string& text, const std::string& variable, std::string& result) {
    if (IfReverseExpandSingleArgVars(variable, text, result)) return true;
    result = text;
    return false;
}
