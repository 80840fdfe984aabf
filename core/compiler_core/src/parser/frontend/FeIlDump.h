#pragma once
// A readable dump of a unit's IL records for the front end's tests: the file scope's
// variables and routines with their types, storage and initializers, and each function body
// as its statements and expression trees with the operator numbers the IL translation reads.

#include <string>

#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace fe {

std::string DumpUnit(const TranslationUnit& unit);
std::string DumpType(const TypeRecord* type);

}  // namespace fe
