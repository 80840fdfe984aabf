#pragma once
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

// A set of disjoint inclusive address ranges, merged as addresses are marked.
class TduAddressRangeSet {
public:
    void Mark(std::uint64_t address);
    void MarkRange(std::uint64_t address, std::uint64_t count) {
        for (std::uint64_t i = 0; i < count; ++i) Mark(address + i);
    }
    bool Contains(std::uint64_t address) const;
    void Clear() { ranges_.clear(); }
    std::size_t RangeCount() const { return ranges_.size(); }

    // The session text: "start end" lines in lowercase hexadecimal, then an end marker that can
    // never be a range (start above end). Older files ended with "0 0", which also is the range
    // [0, 0]; the reader takes "0 0" as a range only when more pairs or the marker follow.
    void Write(std::ostream& out) const;
    bool Read(std::istream& in);
    static constexpr std::uint64_t kEndStart = ~std::uint64_t{0};

private:
    std::map<std::int64_t, std::uint64_t> ranges_;
};

// Which instructions ran.
class TduCovermap {
public:
    void Enable() { enabled_ = true; }
    void Disable() { enabled_ = false; }
    bool IsEnabled() const { return enabled_; }
    std::uint16_t MarkExecuted(std::uint64_t address, std::uint64_t count) {
        if (enabled_) executed_.MarkRange(address, count);
        return 0;
    }
    bool IsExecuted(std::uint64_t address) const { return enabled_ && executed_.Contains(address); }
    std::uint16_t Clear() {
        if (enabled_) executed_.Clear();
        return 0;
    }
    std::uint16_t SaveSession(const std::string& path) const;
    std::uint16_t LoadSession(const std::string& path);

private:
    TduAddressRangeSet executed_;
    bool enabled_ = false;
};

// Which bytes were read and written, per zone.
class TduDataCoverage {
public:
    void Enable() { enabled_ = true; }
    void Disable() { enabled_ = false; }
    bool IsEnabled() const { return enabled_; }
    void MarkRead(std::uint32_t zone, std::uint64_t address, std::uint64_t count) {
        if (enabled_) reads_[zone].MarkRange(address, count);
    }
    void MarkWritten(std::uint32_t zone, std::uint64_t address, std::uint64_t count) {
        if (enabled_) writes_[zone].MarkRange(address, count);
    }
    // One byte per address: 0 untouched, 1 read, 2 written, 3 both.
    std::uint16_t Read(std::uint32_t zone, std::uint64_t address, std::uint32_t count, std::uint8_t* out) const;
    std::uint16_t Clear();
    std::uint16_t SaveSession(const std::string& path) const;
    std::uint16_t LoadSession(const std::string& path);

private:
    std::map<std::uint32_t, TduAddressRangeSet> reads_, writes_;
    bool enabled_ = false;
};
