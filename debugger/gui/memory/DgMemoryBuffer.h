#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/gui/hexview/HvAbstractDoc.h"
#include "debugger/gui/memory/DgMemoryBufferCache.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "debugger/kit/DcLocation.h"

class DkNotificationHold;

// The document of a Memory window: the target memory of one zone at a time, read and written
// through the kernel. What it has read is cached, so that repainting does not touch the target;
// after a stop, the units painted first are compared with their values before it and marked
// changed; the driver's data coverage is merged into the marks when it is shown. Memory cannot
// grow or shrink: inserting does nothing and deleting writes zeros.
class DgMemoryBuffer : public HvAbstractDoc, private GeEvent<DgDebugEvent>::Handler {
public:
    // The debug events it follows.
    enum : std::uint32_t { kContextSet = 4, kForcedRefresh = 15 };
    static constexpr std::uint16_t kBadWidth = 0xFFFF;
    static constexpr std::uint32_t kFindChunk = 1024;

    DgMemoryBuffer();
    ~DgMemoryBuffer() override;

    std::uint64_t Length() const override;
    std::uint64_t StartAddress() const override { return zone_.GetStart(); }
    std::uint64_t EndAddress() const override { return zone_.GetEnd(); }
    std::uint16_t BitsPerUnit() const override { return zone_.GetUnitWidth(); }
    std::uint16_t BytesPerUnit() const override { return static_cast<std::uint16_t>(zone_.GetBytesPerUnit()); }
    bool DefaultByteOrder() const override;
    void BeginUpdate() override;
    void EndUpdate() override;
    std::uint16_t Read(std::uint64_t address, std::uint64_t count, void* units, std::uint8_t* marks,
                       std::uint64_t& readCount, std::uint8_t* unreadable) override;
    void Write(std::uint64_t address, std::uint64_t count, const void* units) override;
    void Insert(std::uint64_t, std::uint64_t, const void*) override {}
    void Delete(std::uint64_t address, std::uint64_t count, void* removed) override;
    std::uint64_t Replace(std::uint64_t address, std::uint64_t oldCount, void* oldUnits, std::uint64_t newCount,
                          const void* newUnits) override;
    std::uint16_t Find(std::uint64_t count, const void* pattern, std::uint64_t start, std::uint64_t& found,
                       HvStopPoller* poller, bool forward) override;
    void BeginLongOperation() override;
    void EndLongOperation() override;

    virtual std::uint64_t ZoneEndAddress(int index) const;
    int ZoneCount() const { return static_cast<int>(zones_.size()); }
    int ZoneIndex() const { return zoneIndex_; }
    DkZone CurrentZone() const { return zone_; }
    void ZoneNames(std::vector<std::string>& names) const;
    std::uint16_t ZoneBytesPerUnit(int index) const;
    bool SelectZone(int index);
    std::uint16_t ReadZone(int index, std::uint64_t address, std::uint64_t count, void* units, std::uint64_t& readCount,
                           std::uint8_t* unreadable);
    void WriteZone(int index, std::uint64_t address, std::uint64_t count, const void* units);

    bool HasDataCoverage() const { return coverageHandle_ != 0; }
    bool IsDataCoverageEnabled() const { return coverageEnabled_; }
    bool IsDataCoverageShown() const { return coverageShown_; }
    void EnableDataCoverage(bool on);
    void ShowDataCoverage(bool on);
    void ClearDataCoverage();

    void OnDebugEvent(const DgDebugEvent& event);

private:
    void HandleEvent(const DgDebugEvent& event) override { OnDebugEvent(event); }
    std::uint16_t ReadIn(int index, std::uint64_t address, std::uint64_t count, void* units, std::uint8_t* marks,
                         std::uint64_t& readCount, std::uint8_t* unreadable);
    void WriteIn(int index, std::uint64_t address, std::uint64_t count, const void* units);

    bool coverageEnabled_ = false;
    bool coverageShown_ = false;
    DkZone zone_;
    int zoneIndex_ = 0;
    std::vector<DkZone> zones_;
    std::unique_ptr<DkNotificationHold> hold_;
    std::unique_ptr<DgMemoryBufferCache> cache_;
    std::uint32_t coverageHandle_ = 0;
    bool snapshotPending_ = false;
};

// The target read and write of units of one width (1, 2 or 4 bytes) at a location; kBadWidth
// for other widths.
std::uint16_t DgReadUnits(const DcLocation& at, std::uint32_t count, void* units, unsigned width,
                          std::uint8_t* unreadable);
std::uint16_t DgWriteUnits(const DcLocation& at, std::uint32_t count, const void* units, unsigned width);
