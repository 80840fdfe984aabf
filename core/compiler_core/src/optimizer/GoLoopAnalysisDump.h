#pragma once
#include <string>
#include <vector>

class GoFunctionOptimizer;
class GoLoopAnalysis;
class GoLoopInfo;

// A readable account of what the loop scan and the loop records found in one function, for
// tests: the loops with their trip counts, the basic induction variables, and for each read,
// stored value and compared operand in a loop its defining loop and its induction form.
std::string GoDumpLoopAnalysis(GoFunctionOptimizer& function, const GoLoopAnalysis& analysis,
                               const std::vector<const GoLoopInfo*>& infos);
