#include "debugger/batch/BatStackUsage.h"

#include <algorithm>
#include <utility>

#include "debugger/batch/BatFiles.h"

namespace {

bool GrowsUpwards(std::uint32_t kind) { return kind >= 2 && kind <= 7; }

// A stack is read in one, two or four parts; the first part read takes the remainder.
std::uint32_t PartsOf(std::uint32_t size) { return size < 16 ? 1 : size < 32 ? 2 : 4; }

// Pushes are looked for from a zone's first address up to a stack's end: the SAM8's stacks lie
// in the register file's pages and the 64 KB of external data.
constexpr std::uint64_t kWatchedBytes = 0x10000;

}  // namespace

std::uint32_t BatStackUsage::SizeOf(const BatStack& stack) {
    // An end at or below the start would make an enormous unsigned size: such a stack is not
    // filled, so that no memory beyond it is overwritten.
    if (!stack.valid || stack.start.GetZone().GetId() != stack.end.GetZone().GetId()) return 0;
    if (stack.end.GetAddress() <= stack.start.GetAddress()) return 0;
    const std::uint64_t size = stack.end.GetAddress() - stack.start.GetAddress();
    return size > 0xffffffffu ? 0 : static_cast<std::uint32_t>(size);
}

void BatStackUsage::Prepare(std::vector<BatStack> stacks, std::string logName, std::uint32_t limit,
                            BatStackMemory& memory) {
    stacks_ = std::move(stacks);
    logName_ = std::move(logName);
    limit_ = limit;
    for (const BatStack& stack : stacks_) {
        const std::uint32_t size = SizeOf(stack);
        if (size == 0) continue;
        const std::vector<std::uint8_t> fill(size, kFill);
        memory.Write(stack.start, size, fill.data());  // a stack that cannot be filled reads as used
    }
    pushesWatched_ = memory.WatchPushes();
}

std::uint64_t BatStackUsage::PushedDepth(const BatStack& stack, BatStackMemory& memory) const {
    const std::uint64_t end = stack.end.GetAddress();
    if (end == 0 || end > kWatchedBytes) return 0;
    std::vector<std::uint8_t> pushed(end, 0);
    if (!memory.Pushed(DcLocation(stack.end.GetZone(), 0), static_cast<std::uint32_t>(end), pushed.data()))
        return 0;
    // The first push after the stack pointer was set to the end writes the top byte.
    if (pushed[end - 1] == 0) return 0;
    std::uint64_t deepest = 0;
    while (pushed[deepest] == 0) ++deepest;
    return end - deepest;
}

std::uint32_t BatStackUsage::Used(const BatStack& stack, std::uint32_t size, BatStackMemory& memory) const {
    const bool upwards = GrowsUpwards(stack.kind);
    // The parts in reading order, from the far end of the stack; the first takes the remainder.
    const std::uint32_t parts = PartsOf(size);
    const std::uint32_t part = size / parts;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> order;  // offset, length
    std::uint32_t low = 0, high = size;
    for (std::uint32_t n = 0; n < parts; ++n) {
        const std::uint32_t length = n == 0 ? part + size % parts : part;
        if (upwards) {
            high -= length;
            order.emplace_back(high, length);
        } else {
            order.emplace_back(low, length);
            low += length;
        }
    }
    std::vector<std::uint8_t> bytes(size, 0);
    for (const auto& [offset, length] : order) {
        memory.Read(stack.start + offset, length, bytes.data() + offset);
        if (upwards) {
            for (std::uint32_t i = offset + length; i-- > offset;)
                if (bytes[i] != kFill) return i + 1;
        } else {
            for (std::uint32_t i = offset; i < offset + length; ++i)
                if (bytes[i] != kFill) return size - i;
        }
    }
    return 0;
}

bool BatStackUsage::Report(BatStackMemory& memory, std::ostream& err) {
    // Every SAM8 stack grows downwards; an upward one is measured by its fill only.
    std::vector<std::uint64_t> depth(stacks_.size(), 0);
    for (std::size_t i = 0; pushesWatched_ && i < stacks_.size(); ++i)
        if (SizeOf(stacks_[i]) != 0 && !GrowsUpwards(stacks_[i].kind)) depth[i] = PushedDepth(stacks_[i], memory);
    // The pushes below the stack in use are its own, also where they reach into the area of a
    // lower stack of the zone: only the highest stack whose top was pushed is measured so.
    for (std::size_t i = 0; i < stacks_.size(); ++i)
        for (std::size_t j = 0; j < stacks_.size(); ++j)
            if (depth[i] != 0 && depth[j] != 0 &&
                stacks_[i].end.GetZone().GetId() == stacks_[j].end.GetZone().GetId() &&
                stacks_[j].end.GetAddress() > stacks_[i].end.GetAddress())
                depth[i] = 0;

    bool result = true;
    std::string log;
    for (std::size_t i = 0; i < stacks_.size(); ++i) {
        const BatStack& stack = stacks_[i];
        const std::uint32_t size = SizeOf(stack);
        if (size == 0) continue;
        const std::uint64_t used = std::max<std::uint64_t>(Used(stack, size, memory), depth[i]);
        log += stack.name + '\t' + std::to_string(used) + '\t' + std::to_string(size) + '\n';
        if (used > size) {
            err << stack.name << ": Stack overflow\n  " << used << " bytes used out of " << size << '\n';
            result = false;
            continue;
        }
        const double fraction = 1.0 - static_cast<double>(size - used) / size;
        if (limit_ != 0 && fraction * 100 > limit_) {
            err << stack.name << ": Stack usage exceeded " << limit_ << "% usage limit\n  " << used
                << " bytes used out of " << size << " (" << static_cast<unsigned>(fraction * 100) << "%)\n";
            result = false;
        }
    }
    if (!logName_.empty()) {
        std::string error;
        if (!BatWriteOutput(logName_, log, error)) {
            err << "Failed to open stack log file: " << logName_ << ": " << error << '\n';
            result = false;
        }
    }
    return result;
}
