#include "core/compiler_core/src/target/codegen/TSuCodeGeneration.h"

#include <memory>

#include "core/compiler_core/src/backend/BeSettings.h"
#include "core/compiler_core/src/output/OgSetupAccessor.h"
#include "core/compiler_core/src/setup/SuSetup.h"
#include "core/compiler_core/src/target/asmbridge/OgAfe1.h"
#include "core/compiler_core/src/target/codegen/TBeBackend.h"

void TaSetupCodeGeneration(SuTargetSetup& setup) {
    static Afe1Factory assemblers;
    if (OgSetupAccessor* output = setup.GetOgSetupAccessor())
        output->SetAssemblerFactory(&assemblers);
    BeSettings* settings = setup.GetBeSettings();
    if (settings == nullptr)
        return;
    // One compilation per process, and its back end lives to the process's end: it is never
    // destroyed, since at exit it would free instruction graphs whose registries, statics of
    // other subsystems, may be gone already.
    static TBeBackend* backEnd = CreateTargetBackEnd(TaTypeServices()).release();
    settings->SetBackEnd(backEnd);
}
