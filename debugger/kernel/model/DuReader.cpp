#include "debugger/kernel/model/DuReader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "ToolUtil/tavroformat/TvFields.h"
#include "ToolUtil/tavroformat/TvLeb.h"
#include "debugger/kernel/internalerror/DuInternalError.h"
#include "debugger/kernel/objformat/TvRecordSchema.h"

namespace {

// Texts and skips are read in pieces of this size, so that a length field (up to 2^32 or a
// LEB128 number) never sizes an allocation beyond the bytes the file really holds.
constexpr std::size_t kChunk = 64 * 1024;

// Layouts nest at most this deep; a deeper descriptor is a fault of the tables.
constexpr int kMaxLayoutDepth = 16;

// The size table's codes for a record's length: below 128 the length itself, else the field
// that holds it.
constexpr std::uint8_t kLengthsBelow = 128;
constexpr std::uint8_t kLengthInLeb = 252;
constexpr std::uint8_t kLengthInByte = 253;
constexpr std::uint8_t kLengthInWord = 254;
constexpr std::uint8_t kLengthInLong = 255;

int HexDigit(int character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    return -1;
}

}  // namespace

DuReader::DuReader(std::string fileName, std::istream& file)
    : fileName_(std::move(fileName)), source_(file.rdbuf()), stream_(file) {}

int DuReader::CheckTables() { return TvRecordSchema::BuildSchemaIndex() ? 0 : -1; }

void DuReader::CheckStream() {
    if (!stream_) throw TavroError(6);
}

std::uint8_t DuReader::GetByte() {
    const int byte = stream_.get();
    CheckStream();
    return static_cast<std::uint8_t>(byte);
}

// The fields' bytes pass the stream's CRC extractor as they are read; the record layer decodes
// them in the file's byte order.
std::uint16_t DuReader::Read16() {
    std::uint8_t bytes[2];
    Read(sizeof bytes, bytes);
    return TvGet16(bytes, bigEndian_);
}

std::uint32_t DuReader::Read32() {
    std::uint8_t bytes[4];
    Read(sizeof bytes, bytes);
    return TvGet32(bytes, bigEndian_);
}

void DuReader::Read(std::size_t count, void* buffer) {
    stream_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    CheckStream();
}

std::string DuReader::ReadText(std::uint64_t length) {
    std::string text;
    while (length > 0 && stream_) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(length, kChunk));
        const std::size_t before = text.size();
        text.resize(before + piece);
        stream_.read(text.data() + before, static_cast<std::streamsize>(piece));
        text.resize(before + static_cast<std::size_t>(stream_.gcount()));
        length -= piece;
    }
    return text;
}

std::string DuReader::ReadString8(std::uint32_t length) { return ReadText(length & 0xFF); }
std::string DuReader::ReadString16(std::uint32_t length) { return ReadText(length & 0xFFFF); }
std::string DuReader::ReadString32(std::uint32_t length) { return ReadText(length); }

void DuReader::Skip(std::uint64_t count) {
    std::array<char, 4096> scratch;
    while (count > 0) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, scratch.size()));
        stream_.read(scratch.data(), static_cast<std::streamsize>(piece));
        CheckStream();
        count -= piece;
    }
}

std::uint64_t DuReader::BytesLeft() {
    if (!stream_) return 0;
    // Measured on the kernel's stream itself, so that no byte passes the CRC extractor twice; a
    // byte that was peeked but not read yet is still to come.
    const std::streampos here = source_->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here < 0) return ~std::uint64_t{0};
    const std::streampos end = source_->pubseekoff(0, std::ios::end, std::ios::in);
    source_->pubseekpos(here, std::ios::in);
    const std::streamsize pending = std::max<std::streamsize>(0, stream_.rdbuf()->in_avail());
    if (end < here) return ~std::uint64_t{0};
    return static_cast<std::uint64_t>(end - here) + static_cast<std::uint64_t>(pending);
}

void DuReader::Seek(std::uint64_t position) {
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(position));
}

// The record layer's decoders over the checked byte read: an early end throws 6 there, so the
// decoders always see a byte.
std::uint64_t DuReader::ReadVarintUnsigned() {
    return *TvDecodeUleb([this]() -> std::optional<std::uint8_t> { return GetByte(); });
}

std::int64_t DuReader::ReadVarint() {
    return *TvDecodeSleb([this]() -> std::optional<std::uint8_t> { return GetByte(); });
}

std::uint8_t DuReader::ReadHexByte() {
    const int high = stream_.get();
    CheckStream();
    const int highDigit = HexDigit(high);
    if (highDigit < 0) throw TavroError(3);
    const int low = stream_.get();
    CheckStream();
    const int lowDigit = HexDigit(low);
    if (lowDigit < 0) throw TavroError(3);
    const auto byte = static_cast<std::uint8_t>(highDigit << 4 | lowDigit);
    hexSum_ = static_cast<std::uint8_t>(hexSum_ + byte);
    return byte;
}

void DuReader::ReadSizeTable() {
    const std::uint8_t count = GetByte();
    for (int i = 0; i < count; ++i) {
        const std::uint8_t tag = GetByte();
        sizeTable_[tag] = GetByte();
    }
}

void DuReader::SkipUnknownRecord(std::uint8_t tag) {
    const auto found = sizeTable_.find(tag);
    if (found == sizeTable_.end()) throw TavroError(1);
    const std::uint8_t code = found->second;
    std::uint64_t length = 0;
    if (code == kLengthInLeb)
        length = ReadVarintUnsigned();
    else if (code == kLengthInByte)
        length = GetByte();
    else if (code == kLengthInWord)
        length = Read16();
    else if (code == kLengthInLong)
        length = Read32();
    else if (code < kLengthsBelow)
        length = code;
    else throw TavroError(2);
    Skip(length);
}

std::uint64_t DuReader::ReadCount(std::uint8_t kind, bool wide) {
    // Fixed-size counts are most significant byte first whatever the reader's byte order.
    std::uint8_t bytes[4];
    auto readWord = [&] {
        Read(2, bytes);
        return TvGet16(bytes);
    };
    switch (kind) {
    case TvFieldKind::OneByteCount: return GetByte();
    case TvFieldKind::TwoByteCount: return readWord();
    case TvFieldKind::FourByteCount: Read(4, bytes); return TvGet32(bytes);
    case TvFieldKind::LebCount: return ReadVarintUnsigned();
    default: return wide ? readWord() : ReadVarintUnsigned();  // NumberCount
    }
}

const std::uint8_t* DuReader::SkipByLayout(const std::uint8_t* layout, bool wide, std::uint8_t tag, int depth) {
    if (depth > kMaxLayoutDepth) DuInternalError("DuReader::SkipRecord: layout nested too deeply");
    for (;;) {
        const std::uint8_t kind = *layout++;
        switch (kind) {
        case TvFieldKind::End: return layout;
        case TvFieldKind::NoLayout:
            // A record whose layout the tables do not know cannot be stepped over: the rest of the
            // file cannot be found, so the file is refused as malformed.
            throw TavroError(2);
        case 3: case 4: case 8: case 12: Skip(1); break;
        case 5: case 9: case 13: Skip(2); break;
        case 6: case 10: case 14: Skip(4); break;
        case TvFieldKind::SignedLeb: ReadVarint(); break;
        case TvFieldKind::UnsignedLeb: ReadVarintUnsigned(); break;
        case TvFieldKind::ExternalIndex: Skip(wide ? 2 : 1); break;
        case TvFieldKind::Index:
            if (wide) Skip(2);
            else ReadVarintUnsigned();
            break;
        case TvFieldKind::SelectorPlace: Skip(2); break;
        case TvFieldKind::SubTag: {
            const std::uint8_t subTag = GetByte();
            SkipByLayout(TvRecordSchema::SubLayoutOf(tag, subTag), wide, tag, depth + 1);
            break;
        }
        case TvFieldKind::OneByteCount:
        case TvFieldKind::TwoByteCount:
        case TvFieldKind::FourByteCount:
        case TvFieldKind::LebCount:
        case TvFieldKind::NumberCount: {
            const std::uint64_t count = ReadCount(kind, wide);
            const std::uint8_t* repeated = SkipByLayout(layout, wide, tag, depth + 1);
            const std::uint8_t* after = TvRecordSchema::SkipLayout(repeated);
            if (!after) DuInternalError("DuReader::SkipRecord: malformed record layout");
            // Every field reads at least one byte, so a repetition of a non-empty layout either
            // consumes input or throws at the end of the file: a huge count cannot loop on
            // nothing.
            if (*repeated != TvFieldKind::End)
                for (std::uint64_t i = 0; i < count; ++i) SkipByLayout(repeated, wide, tag, depth + 1);
            layout = after;
            break;
        }
        default:
            DuInternalError("DuReader::SkipRecord: unknown layout code " + std::to_string(kind));
        }
    }
}

void DuReader::SkipRecord(bool wide, std::uint8_t tag) { SkipByLayout(TvRecordSchema::LayoutOf(tag), wide, tag, 0); }
