#pragma once
#include <cstdint>
#include <string>

// Target memory saved to and loaded from Intel extended hex and Motorola S-record files. The
// target, the location check and the log are behind an interface, so the formats are tested
// without a driver.
class KrImageTarget {
public:
    virtual ~KrImageTarget() = default;
    // Statuses: 0, or the driver's failure.
    virtual std::uint16_t Read(std::uint32_t zone, std::uint64_t address, std::uint32_t count, std::uint8_t* bytes) = 0;
    virtual std::uint16_t Write(std::uint32_t zone, std::uint64_t address, std::uint32_t count,
                                const std::uint8_t* bytes) = 0;
    virtual bool IsValid(std::uint32_t zone, std::uint64_t address) = 0;
    virtual void Log(std::uint32_t severity, const std::string& text) = 0;
};

// Told the bytes written (saving) or the characters read (loading) so far; true cancels.
using KrImageProgress = std::uint8_t (*)(std::uint32_t done);

// The format names, in the order the format list gives them.
inline constexpr const char* kKrImageFormats[] = {"intel-extended", "motorola", "motorola-s19", "motorola-s28",
                                                  "motorola-s37"};

// Saves the bytes from `start` to `end` (both included, one zone) in the named format: 0 saved,
// 1 cancelled (the file is left as it was), 0xffff failed (logged).
std::uint16_t KrSaveImage(KrImageTarget& target, std::uint32_t startZone, std::uint64_t start, std::uint32_t endZone,
                          std::uint64_t end, const std::string& format, const std::string& path,
                          KrImageProgress progress);
// Loads an image file into `zone`: 0 loaded, 1 cancelled, 0xffff failed (logged). Bytes written
// before a cancel or a failure stay written.
std::uint16_t KrLoadImage(KrImageTarget& target, std::uint32_t zone, const std::string& path, KrImageProgress progress);
