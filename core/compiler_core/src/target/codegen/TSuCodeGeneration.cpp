#include "core/compiler_core/src/target/codegen/TSuCodeGeneration.h"

#include <memory>

#include "core/compiler_core/src/backend/BeSettings.h"
#include "core/compiler_core/src/output/OgSetupAccessor.h"
#include "core/compiler_core/src/setup/SuSetup.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/asmbridge/OgObjectOutputSetup.h"
#include "core/compiler_core/src/target/codegen/TBeBackend.h"

namespace {

// The assembler's processor option for the core the options chose: 0 SAM8, 1 SAM8x, 2 SAM8xRC,
// 3 SAM8xRI, 4 SAM8xRCRI.
std::uint8_t AssemblerProcessor(const TaGlobalState& state) {
    if (state.coreFamily == 0)
        return 0;
    const std::uint8_t base = state.coreFamily == 1 ? 1 : 3;
    return static_cast<std::uint8_t>(base + (state.rcVariant ? 1 : 0));
}

}  // namespace

void TaSetupCodeGeneration(SuTargetSetup& setup) {
    if (OgSetupAccessor* output = setup.GetOgSetupAccessor())
        OgRegisterObjectOutput(*output, AssemblerProcessor(TaGlobalState::Instance()));
    BeSettings* settings = setup.GetBeSettings();
    if (settings == nullptr)
        return;
    // One compilation per process, and its back end lives to the process's end: it is never
    // destroyed, since at exit it would free instruction graphs whose registries, statics of
    // other subsystems, may be gone already.
    static TBeBackend* backEnd = CreateTargetBackEnd(TaTypeServices()).release();
    settings->SetBackEnd(backEnd);
}
