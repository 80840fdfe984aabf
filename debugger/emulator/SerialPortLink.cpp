/*
 * Carries bytes between the driver and a serial port and checks the set-up before any of them
 * moves. Outgoing bytes gather in out_ until Flush hands them to the port, while incoming ones are
 * read in blocks into in_ and taken singly. Poll, ReadByte and WaitForSilence first send what is
 * gathered and wait for it to leave, so a request is out before its answer is awaited. A
 * transmitter that makes no progress leads to OnStall, which asks the user or fails. SetChoices
 * has to come before Open, and Close drops the port, the log and the unread input.
 */
#include "debugger/emulator/SerialPortLink.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <thread>

#include "debugger/driverlib/DbuMessages.h"
#include "platform/Environment.h"
#include "platform/Reporter.h"

namespace {

constexpr std::size_t kOutputBuffer = 2048;
constexpr std::size_t kInputQueue = 4096;
constexpr std::size_t kOutputQueue = 2048;
// Milliseconds without progress, not the limit for a whole transfer: each part that goes out
// starts the count again.
constexpr int kTransmitTimeout = 3000;

// The serial library's handshake pairs, kept as the link's settings name them.
struct HandshakePair {
    int a, b;
    platform::SerialPort::Handshake mode;
};
constexpr HandshakePair kNone{0, 0, platform::SerialPort::Handshake::None};
constexpr HandshakePair kRtsCts{4, 12, platform::SerialPort::Handshake::RtsCts};
constexpr HandshakePair kXonXoff{1, 1, platform::SerialPort::Handshake::XonXoff};

// Returns one of the three constants by reference, since OnStall tells the pairs apart by their
// addresses.
const HandshakePair& PairOf(platform::SerialPort::Handshake mode) {
    return mode == kRtsCts.mode ? kRtsCts : mode == kXonXoff.mode ? kXonXoff : kNone;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

template <typename T>
bool Among(const std::vector<T>& list, T value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Reads a decimal number (with the sign and blanks scanf allows) at `at`; false when none.
bool ScanNumber(const std::string& text, std::size_t& at, long& value) {
    // Works on a copy of the position, so `at` stays where it was when no number is found.
    std::size_t i = at;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // No more than 18 digits are taken. Further digits stay in the text, where the caller then
    // finds no separator and ends its scan.
    const std::size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - digits < 18) ++i;
    if (i == digits) return false;
    value = std::stol(text.substr(start, i - start));
    at = i;
    return true;
}

bool Literal(const std::string& text, std::size_t& at, char c) {
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

}  // namespace

SerialPortLink::~SerialPortLink() = default;

void SerialPortLink::Fail(const std::string& text) {
    failed_ = true;
    DbuFatalErrorF("%s", text.c_str());
}

// Only stores the values. CheckSettings refuses whatever is not in these lists, so with empty
// lists Open fails for each set-up text.
void SerialPortLink::SetChoices(const PortChoices& choices, const std::string& logName, const std::string& projectDir,
                                const std::string& projectName) {
    choices_ = choices;
    logName_ = logName;
    projectDir_ = projectDir;
    projectName_ = projectName;
}

// Example: "COM2:9600,e" gives three fields, so port 2, 9600 baud and parity 'E' are stored while
// data bits, stop bits and handshake keep their presets. A text that does not start with "COM" and
// a number is a syntax error.
void SerialPortLink::ParseSetup(const std::string& text, PortSettings& settings) {
    // The fields in order; the first one that does not convert ends the scan and the rest keep
    // their presets. The handshake word is the rest of the text, however long.
    std::size_t at = 0;
    int fields = 0;
    long port = 0, baud = 0, dataBits = 0, stopBits = 0;
    char parity = 0;
    std::string word;
    if (text.compare(0, 3, "COM") == 0) {
        at = 3;
        if (ScanNumber(text, at, port)) {
            fields = 1;
            if (Literal(text, at, ':') && ScanNumber(text, at, baud)) {
                fields = 2;
                if (Literal(text, at, ',') && at < text.size()) {
                    // Takes whatever single character follows the comma; whether it is a permitted
                    // parity is decided in CheckSettings.
                    parity = text[at++];
                    fields = 3;
                    if (Literal(text, at, ',') && ScanNumber(text, at, dataBits)) {
                        fields = 4;
                        if (Literal(text, at, ',') && ScanNumber(text, at, stopBits)) {
                            fields = 5;
                            if (Literal(text, at, ',')) {
                                while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
                                std::size_t end = at;
                                while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
                                word = text.substr(at, end - at);
                                // A comma with nothing but blanks after it leaves the count at 5,
                                // so the handshake preset stays.
                                if (!word.empty()) fields = 6;
                            }
                        }
                    }
                }
            }
        }
    }
    if (fields == 0) DbuFatalErrorF("%s", "Syntax error in port parameters");
    // The fields are stored one after the other and the port is checked last, so a refused port
    // leaves the other settings already overwritten.
    if (fields >= 6) {
        const std::string upper = Upper(word);
        if (upper == "NONE") settings.handshake = 1;
        else if (upper == "XONXOFF") settings.handshake = 3;
        else if (upper == "RTSCTS") settings.handshake = 2;
        else DbuFatalErrorF("%s", "Invalid handshaking selected");
    }
    if (fields >= 5) settings.stopBits = static_cast<std::int32_t>(stopBits);
    if (fields >= 4) settings.dataBits = static_cast<std::int32_t>(dataBits);
    if (fields >= 3) settings.parity = static_cast<char>(std::toupper(static_cast<unsigned char>(parity)));
    // Limited before the cast: 9999999999 becomes 0x7FFFFFFF instead of being cut to 32 bits,
    // where it could turn into a rate that looks valid.
    if (fields >= 2) settings.baud = static_cast<std::int32_t>(std::clamp(baud, -1L, 0x7FFFFFFFL));
    if (port < 1 || port > 4) DbuFatalErrorF("%s", "Invalid COM port selected");
    settings.port = static_cast<std::int32_t>(port);
}

void SerialPortLink::CheckSettings(const PortSettings& s) const {
    if (!Among(choices_.ports, s.port)) DbuFatalErrorF("%s", "Invalid COM port selected");
    if (!Among(choices_.bauds, s.baud)) DbuFatalErrorF("%s", "Invalid baudrate selected");
    if (choices_.parities.find(s.parity) == std::string::npos || s.parity == 0)
        DbuFatalErrorF("%s", "Invalid parity selected");
    if (!Among(choices_.dataBits, s.dataBits)) DbuFatalErrorF("%s", "Invalid number of data bits selected");
    if (!Among(choices_.stopBits, s.stopBits)) DbuFatalErrorF("%s", "Invalid number of stop bits selected");
    if (!Among(choices_.handshakes, s.handshake)) DbuFatalErrorF("%s", "Invalid handshaking selected");
}

// Returns 0 or throws. The order is fixed: the text is parsed and checked, the port opened, the
// settings applied to it, and the log started last and only if it has a name.
std::uint16_t SerialPortLink::Open(const std::string& setup, PortSettings& settings) {
    try {
        ParseSetup(setup, settings);
        CheckSettings(settings);
    } catch (...) {
        // ParseSetup and CheckSettings report errors without going through Fail, so the failure is
        // noted here.
        failed_ = true;
        throw;
    }
    if (settings.port < 1 || settings.port > 4) Fail("Internal error in communication, Unknown COM port");
    platform::SerialPort::OpenError error;
    port_ = platform::SerialPort::Open(settings.port, kInputQueue, kOutputQueue, error);
    if (!port_) Fail(error == platform::SerialPort::OpenError::InUse ? "COM port already in use" : "Can not open COM port");
    // Set before the settings and the log, both of which can throw. State() then shows an open
    // port, and the caller knows that it has to call Close.
    open_ = true;
    ApplySettings(settings);
    if (!logName_.empty()) OpenLog();
    return 0;
}

// Checks twice: first against what the protocol layer allows, then against what can be set on the
// port here. A value added to the choices but not known below ends in an internal error.
void SerialPortLink::ApplySettings(const PortSettings& s) {
    try {
        CheckSettings(s);
    } catch (...) {
        failed_ = true;
        throw;
    }
    static constexpr std::int32_t kSpeeds[] = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200};
    const auto internal = [&](const char* word) { Fail(std::string("Internal error in communication, ") + word); };
    if (std::find(std::begin(kSpeeds), std::end(kSpeeds), s.baud) == std::end(kSpeeds)) internal("Unknown speed");
    if (std::string("EMNOS").find(s.parity) == std::string::npos || s.parity == 0) internal("Unknown parity");
    if (s.dataBits != 7 && s.dataBits != 8) internal("Unknown nr of databits");
    if (s.stopBits != 1 && s.stopBits != 2) internal("Unknown nr of stopbits");
    if (s.handshake < 1 || s.handshake > 3) internal("Unknown handshake");
    const HandshakePair& pair = s.handshake == 2 ? kRtsCts : s.handshake == 3 ? kXonXoff : kNone;
    if (!port_->SetHandshake(pair.mode)) Fail("Failed to set handshake");
    if (!port_->SetDataFormat(s.baud, s.parity, s.dataBits, s.stopBits)) Fail("Failed to setup port");
}

void SerialPortLink::OpenLog() {
    std::string path = logName_;
    // A bare name lands in the project's folder; without a project, in the working folder.
    if (path.find_first_of("\\/") == std::string::npos && !projectDir_.empty()) path = projectDir_ + "/" + path;
    // Done after the folder test, so a name such as logs\pod.txt counts as having a folder and is
    // not moved to the project.
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string reason;
    log_ = CommLog::Open(path, projectDir_, projectName_, std::time(nullptr),
                         platform::GetEnvironmentValue("NORVIK_FORCED_FLUSH").has_value(), reason);
    if (!log_) Fail("Can not open communication logfile.");
}

// Does nothing without a log. Received bytes that WaitForSilence throws away are marked as
// discarded; sent bytes never are.
void SerialPortLink::Log(CommLog::Direction direction, std::uint8_t byte) {
    if (log_) log_->Add(direction, byte, discarding_ && direction == CommLog::Direction::Received);
}

int SerialPortLink::SetReadTimeout(int milliseconds) {
    const int previous = readTimeout_;
    readTimeout_ = milliseconds;
    return previous;
}

void SerialPortLink::PutByte(std::uint8_t byte) { PutBlock(&byte, 1); }

// Fills the buffer to the brim before flushing. With 2000 bytes waiting and a block of 100, the
// first 48 fill it to 2048, Flush sends them, and the other 52 start the next buffer.
void SerialPortLink::PutBlock(const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        if (out_.size() >= kOutputBuffer) Flush();
        const std::size_t take = std::min(count, kOutputBuffer - out_.size());
        out_.insert(out_.end(), data, data + take);
        data += take;
        count -= take;
    }
}

void SerialPortLink::WriteByte(std::uint8_t byte) {
    PutByte(byte);
    Flush();
}

void SerialPortLink::WriteBlock(const std::uint8_t* data, std::size_t count) {
    PutBlock(data, count);
    Flush();
}

// Offers the port what is left until it has taken everything. out_ is cleared only at the end;
// when a stall is fatal, the exception leaves before that.
void SerialPortLink::Flush() {
    if (out_.empty() || !port_) return;
    auto start = Clock::now();
    std::size_t done = 0;
    while (done < out_.size()) {
        // The next part is offered once the previous one has left the transmit queue, so a blocked
        // line shows up in WaitSent after one part.
        if (port_->TxCount() > 0) WaitSent();
        const std::size_t taken = port_->Put(out_.data() + done, out_.size() - done);
        // Logged after the port took them, so the log holds no byte that was merely offered.
        for (std::size_t i = 0; i < taken; ++i) Log(CommLog::Direction::Sent, out_[done + i]);
        done += taken;
        if (taken > 0) {
            sending_ = true;
            start = Clock::now();
            continue;
        }
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (waited < kTransmitTimeout) {
            port_->WaitWritable(static_cast<int>(kTransmitTimeout - waited));
            continue;
        }
        // KeepWaiting leaves the start alone, so the time already waited still counts.
        if (OnStall(start) == StallAnswer::Restart) start = Clock::now();
    }
    out_.clear();
}

// Waits for an empty transmit queue. A falling count is progress: going from 100 to 60 queued
// bytes restarts the 3000 ms, so a slow line is not taken for a stalled one.
void SerialPortLink::WaitSent() {
    auto start = Clock::now();
    std::size_t last = port_->TxCount();
    for (;;) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // The remaining time can turn negative after a late wake-up and is held at 0.
        if (port_->WaitSent(static_cast<int>(std::max<long>(0, kTransmitTimeout - waited)))) return;
        const std::size_t now = port_->TxCount();
        if (now == 0) return;
        if (now < last) {
            last = now;
            start = Clock::now();
            continue;
        }
        if (OnStall(start) == StallAnswer::Restart) start = Clock::now();
    }
}

// Returns KeepWaiting when the time is not up, as a wait may end early. After that a line without
// handshake fails at once, while one with handshake lets the user retry, ignore or abort.
SerialPortLink::StallAnswer SerialPortLink::OnStall(Clock::time_point start) {
    if (Clock::now() - start < std::chrono::milliseconds(kTransmitTimeout)) return StallAnswer::KeepWaiting;
    const HandshakePair& pair = PairOf(port_->GetHandshake());
    if (&pair == &kNone) Fail("Transmission timed out");
    const bool xon = &pair == &kXonXoff;
    const char* abortText = xon ? "XON handshaking character not received" : "RTS/CTS handshaking timed out";
    // Nobody answers a box in a batch run: the stall ends the operation.
    platform::Reporter::Answer answer = platform::Reporter::Answer::Abort;
    if (!DbuIsBatchMode()) {
        platform::Reporter::Prompt prompt;
        prompt.text = xon ? " XON handshaking character not received " : " RTS/CTS handshaking timed out ";
        prompt.caption = "Communication error message";
        prompt.buttons = platform::Reporter::Buttons::AbortRetryIgnore;
        prompt.icon = platform::Reporter::Icon::Warning;
        prompt.defaultButton = 1;
        answer = platform::ShowPrompt(prompt);
    }
    if (answer == platform::Reporter::Answer::Retry) return StallAnswer::Restart;
    if (answer == platform::Reporter::Answer::Ignore) {
        // Ignore takes the handshake off so that the held bytes can leave, then puts the same mode
        // back. RTS/CTS stays off for a second, XON/XOFF only for a moment.
        port_->SetHandshake(kNone.mode);
        if (!xon) std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        port_->SetHandshake(pair.mode);
        return StallAnswer::Restart;
    }
    Fail(abortText);
}

// sending_ spares the port a question on each byte read: once the queue was seen empty, nothing is
// asked until Flush sends again.
void SerialPortLink::FlushAndWaitSent() {
    Flush();
    if (!port_ || !sending_) return;
    if (port_->TxCount() > 0) WaitSent();
    sending_ = false;
}

// To be called only when Buffered() is 0, because the block starts at the front of in_ and
// overwrites what is there.
bool SerialPortLink::FillInput() {
    if (in_.empty()) in_.resize(kInputQueue);
    inBegin_ = 0;
    inEnd_ = port_->Read(in_.data(), in_.size());
    return inEnd_ > 0;
}

int SerialPortLink::Poll() {
    FlushAndWaitSent();
    return port_ && (Buffered() > 0 || port_->RxCount() > 0) ? 1 : 0;
}

int SerialPortLink::ReadByte() {
    if (!port_) return kTimedOut;
    FlushAndWaitSent();
    // Tries in order: bytes already buffered, bytes waiting in the port, then one wait of
    // readTimeout_ and another read. A wake-up that brings no byte counts as a time-out. kTimedOut
    // is 256, outside the range of a byte, so the two results cannot be confused.
    if (Buffered() == 0 && !FillInput() && !(port_->WaitReadable(readTimeout_) && FillInput())) return kTimedOut;
    const std::uint8_t byte = in_[inBegin_++];
    Log(CommLog::Direction::Received, byte);
    return byte;
}

// Two clocks run: quietStart moves on with each burst, overall never does. With quiet 100 and
// longest 1000, a byte every 50 ms keeps the line from being quiet and is fatal after a second.
void SerialPortLink::WaitForSilence(int quiet, int longest) {
    const auto overall = Clock::now();
    auto quietStart = overall;
    for (;;) {
        bool read = false;
        while (Poll()) {
            // Tested only while a byte is waiting, so a line that has gone quiet is not failed for
            // the total time.
            if (Clock::now() - overall >= std::chrono::milliseconds(longest)) Fail("Timeout when waiting for silence");
            discarding_ = true;
            if (Buffered() > 0 || FillInput()) Log(CommLog::Direction::Received, in_[inBegin_++]);
            discarding_ = false;
            read = true;
        }
        if (read) quietStart = Clock::now();
        const auto calm = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - quietStart).count();
        if (calm >= quiet) return;
        // Sleep until the next byte or the end of the quiet time.
        if (port_) port_->WaitReadable(static_cast<int>(quiet - calm));
        else return;
    }
}

// Sends what is still gathered, unless the link has failed, since a stalled line would only stall
// again. failed_ is kept, so State() still reports the failure after closing.
void SerialPortLink::Close() {
    if (!failed_ && port_) {
        try {
            Flush();
            if (port_->TxCount() > 0) WaitSent();
        } catch (...) {
            // Reported already; the port is closed all the same.
        }
    }
    if (log_) {
        std::string reason;
        log_->Close(reason);
        log_.reset();
    }
    port_.reset();
    inBegin_ = inEnd_ = 0;
    sending_ = false;
    open_ = false;
}
