/*
 * Gathers code bytes into records and writes them as one checksummed image. Add extends the last
 * record where it can; Write sorts and joins what is left, then sends all output through Data,
 * which keeps the sum that the closing word cancels.
 */
#include "debugger/kernel/model/DuSimpleCodeImage.h"

#include <algorithm>

bool DuSimpleCodeImage::Add(std::uint8_t segmentType, std::uint32_t address, const std::uint8_t* bytes,
                            std::size_t count) {
    // Computed in 64 bits so the end cannot wrap: one byte at 0xFFFFFFFF ends at exactly 2^32 and
    // is accepted, two are refused.
    if (std::uint64_t{address} + count > std::uint64_t{1} << 32) return false;
    if (count == 0) return true;
    if (records_.empty() || records_.back().segmentType != segmentType || records_.back().End() != address)
        records_.push_back({segmentType, address, {}});
    records_.back().bytes.insert(records_.back().bytes.end(), bytes, bytes + count);
    return true;
}

void DuSimpleCodeImage::Write(std::ostream& output) {
    // The stable sort keeps records of equal type and address in the order they were added.
    std::stable_sort(records_.begin(), records_.end(), [](const Record& a, const Record& b) {
        return a.segmentType != b.segmentType ? a.segmentType < b.segmentType : a.address < b.address;
    });
    // Records written out of address order may still touch once sorted.
    std::vector<Record> joined;
    for (Record& record : records_) {
        // Only exact contact joins; records that overlap or leave a gap stay separate.
        if (!joined.empty() && joined.back().segmentType == record.segmentType &&
            joined.back().End() == record.address) {
            joined.back().bytes.insert(joined.back().bytes.end(), record.bytes.begin(), record.bytes.end());
        } else {
            joined.push_back(std::move(record));
        }
    }
    records_ = std::move(joined);

    std::uint32_t total = 0;
    for (const Record& record : records_) total += static_cast<std::uint32_t>(record.bytes.size());
    // Starts afresh, so a second Write does not carry over the earlier sum.
    sum_ = 0;
    const std::uint8_t magic[] = {0x7F, 'Q', 'L', 'X'};
    Data(output, magic, sizeof magic);
    Word(output, 0);
    Word(output, total);
    const std::uint8_t wordB[] = {0, 0};
    Data(output, wordB, sizeof wordB);
    for (const Record& record : records_) {
        const std::uint8_t head[] = {0x01, record.segmentType, 0, 0};
        Data(output, head, sizeof head);
        Word(output, record.address);
        Word(output, static_cast<std::uint32_t>(record.bytes.size()));
        Data(output, record.bytes.data(), record.bytes.size());
    }
    const std::uint8_t end[] = {0x03};
    Data(output, end, sizeof end);
    // The argument is computed before Word adds its own bytes, so the field negates the sum of
    // what precedes it: 0x1234 gives 0xFFFFEDCC.
    Word(output, 0u - sum_);
}

void DuSimpleCodeImage::Data(std::ostream& output, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) sum_ += bytes[i];
    output.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
}

void DuSimpleCodeImage::Word(std::ostream& output, std::uint32_t value) {
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                  static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    Data(output, bytes, sizeof bytes);
}
