/*
 * Talks to the emulator pod over a serial port in a framed command protocol. Command wraps a
 * payload with length bytes and a check byte, and Transact then performs the handshake, sends the
 * frame and, where asked, reads acknowledgements and a reply into the shared header_ and data_.
 * The next exchange overwrites those buffers, so the wrappers copy what they need at once. Failed
 * exchanges are repeated, and then the user decides whether to go on. Flash programming needs
 * SetFlashRegisters first, and SetRunMode builds on the clock source that SetClock stored.
 */
#include "debugger/emulator/EmulatorLink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "debugger/driverlib/DbuMessages.h"
#include "debugger/emulator/PodProtocol.h"
#include "platform/Reporter.h"

namespace {

// Tries before the user is asked; Transact grants the same number again after each Yes.
constexpr int kAttempts = 5;
constexpr int kReceiveTimeout = 500;
constexpr int kPurgeQuiet = 100;
constexpr int kPurgeLongest = 20000;
constexpr int kTextTimeout = 100;
constexpr std::size_t kTextMax = 511;
// SetClock and SetRunMode both write this register, so neither may disturb the other's bits.
constexpr std::uint16_t kRunControl = 0x8004;

std::uint8_t High(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint8_t Low(std::uint16_t v) { return static_cast<std::uint8_t>(v); }

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// The numbers are the values of Box, which AskToRetry casts to int; the order here must follow
// that enumeration.
const char* BoxText(int kind) {
    switch (kind) {
    case 0:
        return "No contact with the emulator.\nMaybe the emulator needs to be reset.\n\nRetry to make contact ?\n\n"
               "(Pressing NO aborts debug session)";
    case 1: return "Failed to send message to emulator.\n\nContinue to retry ?\n\n(Pressing NO aborts debug session)";
    case 2: return "Many error messages received from emulator.\n\nContinue ?\n\n(Pressing NO aborts debug session)";
    default: return "Failed to receive message from emulator.\n\nContinue to retry ?\n\n(Pressing NO aborts debug session)";
    }
}

}  // namespace

EmulatorLink::EmulatorLink(LogFunction log, std::unique_ptr<SerialPortLink> port)
    : log_(std::move(log)), owned_(port ? std::move(port) : std::make_unique<SerialPortLink>()), port_(owned_.get()) {}

// Restricts the choices the port may offer, then opens it with the setup text over the default
// settings. The read timeout is set whatever the status is, and the status goes back to the caller
// unchanged.
std::uint16_t EmulatorLink::Open(const std::string& setup, const std::string& logName, const std::string& projectDir,
                                 const std::string& projectName) {
    PortChoices choices;
    choices.ports = {1, 2, 3, 4};
    choices.bauds = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200};
    choices.parities = "NEOMS";
    choices.dataBits = {7, 8};
    choices.stopBits = {1, 2};
    choices.handshakes = {1, 2, 3};
    port_->SetChoices(choices, logName, projectDir, projectName);
    PortSettings settings;  // 19200 baud, 'N', 8, 2, no handshaking
    const std::uint16_t status = port_->Open(setup, settings);
    port_->SetReadTimeout(kReceiveTimeout);
    return status;
}

// Reserves two bytes for the length, which is not known until EndFrame fills them in.
void EmulatorLink::BeginFrame() { frame_.assign(2, 0); }

void EmulatorLink::AppendToFrame(const std::uint8_t* bytes, std::size_t count) { frame_.insert(frame_.end(), bytes, bytes + count); }

// Completes the frame: two length bytes, three header bytes (two address bytes and the group), the
// data, then the check byte. The limits are tested before the check byte is added, so they do not
// count it. The length covers the data alone: the five payload bytes of Go make a frame of 7, so
// the length is 7 - 2 - 3 = 2, and 8 bytes are sent.
std::uint16_t EmulatorLink::EndFrame() {
    if (frame_.size() < pod::kFrameMin || frame_.size() > pod::kFrameMax) DbuFatalErrorF("%s", "illegal length");
    const std::size_t length = frame_.size() - 2 - 3;
    frame_[0] = High(static_cast<std::uint16_t>(length));
    frame_[1] = Low(static_cast<std::uint16_t>(length));
    // The check byte is computed last because it also covers the length bytes just filled in.
    frame_.push_back(pod::CheckByte(frame_.data(), frame_.size()));
    return static_cast<std::uint16_t>(frame_.size());
}

void EmulatorLink::Purge() { port_->WaitForSilence(kPurgeQuiet, kPurgeLongest); }

// True means that the session is to be aborted.
bool EmulatorLink::ConfirmAbort() {
    // Nobody answers in a batch run: the session is given up.
    if (DbuIsBatchMode()) return true;
    platform::Reporter::Prompt prompt;
    prompt.text = "Are you sure you want to abort\nthis debug session ?";
    prompt.caption = "Abort debug session";
    prompt.buttons = platform::Reporter::Buttons::YesNo;
    prompt.icon = platform::Reporter::Icon::Error;
    prompt.defaultButton = 1;
    return platform::ShowPrompt(prompt) == platform::Reporter::Answer::Yes;
}

// Yes returns true. No ends the session once ConfirmAbort agrees, and otherwise the same question
// is put again. False comes back only for an answer that is neither Yes nor No. In batch mode the
// answer stays No and ConfirmAbort agrees at once, so no prompt appears.
bool EmulatorLink::AskToRetry(Box kind) {
    for (;;) {
        platform::Reporter::Answer answer = platform::Reporter::Answer::No;
        if (!DbuIsBatchMode()) {
            platform::Reporter::Prompt prompt;
            prompt.text = BoxText(static_cast<int>(kind));
            prompt.caption = "Communication error message";
            prompt.buttons = platform::Reporter::Buttons::YesNo;
            prompt.icon = platform::Reporter::Icon::Warning;
            answer = platform::ShowPrompt(prompt);
        }
        if (answer == platform::Reporter::Answer::Yes) return true;
        if (answer != platform::Reporter::Answer::No) return false;
        if (ConfirmAbort()) DbuFatalErrorF("%s", "Emulator does not respond.");
    }
}

// Runs one exchange: attention byte until the pod is ready, frame, two acknowledgements, reply.
// `expected` is the exact number of reply data bytes, or kSendOnly or kAckOnly to stop earlier.
// Every retry starts again at the attention byte and resends the whole frame. Returns 0 on success
// and 1 when the user's answer to the retry box is neither Yes nor No.
std::int16_t EmulatorLink::Transact(const std::uint8_t* frame, std::size_t length, std::uint8_t* header,
                                    std::uint8_t* data, int expected) {
    // Holds the latest kind of failure, which selects the text of the box once the attempts are
    // used up.
    Box error = Box::NoContact;
    int attempts = kAttempts;
    for (;;) {
        while (attempts > 0) {
            --attempts;
            bool ready = false;
            // Only timeouts repeat this loop. A text or an unexpected byte purges the line and
            // costs the attempt.
            for (int timeouts = 0;;) {
                port_->WriteByte(pod::kAttention);
                const int byte = port_->ReadByte();
                if (byte == pod::kReady) {
                    ready = true;
                    break;
                }
                if (byte == SerialPortLink::kTimedOut) {
                    error = Box::NoContact;
                    // The first two timeouts send the attention byte again within the same
                    // attempt; the third falls through to the zero bytes. With five attempts, a
                    // silent pod thus gets 15 attention bytes before the user is asked.
                    if (++timeouts < 3) continue;
                    // Whatever the pod waits for, 256 zero bytes end it.
                    for (int i = 0; i < 256; ++i) port_->WriteByte(0);
                } else if (byte == pod::kTextStart) {
                    if (ShowEmulatorMessage(kTextTimeout)) error = Box::ManyMessages;
                }
                Purge();
                break;
            }
            if (!ready) continue;
            port_->WriteBlock(frame, length);
            // Success here means no more than that the bytes were written. Any answer is still to
            // come and must be read by the caller.
            if (expected == kSendOnly) return 0;
            bool acknowledged = true;
            // Both acknowledgements must arrive in a row. A text in place of one is shown, but the
            // attempt still counts as a failed send.
            for (int i = 0; i < 2 && acknowledged; ++i) {
                const int byte = port_->ReadByte();
                if (byte == pod::kAck) continue;
                if (byte == pod::kTextStart) ShowEmulatorMessage(kTextTimeout);
                acknowledged = false;
            }
            if (!acknowledged) {
                Purge();
                error = Box::SendFailed;
                continue;
            }
            if (expected == kAckOnly) return 0;
            const std::int16_t reply = ReceiveReply(header, data, expected);
            // A positive result is worth another attempt; zero or a negative one ends the
            // exchange.
            if (reply <= 0) return reply;
            error = Box::ReceiveFailed;
        }
        Purge();
        if (!AskToRetry(error)) return 1;
        attempts = kAttempts;
    }
}

// Reads a start byte, the length, three header bytes, the data and a check byte. Returns 0 for a
// good reply and 1 for anything else. Header and data are stored as they arrive, before the sum is
// known, so their contents count only when the result is 0.
std::int16_t EmulatorLink::ReceiveReply(std::uint8_t* header, std::uint8_t* data, int expected) {
    int byte = port_->ReadByte();
    // Up to two further acknowledgement bytes are skipped before the reply; a third one gives up.
    for (int bars = 0; byte == pod::kAck; byte = port_->ReadByte())
        if (++bars > 2) {
            Purge();
            return 1;
        }
    if (byte == SerialPortLink::kTimedOut) return 1;
    if (byte == pod::kTextStart) {
        ShowEmulatorMessage(kTextTimeout);
        return 1;
    }
    if (byte != pod::kReplyStart) {
        Purge();
        return 1;
    }
    const int length = port_->ReadByte();
    if (length == SerialPortLink::kTimedOut) return 1;
    // Nothing is stored unless the length matches, so `data` needs room for exactly `expected`
    // bytes.
    if (length != expected) {
        Purge();
        return 1;
    }
    // The length, header, data and check byte must add up to 0 modulo 256; the start byte is left
    // out. For length 1, header 00 10 00 and data 05 the sum is 0x16, so the check byte must be
    // 0xEA.
    std::uint8_t sum = static_cast<std::uint8_t>(length);
    for (int i = 0; i < 3 + length + 1; ++i) {
        const int b = port_->ReadByte();
        if (b == SerialPortLink::kTimedOut) return 1;
        sum = static_cast<std::uint8_t>(sum + b);
        if (i < 3) header[i] = static_cast<std::uint8_t>(b);
        else if (i < 3 + length) data[i - 3] = static_cast<std::uint8_t>(b);
    }
    if (sum == 0) return 0;
    Purge();
    return 1;
}

// Reads a reply directly, with no handshake, resend or retry box. The word travels in the first
// two header bytes: 12 34 gives 0x1234 if bigEndian, else 0x3412. On failure `word` is left as it
// was.
std::int16_t EmulatorLink::ReceiveStopReply(std::uint16_t& word, bool bigEndian) {
    const std::int16_t status = ReceiveReply(header_, data_, 1);
    if (status != 0) return status;
    word = bigEndian ? static_cast<std::uint16_t>(header_[0] << 8 | header_[1])
                     : static_cast<std::uint16_t>(header_[1] << 8 | header_[0]);
    return 0;
}

// A bare byte outside the frame protocol: it needs no handshake, and no answer is read.
std::int16_t EmulatorLink::SendBreakByte() {
    port_->WriteByte(pod::kBreak);
    return 0;
}

// Reads a text made of a two-digit code and characters up to the next start byte or a timeout. The
// read timeout is changed for this call and put back on both the good and the failing return. A
// failure clears the text, sets the code to -1 and returns 1; with `banner` set it ends the
// session instead.
std::int16_t EmulatorLink::ReadEmulatorText(int milliseconds, bool banner) {
    const int old = port_->SetReadTimeout(milliseconds);
    const auto failed = [&] {
        messageText_.clear();
        messageCode_ = -1;
        port_->SetReadTimeout(old);
        return std::int16_t{1};
    };
    // Start bytes are optional here, because Transact and ReceiveReply have already consumed one
    // when they call, and so has a text that was ended by the next one's start byte.
    int byte = port_->ReadByte();
    while (byte == pod::kTextStart) byte = port_->ReadByte();
    // After a timeout on the first digit the second is not waited for.
    const int second = byte == SerialPortLink::kTimedOut ? byte : port_->ReadByte();
    if (byte < '0' || byte > '9' || second < '0' || second > '9') {
        if (banner) {
            failed();
            DbuFatalErrorF("%s", "VADE II+ or REVIvez emulator not found.");
        }
        return failed();
    }
    messageCode_ = (byte - '0') * 10 + (second - '0');
    messageText_.clear();
    while (messageText_.size() < kTextMax) {
        const int c = port_->ReadByte();
        if (c == SerialPortLink::kTimedOut || c == pod::kTextStart) break;
        // Control characters and bytes above 127 become dots, and a hyphen becomes a space. This
        // happens before the banner is compared below.
        messageText_ += c < 32 || c > 127 ? '.' : c == '-' ? ' ' : static_cast<char>(c);
    }
    port_->SetReadTimeout(old);
    if (banner) {
        if (messageText_.rfind("REVIvez", 0) == 0) {
            revivez_ = true;
            // Skips the seven letters and one separator: "REVIvez i2000" leaves "i2000". A banner
            // without a model leaves an empty string and gives kRevivez.
            const std::string model = messageText_.size() > 8 ? messageText_.substr(8) : std::string();
            kind_ = model.compare(0, 5, "i2000") == 0 ? kRevivezI2000
                    : model.compare(0, 4, "i500") == 0 ? kRevivezI500
                                                        : kRevivez;
        } else if (messageText_.rfind("VADE2+", 0) != 0) {
            DbuFatalErrorF("%s", "VADE II+ or REVIvez emulator not found.");
        }
    }
    if (log_) log_(messageText_ + "\n");
    return 0;
}

// Waits only briefly, so it suits polling. 0xFFFF means that no text came, and `text` is then
// unchanged; codes from the pod lie between 0 and 99.
std::uint16_t EmulatorLink::ReadMessage(std::string& text) {
    if (ReadEmulatorText(20, false) != 0) return 0xFFFF;
    text = messageText_;
    return static_cast<std::uint16_t>(messageCode_);
}

// Returns 1 when a text was read and 0 when none came. The reset message ends the session, with
// operation_ as the error text.
int EmulatorLink::ShowEmulatorMessage(int milliseconds) {
    if (ReadEmulatorText(milliseconds, false) != 0) return 0;
    if (messageCode_ == pod::kMessageReset) DbuFatalErrorF("%s", operation_.c_str());
    // Holds the longest text: 511 characters plus 30 for the prefix, line end and terminator.
    char line[600];
    std::snprintf(line, sizeof line, "Message [%02d] from emulator: %s\n", messageCode_, messageText_.c_str());
    if (log_) log_(line);
    return 1;
}

std::int16_t EmulatorLink::Command(std::initializer_list<std::uint8_t> payload, int expected) {
    return Command(std::vector<std::uint8_t>(payload), expected);
}

// The payload must begin with the two address bytes and the group. Positive results of Transact
// become -1, so callers see 0 for success and a negative value for failure.
std::int16_t EmulatorLink::Command(const std::vector<std::uint8_t>& payload, int expected) {
    BeginFrame();
    AppendToFrame(payload.data(), payload.size());
    const std::uint16_t length = EndFrame();
    const std::vector<std::uint8_t> frame = frame_;
    const std::int16_t status = Transact(frame.data(), length, header_, data_, expected);
    return status == 0 ? 0 : status < 0 ? status : -1;
}

// The smallest frame: header bytes only, so its length field is 0.
std::int16_t EmulatorLink::Identify() { return Command({0x00, 0x00, pod::kGroupIdentify}, kSendOnly); }

// `records` must hold 120 bytes and is untouched on failure.
std::int16_t EmulatorLink::ReadTraceBlock(std::uint16_t index, std::uint8_t* records) {
    const std::int16_t status = Command({High(index), Low(index), pod::kGroupTrace, 0x00}, 120);
    if (status == 0) std::memcpy(records, data_, 120);
    return status;
}

// The pod's one-byte result stays in data_[0], where FillEeprom looks at it.
std::int16_t EmulatorLink::Fill(std::uint16_t address, std::uint16_t count, std::uint8_t value, std::uint8_t space) {
    return Command({High(address), Low(address), pod::kGroupMemory, pod::kMemFill, High(count), Low(count), value, space},
                   1);
}

bool EmulatorLink::FillEeprom(std::uint16_t address, std::uint16_t count, std::uint8_t value) {
    return Fill(address, count, value, pod::kSpaceEepromFill) == 0 && data_[0] == 0x00;
}

// The second command is sent only if the first succeeded.
std::int16_t EmulatorLink::InitPod() {
    const std::int16_t first = Command({0x01, 0x00, pod::kGroupMemory, pod::kMemInit}, 1);
    if (first != 0) return first;
    return Command({0x01, 0x00, pod::kGroupMemory, 0x01}, 1);
}

std::int16_t EmulatorLink::SetPc(std::uint16_t pc) {
    return Command({High(pc), Low(pc), pod::kGroupMemory, pod::kMemSetPc, 0, 0, 0, 0}, 1);
}

std::int16_t EmulatorLink::ReadPodMemory(std::uint16_t address, std::uint8_t selector, std::uint8_t count,
                                         std::uint8_t* out) {
    const std::int16_t status =
        Command({High(address), Low(address), pod::kGroupMemory, pod::kMemReadPod, selector, count}, count);
    if (status == 0) std::memcpy(out, data_, count);
    return status;
}

// Writes at most 32 bytes and drops the rest, so the caller must split larger areas. Success needs
// the command code echoed in data_[0], unlike FillEeprom, which expects 0.
bool EmulatorLink::WriteEepromBlock(std::uint16_t address, std::uint8_t count, const std::uint8_t* data) {
    std::vector<std::uint8_t> payload = {High(address), Low(address), pod::kGroupMemory, pod::kMemWriteEeprom};
    payload.insert(payload.end(), data, data + std::min<std::uint8_t>(count, 32));
    return Command(payload, 1) == 0 && data_[0] == pod::kMemWriteEeprom;
}

// Nothing is read after the frame, so the pod's later answer stays on the line for the caller.
std::int16_t EmulatorLink::Go() { return Command({0, 0, pod::kGroupRun, pod::kRunGo, 0}, kSendOnly); }

// The result comes from the reply header, low byte first: 34 12 gives 0x1234. 0xFFFF reports a
// failed command.
std::uint16_t EmulatorLink::Step() {
    if (Command({0, 0, pod::kGroupRun, pod::kRunStep, 0}, 1) != 0) return 0xFFFF;
    return static_cast<std::uint16_t>(header_[1] << 8 | header_[0]);
}

std::int16_t EmulatorLink::TraceGo() { return Command({0, 0, pod::kGroupRun, pod::kRunTraceGo}, kSendOnly); }
std::int16_t EmulatorLink::TimerGo() { return Command({0, 0, pod::kGroupRun, pod::kRunTimerGo}, kSendOnly); }

std::int16_t EmulatorLink::ResetTarget(std::uint8_t variant) {
    return Command({0, 0, pod::kGroupRun, pod::kRunReset, variant}, kAckOnly);
}

std::int16_t EmulatorLink::LiveWatchGo(std::uint8_t page, std::uint8_t kind) {
    return Command({0, 0, pod::kGroupRun, pod::kRunLiveWatch, page, kind, 0}, kSendOnly);
}

std::int16_t EmulatorLink::ReadTargetBytes(std::uint8_t space, std::uint8_t page, std::uint8_t address,
                                           std::uint8_t count, std::uint8_t* out) {
    const std::int16_t status = Command({0, space, pod::kGroupRun, pod::kRunReadTarget, page, address, count}, count);
    if (status == 0) std::memcpy(out, data_, count);
    return status;
}

// Waits for the acknowledgements only; the value is not read back.
std::int16_t EmulatorLink::WriteTargetByte(std::uint8_t space, std::uint8_t page, std::uint8_t address,
                                           std::uint8_t value) {
    return Command({0, space, pod::kGroupRun, pod::kRunWriteTarget, page, address, value}, kAckOnly);
}

std::int16_t EmulatorLink::WriteControl(std::uint16_t reg, std::uint8_t value, std::uint8_t mode) {
    return Command({High(reg), Low(reg), pod::kGroupControl, pod::kControlWrite, value, mode}, kAckOnly);
}

// The value arrives in the second header byte, not in the data byte that the reply also carries.
std::int16_t EmulatorLink::ReadControl(std::uint16_t reg, std::uint8_t& value) {
    const std::int16_t status = Command({High(reg), Low(reg), pod::kGroupControl, pod::kControlRead}, 1);
    if (status == 0) value = header_[1];
    return status;
}

std::int16_t EmulatorLink::SetBreakpointEntry(std::uint16_t address, std::uint8_t kind, std::uint8_t action) {
    return Command({High(address), Low(address), pod::kGroupBreakpoint, kind, action}, kAckOnly);
}

// Here the value is the third header byte; the three data bytes are received but not used.
std::int16_t EmulatorLink::ReadTimerStatus(std::uint16_t reg, std::uint8_t& value) {
    const std::int16_t status = Command({High(reg), Low(reg), pod::kGroupTimer, pod::kTimerStatus, 0, 1}, 3);
    if (status == 0) value = header_[2];
    return status;
}

std::int16_t EmulatorLink::ReadBlock32(std::uint16_t address, std::uint8_t space, std::uint8_t* out) {
    const std::int16_t status = Command({High(address), Low(address), pod::kGroupReadBlock, space, 0}, 32);
    if (status == 0) std::memcpy(out, data_, 32);
    return status;
}

std::int16_t EmulatorLink::ReadCode(std::uint16_t address, std::uint8_t count, std::uint8_t* out) {
    const std::int16_t status = Command({High(address), Low(address), pod::kGroupReadCode, pod::kReadCodeSub, count}, count);
    if (status == 0) std::memcpy(out, data_, count);
    return status;
}

// Takes the 20-byte request, with the address in r[5] and r[4] and a second word in r[9] and r[8],
// high byte first on the line. r[10] selects the operation: a space sends the whole request in one
// frame, while other values set control registers before a shorter frame. Only the start is sent
// here; the progress texts remain to be read.
std::int16_t EmulatorLink::StartProm(std::uint8_t* r) {
    if (r[10] == ' ') {
        return Command({r[5], r[4], pod::kGroupProm, r[6], r[9], r[8], 0x20, r[11], r[1], r[2], r[12], r[13], r[14],
                        r[15], r[16], r[17], r[18], r[19]},
                       kSendOnly);
    }
    std::uint8_t device = r[6], x = r[1], y = r[2];
    if (revivez_) {
        if (r[10] == 'A') {
            static constexpr std::pair<std::uint8_t, std::uint8_t> kDevices[] = {
                {1, 0x15}, {2, 0x16}, {3, 0x17}, {13, 0x18}};
            // The new code is also stored in the caller's request: device 13 becomes 0x18. None of
            // the new codes occurs as an old one, so a second pass changes nothing.
            for (const auto& [from, to] : kDevices)
                if (device == from) device = r[6] = to;
        }
        x = '\\';
        y = r[10] == 'A' ? 'J' : (r[10] == '@' || r[10] == 'B') ? 'D' : 'w';
    }
    WriteControl(0x0021, r[0], 2);
    WriteControl(0x0024, 0x80, 0);
    WriteControl(0x0024, 0x80, 1);
    // The registers get the request's own bytes, even where x and y were replaced for the frame.
    WriteControl(0x0022, r[1], 2);
    WriteControl(0x0023, r[2], 2);
    return Command({r[5], r[4], pod::kGroupProm, device, r[9], r[8], r[10], 0x00, x, y}, kSendOnly);
}

// At most 250 bytes go out in one call; the caller must split longer data.
std::int16_t EmulatorLink::WriteBlock(std::uint16_t address, const std::uint8_t* data, std::size_t count) {
    std::vector<std::uint8_t> payload = {High(address), Low(address), pod::kGroupWriteBlock};
    payload.insert(payload.end(), data, data + std::min<std::size_t>(count, 250));
    return Command(payload, kAckOnly);
}

std::int16_t EmulatorLink::WriteFlashBlock(std::uint16_t address, const std::uint8_t* data, std::size_t count) {
    std::vector<std::uint8_t> payload = {High(address), Low(address), pod::kGroupWriteFlash};
    payload.insert(payload.end(), data, data + std::min<std::size_t>(count, 250));
    return Command(payload, kAckOnly);
}

// Returns 10 when the location is not in the table; the bytes after it are not looked up. Pods
// other than the I2000 read one fixed control register and fill out[0] alone, whatever `count` is.
std::int16_t EmulatorLink::ReadSpecialRegisters(const std::vector<EmuLocation>& table, const EmuLocation& location,
                                                std::uint8_t count, std::uint8_t* out) {
    const auto found = std::find_if(table.begin(), table.end(), [&](const EmuLocation& l) {
        return l.zone == location.zone && l.address == location.address;
    });
    if (found == table.end()) return 10;
    if (!IsI2000()) {
        std::uint8_t value = 0;
        const std::int16_t status = ReadControl(0x8012, value);
        if (status == 0) out[0] = value;
        return status;
    }
    static constexpr std::uint16_t kZoneBase[] = {0x140, 0x160, 0, 0x100, 0, 0x200, 0};
    const std::uint16_t base = location.zone < 7 ? kZoneBase[location.zone] : 0;
    std::vector<std::uint8_t> payload = {0, 0, pod::kGroupSpecialRegisters};
    // Each register takes two address bytes in the payload, so 125 registers fill 250 bytes.
    const std::uint8_t wanted = std::min<std::uint8_t>(count, 125);
    for (std::uint8_t i = 0; i < wanted; ++i) {
        // Zone base plus the low address byte: zone 3 with address 0x0205 starts at 0x100 + 0x05 =
        // 0x105.
        const std::uint16_t at = static_cast<std::uint16_t>(base + (location.address & 0xFF) + i);
        payload.push_back(High(at));
        payload.push_back(Low(at));
    }
    const std::int16_t status = Command(payload, wanted);
    if (status == 0) std::memcpy(out, data_, wanted);
    return status;
}

// Must run before ProgramFlash, whose register indexes follow the order stored here.
void EmulatorLink::SetFlashRegisters(const EmuLocation& fmusr, const EmuLocation& fmcon, const EmuLocation& fmsech,
                                     const EmuLocation& fmsecl) {
    flash_[0] = fmusr;
    flash_[1] = fmcon;
    flash_[2] = fmsech;
    flash_[3] = fmsecl;
    flashKnown_ = true;
}

std::int16_t EmulatorLink::WriteFlashRegister(const EmuLocation& l, std::uint8_t value) {
    const std::uint8_t space = l.zone == 1 ? pod::kWriteBank1 : pod::kWriteRegisters;
    // Only zone 3 carries a page, in the high address byte: 0x0123 gives page 1 and address 0x23.
    const std::uint8_t page = l.zone == 3 ? static_cast<std::uint8_t>(l.address >> 8) : 0;
    return WriteTargetByte(space, page, static_cast<std::uint8_t>(l.address), value);
}

// Sets the target address, writes the register sequence unless `fast`, then sends the data, of
// which WriteFlashBlock takes at most 250 bytes. The pauses after the writes are part of the
// sequence. The result reflects the data block alone.
std::int16_t EmulatorLink::ProgramFlash(bool fast, std::uint16_t address, const std::uint8_t* data, std::size_t count) {
    const auto write = [&](int reg, std::uint8_t value, int pause) {
        WriteFlashRegister(flash_[reg], value);
        Pause(pause);
    };
    enum { kFmusr, kFmcon, kFmsech, kFmsecl };
    write(kFmsech, High(address), 5);
    write(kFmsecl, Low(address), 5);
    if (!fast) {
        write(kFmusr, 0xA5, 5);
        write(kFmcon, 0xA1, 50);
        write(kFmusr, 0xA5, 5);
        write(kFmcon, 0x50, 5);
    }
    const std::int16_t status = WriteFlashBlock(address, data, count);
    Pause(50);
    // Runs after a failed block too, so the register does not keep the value from the sequence.
    if (!fast) write(kFmusr, 0x00, 5);
    return status == 0 ? 0 : -1;
}

// Sets the sample source, then the clock source: 0, 4 or 6, anything else being fatal. Call it
// before SetRunMode, which merges clockSource_ into its own writes to the run control register.
void EmulatorLink::SetClock(std::uint8_t sampleSource, std::uint8_t clockSource, std::uint16_t clockCount) {
    WriteControl(0x0001, 0xC0, 0);
    sampleSource_ = sampleSource;
    static constexpr std::uint8_t kSampleValue[] = {0x00, 0x40, 0x80};
    // Must stay ahead of the lookup, as the table has only three entries.
    if (sampleSource > 2) DbuFatalErrorF("%s", "Illegal sample source");
    WriteControl(0x0001, kSampleValue[sampleSource], 1);
    clockCount = std::clamp<std::uint16_t>(clockCount, 2, 1000);
    clockSource_ = clockSource;
    clockCount_ = clockCount;
    if (clockSource == 0) {
        WriteControl(kRunControl, 0x04, 0);
    } else if (clockSource == 4) {
        WriteControl(kRunControl, 0x04, 1);
        WriteControl(kRunControl, 0x02, 0);
        // Equals 65536 - clockCount: a count of 2 gives 0xFFFE and 1000 gives 0xFC18. The clamp
        // above keeps the count in that range.
        const std::uint16_t divider = static_cast<std::uint16_t>(0xFFFF - (clockCount - 1));
        WriteControl(0x000B, High(divider), 2);
        WriteControl(0x000A, Low(divider), 2);
    } else if (clockSource == 6) {
        WriteControl(kRunControl, 0x06, 1);
    } else {
        DbuFatalErrorF("%s", "Illegal clock source");
    }
}

// Returns the mode in force: `m` when accepted, otherwise the one programmed before. A REVIvez
// takes 0, 1, 4, 5 and 6, other pods 0 to 5. For example, asking a REVIvez in mode 1 for mode 3
// returns 1.
std::int16_t EmulatorLink::SetRunMode(std::int16_t m) {
    const std::uint8_t c = clockSource_;
    const auto write = [&](std::uint8_t value, std::uint8_t mode) { WriteControl(kRunControl, value, mode); };
    // A refusal writes nothing to the pod, and selectedMode_ changes only if `m` is already the
    // programmed mode.
    const auto refused = [&]() -> std::int16_t {
        if (m == programmedMode_) selectedMode_ = m;
        return programmedMode_;
    };
    const bool plain = m == 0 || m == 4 || m == 5;
    if (plain) {
        // The clock source bits are merged in so that they survive: source 4 gives 0xC4.
        write(c | 0xC0, 2);
        write(c | 0xC0, 2);
    } else if (!revivez_) {
        if (m == 1) {
            // Entering mode 1 from another mode takes two steps, 0x84 then 0xA4 for source 4; when
            // already in mode 1, only the second is written.
            if (programmedMode_ != 1) write(c | 0x80, 2);
            write(c | 0xA0, 2);
        } else if (m == 3) {
            write(c | 0x20, 2);
        } else if (m != 2) {
            return refused();
        }
    } else if (m == 1) {
        write(c | 0x40, 0);
        write(c | 0xA0, 1);
    } else if (m != 6) {
        return refused();
    }
    // Modes 2 and 6 reach this point without a register write; they are only recorded.
    programmedMode_ = static_cast<std::uint8_t>(m);
    selectedMode_ = m;
    return m;
}
