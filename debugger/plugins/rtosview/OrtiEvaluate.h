#pragma once
#include <string>

#include "debugger/plugins/rtosview/OrtiModel.h"

// The texts the windows show for attribute values, evaluated through the debugger kernel in
// its current context. Nothing of an ORTI file is ever run as host code: expressions go to
// the kernel's evaluator, which reads target memory.

// The display radix of a window by its name: "kBin" 1, "kOct" 2, "kDec" 3, any other 4 (hex).
int OrtiRadixFromName(const std::string& name);

// The text of one attribute of one object: a string attribute as written, an enumeration's
// matching element, a C-typed value formatted in the radix; the not-available or error text
// otherwise (failures logged when the plug-in's ORTILogWarning setting is on).
std::string OrtiEvaluateAttribute(const OrtiObject& object, const AttributeDecl& declaration, int radix);

// The display text of the running task (the OS object's RUNNINGTASK), empty when nothing
// matches or it cannot be evaluated. Kept until marked stale (at every stop).
std::string OrtiRunningTaskName();
void OrtiMarkRunningTaskStale();
