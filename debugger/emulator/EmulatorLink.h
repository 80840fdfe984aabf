#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "debugger/emulator/SerialPortLink.h"

// A target location as the emulator keeps it: zone code and address.
struct EmuLocation {
    std::uint32_t zone = 0;
    std::uint64_t address = 0;
};

// The protocol layer between the emulator driver and the pod: each pod operation becomes a
// checked request frame, the pod's acknowledgement and reply are read with retries and
// resynchronisation, the pod family is recognised from its banner, and texts the pod sends on
// its own reach the debug log. Failures the user gives up on are fatal driver errors.
class EmulatorLink {
public:
    enum PodKind : std::int32_t { kVade = 0, kRevivez = 1, kRevivezI500 = 2, kRevivezI2000 = 3 };
    // Expected replies of a transaction besides a data length.
    static constexpr int kSendOnly = -1;
    static constexpr int kAckOnly = -2;
    using LogFunction = std::function<void(const std::string& text)>;

    // The link talks through `port`, a serial port link unless another is given.
    explicit EmulatorLink(LogFunction log, std::unique_ptr<SerialPortLink> port = nullptr);

    // Opens the port: the "-sp" set-up text over the presets 19200 baud, no parity, 8 data
    // bits, 2 stop bits, no handshaking; the log file when a name is given, a bare name in the
    // project's folder.
    std::uint16_t Open(const std::string& setup, const std::string& logName, const std::string& projectDir = {},
                       const std::string& projectName = {});
    SerialPortLink& Port() { return *port_; }

    // The operation a pod reset interrupts, for its fatal error.
    void SetOperationText(const std::string& text) { operation_ = text; }
    const std::string& OperationText() const { return operation_; }

    // Framing: the request frame of a payload, its length with the check byte.
    void BeginFrame();
    void AppendToFrame(const std::uint8_t* bytes, std::size_t count);
    std::uint16_t EndFrame();
    std::int16_t Transact(const std::uint8_t* frame, std::size_t length, std::uint8_t* header, std::uint8_t* data,
                          int expected);
    std::int16_t ReceiveReply(std::uint8_t* header, std::uint8_t* data, int expected);
    std::int16_t ReceiveStopReply(std::uint16_t& word, bool bigEndian);
    std::int16_t SendBreakByte();

    // Pod texts.
    std::int16_t ReadEmulatorText(int milliseconds, bool banner);
    std::uint16_t ReadMessage(std::string& text);
    int ShowEmulatorMessage(int milliseconds);
    bool ConfirmAbort();
    std::int32_t MessageCode() const { return messageCode_; }
    const std::string& MessageText() const { return messageText_; }

    // Commands.
    std::int16_t Identify();
    std::int16_t ReadTraceBlock(std::uint16_t index, std::uint8_t* records);
    std::int16_t Fill(std::uint16_t address, std::uint16_t count, std::uint8_t value, std::uint8_t space);
    bool FillEeprom(std::uint16_t address, std::uint16_t count, std::uint8_t value);
    std::int16_t InitPod();
    std::int16_t SetPc(std::uint16_t pc);
    std::int16_t ReadPodMemory(std::uint16_t address, std::uint8_t selector, std::uint8_t count, std::uint8_t* out);
    bool WriteEepromBlock(std::uint16_t address, std::uint8_t count, const std::uint8_t* data);
    std::int16_t Go();
    // The PC after the step, or 0xFFFF when the transaction failed.
    std::uint16_t Step();
    std::int16_t TraceGo();
    std::int16_t TimerGo();
    std::int16_t ResetTarget(std::uint8_t variant);
    std::int16_t LiveWatchGo(std::uint8_t page, std::uint8_t kind);
    std::int16_t ReadTargetBytes(std::uint8_t space, std::uint8_t page, std::uint8_t address, std::uint8_t count,
                                 std::uint8_t* out);
    std::int16_t WriteTargetByte(std::uint8_t space, std::uint8_t page, std::uint8_t address, std::uint8_t value);
    std::int16_t WriteControl(std::uint16_t reg, std::uint8_t value, std::uint8_t mode);
    std::int16_t ReadControl(std::uint16_t reg, std::uint8_t& value);
    std::int16_t SetBreakpointEntry(std::uint16_t address, std::uint8_t kind, std::uint8_t action);
    std::int16_t ReadTimerStatus(std::uint16_t reg, std::uint8_t& value);
    std::int16_t ReadBlock32(std::uint16_t address, std::uint8_t space, std::uint8_t* out);
    std::int16_t ReadCode(std::uint16_t address, std::uint8_t count, std::uint8_t* out);
    // Starts PROM programming from the PROM dialog's request of 20 bytes (the device code of an
    // REVIvez's family 'A' is mapped in place); progress comes as pod texts.
    std::int16_t StartProm(std::uint8_t* request);
    std::int16_t WriteBlock(std::uint16_t address, const std::uint8_t* data, std::size_t count);
    std::int16_t WriteFlashBlock(std::uint16_t address, const std::uint8_t* data, std::size_t count);
    // The special registers of a live-watch run: 10 when `location` is not in the table.
    std::int16_t ReadSpecialRegisters(const std::vector<EmuLocation>& table, const EmuLocation& location,
                                      std::uint8_t count, std::uint8_t* out);
    // The REVIvez's register access: its payloads are the pod's own; the target byte commands
    // serve both families here.
    std::int16_t ReadRegisterBytes(std::uint8_t space, std::uint8_t page, std::uint8_t address, std::uint8_t count,
                                   std::uint8_t* out) {
        return ReadTargetBytes(space, page, address, count, out);
    }
    std::int16_t WriteRegisterByte(std::uint8_t space, std::uint8_t page, std::uint8_t address, std::uint8_t value) {
        return WriteTargetByte(space, page, address, value);
    }

    // Flash programming of one block through the four flash control registers.
    void SetFlashRegisters(const EmuLocation& fmusr, const EmuLocation& fmcon, const EmuLocation& fmsech,
                           const EmuLocation& fmsecl);
    std::int16_t ProgramFlash(bool fast, std::uint16_t address, const std::uint8_t* data, std::size_t count);
    std::int16_t WriteFlashRegister(const EmuLocation& location, std::uint8_t value);
    const EmuLocation& Fmusr() const { return flash_[0]; }
    const EmuLocation& Fmcon() const { return flash_[1]; }

    // Run settings.
    void SetClock(std::uint8_t sampleSource, std::uint8_t clockSource, std::uint16_t clockCount);
    std::int16_t SetRunMode(std::int16_t mode);
    std::int16_t SelectRunMode(std::int16_t mode) { return selectedMode_ = mode; }
    std::int16_t SelectedRunMode() const { return selectedMode_; }
    std::uint8_t ClockSource() const { return clockSource_; }
    std::uint16_t ClockCount() const { return clockCount_; }
    std::uint8_t SampleSource() const { return sampleSource_; }
    void SetClockSource(std::uint8_t source) { clockSource_ = source; }
    void SetClockCount(std::uint16_t count) { clockCount_ = count; }

    PodKind Kind() const { return kind_; }
    bool IsRevivez() const { return revivez_; }
    bool IsI2000() const { return kind_ >= kRevivezI2000; }
    // What the connect sequence on the kernel's thread learns of the pod; the Emulator menu reads
    // it on the GUI thread.
    std::atomic<bool> ramBreakFound{false}, traceFound{false}, promFound{false};

    const std::uint8_t* ReplyHeader() const { return header_; }
    const std::uint8_t* ReplyData() const { return data_; }

private:
    // One transaction of a payload: 0 or -1 (1 when the communication box failed).
    std::int16_t Command(std::initializer_list<std::uint8_t> payload, int expected);
    std::int16_t Command(const std::vector<std::uint8_t>& payload, int expected);
    void Purge();
    enum class Box { NoContact = 0, SendFailed = 1, ManyMessages = 2, ReceiveFailed = 3 };
    // Yes: true; No and confirmed: fatal; a box that could not be shown: false.
    bool AskToRetry(Box kind);

    LogFunction log_;
    std::unique_ptr<SerialPortLink> owned_;
    SerialPortLink* port_;
    std::string operation_;
    std::atomic<PodKind> kind_{kVade};
    std::atomic<bool> revivez_{false};
    std::int32_t messageCode_ = 1;
    std::string messageText_;
    std::vector<std::uint8_t> frame_;
    std::uint8_t header_[3] = {};
    std::uint8_t data_[1024] = {};
    bool flashKnown_ = false;
    EmuLocation flash_[4];
    std::uint8_t sampleSource_ = 1;
    std::uint8_t clockSource_ = 4;
    std::uint16_t clockCount_ = 8;
    std::int16_t selectedMode_ = -1;
    std::uint8_t programmedMode_ = 0xFF;
};
