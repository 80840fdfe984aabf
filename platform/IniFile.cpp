/*
 * Holds an ini file as a list of classified lines; lookups and edits are searches through that
 * list. Load passes the bytes to Parse, which has Classify mark each line as header, entry or
 * neither, and Text joins the raw lines again for Save. FindSection gives the index of a header,
 * SectionEnd bounds its lines and FindKey searches between them. These indexes hold only until
 * lines_ changes, so the editing methods look them up afresh. Entries above the first header are
 * written back but belong to no section, so lookups do not reach them.
 */
#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/TextCompare.h"

namespace platform {

namespace {

std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::string_view();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Removes one matching pair only; the size test keeps a value that is a single quote character
// from counting as both ends.
std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

// A section name ends at the first ']' and text after it is kept but ignored: " [ Display ] x" is
// a header named "Display". A '[' line without ']' is neither header nor entry, even if it
// contains '='.
IniFile::Line IniFile::Classify(std::string text)
{
    Line line;
    const std::string_view trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.front() == '[') {
        const size_t close = trimmed.find(']');
        if (close != std::string_view::npos) {
            line.header = true;
            line.section = Trim(trimmed.substr(1, close - 1));
        }
    } else if (!trimmed.empty() && trimmed.front() != ';') {
        const size_t eq = trimmed.find('=');
        if (eq != std::string_view::npos) {
            line.entry = true;
            line.key = Trim(trimmed.substr(0, eq));
        }
    }
    // Moved last, because trimmed is a view into text.
    line.text = std::move(text);
    return line;
}

bool IniFile::Load()
{
    std::string bytes;
    if (!ReadWholeFile(ToPosixPath(path_), bytes)) {
        // The old lines are dropped, so a Save after a failed Load writes just what was set since.
        lines_.clear();
        return false;
    }
    Parse(bytes);
    return true;
}

// "a\r\n\nb" gives the lines "a", "" and "b"; a final line break adds no empty line. The '\r' is
// dropped here and Text ends each line with '\n', so a file with CRLF breaks is saved with LF.
void IniFile::Parse(std::string_view text)
{
    lines_.clear();
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines_.push_back(Classify(std::string(line)));
    }
}

std::string IniFile::Text() const
{
    std::string out;
    for (const Line& line : lines_) {
        out += line.text;
        out += '\n';
    }
    return out;
}

bool IniFile::Save() const
{
    return WriteFileAtomically(ToPosixPath(path_), Text());
}

size_t IniFile::FindSection(std::string_view section) const
{
    const std::string_view name = Trim(section);
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].header && EqualsNoCase(lines_[i].section, name))
            return i;
    }
    return std::string::npos;
}

size_t IniFile::SectionEnd(size_t at) const
{
    size_t i = at + 1;
    while (i < lines_.size() && !lines_[i].header)
        ++i;
    return i;
}

// Stops at the next header, so keys in a later section of the same name are not found.
size_t IniFile::FindKey(size_t header, std::string_view key) const
{
    const std::string_view name = Trim(key);
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        if (lines_[i].entry && EqualsNoCase(lines_[i].key, name))
            return i;
    }
    return std::string::npos;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const
{
    const size_t header = FindSection(section);
    if (header == std::string::npos)
        return std::nullopt;
    const size_t at = FindKey(header, key);
    if (at == std::string::npos)
        return std::nullopt;
    // The first '=' splits the line, and outer blanks are trimmed before the quotes go: Path =
    // "a=b " reads as a=b with the blank inside the quotes kept.
    const std::string& text = lines_[at].text;
    return std::string(Unquote(Trim(std::string_view(text).substr(text.find('=') + 1))));
}

// Reading stops at the first character that is no digit: "-12 ms" gives -12 and "0x1F" gives 0.
long long IniFile::GetInt(std::string_view section, std::string_view key, long long fallback) const
{
    const std::optional<std::string> value = Get(section, key);
    if (!value)
        return fallback;
    std::string_view text(*value);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    unsigned long long number = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            break;
        number = number * 10 + static_cast<unsigned>(ch - '0');
    }
    return negative ? -static_cast<long long>(number) : static_cast<long long>(number);
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value)
{
    // A key may not begin with '[' or ';' because Classify would then take the written line for a
    // header or a comment, and a '=' in it would move the split between key and value.
    const std::string_view name = Trim(key);
    if (name.empty() || name.find_first_of("=\r\n") != std::string_view::npos || name.front() == '[' ||
        name.front() == ';' || section.find_first_of("]\r\n") != std::string_view::npos ||
        value.find_first_of("\r\n") != std::string_view::npos)
        return false;
    const std::string entry = std::string(name) + "=" + std::string(value);
    const size_t header = FindSection(section);
    if (header == std::string::npos) {
        lines_.push_back(Classify("[" + std::string(Trim(section)) + "]"));
        lines_.push_back(Classify(entry));
        return true;
    }
    // Only the key survives from an old line: "Key = old" becomes "Key=new".
    const size_t at = FindKey(header, key);
    if (at != std::string::npos) {
        // Keep the key as the file spells it.
        lines_[at] = Classify(lines_[at].key + "=" + std::string(value));
        return true;
    }
    // After the section's last non-blank line, so that blank lines before the next section stay.
    size_t insert = header + 1;
    // With the header at 0, an entry at 1, a blank line at 2 and the next header at 3, insert ends
    // as 2. Comment lines are not blank, so a new entry goes after them too.
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        if (!Trim(lines_[i].text).empty())
            insert = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert), Classify(entry));
    return true;
}

// Removes the first match only; a later duplicate of the key in this section then becomes the one
// Get finds.
bool IniFile::DeleteKey(std::string_view section, std::string_view key)
{
    const size_t header = FindSection(section);
    if (header == std::string::npos)
        return false;
    const size_t at = FindKey(header, key);
    if (at == std::string::npos)
        return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

bool IniFile::DeleteSection(std::string_view section)
{
    const size_t header = FindSection(section);
    if (header == std::string::npos)
        return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    return true;
}

// Repeated names are listed once, in the spelling of the first, which is also the one FindSection
// reaches.
std::vector<std::string> IniFile::SectionNames() const
{
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (!line.header)
            continue;
        bool seen = false;
        for (const std::string& name : names)
            seen = seen || EqualsNoCase(name, line.section);
        if (!seen)
            names.push_back(line.section);
    }
    return names;
}

// A missing section and one without entries both give an empty list.
std::vector<std::string> IniFile::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    const size_t header = FindSection(section);
    if (header == std::string::npos)
        return names;
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        if (!lines_[i].entry)
            continue;
        bool seen = false;
        for (const std::string& name : names)
            seen = seen || EqualsNoCase(name, lines_[i].key);
        if (!seen)
            names.push_back(lines_[i].key);
    }
    return names;
}

}  // namespace platform
