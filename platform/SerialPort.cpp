/*
 * Drives a serial line through a non-blocking descriptor. OpenDevice checks that the device is a
 * terminal, claims it and puts it into raw mode; speed, format and handshake are set afterwards
 * through separate calls that read the current settings, change their own bits and write them
 * back. Transfers return at once with what was possible, and the Wait methods supply the sleeping.
 * The kernel holds both queues, so TxCount and RxCount ask it each time, and the output limit is
 * enforced here by Put.
 */
#include "platform/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "platform/Environment.h"

namespace platform {

namespace {

speed_t Speed(long baud) {
    switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    // termios has no 14400 and 28800: the nearest standard rates below them.
    case 14400: return B9600;
    case 28800: return B19200;
    // B0 marks a rate as unsupported, and SetDataFormat refuses it before touching the port;
    // passed on to termios it would mean hanging up the line.
    default: return B0;
    }
}

}  // namespace

std::string SerialPort::DevicePath(int number) {
    if (auto named = GetEnvironmentValue("NORVIK_COM" + std::to_string(number)); named && !named->empty())
        return *named;
    // COM numbers start at 1 and device numbers at 0, so COM1 is /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(number - 1);
}

std::unique_ptr<SerialPort> SerialPort::Open(int number, std::size_t, std::size_t outputQueue, OpenError& error) {
    return OpenDevice(DevicePath(number), outputQueue, error);
}

std::unique_ptr<SerialPort> SerialPort::OpenDevice(const std::string& path, std::size_t outputQueue, OpenError& error) {
    error = OpenError::None;
    // O_NONBLOCK keeps open from waiting for a carrier signal and lets later reads and writes
    // return at once; O_NOCTTY keeps the line from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // An exclusive port refuses further opens with EBUSY.
        error = errno == EBUSY ? OpenError::InUse : OpenError::NotFound;
        return nullptr;
    }
    termios mode{};
    // A path that opens but is no terminal, such as a regular file, is reported as NotFound.
    if (!::isatty(fd) || ::tcgetattr(fd, &mode) != 0) {
        ::close(fd);
        error = OpenError::NotFound;
        return nullptr;
    }
    // The lock is taken before any setting is changed, so a refused second opener does not disturb
    // the port's current user.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        error = OpenError::InUse;
        return nullptr;
    }
    ::ioctl(fd, TIOCEXCL);
    // Raw bytes both ways: no echo, no line editing, no translation, reads never wait.
    ::cfmakeraw(&mode);
    // CLOCAL ignores the modem control lines, so a device without carrier detect still works;
    // CREAD enables the receiver.
    mode.c_cflag |= CLOCAL | CREAD;
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &mode);
    ::tcflush(fd, TCIOFLUSH);
    return std::unique_ptr<SerialPort>(new SerialPort(fd, outputQueue));
}

// Exclusive mode belongs to the terminal, not to this descriptor, so it is lifted explicitly: it
// could otherwise outlast the close while another descriptor keeps the terminal open.
SerialPort::~SerialPort() {
    ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

bool SerialPort::SetHandshake(Handshake handshake) {
    termios mode{};
    if (::tcgetattr(fd_, &mode) != 0) return false;
    // Both kinds of flow control are cleared first, so switching from RtsCts to XonXoff does not
    // leave the two active together. handshake_ changes only after the port has accepted the mode.
    mode.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (handshake == Handshake::RtsCts) mode.c_cflag |= CRTSCTS;
    if (handshake == Handshake::XonXoff) mode.c_iflag |= IXON | IXOFF;
    if (::tcsetattr(fd_, TCSANOW, &mode) != 0) return false;
    handshake_ = handshake;
    return true;
}

bool SerialPort::SetDataFormat(long baud, char parity, int dataBits, int stopBits) {
    const speed_t speed = Speed(baud);
    if (speed == B0 || (dataBits != 7 && dataBits != 8) || (stopBits != 1 && stopBits != 2)) return false;
    termios mode{};
    if (::tcgetattr(fd_, &mode) != 0) return false;
    // Kept to compare with the port's state if the change is refused.
    const termios before = mode;
    mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    mode.c_cflag |= dataBits == 7 ? CS7 : CS8;
    if (stopBits == 2) mode.c_cflag |= CSTOPB;
    switch (parity) {
    case 'N': break;
    case 'E': mode.c_cflag |= PARENB; break;
    case 'O': mode.c_cflag |= PARENB | PARODD; break;
    // CMSPAR makes the parity bit constant, and PARODD then picks its value: set for mark (1),
    // clear for space (0).
    case 'M': mode.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 'S': mode.c_cflag |= PARENB | CMSPAR; break;
    default: return false;
    }
    ::cfsetispeed(&mode, speed);
    ::cfsetospeed(&mode, speed);
    if (::tcsetattr(fd_, TCSANOW, &mode) == 0) return true;
    // A pseudo-terminal keeps no parity or character size: what it makes of a request can be
    // the settings it had, which it then refuses as a change. That is no failure of the port.
    termios now{};
    return ::tcgetattr(fd_, &now) == 0 && now.c_cflag == before.c_cflag && ::cfgetospeed(&now) == ::cfgetospeed(&before);
}

std::size_t SerialPort::TxCount() const {
    int count = 0;
    return ::ioctl(fd_, TIOCOUTQ, &count) == 0 && count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::size_t SerialPort::RxCount() const {
    int count = 0;
    return ::ioctl(fd_, FIONREAD, &count) == 0 && count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::size_t SerialPort::Put(const std::uint8_t* data, std::size_t count) {
    const std::size_t waiting = TxCount();
    // This test also protects the subtraction below, which is unsigned. With a limit of 16 and 10
    // bytes waiting, a request for 20 is cut to 6.
    if (waiting >= outputQueue_) return 0;
    if (count > outputQueue_ - waiting) count = outputQueue_ - waiting;
    const ssize_t written = ::write(fd_, data, count);
    return written > 0 ? static_cast<std::size_t>(written) : 0;
}

int SerialPort::GetChar() {
    std::uint8_t byte = 0;
    return ::read(fd_, &byte, 1) == 1 ? byte : -1;
}

std::size_t SerialPort::Read(std::uint8_t* data, std::size_t size)
{
    const ssize_t got = ::read(fd_, data, size);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool SerialPort::WaitReadable(int milliseconds) {
    // A fixed end time means that a poll cut short by a signal waits only for the remainder on the
    // next round.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (RxCount() > 0) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        // A hung-up line (the far side closed) stays readable for poll without bytes: sleep the
        // time out instead of spinning on it.
        if (::poll(&p, 1, static_cast<int>(left.count())) > 0 && (p.revents & (POLLHUP | POLLERR)) && RxCount() == 0)
            std::this_thread::sleep_for(left);
    }
}

bool SerialPort::WaitWritable(int milliseconds) {
    // Below the limit, poll tells whether the kernel takes more. At the limit poll is no guide,
    // since the kernel's own buffer may still have room, so the wait is for the queue to drain
    // completely.
    if (TxCount() < outputQueue_) {
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, milliseconds) > 0 && (p.revents & POLLOUT)) return true;
        return false;
    }
    return WaitSent(milliseconds);
}

bool SerialPort::WaitSent(int milliseconds) {
    // The transmit queue gives no wake-up when it empties: sleep in short, growing steps.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The step doubles from 50 microseconds while it is under 2 ms, so it ends at 3.2 ms; a wait
    // can overrun its time by about one step.
    auto step = std::chrono::microseconds(50);
    while (TxCount() > 0) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(step);
        if (step < std::chrono::milliseconds(2)) step *= 2;
    }
    return true;
}

}  // namespace platform
