/*
 * Reads special function register definitions and their groups from a text device description,
 * then reads and writes register values through a caller-supplied memory interface. The small
 * parsing helpers each consume text from the front of a string view, so a line is parsed by
 * passing one shrinking view from step to step. Finished items are owned by one list and indexed
 * by a running counter, which doubles as the address in the register zone. Each load opens the
 * file afresh and scans for its own section, so registers and groups can be loaded independently.
 * Parsing failures are reported by a false return, not by exceptions.
 */
#include "debugger/procdesc/DbuStandardSfrLoader.h"

#include <bit>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace {

void SkipBlanks(std::string_view& s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
}

// Takes the view by value, so the caller's position stays put. A line holding only a comment,
// started by // or ;, counts as blank.
bool IsBlank(std::string_view s) {
    SkipBlanks(s);
    return s.empty() || s.starts_with("//") || s.starts_with(";");
}

// Matches a plain prefix without looking at what follows. On a mismatch leading blanks are still
// dropped but nothing else is, so callers can try one keyword after another.
bool Token(std::string_view& s, std::string_view token) {
    SkipBlanks(s);
    if (!s.starts_with(token)) return false;
    s.remove_prefix(token.size());
    return true;
}

bool Quoted(std::string_view& s, std::string& out) {
    SkipBlanks(s);
    if (s.empty() || s.front() != '"') return false;
    // The search starts after the opening quote, so end - 1 is the length of the text inside: for
    // "P0" end is 3 and the length 2. There is no escape for a quote within the text.
    const auto end = s.find('"', 1);
    if (end == std::string_view::npos || end - 1 > DbuStandardSfrLoader::kMaxNameLength) return false;
    out.assign(s.substr(1, end - 1));
    s.remove_prefix(end + 1);
    return true;
}

bool Number(std::string_view& s, int base, std::uint64_t& value) {
    SkipBlanks(s);
    // strtoull needs a terminated string, which a view does not promise, so a bounded copy is
    // parsed instead.
    const std::string text(s.substr(0, 40));
    // strtoull would accept a minus sign and wrap the result to a huge unsigned value, so signs
    // are refused first.
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, base);
    const auto used = static_cast<std::size_t>(end - text.c_str());
    if (used == 0) return false;
    s.remove_prefix(used);
    return true;
}

// Lines of a device description file, bounded in length.
class Lines {
public:
    explicit Lines(const std::string& path) : in_(path, std::ios::binary) {}
    bool Open() const { return static_cast<bool>(in_); }
    // False at the end of the file; `tooLong` is set for a line beyond the bound.
    bool Next(std::string& line, bool& tooLong) {
        tooLong = false;
        if (!std::getline(in_, line)) return false;
        // The stream is binary, so the carriage return of a CRLF line ending has to be removed
        // here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // An overlong line has already been consumed and still returns true. SkipToSection passes
        // over such lines, while the loaders reject the file.
        tooLong = line.size() > DbuStandardSfrLoader::kMaxLineLength;
        return true;
    }
    bool SkipToSection(std::string_view section) {
        std::string line;
        bool tooLong = false;
        while (Next(line, tooLong))
            if (!tooLong && std::string_view(line).starts_with(section)) return true;
        return false;
    }

private:
    std::ifstream in_;
};

}  // namespace

std::uint16_t DbuStandardSfrLoader::Item::BitCount() const {
    return hasMask_ ? static_cast<std::uint16_t>(std::popcount(mask_)) : bits_;
}

void DbuStandardSfrLoader::Item::SetSizeInUnits(std::uint16_t units, std::uint16_t unitBits) {
    units_ = units;
    // A unit width of 0 falls back to 8 bits; 2 units of 16 bits give 32.
    bits_ = static_cast<std::uint16_t>(units * (unitBits ? unitBits : 8));
}

void DbuStandardSfrLoader::Item::SetSizeInBits(std::uint16_t bits, std::uint16_t unitBits) {
    bits_ = bits;
    const std::uint16_t per = unitBits ? unitBits : 8;
    // Rounds up to whole units: 9 bits in 8-bit units give 8 / 8 + 1 = 2. Zero is handled apart
    // because bits - 1 would be negative.
    units_ = bits ? static_cast<std::uint16_t>((bits - 1) / per + 1) : 0;
}

void DbuStandardSfrLoader::Item::Reset() {
    hasMask_ = false;
    mask_ = 0;
    readOnly_ = writeOnly_ = false;
    display_.clear();
    base_ = 16;
    type_ = 0;
    reserved_ = 0xffff;
    shown_ = true;
}

// Parses a list in which each attribute is preceded by a comma. A continuation line must hold at
// least one comma, while a definition line may end without attributes. A trailing comma is
// accepted, and a repeated attribute overwrites the earlier value.
bool DbuStandardSfrLoader::ParseAttributes(std::string_view& s, Item& item, bool continuation) {
    bool first = true;
    for (;;) {
        if (IsBlank(s)) return !(continuation && first);
        if (!Token(s, ",")) return false;
        first = false;
        if (IsBlank(s)) return true;
        if (Token(s, "readOnly")) {
            item.SetReadOnly(true);
        } else if (Token(s, "writeOnly")) {
            item.SetWriteOnly(true);
        } else if (Token(s, "display")) {
            std::string text;
            if (!Token(s, "=") || !Quoted(s, text)) return false;
            item.SetDisplayText(text);
        } else if (Token(s, "base")) {
            std::uint64_t base = 0;
            if (!Token(s, "=") || !Number(s, 10, base) || base > 0xffff) return false;
            item.SetDisplayBase(static_cast<std::uint16_t>(base));
        } else if (Token(s, "bitMask")) {
            std::uint64_t mask = 0;
            if (!Token(s, "=") || !Number(s, 16, mask)) return false;
            item.SetBitMask(mask);
            item.SetHasBitMask(true);
        } else if (Token(s, "bitRange")) {
            std::uint64_t lo = 0, hi = 0;
            if (!Token(s, "=") || !Number(s, 10, lo)) return false;
            hi = lo;
            if (Token(s, "-") && !Number(s, 10, hi)) return false;
            if (lo > 63 || hi > 63 || hi < lo) return false;
            // Shifting a 64-bit value by 64 is undefined, so a range ending at bit 63 gets the
            // full mask directly. For 4-7, upper is 0xff and subtracting 0xf leaves 0xf0.
            const std::uint64_t upper = hi == 63 ? ~0ull : (1ull << (hi + 1)) - 1;
            item.SetBitMask(upper - ((1ull << lo) - 1));
            item.SetHasBitMask(true);
        } else {
            return true;  // a word this loader does not know ends the definition
        }
    }
}

bool DbuStandardSfrLoader::ParseDefinition(const std::string& line, Item& item, std::uint16_t& unitBits) {
    std::string_view s = line;
    std::string name, zoneName;
    std::uint64_t address = 0, units = 0;
    if (!Token(s, "sfr") || !Token(s, "=") || !Quoted(s, name) || !Token(s, ",") || !Quoted(s, zoneName) ||
        !Token(s, ",") || !Number(s, 16, address) || !Token(s, ",") || !Number(s, 10, units) || units > 8)
        return false;
    std::uint32_t zone = 0;
    // The zone lookup supplies both the zone number and its unit width, which the size calculation
    // below depends on.
    if (!zones_ || !zones_(zoneName, zone, unitBits)) return false;
    item.Reset();
    item.SetName(name);
    item.SetMemoryLocation(DkLocationRecord{zone, 0, address});
    item.SetSizeInUnits(static_cast<std::uint16_t>(units), unitBits);
    return ParseAttributes(s, item, false);
}

bool DbuStandardSfrLoader::LoadSfrs(const std::string& path) {
    Lines lines(path);
    if (!lines.Open() || !lines.SkipToSection("[Sfr]")) return false;
    std::unique_ptr<Item> pending;
    std::uint16_t unitBits = 8;
    std::string line;
    bool tooLong = false;
    while (lines.Next(line, tooLong)) {
        if (tooLong) return false;
        if (IsBlank(line)) continue;
        std::string_view s = line;
        SkipBlanks(s);
        if (s.starts_with("[")) break;
        // A register stays pending until the next definition or the end of the section, since
        // continuation lines may still add attributes. With nothing pending, any other line also
        // goes to ParseDefinition, which rejects it.
        if (s.starts_with("sfr") || !pending) {
            if (pending && !AddItem(std::move(pending))) return false;
            pending = NewItem();
            if (!ParseDefinition(line, *pending, unitBits)) return false;
        } else if (!ParseAttributes(s, *pending, true)) {
            return false;
        }
    }
    return !pending || AddItem(std::move(pending));
}

bool DbuStandardSfrLoader::LoadGroups(const std::string& path) {
    Lines lines(path);
    if (!lines.Open() || !lines.SkipToSection("[SfrGroupInfo]")) return false;
    std::string line;
    bool tooLong = false;
    while (lines.Next(line, tooLong)) {
        if (tooLong) return false;
        if (IsBlank(line)) continue;
        std::string_view s = line;
        SkipBlanks(s);
        if (s.starts_with("[")) return true;
        std::string group, member;
        if (!Token(s, "group") || !Token(s, "=") || !Quoted(s, group)) return false;
        while (!IsBlank(s)) {
            // The result is ignored, so the comma before a member is optional. A group line
            // without members passes but creates no group.
            Token(s, ",");
            if (!Quoted(s, member) || !AddGroupMember(group, member)) return false;
        }
    }
    return true;
}

bool DbuStandardSfrLoader::AddItem(std::unique_ptr<Item> item) {
    if (items_.size() >= kMaxItems) return false;
    // Type code 0, as left by Reset, means unset, and the callback then picks one from the size.
    if (item->TypeCode() == 0 && types_) item->SetTypeCode(types_(item->SizeInBits()));
    item->SetRegisterLocation(DkLocationRecord{registerZone_, 0, counter_});
    // The index holds a plain pointer that stays valid when the list grows, because the list moves
    // only the owning pointers and not the items.
    byIndex_[counter_] = item.get();
    items_.push_back(std::move(item));
    ++counter_;
    return true;
}

bool DbuStandardSfrLoader::AddGroupMember(const std::string& group, const std::string& member) {
    // This limit counts members across all groups together. Members are stored by name without a
    // lookup among the items, and duplicates are kept.
    if (members_ >= kMaxMembers) return false;
    for (auto& [name, members] : groups_) {
        if (name != group) continue;
        members.push_back(member);
        ++members_;
        return true;
    }
    if (groups_.size() >= kMaxGroups) return false;
    groups_.emplace_back(group, std::vector<std::string>{member});
    ++members_;
    return true;
}

const DbuStandardSfrLoader::Item* DbuStandardSfrLoader::ItemByRegisterLocation(const DkLocationRecord& location) const {
    if (location.zone != registerZone_) return nullptr;
    auto it = byIndex_.find(location.address);
    return it == byIndex_.end() ? nullptr : it->second;
}

std::int32_t DbuStandardSfrLoader::ReadValue(const Item& item, Memory& memory, std::uint64_t& value) {
    std::uint64_t raw = 0;
    const std::int32_t status = memory.Read(item.MemoryLocation(), item.SizeInBits(), raw);
    if (status != 0) return status;
    if (!item.HasBitMask()) {
        value = raw;
        return 0;
    }
    value = 0;
    int out = 0;
    // Packs the masked bits together from bit 0 upwards, even when the mask has gaps: mask 0xf0
    // with raw 0xa5 gives 0xa, and mask 0x5 with raw 0x4 gives 2.
    for (int bit = 0; bit < 64; ++bit)
        if (item.BitMask() >> bit & 1) value |= (raw >> bit & 1) << out++;
    return 0;
}

std::int32_t DbuStandardSfrLoader::WriteValue(const Item& item, Memory& memory, std::uint64_t value) {
    std::uint64_t raw = value;
    if (item.HasBitMask()) {
        std::uint64_t spread = 0;
        int in = 0;
        // The reverse of the packing in ReadValue: low value bits go to the mask's set positions
        // in ascending order, and surplus value bits are dropped.
        for (int bit = 0; bit < 64; ++bit)
            if (item.BitMask() >> bit & 1) spread |= (value >> in++ & 1) << bit;
        std::uint64_t current = 0;
        const std::int32_t status = memory.Read(item.MemoryLocation(), item.SizeInBits(), current);
        if (status != 0) return status;
        // Bits outside the mask keep their current contents, hence the read first. Writing 3
        // through mask 0xf0 over 0xa5 stores 0x35.
        raw = (current & ~item.BitMask()) | spread;
    }
    // A failed write is reported as -1 whatever its status, whereas a failed read above passes its
    // own status on.
    return memory.Write(item.MemoryLocation(), item.SizeInBits(), raw) == 0 ? 0 : -1;
}
