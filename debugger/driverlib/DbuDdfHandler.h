#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "debugger/driverlib/DbuExport.h"

// One memory range of a device description file.
struct DbuDdfMemoryEntry {
    enum Access : std::int32_t { ReadWrite = 0, ReadOnly = 1, WriteOnly = 2 };
    enum CostForm : std::int32_t { NoCosts = 0, ReadWriteCosts = 1, SequentialCosts = 2 };
    enum BusWidth : std::int32_t { Bus8 = 0, Bus16 = 1, Bus32 = 2 };
    std::string name;
    std::string zone;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    Access access = ReadWrite;
    CostForm costForm = NoCosts;
    std::array<std::uint32_t, 4> costs{};
    BusWidth busWidth = Bus8;
};

// The reset value of one special-function register.
struct DbuDdfResetEntry {
    std::string name;
    std::uint32_t address = 0;
    std::uint32_t value = 0;
    std::uint32_t size = 0;
};

// The device description file of the session: which derivative of the processor the target
// is, its memory ranges, interrupt sources and register reset values. One per process; the
// getters read the file afresh each time, only the reset table is kept.
class DBU_API DbuDdfHandler {
public:
    static DbuDdfHandler& Instance();
    virtual ~DbuDdfHandler() = default;

    virtual std::int16_t Open(const std::string& path, bool report);
    virtual bool IsLoaded() const { return loaded_; }
    virtual bool FileExists() const { return exists_; }
    virtual std::string GetPath() const { return path_; }
    virtual void SetUseSfrInclude(bool on) { includeMode_ = on; }
    virtual bool HasSfrFile() const { return sfrAvailable_; }
    virtual std::string GetSfrFilePath() const { return sfrPath_; }
    virtual bool GetValue(const std::string& section, const std::string& key, std::string& value) const;
    virtual bool GetSfrReset(std::uint16_t number, DbuDdfResetEntry& entry, bool report) const;
    virtual bool GetInterrupt(std::uint16_t number, std::string& value) const;
    virtual bool GetMemory(std::int32_t number, DbuDdfMemoryEntry& entry, bool report) const;

    void SetInterruptSection(const std::string& name) { interruptSection_ = name; }
    void SetMemorySection(const std::string& name) { memorySection_ = name; }
    bool CheckFileExists() const;

    // A handler of its own, for tests; the drivers use Instance().
    DbuDdfHandler() = default;

private:
    void LoadSfrReset(bool report);

    std::string path_;
    bool loaded_ = false;
    bool exists_ = true;
    bool includeMode_ = false;
    std::string sfrPath_;
    bool sfrAvailable_ = false;
    std::string interruptSection_ = "InterruptList";
    std::string memorySection_ = "Memory";
    std::map<std::uint16_t, DbuDdfResetEntry> resets_;
};

// The process-wide handler's operations, as the drivers call them.
DBU_API std::int16_t DbuDdfOpen(const std::string& path, bool report);
DBU_API bool DbuDdfIsLoaded();
DBU_API bool DbuDdfFileExists();
DBU_API std::string DbuDdfGetPath();
DBU_API void DbuDdfSetUseSfrInclude(bool on);
DBU_API bool DbuDdfHasSfrFile();
DBU_API std::string DbuDdfGetSfrFilePath();
DBU_API bool DbuDdfGetValue(const std::string& section, const std::string& key, std::string& value);
DBU_API bool DbuDdfGetSfrReset(std::uint16_t number, DbuDdfResetEntry& entry, bool report);
DBU_API bool DbuDdfGetInterrupt(std::uint16_t number, std::string& value);
DBU_API bool DbuDdfGetMemory(std::int32_t number, DbuDdfMemoryEntry& entry, bool report);
DBU_API void DbuDdfSetInterruptSection(const std::string& name);
DBU_API void DbuDdfSetMemorySection(const std::string& name);
DBU_API bool DbuDdfCheckFileExists();

inline constexpr unsigned kDbuDdfMissingId = 25675;
inline constexpr unsigned kDbuDdfUnableToContinueId = 25676;
inline constexpr unsigned kDbuDdfSfrMissingId = 25677;
// Longest line of the reset section that is read, and longest value of an entry.
inline constexpr std::size_t kDbuDdfMaxLine = 16383;
inline constexpr std::size_t kDbuDdfMaxValue = 499;
