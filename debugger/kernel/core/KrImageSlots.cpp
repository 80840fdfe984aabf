/*
 * Saves target memory to image files, loads it back and lists the file formats. A save or load
 * goes first to the processor descriptor if its version offers the hooks, and the descriptor's
 * answer stands unless it is kDkNotHandled. Otherwise the kernel's image code does the work on a
 * DriverMemory, which moves bytes through the driver and asks the descriptor which locations are
 * valid. Driver and descriptor are looked up in the session state at each use.
 */
#include <algorithm>
// The memory-image family of the kernel table: the processor descriptor may take saving and
// loading over (or add formats); otherwise the kernel does it through the driver.
#include "debugger/kernel/core/KrMemoryImage.h"
#include "debugger/kernel/core/KrMessages.h"
#include "debugger/kernel/core/KrSession.h"
#include "debugger/kernel/core/KrSlots.h"

namespace {

const DbDriverFunctions_1* Driver() {
    // Null while the session has no driver, so callers must test the result before using it.
    const auto& d = KrState().driver;
    return d ? d->table : nullptr;
}
const DbProcFunctions_1* Proc() {
    const auto& p = KrState().processor;
    return p ? p->table : nullptr;
}
// Descriptors of an older major version have no memory-image hooks.
bool ProcHasImageHooks() { return Proc() && Proc()->GetApiMajorVersion() >= 2; }

// The target as the image files see it: the driver's memory, the descriptor's locations.
class DriverMemory : public KrImageTarget {
public:
    std::uint16_t Read(std::uint32_t zone, std::uint64_t address, std::uint32_t count, std::uint8_t* bytes) override {
        if (!Driver()) return kDkFailed;
        const DkLocationRecord at{zone, 0, address};
        return KrMapDriverStatus(Driver()->ReadMemory(&at, count, bytes, nullptr));
    }
    std::uint16_t Write(std::uint32_t zone, std::uint64_t address, std::uint32_t count,
                        const std::uint8_t* bytes) override {
        if (!Driver()) return kDkFailed;
        const DkLocationRecord at{zone, 0, address};
        return KrMapDriverStatus(Driver()->WriteMemory(&at, count, bytes, nullptr));
    }
    bool IsValid(std::uint32_t zone, std::uint64_t address) override {
        const DkLocationRecord at{zone, 0, address};
        // Without a descriptor no location counts as valid.
        return Proc() && Proc()->IsValidLocation(&at) != 0;
    }
    void Log(std::uint32_t severity, const std::string& text) override { KrLog(severity, text); }
};

std::uint32_t SaveMemory(const DkLocationRecord* start, const DkLocationRecord* end, const char* format,
                         const char* path, DkProgressCallback progress) {
    if (!start || !end || !format || !path) return kDkFailed;
    if (ProcHasImageHooks()) {
        const std::uint16_t status = DkStatus(Proc()->Query104(start, end, format, path, progress));
        // An error from the descriptor ends the request as well; the kernel's own formats are
        // tried only after kDkNotHandled.
        if (status != kDkNotHandled) return status;
    }
    DriverMemory memory;
    return KrSaveImage(memory, start->zone, start->address, end->zone, end->address, format, path, progress);
}

std::uint32_t RestoreMemory(std::uint32_t zone, const char* path, DkProgressCallback progress) {
    if (!path) return kDkFailed;
    if (ProcHasImageHooks()) {
        const std::uint16_t status = DkStatus(Proc()->Query105(zone, path, progress));
        if (status != kDkNotHandled) return status;
    }
    DriverMemory memory;
    const std::uint16_t status = KrLoadImage(memory, zone, path, progress);
    // Done after a failed load too, since part of the image may already have reached the target.
    KrFlush(true);
    return status;
}

std::uint32_t GetMemoryImageFormat(DkMemoryImageFormat* entries, std::uint32_t capacity, std::uint32_t extra) {
    // Static, because the entries handed out point into these strings. Their order must match
    // kKrImageFormats, as one index serves both.
    static const std::string descriptions[] = {
        KrMessage(kKrImageIntelDescription), KrMessage(kKrImageMotorolaDescription),
        KrMessage(kKrImageS19Description), KrMessage(kKrImageS28Description), KrMessage(kKrImageS37Description)};
    constexpr std::uint32_t kBuiltIn = 5;
    if (!entries) return 0;
    // A smaller array gets as many as fit.
    const std::uint32_t n = std::min(capacity, kBuiltIn);
    for (std::uint32_t i = 0; i < n; ++i) entries[i] = DkMemoryImageFormat{descriptions[i].c_str(), kKrImageFormats[i]};
    // The descriptor fills only the room behind the built-in formats: with a capacity of 8 it
    // starts at index 5 and has room for 3. With a capacity of 5 or less it is not asked.
    if (capacity <= kBuiltIn || !ProcHasImageHooks()) return n;
    return kBuiltIn + Proc()->Query103(entries + kBuiltIn, capacity - kBuiltIn, extra);
}

}  // namespace

void KrFillImageSlots(DkKernelFunctions_1& table) {
    table.SaveMemory = SaveMemory;
    table.RestoreMemory = RestoreMemory;
    table.GetMemoryImageFormat = GetMemoryImageFormat;
}
