#pragma once
#include <memory>

struct DgSessionLinks;

// The Call Stack, Disassembly and Register windows in the debugger module: their factories,
// the commands that open them and their View-menu part live from the module's start to its
// shut-down.
class DgCodeWindows {
public:
    enum Command : unsigned {
        kOpenRegister = 34318,
        kOpenCallStack = 34321,
        kOpenDisassembly = 34391,
    };
    DgCodeWindows();
    ~DgCodeWindows();
    DgCodeWindows(const DgCodeWindows&) = delete;
    DgCodeWindows& operator=(const DgCodeWindows&) = delete;

    // What the run control asks of these windows: the Call Stack's and the Disassembly's run to
    // cursor and set next statement, and the Disassembly window's stepping level.
    static void FillSessionLinks(DgSessionLinks& links);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};
