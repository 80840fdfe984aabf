#pragma once
#include <cstdint>
#include <string>

// The simulator driver's part of the debugger's command line: driver kind, core, memory map from
// the debug file, batch mode, device description file and interrupt simulation. A bad option is
// fatal: Parse answers its text, empty when all was well.
struct TdDriverOptions {
    std::int32_t kind = 0;          // 0 none, 1 sim, 2 emu, 3 generic
    std::string kindText;           // "Simulator" after -d sim
    std::int32_t core = 2;          // the core index, sam8xrc until --core is given
    std::string coreName;           // what loaded modules must have been built for
    bool mapFromDebugFile = false;  // --mapu
    bool batch = false;             // -B
    std::string ddfPath;            // -p
    bool disableInterrupts = false; // --disable_interrupts

    std::string Parse(std::int32_t argc, const char* const* argv);
};
