#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkBreakpoint.h"
#include "debugger/plugins/libsupport/DlsTarget.h"

// A code breakpoint on one of the library's hook labels, with the location of the register
// through which the character travels.
class DlsLabelHookBreak : public DkBreakpoint {
public:
    // Planted on the first valid assembler label of that name, when it has a location.
    explicit DlsLabelHookBreak(const char* label);

protected:
    bool ReadCharacter(std::uint16_t& value) const;
    bool WriteCharacter(char c) const;

private:
    DcLocation register_;
    bool registerKnown_ = false;
};

// "?C_PUTCHAR": the character in RR14 goes to the host's output.
class PutcharBreak : public DlsLabelHookBreak {
public:
    PutcharBreak() : DlsLabelHookBreak("?C_PUTCHAR") {}
    int Execute() override;
};

// "?C_GETCHAR": the host's next input character goes into RR14, sign-extended. A delivery of
// several characters (a typed line) puts the first into RR14 and keeps the others for the
// following reads, which take them before they ask the host.
class GetcharBreak : public DlsLabelHookBreak {
public:
    GetcharBreak() : DlsLabelHookBreak("?C_GETCHAR") {}
    int Execute() override;
    void Deliver(const char* bytes, std::size_t count);

private:
    std::mutex lock_;
    std::deque<char> kept_;
};

// The label-hook convention: "?C_PUTCHAR", "?C_GETCHAR" and exit breakpoints on "?C_EXIT".
class TargetSupport : public DlsTarget {
public:
    bool Init(DlsGeneric& host) override;
    void Shutdown() override;
    void DeliverInput(const char* bytes, std::size_t count) override;

private:
    std::unique_ptr<PutcharBreak> putchar_;
    std::unique_ptr<GetcharBreak> getchar_;
};
