#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/compiler_core/src/setup/SuSubSystem.h"

// The SAM8 link of the set-up chain: gives the compiler its identity, names the target's outputs
// and dialect, registers the target's options (and the words of "ZEDOZE8"), and after the parse
// loads the option values into the target's state, registers the target's messages and
// describes the target to the front end (types, memories, identification and model macros).
//
// The code generation is the last step: the compiler's entry passes the routine that builds the
// back end and registers the built-in assembler (and the object writer) with the output
// generator; tools that stop before code generation pass none.
class TSuTargetSetup : public virtual SuTargetSetupSystem {
public:
    using CodeGenerationSetup = void (*)(SuTargetSetup& setup);

    explicit TSuTargetSetup(CodeGenerationSetup codeGeneration = nullptr) : codeGeneration_(codeGeneration) {}
    void Setup(SuTargetSetup& setup, SuContinuation& continuation) override;

private:
    CodeGenerationSetup codeGeneration_;
};

// The target set-up factory of a compiler without code generation.
SuTargetSetupSystem* CreateTargetSetup();

// Announces the C dialect level the target allows (this target: 0, plain C only).
void TaAnnounceCDialect(SuTargetSetup& setup, int level);

class GoSetupAccessor;
class OgSetupAccessor;
struct TaGlobalState;

// The optimizer's switches for this target: no loop unrolling (3) nor transformation 11,
// function inlining (4) on, inlining's size limit 100; with `regvarDisabled` (the environment
// variable TR_REGVAR_DISABLE is defined) no transformation 7.
void TaSetupOptimizer(GoSetupAccessor& optimizer, bool regvarDisabled);
// The operations the core does in place on its types and memories: compound assignments
// and pointer steps.
void TaRegisterOptimizerOperations(GoSetupAccessor& optimizer, std::uint32_t coreFamily);
// The header lines of the output files: core, code and data model, EEPROM, then a blank one.
std::vector<std::pair<std::string, std::string>> TaHeaderLines(const TaGlobalState& state);
// The runtime-model attributes every module carries: runtime version, core, code and data model.
std::vector<std::pair<std::string, std::string>> TaRuntimeModel(const TaGlobalState& state);
// The processor variant of the object module: 0 sam8, 1 sam8x and sam8xrc, 3 the RI cores.
std::int32_t TaProcessorVariant(const TaGlobalState& state);
// The output generator's settings of the target: processor variant, module flag, runtime
// model, header lines and runtime option.
void TaSetupOutput(OgSetupAccessor& output, const TaGlobalState& state);
