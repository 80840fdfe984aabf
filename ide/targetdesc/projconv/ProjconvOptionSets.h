#pragma once

class COHRegistryI;

// The option sets of the earlier SAM8 tool chain, with which its projects were written: the
// earlier levels of the SAM8 descriptor's own sets (the same declarations), the debugger PROBIX
// of that time, and for library projects the librarian PACKO of that time.
namespace projconv {

// The general settings, the compiler QUILLC, the assembler QUILLA, then the linker JOINEX and
// the debugger PROBIX (applications) or the librarian PACKO (libraries).
void RegisterOptionSets(COHRegistryI& registry, bool library);

// Whether each step of the compiler's common options ran (the first, the warnings-as-errors
// level, the call-frame level).
struct CompilerSteps {
    bool common = false;
    bool warningsAreErrors = false;
    bool runtimeInfo = false;
};
const CompilerSteps& CompilerStepsDone();

}  // namespace projconv
