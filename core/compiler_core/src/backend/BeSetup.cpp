/*
 * Lends a settings object to the rest of the set-up chain, then wires up whatever back end was put
 * into it.
 */
#include "core/compiler_core/src/backend/BeSetup.h"

#include "core/compiler_core/src/backend/BeBackend.h"
#include "core/compiler_core/src/backend/BeSettings.h"
#include "core/compiler_core/src/setup/SuContinuation.h"
#include "core/compiler_core/src/setup/SuSetup.h"

void BeSetup::Setup(SuSetup& setup, SuContinuation& continuation) {
    BeSettings settings;
    // The setup gets a pointer to a local object, so the continuation must run before this
    // function returns.
    setup.SetBeSettings(&settings);
    continuation.Run();
    BeBackend* backEnd = settings.BackEnd();
    if (backEnd != nullptr) {
        backEnd->SetOutputGenerator(setup.Output());
        backEnd->SetSettings(settings);
    }
    setup.SetBackEnd(backEnd);
}

SuSubSystem* BeCreateSetup() {
    static BeSetup subsystem;
    return &subsystem;
}
