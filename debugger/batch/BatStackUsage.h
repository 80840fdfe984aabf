#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"

// One stack of the application as the processor descriptor describes it.
struct BatStack {
    bool valid = false;
    DcLocation start;
    DcLocation end;
    std::string name;
    std::uint32_t number = 0;
    std::uint32_t kind = 0;  // 2 to 7 grow upwards, every other kind downwards
};

// Target memory as the stack monitor needs it; the kernel's in the program, a fake in tests.
class BatStackMemory {
public:
    virtual ~BatStackMemory() = default;
    virtual bool Read(const DcLocation& at, std::uint32_t count, std::uint8_t* bytes) = 0;
    virtual bool Write(const DcLocation& at, std::uint32_t count, const std::uint8_t* bytes) = 0;
    // Where the target records the bytes its pushes write (the simulator does): WatchPushes
    // starts the record before a run and answers whether there is one; Pushed gives one flag
    // per byte, non-zero for a byte a push wrote.
    virtual bool WatchPushes() = 0;
    virtual bool Pushed(const DcLocation& at, std::uint32_t count, std::uint8_t* flags) = 0;
};

// Measures how much of each stack a run used: the stacks are filled with a known byte before
// the run, and afterwards the bytes the program did not touch are counted from the far end.
// Where the target records its pushes, the deepest push measures too, and one below a stack's
// start is an overflow: a frame allocated by moving the stack pointer may jump over the whole
// area and leave its fill intact.
class BatStackUsage {
public:
    static constexpr std::uint8_t kFill = 0xCD;

    // `limit` is the allowed use in percent, 0 for none; an empty log name writes no log.
    void Prepare(std::vector<BatStack> stacks, std::string logName, std::uint32_t limit, BatStackMemory& memory);
    // Logs the use of every stack and reports those above the limit and those that overflowed on
    // `err`: false when one is.
    bool Report(BatStackMemory& memory, std::ostream& err);

    // The size of a stack that can be measured (its start below its end in one zone), else 0.
    static std::uint32_t SizeOf(const BatStack& stack);

private:
    std::uint32_t Used(const BatStack& stack, std::uint32_t size, BatStackMemory& memory) const;
    // The bytes from the zone's first address up to the stack's end that the deepest push left
    // used; 0 when no push wrote the stack's top byte (another stack was in use).
    std::uint64_t PushedDepth(const BatStack& stack, BatStackMemory& memory) const;

    std::vector<BatStack> stacks_;
    std::uint32_t limit_ = 0;
    std::string logName_;
    bool pushesWatched_ = false;
};
