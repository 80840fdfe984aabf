#pragma once
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "debugger/kit/DkBreakpoint.h"

// A code breakpoint that writes the cycle counter to the time-stamp file each time the target
// passes it, and lets execution go on.
class TimestampBreak : public DkBreakpoint {
public:
    explicit TimestampBreak(std::string label) : label_(std::move(label)) {}
    int Execute() override;

private:
    std::string label_;
};

// The time-stamp file's lines, collected while the target runs and written whole when the run
// has ended, so that a failed run leaves no half-written file behind.
class BatTimestampLog {
public:
    explicit BatTimestampLog(std::string path) : path_(std::move(path)) {}
    void Add(const std::string& label, const std::string& value);
    // Writes the file; false with `error` set when it cannot be written.
    bool Write(std::string& error);

private:
    std::string path_;
    std::string text_;
};

// Where the time-stamp breakpoints write; null: nowhere.
void BatSetTimestampLog(BatTimestampLog* log);

// The address form of a time-stamp item, "<hex>:<label>" (an optional 0x before the digits):
// the address and the label, or nothing when the item does not read that way.
struct BatTimestampAddress {
    std::uint64_t address;
    std::string label;
};
std::optional<BatTimestampAddress> BatParseTimestampAddress(const std::string& item);

// Plants one breakpoint per item that names a code location (an address form, a function or an
// assembler label); items that name nothing get a NOTFOUND line and, unless silent, a message.
void BatSetupTimestampBreaks(const std::vector<std::string>& items, bool silent,
                             std::vector<std::unique_ptr<TimestampBreak>>& breaks, std::ostream& err);
