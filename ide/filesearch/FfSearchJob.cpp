#include "ide/filesearch/FfSearchJob.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstring>
#include <functional>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfLogClient.h"
#include "ide/filesearch/FfMask.h"
#include "ide/filesearch/FfResources.h"
#include "platform/InputFile.h"

namespace {

constexpr int kSeverity = 4;
constexpr size_t kBlock = 1 << 20;

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsWord(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x80 && (std::isalnum(u) || c == '_');
}

std::string Trimmed(std::string_view line)
{
    const char* blanks = " \t\r\n\v\f";
    const size_t first = line.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return std::string(line.substr(first, line.find_last_not_of(blanks) - first + 1));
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
    std::unique_ptr<std::boyer_moore_horspool_searcher<std::string::const_iterator>> finder;
    std::vector<IfLogClient::Line> pending;
    long matches = 0, files = 0;

    Search(const std::string& p, bool c, bool w, Source s, const std::string& m)
        : pattern(p), matchCase(c), wholeWord(w), source(std::move(s)), mask(m)
    {
        folded = pattern;
        if (!matchCase)
            std::transform(folded.begin(), folded.end(), folded.begin(), Fold);
        finder = std::make_unique<std::boyer_moore_horspool_searcher<std::string::const_iterator>>(folded.begin(), folded.end());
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

// Searches one file's bytes block by block. Hits are found in the whole block (folded to
// upper case when case does not matter) and placed on their lines afterwards, so the work per
// byte is the searcher's, not a per-line loop's.
class FileSearch {
public:
    FileSearch(const std::string& path, const std::string& folded, size_t length, bool matchCase, bool wholeWord,
               const std::boyer_moore_horspool_searcher<std::string::const_iterator>& finder, std::vector<IfLogClient::Line>& out)
        : path_(path), folded_(folded), length_(length), matchCase_(matchCase), wholeWord_(wholeWord), finder_(finder), out_(out)
    {
    }

    // Complete lines of the file (each ended by '\n', the last one perhaps not); the count of
    // occurrences found.
    long Lines(const std::string& text)
    {
        const std::string* haystack = &text;
        if (!matchCase_) {
            upper_.resize(text.size());
            std::transform(text.begin(), text.end(), upper_.begin(), Fold);
            haystack = &upper_;
        }
        long found = 0;
        size_t lineStart = 0, lineEnd = LineEnd(text, 0);
        int line = line_;
        auto at = haystack->cbegin();
        while (true) {
            at = std::search(at, haystack->cend(), finder_);
            if (at == haystack->cend())
                break;
            const size_t pos = static_cast<size_t>(at - haystack->cbegin());
            while (pos >= lineEnd && lineEnd < text.size()) {
                lineStart = lineEnd + 1;
                lineEnd = LineEnd(text, lineStart);
                ++line;
            }
            if (pos < lineStart) {  // an occurrence that starts on a line break
                ++at;
                continue;
            }
            const std::string_view content = Content(text, lineStart, lineEnd);
            const size_t column = pos - lineStart;
            if (column + length_ <= content.size() && Accepted(content, column)) {
                out_.push_back({{path_, line, static_cast<int>(column + 1)}, Trimmed(content)});
                ++found;
            }
            ++at;
        }
        // The lines of this text are done: the next text starts on the line after its last.
        line_ += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        return found;
    }

private:
    static size_t LineEnd(const std::string& text, size_t from)
    {
        const size_t feed = text.find('\n', from);
        return feed == std::string::npos ? text.size() : feed;
    }
    // A line without its line break (a carriage return before the feed belongs to the break).
    static std::string_view Content(const std::string& text, size_t start, size_t end)
    {
        if (end > start && text[end - 1] == '\r')
            --end;
        return std::string_view(text).substr(start, end - start);
    }
    bool Accepted(std::string_view content, size_t column) const
    {
        if (!wholeWord_)
            return true;
        return !(column > 0 && IsWord(content[column - 1])) && !(column + length_ < content.size() && IsWord(content[column + length_]));
    }

    const std::string& path_;
    const std::string& folded_;
    size_t length_;
    bool matchCase_, wholeWord_;
    const std::boyer_moore_horspool_searcher<std::string::const_iterator>& finder_;
    std::vector<IfLogClient::Line>& out_;
    std::string upper_;
    int line_ = 1;
};

}  // namespace

void FfSearchJob::Run()
{
    Search& s = *search_;
    log_->StartSession();
    auto flush = [&] {
        if (!s.pending.empty()) {
            log_->Log(kSeverity, s.pending);
            s.pending.clear();
        }
    };
    // One read buffer for the whole search: a fresh megabyte for each file, zero-filled, cost
    // more than reading most files.
    std::string block(kBlock, '\0');
    auto searchFile = [&](const std::string& path) {
        ++s.files;
        std::string reason;
        Fd file{platform::OpenInputFile(path, reason)};
        if (file.fd < 0) {
            flush();
            log_->Log(kSeverity, ResFormatStr(ResFormat(FfRes::kStrCannotRead) % path % reason));
            return;
        }
        FileSearch search(path, s.folded, s.pattern.size(), s.matchCase, s.wholeWord, *s.finder, s.pending);
        std::string carry;
        for (;;) {
            if (stop_)
                return;
            const ssize_t got = ::read(file.fd, block.data(), block.size());
            if (got < 0) {
                flush();
                log_->Log(kSeverity, ResFormatStr(ResFormat(FfRes::kStrCannotRead) % path % std::strerror(errno)));
                return;
            }
            if (got == 0)
                break;
            carry.append(block.data(), static_cast<size_t>(got));
            const size_t last = carry.rfind('\n');
            if (last == std::string::npos)
                continue;
            std::string tail = carry.substr(last + 1);
            carry.resize(last + 1);
            s.matches += search.Lines(carry);
            carry.swap(tail);
            flush();
        }
        if (!carry.empty())
            s.matches += search.Lines(carry);
        flush();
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
                    searchFile(FfCombinePath(folder, name));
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
                searchFile(path);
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
