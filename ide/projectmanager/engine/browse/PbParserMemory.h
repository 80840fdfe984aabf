#pragma once
#include <cstddef>
#include <unordered_set>

// The storage of the parser's stacks during one parse. The generated parser frees its stacks
// only when it returns; an exception that leaves it (a fatal scanner error, a recorder's
// logic error) would lose them, so every block is kept here and what is left is freed when
// the parse ends. The parser's own functions reach the one in use on their thread.
class PbParserMemory {
public:
    PbParserMemory();
    ~PbParserMemory();
    PbParserMemory(const PbParserMemory&) = delete;
    PbParserMemory& operator=(const PbParserMemory&) = delete;

    static PbParserMemory& Current();
    void* Allocate(size_t size);
    void* Reallocate(void* block, size_t size);
    void Free(void* block);

private:
    std::unordered_set<void*> blocks_;
    PbParserMemory* previous_;
};
