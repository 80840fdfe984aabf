#pragma once

class GoFunctionOptimizer;
struct GoTargetControlRecord;

// Global common-subexpression elimination: expressions of one function that value numbering
// finds to compute one value, at least twice, are computed once into a temporary that the
// occurrences read. The occurrences of one block share a store placed before the first of
// them; a store whose block dominates another's serves both, and with code motion two stores
// of blocks that neither dominates are lifted into their common dominator when nothing the
// expression reads changes on the way. A store left serving one occurrence is not made.
// True when an expression was shared.
bool RunGcse(GoFunctionOptimizer& function, const GoTargetControlRecord& settings);
