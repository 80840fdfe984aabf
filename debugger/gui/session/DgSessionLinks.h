#pragma once
#include <cstdint>
#include <functional>
#include <string>

class IEditorView;
struct EdIfPos;

// What the run control and the source driver ask of the rest of the debugger module: whether an
// application is loaded, the debugger options they follow, the session's run-to step and the
// windows they hand over to. The module's session object fills it in; tests fill in what they
// need. A member left empty answers false or does nothing.
struct DgSessionLinks {
    // Session states 2 and 3: an application is being loaded or is loaded.
    std::function<bool()> isApplicationLoaded;
    // Set once a load has succeeded; the source driver waits for it before it marks breakpoints.
    std::function<bool()> applicationLoadedFlag;
    // The session's run to the options' run-to text (after a reset).
    std::function<void()> runTo;
    // The debugger options: the step mode of source-level steps, and whether every instance of
    // a source line is used without asking.
    std::function<bool()> stepMode;
    std::function<bool()> alwaysPickAllInstances;
    std::function<void(bool)> setAlwaysPickAllInstances;
    // Opens (and activates) a window of the debug desktop by its factory name.
    std::function<void(const char* name, bool activate)> openWindow;
    // QuickWatch of an expression, and adding one to the Watch window.
    std::function<void(const std::string&)> quickWatch;
    std::function<void(const std::string&)> addWatch;
    // The value shown under the mouse at a position of an editor view; empty for none.
    std::function<std::string(IEditorView& view, const EdIfPos& position)> hoverText;
    // The Disassembly window, once it exists: whether it is open, and its re-synchronisation
    // after the stepping level changed (true at instruction level).
    std::function<bool()> disassemblyWindowExists;
    std::function<void(bool instructionLevel)> synchronizeDisassembly;
    // Run to Cursor in the Call Stack window, which can when it has the focus and one frame row
    // selected; the kernel's status.
    std::function<bool()> callStackCanRunToCursor;
    std::function<std::uint16_t()> callStackRunToCursor;
    // Run to Cursor and Set Next Statement at the Disassembly window's cursor line, which it
    // offers while it has the focus; the run's status.
    std::function<bool()> disassemblyHasFocus;
    std::function<std::uint16_t()> disassemblyRunToCursor;
    std::function<void()> disassemblySetNextStatement;
};

void DgSetSessionLinks(DgSessionLinks links);
const DgSessionLinks& DgGetSessionLinks();

// Shorthands of the links above.
bool DgIsApplicationLoaded();
bool DgApplicationLoadedFlag();

// The warning beep of a refused command, and how many sounded since the process started (what a
// test can see of them).
void DgWarningBeep();
int DgWarningBeepCount();
