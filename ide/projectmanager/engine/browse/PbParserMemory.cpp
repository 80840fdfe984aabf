/*
 * Tracks the blocks a parse allocates, so that the destructor can free whatever is left. Each
 * instance makes itself current on its thread and restores the previous one when it goes, so
 * nested instances must end in reverse order.
 */
#include "ide/projectmanager/engine/browse/PbParserMemory.h"

#include <cstdlib>
#include <stdexcept>

namespace {

thread_local PbParserMemory* tCurrent = nullptr;

}  // namespace

PbParserMemory::PbParserMemory() : previous_(tCurrent) { tCurrent = this; }

PbParserMemory::~PbParserMemory()
{
    for (void* block : blocks_)
        std::free(block);
    tCurrent = previous_;
}

PbParserMemory& PbParserMemory::Current()
{
    if (tCurrent == nullptr)
        throw std::logic_error("No parse is running");
    return *tCurrent;
}

void* PbParserMemory::Allocate(size_t size)
{
    void* block = std::malloc(size);
    if (block != nullptr)
        blocks_.insert(block);
    return block;
}

void* PbParserMemory::Reallocate(void* block, size_t size)
{
    void* moved = std::realloc(block, size);
    if (moved != nullptr) {
        // After a failed realloc the old block is still valid, so it stays tracked.
        blocks_.erase(block);
        blocks_.insert(moved);
    }
    return moved;
}

void PbParserMemory::Free(void* block)
{
    if (block == nullptr)
        return;
    blocks_.erase(block);
    std::free(block);
}
