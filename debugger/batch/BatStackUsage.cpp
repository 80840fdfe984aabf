#include "debugger/batch/BatStackUsage.h"

#include <algorithm>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace {

bool GrowsUpwards(std::uint32_t kind) { return kind >= 2 && kind <= 7; }

// A stack is read in one, two or four parts; the first part read takes the remainder.
std::uint32_t PartsOf(std::uint32_t size) { return size < 16 ? 1 : size < 32 ? 2 : 4; }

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
    bool result = true;
    std::string log;
    for (const BatStack& stack : stacks_) {
        const std::uint32_t size = SizeOf(stack);
        if (size == 0) continue;
        const std::uint32_t used = Used(stack, size, memory);
        const double fraction = 1.0 - static_cast<double>(size - used) / size;
        log += stack.name + '\t' + std::to_string(used) + '\t' + std::to_string(size) + '\n';
        if (limit_ != 0 && fraction * 100 > limit_) {
            err << stack.name << ": Stack usage exceeded " << limit_ << "% usage limit\n  " << used
                << " bytes used out of " << size << " (" << static_cast<unsigned>(fraction * 100) << "%)\n";
            result = false;
        }
    }
    if (!logName_.empty()) {
        std::string error;
        if (!platform::WriteFileAtomically(platform::ToPosixPath(logName_), log, &error))
            err << "Failed to open stack log file: " << logName_ << '\n';
    }
    return result;
}
