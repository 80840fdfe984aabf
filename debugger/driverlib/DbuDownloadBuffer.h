#pragma once
#include <cstdint>
#include <vector>

#include "debugger/driverlib/DbuExport.h"
#include "debugger/kit/DkRecords.h"

// Collects the memory images the kernel downloads, block by block, so that a driver writes them
// later in an order and a granularity of its own: block by block in address order, or page by
// page with touching blocks merged and the bytes no block covers filled.
class DBU_API DbuDownloadBuffer {
public:
    DbuDownloadBuffer() = default;
    virtual ~DbuDownloadBuffer() = default;

    void AddBlock(const DkLocationRecord& location, std::uint32_t length, const std::uint8_t* data);
    // The n-th block's data, location and length; null when n is not below the block count.
    const std::uint8_t* GetBlock(std::size_t n, DkLocationRecord& location, std::uint32_t& length) const;
    // By zone, then address; blocks with equal keys keep their order of arrival.
    void Sort();
    // Sorts, then joins each block with the next one of its zone that starts where it ends.
    void SortAndMerge();
    // The pages the blocks touch; `pageSize` must be a power of two (false otherwise).
    bool PreparePages(std::uint32_t pageSize, std::uint8_t fill);
    // The n-th page, filled from the blocks and the fill byte; the buffer is the download
    // buffer's and the next call overwrites it. Null when n is not below the page count.
    const std::uint8_t* GetPage(std::size_t n, DkLocationRecord& location);

    std::size_t BlockCount() const { return blocks_.size(); }
    std::size_t PageCount() const { return pages_.size(); }

private:
    struct Block {
        DkLocationRecord location;
        std::vector<std::uint8_t> data;
    };
    std::uint8_t fill_ = 0xFF;
    std::uint32_t pageSize_ = 256;
    std::vector<Block> blocks_;
    std::vector<DkLocationRecord> pages_;
    std::vector<std::uint8_t> page_;
};

// What the debugger's windows ask through the argument variables "$LIVE_READ_SUPPORTED$"
// (initially true) and "$RESET_WHILE_EXECUTING_SUPPORTED$" (initially false): whether the driver
// reads memory while the target runs and resets it while it runs.
DBU_API void DbuSetLiveReadSupported(bool supported);
DBU_API bool DbuSetResetWhileExecutingSupported(bool supported);
