/*
 * Moves text between files and the editor's buffer. Loading reads the whole file into memory, then
 * EdLoadBytes takes off the byte-order mark, notes the first line end and hands the buffer decoded
 * pieces through a callback. Saving goes the other way: EdSaveBytes builds the bytes with the line
 * ends asked for, and EdWriteFileSafely puts them on disk. SequenceAt alone decides what counts as
 * valid UTF-8 for both decoding loops, so they keep stray bytes alike.
 */
#include "ide/editor/core/EdFileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <algorithm>

namespace {

// A lone byte 0xE9 becomes 0xDC00 + 0xE9 = U+DCE9 and is written back as 0xE9. The range lies
// among the surrogates, which SequenceAt refuses, so no valid sequence decodes into it.
constexpr uint32_t kKeptByteBase = 0xDC00;  // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

// Length of the valid UTF-8 sequence at P (at most N bytes), 0 when there is none.
size_t SequenceAt(const unsigned char* p, size_t n, uint32_t& code)
{
    // N must be at least 1, since the first byte is read before any length check.
    const unsigned char b = p[0];
    size_t length;
    uint32_t min;
    if (b < 0x80) {
        code = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        // 0xC0 and 0xC1 are left out because they could only begin overlong forms of codes below
        // 0x80.
        length = 2, code = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, code = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, code = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the data counts as invalid.
    if (length > n)
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[k] & 0x3F);
    }
    // Overlong forms must fail, or they would be written back shorter than they were read: E0 80
    // 80 gives code 0, below the minimum 0x800 for three bytes.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

std::string SystemError() { return std::strerror(errno); }

}  // namespace

EdString EdDecodeUtf8(const std::string& bytes)
{
    EdString text;
    text.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        uint32_t code = 0;
        const size_t length = SequenceAt(p + i, n - i, code);
        if (length == 0) {
            // Only one byte is consumed, so a valid sequence right after a stray byte is still
            // recognised.
            text.push_back(static_cast<wchar_t>(kKeptByteBase + p[i]));
            ++i;
        } else {
            text.push_back(static_cast<wchar_t>(code));
            i += length;
        }
    }
    return text;
}

void EdAppendUtf8(std::string& out, const wchar_t* text, size_t length)
{
    for (size_t k = 0; k < length; ++k) {
        const uint32_t u = static_cast<uint32_t>(text[k]);
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            // This case has to precede the three-byte one, which would turn U+DCE9 into three
            // bytes instead of the single byte it stands for.
            out.push_back(static_cast<char>(u - kKeptByteBase));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else if (u < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (u >> 18)));
            out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
}

std::string EdEncodeUtf8(const EdString& text)
{
    std::string out;
    out.reserve(text.size());
    EdAppendUtf8(out, text.data(), text.size());
    return out;
}

void EdLoadBytes(const std::string& raw, EdTextBufferW& buffer)
{
    std::string_view bytes(raw);
    bool bom = false;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bom = true;
        bytes.remove_prefix(3);
    }
    // Stays in force for a text without any line end.
    EdLineEndStyle style = EdLineEndStyle::CrLf;
    const size_t firstEnd = bytes.find_first_of("\r\n");
    if (firstEnd != std::string_view::npos) {
        if (bytes[firstEnd] == '\n')
            style = EdLineEndStyle::Lf;
        else if (firstEnd + 1 < bytes.size() && bytes[firstEnd + 1] == '\n')
            style = EdLineEndStyle::CrLf;
        else
            style = EdLineEndStyle::Cr;
    }
    // Decode in pieces of a bounded size, so that one long line is not first decoded into a
    // text as large as itself. A piece ends before a byte that starts no continuation (or after
    // four continuation bytes in a row, which no sequence reaches past), and never between the
    // two bytes of a CR LF pair.
    // Room for the text and a gap, so that the first keystroke does not copy the whole text.
    buffer.ReserveText(bytes.size() + bytes.size() / 16 + 4096);
    // Lives across the callback's calls: everything before it has already been handed over.
    size_t at = 0;
    buffer.Read([&](EdString& piece) {
        if (at >= bytes.size())
            return false;
        size_t end = std::min(at + 65536, bytes.size());
        if (end < bytes.size()) {
            // With a two-byte sequence at 65535 and 65536 the first piece would end inside it;
            // back = 1 finds the lead byte and the piece ends at 65535.
            for (size_t back = 0; back < 4 && end - back > at; ++back) {
                if ((static_cast<unsigned char>(bytes[end - back]) & 0xC0) != 0x80) {
                    end -= back;
                    break;
                }
            }
        }
        if (end < bytes.size() && bytes[end - 1] == '\r' && bytes[end] == '\n')
            ++end;
        // One pass: decoding and line ends together, plain ASCII without a call per byte.
        piece.resize(end - at);
        // No byte yields more than one character, so a piece sized by its bytes has room enough
        // and is cut to the written length afterwards.
        wchar_t* out = piece.data();
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        for (size_t i = at; i < end;) {
            const unsigned char b = p[i];
            if (b >= 0x80) {
                uint32_t code = 0;
                const size_t length = SequenceAt(p + i, end - i, code);
                *out++ = static_cast<wchar_t>(length == 0 ? kKeptByteBase + b : code);
                i += length == 0 ? 1 : length;
            } else if (b == '\r') {
                *out++ = L'\r';
                i += i + 1 < end && p[i + 1] == '\n' ? 2 : 1;
            } else {
                *out++ = b == '\n' ? L'\r' : static_cast<wchar_t>(b);
                ++i;
            }
        }
        piece.resize(static_cast<size_t>(out - piece.data()));
        at = end;
        return true;
    });
    buffer.SetLineEndStyle(style);
    buffer.SetByteOrderMark(bom);
}

bool EdLoadFile(const std::string& path, EdTextBufferW& buffer, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        // The reason is taken before close, which may set errno itself.
        error = SystemError();
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    std::string bytes;
    bytes.resize(static_cast<size_t>(std::max<off_t>(info.st_size, 0)));
    size_t got = 0;
    for (;;) {
        // Also reached once the expected size has been read: only a read returning 0 marks the
        // end, and a request for zero bytes would return 0 without proving it.
        if (got == bytes.size())
            bytes.resize(bytes.size() + 65536);  // the file grew while it was read
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = SystemError();
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    EdLoadBytes(bytes, buffer);
    return true;
}

std::string EdSaveBytes(const EdTextBufferW& buffer, EdLineEndStyle style)
{
    std::string out;
    out.reserve(buffer.Length() + buffer.LineCount() + 3);
    if (buffer.HasByteOrderMark())
        out += "\xEF\xBB\xBF";
    const char* end = style == EdLineEndStyle::CrLf ? "\r\n" : style == EdLineEndStyle::Lf ? "\n" : "\r";
    buffer.Write([&](const wchar_t* text, EdOffset length) { EdAppendUtf8(out, text, length); }, [&] { out += end; });
    return out;
}

bool EdWriteFileSafely(const std::string& path, const std::string& bytes, std::string& error)
{
    // A symbolic link stays a link: the file it names is the one replaced.
    std::string target = path;
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            target = resolved;
    }
    const size_t slash = target.rfind('/');
    // The temporary has to lie in the target's folder, because rename does not cross file systems.
    // For "/x" the folder is empty and the name below still begins with "/.x", in the root.
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // O_EXCL with a fresh name per attempt; the mode 0666 passes through the umask as a new
    // file's would, and an existing file's own mode is copied below.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + name + ".~" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name that is already taken is worth another attempt.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = SystemError();
        return false;
    }
    // The umask may have removed bits when the temporary was created, so an existing file's mode
    // is set explicitly.
    bool ok = !exists || ::fchmod(fd, existing.st_mode & 07777) == 0;
    size_t written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        // A write may take fewer bytes than asked for; the loop goes on with the rest.
        written += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (ok && ::fsync(fd) != 0)
        ok = false;
    if (!ok)
        error = SystemError();
    // The descriptor is closed after a failure too, but then the earlier reason is kept.
    if (::close(fd) != 0 && ok) {
        error = SystemError();
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        error = SystemError();
        ok = false;
    }
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}
