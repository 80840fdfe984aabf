/*
 * Turns the requested time-stamp items into code breakpoints and collects what they record. Setup
 * resolves each item to an address or symbol and plants a TimestampBreak; when the target reaches
 * it, Execute adds a line with the cycle count to the current log. The log must be set before the
 * setup, or NOTFOUND lines are lost, and is detached before it is written. The state's
 * timestampLock guards the log pointer and the lines added through it.
 */
#include "debugger/batch/BatTimestamps.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "common/resources/ResFormat.h"
#include "debugger/batch/BatFiles.h"
#include "debugger/batch/BatState.h"
#include "debugger/batch/BatTexts.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkSymbol.h"

namespace {

// The time-stamp log of the run; null when no time stamps are recorded.
BatTimestampLog*& CurrentLog() {
    static BatTimestampLog* log = nullptr;
    return log;
}

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The code location an item names by symbol: a function first, then an assembler label.
bool FindSymbolLocation(const std::string& name, DcLocation& location) {
    const DkContext global = DkContext::GetGlobalContext();
    const DkFunctionSymbol function(name, global);
    if (function.GetHandle() && function.GetLocation(location)) return true;
    const DkAsmLabelSymbol label(name, global);
    return label.GetHandle() && label.GetLocation(location);
}

}  // namespace

int TimestampBreak::Execute() {
    std::uint64_t cycles = 0;
    BatState& state = BatGetState();
    // Held across both the null check and Add, so the main thread cannot detach the log in
    // between.
    std::lock_guard<std::mutex> hold(state.timestampLock);
    if (CurrentLog() && DkGetCycleCounter(cycles) == 0) CurrentLog()->Add(label_, std::to_string(cycles));
    return 0;  // time stamps never stop the run
}

// Takes no lock itself; its callers here already hold timestampLock, which is not recursive.
void BatTimestampLog::Add(const std::string& label, const std::string& value) {
    text_ += label;
    text_ += '\t';
    text_ += value;
    text_ += '\n';
}

bool BatTimestampLog::Write(std::string& error) {
    return BatWriteOutput(path_, text_, error);
}

// Reads "0x1F0:loop top" as address 0x1F0 with label "loop", since a blank ends the label. "add"
// is all hex digits but has no colon, so it answers nothing and is looked up as a symbol.
std::optional<BatTimestampAddress> BatParseTimestampAddress(const std::string& item) {
    std::size_t at = 0;
    if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X')) at = 2;
    const std::size_t digits = at;
    std::uint64_t address = 0;
    for (; at < item.size() && std::isxdigit(static_cast<unsigned char>(item[at])); ++at) {
        // Tested before the shift, which would push the top four bits out. Sixteen significant
        // digits fit, a seventeenth is refused, and leading zeros do not count.
        if (address >> 60) return std::nullopt;  // wider than an address
        address = address * 16 + static_cast<std::uint64_t>(std::stoi(item.substr(at, 1), nullptr, 16));
    }
    if (at == digits || at >= item.size() || item[at] != ':') return std::nullopt;
    ++at;
    std::size_t end = at;
    while (end < item.size() && !IsBlank(item[end])) ++end;
    if (end == at) return std::nullopt;
    return BatTimestampAddress{address, item.substr(at, end - at)};
}

void BatSetTimestampLog(BatTimestampLog* log) {
    // Once this returns with null, no breakpoint can still be adding lines, so the main thread may
    // write the log without the lock.
    std::lock_guard<std::mutex> hold(BatGetState().timestampLock);
    CurrentLog() = log;
}

void BatSetupTimestampBreaks(const std::vector<std::string>& items, bool silent,
                             std::vector<std::unique_ptr<TimestampBreak>>& breaks, std::ostream& err) {
    for (const std::string& item : items) {
        std::string label = item;
        DcLocation location;
        bool found = false;
        if (const auto address = BatParseTimestampAddress(item)) {
            label = address->label;
            DkZone code;
            // Without a zone of this name the item counts as not found.
            if (DkZone::Find("Code", code)) {
                location = DcLocation(code, address->address);
                found = location.IsValid();
            }
        } else {
            found = FindSymbolLocation(item, location);
        }
        if (found) {
            auto timestamp = std::make_unique<TimestampBreak>(label);
            timestamp->SetLocation(location);
            timestamp->SetKind(kDkBreakpointCode);
            if (timestamp->Set() == 0) {
                // The caller's vector owns the breakpoints and must outlive the run; one that
                // could not be set is destroyed here and reported as not found.
                breaks.push_back(std::move(timestamp));
                continue;
            }
        }
        {
            // The inner block releases the lock before the message is printed.
            std::lock_guard<std::mutex> hold(BatGetState().timestampLock);
            if (CurrentLog()) CurrentLog()->Add(label, "NOTFOUND");
        }
        // Names the whole item, while the log line above carries only its label.
        if (!silent) err << "probixbat: " << ResFormatStr(ResFormat(kBatTimestampNotFound) % item) << '\n';
    }
}
