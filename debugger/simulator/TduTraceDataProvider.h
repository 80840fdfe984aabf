#pragma once
#include <cstdint>
#include <set>

#include "debugger/driverlib/DbuSimpleTraceDataProvider.h"

// The simulator's trace with the function trace: records are classified as calls and returns,
// and a record at one of the entry addresses as a function's entry. The simulator's register
// reset empties the entry set.
class TduTraceDataProvider : public DbuSimpleTraceDataProvider {
public:
    using DbuSimpleTraceDataProvider::DbuSimpleTraceDataProvider;

    bool SupportsFunctionTrace() override { return true; }
    std::uint32_t ClassifyRecord(std::uint32_t index) override = 0;

    void ClearEntries() { entries_.clear(); }
    bool IsEntry(std::uint32_t address) const { return entries_.count(address) != 0; }

private:
    std::set<std::uint32_t> entries_;
};
