#pragma once

class PaSetupAccessor;
struct TaMemoryDescription;

// Describes the SAM8 types, memories and pointers to the front end through its set-up object
// and hands it a new target control; the target options of the state decide the memory roles.
void TaInitFrontEndTypes(PaSetupAccessor& setup);
// The memory description built by the first call (and updated by every call).
const TaMemoryDescription& TaMemories();
