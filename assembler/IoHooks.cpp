/*
 * Implements the assembler's input and output on system files and the standard streams.
 * PlainIoHooks builds a table of closures; open and create share one RunFiles record, which is how
 * an input that is also an output of the run gets refused. Inputs are read straight from a
 * descriptor, while an output writes through an OutputFile until Finish commits or discards it.
 * Names given to the file entries first have their backslashes turned into slashes.
 */
#include "assembler/IoHooks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/FileIdentity.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"

namespace quilla {
namespace {

// The names the engine composes may use either separator; the system takes '/'.
std::string PosixName(const std::string& name) {
    std::string posix = name;
    for (char& c : posix)
        if (c == '\\') c = '/';
    return posix;
}

// An open descriptor, read in the sizes the engine asks for.
class FileInput final : public InputStream {
public:
    FileInput(int fd, bool owned) : fd_(fd), owned_(owned) {}
    ~FileInput() override {
        if (owned_) ::close(fd_);
    }
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    size_t Read(char* data, size_t size) override {
        size_t got = 0;
        // A read may return less than asked, as from a pipe, so the loop goes on until the request
        // is full. Once the end or an error is seen, atEnd_ makes later calls return 0 without
        // reading again.
        while (got < size && !atEnd_) {
            const ssize_t n = ::read(fd_, data + got, size - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) atEnd_ = true;  // the end, or a read error: no more bytes
            else got += static_cast<size_t>(n);
        }
        return got;
    }

private:
    int fd_;
    bool owned_;
    bool atEnd_ = false;
};

// An output through a temporary file beside its target.
class FileOutput final : public OutputStream {
public:
    FileOutput(std::unique_ptr<platform::OutputFile> file, std::shared_ptr<platform::RunFiles> files)
        : files_(std::move(files)), file_(std::move(file)) {}

    // The count written is not looked at here; a failure stays in the stream's error flag, which
    // Flush tests.
    void Write(const char* data, size_t size) override { std::fwrite(data, 1, size, file_->Stream()); }
    bool Flush() override {
        FILE* f = file_->Stream();
        return std::fflush(f) == 0 && !std::ferror(f);
    }
    bool Finish(OutputEnd end, std::string& reason) override {
        // Taking the file out of the member means it is destroyed on return, and leaves file_
        // null, so neither Write nor Flush may follow Finish.
        std::unique_ptr<platform::OutputFile> out = std::move(file_);
        switch (end) {
        case OutputEnd::Keep: return out->Commit(reason);
        case OutputEnd::Drop: out->Discard(); break;
        case OutputEnd::DropAndRemoveOld: out->DiscardAndRemoveTarget(); break;
        }
        return true;
    }

private:
    // Declared before file_ so that it is destroyed after it: the output was created with a raw
    // pointer to this record.
    std::shared_ptr<platform::RunFiles> files_;  // the output is recorded there until it ends
    std::unique_ptr<platform::OutputFile> file_;
};

}  // namespace

IoHooks PlainIoHooks() {
    // Every input read and every output in progress, for the rule that no output is an input.
    auto files = std::make_shared<platform::RunFiles>();
    IoHooks h;
    h.open = [files](const std::string& name, std::string& reason) -> std::unique_ptr<InputStream> {
        const std::string posix = PosixName(name);
        const int fd = platform::OpenInputFile(posix, reason);
        if (fd < 0) {
            // errno must still be the one set by the failed open, so nothing may come between.
            // ENOTDIR, a plain file used as a folder in the path, counts as a missing file too.
            if (errno == ENOENT || errno == ENOTDIR) reason.clear();
            return nullptr;
        }
        // No FileInput owns the descriptor yet, so the refusal has to close it.
        if (std::optional<std::string> output = files->AddInput(posix, fd)) {
            ::close(fd);
            reason = "it is the same file as the output '" + *output + "'";
            return nullptr;
        }
        return std::make_unique<FileInput>(fd, true);
    };
    h.openStdin = []() -> std::unique_ptr<InputStream> { return std::make_unique<FileInput>(STDIN_FILENO, false); };
    h.create = [files](const std::string& name, std::string& reason) -> std::unique_ptr<OutputStream> {
        std::unique_ptr<platform::OutputFile> out = platform::OutputFile::Create(PosixName(name), files.get(), reason);
        if (!out) return nullptr;
        return std::make_unique<FileOutput>(std::move(out), files);
    };
    h.sameFile = [](const std::string& a, const std::string& b) {
        const std::optional<platform::FileIdentity> ida = platform::IdentifyFile(PosixName(a));
        // Testing ida first keeps two unidentifiable names from comparing equal as two empty
        // optionals.
        return ida && ida == platform::IdentifyFile(PosixName(b));
    };
    h.isDevice = [](const std::string& name) {
        struct stat st;
        return stat(PosixName(name).c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    };
    h.modified = [](const std::string& name) -> std::optional<std::tm> {
        struct stat st;
        if (stat(PosixName(name).c_str(), &st) != 0) return std::nullopt;
        std::tm t;
        localtime_r(&st.st_mtime, &t);
        return t;
    };
    h.console = [](const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    };
    h.readStdin = []() { return std::fgetc(stdin); };
    return h;
}

}  // namespace quilla
