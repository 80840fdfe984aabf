#pragma once

// Marks the public classes and functions of the framework's windowing library (shellkitgui):
// the library that GUI modules and the IDE program link by import, on top of the headless
// shellkit. Everything it does not mark stays hidden.
#define SHELLKITGUI_API __attribute__((visibility("default")))
