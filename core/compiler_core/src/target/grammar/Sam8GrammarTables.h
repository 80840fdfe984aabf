#pragma once
#include <cstdint>

#include "core/compiler_core/src/backend/forest/CgRuleTables.h"
#include "core/compiler_core/src/backend/forest/CgTreeRewriter.h"

// The SAM8 matcher tables, generated at build time from sam8.grammar, and the actions they
// name. Sam8Grammar() puts them together into the target's grammar descriptor.

extern const TaTransition kSam8Transitions[];
extern const TaGoalTable kSam8GoalTable;
extern const TaItem kSam8Items[];
extern const std::int32_t kSam8StateCount;
extern const std::int32_t kSam8PatternCount;
extern const std::int32_t kSam8ItemCount;
extern const std::int32_t kSam8TerminalCount;
extern const std::int32_t kSam8RuleCount;
extern const std::int32_t kSam8FirstRegvarTerminal;
extern const std::int32_t kSam8LastRegvarTerminal;
extern const std::int16_t kSam8RegvarClasses[];
extern const std::uint8_t kSam8EvaluationOrder[];
// The cost model's figure per rule: the bytes the builder compared.
extern const std::int32_t kSam8RuleBytes[];
extern const TaAction kSam8RegalActions[];
extern const TaAction kSam8CodegenActions[];
extern const TaAction kSam8CopyActions[];

// The code-generation action of rules that emit nothing.
void TaEmptyAction(CgDerivation* below, CgDerivation* result);

// The attribute-copy actions: what a rule passes up from the record below it.
void TaCopyValueLeft(CgDerivation* below, CgDerivation* result);
void TaCopyValueLeftRight(CgDerivation* below, CgDerivation* result);
void TaCopyValue(CgDerivation* below, CgDerivation* result);
void TaCopyLeftValue(CgDerivation* below, CgDerivation* result);
void TaCopyRightValue(CgDerivation* below, CgDerivation* result);
void TaCopyLeftRight(CgDerivation* below, CgDerivation* result);
void TaCopyLeftRightSwapped(CgDerivation* below, CgDerivation* result);
void TaCopyValueLeftRightSwapped(CgDerivation* below, CgDerivation* result);
void TaCopyLeftChildren(CgDerivation* below, CgDerivation* result);
void TaCopyLeftRightValue(CgDerivation* below, CgDerivation* result);
