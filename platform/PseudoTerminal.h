#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The master side of a pseudo-terminal in raw mode: what stands in for a device on a serial
// line (the emulator pod simulator, tests of serial code). The slave's path is what a serial
// port opens; the master keeps a slave descriptor of its own, so that the line stays up while
// clients come and go.
class PseudoTerminal {
public:
    static std::unique_ptr<PseudoTerminal> Open(std::string& error);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int MasterDescriptor() const { return master_; }

    // Waits up to `milliseconds` (-1: for ever) for bytes from the slave side and reads what is
    // there, at most `size`: the count, 0 after the time-out.
    std::size_t Read(std::uint8_t* data, std::size_t size, int milliseconds);
    // Writes every byte, waiting while the line is full; false on an error.
    bool Write(const std::uint8_t* data, std::size_t count);

private:
    PseudoTerminal(int master, int slave, std::string path) : master_(master), slave_(slave), slavePath_(std::move(path)) {}

    int master_;
    int slave_;
    std::string slavePath_;
};

}  // namespace platform
