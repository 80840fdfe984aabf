#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"
#include "debugger/kernel/model/DcLocation.h"

class BacktraceRemapper;

// The kernel's view of target memory and of the program counter for one stack frame. The
// innermost frame reads and writes the real target; every outer frame overlays its callee's view
// with the caller's register values, kept as cells at the registers' locations. Statuses are
// 16-bit, 0 success; the optional status buffer of Read and Write gets one byte per byte of the
// range: 0 accessed, 1 not available, 2 not writable.
class DuRemapper : public GeRcObjectShare {
public:
    virtual std::int16_t Read(const DcLocation& location, std::uint32_t length, std::uint8_t* buffer,
                              std::uint8_t* status) = 0;
    virtual std::int16_t Write(const DcLocation& location, std::uint32_t length, const std::uint8_t* data,
                               std::uint8_t* status) = 0;
    // The frame's program counter.
    virtual std::int16_t GetLocation(DcLocation& location) = 0;
    virtual std::int16_t SetLocation(const DcLocation& location) = 0;
    virtual bool IsValid() = 0;
    // The calling frame, or null.
    virtual GeRcPtr<DuRemapper> Caller() { return {}; }
    virtual bool FrameLocation(int selector, DcLocation& location);
    virtual bool OverlayCandidates(std::vector<DcLocation>& chain, std::vector<std::vector<DcLocation>>& candidates);
    virtual BacktraceRemapper* Self() = 0;
};

// Status of an access of which no byte can be recovered in this frame.
inline constexpr std::int16_t DuNotRecoverable = -100;

// A frame produced by unwinding: the frame's program counter, the caller's resources and the
// cells at which the caller's view differs from the callee's.
class BacktraceRemapper : public DuRemapper {
public:
    struct Resource {
        bool valid = false;
        DcLocation location;  // of the resource's value in the callee's view
        std::uint32_t size = 0;  // bytes
    };

    struct Cell {
        enum Kind : std::int32_t { kLost = 0, kSaved = 1, kValue = 2 };
        std::int32_t kind = kLost;
        DcLocation saved;                 // kind 1: where the caller's value is kept
        std::vector<std::uint8_t> value;  // kind 2: the value bytes, target order
        std::uint32_t units = 1;          // address units covered
    };

    BacktraceRemapper() = default;
    explicit BacktraceRemapper(const GeRcPtr<DuRemapper>& callee) : callee_(callee) {}

    std::int16_t Read(const DcLocation& location, std::uint32_t length, std::uint8_t* buffer,
                      std::uint8_t* status) override;
    std::int16_t Write(const DcLocation& location, std::uint32_t length, const std::uint8_t* data,
                       std::uint8_t* status) override;
    std::int16_t GetLocation(DcLocation& location) override;
    std::int16_t SetLocation(const DcLocation& location) override;
    bool IsValid() override;
    GeRcPtr<DuRemapper> Caller() override;
    bool FrameLocation(int selector, DcLocation& location) override;
    bool OverlayCandidates(std::vector<DcLocation>& chain, std::vector<std::vector<DcLocation>>& candidates) override;
    BacktraceRemapper* Self() override { return this; }

    const GeRcPtr<DuRemapper>& Callee() const { return callee_; }
    std::vector<Resource>& Resources() { return resources_; }
    void SetCell(const DcLocation& at, const Cell& cell) { cells_[at] = cell; }
    const std::map<DcLocation, Cell, DcLocationLess>& Cells() const { return cells_; }

private:
    std::int16_t Access(bool write, const DcLocation& location, std::uint32_t length, std::uint8_t* buffer,
                        const std::uint8_t* data, std::uint8_t* status);

    DcLocation location_;
    std::vector<Resource> resources_;
    std::map<DcLocation, Cell, DcLocationLess> cells_;
    GeRcPtr<DuRemapper> callee_;
};

// The real target, through the driver: the innermost frame. One is shared by the kernel's
// global contexts.
class NullLocationRemapper : public BacktraceRemapper {
public:
    std::int16_t Read(const DcLocation& location, std::uint32_t length, std::uint8_t* buffer,
                      std::uint8_t* status) override;
    std::int16_t Write(const DcLocation& location, std::uint32_t length, const std::uint8_t* data,
                       std::uint8_t* status) override;
    std::int16_t GetLocation(DcLocation& location) override;
    std::int16_t SetLocation(const DcLocation& location) override;
    bool IsValid() override;
};

// Typed memory access through a remapper (the processor descriptor's ReadMemory8 to
// WriteMemory64, which call back into the remapper): `count` items of `width` bits each.
std::int16_t DuReadMemory8(DuRemapper* remapper, const DcLocation& location, std::uint32_t count, std::uint8_t* buffer,
                           std::uint32_t width, std::uint8_t* status);
std::int16_t DuReadMemory16(DuRemapper* remapper, const DcLocation& location, std::uint32_t count, std::uint16_t* buffer,
                            std::uint32_t width, std::uint8_t* status);
std::int16_t DuReadMemory32(DuRemapper* remapper, const DcLocation& location, std::uint32_t count, std::uint32_t* buffer,
                            std::uint32_t width, std::uint8_t* status);
std::int16_t DuReadMemory64(DuRemapper* remapper, const DcLocation& location, std::uint32_t count, std::uint64_t* buffer,
                            std::uint32_t width, std::uint8_t* status);
std::int16_t DuWriteMemory8(DuRemapper* remapper, const DcLocation& location, std::uint32_t count,
                            const std::uint8_t* data, std::uint32_t width, std::uint8_t* status);
std::int16_t DuWriteMemory16(DuRemapper* remapper, const DcLocation& location, std::uint32_t count,
                             const std::uint16_t* data, std::uint32_t width, std::uint8_t* status);
std::int16_t DuWriteMemory32(DuRemapper* remapper, const DcLocation& location, std::uint32_t count,
                             const std::uint32_t* data, std::uint32_t width, std::uint8_t* status);
std::int16_t DuWriteMemory64(DuRemapper* remapper, const DcLocation& location, std::uint32_t count,
                             const std::uint64_t* data, std::uint32_t width, std::uint8_t* status);
