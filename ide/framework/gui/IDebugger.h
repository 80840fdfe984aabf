#pragma once
#include "ide/framework/gui/IfComponentRegistry.h"

// The debugger GUI module's interface, as the project manager drives a debug session through
// it. It lives with the framework so that the debugger's module and the project manager, which
// never include each other, share one class. The debugger's own description of its component
// (start session, load application, restart, end session, is application loaded) maps onto it:
// SetUp keeps the arguments, Debug starts the session and loads the file, EndSession ends it,
// IsSessionActive answers for a started session; the project manager's table holds, as the
// launcher and its tests were built on it. The debugger module publishes one object under the name "Debugger" in the component
// registry; asked for `kIDebuggerIID` (or for nothing more than the base) it answers itself.
// The object is static: AddRef and Release count nothing, and callers release what they got
// from QueryInterface as with any interface.
//
// The project manager calls, on the GUI thread only:
//   - SetUp once per active configuration, after loading the module, with the configuration's
//     debugger arguments taken apart;
//   - Debug to start a session on a file (after a make when the options ask for one);
//   - EndSession before builds, configuration changes and closing the workspace;
//   - ShutDown before the module is unloaded, and after a SetUp that answered false;
//   - IsSessionActive for the state of its commands.
class IDebugger : public IfUnknown {
public:
    // Prepares a session: the kernel library, the processor descriptor library and the driver
    // library (names as the tool chain writes them, such as "mimicdrv.dll"); `argc` pass-through
    // arguments in `argv` (the driver's own options, "/plugin" followed by a plug-in library,
    // "/setup" followed by a macro file, ...), in order; the file to debug; the tool chain's name.
    // The texts are valid during the call only. False when no session can be prepared.
    virtual bool SetUp(const char* kernel, const char* processor, const char* driver, int argc, const char* const* argv,
                       const char* file, const char* toolChain) = 0;
    // Downloads the file and starts the session; false on failure (the IDE's desktop then goes
    // back to its editing state).
    virtual bool Debug(const char* file) = 0;
    virtual void EndSession() = 0;
    // The IDE unloads the module next, or the set-up was refused.
    virtual void ShutDown() = 0;
    // True while a debug session runs.
    virtual bool IsSessionActive() = 0;

protected:
    ~IDebugger() = default;
};

// {0704EB0F-1630-40F8-9EA2-E778EED91547}
inline constexpr IfGuid kIDebuggerIID{0x0704EB0F, 0x1630, 0x40F8, {0x9E, 0xA2, 0xE7, 0x78, 0xEE, 0xD9, 0x15, 0x47}};

// The name under which the debugger module registers its object.
inline constexpr const char* kDebuggerComponentName = "Debugger";
