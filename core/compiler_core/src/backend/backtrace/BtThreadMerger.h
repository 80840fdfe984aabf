#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/compiler_core/src/backend/backtrace/BtCallingConvention.h"
#include "core/compiler_core/src/backend/backtrace/BtTableBuilder.h"

// Merges the tables of several threads whose code ranges one call-frame-information block
// covers: each thread's walk records into a table builder of its own, and Finish joins the
// rows of all threads offset by offset into one table.
class BtThreadMerger {
public:
    class Impl;

    BtThreadMerger();
    ~BtThreadMerger();

    // The table builder for a thread whose code starts `start` bytes into the block; it starts
    // with the convention's entry row.
    BtTableBuilder& AddThread(const BtCallingConvention& convention, std::uint32_t start);
    // Ends every thread's table and writes the merged table into the builder.
    void Finish(BtTableBuilder& builder);

private:
    std::unique_ptr<Impl> impl_;
};
