#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/options/COHOptionKinds.h"

// The rules of the two editions of the MISRA C guidelines as the MISRA options list them: per
// rule its category and its chapter. The published rule texts are not shipped, so a rule's
// item shows its number and category ("Rule 12.6 (advisory)").
struct COHMisraRule {
    uint32_t category;  // 1 required, 0 advisory
    uint32_t textId;    // the rule text's resource id in a language file
    uint32_t chapter;   // 1 for every MISRA C:1998 rule
};

// Edition 1 is MISRA C:1998 (127 rules, numbered 1 to 127), edition 2 MISRA C:2004 (141 rules,
// numbered chapter.rule, chapters 1 to 21); any other edition has no rules.
std::span<const COHMisraRule> MisraRules(int edition);
// The rule's number as the arguments write it: "12" in MISRA C:1998, "12.6" in MISRA C:2004.
std::string MisraRuleNumber(int edition, size_t index);
// The number of a rule within its chapter, from 1 (MISRA C:1998: the rule number).
int MisraRuleInChapter(int edition, size_t index);
// The check-list items of an edition's table: required rules checked by default, no switches.
std::vector<COHCheckListItem> MisraItems(int edition);
