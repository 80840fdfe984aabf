#pragma once
#include <string>

class GoCallGraphObjects;
class GoCvm;
class GoCvmList;
class GoFunctionOptimizer;
namespace quillc {
class PaSymbol;
}

// Readable dumps of the optimizer's trees for tests: one line per statement, expressions in
// prefix form with the operation's name, constants, loads, stores and conversions with their
// type, labels numbered in order of appearance.
std::string GoDumpRoots(const GoCvmList& roots);
std::string GoDumpExpression(GoCvm* node);
std::string GoDumpFunction(GoFunctionOptimizer& function);
// Every object of the module in order: functions with their statements, data objects with
// their static initializers.
std::string GoDumpModule(GoCallGraphObjects& module);
// The elements a static initializer's walk reports.
std::string GoDumpInitializer(const quillc::PaSymbol* symbol);
