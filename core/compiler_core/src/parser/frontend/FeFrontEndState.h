#pragma once
// What the front end's own parts share beyond the contract with the adaptor.

#include <string>
#include <string_view>

#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace fe {

// The sink every diagnostic of the front end goes to: the installed diagnostics hook, or a
// printer on standard error when none was installed (tools and tests without the adaptor).
DiagnosticSink& ActiveDiagnosticSink();
// The hooks the adaptor installed (empty ones before it did).
const HookTable& InstalledHooks();
// Where the parser stands (no position outside a parse): messages about types made without a
// declarator of their own point there.
Position CurrentParsePosition();
// Reports a failed internal check of the front end, `text` saying what failed.
void ReportInternalCheck(const char* text);
// Forgets the pointer, array, qualified and routine types made from the records of a unit
// whose region was released, so that no later unit meets them at a reused address.
void ForgetDerivedTypes();
// For tests: the unit read from memory instead of the configured source file.
void StartCompilationFromText(const std::string& name, std::string_view text);

}  // namespace fe
