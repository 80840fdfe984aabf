/*
 * Connects the target program's console to the given descriptor and stream, and holds one target
 * object for each loaded application. Kernel notifications drive it: a load's start shuts the old
 * target down, a finished load builds a new one around DlsDebugFuncsBat, and a reset only clears
 * the exit code. Shutting down also drops the exit breakpoints.
 */
#include "debugger/plugins/mimicbatch/BatGeneric.h"

#include <unistd.h>

#include <cerrno>

#include "debugger/kit/DkRecords.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/plugins/libsupport/DlsDebugBreak.h"
#include "debugger/plugins/libsupport/DlsExitCode.h"
#include "debugger/plugins/libsupport/DlsKernelRequestReader.h"
#include "debugger/plugins/mimicbatch/DlsDebugFuncsBat.h"

BatGeneric::~BatGeneric() {
    ShutdownTarget();
    std::fflush(output_);
}

void BatGeneric::ShutdownTarget() {
    // Null before the first load and after an earlier shutdown, so a repeated call is harmless.
    if (target_) target_->Shutdown();
    target_.reset();
    exitBreaks_.clear();
}

void BatGeneric::SetExitBreakpoints(const std::string& label) {
    std::vector<DkAsmLabelSymbol> labels;
    DkAsmLabelSymbol::FindByName(label, labels);
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        DcLocation at;
        if (!it->GetLocation(at)) continue;
        auto exit = std::make_unique<DlsExitBreak>(at);
        // A breakpoint the target refuses is released at once, so exitBreaks_ holds only those
        // that were set.
        if (exit->Set() == 0) exitBreaks_.push_back(std::move(exit));
    }
}

void BatGeneric::WriteOutput(const char* bytes, std::size_t length) {
    std::fwrite(bytes, 1, length, output_);
    std::fflush(output_);
}

bool BatGeneric::ReadInput(char* buffer, std::size_t count) {
    // Unbuffered, as the library functions read the console: the two must not split one input.
    for (std::size_t i = 0; i < count; ++i) {
        ssize_t n;
        do {
            n = ::read(input_, buffer + i, 1);
        } while (n < 0 && errno == EINTR);
        // A read error other than EINTR lands here too, and the loop goes on: "ab" and then the
        // end, with count 4, gives a, b, 0xFF, 0xFF.
        if (n != 1) buffer[i] = static_cast<char>(0xff);
    }
    return true;
}

void BatGeneric::OnNotify(std::uint32_t code) {
    switch (code) {
    case kDkNotifyReset: DlsClearExitCode(); break;
    case kDkNotifyLoadStarting:
        DlsClearExitCode();
        ShutdownTarget();
        break;
    case kDkNotifyLoaded:
    case kDkNotifyLoadedFlagged:
        ShutdownTarget();
        target_.reset(DlsChooseTarget(*this, std::make_unique<DlsKernelRequestReader>(),
                                      [](DlsGeneric& host) -> std::unique_ptr<DlsDebugFuncs> {
                                          return std::make_unique<DlsDebugFuncsBat>(host, DlsKernelTarget(),
                                                                                    DlsTargetIntBytes(), STDIN_FILENO);
                                      }));
        break;
    default: break;
    }
}
