/*
 * Logs the bytes exchanged in two directions, up to sixteen to a line, as characters and as
 * hexadecimal values with discarded bytes in brackets. Open creates the file with its header, Add
 * collects bytes and writes a line when it is full or the direction turns, and Close writes the
 * rest and commits the file. The destructor writes no pending line, so the last bytes need a call
 * of Close.
 */
#include "debugger/emulator/CommLog.h"

#include <cstdio>

namespace {

constexpr std::size_t kLineBytes = 16;

bool Discarded(std::uint16_t entry) { return (entry & CommLog::kDiscarded) != 0; }

}  // namespace

std::unique_ptr<CommLog> CommLog::Open(const std::string& path, const std::string& projectDir,
                                       const std::string& projectName, std::time_t now, bool forcedFlush,
                                       std::string& reason) {
    auto file = platform::OutputFile::Create(path, nullptr, reason);
    if (!file) return nullptr;
    char when[64] = {};
    std::tm local{};
    ::localtime_r(&now, &local);
    // The standard C calendar text without its line end.
    std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &local);
    file->Write("\nProject: " + projectDir + "\\" + projectName + "\n");
    file->Write(std::string("Time:    ") + when + "\n\n");
    file->Write("\nDIR +--- ASCII ----+   +--------------------- HEX ---------------------+\n\n");
    return std::unique_ptr<CommLog>(new CommLog(std::move(file), forcedFlush));
}

CommLog::~CommLog() = default;

std::string CommLog::FormatLine(Direction direction, const std::vector<std::uint16_t>& bytes, bool carried) {
    std::string text = direction == Direction::Received ? "<<  " : ">>  ";
    for (std::size_t i = 0; i < kLineBytes; ++i) {
        const int c = i < bytes.size() ? bytes[i] & 0xFF : ' ';
        text += c >= 32 && c <= 126 ? static_cast<char>(c) : '.';
    }
    // Tells whether the entry before place i was discarded. Place 0 has none on this line and uses
    // the state carried from the line before.
    const auto discardedAt = [&](std::size_t i) { return i == 0 ? carried : i <= bytes.size() && Discarded(bytes[i - 1]); };
    char hex[4];
    for (std::size_t group = 0; group < 2; ++group) {
        const std::size_t first = group * 8;
        const bool before = discardedAt(first);
        const bool here = first < bytes.size() && Discarded(bytes[first]);
        // The separator closes a run that ended right before the group, or carries one across.
        text += before && here ? "--" : before && first < bytes.size() ? ") " : "  ";
        for (std::size_t i = first; i < first + 8; ++i) {
            if (i >= bytes.size()) {
                text += "   ";
                continue;
            }
            const bool previous = i == first ? before && here : discardedAt(i);
            const bool current = Discarded(bytes[i]);
            // Each byte takes three characters, a marker and two digits, which keeps the columns
            // aligned. With only 42 discarded, the bytes 41 42 43 come out as " 41(42)43". At the
            // start of a group the separator has already closed a run that ended.
            const char marker = current ? (previous ? '-' : '(') : (previous && i != first ? ')' : ' ');
            std::snprintf(hex, sizeof hex, "%c%02X", marker, bytes[i] & 0xFF);
            text += hex;
        }
    }
    if (!bytes.empty() && Discarded(bytes.back())) text += ")";
    return text + "\n";
}

void CommLog::WriteLine() {
    if (line_.empty()) return;
    file_->Write(FormatLine(direction_, line_, carried_));
    // Updated after formatting, which needs the old value, and before the line is cleared.
    carried_ = Discarded(line_.back());
    line_.clear();
    if (forcedFlush_) std::fflush(file_->Stream());
}

void CommLog::Add(Direction direction, std::uint8_t byte, bool discarded) {
    if (direction != direction_) {
        if (!line_.empty()) {
            WriteLine();
            file_->Write("\n");
        }
        direction_ = direction;
        // Comes after WriteLine, which sets it, so a run of discarded bytes does not continue into
        // the other direction.
        carried_ = false;
    }
    line_.push_back(static_cast<std::uint16_t>(byte | (discarded ? kDiscarded : 0)));
    // With forced flush each byte gets a line of its own and none waits in memory.
    if (line_.size() == kLineBytes || forcedFlush_) WriteLine();
}

bool CommLog::Close(std::string& reason) {
    WriteLine();
    return file_->Commit(reason);
}
