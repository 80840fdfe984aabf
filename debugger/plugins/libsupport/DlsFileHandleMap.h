#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

// The target's file handles and the host descriptors behind them. 0, 1 and 2 are the console
// and are never handed out; released numbers are handed out again, the last released first.
// Pseudo-files have the descriptor -1. Destroying the map closes the host files still open.
class DlsFileHandleMap {
public:
    // `intBytes`: the size of the target's int, which bounds the handles (0: no handles).
    explicit DlsFileHandleMap(std::uint32_t intBytes);
    ~DlsFileHandleMap();
    DlsFileHandleMap(const DlsFileHandleMap&) = delete;
    DlsFileHandleMap& operator=(const DlsFileHandleMap&) = delete;

    // A free handle, or -1 when every one is taken.
    std::int32_t Allocate();
    void Enter(std::int32_t handle, std::int32_t descriptor);
    // Removes the handle and makes its number free again.
    void Release(std::int32_t handle);
    bool Contains(std::int32_t handle) const;
    // The descriptor of a handle in the map, else -1.
    std::int32_t Descriptor(std::int32_t handle) const;
    std::int32_t Largest() const { return largest_; }

private:
    mutable std::mutex lock_;
    std::map<std::int32_t, std::int32_t> handles_;
    std::deque<std::int32_t> released_;
    std::int32_t last_ = 0;
    std::int32_t largest_;
};
