#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/plugins/libsupport/DlsGeneric.h"
#include "debugger/plugins/libsupport/DlsTarget.h"

// The batch debugger's host of the target library: terminal output to standard output byte for
// byte, terminal input from standard input, and a stop at the program's exit. It chooses the
// target convention anew after every application load.
class BatGeneric : public DlsGeneric, public DkNotifySubscriber {
public:
    BatGeneric(int input, std::FILE* output) : input_(input), output_(output) {}
    ~BatGeneric() override;

    void SetExitBreakpoints(const std::string& label) override;
    void WriteOutput(const char* bytes, std::size_t length) override;
    // One byte from standard input; at its end the byte 0xFF, which the target reads as -1.
    bool ReadInput(char* buffer, std::size_t count) override;
    void OnNotify(std::uint32_t code) override;

private:
    void ShutdownTarget();

    int input_;
    std::FILE* output_;
    std::unique_ptr<DlsTarget> target_;
    std::vector<std::unique_ptr<DkBreakpoint>> exitBreaks_;
};
