#pragma once

// Marks the public classes and functions of the build engine library (planengine), an ordinary
// shared library linked by import by the IDE and benchbuild; everything else stays hidden.
#define PLANENGINE_API __attribute__((visibility("default")))
