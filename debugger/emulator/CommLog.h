#pragma once
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/OutputFile.h"

// The communication log of the emulator's serial link: every byte sent and received, sixteen a
// line with an ASCII and a hex column, the direction on the left ("<<" received, ">>" sent).
// Bytes thrown away while the link waited for a quiet line are bracketed in the hex column:
// "(" opens a run of them, "-" continues it, ")" closes it.
class CommLog {
public:
    enum class Direction { None, Sent, Received };

    // Opens `path` (written to a temporary file and put in place when the log closes) and writes
    // the header: the project, the time `now` and the column titles. With `forcedFlush` every
    // byte is written on a line of its own at once. Null with the reason on failure.
    static std::unique_ptr<CommLog> Open(const std::string& path, const std::string& projectDir,
                                         const std::string& projectName, std::time_t now, bool forcedFlush,
                                         std::string& reason);
    ~CommLog();

    void Add(Direction direction, std::uint8_t byte, bool discarded);
    // Writes the pending line and puts the file in place; false with the reason on failure.
    bool Close(std::string& reason);

    // One line of the layout, for `bytes` with their discarded marks; `carried` says a run of
    // discarded bytes continues from the line before.
    static std::string FormatLine(Direction direction, const std::vector<std::uint16_t>& bytes, bool carried);
    // Bit of a line entry marking a byte read while waiting for silence.
    static constexpr std::uint16_t kDiscarded = 0x1000;

private:
    explicit CommLog(std::unique_ptr<platform::OutputFile> file, bool forcedFlush)
        : file_(std::move(file)), forcedFlush_(forcedFlush) {}
    void WriteLine();

    std::unique_ptr<platform::OutputFile> file_;
    bool forcedFlush_;
    std::vector<std::uint16_t> line_;
    Direction direction_ = Direction::None;
    bool carried_ = false;
};
