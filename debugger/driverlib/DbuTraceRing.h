#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A fixed ring of trace elements: writing past the capacity drops the oldest element, so the
// memory of the trace is bounded by what was given at set-up. One slot always stays free, which
// makes a ring of N slots hold at most N - 1 elements.
template <class T>
class DbuTraceRing {
public:
    // Re-initialising with the capacity already held keeps the contents; another capacity
    // discards them.
    void Init(std::size_t capacity) {
        if (capacity == slots_.size()) return;
        slots_.assign(capacity, T());
        read_ = write_ = count_ = 0;
    }
    // Stores the element; answers 1 when the oldest element was dropped to make room, else 0.
    std::uint32_t Write(T element) {
        if (slots_.empty()) return 0;
        slots_[write_] = std::move(element);
        write_ = Next(write_);
        if (write_ != read_) {
            ++count_;
            return 0;
        }
        read_ = Next(read_);
        return 1;
    }
    void Clear() { read_ = write_ = count_ = 0; }
    std::size_t Count() const { return count_; }
    // Element i, 0 the oldest; i below Count().
    const T& At(std::size_t i) const { return slots_[(read_ + i) % slots_.size()]; }

private:
    std::size_t Next(std::size_t position) const { return position + 1 == slots_.size() ? 0 : position + 1; }

    std::vector<T> slots_;
    std::size_t read_ = 0, write_ = 0, count_ = 0;
};
