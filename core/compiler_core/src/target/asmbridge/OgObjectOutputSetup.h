#pragma once
#include <cstdint>

class OgSetupAccessor;

// Gives the output generator the SAM8 target's built-in assembler (quilla's engine, for the
// processor option 0 to 4) and the Tavro object writer, and the target word the object module
// carries, the one the assembler writes for the same target. The target set-up calls it once,
// before the output generator is made.
void OgRegisterObjectOutput(OgSetupAccessor& output, std::uint8_t processor);
