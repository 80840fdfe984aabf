#pragma once
#include <list>
#include <string>

#include "ide/projectmanager/engine/PmExport.h"

class PmConfiguration;
class PmiDebugger;

// The exported handle of a tool chain's debugger entry: its name, its library and the arguments
// a debug session of a configuration starts with.
class PLANENGINE_API PmDebugger {
public:
    explicit PmDebugger(PmiDebugger* debugger = nullptr) : debugger_(debugger) {}
    operator const void*() const { return debugger_ ? this : nullptr; }

    std::string Name() const;
    // Appends the start arguments ("/driver", "/proc", "/file", ...) for the configuration.
    void GetToolArguments(std::list<std::string>* arguments, PmConfiguration* configuration) const;
    // False, the text untouched, when there is no entry or it names no library.
    bool DebuggerDllFile(std::string* file) const;

    PmiDebugger* Imp() const { return debugger_; }

private:
    PmiDebugger* debugger_;
};
