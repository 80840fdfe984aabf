/*
 * Loads a flash image made of tagged records into memory and cuts address ranges out of it into
 * new files of the same layout. Read has to succeed first: it keeps the header fields and leaves
 * the records sorted by segment and address, an order the range search in WriteRangeFile depends
 * on. Reader and writer both keep a running sum of the bytes, which the closing word brings to
 * zero modulo 2^32. Format and file errors are thrown as SimpleError inside and end in the log,
 * with -1 or an empty path as the result.
 */
#include "debugger/flashloader/SimpleCodeFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"

namespace {

constexpr std::uint8_t kSignature[4] = {0x7F, 'Q', 'L', 'X'};
// Indexed by the segment type byte of a record, so the order is part of the file format.
constexpr const char* kSegmentNames[] = {"INVALID", "CODE", "DATA", "XDATA", "IDATA", "BIT"};

// Reads the image's bytes in order, summing them for the checksum; every read past the end is
// the format's end-of-file error.
class ByteReader {
public:
    // Keeps references only; both strings have to outlive the reader.
    ByteReader(const std::string& bytes, const std::string& path) : bytes_(bytes), path_(path) {}
    std::uint8_t Byte() {
        if (at_ >= bytes_.size()) throw SimpleCode::SimpleError(5, path_);
        const std::uint8_t b = static_cast<std::uint8_t>(bytes_[at_++]);
        sum_ += b;
        return b;
    }
    std::uint16_t Word16() { return static_cast<std::uint16_t>(Byte() << 8 | Byte()); }
    // Most significant byte first: 12 34 56 78 in hexadecimal reads as 0x12345678.
    std::uint32_t Word32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
        return v;
    }
    std::size_t Left() const { return bytes_.size() - at_; }
    void Take(std::vector<std::uint8_t>& out, std::uint32_t count) {
        // A length the file cannot hold is refused before anything is allocated.
        if (count > Left()) throw SimpleCode::SimpleError(5, path_);
        out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
        // These bytes bypass Byte, so they are added to the checksum here.
        for (std::uint8_t b : out) sum_ += b;
        at_ += count;
    }
    std::uint32_t Sum() const { return sum_; }

private:
    const std::string& bytes_;
    const std::string& path_;
    std::size_t at_ = 0;
    std::uint32_t sum_ = 0;
};

class ByteWriter {
public:
    void Byte(std::uint8_t b) {
        bytes_ += static_cast<char>(b);
        sum_ += b;
    }
    void Word16(std::uint16_t v) {
        Byte(static_cast<std::uint8_t>(v >> 8));
        Byte(static_cast<std::uint8_t>(v));
    }
    void Word32(std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) Byte(static_cast<std::uint8_t>(v >> shift));
    }
    void Bytes(const std::uint8_t* data, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) Byte(data[i]);
    }
    // Overwrites a 32-bit field written earlier, keeping the sum right.
    void Patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // The old byte leaves the sum before the new one enters it; unsigned wraparound keeps
            // the result right.
            sum_ -= static_cast<std::uint8_t>(bytes_[at + i]);
            bytes_[at + i] = static_cast<char>(v >> (24 - 8 * i));
            sum_ += static_cast<std::uint8_t>(bytes_[at + i]);
        }
    }
    std::uint32_t Sum() const { return sum_; }
    const std::string& Text() const { return bytes_; }

private:
    std::string bytes_;
    std::uint32_t sum_ = 0;
};

}  // namespace

namespace SimpleCode {

std::string SimpleError::Text() const {
    switch (code_) {
    case 2: return "The file '" + path_ + "' is corrupt";
    case 3: return "Unsupported simple code format version";
    case 4: return "'" + path_ + "' CRC error";
    case 5: return "Unexpected EOF reading '" + path_ + "'";
    case 6: return "Failed to open file '" + path_ + "'";
    case 7: return "Failed to write to file '" + path_ + "'";
    default: return "Undefined simple code format error";
    }
}

// An unknown type gives an empty string instead of reading past the table.
std::string SegmentName(std::uint8_t type) { return type <= 5 ? kSegmentNames[type] : std::string(); }

// The search starts at 1, so "INVALID" gives 0 just as an unknown name does. The comparison is
// case-sensitive.
std::uint8_t SegmentType(const std::string& name) {
    for (std::uint8_t type = 1; type <= 5; ++type)
        if (name == kSegmentNames[type]) return type;
    return 0;
}

}  // namespace SimpleCode

SimpleCodeFile::SimpleCodeFile(Log log) : log_(std::move(log)) {}

// Returns 0, or -1 with no records kept. counter_ is not reset, so range files written after a
// second Read go on with the numbering.
std::int16_t SimpleCodeFile::Read(const std::string& path) {
    path_ = path;
    records_.clear();
    hasType2_ = false;
    try {
        std::string bytes, reason;
        if (!platform::ReadInputFile(platform::ToPosixPath(path), bytes, reason))
            throw SimpleCode::SimpleError(6, path);
        ByteReader in(bytes, path);
        for (std::uint8_t expected : kSignature)
            if (in.Byte() != expected) throw SimpleCode::SimpleError(3, path);
        headerA_ = in.Word32();
        total_ = in.Word32();
        headerB_ = in.Word16();
        // Only a type 3 record ends the loop normally; a file that stops without one runs into the
        // end-of-file error.
        for (;;) {
            const std::uint8_t type = in.Byte();
            if (type == 1) {
                SimpleCodeRecord record;
                record.segmentType = in.Byte();
                record.word = in.Word16();
                record.address = in.Word32();
                const std::uint32_t length = in.Word32();
                in.Take(record.data, length);
                records_.push_back(std::move(record));
            } else if (type == 2) {
                // A later type 2 record replaces an earlier one.
                type2Word_ = in.Word32();
                type2Byte_ = in.Byte();
                hasType2_ = true;
            } else if (type == 3) {
                // Taken before the closing word is read, since reading that word adds its own
                // bytes to the sum.
                const std::uint32_t sum = in.Sum();
                if (static_cast<std::uint32_t>(in.Word32() + sum) != 0) throw SimpleCode::SimpleError(4, path);
                break;
            } else {
                throw SimpleCode::SimpleError(2, path);
            }
        }
    } catch (const SimpleCode::SimpleError& error) {
        // Drops the records read before the error, so a damaged image is not used in part.
        records_.clear();
        log_(3, "Flash download error: " + error.Text());
        return -1;
    }
    // Stable, so records with the same segment and address stay in file order.
    std::stable_sort(records_.begin(), records_.end(), [](const SimpleCodeRecord& a, const SimpleCodeRecord& b) {
        return a.segmentType != b.segmentType ? a.segmentType < b.segmentType : a.address < b.address;
    });
    return 0;
}

// Returns the path of the new file, or an empty string after logging a failure. Both ends of the
// range are inclusive. A range without bytes still produces a complete file, with a total of 0,
// and sets warnings_.
std::string SimpleCodeFile::WriteRangeFile(const std::string& segment, std::uint32_t start, std::uint32_t end) {
    const std::uint8_t type = SimpleCode::SegmentType(segment);
    // The records of the segment that hold bytes of [start, end].
    std::size_t first = records_.size(), last = records_.size();
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const SimpleCodeRecord& r = records_[i];
        if (r.segmentType < type) continue;
        // Thanks to the sort, no later record can match once the segment or the end address is
        // passed.
        if (r.segmentType > type || r.address > end) break;
        const std::uint64_t recordEnd = static_cast<std::uint64_t>(r.address) + r.data.size();
        if (first == records_.size()) {
            // The first match either covers start or begins inside the range. For start 0x1100, a
            // record at 0x1000 matches with 0x200 bytes but not with 0x100, which end just before
            // it.
            if ((r.address <= start && start < recordEnd) || (r.address > start && r.address <= end)) first = last = i;
        } else {
            last = i;
        }
    }
    // For an image "app.sim" and a counter of 2 this is "app.sim._2". The counter moves on before
    // anything is written, so a failed attempt does not have its name reused.
    const std::string path = path_ + "._" + std::to_string(counter_);
    ++counter_;
    try {
        ByteWriter out;
        out.Bytes(kSignature, sizeof kSignature);
        out.Word32(headerA_);
        const std::size_t totalAt = out.Text().size();
        // Holds the place of the byte total, which is known only after the records are written and
        // is then patched in.
        out.Word32(0);
        out.Word16(headerB_);
        if (first == records_.size()) {
            char text[256];
            // A long path is cut off at the buffer's size.
            std::snprintf(text, sizeof text, "No bytes in range %s:[0x%08lX,0x%08lX] in the '%s' file\n",
                          segment.c_str(), static_cast<unsigned long>(start), static_cast<unsigned long>(end),
                          path_.c_str());
            log_(2, std::string("Flash download warning: ") + text);
            warnings_ = true;
        } else {
            std::uint32_t total = 0;
            for (std::size_t i = first; i <= last; ++i) {
                SimpleCodeRecord& r = records_[i];
                // Only the first record can begin before the range: one at 0x1000 with start
                // 0x1100 skips 0x100 bytes.
                const std::uint32_t offset = i == first && r.address < start ? start - r.address : 0;
                std::uint64_t stop = r.data.size();  // one past the last byte taken
                // The added 1 makes end inclusive: a record at 0x1000 with end 0x10FF stops after
                // 0x100 bytes. Worked in 64 bits because a range from 0 to 0xFFFFFFFF would wrap
                // to 0.
                if (i == last) stop = std::min<std::uint64_t>(stop, static_cast<std::uint64_t>(end) - r.address + 1);
                // Skips empty records, which the search above can select.
                if (stop <= offset) continue;
                const std::uint32_t count = static_cast<std::uint32_t>(stop - offset);
                out.Byte(1);
                out.Byte(r.segmentType);
                out.Word16(r.word);
                out.Word32(r.address + offset);
                out.Word32(count);
                out.Bytes(r.data.data() + offset, count);
                // Adds up over calls, so bytes lying in two requested ranges count twice.
                r.taken += count;
                total += count;
            }
            out.Patch32(totalAt, total);
        }
        if (hasType2_) {
            out.Byte(2);
            out.Word32(type2Word_);
            out.Byte(type2Byte_);
        }
        out.Byte(3);
        // The argument is evaluated before the word is written, so the sum covers everything up to
        // and including the type 3 byte. A sum of 0x1234 gives 0xFFFFEDCC.
        out.Word32(0u - out.Sum());
        std::string reason;
        std::unique_ptr<platform::OutputFile> file =
            platform::OutputFile::Create(platform::ToPosixPath(path), nullptr, reason);
        if (!file) throw SimpleCode::SimpleError(6, path);
        // The path is returned only when both the write and the commit succeed.
        if (!file->Write(out.Text()) || !file->Commit(reason)) throw SimpleCode::SimpleError(7, path);
    } catch (const SimpleCode::SimpleError& error) {
        log_(3, "Flash download error: " + error.Text());
        return {};
    }
    return path;
}
