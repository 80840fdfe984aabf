// Feeds arbitrary pod bytes to the emulator link's readers: replies, stop replies, pod texts
// and banners, and whole transactions. Every input must end in a result or in the driver's
// fatal error, never in a fault; what the readers hand out must stay within their buffers and
// the text rules (at most 511 characters, printable or '.').
#include <cstdint>
#include <cstdlib>
#include <string>

#include "debugger/driverlib/DbuMessages.h"
#include "debugger/emulator/EmulatorLink.h"

namespace {

// A pod whose every byte is already on the line: reads take the input in order, a purge takes
// the rest, and what the link writes goes nowhere.
class MemoryPort : public SerialPortLink {
public:
    MemoryPort(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    int SetReadTimeout(int milliseconds) override {
        const int old = timeout_;
        timeout_ = milliseconds;
        return old;
    }
    void WriteByte(std::uint8_t) override {}
    void WriteBlock(const std::uint8_t*, std::size_t) override {}
    int Poll() override { return at_ < size_ ? 1 : 0; }
    int ReadByte() override { return at_ < size_ ? data_[at_++] : kTimedOut; }
    void WaitForSilence(int, int) override { at_ = size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    int timeout_ = 500;
};

void CheckText(const EmulatorLink& link) {
    const std::string& text = link.MessageText();
    if (text.size() > 511) std::abort();
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 127) std::abort();
    if (link.MessageCode() < -1 || link.MessageCode() > 99) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // Nobody answers the communication boxes: the link gives up with its fatal error.
    DbuSetBatchMode();
    const std::uint8_t mode = data[0], expected = data[1];
    EmulatorLink link(nullptr, std::make_unique<MemoryPort>(data + 2, size - 2));
    std::uint8_t header[3], reply[256];
    try {
        switch (mode % 5) {
        case 0: link.ReceiveReply(header, reply, expected); break;
        case 1: {
            std::uint16_t word = 0;
            link.ReceiveStopReply(word, (mode & 0x80) != 0);
            break;
        }
        case 2:
            link.ReadEmulatorText(100, (mode & 0x80) != 0);
            CheckText(link);
            break;
        case 3: {
            std::uint8_t block[32];
            link.ReadBlock32(0x1234, 4, block);
            break;
        }
        default: {
            std::uint8_t bytes[255];
            link.ReadTargetBytes(2, 0, 0xC0, expected, bytes);
            break;
        }
        }
    } catch (const DbuErrorException&) {
    }
    CheckText(link);
    return 0;
}
