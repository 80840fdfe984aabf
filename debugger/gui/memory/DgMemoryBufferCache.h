#pragma once
#include <cstdint>
#include <map>
#include <vector>

// What a memory buffer has read of each zone, unit by unit, so that repainting a Memory window
// does not touch the target; with the units' values when execution last stopped, so that a unit
// that changed since can be marked. At most 10000 units of each width are kept: reaching that
// drops everything before the next store.
class DgMemoryBufferCache {
public:
    static constexpr std::uint32_t kCapacity = 10000;
    static constexpr std::uint8_t kChangedMark = 4;
    static constexpr std::uint16_t kMiss = 0xFFFF;

    virtual ~DgMemoryBufferCache() = default;

    void SetZoneCount(int zones);
    // 0 when all count units are cached; found receives how many leading units were.
    std::uint16_t Lookup(int zone, std::uint64_t address, std::uint64_t count, void* units, std::uint8_t* marks,
                         unsigned width, std::uint64_t& found, std::uint8_t* unreadable) const;
    void Store(int zone, std::uint64_t address, std::uint64_t count, const void* values, std::uint8_t* marks,
               unsigned width, const std::uint8_t* unreadable);
    void Clear();
    void SnapshotAndClear(int zone);
    void DropSnapshot();
    void SetCompareMode(bool on) { compare_ = on; }
    bool CompareMode() const { return compare_; }

private:
    std::size_t Entries(unsigned width) const;
    std::map<std::uint64_t, std::uint32_t>& Values(int zone, unsigned width);
    const std::map<std::uint64_t, std::uint32_t>* Values(int zone, unsigned width) const;

    int zones_ = -1;
    bool compare_ = false;
    std::vector<std::map<std::uint64_t, std::uint8_t>> coverage_;
    std::vector<std::map<std::uint64_t, bool>> changed_;
    std::vector<std::map<std::uint64_t, std::uint8_t>> unreadable_;
    // The values of 1-, 2- and 4-byte units, each kept in 32 bits.
    std::vector<std::map<std::uint64_t, std::uint32_t>> values8_, values16_, values32_;
    std::map<std::uint64_t, std::uint32_t> previous8_, previous16_, previous32_;
};
