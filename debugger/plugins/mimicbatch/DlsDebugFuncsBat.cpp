/*
 * Handles the library calls that differ in batch use: a read of handle 0 comes from the input
 * descriptor and other handles go to ReadFile, while a failed assertion is printed and then ends
 * in Abort.
 */
#include "debugger/plugins/mimicbatch/DlsDebugFuncsBat.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <vector>

#include "debugger/kit/DkLog.h"
#include "debugger/plugins/libsupport/DlsTexts.h"

int DlsDebugFuncsBat::Read(std::int32_t handle, const DcLocation& at, std::uint32_t count, std::uint32_t& read) {
    if (handle != 0) return ReadFile(handle, at, count, read);
    read = 0;
    if (count == 0) return 0;
    std::vector<std::uint8_t> bytes(count);
    ssize_t n;
    do {
        // One successful read is enough, so a pipe or terminal may give fewer bytes than asked:
        // count 10 with "line\n" waiting sets read to 5.
        n = ::read(input_, bytes.data(), count);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return 0;  // the end of the input: the target reads 0 bytes
    if (!Target().Write(at, static_cast<std::uint32_t>(n), bytes.data())) {
        DkLogError("Could not read from stdin\n");
        return 1;
    }
    read = static_cast<std::uint32_t>(n);
    return 0;
}

int DlsDebugFuncsBat::Abort(const std::string&) {
    DkLogMessage(kDlsAborted);
    return 1;
}

int DlsDebugFuncsBat::ReportAssert(const std::string& file, const std::string& line,
                                   const std::optional<std::string>& function, const std::string& expression,
                                   std::int32_t&, const std::string& text) {
    const std::string report = function ? DlsFormat(kDlsAssertFunction, *function, file, line, expression)
                                        : DlsFormat(kDlsAssert, file, line, expression);
    std::cerr << report << "\n\n";
    std::cerr.flush();
    // Abort's 1 becomes the result, and the flag parameter stays as the caller left it.
    return Abort(text);
}
