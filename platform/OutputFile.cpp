/*
 * Writes an output through a stdio stream whose write and close callbacks work on a descriptor
 * held by the object. Create checks the target against the run's files, opens a temporary file or
 * the target itself, and attaches the stream. Writes are buffered, so an error may first appear
 * when CloseStream flushes; error_ keeps the first one, and Commit checks it before renaming.
 * Commit or Discard ends the work and sets done_; the destructor discards if neither has. An empty
 * temp_ means a direct write, with nothing to rename or unlink.
 */
#include "platform/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/TemporaryFiles.h"

namespace platform {

namespace {

constexpr size_t kBufferSize = 1 << 16;

// In process 42 the first name for "a.o" is "a.o.~42-0", and the counter makes the next one
// differ. The name lies in the target's folder because rename cannot cross file systems.
std::string TemporaryName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    return target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

std::string InputReason(const std::string& input)
{
    return "it is the same file as '" + input + "', which this run reads";
}

}  // namespace

OutputFile::OutputFile(std::string path, std::string target, RunFiles* files)
    : path_(std::move(path)), target_(std::move(target)), files_(files)
{
}

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, RunFiles* files, std::string& reason)
{
    if (files) {
        // AddOutput finds inputs too, but asking InputAt first gives the message that names the
        // file as one the run reads.
        if (std::optional<std::string> input = files->InputAt(path)) {
            reason = InputReason(*input);
            return nullptr;
        }
        if (std::optional<std::string> other = files->AddOutput(path)) {
            reason = "it is the same file as '" + *other + "', which this run writes as well";
            return nullptr;
        }
    }
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    // A symbolic link stays a link: the file it points to is replaced.
    std::string target = path;
    if (exists) {
        char buffer[PATH_MAX];
        if (::realpath(path.c_str(), buffer))
            target = buffer;
    }
    std::unique_ptr<OutputFile> out(new OutputFile(path, target, files));
    // Takes the error as an argument, so that the calls made here cannot change errno first.
    // Returning null also destroys out, whose destructor removes a temporary file already made.
    auto fail = [&](int err) {
        reason = std::strerror(err);
        if (files)
            files->RemoveOutput(path);
        return nullptr;
    };
    if (exists && S_ISDIR(st.st_mode))
        return fail(EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        out->fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (out->fd_ < 0)
            return fail(errno);
    } else {
        // Held over both the creation and RememberTemporaryFile, so that a terminating signal does
        // not come between them and leave an unrecorded file behind.
        const TerminatingSignalsHeld held;
        // O_EXCL with a fresh name per attempt: another writer's temporary file is never reused.
        for (int attempt = 0; attempt < 100 && out->fd_ < 0; ++attempt) {
            out->temp_ = TemporaryName(target);
            out->fd_ = ::open(out->temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (out->fd_ < 0 && errno != EEXIST) {
                // Cleared so that Discard does not unlink a name this object did not create.
                out->temp_.clear();
                return fail(errno);
            }
        }
        if (out->fd_ < 0) {
            out->temp_.clear();
            return fail(EEXIST);
        }
        out->slot_ = RememberTemporaryFile(out->temp_.c_str());
        // The new file takes over the old one's permission bits. A failure is only recorded here:
        // Create goes on, and Commit reports it.
        if (exists && ::fchmod(out->fd_, st.st_mode & 07777) != 0)
            out->error_ = errno;
    }
    cookie_io_functions_t io{};
    io.write = &OutputFile::CookieWrite;
    io.close = &OutputFile::CookieClose;
    // The stream keeps the raw object pointer, so the object must stay at this address until the
    // stream is closed.
    out->stream_ = ::fopencookie(out.get(), "w", io);
    if (!out->stream_)
        return fail(errno);
    std::setvbuf(out->stream_, nullptr, _IOFBF, kBufferSize);
    return out;
}

// Acts on the descriptor, so call it before Commit or Discard closes that. A refusal stays in
// error_ and makes Commit fail.
bool OutputFile::SetPermissions(unsigned mode)
{
    if (::fchmod(fd_, static_cast<mode_t>(mode & 07777)) == 0)
        return true;
    if (error_ == 0)
        error_ = errno;
    return false;
}

OutputFile::~OutputFile()
{
    if (!done_)
        Discard();
}

ssize_t OutputFile::CookieWrite(void* cookie, const char* data, size_t size)
{
    auto* self = static_cast<OutputFile*>(cookie);
    size_t done = 0;
    // One write may take fewer bytes than asked, so the loop goes on from done.
    while (done < size) {
        const ssize_t n = ::write(self->fd_, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (!self->error_)
                self->error_ = errno;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

int OutputFile::CookieClose(void* cookie)
{
    auto* self = static_cast<OutputFile*>(cookie);
    if (self->fd_ < 0)
        return 0;
    const int rc = ::close(self->fd_);
    self->fd_ = -1;
    if (rc != 0 && !self->error_)
        self->error_ = errno;
    return rc;
}

// True means that the stream took the bytes, perhaps only into its buffer; a later flush can still
// fail.
bool OutputFile::Write(std::string_view bytes)
{
    // An empty view may have no data pointer, and fwrite must not be given a null one.
    if (bytes.empty())
        return true;
    return std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size();
}

std::string OutputFile::FailureReason() const { return error_ ? std::strerror(error_) : std::string(); }

bool OutputFile::CloseStream()
{
    if (!stream_)
        return !error_;
    const bool flushed = std::fflush(stream_) == 0;
    if (!flushed && !error_)
        error_ = errno ? errno : EIO;
    // This runs CookieClose, which may set error_, so the result is read only afterwards.
    std::fclose(stream_);
    stream_ = nullptr;
    return !error_;
}

bool OutputFile::Commit(std::string& reason)
{
    if (done_) {
        reason = "already closed";
        return false;
    }
    // Closing comes before the rename, so that a late write error still leaves the old target in
    // place.
    if (!CloseStream()) {
        reason = FailureReason();
        Discard();
        return false;
    }
    if (!temp_.empty()) {
        // An input may have appeared under the target's name since the output was opened.
        if (files_) {
            if (std::optional<std::string> input = files_->InputAt(path_)) {
                reason = InputReason(*input);
                Discard();
                return false;
            }
        }
        // After the rename the temporary name is gone, so its record is dropped while the signals
        // are still held.
        const TerminatingSignalsHeld held;
        if (::rename(temp_.c_str(), target_.c_str()) != 0) {
            reason = std::strerror(errno);
            Discard();
            return false;
        }
        ForgetTemporaryFile(slot_);
        slot_ = -1;
    }
    done_ = true;
    return true;
}

void OutputFile::Discard()
{
    if (done_)
        return;
    done_ = true;
    CloseStream();
    if (!temp_.empty()) {
        const TerminatingSignalsHeld held;
        ::unlink(temp_.c_str());
        ForgetTemporaryFile(slot_);
        slot_ = -1;
    }
}

void OutputFile::DiscardAndRemoveTarget()
{
    const bool wasTemporary = !temp_.empty();
    Discard();
    if (!wasTemporary)
        return;
    // Asked again here, since an input may by now have the target's name.
    if (files_ && files_->InputAt(path_))
        return;
    struct stat st {};
    // lstat does not follow links, so a symbolic link now standing at target_ is left alone.
    if (::lstat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::unlink(target_.c_str());
}

}  // namespace platform
