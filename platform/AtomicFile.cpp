/*
 * Replaces a file by filling a temporary sibling, syncing and closing it, and renaming it over the
 * target as the last step. Once the temporary file is open, the first failure skips the remaining
 * work except the close, and its errno reaches one shared cleanup. Reading is passed on to
 * ReadInputFile.
 */
#include "platform/AtomicFile.h"

#include "platform/InputFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The process id separates processes and the atomic counter separates threads and calls, so
// "a.txt" may give "a.txt.~123-0" and then "a.txt.~123-1".
std::string TemporaryName(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    return path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

bool Fail(std::string* error, const std::string& what, int err)
{
    if (error)
        *error = what + ": " + std::strerror(err);
    return false;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may accept only part of the data, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error)
{
    struct stat existing {};
    const bool hasTarget = ::stat(path.c_str(), &existing) == 0;
    if (hasTarget && !S_ISREG(existing.st_mode))
        return Fail(error, "cannot replace '" + path + "'", EISDIR);

    std::string temp;
    int fd = -1;
    // O_EXCL with a fresh name per attempt: another writer's temporary file is never reused.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = TemporaryName(path);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return Fail(error, "cannot create '" + temp + "'", errno);
    }
    if (fd < 0)
        return Fail(error, "cannot create a temporary file for '" + path + "'", EEXIST);

    bool ok = WriteAll(fd, bytes);
    // Saved at once because later calls may overwrite errno; it only matters when ok is false.
    int err = errno;
    // The mode given to open is cut by the umask, so the old bits are set explicitly.
    if (ok && hasTarget && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        ok = false;
        err = errno;
    }
    // Syncing before the rename keeps the final name from pointing at data that never reached the
    // disk.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return Fail(error, "cannot write '" + path + "'", err);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::string reason;
    return ReadInputFile(path, bytes, reason);
}

}  // namespace platform
