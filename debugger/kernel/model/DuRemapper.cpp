/*
 * Serves memory and program-counter requests for one stack frame. An unwound frame splits each
 * requested range at its cells, answers those parts from the cells, and hands the rest to its
 * callee, which may split it again by its own cells until the driver is reached. Calls that change
 * the target run in a fixed order: the kernel is told before the write, and told of the change
 * only after it succeeded. The typed accessors at the end enter through the processor descriptor
 * instead.
 */
#include "debugger/kernel/model/DuRemapper.h"

#include <algorithm>
#include <cstring>

#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuDebugInfo.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/model/DuZones.h"

bool DuRemapper::FrameLocation(int, DcLocation&) { return false; }

bool DuRemapper::OverlayCandidates(std::vector<DcLocation>&, std::vector<std::vector<DcLocation>>&) { return false; }

std::int16_t BacktraceRemapper::Read(const DcLocation& location, std::uint32_t length, std::uint8_t* buffer,
                                     std::uint8_t* status) {
    return Access(false, location, length, buffer, nullptr, status);
}

std::int16_t BacktraceRemapper::Write(const DcLocation& location, std::uint32_t length, const std::uint8_t* data,
                                      std::uint8_t* status) {
    return Access(true, location, length, nullptr, data, status);
}

// Walks the range from its start, alternating between stretches without cells and the cells
// themselves. Eight bytes with a four-byte cell at byte 2 become a forward of 2, the cell's 4 and
// a forward of 2. Just one of `buffer` and `data` is set, chosen by `write`.
std::int16_t BacktraceRemapper::Access(bool write, const DcLocation& location, std::uint32_t length,
                                       std::uint8_t* buffer, const std::uint8_t* data, std::uint8_t* status) {
    if (!callee_) return DuNotRecoverable;
    // `offset` moves the data and status pointers together, so each part lands at its own place in
    // the caller's arrays even when `at` is a saved location elsewhere.
    auto forward = [&](const DcLocation& at, std::uint32_t offset, std::uint32_t count) -> std::int16_t {
        std::uint8_t* statusPart = status ? status + offset : nullptr;
        return write ? callee_->Write(at, count, data + offset, statusPart)
                     : callee_->Read(at, count, buffer + offset, statusPart);
    };
    const std::uint32_t unitBytes = std::max<std::uint32_t>(1, ZoneUnitBytes(location.zone));
    const DcLocation rangeEnd = location.Advance(length);
    auto cell = cells_.lower_bound(location);
    // With no cell starting inside the range, the request goes to the callee whole, with `status`
    // passed on as it came. A zero length takes this way too.
    if (cell == cells_.end() || cell->first.zone != location.zone || !(cell->first < rangeEnd))
        return forward(location, 0, length);

    std::uint32_t done = 0;
    std::uint32_t unavailable = 0;
    while (done < length) {
        const DcLocation here = location.Advance(done);
        const bool cellHere = cell != cells_.end() && cell->first.zone == location.zone && cell->first < rangeEnd;
        if (!cellHere || here < cell->first) {
            // Ordinary memory up to the next cell (or to the end of the range).
            const std::uint32_t count =
                cellHere ? static_cast<std::uint32_t>(std::min<std::uint64_t>(cell->first.BytesFrom(here), length - done))
                         : length - done;
            const std::int16_t result = forward(here, done, count);
            // Without a status buffer the first failure ends the access. With one, the walk goes
            // on, and the result is worked out from the status bytes at the end.
            if (result != 0 && !status) return result;
            done += count;
            continue;
        }
        const Cell& c = cell->second;
        const std::uint32_t count = std::min<std::uint32_t>(c.units * unitBytes, length - done);
        if (c.kind == Cell::kSaved) {
            // The saved location is in the callee's view, so the callee may redirect it again
            // through its own cells. A write therefore changes the place where the caller's value
            // is kept.
            const std::int16_t result = forward(c.saved, done, count);
            if (result != 0 && !status) return result;
        } else if (c.kind == Cell::kValue) {
            // A value cell has no storage behind it, so its bytes can be read but are reported as
            // not writable.
            if (write) {
                if (!status) return -1;
                std::memset(status + done, 2, count);
            } else {
                // A value shorter than its cell is filled up with zeros: two value bytes in a
                // four-byte cell read as those two, then 0, 0.
                for (std::uint32_t i = 0; i < count; ++i) buffer[done + i] = i < c.value.size() ? c.value[i] : 0;
                if (status) std::memset(status + done, 0, count);
            }
        } else {
            if (!status) return DuNotRecoverable;
            std::memset(status + done, 1, count);
            unavailable += count;
        }
        done += count;
        ++cell;
    }
    // A range made up of lost cells alone gets its own code, so callers can tell it from other
    // failures.
    if (unavailable == length) return DuNotRecoverable;
    // One accessed byte is enough for success: 4 lost and 4 read bytes return 0, and the caller
    // must look at the status bytes to find the gap.
    if (status && std::none_of(status, status + length, [](std::uint8_t s) { return s == 0; })) return -1;
    return 0;
}

std::int16_t BacktraceRemapper::GetLocation(DcLocation& location) {
    location = location_;
    return 0;
}

// Changes this frame's own copy of the program counter; the target is not touched.
std::int16_t BacktraceRemapper::SetLocation(const DcLocation& location) {
    location_ = location;
    return 0;
}

// The question travels down the callees to the innermost frame, which answers whether the target
// is stopped. A frame without a callee is invalid.
bool BacktraceRemapper::IsValid() { return callee_ && callee_->IsValid(); }

GeRcPtr<DuRemapper> BacktraceRemapper::Caller() { return DuCurrentModel().UnwindFrame(this); }

bool BacktraceRemapper::FrameLocation(int selector, DcLocation& location) {
    // A failed evaluation in the model becomes false here; other exceptions pass through to the
    // caller.
    try {
        DuCurrentModel().FrameLocation(location, this, selector);
        return true;
    } catch (const DeSubExprException&) {
        return false;
    }
}

bool BacktraceRemapper::OverlayCandidates(std::vector<DcLocation>& chain,
                                          std::vector<std::vector<DcLocation>>& candidates) {
    return DuCurrentModel().OverlayCandidates(this, chain, candidates);
}

std::int16_t NullLocationRemapper::Read(const DcLocation& location, std::uint32_t length, std::uint8_t* buffer,
                                        std::uint8_t* status) {
    return DuDriverStatus(DuDriver().ReadMemory(&location, length, buffer, status));
}

std::int16_t NullLocationRemapper::Write(const DcLocation& location, std::uint32_t length, const std::uint8_t* data,
                                         std::uint8_t* status) {
    // Must come before the driver call. MemoryChanged follows success only, so a failed write is
    // not announced as a change.
    DuKernel().BeforeTargetWrite();
    const std::int16_t result = DuDriver().WriteMemory(&location, length, data, status);
    if (result != 0) return DuDriverStatus(result);
    DuKernel().MemoryChanged(false);
    return 0;
}

std::int16_t NullLocationRemapper::GetLocation(DcLocation& location) {
    // Read into a local first, so that the caller's location keeps its old value when the driver
    // fails.
    DcLocation pc;
    const std::int16_t result = DuDriver().GetPc(&pc);
    if (result == 0) location = pc;
    return DuDriverStatus(result);
}

std::int16_t NullLocationRemapper::SetLocation(const DcLocation& location) {
    DuKernel().BeforeTargetWrite();
    const std::int16_t result = DuDriver().SetPc(&location);
    if (result != 0) return DuDriverStatus(result);
    DuKernel().MemoryChanged(false);
    return 0;
}

bool NullLocationRemapper::IsValid() { return DuKernel().TargetStopped(); }

// `slot` is the descriptor's member to call. `qualifier` is left empty for reads and is const for
// writes, which makes the buffer parameter match the header's declarations.
#define DU_TYPED_ACCESS(name, slot, type, qualifier)                                                              \
    std::int16_t name(DuRemapper* remapper, const DcLocation& location, std::uint32_t count, qualifier type* buffer, \
                      std::uint32_t width, std::uint8_t* status) {                                                 \
        return static_cast<std::int16_t>(DuProcessor().slot(remapper, &location, count, buffer, width, status));   \
    }

DU_TYPED_ACCESS(DuReadMemory8, ReadMemory8, std::uint8_t, )
DU_TYPED_ACCESS(DuReadMemory16, ReadMemory16, std::uint16_t, )
DU_TYPED_ACCESS(DuReadMemory32, ReadMemory32, std::uint32_t, )
DU_TYPED_ACCESS(DuReadMemory64, ReadMemory64, std::uint64_t, )
DU_TYPED_ACCESS(DuWriteMemory8, WriteMemory8, std::uint8_t, const)
DU_TYPED_ACCESS(DuWriteMemory16, WriteMemory16, std::uint16_t, const)
DU_TYPED_ACCESS(DuWriteMemory32, WriteMemory32, std::uint32_t, const)
DU_TYPED_ACCESS(DuWriteMemory64, WriteMemory64, std::uint64_t, const)
