/*
 * Runs the generated scanner and parser over an ORTI text and makes the resulting model current
 * when the whole read succeeded. OrtiParseFile loads the bytes and passes them to OrtiParseText,
 * which keeps the state of the read in a local OrtiParseState. A failed read leaves no current
 * model and is told through OrtiWarn, which uses the reporter set with OrtiSetReporter or else the
 * debugger's log.
 */
#include "debugger/plugins/rtosview/OrtiReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include "common/resources/ResFormat.h"
#include "debugger/kit/DkLog.h"
#include "debugger/plugins/rtosview/OrtiParseState.h"
#include "debugger/plugins/rtosview/OrtiTexts.h"
#include "platform/InputFile.h"

// The generated scanner's and parser's entries.
struct yy_buffer_state;
int orti_yylex_init(void** scanner);
yy_buffer_state* orti_yy_scan_bytes(const char* bytes, int length, void* scanner);
void orti_yy_delete_buffer(yy_buffer_state* buffer, void* scanner);
int orti_yylex_destroy(void* scanner);
int orti_yyparse(OrtiParseState* state, void* scanner);

namespace {

// An ORTI file describes a handful of objects; anything near this size is no ORTI file.
constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

struct ScannerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

OrtiReporter& Reporter() {
    static OrtiReporter reporter;
    return reporter;
}

// The two lines of a failed read: the parser's message, then where it stopped.
void ReportFailure(const std::string& path, const OrtiParseState& state) {
    OrtiWarn(ResFormatStr(ResFormat("ORTI Plug-in. File: \"%1%\", %2%.") % path % state.error));
    const std::string& input = *state.input;
    const size_t offset = std::min(state.offset, input.size());
    // For "A\nBCD" stopped at offset 4, the last newline before it is at 1, so the line starts at
    // 2 and the report gives row 2, text "BC", column 2.
    const size_t lineStart = offset == 0 ? 0 : input.rfind('\n', offset - 1) + 1;  // npos + 1 == 0
    const long row = 1 + std::count(input.begin(), input.begin() + offset, '\n');
    OrtiWarn(ResFormatStr(ResFormat("ORTI Plug-in. Row: %1%: \"%2%\", Col: %3%") % row %
                          input.substr(lineStart, offset - lineStart) % (offset - lineStart)));
}

}  // namespace

// Unwinds out of the generated code to the catch in OrtiParseText, which then still frees the
// buffer and the scanner.
[[noreturn]] void OrtiScannerFatal(const char* message) { throw ScannerError(message); }

void OrtiSetReporter(OrtiReporter reporter) { Reporter() = std::move(reporter); }

void OrtiWarn(const std::string& text) {
    const std::string line = kOrtiPrefix + text;
    if (Reporter())
        Reporter()(line);
    else
        DkLogWarning(line.c_str());
}

bool OrtiParseText(const std::string& text, const std::string& path) {
    OrtiSetCurrentModel(nullptr);
    OrtiParseState state;
    state.input = &text;
    // This limit also keeps the size within the int that orti_yy_scan_bytes takes.
    if (text.size() > kMaxFileSize) {
        OrtiWarn(ResFormatStr(ResFormat("ORTI Plug-in. File: \"%1%\", %2%.") % path % "file too large"));
        return false;
    }
    void* scanner = nullptr;
    if (orti_yylex_init(&scanner) != 0) {
        state.error = "scanner out of memory";
        ReportFailure(path, state);
        return false;
    }
    // Starts as a failure, so a read cut short by an exception can't pass for a success.
    int result = 1;
    yy_buffer_state* buffer = nullptr;
    try {
        buffer = orti_yy_scan_bytes(text.data(), static_cast<int>(text.size()), scanner);
        result = orti_yyparse(&state, scanner);
    } catch (const ScannerError& error) {
        state.error = error.what();
    } catch (const std::bad_alloc&) {
        state.error = "out of memory";
    }
    // Null when the scan call itself threw. The buffer must go before the scanner that it belongs
    // to.
    if (buffer) orti_yy_delete_buffer(buffer, scanner);
    orti_yylex_destroy(scanner);
    if (result != 0 || state.scannerFailed || !state.error.empty()) {
        if (state.error.empty()) state.error = "parse error";
        ReportFailure(path, state);
        return false;
    }
    OrtiSetCurrentModel(std::move(state.model));
    return true;
}

bool OrtiParseFile(const std::string& path) {
    // Needed here too, since an unreadable file returns before OrtiParseText would clear the old
    // model.
    OrtiSetCurrentModel(nullptr);
    std::string text, reason;
    if (!platform::ReadInputFile(path, text, reason)) {
        OrtiWarn(ResFormatStr(ResFormat("ORTI Plug-in. File: \"%1%\", can not find or open file.") % path));
        return false;
    }
    return OrtiParseText(text, path);
}
