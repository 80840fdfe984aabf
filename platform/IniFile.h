#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Reads and writes ini files by the private-profile rules the system's settings and device
// description files rely on:
// - "[name]" opens a section; "key=value" gives an entry; section and key names are trimmed
//   and compare without case; the first section and the first key of a name count;
// - a value is trimmed of blanks and tabs, and one pair of enclosing double or single quotes
//   is removed;
// - comments (";" lines), blank lines and lines the class does not understand are kept, in
//   place, when the file is written back.
// The file is read by Load and written by Save (atomically); edits in between stay in memory.
class IniFile {
public:
    // An empty file bound to a path (POSIX or stored form).
    explicit IniFile(std::string path);

    // Reads the file; false when it cannot be read (the content is then empty).
    bool Load();
    // Writes the file; false when it cannot be written (the old file then stays as it was).
    bool Save() const;

    // Parses text instead of a file (the path stays the file's).
    void Parse(std::string_view text);
    // The text that Save writes.
    std::string Text() const;

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // A value read as an integer the way the private-profile integer reader does: an optional
    // sign and the decimal digits at its start; a value without digits reads as 0; a missing
    // key gives `fallback`.
    long long GetInt(std::string_view section, std::string_view key, long long fallback) const;

    // Sets a value: an existing entry is rewritten in place, a new one goes after the last
    // entry of its section, a new section at the end of the file. Refused (false, nothing
    // changed) when a name or the value would not read back as one entry: a line break in any
    // of them, an empty key, '=' in the key or ']' in the section name, a key starting with
    // '[' or ';'.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes one entry; false when there was none.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Removes a section with all its lines up to the next section; false when there was none.
    bool DeleteSection(std::string_view section);

    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;

    const std::string& Path() const { return path_; }

private:
    struct Line {
        std::string text;     // the line as read or written, without its line break
        std::string section;  // for a section header: the trimmed name
        std::string key;      // for an entry: the trimmed key
        bool header = false;
        bool entry = false;
    };

    static Line Classify(std::string text);
    // Index of the first header of that name, or npos.
    size_t FindSection(std::string_view section) const;
    // End of the section starting at header `at`: the index of the next header or the size.
    size_t SectionEnd(size_t at) const;
    size_t FindKey(size_t header, std::string_view key) const;

    std::string path_;
    std::vector<Line> lines_;
};

}  // namespace platform
