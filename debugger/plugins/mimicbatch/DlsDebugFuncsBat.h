#pragma once
#include "debugger/plugins/libsupport/DlsDebugFuncs.h"

// The batch variant of the library functions: the console reads standard input, a failed
// assertion is printed on standard error and stops the target.
class DlsDebugFuncsBat : public DlsDebugFuncs {
public:
    DlsDebugFuncsBat(DlsGeneric& host, DlsTargetAccess& target, std::uint32_t intBytes, int input)
        : DlsDebugFuncs(host, target, intBytes), input_(input) {}

    int Read(std::int32_t handle, const DcLocation& at, std::uint32_t count, std::uint32_t& read) override;
    int Abort(const std::string& text) override;
    int ReportAssert(const std::string& file, const std::string& line, const std::optional<std::string>& function,
                     const std::string& expression, std::int32_t& flag, const std::string& text) override;

private:
    int input_;
};
