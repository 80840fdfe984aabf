/*
 * Creates a pseudo-terminal pair and moves bytes through its master end. Open builds the pair step
 * by step, closing the master when a step before the mode change fails, and hands both descriptors
 * to the object, whose destructor closes them. Read and Write then use the master alone.
 */
#include "platform/PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

std::unique_ptr<PseudoTerminal> PseudoTerminal::Open(std::string& error) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        // The error text is built before close, which may itself change errno.
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0) ::close(master);
        return nullptr;
    }
    char name[128] = {};
    if (::ptsname_r(master, name, sizeof name) != 0) {
        error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
        ::close(master);
        return nullptr;
    }
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        error = std::string("cannot open ") + name + ": " + std::strerror(errno);
        ::close(master);
        return nullptr;
    }
    // The mode is set before the path is handed out, so a client's first bytes are neither echoed
    // nor translated.
    termios mode{};
    ::tcgetattr(slave, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(slave, TCSANOW, &mode);
    return std::unique_ptr<PseudoTerminal>(new PseudoTerminal(master, slave, name));
}

PseudoTerminal::~PseudoTerminal() {
    ::close(slave_);
    ::close(master_);
}

std::size_t PseudoTerminal::Read(std::uint8_t* data, std::size_t size, int milliseconds) {
    pollfd p{master_, POLLIN, 0};
    const int ready = ::poll(&p, 1, milliseconds);
    // A time-out, a failed poll and a hang-up without data are answered alike with 0.
    if (ready <= 0 || !(p.revents & POLLIN)) return 0;
    const ssize_t got = ::read(master_, data, size);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool PseudoTerminal::Write(const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        const ssize_t done = ::write(master_, data, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) return false;
            // EAGAIN arises only if the master has been made non-blocking; the short poll then
            // avoids a busy loop.
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        data += done;
        count -= static_cast<std::size_t>(done);
    }
    return true;
}

}  // namespace platform
