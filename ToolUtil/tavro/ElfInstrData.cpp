/*
 * Keeps data elements as a compact tagged stream and replays them as bytes in either byte order.
 * The Add methods append through Reserve, first to a small inline array and then to a vector; Iter
 * decodes the stream, Write puts each element into the wanted order, and ListString turns the
 * written bytes into hexadecimal text. An object holds either data or plain space, and whichever
 * comes first makes the other an internal error. Relocations are kept beside the stream and take
 * the current Size as offset, so a relocation must be added before the bytes it covers.
 */
#include "ToolUtil/tavro/ElfInstrData.h"

#include <algorithm>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/tavroformat/TvLeb.h"
#include "ToolUtil/tavroformat/TvPut.h"

namespace {

// The names give the size in bytes, not the tag number: kTag6 is 5 and kTag8 is 6.
enum : std::uint8_t { kTag1 = 1, kTag2 = 2, kTag3 = 3, kTag4 = 4, kTag6 = 5, kTag8 = 6, kTagBytes = 7 };

// Indexed by tag, so it must change together with the enum. Entry 0 belongs to no tag, and
// kTagBytes has 0 because a byte string carries its own length.
constexpr unsigned kTagSize[8] = {0, 1, 2, 3, 4, 6, 8, 0};

}  // namespace

// inlineLength_ doubles as a marker: kOnHeap selects the vector, any other value is the used part
// of the inline array. kOnHeap must therefore be a length the inline array cannot reach.
const std::uint8_t* ElfInstrData::Storage() const { return inlineLength_ == kOnHeap ? heap_.data() : inline_.data(); }
std::size_t ElfInstrData::StorageSize() const { return inlineLength_ == kOnHeap ? heap_.size() : inlineLength_; }

// Returns the start of the new bytes, which the caller must fill before the next Reserve, since
// growing can move the storage. Returns null, after a report, once space has been added.
std::uint8_t* ElfInstrData::Reserve(std::size_t bytes) {
    if (spaceSize_ != 0) {
        GeInternalError("ElfInstrData: Cannot mix bytes and space");
        return nullptr;
    }
    if (inlineLength_ != kOnHeap && inlineLength_ + bytes <= inline_.size()) {
        std::uint8_t* at = inline_.data() + inlineLength_;
        inlineLength_ = static_cast<std::uint8_t>(inlineLength_ + bytes);
        return at;
    }
    if (inlineLength_ != kOnHeap) {
        // The copy still needs the inline length, so the marker may replace it only afterwards.
        // From here on the data stays in the vector.
        heap_.assign(inline_.begin(), inline_.begin() + inlineLength_);
        inlineLength_ = kOnHeap;
    }
    heap_.resize(heap_.size() + bytes);
    return heap_.data() + heap_.size() - bytes;
}

// The value is stored low byte first whatever the target's order: Add16(0x1234) stores 02 34 12.
// dataCount_ grows by the 2 payload bytes only, not by the tag.
void ElfInstrData::AddValue(std::uint8_t tag, std::uint64_t value, unsigned bytes) {
    std::uint8_t* at = Reserve(1 + bytes);
    if (!at)
        return;
    at[0] = tag;
    for (unsigned i = 0; i < bytes; ++i)
        at[1 + i] = static_cast<std::uint8_t>(value >> (8 * i));
    dataCount_ += bytes;
}

std::uint32_t ElfInstrData::AddSpace(std::uint32_t n) {
    const std::uint32_t before = spaceSize_;
    // The storage is tested as well because an empty byte string stores a header without raising
    // dataCount_.
    if (dataCount_ != 0 || StorageSize() != 0) {
        GeInternalError("ElfInstrData: Cannot mix bytes and space");
        return before;
    }
    // Unsigned addition wraps, so a smaller sum means overflow: 0xFFFFFFF0 + 0x20 gives 0x10.
    if (spaceSize_ + n < spaceSize_) {
        GeInternalError("ElfInstrData: Overflow");
        return before;
    }
    spaceSize_ += n;
    return before;
}

void ElfInstrData::Add8(std::uint8_t value) { AddValue(kTag1, value, 1); }
void ElfInstrData::Add16(std::uint16_t value) { AddValue(kTag2, value, 2); }
void ElfInstrData::Add24(std::uint32_t value) { AddValue(kTag3, value & 0xFFFFFF, 3); }
void ElfInstrData::Add32(std::uint32_t value) { AddValue(kTag4, value, 4); }
void ElfInstrData::Add48(std::uint32_t low, std::uint16_t high) {
    AddValue(kTag6, static_cast<std::uint64_t>(high) << 32 | low, 6);
}
void ElfInstrData::Add64(std::uint32_t low, std::uint32_t high) {
    AddValue(kTag8, static_cast<std::uint64_t>(high) << 32 | low, 8);
}

void ElfInstrData::AddBytes(std::uint32_t length, const std::uint8_t* data) {
    std::vector<std::uint8_t> header{kTagBytes};
    TvPutULeb(length, header);
    // The header is built first because its length varies: 200 bytes need 07 C8 01, one tag and
    // two length bytes. A single Reserve then keeps header and data together. The data must not
    // lie in this object's own storage, which may move here.
    std::uint8_t* at = Reserve(header.size() + length);
    if (!at)
        return;
    std::copy(header.begin(), header.end(), at);
    std::copy(data, data + length, at + header.size());
    dataCount_ += length;
}

void ElfInstrData::AddRelocation(std::uint8_t kind, std::uint32_t target0, std::uint32_t target1, std::uint8_t size) {
    Relocation relocation;
    relocation.offset = Size();
    relocation.kind = kind;
    relocation.size = size;
    relocation.target[0] = target0;
    relocation.target[1] = target1;
    relocations_.push_back(relocation);
}

void ElfInstrData::AddRelocated16(std::uint8_t kind, std::uint32_t target0, std::uint32_t target1,
                                  std::uint16_t value) {
    AddRelocation(kind, target0, target1, 2);
    Add16(value);
}

void ElfInstrData::AddRelocated32(std::uint8_t kind, std::uint32_t target0, std::uint32_t target1,
                                  std::uint32_t value) {
    AddRelocation(kind, target0, target1, 4);
    Add32(value);
}

// Holds plain pointers into the storage, so nothing may be added to the data while an iterator is
// in use.
ElfInstrData::Iter::Iter(const ElfInstrData& data)
    : position_(data.Storage()), end_(data.Storage() + data.StorageSize()) {}

bool ElfInstrData::Iter::Next() {
    // A byte string is handed out as single elements of size 1 before the next tag is read.
    if (stringLeft_ != 0) {
        --stringLeft_;
        size_ = 1;
        value_ = *position_++;
        return true;
    }
    if (position_ >= end_)
        return false;
    const std::uint8_t tag = *position_++;
    if (tag == kTagBytes) {
        // A length cut off by the end of the data leaves nothing to read.
        const std::uint64_t length = TvDecodeUleb([this]() -> std::optional<std::uint8_t> {
                                         if (position_ >= end_)
                                             return std::nullopt;
                                         return *position_++;
                                     }).value_or(0);
        // The length is limited to what is left: a stated 10 with 4 bytes remaining yields 4. The
        // call below then delivers the first byte, or moves on to the next tag if the string is
        // empty.
        stringLeft_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, end_ - position_));
        return Next();
    }
    if (tag < kTag1 || tag > kTag8 || static_cast<std::size_t>(end_ - position_) < kTagSize[tag]) {
        GeInternalError("ElfInstrData::Iter - illegal tag");
        // Moving to the end makes later calls return false instead of reading on from the middle
        // of an element.
        position_ = end_;
        return false;
    }
    size_ = kTagSize[tag];
    value_ = 0;
    for (unsigned i = 0; i < size_; ++i)
        value_ |= static_cast<std::uint64_t>(*position_++) << (8 * i);
    return true;
}

// Space is not written, so an object that holds only space appends nothing.
void ElfInstrData::Write(std::vector<std::uint8_t>& buffer, bool littleEndian) const {
    Iter it(*this);
    while (it.Next()) {
        const std::uint32_t size = it.Size();
        if (size == 5 || size == 7 || size == 0 || size > 8) {
            GeInternalError("Illegal element size");
            return;
        }
        for (std::uint32_t i = 0; i < size; ++i) {
            // For 0x1234 the shifts are 0 and 8 in little-endian order, giving 34 12, and 8 and 0
            // in big-endian order, giving 12 34. Byte strings arrive in size 1 and so keep their
            // order either way.
            const std::uint32_t shift = 8 * (littleEndian ? i : size - 1 - i);
            buffer.push_back(static_cast<std::uint8_t>(it.Value() >> shift));
        }
    }
}

std::string ElfInstrData::ListString(bool littleEndian) const {
    std::vector<std::uint8_t> bytes;
    Write(bytes, littleEndian);

    // Appends a digit pair per byte, or ".." inside the relocations' ranges, taken in order.
    class Lister : public OgBuffer::Out {
    public:
        Lister(const std::vector<Relocation>& relocations, std::string& text) : relocations_(relocations), text_(text) {}
        void PutByte(std::uint8_t byte) override {
            static const char kDigits[] = "0123456789ABCDEF";
            // next_ only moves forward, which relies on ascending offsets. With a relocation at
            // offset 1 of size 2, the bytes AB CD EF 01 become "AB....01": index 3 reaches its
            // end, 1 + 2, and passes it.
            while (next_ < relocations_.size() && index_ >= relocations_[next_].offset + relocations_[next_].size)
                ++next_;
            const bool relocated = next_ < relocations_.size() && index_ >= relocations_[next_].offset;
            text_ += relocated ? '.' : kDigits[byte >> 4];
            text_ += relocated ? '.' : kDigits[byte & 15];
            ++index_;
        }

    private:
        const std::vector<Relocation>& relocations_;
        std::string& text_;
        std::size_t next_ = 0;
        std::uint32_t index_ = 0;
    };

    std::string text;
    text.reserve(2 * bytes.size());
    Lister lister(relocations_, text);
    OgWrite(bytes, lister);
    return text;
}
