#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The flat image of an application that the flash loaders program: a header, data records of
// {segment type, address, bytes} and an end record with a checksum (the two's complement of the
// sum of every byte before it). The kernel writes it from a debug file; the flash-loader
// manager reads it as the base image and cuts a range file out of it for every loader that
// names an address range. Multi-byte fields are big-endian.
struct SimpleCodeRecord {
    std::uint8_t segmentType = 0;
    std::uint16_t word = 0;  // carried over unchanged
    std::uint32_t address = 0;
    std::vector<std::uint8_t> data;
    // Bytes of the record written into range files.
    std::uint32_t taken = 0;
};

namespace SimpleCode {

// A format error: its code, and its text after "Flash download error: ".
class SimpleError {
public:
    SimpleError(int code, std::string path) : code_(code), path_(std::move(path)) {}
    int Code() const { return code_; }
    std::string Text() const;

private:
    int code_;
    std::string path_;
};

// "INVALID", "CODE", "DATA", "XDATA", "IDATA", "BIT"; a code above 5 has no name.
std::string SegmentName(std::uint8_t type);
// The code of a segment name (matched exactly); 0 when none matches.
std::uint8_t SegmentType(const std::string& name);

}  // namespace SimpleCode

class SimpleCodeFile {
public:
    // Errors and warnings go to the debug log through `log` (severity 2 warning, 3 error).
    using Log = std::function<void(std::uint32_t severity, const std::string& text)>;
    explicit SimpleCodeFile(Log log);

    // Reads the image: 0, or -1 after the error was logged. The records are then sorted by
    // segment type and address.
    std::int16_t Read(const std::string& path);
    // Writes the range file of the bytes in [start, end] of the segment: its path (the image's
    // path, "._" and the counter), or empty after the error was logged.
    std::string WriteRangeFile(const std::string& segment, std::uint32_t start, std::uint32_t end);
    // The range-file counter moves on without a file (a loader that takes the whole image).
    void SkipRangeFile() { ++counter_; }

    const std::string& BasePath() const { return path_; }
    void SetBasePath(const std::string& path) { path_ = path; }
    const std::vector<SimpleCodeRecord>& Records() const { return records_; }
    bool Warnings() const { return warnings_; }
    void SetWarnings() { warnings_ = true; }

private:
    std::string path_;
    std::uint32_t headerA_ = 0, total_ = 0;
    std::uint16_t headerB_ = 0;
    std::vector<SimpleCodeRecord> records_;
    bool hasType2_ = false;
    std::uint32_t type2Word_ = 0;
    std::uint8_t type2Byte_ = 0;
    std::uint16_t counter_ = 1;
    bool warnings_ = false;
    Log log_;
};
