#pragma once
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace joinex {

// The linker's and librarian's messages. Each has a number of its own: errors "e<n>", warnings
// "w<n>". Texts are printed as "Error[e<n>]: text" or "Warning[w<n>]: text"; a fatal error ends
// the run at once.
enum class Diag {
    // errors
    FileUnreadable = 1,       // "Cannot read file \"%1%\": %2%"
    BadModule = 2,            // "Bad object file \"%1%\": %2% (offset %3%)"
    CommandLine = 3,          // "%1%"
    DuplicatePublic = 10,     // "Duplicate definitions of \"%1%\" in %2% and %3%"
    Undefined = 11,           // "Undefined external \"%1%\" referred to in %2%"
    SegmentOverflow = 12,
    SegmentOverlap = 13,
    SegmentNotPlaced = 14,
    RangeError = 15,
    RuntimeModel = 16,
    AssemblyErrors = 17,
    ExpressionError = 18,
    EntryUndefined = 19,
    OutputIsInput = 20,
    OutputWrite = 21,
    TypeMismatch = 22,
    // warnings
    RangeWarning = 101,
    OverlapWarning = 102,
    NoEntry = 103,
    WeakOverridden = 104,
    NothingAtReset = 105,
};

class FatalStop : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Diagnostics {
public:
    // `sink` receives each printed line and its kind: 'e' error, 'w' warning.
    explicit Diagnostics(std::function<void(char kind, int number, const std::string& line)> sink)
        : sink_(std::move(sink)) {}

    void SetNoWarnings(bool on) { noWarnings_ = on; }
    // Levels set with -w: 'e' error, 'w' warning, 'i' ignored; keyed "e13", "w101".
    void SetLevels(std::map<std::string, char> levels) { levels_ = std::move(levels); }

    void Error(Diag id, const std::string& text);
    void Warning(Diag id, const std::string& text);
    [[noreturn]] void Fatal(Diag id, const std::string& text);

    int Errors() const { return errors_; }
    int Warnings() const { return warnings_; }

private:
    void Report(char kind, Diag id, const std::string& text);

    std::function<void(char, int, const std::string&)> sink_;
    bool noWarnings_ = false;
    std::map<std::string, char> levels_;
    int errors_ = 0;
    int warnings_ = 0;
};

}  // namespace joinex
