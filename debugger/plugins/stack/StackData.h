#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkStack.h"

// What the stack window's bar shows of one stack.
struct StackInfo {
    DcLocation start;
    DcLocation end;
    DcLocation stackPointer;
    std::uint32_t used = 0;
};

// How much of each target stack the program has used since the last reset, and where each
// stack pointer is: every stack is filled with a known byte at a reset, and after each stop
// the untouched fill is counted from the stack's far end. Overflows and stack pointers outside
// their stacks are logged as warnings and, if the settings ask, shown in a message box.
//
// Results are computed on the thread that delivers the kernel's notifications (the kernel's
// execution thread after a stop) and read by the window on the GUI thread: each computation
// swaps in complete new results under a lock.
class StackData {
public:
    static constexpr std::uint8_t kFill = 0xCD;

    static StackData& Instance();
    // Destroys the instance (at library unload, and between tests).
    static void Destroy();
    // Where the warning box goes: the GUI shows it through the framework's reporter; without
    // one the text goes to standard error. Null restores that.
    using MessageBox = std::function<void(const std::string& caption, const std::string& text)>;
    static void SetMessageBox(MessageBox box);

    bool IsActive() const;
    // -1.0 when the analysis is not active or the number is negative.
    double GetUsage(int stack) const;
    // -1.0 for a stack pointer outside its stack's legal range, or a negative number.
    double GetSpPosition(int stack) const;
    void GetStackInfo(int stack, StackInfo& info) const;
    int GetStacks(std::vector<DkStackInfo>& out) const;
    // Whether the stack window's contents are valid (the trigger was reached, or none is used).
    bool IsSpValid() const;

    // The byte counts a stack of `size` bytes is read in, first read first: the chunk at the
    // far end takes the remainder. Offsets from the stack's start.
    struct Chunk {
        std::uint32_t offset;
        std::uint32_t length;
    };
    static std::vector<Chunk> ReadOrder(std::uint32_t size, bool descending);
    static bool IsDescendingStack(std::uint32_t kind) { return kind < 2 || kind > 7; }
    // The stack's size, 0 for a stack that cannot be measured (invalid, or its end not above
    // its start in the same zone).
    static std::uint32_t SizeOf(const DkStackInfo& stack);

    ~StackData();

private:
    StackData();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
