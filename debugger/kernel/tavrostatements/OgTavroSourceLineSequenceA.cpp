/*
 * Decodes the payload of a source-line record into a sequence of file enter, change and leave
 * events. The payload is read strictly in order: directory names, then the file table built from
 * them, then tagged events up to the end of the bytes. Events name their files by position in that
 * table, so it must be complete before the first event is read.
 */
#include "debugger/kernel/tavrostatements/OgTavroSourceLineSequenceA.h"

#include <ctime>
#include <string>

#include "debugger/kernel/tavro/TvPayload.h"
#include "debugger/kernel/tavro/TvInternalError.h"

std::unique_ptr<OgSourceLineSequence> OgTavroSourceLineSequenceA::Read(record_reader& payload,
                                                                       std::vector<GeRcPtr<DiFile>>* files) {
    return ReadBytes(TvReadPayload(payload), files);
}

namespace {

// The stamp holds second, minute, hour, day, month from 1 and year from 1900: {0, 0, 12, 1, 1,
// 126} is noon on 1 January 2026. The result depends on the host's time zone, and -1 for tm_isdst
// leaves daylight saving to mktime.
std::int64_t LocalTime(const std::uint8_t stamp[6]) {
    std::tm broken{};
    broken.tm_sec = stamp[0];
    broken.tm_min = stamp[1];
    broken.tm_hour = stamp[2];
    broken.tm_mday = stamp[3];
    broken.tm_mon = stamp[4] - 1;
    broken.tm_year = stamp[5];
    broken.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&broken));
}

// File indices count from 0, and the check uses the full 64 bits before the cast can narrow them.
GeRcPtr<DiFile> FileAt(const std::vector<GeRcPtr<DiFile>>& table, std::uint64_t index) {
    if (index >= table.size()) TvFatal("File index out of range in source lines sequence info");
    return table[static_cast<std::size_t>(index)];
}

}  // namespace

std::unique_ptr<OgSourceLineSequence> OgTavroSourceLineSequenceA::ReadBytes(const std::vector<std::uint8_t>& bytes,
                                                                            std::vector<GeRcPtr<DiFile>>* files) {
    TvRecordReader cursor = TvPayloadReader(bytes);
    std::vector<std::string> directories;
    for (std::uint64_t n = cursor.ULeb(); n > 0; --n) directories.push_back(cursor.SLebText("a name"));
    std::vector<GeRcPtr<DiFile>> table;
    for (std::uint64_t n = cursor.ULeb(); n > 0; --n) {
        // This value is not used, but it must be consumed to keep the cursor aligned with the
        // path.
        cursor.ULeb();
        std::string path = cursor.SLebText("a name");
        const std::uint64_t directory = cursor.ULeb();
        // Directory indices count from 1, and 0 leaves the path as it stands, so an index equal to
        // the table size is valid.
        if (directory > directories.size()) throw TvFormatError("Directory index out of range in source lines");
        // No separator is added, so a directory name has to bring its own.
        if (directory) path = directories[static_cast<std::size_t>(directory - 1)] + path;
        std::uint8_t stamp[6];
        for (std::uint8_t& b : stamp) b = cursor.Byte();
        const auto number = static_cast<std::int32_t>(cursor.ULeb());
        table.emplace_back(new DiFile(path, LocalTime(stamp), number));
    }
    auto sequence = std::make_unique<OgSourceLineSequence>();
    {
        OgSourceLineSequence::Builder builder(*sequence);
        while (!cursor.AtEnd()) {
            switch (cursor.Byte()) {
            // Short form of tag 4, with the second number taken as 0.
            case 1: {
                const auto a = static_cast<std::uint32_t>(cursor.ULeb());
                builder.EnterFile(a, 0, FileAt(table, cursor.ULeb()));
                break;
            }
            case 4: {
                const auto a = static_cast<std::uint32_t>(cursor.ULeb());
                const auto b = static_cast<std::uint32_t>(cursor.ULeb());
                builder.EnterFile(a, b, FileAt(table, cursor.ULeb()));
                break;
            }
            case 3: {
                const auto a = static_cast<std::uint32_t>(cursor.ULeb());
                // Read into a local first: C++ does not fix the order of argument evaluation, so
                // two cursor reads in one call could swap.
                const GeRcPtr<DiFile> file = FileAt(table, cursor.ULeb());
                builder.ChangeFile(a, file, static_cast<std::uint32_t>(cursor.ULeb()));
                break;
            }
            case 2: builder.LeaveFile(); break;
            default: TvFatal("Unknown source line sequence tag");
            }
        }
    }
    // Appended only after the whole payload is decoded, so an exception on the way leaves the
    // caller's list unchanged.
    if (files) files->insert(files->end(), table.begin(), table.end());
    return sequence;
}
