#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A serial port over termios, in place of the serial class library the emulator driver was
// written against: open by COM number with queue sizes, handshaking, data format, the counts of
// both queues, non-blocking transfers and waits that sleep in poll(2) instead of spinning.
//
// COMn is the device named by the environment variable NORVIK_COMn when it is set (a
// pseudo-terminal's slave, a USB adapter), else /dev/ttyS(n-1). A port is held exclusively:
// TIOCEXCL keeps other openers out, and an advisory lock on the device keeps out those the
// kernel would let through (the superuser), so a second user is told the port is taken.
class SerialPort {
public:
    enum class OpenError { None, NotFound, InUse };
    enum class Handshake { None, RtsCts, XonXoff };

    // The device of COM port `number` (1 and up).
    static std::string DevicePath(int number);
    // Opens COM port `number`. The input queue is the kernel's; the output queue size caps how
    // many bytes Put lets wait in the transmit queue. Null with the reason on failure.
    static std::unique_ptr<SerialPort> Open(int number, std::size_t inputQueue, std::size_t outputQueue,
                                            OpenError& error);
    // Opens a device by its path, with the same rules.
    static std::unique_ptr<SerialPort> OpenDevice(const std::string& path, std::size_t outputQueue, OpenError& error);

    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    bool SetHandshake(Handshake handshake);
    Handshake GetHandshake() const { return handshake_; }
    // Baud rate, parity letter ('N', 'E', 'O', 'M', 'S'), 7 or 8 data bits, 1 or 2 stop bits;
    // false for a value the port cannot take.
    bool SetDataFormat(long baud, char parity, int dataBits, int stopBits);

    // Bytes still in the transmit queue, and bytes received and not yet read.
    std::size_t TxCount() const;
    std::size_t RxCount() const;
    // Queues up to `count` bytes without waiting: how many were taken (0 when the queue is full).
    std::size_t Put(const std::uint8_t* data, std::size_t count);
    // The next received byte, or -1 when none is waiting.
    int GetChar();
    // Up to `size` received bytes without waiting: how many were read (0 when none is waiting).
    std::size_t Read(std::uint8_t* data, std::size_t size);
    // Sleeps until a byte is waiting or `milliseconds` have passed; true when one is waiting.
    bool WaitReadable(int milliseconds);
    // Sleeps until the transmit queue takes bytes again or `milliseconds` have passed.
    bool WaitWritable(int milliseconds);
    // Sleeps until the transmit queue has drained or `milliseconds` have passed; true when drained.
    bool WaitSent(int milliseconds);

private:
    SerialPort(int fd, std::size_t outputQueue) : fd_(fd), outputQueue_(outputQueue) {}

    int fd_;
    std::size_t outputQueue_;
    Handshake handshake_ = Handshake::None;
};

}  // namespace platform
