/*
 * Cuts target traffic by fetching up to 128 bytes from the requested address, stopping at the
 * zone's last address, and copying later nearby requests out of that block.
 */
#include "debugger/procdesc/TdReadCache.h"

#include <algorithm>
#include <cstring>

std::uint16_t TdReadCache::Read(const DkLocationRecord& at, std::uint32_t count, std::uint8_t* bytes,
                                std::uint8_t* status, std::uint64_t zoneLast, const Fill& fill) {
    const auto inside = [&] {
        // The lower bound is tested first because the unsigned subtraction below would wrap for an
        // earlier address.
        return valid_ && at.zone == key_.zone && at.address >= key_.address &&
               at.address - key_.address + count <= filled_;
    };
    if (count > kBlock) return fill(at, count, bytes, status);
    if (!inside()) {
        key_ = at;
        // Near the zone's end the block shrinks: with zoneLast 0xFFFF and address 0xFFF0 it holds
        // 16 bytes.
        filled_ = at.address > zoneLast ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlock, zoneLast - at.address + 1));
        std::memset(status_, 0, sizeof status_);
        const std::uint16_t result = filled_ ? fill(key_, filled_, data_, status_) : std::uint16_t{0xffff};
        const bool errors = std::any_of(status_, status_ + filled_, [](std::uint8_t s) { return s != 0; });
        // A failed fill drops the block only if some status byte is nonzero too.
        valid_ = !(result != 0 && errors) && filled_ > 0;
        if (!valid_) return result ? result : std::uint16_t{0xffff};
        if (!inside()) return fill(at, count, bytes, status);  // beyond the zone's end
    }
    const std::size_t offset = static_cast<std::size_t>(at.address - key_.address);
    std::memcpy(bytes, data_ + offset, count);
    if (status) std::memcpy(status, status_ + offset, count);
    return 0;
}
