/*
 * Turns the layout texts into lists of numbers once, when a Walker is built, and then moves a
 * position through a byte buffer by following those lists. TagsOf expands each row's tag ranges
 * and Parse flattens its layout, with kind 1 as the end mark of every list. SkipBody looks up the
 * list for a tag, and the private Skip interprets it, calling itself for counted lists and
 * sub-records. The reading calls share one position, so the caller must read the tag byte before
 * calling SkipBody. A false or empty result means that the bytes do not fit, while an exception
 * means that a table or layout text is malformed.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The object format's record layouts as lists of field kinds, and a walker that steps over
// records by them. The tests check every record the writer makes (and every record the assembler
// makes) against these tables, which are transcribed as the format defines them and share no code
// with the writer.
namespace tavroschema {

using Bytes = std::vector<std::uint8_t>;

// Layout text: kinds separated by blanks; the counted kinds 19-23 take two nested lists in
// brackets, "19[][3]" is a byte count followed by that many characters.
struct TagLayout {
    const char* tags;    // "0-1", "6, 8", ...
    // Empty text stands for a record that is only its tag byte; it parses to the single end mark,
    // so the tag is still known and its body takes no bytes.
    const char* layout;
};

// The table is built on the first call and shared afterwards. Row order is free, but a tag may
// stand in one row only, because the Walker constructor throws on a second one. As an example, tag
// 2 with the name "ab" has a body of 5 bytes: one for kind 12, one for kind 8, the count 2 and two
// characters.
inline const std::vector<TagLayout>& RecordLayouts() {
    static const std::vector<TagLayout> table = {
        {"0-1", "12 12 12 12 12 12 19[][3]"},
        {"2-4", "12 8 19[][3]"},
        {"5", "8 19[][3] 19[][12]"},
        {"6, 8", "9 10 19[][3] 19[][12]"},
        {"7, 9", "8 10 19[][3] 19[][12]"},
        {"10-21, 60, 73, 90-92, 99-108, 111-112, 130-144, 146-152, 154-156, 158, 164, 169-171", ""},
        {"22, 24-26, 28-29, 79", "8 8"},
        {"23, 27", "15 8"},
        {"30", "8 19[][12] 12"},
        {"31", "15 19[][12] 12"},
        {"32, 34-36, 38-39, 42, 44-46, 48-49", "8 9"},
        {"33, 37, 43, 47", "15 9"},
        {"40, 123-124", "8"},
        {"41", "15"},
        {"50, 52-53", "8 10"},
        {"51", "15 10"},
        {"54, 82, 222", "12"},
        {"55, 63, 83", "13"},
        {"56", "14"},
        {"57, 182", "19[][12]"},
        {"58, 160", "9 6"},
        {"59, 159, 161-162", "8 6"},
        {"61", "9 6 13"},
        {"62", "8 10 13"},
        {"70", "20[19[][3]][20[][3]]"},
        {"71", "9 9 9 9 8"},
        {"72", "20[][8 9 10 19[][3] 9]"},
        {"74", "16 18"},
        {"75", "12 16 12 19[][3]"},
        {"76", "8 16 10 19[][3] 16 19[][12]"},
        {"77", "8 8 8"},
        {"78", "19[][3] 20[][3]"},
        {"80", "19[][3] 9 9 9 9 20[][8 9 10 19[][3] 9]"},
        {"81", "12 6"},
        {"84", "13 19[][3]"},
        {"93-96", "16 10"},
        {"97-98, 116, 163", "6"},
        {"109-110, 113-114, 153, 196, 208", "10"},
        {"115, 145", "6 6"},
        {"120", "8 5 19[][3] 9 9 9 9 9 9 9 9 8 19[][8]"},
        {"121", "19[][3] 9 9 9 9 8 19[][8]"},
        {"122", "8 5 8"},
        {"157, 187", "19[][3]"},
        {"165", "8 8 8 8 8 8"},
        {"166", "8 16 10 19[][3] 16 20[][17 10 8 17 10] 8"},
        {"167", "19[][3] 9 9 9 9 20[][8 9 10 19[][3] 9 20[][17 10 8 17 10]]"},
        {"168", "20[][8 9 10 19[][3] 9 20[][17 10 8 17 10]]"},
        {"172", "9 5 8"},
        {"173-175, 186, 191", "9"},
        {"176", "9 9 9 14 19[][10] 19[][10]"},
        {"177", "9 14"},
        {"178", "9 9 9 9 9 9 9 9"},
        {"179", "9 9 9 9"},
        {"180", "20[][9 9 9 19[][10] 19[][12]]"},
        {"181", "9 9 21[][9 9 21[][9 9]]"},
        {"185", "9 20[][3] 8 8 8 8 8 8"},
        {"189", "8 8 8 19[][8 8]"},
        {"190", "10 9"},
        {"192", "10 20[][8 10 19[][3] 23[][10 10]]"},
        {"193", "8 8 8 8 8"},
        {"194", "9 6 8 8"},
        {"195", "9 10 19[][12]"},
        {"197", "16 8 6 19[][3]"},
        {"198", "9 8 8 8 10 19[][3]"},
        {"199", "16 6"},
        {"200", "16 6 13"},
        {"201", "10 21[][3] 21[][3]"},
        {"202", "16 10 9"},
        {"203", "9 9 9"},
        {"204", "9 6 9 16"},
        {"205", "10 18"},
        {"206", "10 8 17 10 10 16 20[][17 10 8 17 10] 8"},
        {"207", "9 10 9 10 9"},
        {"211", "9 8 8 19[][3]"},
        {"212-217, 220", "22[][3]"},
        {"209", "11 22[][3]"},
        {"210", "11"},
        {"223", "12 12 12 12 12 12 12 19[][3]"},
    };
    return table;
}

// Layout of what follows the selector byte of kind 18. The same selector can mean different things
// under different tags, so both numbers form the key.
struct SubLayout {
    int tag;
    int subTag;
    const char* layout;
};

// Covers tags 74 and 205, the two record layouts that contain kind 18. With two-byte index
// numbers, a record 74 of sub-tag 15 has a body of 5 bytes: the index, the selector 15 and one
// more index.
inline const std::vector<SubLayout>& SubLayouts() {
    static const std::vector<SubLayout> table = {
        {74, 15, "16"}, {74, 16, "16 10 9"}, {74, 17, "19[][3] 10 20[][10 19[][3] 16]"},
        {74, 18, "19[][3] 10 20[][19[][3] 16]"}, {74, 19, "8 8 16"}, {74, 20, "16 12 19[][16]"},
        {74, 21, "12 16"}, {74, 23, "16"}, {74, 24, "16"}, {74, 25, "16"}, {74, 26, "16"}, {74, 27, "16"},
        {74, 28, "16"}, {74, 29, "16"}, {74, 30, "16"}, {74, 31, "16"}, {74, 32, "16"}, {74, 33, "16"},
        {74, 34, "16"}, {74, 35, "16 12 10 19[][16]"}, {74, 36, "14 16"}, {74, 37, "16"}, {74, 38, "16"},
        {74, 39, "16"}, {74, 40, "16"}, {74, 41, "16 10 10"}, {74, 42, "8 16 10 19[][12]"},
        {74, 43, "8 16 10 19[][12]"}, {74, 44, "16 19[][3] 21[][19[][3] 6]"}, {74, 49, "16 10"},
        {74, 50, "16 16 16"}, {74, 51, "16 10 21[][10 6]"}, {74, 52, "10 10 10 21[][10 10 16 10]"},
        {74, 53, "16"},
        {205, 1, "21[][3] 10"}, {205, 2, "10 16"}, {205, 3, "10 10"}, {205, 4, "10 10 10 10 10 21[][8 9 10]"},
        {205, 5, "10"}, {205, 6, "10 10 21[][16] 21[][10 10]"}, {205, 7, "21[][8 10 10]"},
    };
    return table;
}

// Kinds of a layout text, each nested list closed by kind 1, the whole list closed by kind 1.
inline void ParseList(const std::string& text, std::size_t& at, char close, std::vector<int>& out) {
    // The loop stops on the closing character without consuming it; the caller steps over it. The
    // top level passes a NUL as closer, which the layout texts do not contain, so it runs to the
    // end of the text.
    while (at < text.size() && text[at] != close) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        // Anything but a digit or a blank lands here, including a stray bracket, so a typing error
        // in a table cannot pass unnoticed or loop forever.
        if (end == at)
            throw std::logic_error("bad layout text: " + text);
        const int kind = std::stoi(text.substr(at, end - at));
        out.push_back(kind);
        at = end;
        // The two lists must follow the number directly, with no blank before either bracket.
        // Their kinds go into the same flat output: "8 19[][3]" becomes 8, 19, 1, 3, 1, 1, where
        // the first 1 ends the empty list, the second ends the list with 3, and the last ends the
        // whole text.
        if (kind >= 19 && kind <= 23) {
            for (int list = 0; list < 2; ++list) {
                if (at >= text.size() || text[at] != '[')
                    throw std::logic_error("counted kind without lists: " + text);
                ++at;
                ParseList(text, at, ']', out);
                ++at;
            }
        }
    }
    out.push_back(1);
}

inline std::vector<int> Parse(const std::string& text) {
    std::vector<int> out;
    std::size_t at = 0;
    ParseList(text, at, '\0', out);
    return out;
}

// Expands a row's tag text: "6, 8" gives 6 and 8, and "2-4" gives 2, 3 and 4. Both ends of a range
// are included.
inline std::vector<int> TagsOf(const std::string& text) {
    std::vector<int> tags;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const std::size_t dash = item.find('-');
        // The item after a comma starts with a blank, which stoi skips. Without a dash, substr
        // takes the whole item and the range has one tag.
        const int first = std::stoi(item.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
        for (int tag = first; tag <= last; ++tag)
            tags.push_back(tag);
    }
    return tags;
}

// Steps over records by their layouts. Index numbers (kinds 16 and 23) are LEB128 numbers in
// version 10 files and two bytes otherwise; kind 15 is two bytes.
class Walker {
public:
    // Parses both tables in full, so a malformed layout text shows up at construction and not when
    // a record happens to use it. The bytes are kept by reference and must outlive the walker.
    Walker(const Bytes& bytes, bool leb) : bytes_(bytes), leb_(leb) {
        for (const TagLayout& row : RecordLayouts()) {
            for (int tag : TagsOf(row.tags)) {
                // emplace leaves an existing entry alone and reports it, which is how a tag listed
                // in two rows is found.
                if (!layouts_.emplace(tag, Parse(row.layout)).second)
                    throw std::logic_error("duplicate tag " + std::to_string(tag));
            }
        }
        for (const SubLayout& row : SubLayouts())
            subLayouts_[{row.tag, row.subTag}] = Parse(row.layout);
    }

    std::size_t Position() const { return at_; }
    // Sets the position without a range check; a position past the end makes the next read fail.
    // WalkExecutable uses it to jump over the bytes of a 0xBE record.
    void Seek(std::size_t at) { at_ = at; }
    bool Known(int tag) const { return layouts_.count(tag) != 0; }

    // Steps over the body of a record of `tag` (the tag already read) by the tag's layout;
    // false when the layout is unknown or the bytes end inside the record.
    bool SkipBody(int tag) {
        const auto found = layouts_.find(tag);
        if (found == layouts_.end())
            return false;
        // Index into the flat kind list, separate from the position in the bytes. After a failure
        // the byte position stays where reading stopped, possibly inside the record.
        std::size_t kind = 0;
        return Skip(tag, found->second, kind);
    }
    // Steps over `layout` given as text.
    bool SkipText(const std::string& layout) {
        const std::vector<int> kinds = Parse(layout);
        std::size_t kind = 0;
        // The tag -1 has no sub-layouts, so a text containing kind 18 makes this return false.
        return Skip(-1, kinds, kind);
    }
    // Reads a number with the high byte first: the bytes 01 02 give 258. The length is checked
    // before anything is read, so a failed call leaves the position unchanged.
    std::optional<std::uint64_t> Fixed(unsigned width) {
        if (at_ + width > bytes_.size())
            return std::nullopt;
        std::uint64_t value = 0;
        for (unsigned i = 0; i < width; ++i)
            value = (value << 8) | bytes_[at_++];
        return value;
    }

    // Reads seven bits per byte, lowest group first, until a byte without the top bit: E5 8E 26
    // gives 101 + 14 * 128 + 38 * 16384 = 624485. Unlike Fixed, a failed call has already consumed
    // the bytes up to the end.
    std::optional<std::uint64_t> Leb() {
        std::uint64_t value = 0;
        for (unsigned shift = 0;; shift += 7) {
            if (at_ >= bytes_.size())
                return std::nullopt;
            const std::uint8_t byte = bytes_[at_++];
            // Shifting a 64-bit value by 64 or more is undefined, so bytes beyond that are
            // consumed but add nothing to the value.
            if (shift < 64)
                value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
    }
private:
    std::optional<std::uint64_t> Index() { return leb_ ? Leb() : Fixed(2); }

    // Passes over a list without reading (for a count of 0).
    static void PassOver(const std::vector<int>& kinds, std::size_t& kind) {
        for (;;) {
            const int k = kinds.at(kind++);
            if (k == 1)
                return;
            if (k >= 19 && k <= 23) {
                PassOver(kinds, kind);
                PassOver(kinds, kind);
            }
        }
    }

    // Follows one list up to its end mark and leaves `kind` behind it. Because `kind` is a
    // reference, a nested call tells its caller where the next list starts.
    bool Skip(int tag, const std::vector<int>& kinds, std::size_t& kind) {
        for (;;) {
            const int k = kinds.at(kind++);
            std::optional<std::uint64_t> value;
            switch (k) {
                case 1:
                    return true;
                case 3: case 4: case 8: case 12: value = Fixed(1); break;
                case 5: case 9: case 13: case 15: value = Fixed(2); break;
                case 6: case 10: case 14: value = Fixed(4); break;
                case 7: case 11: value = Leb(); break;
                case 16: value = Index(); break;
                case 17: value = Fixed(2); break;
                // The byte read here selects the sub-layout. That layout is a list of its own, so
                // it gets a fresh index while `kind` stays in the outer list. An unknown selector
                // fails, since the length of the rest cannot be known.
                case 18: {
                    value = Fixed(1);
                    if (!value)
                        return false;
                    const auto sub = subLayouts_.find({tag, static_cast<int>(*value)});
                    if (sub == subLayouts_.end())
                        return false;
                    std::size_t subKind = 0;
                    if (!Skip(tag, sub->second, subKind))
                        return false;
                    break;
                }
                case 19: case 20: case 21: case 22: case 23: {
                    std::optional<std::uint64_t> count;
                    if (k == 19) count = Fixed(1);
                    if (k == 20) count = Fixed(2);
                    if (k == 21) count = Fixed(4);
                    if (k == 22) count = Leb();
                    if (k == 23) count = Index();
                    // The first list is followed once, straight after the count; the second is
                    // followed once per counted item. In "20[19[][3]][20[][3]]" that is a two-byte
                    // count, one string, then as many longer strings as the count says.
                    if (!count || !Skip(tag, kinds, kind))
                        return false;
                    const std::size_t second = kind;
                    // With no items, no call would move `kind` past the second list, and its kinds
                    // would then be read as fields of the outer list.
                    if (*count == 0) {
                        PassOver(kinds, kind);
                    } else {
                        for (std::uint64_t i = 0; i < *count; ++i) {
                            // Every item starts again at the head of the second list; after the
                            // last one, `kind` stands behind that list's end mark.
                            kind = second;
                            if (!Skip(tag, kinds, kind))
                                return false;
                        }
                    }
                    // The nested calls have done the reading; a value is set only so that the
                    // check below the switch does not report a failure.
                    value = 0;
                    break;
                }
                default:
                    // A number with no meaning here is an error in the layout, not in the bytes,
                    // so it throws instead of returning false.
                    throw std::logic_error("bad field kind " + std::to_string(k));
            }
            if (!value)
                return false;
        }
    }

    const Bytes& bytes_;
    // Affects kinds 16 and 23 only; kinds 7, 11 and 22 are LEB128 numbers in either setting.
    bool leb_;
    std::size_t at_ = 0;
    std::map<int, std::vector<int>> layouts_;
    std::map<std::pair<int, int>, std::vector<int>> subLayouts_;
};

}  // namespace tavroschema
