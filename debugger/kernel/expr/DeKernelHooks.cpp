/*
 * Keeps one set of hooks; installing another replaces it whole.
 */
#include "debugger/kernel/expr/DeKernelHooks.h"

namespace {
DeKernelHooks installed;
}

void DeSetKernelHooks(DeKernelHooks hooks) { installed = std::move(hooks); }
const DeKernelHooks& DeHooks() { return installed; }
