/*
 * Saves a range of target memory as a text file of hexadecimal records and loads such a file back
 * into a zone. Saving pulls bytes through a block buffer, has a writer chosen by format name turn
 * them into lines, and builds the whole text before touching the file. Loading picks a parser by
 * the file's first character; the parser draws bytes from a buffered input and gathers adjoining
 * data into larger target writes. Malformed input is thrown and caught at the top of the load,
 * while target refusals come back as status values.
 */
#include "debugger/kernel/core/KrMemoryImage.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kernel/core/KrMessages.h"
#include "platform/AtomicFile.h"

namespace {

// Target memory moves in blocks of this many bytes; the input file is read in blocks as well.
constexpr std::size_t kBlock = 4132;
constexpr std::uint32_t kRecordBytes = 16;
constexpr std::uint16_t kFailed = 0xffff;
constexpr std::uint16_t kCancelled = 1;

// A record writer: the header line, one data record at a time, the end line (no line end).
class HexUpload {
public:
    virtual ~HexUpload() = default;
    virtual std::string Header() const = 0;
    virtual std::string Record(std::uint64_t address, const std::uint8_t* data, std::uint32_t count) = 0;
    virtual std::string End() const = 0;

protected:
    // Pads with zeros but never shortens, so callers mask the value first: 0x123 in 2 digits would
    // give three characters.
    static void AppendHex(std::string& line, std::uint32_t value, int digits) {
        char text[12];
        std::snprintf(text, sizeof text, "%0*X", digits, value);
        line += text;
    }
};

class SaveAsIntel : public HexUpload {
public:
    std::string Header() const override { return ":020000040000FA\n"; }
    std::string End() const override { return ":00000001FF"; }
    // An extended linear address line (type 04) goes first whenever the upper 16 address bits
    // differ from the previous record's. The checksum makes a line's bytes add up to 0 modulo 256:
    // the byte 0x21 at 0x0100 sums to 1 + 1 + 0 + 0x21 = 0x23, giving :0101000021DD.
    std::string Record(std::uint64_t a, const std::uint8_t* data, std::uint32_t n) override {
        std::string out;
        const auto upper = static_cast<std::uint32_t>((a >> 16) & 0xFFFF);
        if (upper != upper_) {
            out += ":02000004";
            AppendHex(out, upper, 4);
            // Minus the sum of 02, 00, 00, 04 and the two address bytes. For 0x08010000 that is
            // -(6 + 8 + 1), low byte F1, so the line is :020000040801F1.
            AppendHex(out, static_cast<std::uint32_t>(-(a >> 24) - ((a >> 16) & 0xFF) - 6) & 0xFF, 2);
            out += '\n';
            upper_ = upper;
        }
        std::uint32_t sum = n + ((a >> 8) & 0xFF) + (a & 0xFF);
        out += ':';
        AppendHex(out, n, 2);
        AppendHex(out, static_cast<std::uint32_t>(a & 0xFFFF), 4);
        out += "00";
        for (std::uint32_t i = 0; i < n; ++i) {
            AppendHex(out, data[i], 2);
            sum += data[i];
        }
        AppendHex(out, (0x100 - (sum & 0xFF)) & 0xFF, 2);
        out += '\n';
        return out;
    }

private:
    // Starts at 0 to agree with the header, which already selects upper address 0.
    std::uint32_t upper_ = 0;
};

class SaveAsMotorola : public HexUpload {
public:
    // 2 S1 (16-bit addresses), 3 S2 (24), 4 S3 (32).
    explicit SaveAsMotorola(int kind) : kind_(kind) {}
    std::string Header() const override { return "S0030000FC\n"; }
    std::string End() const override {
        // The end digits run opposite to the data digits: S1 ends with S9, S2 with S8, S3 with S7.
        static const char* const ends[] = {"S9030000FC", "S804000000FB", "S70500000000FA"};
        return ends[kind_ - 2];
    }
    // The count covers address, data and checksum; the checksum is the ones' complement of the sum
    // of all bytes before it. With 16-bit addresses, the byte 0x21 at 0x0100 has count 1 + 2 + 1 =
    // 4 and sum 4 + 1 + 0 + 0x21 = 0x26, giving S104010021D9.
    std::string Record(std::uint64_t a, const std::uint8_t* data, std::uint32_t n) override {
        const int addressBytes = kind_;
        const std::uint32_t count = n + static_cast<std::uint32_t>(addressBytes) + 1;
        std::string out = "S";
        out += static_cast<char>('0' + kind_ - 1);
        AppendHex(out, count, 2);
        AppendHex(out, static_cast<std::uint32_t>(a & (addressBytes == 4 ? 0xFFFFFFFFull : (1ull << (8 * addressBytes)) - 1)),
                  2 * addressBytes);
        std::uint32_t sum = count;
        for (int i = 0; i < addressBytes; ++i) sum += static_cast<std::uint32_t>((a >> (8 * i)) & 0xFF);
        for (std::uint32_t i = 0; i < n; ++i) {
            AppendHex(out, data[i], 2);
            sum += data[i];
        }
        AppendHex(out, ~sum & 0xFF, 2);
        out += '\n';
        return out;
    }

private:
    // Doubles as the number of address bytes in a record.
    int kind_;
};

// Reads target memory ahead of the writer, a block at a time.
class ReadAhead {
public:
    ReadAhead(KrImageTarget& target, std::uint32_t zone, std::uint64_t address, std::uint64_t count)
        : target_(target), zone_(zone), next_(address), remaining_(count) {}
    // False when the target refused a read.
    bool Take(std::uint8_t* out, std::uint32_t n) {
        // The refill is tested for each byte because blocks do not end on record boundaries: after
        // 258 records of 16 bytes, 4 of the 4132 bytes remain, and the next record takes its other
        // 12 from a new block. Callers must not take more in total than the count given at
        // construction, as there is nothing left to refill from.
        for (std::uint32_t i = 0; i < n; ++i) {
            if (position_ == buffer_.size()) {
                const auto size = static_cast<std::uint32_t>(std::min<std::uint64_t>(remaining_, kBlock));
                buffer_.assign(size, 0);
                if (target_.Read(zone_, next_, size, buffer_.data()) != 0) return false;
                next_ += size;
                remaining_ -= size;
                position_ = 0;
            }
            out[i] = buffer_[position_++];
        }
        return true;
    }

private:
    KrImageTarget& target_;
    std::uint32_t zone_;
    std::uint64_t next_;
    std::uint64_t remaining_;
    std::vector<std::uint8_t> buffer_;
    std::size_t position_ = 0;
};

// `end` is the last address included. A null result has already been logged, so the caller only
// has to fail.
std::unique_ptr<HexUpload> Writer(const std::string& format, std::uint64_t end, KrImageTarget& target) {
    if (format == "intel-extended") {
        if (end > 0xFFFFFFFFull) {
            target.Log(3, KrMessage(kKrImageFormatUnknown, {format}));
            return nullptr;
        }
        return std::make_unique<SaveAsIntel>();
    }
    if (format == "motorola") {
        if (end > 0xFFFFFFFFull) {
            target.Log(3, KrMessage(kKrImageFormatUnknown, {format}));
            return nullptr;
        }
        // The narrowest record that reaches the last address: 0xFFFF gives S1, 0x10000 gives S2,
        // 0x1000000 gives S3.
        return std::make_unique<SaveAsMotorola>(end <= 0xFFFF ? 2 : end <= 0xFFFFFF ? 3 : 4);
    }
    if (format == "motorola-s19") {
        if (end >= 0x10000) {
            target.Log(3, KrMessage(kKrImageS19TooFar));
            return nullptr;
        }
        return std::make_unique<SaveAsMotorola>(2);
    }
    if (format == "motorola-s28") {
        if (end >= 0x1000000) {
            target.Log(3, KrMessage(kKrImageS28TooFar));
            return nullptr;
        }
        return std::make_unique<SaveAsMotorola>(3);
    }
    if (format == "motorola-s37" && end <= 0xFFFFFFFFull) return std::make_unique<SaveAsMotorola>(4);
    target.Log(3, KrMessage(kKrImageFormatUnknown, {format}));
    return nullptr;
}

// What an image file holds that it should not: the reader's error codes.
struct AbsReaderError {
    std::uint32_t code;  // 1 not a hexadecimal digit, 2 checksum, 3 end of file
};

// The input of a load: characters in blocks, hexadecimal bytes with a running checksum.
class Reader {
public:
    explicit Reader(std::ifstream& file) : file_(file) {}

    // -1 at the end of the file.
    int Get() {
        // A short read at the end of the file still delivers its characters, because gcount
        // decides and not the stream state. Further calls at the end keep returning -1.
        if (position_ == fill_) {
            buffer_.resize(kBlock);
            file_.read(buffer_.data(), kBlock);
            fill_ = static_cast<std::size_t>(file_.gcount());
            position_ = 0;
            if (fill_ == 0) return -1;
        }
        ++consumed_;
        return static_cast<unsigned char>(buffer_[position_++]);
    }
    int Must() {
        const int c = Get();
        if (c < 0) throw AbsReaderError{3};
        return c;
    }
    std::uint8_t Byte() {
        const int value = Digit(Must()) * 16 + Digit(Must());
        checksum_ = static_cast<std::uint8_t>(checksum_ + value);
        return static_cast<std::uint8_t>(value);
    }
    std::uint64_t Number(int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | Byte();
        return value;
    }
    // Passes over line ends and anything else between records. Running out of input throws, so a
    // file without an end record fails.
    void SkipTo(char mark) {
        while (Must() != mark) {
        }
    }
    void StartChecksum(std::uint8_t value) { checksum_ = value; }
    // The record's own checksum byte joins the sum, which must then be 0 modulo 256. Intel sums
    // start from 0; Motorola sums start from 1, because a sum and its ones' complement make 0xFF:
    // 0x26 + 0xD9 + 1 = 0x100.
    void CheckChecksum() {
        Byte();
        if (checksum_ != 0) throw AbsReaderError{2};
    }
    std::uint32_t Consumed() const { return static_cast<std::uint32_t>(consumed_); }

private:
    // Lower-case digits throw like any other character; the writers above print upper case.
    static int Digit(int c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw AbsReaderError{1};
    }
    std::ifstream& file_;
    std::vector<char> buffer_;
    std::size_t fill_ = 0, position_ = 0;
    std::uint64_t consumed_ = 0;
    std::uint8_t checksum_ = 0;
};

// Contiguous bytes gathered before they go to the target together.
class WriteBehind {
public:
    WriteBehind(KrImageTarget& target, std::uint32_t zone) : target_(target), zone_(zone) {}
    // Sends what is held when the new bytes do not follow on or the block has grown past kBlock.
    // The size is tested before appending, so with at most 255 bytes from a record a block can
    // reach 4132 + 255 = 4387. On false the new bytes were not taken.
    bool Add(std::uint64_t address, const std::uint8_t* data, std::size_t n) {
        if (!bytes_.empty() && (address != next_ || bytes_.size() > kBlock) && !Flush()) return false;
        if (bytes_.empty()) start_ = next_ = address;
        bytes_.insert(bytes_.end(), data, data + n);
        next_ += n;
        return true;
    }
    // Must be called at the end record: the destructor writes nothing, so a parser that leaves
    // early drops the bytes still held.
    bool Flush() {
        if (bytes_.empty()) return true;
        const bool written =
            target_.Write(zone_, start_, static_cast<std::uint32_t>(bytes_.size()), bytes_.data()) == 0;
        bytes_.clear();
        return written;
    }

private:
    KrImageTarget& target_;
    std::uint32_t zone_;
    std::vector<std::uint8_t> bytes_;
    std::uint64_t start_ = 0, next_ = 0;
};

bool Cancelled(KrImageProgress progress, const Reader& reader) { return progress && progress(reader.Consumed()) != 0; }

// Expects the colon to be consumed already. Data addresses are relative to the base from the last
// address record. The first segment or linear record fixes the mode for the whole file, and a
// record of the other kind fails the load.
std::uint16_t ReadIntel(Reader& in, KrImageTarget& target, std::uint32_t zone, KrImageProgress progress) {
    enum Mode { kNone, kSegment, kLinear } mode = kNone;
    std::uint64_t base = 0;
    WriteBehind block(target, zone);
    std::vector<std::uint8_t> data;
    for (;;) {
        if (Cancelled(progress, in)) return kCancelled;
        in.StartChecksum(0);
        const std::uint8_t count = in.Byte();
        const auto offset = static_cast<std::uint32_t>(in.Number(2));
        const std::uint8_t type = in.Byte();
        data.resize(count);
        for (std::uint8_t& b : data) b = in.Byte();
        in.CheckChecksum();
        const std::uint64_t word = count >= 2 ? (std::uint64_t{data[0]} << 8 | data[1]) : 0;
        switch (type) {
        case 0x00: {
            std::size_t i = 0;
            while (i < count) {
                // A run of consecutive addresses; in a segment it ends where the offset wraps.
                const std::uint32_t at = offset + static_cast<std::uint32_t>(i);
                // In a segment, offset 0xFFF8 with 16 bytes gives a run of 0x10000 - 0xFFF8 = 8
                // bytes at base + 0xFFF8, then 8 bytes at base + 0.
                std::size_t run = count - i;
                std::uint64_t address = base + at;
                if (mode == kSegment) {
                    address = base + (at & 0xFFFF);
                    run = std::min<std::size_t>(run, 0x10000 - (at & 0xFFFF));
                }
                if (!target.IsValid(zone, address) || !block.Add(address, data.data() + i, run)) return kFailed;
                i += run;
            }
            break;
        }
        case 0x01:
            // The last gathered block reaches the target only here; anything after the end record
            // is not read.
            if (count != 0 || !block.Flush()) return kFailed;
            return 0;
        case 0x02:
        case 0x04:
            if (count != 2 || offset != 0 || mode == (type == 0x02 ? kLinear : kSegment)) return kFailed;
            mode = type == 0x02 ? kSegment : kLinear;
            // The word 0x1000 gives base 0x10000 as a segment (type 02) and 0x10000000 as an upper
            // linear address (type 04).
            base = type == 0x02 ? word << 4 : word << 16;
            break;
        case 0x03:
        case 0x05: {
            if (count != 4 || offset != 0 || mode == (type == 0x03 ? kLinear : kSegment)) return kFailed;
            mode = type == 0x03 ? kSegment : kLinear;
            const std::uint64_t start = word << 16 | std::uint64_t{data[2]} << 8 | data[3];
            if (!target.IsValid(zone, start)) return kFailed;
            break;
        }
        default: return kFailed;
        }
        in.SkipTo(':');
    }
}

// Expects the S to be consumed already, with the type character next. An S0 header is accepted
// only as the first record; a later one, or a count record such as S5, fails the load.
std::uint16_t ReadMotorola(Reader& in, KrImageTarget& target, std::uint32_t zone, KrImageProgress progress) {
    WriteBehind block(target, zone);
    int type = in.Must();
    if (type == '0') {
        in.StartChecksum(1);
        const std::uint8_t count = in.Byte();
        for (int i = 0; i + 1 < count; ++i) in.Byte();
        in.CheckChecksum();
        in.SkipTo('S');
        type = in.Must();
    }
    std::vector<std::uint8_t> data;
    for (;;) {
        if (Cancelled(progress, in)) return kCancelled;
        in.StartChecksum(1);
        const std::uint8_t count = in.Byte();
        if (type >= '1' && type <= '3') {
            const int addressBytes = type - '1' + 2;
            // The count includes address and checksum. Without this test the subtraction below
            // could go negative and become a huge size.
            if (count < addressBytes + 1) return kFailed;
            const std::uint64_t address = in.Number(addressBytes);
            data.resize(count - addressBytes - 1);
            for (std::uint8_t& b : data) b = in.Byte();
            if (!target.IsValid(zone, address) || !block.Add(address, data.data(), data.size())) return kFailed;
            // The record's bytes are already gathered, but a mismatch throws and the block is
            // discarded with them; Add sends only bytes of earlier records.
            in.CheckChecksum();
            in.SkipTo('S');
            type = in.Must();
            continue;
        }
        if (type >= '7' && type <= '9') {
            // Type 9 has 2 address bytes, 8 has 3 and 7 has 4.
            const int addressBytes = '9' - type + 2;
            if (count < addressBytes + 1) return kFailed;
            const std::uint64_t address = in.Number(addressBytes);
            for (int i = addressBytes + 1; i < count; ++i) in.Byte();
            if (!target.IsValid(zone, address)) return kFailed;
            in.CheckChecksum();
            return block.Flush() ? 0 : kFailed;
        }
        return kFailed;
    }
}

}  // namespace

std::uint16_t KrSaveImage(KrImageTarget& target, std::uint32_t startZone, std::uint64_t start, std::uint32_t endZone,
                          std::uint64_t end, const std::string& format, const std::string& path,
                          KrImageProgress progress) {
    std::unique_ptr<HexUpload> writer = Writer(format, end, target);
    if (!writer) return kFailed;
    if (startZone != endZone) {
        target.Log(3, KrMessage(kKrImageZonesDiffer));
        return kFailed;
    }
    // Refused before the file is touched: a reversed range would replace it by an empty image.
    if (end < start) {
        target.Log(3, KrMessage(kKrImageRangeReversed));
        return kFailed;
    }
    // Writer has refused ends above 0xFFFFFFFF, so this cannot wrap to 0; the full 32-bit range
    // gives 0x100000000, which needs the 64-bit type.
    const std::uint64_t total = end - start + 1;
    ReadAhead memory(target, startZone, start, total);
    std::string text = writer->Header();
    std::uint64_t written = 0;
    std::uint8_t record[kRecordBytes];
    while (written < total) {
        // The last record may be short: 0x100 to 0x112 is 19 bytes, written as 16 and 3.
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(kRecordBytes, total - written));
        if (!memory.Take(record, n)) {
            target.Log(3, KrMessage(kKrImageReadFailed, {path}));
            return kFailed;
        }
        text += writer->Record(start + written, record, n);
        written += n;
        // Asked after the last record too, so a cancel there still keeps the file from being
        // written.
        if (progress && progress(static_cast<std::uint32_t>(written)) != 0) return kCancelled;
    }
    text += writer->End();
    // The file is replaced only by a complete image: a cancel or a failure leaves it as it was.
    if (!platform::WriteFileAtomically(path, text)) {
        target.Log(3, KrMessage(kKrImageCannotCreate, {path}));
        return kFailed;
    }
    target.Log(1, KrMessage(kKrImageSaved, {std::to_string(total), path}));
    return 0;
}

std::uint16_t KrLoadImage(KrImageTarget& target, std::uint32_t zone, const std::string& path, KrImageProgress progress) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        target.Log(3, KrMessage(kKrImageCannotOpen, {path}));
        return kFailed;
    }
    // Stays in force for an empty file and for one whose first character is neither a colon nor an
    // S; leading blanks are not skipped.
    std::uint16_t status = kFailed;
    try {
        Reader in(file);
        const int first = in.Get();
        if (first == ':') status = ReadIntel(in, target, zone, progress);
        else if (first == 'S') status = ReadMotorola(in, target, zone, progress);
    } catch (const AbsReaderError&) {
        status = kFailed;
    }
    if (status == 0) target.Log(1, KrMessage(kKrImageLoaded, {path}));
    else if (status != kCancelled) target.Log(3, KrMessage(kKrImageInvalid, {path}));
    return status == 0 || status == kCancelled ? status : kFailed;
}
