/*
 * Turns a language file into a map from id to text. Load reads the bytes and hands them to Parse,
 * which checks, splits and decodes them line by line; FindString then answers from the finished
 * map. The first bad line discards the whole object, so a caller gets either a complete file or
 * null. The views FindString returns point into the map's strings and are valid only while the
 * object lives.
 */
#include "common/resources/ResLanguageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

// Length of the valid UTF-8 sequence at the start of TEXT, or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF are invalid).
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // TEXT must not be empty here; the loop in IsValidUtf8WithoutNul ensures that.
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    unsigned codePoint;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only code points beyond
    // U+10FFFF, so no branch takes them.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // Tested before the loop so that a sequence cut off at the end of the line is never read past
    // its end.
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    // Indexed by length. E0 80 80 decodes to 0, below the 0x800 that three bytes need, and is
    // refused as overlong.
    static constexpr unsigned kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

bool IsValidUtf8WithoutNul(std::string_view text) {
    while (!text.empty()) {
        if (text[0] == '\0')
            return false;
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::optional<unsigned> ParseId(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checked after each digit, so the next multiplication by ten cannot overflow 64 bits.
        // 4294967296 is refused at its last digit. Leading zeros pass, so 007 and 7 are the same
        // id.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return static_cast<unsigned>(value);
}

// Undoes the escapes of a text; nothing when it holds an unknown or unfinished escape.
std::optional<std::string> Unescape(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            result += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case 'n': result += '\n'; break;
        case 'r': result += '\r'; break;
        case 't': result += '\t'; break;
        case '\\': result += '\\'; break;
        default: return std::nullopt;
        }
    }
    return result;
}

// The nullptr_t result converts to an empty unique_ptr, so a caller can report and return in one
// statement.
std::nullptr_t Fail(std::string* error, std::string_view name, std::size_t line, const char* what) {
    if (error)
        *error = std::string(name) + ":" + std::to_string(line) + ": " + what;
    return nullptr;
}

std::nullptr_t FailFile(std::string* error, const std::string& path, const std::string& what) {
    if (error)
        *error = path + ": " + what;
    return nullptr;
}

}  // namespace

std::unique_ptr<ResLanguageFile> ResLanguageFile::Parse(std::string_view content, std::string_view name,
                                                        std::string* error) {
    if (content.size() > kMaxFileSize)
        return Fail(error, name, 0, "file too large");
    if (content.starts_with("\xEF\xBB\xBF"))
        content.remove_prefix(3);

    auto file = std::unique_ptr<ResLanguageFile>(new ResLanguageFile);
    std::size_t lineNumber = 0;
    while (!content.empty()) {
        ++lineNumber;
        const std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        // Without a final LF, end is npos and the rest must be emptied explicitly: npos + 1 wraps
        // to 0, nothing would be removed and the loop would not end.
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);

        // Comes before the comment test, so a bad byte inside a comment also refuses the file.
        if (!IsValidUtf8WithoutNul(line))
            return Fail(error, name, lineNumber, "invalid UTF-8 or NUL byte");
        if (TrimBlanks(line).empty() || line.front() == '#' || line.front() == ';')
            continue;
        // Only the first '=' separates: "12 = a=b" gives id 12 and the text " a=b", with its
        // leading blank kept.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return Fail(error, name, lineNumber, "expected ID=TEXT");
        const std::optional<unsigned> id = ParseId(TrimBlanks(line.substr(0, equals)));
        if (!id)
            return Fail(error, name, lineNumber, "expected a decimal id from 0 to 4294967295 before '='");
        std::optional<std::string> text = Unescape(line.substr(equals + 1));
        if (!text)
            return Fail(error, name, lineNumber, "unknown escape; use \\n, \\r, \\t or \\\\");
        // emplace keeps the earlier entry and reports false for a repeated id.
        if (!file->strings_.emplace(*id, std::move(*text)).second)
            return Fail(error, name, lineNumber, "id defined twice");
    }
    return file;
}

std::unique_ptr<ResLanguageFile> ResLanguageFile::Load(const std::string& path, std::string* error) {
    // O_NONBLOCK: a FIFO in place of the file must not hang the module's start-up.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return FailFile(error, path, std::strerror(errno));
    struct stat status {};
    // Asks the open descriptor, not the path, so the answer concerns the very file that is read
    // below.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return FailFile(error, path, "not a regular file");
    }
    // Read to the end rather than trusting the size, with the limit checked as the text grows.
    std::string content;
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        // A signal interrupted the read before any data came; it is simply tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Saved first because close may change errno.
            const int readError = errno;
            close(fd);
            return FailFile(error, path, std::strerror(readError));
        }
        if (got == 0)
            break;
        // Checked before appending, so content never grows beyond the limit; a file of exactly
        // kMaxFileSize bytes still passes.
        if (content.size() + static_cast<std::size_t>(got) > kMaxFileSize) {
            close(fd);
            return FailFile(error, path, "file too large");
        }
        content.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);

    std::unique_ptr<ResLanguageFile> file = Parse(content, path, error);
    if (file)
        file->path_ = path;
    return file;
}

std::optional<std::string_view> ResLanguageFile::FindString(unsigned id) const {
    auto it = strings_.find(id);
    if (it == strings_.end())
        return std::nullopt;
    return std::string_view(it->second);
}

std::optional<std::string> ResLanguageFile::ModuleFileName() const {
    // Only Load sets the path, so a file made directly by Parse has no name to give.
    if (path_.empty())
        return std::nullopt;
    return path_;
}

std::string ResLanguageFileName(std::string_view libraryName) {
    constexpr std::string_view kLibrary = ".dll";
    constexpr std::string_view kDataFile = ".lang";
    // A shorter name would make the size subtraction below wrap around.
    if (libraryName.size() < kLibrary.size())
        return std::string(libraryName);
    const std::string_view tail = libraryName.substr(libraryName.size() - kLibrary.size());
    // "kernel.DEU.DLL" has the tail ".DLL", which matches in lower case; four characters are
    // dropped and the result is "kernel.DEU.lang".
    for (std::size_t i = 0; i < kLibrary.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != kLibrary[i])
            return std::string(libraryName);
    libraryName.remove_suffix(kLibrary.size());
    return std::string(libraryName) + std::string(kDataFile);
}
