#pragma once
#include <cstdint>

class TargetOptions;

// The target's process-wide state: the target option values, copied once after the parse, that
// the front end's type set-up and the code generator read.
struct TaGlobalState {
    std::uint32_t coreFamily = 0;
    bool rcVariant = false;
    std::int32_t dataModel = 0;
    std::int32_t codeModel = 0;
    bool eepromSupport = false;
    bool constantsInRom = false;
    bool tinyFuncLibraryCalls = false;
    bool dataAlignmentDisabled = false;
    bool genericPointers = true;  // always supported by this target
    std::uint32_t ebkLevel = 9;

    static TaGlobalState& Instance();
    void Reset() { *this = TaGlobalState(); }
    void LoadOptions(const TargetOptions& options);
};
