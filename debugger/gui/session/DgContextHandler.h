#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "debugger/kit/DkClientTable.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkKernelFunctions.h"

// What the context handler tells the Call Stack and variable windows.
struct DgContextHandlerEvent {
    enum Code : int {
        kPreviousTaken = 0,
        kFramesRebuilt = 1,
        kFramesReset = 2,
        kExecuting = 3,
        kStopped = 4,
        kBreakpointsChanged = 5,
    };
    Code code;
};

// Follows the target's call chain for the GUI: the frames of the current stop, innermost first,
// the frame the user made current, and the listeners told when either changes. A frame is made
// current by making its context the kernel's current context, which the source driver's marks
// follow. It also formats a frame's function text and toggles code breakpoints at a frame's
// location; those set from a frame go again when the session ends, unless the user moved them.
// One handler exists while an application is loaded.
class DgContextHandler : public GeEvent<DgDebugEvent>::Handler {
public:
    // The module's handler, made when asked for while none exists.
    static DgContextHandler& Instance();
    static void Create();
    // Removes the call-stack breakpoints first.
    static void Delete();
    static bool Exists();
    // True while the target executes (the kernel's stop context is executing).
    static bool HasFunctionContext();

    void HandleEvent(const DgDebugEvent& event) override;
    // Listener code 3 while the target executes, else 4.
    void NotifyContextKind();
    // Frames rebuilt from the stop, frame 0 current and selected.
    void Reset();
    // False, the selection kept, when the index is out of range or the kernel refuses the frame.
    bool SelectFrame(unsigned index);

    std::size_t FrameCount() const { return frames_.size(); }
    unsigned CurrentIndex() const { return current_; }
    unsigned PreviousIndex() const { return previous_; }
    const DkContext& Frame(unsigned index) const { return frames_.at(index); }

    std::string FrameFunctionText(unsigned index) const;
    bool FrameHasFunction(unsigned index) const;
    // The function's short name; empty without one.
    std::string FrameFunctionName(unsigned index) const;
    // The values of the function's parameters in the frame, each in the default display format
    // ("?" when it cannot be read), joined by ", "; empty without a function.
    std::string FrameArgumentsText(unsigned index) const;
    // The index-th category that supports code breakpoints, the first when out of range.
    static DkBreakCategoryHandle* CategoryId(int index);
    // The categories of the code breakpoints at the frame's location, true when one of a
    // category is enabled; false when there is none.
    bool BreakpointCategoriesAtFrame(unsigned index, std::map<std::string, bool>& categories) const;
    // With category -1 every code breakpoint at the frame's location goes, else those of the
    // category; when none went, one of the category (the first for -1) is made there.
    void ToggleBreakpointAtFrame(unsigned index, int category);
    void ToggleEnabledAtFrame(unsigned index);
    // Breakpoints set from frames, by identifier, with the location they were set at.
    static const std::map<std::uint32_t, DcLocation>& CallStackBreakpoints();

private:
    DgContextHandler() = default;
    void Rebuild(unsigned current);
    bool FrameLocation(unsigned index, DcLocation& location) const;

    unsigned previous_ = 0;
    unsigned current_ = 0;
    std::vector<DkContext> frames_;
};

// Toggles of code breakpoints at a location, shared by the frames and the disassembly lines: the
// identifier of one made, 0 when none was; a deletion the kernel refuses beeps.
std::uint32_t DgToggleBreakpointAt(const DcLocation& location, int category);
void DgToggleEnabledAt(const DcLocation& location);

// Lets the user locate a source file the debug information names but the kernel cannot find.
class DgAliasResolver : public DkAliasResolver {
public:
    static constexpr const char* kQuestion =
        "The source file\n%1%\ncould not be found.\nDo you want to locate it yourself?";
    bool Resolve(const std::string& alias, std::string& result) override;
};

// Owns the module's alias resolver from the session's start (debug event 10) to its end (12).
class DgAliasSubscriber : public GeEvent<DgDebugEvent>::Handler {
public:
    void HandleEvent(const DgDebugEvent& event) override;
    bool HasResolver() const { return resolver_ != nullptr; }

private:
    std::unique_ptr<DgAliasResolver> resolver_;
};
