#pragma once
#include <cstdint>
#include <string>

class TargetOptions;

// The target's process-wide state: the target option values, copied once after the parse, that
// the front end's type set-up and the code generator read, and what the code generator keeps of
// the function it generates now.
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

    // Per function: the bytes the prologue saved registers into (read by the epilogue), the
    // resource that carries the return value (-1 until a return sets it) and the flag of the
    // closing simplification passes.
    std::int32_t savedRegisterSize = 0;
    std::int32_t returnRegister = -1;
    bool finalSimplification = false;

    static TaGlobalState& Instance();
    void Reset() { *this = TaGlobalState(); }
    void LoadOptions(const TargetOptions& options);

    // The symbol that names the runtime model of every module, set once by the set-up.
    static void SetRuntimeModelSymbol(std::string symbol);
    static const std::string& RuntimeModelSymbol();
};
