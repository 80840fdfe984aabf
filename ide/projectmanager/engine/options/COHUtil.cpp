/*
 * Turns option texts into command line arguments and paths. The line, comma and extra-options
 * splitters append to the caller's argument list, and three of the behaviour classes are thin
 * wrappers that choose a splitter and its flag. pathBehavior instead takes a directory, ends it
 * with a backslash and resolves it against the project folder through MakeFullPath, which wraps
 * TryMakeFullPath and drops its success result. Nothing here keeps state between calls.
 */
#include <cctype>
#include "ide/projectmanager/engine/options/COHUtil.h"

#include <algorithm>
#include <boost/format.hpp>
#include <iterator>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "ide/projectmanager/engine/options/COHStrings.h"
#include "platform/Environment.h"

#include <optional>
#include <string_view>

namespace util {

namespace {

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(blanks);
    // A text of blanks alone has no first character to keep; without this return the substr below
    // would start at npos and throw.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The last character of a UTF-8 text is a backslash (a multibyte character never contains one).
bool EndsWithBackslash(const std::string& text) { return !text.empty() && text.back() == '\\'; }

}  // namespace

void AppendLinesAsArgs(const std::string& text, const COHSwitch& theSwitch, COHArgList& args, bool addBackslash)
{
    std::string rest = text;
    while (!rest.empty()) {
        size_t cr = rest.find('\r');
        std::string line = rest.substr(0, cr);
        // Skips the CR and the character after it, taken to be its LF: "a\r\nb" has its CR at 1,
        // so the rest starts at 3 with "b". A CR that is the last character ends the text, since
        // substr past the end would throw. An LF without a CR does not end a line.
        rest = cr == std::string::npos || cr + 2 > rest.size() ? std::string() : rest.substr(cr + 2);
        line = Trim(line);
        if (line.empty())
            continue;
        if (addBackslash && !EndsWithBackslash(line))
            line += '\\';
        theSwitch.AppendArgs(args, line);
    }
}

void AppendCommaItemsAsArgs(const std::string& text, const COHSwitch& theSwitch, COHArgList& args, bool compact)
{
    std::string joined;
    size_t at = 0;
    // The bound includes text.size() so that the empty item after a final comma is still a valid
    // substr; it is then dropped like other blank items. For "a, ,b" the compact form uses the
    // switch once with "a,b", the other form uses it twice.
    while (at <= text.size()) {
        size_t comma = text.find(',', at);
        std::string item = Trim(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (!item.empty()) {
            if (compact)
                joined += (joined.empty() ? "" : ",") + item;
            else
                theSwitch.AppendArgs(args, item);
        }
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    if (compact && !joined.empty())
        theSwitch.AppendArgs(args, joined);
}

bool CheckNumberRange(const std::string& text, long minimum, long maximum, std::string& message)
{
    // strtoul sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const char* start = text.c_str();
    char* end = nullptr;
    unsigned long value = std::strtoul(start, &end, 0);
    // The whole text must be used up: "12x" and an empty text both fail here.
    bool ok = end != start && *end == '\0' && errno == 0 && value <= 0xFFFFFFFFul;
    if (ok) {
        // The 32-bit pattern is reread as signed, so 0xFFFFFFFF counts as -1 and passes when the
        // range includes -1.
        int32_t signedValue = static_cast<int32_t>(static_cast<uint32_t>(value));
        ok = signedValue >= minimum && signedValue <= maximum;
    }
    if (!ok)
        message = (boost::format(COHString(kCohNumberRange)) % minimum % maximum).str();
    return ok;
}

bool OnToFlag(const std::string& text) { return text == "On"; }
// Keeps the low eight bits: "300" gives 44, and a text that does not start with a number gives 0.
unsigned char TextToUChar(const std::string& text) { return static_cast<unsigned char>(std::atoi(text.c_str())); }
// Decimal, unlike TextToULong: "0x10" gives 0 here and 16 there.
int TextToInt(const std::string& text) { return std::atoi(text.c_str()); }
unsigned long TextToULong(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 0); }

namespace {

bool IsWordChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// "$_NAME_$" at the start of a text: the name begins with a letter or an underscore and holds
// letters, digits and underscores; `length` is that of the whole reference.
bool EnvironmentReference(const std::string& text, std::string& name, size_t& length)
{
    if (text.compare(0, 2, "$_") != 0 || text.size() < 4)
        return false;
    size_t end = 2;
    while (end < text.size() && IsWordChar(text[end]))
        ++end;
    // The word run ends at the closing "$"; its last character is the closing underscore.
    if (end >= text.size() || text[end] != '$' || end < 4 || text[end - 1] != '_' ||
        std::isdigit(static_cast<unsigned char>(text[2])))
        return false;
    // For "$_HOME_$" the closing "$" is at 7, so the name is the 4 characters from position 2,
    // "HOME", and the whole reference is 8 long.
    name = text.substr(2, end - 3);
    length = end + 1;
    return true;
}

}  // namespace

bool TryMakeFullPath(const std::string& baseDir, const std::string& path, std::string& out)
{
    // The path as given is the result of each early return, including the false one; it is
    // overwritten at the end, once the joined path is complete.
    out = path;
    if (baseDir.empty())
        return true;
    // An environment reference $_NAME_$ at the start is replaced by the variable's value.
    std::string replaced;
    // Views either path or replaced, which is why replaced is declared outside the block that
    // fills it. An unset variable leaves the reference in the text as it stands.
    std::string_view text = path;
    std::string name;
    size_t length = 0;
    if (EnvironmentReference(path, name, length)) {
        if (std::optional<std::string> value = platform::GetEnvironmentValue(name)) {
            replaced = *value + path.substr(length);
            text = replaced;
        }
    }
    // Absolute: a drive, a network path, or (on this platform) a leading separator.
    if ((text.size() > 2 && text[1] == ':' && (text[2] == '\\' || text[2] == '/')) ||
        (!text.empty() && (text[0] == '\\' || text[0] == '/')))
        return true;
    // A folder variable anywhere in the text: each starts with "$", so only where a "$" stands is
    // compared.
    static constexpr std::string_view kDirectoryVariables[] = {
        "$ZT_DIR$",  "$WS_DIR$",  "$TOOLKIT_DIR$", "$PROJ_DIR$",   "$LIST_DIR$",
        "$OBJ_DIR$", "$EXE_DIR$", "$TARGET_DIR$",  "$FILE_BPATH$", "$FILE_DIR$"};
    for (size_t at = text.find('$'); at != std::string_view::npos; at = text.find('$', at + 1)) {
        const std::string_view from = text.substr(at);
        for (std::string_view variable : kDirectoryVariables) {
            if (from.starts_with(variable))
                return true;
        }
    }
    std::string base = baseDir;
    std::string_view rest = text;
    // Each step removes the last folder of the base. With base "C:\proj\app" and "..\src\a.c", cut
    // is 7, the base becomes "C:\proj" and "src\a.c" remains. Steps further inside the path are
    // left alone.
    while (rest.starts_with("..\\") || rest.starts_with("../")) {
        size_t end = base.find_last_not_of("\\/");
        size_t cut = end == std::string::npos ? std::string::npos : base.find_last_of("\\/", end);
        // A base already at its root, "C:\" or "/", has no folder left to give up.
        if (cut == std::string::npos || end == 0 || (end == 1 && base[1] == ':'))
            return false;  // ".." above the root
        // The separator stays when it belongs to the root: "C:\proj" becomes "C:\" and "/a"
        // becomes "/", not a bare "C:" or an empty text.
        base.resize(cut == 0 || base[cut - 1] == ':' ? cut + 1 : cut);
        rest.remove_prefix(3);
    }
    if (!rest.empty()) {
        // Makes sure a join adds no doubled separator. The base ends in one after a climb to the
        // root, and the rest can start with one when a step was followed by two separators.
        const bool baseEnds = !base.empty() && (base.back() == '\\' || base.back() == '/');
        const bool restStarts = rest[0] == '\\' || rest[0] == '/';
        if (baseEnds && restStarts)
            rest.remove_prefix(1);
        else if (!baseEnds && !restStarts)
            base += '\\';
        base += rest;
    }
    out = std::move(base);
    return true;
}

std::string MakeFullPath(const std::string& baseDir, const std::string& path)
{
    std::string out;
    // The result is ignored on purpose of the signature: a path that climbs above the root comes
    // back unchanged.
    TryMakeFullPath(baseDir, path, out);
    return out;
}

void prefixedLinesBehavior::AppendArgs(const std::string& value, const COHSwitch* switches, COHArgList& args,
                                       COHOptionMediator&) const
{
    if (switches != nullptr)
        AppendLinesAsArgs(value, *switches, args, false);
}

void pathLinesBehavior::AppendArgs(const std::string& value, const COHSwitch* switches, COHArgList& args,
                                   COHOptionMediator&) const
{
    if (switches != nullptr)
        AppendLinesAsArgs(value, *switches, args, true);
}

void compactCommaLineBehavior::AppendArgs(const std::string& value, const COHSwitch* switches, COHArgList& args,
                                          COHOptionMediator&) const
{
    if (switches != nullptr)
        AppendCommaItemsAsArgs(value, *switches, args, true);
}

void pathBehavior::AppendArgs(const uint8_t& value, const COHSwitch* switches, COHArgList& args,
                              COHOptionMediator& context) const
{
    if (switches == nullptr)
        return;
    std::string directory = directory_ != nullptr ? directory_->ValueRef(context) : lookup_(context);
    if (!EndsWithBackslash(directory))
        directory += '\\';
    // The value picks the switch, entry 0 for unchecked and entry 1 for checked, so the option
    // must supply an array of at least two. One of them can be of kind 0 to emit nothing in that
    // state.
    switches[value ? 1 : 0].AppendArgs(args, MakeFullPath(context.GetProjectPath(), directory));
}

void AppendExtraOptions(const std::string& text, COHArgList& args)
{
    std::string value;
    std::copy_if(text.begin(), text.end(), std::back_inserter(value), [](char ch) { return ch != '\r'; });
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find('\n', start);
        if (end == std::string::npos)
            end = value.size();
        const std::string line = value.substr(start, end - start);
        size_t at = 0;
        while (at < line.size()) {
            if (line[at] == ' ' || line[at] == '\t') {
                ++at;
                continue;
            }
            std::string argument;
            // A quote groups only where an argument starts: "a b"c gives the two arguments a b and
            // c, while a quote inside an unquoted word is kept as a character. An empty pair of
            // quotes gives an empty argument.
            if (line[at] == '"') {
                for (++at; at < line.size() && line[at] != '"'; ++at) {
                    // The backslash is dropped only before a quote or another backslash, so a
                    // quoted "C:\dir" keeps its single one.
                    if (line[at] == '\\' && at + 1 < line.size() && (line[at + 1] == '"' || line[at + 1] == '\\'))
                        ++at;
                    argument += line[at];
                }
                // Without a closing quote the argument runs to the end of the line and this moves
                // one past it, which the loop condition also accepts as finished.
                ++at;  // the closing quote
            } else {
                while (at < line.size() && line[at] != ' ' && line[at] != '\t')
                    argument += line[at++];
            }
            args.push_back(argument);
        }
        start = end + 1;
    }
}

}  // namespace util
