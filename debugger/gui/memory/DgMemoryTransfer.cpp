/*
 * Parses fill values, fills zone memory through the window's buffer, and passes image saves and
 * restores to the kernel. A fill goes chunk by chunk: read unless copying, combine with the
 * pattern, write back. Saves and restores go through the kernel's function table and share one
 * progress callback. Without a kernel the format list is empty and a transfer returns the failure
 * status.
 */
#include "debugger/gui/memory/DgMemoryTransfer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "debugger/gui/memory/DgMemoryBuffer.h"
#include "debugger/gui/session/DbuDelayedProgressBar.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkRecords.h"

namespace {

constexpr std::uint64_t kFillChunk = 0xFFFFFF;
constexpr std::uint32_t kMaxFormats = 64;

std::uint8_t Progress(std::uint32_t done) { return DbuProgressStep(static_cast<std::int32_t>(done)) ? 1 : 0; }

// Expects a hex digit, which DgParseFillValue has checked; 'F' gives 5 + 10 = 15.
int HexValue(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                       : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

}  // namespace

// "5A" is not a number here, "12" lacks the prefix, a bare "0x" passes the hex test with no digits
// and is refused after it, and "0x123" has an odd count. "0x5AF0" gives the bytes 5A and F0, and
// "0x5" the single byte 05. The pattern is emptied first, so it is empty after a refusal.
DgFillValueError DgParseFillValue(const std::string& text, std::vector<std::uint8_t>& pattern) {
    pattern.clear();
    if (text.empty()) return DgFillValueError::kNotANumber;
    const bool prefixed = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = prefixed ? text.substr(2) : text;
    const bool decimal = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
    const bool hex =
        std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (prefixed ? !hex : !decimal) return DgFillValueError::kNotANumber;
    if (!prefixed) return DgFillValueError::kNoHexPrefix;
    if (digits.empty()) return DgFillValueError::kNotANumber;
    if (digits.size() % 2 != 0 && digits.size() >= 3) return DgFillValueError::kOddDigits;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        pattern.push_back(static_cast<std::uint8_t>(
            i + 1 < digits.size() ? HexValue(digits[i]) * 16 + HexValue(digits[i + 1]) : HexValue(digits[i])));
    return DgFillValueError::kNone;
}

void DgMemoryFill(DgMemoryBuffer& buffer, int zone, std::uint64_t start, std::uint64_t count, DgFillOperation operation,
                  const std::vector<std::uint8_t>& pattern) {
    const unsigned width = buffer.ZoneBytesPerUnit(zone);
    const std::uint64_t last = buffer.ZoneEndAddress(zone);
    if (start > last || pattern.empty() || (width != 1 && width != 2 && width != 4)) return;
    // With a last address of 0xFFFF, a start of 0xFFF0 and a count of 0x100, 0x10 units remain.
    count = std::min(count, last - start + 1);
    if (count == 0) return;
    std::vector<std::uint8_t> chunk(std::min(count, kFillChunk) * width);
    for (std::uint64_t done = 0; done < count;) {
        const std::uint64_t n = std::min(count - done, kFillChunk);
        // A copy replaces each unit whole, so it skips the read.
        if (operation != DgFillOperation::kCopy) {
            std::uint64_t got = 0;
            buffer.ReadZone(zone, start + done, n, chunk.data(), got, nullptr);
        }
        for (std::uint64_t i = 0; i < n; ++i) {
            std::uint32_t unit = 0;
            std::memcpy(&unit, chunk.data() + i * width, width);
            const std::uint32_t byte = pattern[i % pattern.size()];
            switch (operation) {
            case DgFillOperation::kCopy: unit = byte; break;
            // The pattern byte is zero-extended, so AND clears the bits above the low eight:
            // 0x1234 with 0x0F gives 0x0004.
            case DgFillOperation::kAnd: unit &= byte; break;
            case DgFillOperation::kXor: unit ^= byte; break;
            case DgFillOperation::kOr: unit |= byte; break;
            }
            std::memcpy(chunk.data() + i * width, &unit, width);
        }
        buffer.WriteZone(zone, start + done, n, chunk.data());
        done += n;
    }
}

std::vector<DgMemoryImageFormat> DgMemoryImageFormats() {
    std::vector<DgMemoryImageFormat> formats;
    const DkKernelFunctions_1* kernel = DkKernelTable();
    // Kernels before version 2 write no memory images.
    if (kernel == nullptr || kernel->GetVersionMajor() < 2 || kernel->GetMemoryImageFormat == nullptr) return formats;
    DkMemoryImageFormat entries[kMaxFormats];
    // Holds the loop to the entries that fit the array, should the kernel return a larger count.
    const std::uint32_t n = std::min(kernel->GetMemoryImageFormat(entries, kMaxFormats, 0), kMaxFormats);
    for (std::uint32_t i = 0; i < n; ++i)
        formats.push_back({entries[i].description != nullptr ? entries[i].description : "",
                           entries[i].name != nullptr ? entries[i].name : ""});
    return formats;
}

std::uint32_t DgSaveMemory(const DcLocation& start, const DcLocation& end, const std::string& formatKey,
                           const std::string& path) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    // The same value as a failed kernel call, so the dialog shows its failure message.
    if (kernel == nullptr) return 0xFFFFFFFFu;
    // Named locals, because the kernel takes their addresses and they must last through the call.
    const DkLocationRecord from = start.Record(), to = end.Record();
    return kernel->SaveMemory(&from, &to, formatKey.c_str(), path.c_str(), Progress);
}

std::uint32_t DgRestoreMemory(const DkZone& zone, const std::string& path) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (kernel == nullptr) return 0xFFFFFFFFu;
    return kernel->RestoreMemory(zone.GetId(), path.c_str(), Progress);
}
