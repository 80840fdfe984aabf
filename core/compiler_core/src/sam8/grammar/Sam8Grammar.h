#pragma once
#include "core/compiler_core/src/backend/forest/CgRuleTables.h"

// The SAM8 grammar descriptor that the target's code-generator interface hands to the
// generic code generator. One instance for the process; only its register tables change
// (reserved registers removed at set-up, colouring scores).
TaGrammar& Sam8Grammar();
