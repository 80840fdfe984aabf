#pragma once
#include <cstdint>
#include <vector>

#include "debugger/flashloader/FlashLoaderDescription.h"
#include "debugger/flashloader/SimpleCodeFile.h"

// One call of FlashWrite or FlashEraseWrite: the staging buffer to copy to the loader and where
// in which block its first `count` bytes go.
struct FlashWriteUnit {
    bool erase = false;              // the first unit in its block erases the block
    std::uint32_t address = 0;       // start of the block
    std::uint32_t blockSize = 0;     // 0 when not erasing
    std::uint32_t offset = 0;        // from the block start
    std::uint32_t count = 0;         // bytes to write, a whole number of pages
    std::vector<std::uint8_t> data;  // the whole staging buffer
};

// Why a description cannot be planned; the manager refuses it before anything is programmed.
enum class FlashPlanError {
    kNone,
    kPageSizeZero,
    kBufferSmallerThanPage,
    kBlockNotOnPages,  // a block whose start or size is not a whole number of pages
    kDataInNoBlock,
    kRecordsNotAscending,  // a record starting before the end of the one before it
};

struct FlashWritePlan {
    FlashPlanError error = FlashPlanError::kNone;
    std::vector<FlashWriteUnit> units;
};

// Cuts the input records into staging-buffer loads of at most `usableSize` bytes (rounded down
// to whole pages), each within one page-aligned chunk and one block; bytes of a written page
// that no record gives are `filler`. Empty records are skipped. The checks behind the errors
// keep the loader from being sent offsets outside its block or pages written twice.
FlashWritePlan PlanFlashWrites(const std::vector<SimpleCodeRecord>& records, std::uint32_t usableSize,
                               std::uint32_t pageSize, std::uint8_t filler, const std::vector<FlashBlock>& blocks);
