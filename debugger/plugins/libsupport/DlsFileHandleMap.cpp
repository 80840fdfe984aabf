/*
 * Hands out the target's file handle numbers and maps them to host descriptors, with each method
 * taking the same lock. A number goes through Allocate, then Enter, then Release, which makes it
 * available again.
 */
#include "debugger/plugins/libsupport/DlsFileHandleMap.h"

#include <unistd.h>

namespace {

constexpr std::int32_t kFirstFileHandle = 3;

// The largest positive int of the target less one: 32,766 for a two-byte int.
std::int32_t LargestHandle(std::uint32_t intBytes) {
    // The shift is done in 64 bits, and sizes from 4 up are capped so that the result fits the
    // 32-bit handle. A limit of 0 lies below the first handle, so Allocate then fails at once.
    if (intBytes == 0) return 0;
    if (intBytes >= 4) return 0x7fffffff - 1;
    return static_cast<std::int32_t>((std::int64_t{1} << (8 * intBytes - 1)) - 2);
}

}  // namespace

DlsFileHandleMap::DlsFileHandleMap(std::uint32_t intBytes) : largest_(LargestHandle(intBytes)) {}

DlsFileHandleMap::~DlsFileHandleMap() {
    for (const auto& [handle, descriptor] : handles_)
        if (descriptor != -1) ::close(descriptor);
}

// Reserves a number without entering it. With 3, 4 and 5 in use and 4 released, the next calls
// give 4 and then 6.
std::int32_t DlsFileHandleMap::Allocate() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!released_.empty()) {
        const std::int32_t handle = released_.back();
        released_.pop_back();
        return handle;
    }
    const std::int32_t next = last_ < kFirstFileHandle ? kFirstFileHandle : last_ + 1;
    if (next > largest_) return -1;
    last_ = next;
    return next;
}

void DlsFileHandleMap::Enter(std::int32_t handle, std::int32_t descriptor) {
    std::lock_guard<std::mutex> hold(lock_);
    handles_[handle] = descriptor;
}

// Also takes a number that was allocated but never entered, as after a failed open. Each number
// must be released once only, since a second entry in the list would hand it out twice.
void DlsFileHandleMap::Release(std::int32_t handle) {
    std::lock_guard<std::mutex> hold(lock_);
    handles_.erase(handle);
    released_.push_back(handle);
}

bool DlsFileHandleMap::Contains(std::int32_t handle) const {
    std::lock_guard<std::mutex> hold(lock_);
    return handles_.count(handle) != 0;
}

// -1 stands for a pseudo-file as well as for an unknown handle; Contains tells them apart.
std::int32_t DlsFileHandleMap::Descriptor(std::int32_t handle) const {
    std::lock_guard<std::mutex> hold(lock_);
    const auto it = handles_.find(handle);
    return it == handles_.end() ? -1 : it->second;
}
