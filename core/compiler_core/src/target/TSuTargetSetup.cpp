/*
 * Sets up the compiler for its target in two halves around the parse. Before continuation.Run it
 * sets the identity, dialect and file extensions and creates the target's options. Afterwards it
 * copies the option values into TaGlobalState and describes the target to the front end from
 * there.
 */
#include "core/compiler_core/src/target/TSuTargetSetup.h"

#include <cstdint>

#include "core/compiler_core/src/optimizer/GoCompilerIdentification.h"
#include "core/compiler_core/src/output/OgSetupAccessor.h"
#include "core/compiler_core/src/parser/edg_specific/PaSetupAll.h"
#include "core/compiler_core/src/setup/SuContinuation.h"
#include "core/compiler_core/src/setup/SuSetup.h"
#include "core/compiler_core/src/target/TaGlobalState.h"
#include "core/compiler_core/src/target/TaInitFrontEndTypes.h"
#include "core/compiler_core/src/target/TaPredefinedMacros.h"
#include "core/compiler_core/src/target/TargetOptions.h"

namespace {

// The object format this compiler writes needs both of the two lowest level marks.
constexpr int kObjectFormatLevel = 2;
// Used both for the compiler's identification and for the level announced to the front end, so the
// two agree.
constexpr int kCDialect = 0;
constexpr std::uint32_t kTargetIdentifier = 0x0800;
constexpr std::uint32_t kVersionNumber = 230;

}  // namespace

// Either receiver may be absent and is then skipped. The level goes to the front end only; the
// object format level is fixed.
void TaAnnounceCDialect(SuTargetSetup& setup, int level) {
    if (PaSetupAll* frontEnd = setup.FrontEnd())
        frontEnd->InitCDialectAllowed(level);
    if (OgSetupAccessor* output = setup.GetOgSetupAccessor())
        output->SetObjectFormatLevel(kObjectFormatLevel);
}

void TSuTargetSetup::Setup(SuTargetSetup& setup, SuContinuation& continuation) {
    GoCompilerIdentification& identification = GoCompilerIdentification::Instance();
    identification.Set("C", "Samsung SAM8", "2.30A/W32", "1996-2026");
    identification.SetDialect(kCDialect);
    identification.SetMode(0);
    // Announced before the parse: the language options that the dialect allows (or refuses)
    // must be registered with all the others.
    TaAnnounceCDialect(setup, kCDialect);
    if (OgSetupAccessor* output = setup.GetOgSetupAccessor()) {
        output->SetObjectExtension("r18");
        output->SetAssemblerExtension("s18");
    }
    // Must exist before the parse and live until LoadOptions has read it.
    TargetOptions options(setup);

    continuation.Run();

    TaGlobalState& state = TaGlobalState::Instance();
    // Clears what an earlier set-up in this process left, so a field that LoadOptions does not set
    // has its default.
    state.Reset();
    state.LoadOptions(options);
    RegisterTargetMessages();

    // Without a front end the target state and messages are still in place; only the description
    // below is skipped.
    PaSetupAll* frontEnd = setup.FrontEnd();
    if (frontEnd == nullptr)
        return;
    TaInitFrontEndTypes(*frontEnd);
    frontEnd->SetLittleEndian(false);
    frontEnd->SetTid(kTargetIdentifier);
    frontEnd->SetVer(kVersionNumber);
    frontEnd->UseSingleFieldStructRule();
    // The macros are computed from the state, so this has to follow LoadOptions.
    for (const auto& [name, value] : TaPredefinedMacros(state))
        frontEnd->InitPredefinedMacros(name.c_str(), value.c_str());
}

// The caller takes ownership; SuSetupCommandLine keeps the object in a unique_ptr.
SuTargetSetupSystem* CreateTargetSetup() { return new TSuTargetSetup(); }
