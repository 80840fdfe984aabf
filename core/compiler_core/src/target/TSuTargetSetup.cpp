#include "core/compiler_core/src/target/TSuTargetSetup.h"

#include "core/compiler_core/src/output/OgSetupAccessor.h"
#include "core/compiler_core/src/parser/edg_specific/PaSetupAll.h"
#include "core/compiler_core/src/setup/SuContinuation.h"
#include "core/compiler_core/src/setup/SuSetup.h"
#include "core/compiler_core/src/target/TaGlobalState.h"
#include "core/compiler_core/src/target/TargetOptions.h"

namespace {

// The object format this compiler writes needs both of the two lowest level marks.
constexpr int kObjectFormatLevel = 2;
constexpr int kCDialect = 0;

}  // namespace

void TaAnnounceCDialect(SuTargetSetup& setup, int level) {
    if (PaSetupAll* frontEnd = setup.FrontEnd())
        frontEnd->InitCDialectAllowed(level);
    if (OgSetupAccessor* output = setup.GetOgSetupAccessor())
        output->SetObjectFormatLevel(kObjectFormatLevel);
}

void TSuTargetSetup::Setup(SuTargetSetup& setup, SuContinuation& continuation) {
    // Announced before the parse: the language options that the dialect allows (or refuses)
    // must be registered with all the others.
    TaAnnounceCDialect(setup, kCDialect);
    if (OgSetupAccessor* output = setup.GetOgSetupAccessor()) {
        output->SetObjectExtension("r18");
        output->SetAssemblerExtension("s18");
    }
    TargetOptions options(setup);

    continuation.Run();

    TaGlobalState& state = TaGlobalState::Instance();
    state.Reset();
    state.LoadOptions(options);
    RegisterTargetMessages();
}

SuTargetSetupSystem* CreateTargetSetup() { return new TSuTargetSetup(); }
