#pragma once
#include <cstdint>

#include "core/compiler_core/src/backend/forest/CgRuleTables.h"

// The SAM8 grammar descriptor that the target's code-generator interface hands to the
// generic code generator. One instance for the process; only its register tables change
// (reserved registers removed at set-up, colouring scores).
TaGrammar& Sam8Grammar();

// Whether the rule rightly emits nothing: the rules without an allocation action and the
// further rules whose code-generation action is empty (operator aliases, chains that only
// pass a value up, transparent conversions). The code generator asks it of a rule that has
// no code-generation routine; every other rule without one is a routine not built, which
// must stop the compilation rather than pass as empty code.
bool Sam8RuleWithoutCode(std::int32_t rule);
