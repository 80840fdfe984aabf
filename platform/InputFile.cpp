/*
 * Opens the files a run reads and refuses what is not a regular file. The check uses fstat on the
 * open descriptor, so it concerns the very file that will be read, even if the path is changed in
 * between. ReadInputFile builds on OpenInputFile and reads to the end through a fixed buffer.
 */
#include "platform/InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string NotRegularReason(int fd)
{
    uint64_t size = 0;
    return NotRegularReason(fd, size);
}

std::string NotRegularReason(int fd, uint64_t& size)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::strerror(errno);
    if (S_ISREG(st.st_mode)) {
        // Only a regular file sets size; with other results it keeps the caller's value.
        size = static_cast<uint64_t>(st.st_size);
        return {};
    }
    if (S_ISDIR(st.st_mode))
        return std::strerror(EISDIR);
    if (S_ISFIFO(st.st_mode))
        return "not a regular file (a FIFO)";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "not a regular file (a device)";
    return "not a regular file";
}

int OpenInputFile(const std::string& path, std::string& reason)
{
    // Non-blocking, so that opening a FIFO with no writer returns at once and is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    reason = NotRegularReason(fd);
    if (!reason.empty()) {
        ::close(fd);
        errno = 0;
        return -1;
    }
    // The non-blocking flag was needed for the open alone, so it is taken off before the caller
    // reads.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool ReadInputFile(const std::string& path, std::string& bytes, std::string& reason)
{
    const int fd = OpenInputFile(path, reason);
    if (fd < 0)
        return false;
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            reason = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // Handed over only after a full read, so bytes keeps its old content on failure.
    bytes = std::move(out);
    return true;
}

}  // namespace platform
