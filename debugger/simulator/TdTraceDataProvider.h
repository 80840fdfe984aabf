#pragma once
#include <cstdint>
#include <vector>

// The instruction trace of the simulator: the addresses of the executed instructions, the newest
// `capacity` of them, for the trace windows to read while the target is stopped. Batch runs keep
// no trace.
class TdTraceDataProvider {
public:
    TdTraceDataProvider(std::uint32_t zone, std::size_t capacity) : zone_(zone), records_(capacity) {}
    void Add(std::uint32_t address) {
        if (records_.empty()) return;
        records_[next_] = address;
        next_ = next_ + 1 == records_.size() ? 0 : next_ + 1;
        if (count_ < records_.size()) ++count_;
    }
    void Clear() { next_ = count_ = 0; }
    std::size_t Count() const { return count_; }
    // The n-th record, oldest first.
    std::uint32_t At(std::size_t n) const {
        const std::size_t oldest = count_ < records_.size() ? 0 : next_;
        return records_[(oldest + n) % records_.size()];
    }
    std::uint32_t Zone() const { return zone_; }

private:
    std::uint32_t zone_;
    std::vector<std::uint32_t> records_;
    std::size_t next_ = 0, count_ = 0;
};
