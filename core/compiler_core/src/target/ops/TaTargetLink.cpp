/*
 * Holds the one link through which the target operations reach their support; Connect swaps it and
 * returns the old one, so a caller can restore it.
 */
#include "core/compiler_core/src/target/ops/TaTargetLink.h"

#include "core/compiler_core/src/target/instr/TaInternalError.h"

namespace {
TaTargetLink* connected = nullptr;
}

TaTargetLink* TaTargetLink::Get() { return connected; }

TaTargetLink* TaTargetLink::Connect(TaTargetLink* link) {
    TaTargetLink* previous = connected;
    connected = link;
    return previous;
}

TaTargetLink* TaRequireTargetLink(const char* routine) {
    if (connected == nullptr) TaInternalError(routine, "target support not connected", 0, 0, -1);
    return connected;
}
