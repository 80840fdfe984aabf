#pragma once
#include <string>

class BeTypeServices;
class CgCvmForest;

// The forest of a function as text, for tests: one line per root, block by block, nodes written
// as kind(operands) with their types, variables with where they live.
std::string CgDumpForest(const CgCvmForest& forest, const BeTypeServices& types);
