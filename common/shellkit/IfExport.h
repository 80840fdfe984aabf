#pragma once

// Marks the public classes and functions of the framework library (shellkit). The library is
// an ordinary shared library linked by import; everything else it holds stays hidden.
//
// The framework is split in two: shellkit (this folder) is the headless part that needs no
// Qt -- settings, argument variables, language resources, the log service and the rest of the
// services that the engine, the descriptors, benchbuild and the debugger's batch program use.
// The Qt Widgets part lives in ide/framework/gui/ as a library of its own on top of shellkit.
#define SHELLKIT_API __attribute__((visibility("default")))
