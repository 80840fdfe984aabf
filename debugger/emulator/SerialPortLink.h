#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/emulator/CommLog.h"
#include "platform/SerialPort.h"

// The port set-up as the "-sp" text gives it: "COM%d:%ld,%c,%d,%d,%s" (port, baud rate, parity,
// data bits, stop bits, handshake word), any tail of which may be left out.
struct PortSettings {
    std::int32_t port = 0;
    std::int32_t baud = 19200;
    char parity = 'N';
    std::int32_t dataBits = 8;
    std::int32_t stopBits = 2;
    std::int32_t handshake = 1;  // 1 none, 2 RTS/CTS, 3 XON/XOFF
};

// What the protocol layer allows of each setting.
struct PortChoices {
    std::vector<std::int32_t> ports, bauds;
    std::string parities;
    std::vector<std::int32_t> dataBits, stopBits, handshakes;
};

// The byte pipe between the emulator driver and the pod: parses and checks the set-up text,
// opens the port exclusively, gathers outgoing bytes in a 2048-byte buffer, reads a byte with a
// time-out, waits for a quiet line, asks the user about a stalled transmitter, and records
// every byte in the communication log. Failures are fatal driver errors (the text is reported
// and DbuErrorException thrown); a read time-out is not a failure. The byte transfers are
// virtual so that the protocol's readers can be fed from memory (the fuzz target does).
class SerialPortLink {
public:
    static constexpr int kTimedOut = 256;

    SerialPortLink() = default;
    virtual ~SerialPortLink();
    SerialPortLink(const SerialPortLink&) = delete;
    SerialPortLink& operator=(const SerialPortLink&) = delete;

    // The log is placed in `projectDir` when its name has no folder; its header names the project.
    void SetChoices(const PortChoices& choices, const std::string& logName, const std::string& projectDir = {},
                    const std::string& projectName = {});
    std::uint16_t Open(const std::string& setup, PortSettings& settings);
    // Parses the set-up text into `settings`: the fields it gives overwrite the presets.
    static void ParseSetup(const std::string& text, PortSettings& settings);
    void CheckSettings(const PortSettings& settings) const;

    // The previous time-out.
    virtual int SetReadTimeout(int milliseconds);
    void PutByte(std::uint8_t byte);
    void PutBlock(const std::uint8_t* data, std::size_t count);
    virtual void WriteByte(std::uint8_t byte);
    virtual void WriteBlock(const std::uint8_t* data, std::size_t count);
    void Flush();
    // 1 when a received byte is waiting.
    virtual int Poll();
    // The next byte, or kTimedOut after the receive time-out.
    virtual int ReadByte();
    // Reads and throws bytes away until none came for `quiet` ms; fatal when they keep coming
    // for `longest` ms.
    virtual void WaitForSilence(int quiet, int longest);
    // Bit 0 open, bit 1 failed.
    int State() const { return (open_ ? 1 : 0) | (failed_ ? 2 : 0); }
    void Close();

private:
    using Clock = std::chrono::steady_clock;
    enum class StallAnswer { KeepWaiting, Restart };

    [[noreturn]] void Fail(const std::string& text);
    void ApplySettings(const PortSettings& settings);
    void OpenLog();
    void WaitSent();
    // Flushes, then waits until the transmit queue is empty (asked only after bytes went out).
    void FlushAndWaitSent();
    // Bytes received and not yet taken: what the last read from the port brought.
    std::size_t Buffered() const { return inEnd_ - inBegin_; }
    // Reads what the port has into the empty input buffer; false when nothing was waiting.
    bool FillInput();
    StallAnswer OnStall(Clock::time_point start);
    void Log(CommLog::Direction direction, std::uint8_t byte);

    std::unique_ptr<platform::SerialPort> port_;
    PortChoices choices_;
    std::string logName_;
    std::string projectDir_, projectName_;
    std::unique_ptr<CommLog> log_;
    bool open_ = false;
    bool failed_ = false;
    bool discarding_ = false;
    std::vector<std::uint8_t> out_;
    // Received bytes are read from the port in blocks and taken one by one from here.
    std::vector<std::uint8_t> in_;
    std::size_t inBegin_ = 0, inEnd_ = 0;
    // Bytes went to the port since its transmit queue was last seen empty.
    bool sending_ = false;
    int readTimeout_ = 500;
};
