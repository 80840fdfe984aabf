#include "ide/filesearch/FfSearchJob.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfLogClient.h"
#include "ide/filesearch/FfMask.h"
#include "ide/filesearch/FfResources.h"
#include "platform/InputFile.h"

namespace {

constexpr int kSeverity = 4;
constexpr size_t kBlock = 1 << 20;
constexpr size_t kFirstBatch = 64;
constexpr size_t kMaxText = 4096;
constexpr auto kFlushInterval = std::chrono::milliseconds(50);

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsWord(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x80 && (std::isalnum(u) || c == '_');
}

// The line as an entry shows it: without the blanks around it, and at most kMaxText bytes of
// it (cut before a UTF-8 sequence). Every occurrence is an entry of its own with the line's
// text, so a long line of many occurrences (a generated or minified file) would otherwise hold
// its whole length once per occurrence and could exhaust the memory.
std::string Trimmed(std::string_view line)
{
    const char* blanks = " \t\r\n\v\f";
    const size_t first = line.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    std::string_view text = line.substr(first, line.find_last_not_of(blanks) - first + 1);
    if (text.size() > kMaxText) {
        size_t cut = kMaxText;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text = text.substr(0, cut);
    }
    return std::string(text);
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

std::string FfCombinePath(const std::string& folder, const std::string& name)
{
    if (!name.empty() && name.front() == '/')
        return name;
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// What one search needs; the worker reads it without locks, as nothing changes it while the
// search runs.
struct FfSearchJob::Search {
    std::string pattern, folded;
    bool matchCase, wholeWord;
    Source source;
    FfMask mask;
    std::vector<IfLogClient::Line> pending;
    long matches = 0, files = 0;

    Search(const std::string& p, bool c, bool w, Source s, const std::string& m)
        : pattern(p), matchCase(c), wholeWord(w), source(std::move(s)), mask(m)
    {
        folded = pattern;
        if (!matchCase)
            std::transform(folded.begin(), folded.end(), folded.begin(), Fold);
    }
};

namespace {

FfSearchJob*& Current()
{
    static FfSearchJob* job = nullptr;
    return job;
}

}  // namespace

FfSearchJob& FfSearchJob::Instance()
{
    if (!Current())
        Current() = new FfSearchJob;
    return *Current();
}

void FfSearchJob::Release()
{
    delete Current();
    Current() = nullptr;
}

FfSearchJob::FfSearchJob() : log_(std::make_unique<IfLogClient>("Find in Files", "FIF")) {}

FfSearchJob::~FfSearchJob()
{
    RequestStop();
    Wait();
}

void FfSearchJob::Wait()
{
    if (worker_.joinable())
        worker_.join();
}

bool FfSearchJob::Start(const std::string& pattern, bool matchCase, bool wholeWord, Source source, const std::string& mask)
{
    if (running_)
        return false;
    Wait();
    search_ = std::make_unique<Search>(pattern, matchCase, wholeWord, std::move(source), mask);
    stop_ = false;
    running_ = true;
    worker_ = std::thread([this] {
        Run();
        running_ = false;
    });
    return true;
}

namespace {

// Finds the occurrences of a plain text in one file's bytes, a block of whole lines at a
// time. Hits are found in the whole block by the C library's substring search (over the
// block folded to upper case when case does not matter) and placed on their lines
// afterwards, so the work per byte is the library's, not a per-line loop's.
class FileSearch {
public:
    FileSearch(const std::string& path, const std::string& folded, bool matchCase, bool wholeWord,
               std::vector<IfLogClient::Line>& out)
        : path_(path), folded_(folded), matchCase_(matchCase), wholeWord_(wholeWord), out_(out)
    {
    }

    // Complete lines of the file (each ended by '\n', the last one perhaps not); the count of
    // occurrences found. `more` says whether further text of the file follows, whose lines
    // are then numbered on from this text's last.
    long Lines(std::string_view text, bool more)
    {
        std::string_view haystack = text;
        if (!matchCase_) {
            upper_.resize(text.size());
            std::transform(text.begin(), text.end(), upper_.begin(), Fold);
            haystack = upper_;
        }
        const size_t length = folded_.size();
        long found = 0;
        size_t lineStart = 0, lineEnd = LineEnd(text, 0);
        int line = line_;
        for (size_t from = 0; length > 0 && from + length <= haystack.size();) {
            const void* hit = ::memmem(haystack.data() + from, haystack.size() - from, folded_.data(), length);
            if (!hit)
                break;
            const size_t pos = static_cast<size_t>(static_cast<const char*>(hit) - haystack.data());
            from = pos + 1;
            while (pos >= lineEnd && lineEnd < text.size()) {
                lineStart = lineEnd + 1;
                lineEnd = LineEnd(text, lineStart);
                ++line;
            }
            if (pos < lineStart)  // an occurrence that starts on a line break
                continue;
            const std::string_view content = Content(text, lineStart, lineEnd);
            const size_t column = pos - lineStart;
            if (column + length <= content.size() && Accepted(content, column)) {
                out_.push_back({{path_, line, static_cast<int>(column + 1)}, Trimmed(content)});
                ++found;
            }
        }
        // The next text starts on the line after this one's last; the breaks after the last
        // hit are counted only when there is a next text.
        if (more)
            line_ = line +
                    static_cast<int>(std::count(
                        text.begin() + static_cast<std::ptrdiff_t>(std::min(lineEnd, text.size())), text.end(), '\n'));
        return found;
    }

private:
    static size_t LineEnd(std::string_view text, size_t from)
    {
        const void* feed = from < text.size() ? std::memchr(text.data() + from, '\n', text.size() - from) : nullptr;
        return feed ? static_cast<size_t>(static_cast<const char*>(feed) - text.data()) : text.size();
    }
    // A line without its line break (a carriage return before the feed belongs to the break).
    static std::string_view Content(std::string_view text, size_t start, size_t end)
    {
        if (end > start && text[end - 1] == '\r')
            --end;
        return text.substr(start, end - start);
    }
    bool Accepted(std::string_view content, size_t column) const
    {
        if (!wholeWord_)
            return true;
        const size_t length = folded_.size();
        return !(column > 0 && IsWord(content[column - 1])) &&
               !(column + length < content.size() && IsWord(content[column + length]));
    }

    const std::string& path_;
    const std::string& folded_;
    bool matchCase_, wholeWord_;
    std::vector<IfLogClient::Line>& out_;
    std::string upper_;
    int line_ = 1;
};

}  // namespace

void FfSearchJob::Run()
{
    Search& s = *search_;
    log_->StartSession();
    // Hits reach the log servers in batches that grow with the hits already sent, and at
    // least every kFlushInterval: each batch costs the log windows work in proportion to all
    // the rows they hold, so a batch per file made a search of many hits quadratic.
    size_t sent = 0;
    auto lastFlush = std::chrono::steady_clock::now();
    auto flush = [&] {
        if (!s.pending.empty()) {
            sent += s.pending.size();
            log_->Log(kSeverity, std::move(s.pending));
            s.pending.clear();
        }
        lastFlush = std::chrono::steady_clock::now();
    };
    auto flushSometimes = [&] {
        if (s.pending.size() >= std::max(kFirstBatch, sent) ||
            (!s.pending.empty() && std::chrono::steady_clock::now() - lastFlush >= kFlushInterval))
            flush();
    };
    // One read buffer for the whole search, holding the start of a line that a read cut off
    // before the next read's bytes. Each file is read to its end or until the buffer is full,
    // so that the lines of a file that fits are counted only as far as its last hit.
    std::vector<char> buffer(kBlock);
    // A file of a folder is opened by its name in the open folder, which spares the system
    // the walk along its path; like platform::OpenInputFile it opens without waiting (a FIFO
    // put there meanwhile is refused, not waited on) and reads regular files only, and it
    // never follows a link that replaced the file. Its size is known from the check, so it is
    // read as far as that size without a last read that finds its end (a file that grows
    // while it is searched is searched as far as it was long).
    auto searchFile = [&](const std::string& path, int folder, const char* name) {
        ++s.files;
        std::string reason;
        Fd file{-1};
        uint64_t size = 0;
        if (folder < 0) {
            file.fd = platform::OpenInputFile(path, reason);
        } else if ((file.fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW)) < 0) {
            reason = std::strerror(errno);
        } else if (!(reason = platform::NotRegularReason(file.fd, size)).empty()) {
            ::close(std::exchange(file.fd, -1));
        }
        if (file.fd < 0) {
            flush();
            log_->Log(kSeverity, ResFormatStr(ResFormat(FfRes::kStrCannotRead) % path % reason));
            return;
        }
        FileSearch search(path, s.folded, s.matchCase, s.wholeWord, s.pending);
        const bool sized = folder >= 0;
        uint64_t total = 0;
        size_t have = 0;
        bool nonBlocking = folder >= 0;
        for (bool end = sized && size == 0; !end;) {
            if (stop_)
                return;
            if (have == buffer.size())
                buffer.resize(buffer.size() * 2);  // a line longer than the buffer
            const ssize_t got = ::read(file.fd, buffer.data() + have, buffer.size() - have);
            if (got < 0 && errno == EINTR)
                continue;
            // Reads of regular files do not heed the flag; a file system that does gets the
            // descriptor blocking again.
            if (got < 0 && errno == EAGAIN && nonBlocking) {
                nonBlocking = false;
                ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
                continue;
            }
            if (got < 0) {
                flush();
                log_->Log(kSeverity, ResFormatStr(ResFormat(FfRes::kStrCannotRead) % path % std::strerror(errno)));
                return;
            }
            total += static_cast<uint64_t>(got);
            end = got == 0 || (sized && total >= size);
            have += static_cast<size_t>(got);
            if (!end && have < buffer.size())
                continue;
            // Whole lines now, the rest when the file has more.
            size_t whole = have;
            if (!end) {
                const void* feed = ::memrchr(buffer.data(), '\n', have);
                if (!feed)
                    continue;
                whole = static_cast<size_t>(static_cast<const char*>(feed) - buffer.data()) + 1;
            }
            if (whole > 0)
                s.matches += search.Lines(std::string_view(buffer.data(), whole), !end);
            std::memmove(buffer.data(), buffer.data() + whole, have - whole);
            have -= whole;
            flushSometimes();
        }
    };

    if (!s.source.folder.empty()) {
        // Depth first, the files of a folder before its subfolders; links are never followed
        // and only regular files are read.
        std::vector<std::string> folders{s.source.folder};
        while (!folders.empty() && !stop_) {
            const std::string folder = folders.back();
            folders.pop_back();
            DIR* dir = ::opendir(folder.c_str());
            if (!dir)
                continue;
            std::vector<std::string> subfolders;
            while (dirent* e = ::readdir(dir)) {
                const std::string name = e->d_name;
                if (name == "." || name == "..")
                    continue;
                // The entry's type as the folder tells it; only a file system that does not
                // tell costs a status call.
                bool isFolder = e->d_type == DT_DIR, isFile = e->d_type == DT_REG;
                if (e->d_type == DT_UNKNOWN) {
                    struct stat st;
                    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                        continue;
                    isFolder = S_ISDIR(st.st_mode);
                    isFile = S_ISREG(st.st_mode);
                }
                if (isFolder) {
                    if (s.source.subfolders)
                        subfolders.push_back(FfCombinePath(folder, name));
                } else if (isFile && s.mask.Matches(name)) {
                    if (stop_)
                        break;
                    searchFile(FfCombinePath(folder, name), ::dirfd(dir), e->d_name);
                }
            }
            ::closedir(dir);
            folders.insert(folders.end(), subfolders.rbegin(), subfolders.rend());
        }
    } else {
        for (const std::string& path : s.source.files) {
            if (stop_)
                break;
            if (s.mask.Matches(BaseName(path)))
                searchFile(path, -1, nullptr);
        }
    }
    flush();
    if (stop_) {
        log_->Log(kSeverity, ResString(FfRes::kStrStopped));
        return;
    }
    log_->Log(kSeverity, "----------");
    log_->Log(kSeverity, ResFormatStr(ResFormat(FfRes::kStrSummary) % s.matches % s.files));
}
