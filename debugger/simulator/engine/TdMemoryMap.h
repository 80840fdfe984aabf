#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One memory-map range: zone, inclusive addresses, access kind, cycle costs and bus width.
struct TduMemoryRange {
    enum Access : std::int32_t { ReadWrite = 0, ReadOnly = 1, WriteOnly = 2 };
    std::string zoneName;
    std::int32_t zone = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::int32_t access = ReadWrite;
    std::uint32_t costs[4] = {1, 1, 1, 1};
    std::int32_t busWidth = 3;
};

// The simulator's memory map: ranges from the device description, the debug file's segments and
// the user's own, checked against every access of the simulated program. A violation is logged
// or stops the run.
class TduMemoryMapSim {
public:
    // Settings storage of the "MemoryMap" section: get answers false for a missing key.
    using SettingGet = std::function<bool(const std::string& key, std::string& value)>;
    using SettingSet = std::function<void(const std::string& key, const std::string& value)>;
    using Warn = std::function<void(const std::string& text)>;
    // Manual ranges taken from stored settings at most; a larger count is damage, not a map.
    static constexpr std::uint32_t kMaxStoredRanges = 4096;

    bool IsActive() const { return useAuto_ || useManual_; }
    void SetDdfRanges(std::vector<TduMemoryRange> ranges) { ddf_ = std::move(ranges); }
    void SetDebugFileRanges(std::vector<TduMemoryRange> ranges) {
        debugFile_ = std::move(ranges);
        debugFileAvailable_ = true;
    }
    const std::vector<TduMemoryRange>& DdfRanges() const { return ddf_; }
    // A segment of the loaded debug file: [start, end) in a zone, with the linker's attribute word.
    struct Segment {
        std::int32_t zone = 0;
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint32_t attribute = 0;
    };
    // The debug file's map: the simulator's fixed ranges and the segments, by zone and start, with
    // touching ranges of one zone and access joined. Without segments it stays not available.
    void BuildDebugFileRanges(const std::vector<TduMemoryRange>& fixed, const std::vector<Segment>& segments);
    bool DebugFileRangesAvailable() const { return debugFileAvailable_; }
    const std::vector<TduMemoryRange>& DebugFileRanges() const { return debugFile_; }
    // Checks the program against the debug file's map: unmapped accesses, not access types.
    void UseDebugFileMap();
    void SetManualRanges(std::vector<TduMemoryRange> ranges) { manual_ = std::move(ranges); }
    const std::vector<TduMemoryRange>& ManualRanges() const { return manual_; }
    void SetUseManual(bool on) { useManual_ = on; }
    void SetUseAuto(bool on, std::int32_t source) {
        useAuto_ = on;
        source_ = source;
    }
    void SetChecks(bool accessType, bool unspecified, std::int32_t action) {
        checkType_ = accessType;
        checkUnspecified_ = unspecified;
        action_ = action;
    }
    std::int32_t ViolationAction() const { return action_; }
    bool IsAutoEnabled() const { return useAuto_; }
    std::int32_t AutoSource() const { return source_; }
    bool IsManualEnabled() const { return useManual_; }
    bool CheckAccessType() const { return checkType_; }
    bool CheckUnspecified() const { return checkUnspecified_; }
    void DisableRanges() { useAuto_ = useManual_ = false; }

    // Rebuilds the active ranges from the sources in use; -1 when a source overlapped (and was
    // switched off with a warning).
    int Apply(const std::string& ddfPath, const Warn& warn);

    // Checks an access of `count` bytes at zone:address; a non-empty text is the violation.
    std::string Check(std::int32_t zone, std::uint64_t address, std::uint32_t count, bool write,
                      std::uint64_t pc) const;

    bool SaveSettings(const SettingSet& set) const;
    bool LoadSettings(const SettingGet& get, const Warn& warn);

private:
    int Insert(const TduMemoryRange& range);
    void AddDebugFileRange(const TduMemoryRange& range);
    const TduMemoryRange* Find(std::int32_t zone, std::uint64_t address) const;

    bool useAuto_ = false;
    std::int32_t source_ = 0;
    bool useManual_ = false;
    bool checkType_ = true;
    bool checkUnspecified_ = true;
    std::int32_t action_ = 1;
    bool debugFileAvailable_ = false;
    std::vector<TduMemoryRange> ddf_, debugFile_, manual_, active_;
};
