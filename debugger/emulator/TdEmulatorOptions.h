#pragma once
#include <cstdint>
#include <string>

// The emulator driver's part of the debugger's command line: the generic driver options it
// needs (-B batch mode, -p device description, --core) and its own (download, flash, serial
// port, communication log, flash filler and clock). Unknown arguments are ignored here; a later
// occurrence of an option overrides an earlier one.
struct TdEmulatorOptions {
    bool batch = false;
    std::string ddfPath;
    std::int32_t core = 2;  // sam8xrc until --core is given
    bool suppressDownload = false;
    bool verifyDownload = false;
    bool flashDebugging = false;
    std::string portSetup;  // -sp
    std::string logName;    // -sl
    std::uint8_t filler = 0xFF;
    bool fillerDefined = false;
    std::uint8_t clockSource = 4;  // -ei 4, -ex 6, -ea 0
    std::uint16_t clockCount = 8;

    // Parses the arguments; a bad -ef value warns through the driver's messages. Answers the
    // text of a fatal option error, empty when all was well.
    std::string Parse(std::int32_t argc, const char* const* argv);
    // The reset variant the pod needs for the core: 1 for sam8xrc and sam8xrcri.
    std::uint8_t ResetVariant() const { return core == 2 || core == 3 ? 1 : 0; }
};
