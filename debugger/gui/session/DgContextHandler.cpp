/*
 * Turns debug events into a list of stack frames with one selected, and passes the changes on to
 * listeners as DgContextHandlerEvent codes. HandleEvent drives it: Rebuild walks the callers from
 * the stop context, and SelectFrame makes the chosen frame the kernel's current context. The text
 * and breakpoint queries then read the frames by index. Breakpoints set from frames are recorded
 * in a static map beside the handler, and Delete uses it to remove them.
 */
#include "debugger/gui/session/DgContextHandler.h"

#include <algorithm>
#include <boost/format.hpp>
#include <cstdio>

#include "debugger/gui/session/DgBreakQueries.h"
#include "debugger/gui/session/DgSessionLinks.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/kit/DkValue.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfMessageBox.h"

namespace {

// Compared with DgDebugEvent::code, so the values must stay equal to the codes its senders use.
enum Event : std::uint32_t {
    kExecutionEnded = 0,
    kExecutionStarted = 1,
    kTargetReset = 2,
    kTargetChanged = 3,
    kCurrentContextChanged = 4,
    kStopContextChanged = 5,
    kBreakpointsChanged = 9,
    kSessionStarted = 10,
    kSessionEnding = 12,
    kTargetChangedForced = 15,
};

// A corrupt chain must not walk for ever.
constexpr unsigned kMaxFrames = 1000;

std::unique_ptr<DgContextHandler>& TheHandler() {
    static std::unique_ptr<DgContextHandler> handler;
    return handler;
}

// Kept outside the handler object because the free function DgToggleBreakpointAt also erases from
// it.
std::map<std::uint32_t, DcLocation>& Map() {
    static std::map<std::uint32_t, DcLocation> map;
    return map;
}

void Tell(DgContextHandlerEvent::Code code) { GeEvent<DgContextHandlerEvent>::Notify({code}); }

// A breakpoint can resolve to several locations; one equal to the given location is enough.
bool ResolvesTo(DkUserBreakpointHandle* breakpoint, const DcLocation& location) {
    const std::vector<DcLocation> at = DgBreakQueries::Locations(breakpoint);
    return std::find(at.begin(), at.end(), location) != at.end();
}

constexpr unsigned kYesNo = 4, kQuestionIcon = 0x20, kYes = 6;
constexpr unsigned kFileMustExist = 0x1000, kHideReadOnly = 0x4;

}  // namespace

DgContextHandler& DgContextHandler::Instance() {
    if (!TheHandler()) Create();
    return *TheHandler();
}

void DgContextHandler::Create() {
    if (TheHandler()) return;
    TheHandler().reset(new DgContextHandler());
    // While the target executes the frame list stays empty, until an event rebuilds it.
    if (!HasFunctionContext()) {
        TheHandler()->Rebuild(0);
        TheHandler()->SelectFrame(0);
    }
}

void DgContextHandler::Delete() {
    // Breakpoints set from frames go, unless the user moved them elsewhere.
    for (DkUserBreakpointHandle* breakpoint : DgBreakQueries::OfKind(DgBreakQueries::kCodeType)) {
        const auto found = Map().find(DgBreakQueries::Id(breakpoint));
        if (found != Map().end() && ResolvesTo(breakpoint, found->second)) DgBreakQueries::Delete(breakpoint);
    }
    // Cleared even for the breakpoints that stayed, so the next handler starts without records.
    Map().clear();
    TheHandler().reset();
}

bool DgContextHandler::Exists() { return TheHandler() != nullptr; }

// Without a kernel table or a stop context the answer is false, the same as for a stopped target.
bool DgContextHandler::HasFunctionContext() {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return false;
    DkContextHandle* stop = kernel->GetStopContext();
    return stop && kernel->ContextQuery(stop) != 0;
}

const std::map<std::uint32_t, DcLocation>& DgContextHandler::CallStackBreakpoints() { return Map(); }

void DgContextHandler::NotifyContextKind() {
    Tell(HasFunctionContext() ? DgContextHandlerEvent::kExecuting : DgContextHandlerEvent::kStopped);
}

// Only fills the list and picks an index; the kernel learns of the choice through SelectFrame. An
// index beyond the new list becomes 0: 5 with three frames gives 0.
void DgContextHandler::Rebuild(unsigned current) {
    frames_.clear();
    DkContext frame = DkContext::GetStopContext();
    while (frame.GetHandle() && frames_.size() < kMaxFrames) {
        DcLocation at;
        // The first frame is kept even without a location; a later one without a location ends the
        // walk.
        if (!frames_.empty() && frame.GetLocation(at) != 0) break;
        frames_.push_back(frame);
        frame = frame.GetCallerContext();
    }
    current_ = current < frames_.size() ? current : 0;
}

bool DgContextHandler::SelectFrame(unsigned index) {
    if (index >= frames_.size()) return false;
    const unsigned before = current_;
    // Set before the kernel is called, so that an event handled during the call finds the new
    // index; a refusal puts the old one back.
    current_ = index;
    if (frames_[index].SetCurrentContext() == 0) return true;
    current_ = before;
    return false;
}

void DgContextHandler::Reset() {
    Rebuild(0);
    // With no frames this returns false before it reaches the kernel.
    SelectFrame(0);
}

void DgContextHandler::HandleEvent(const DgDebugEvent& event) {
    switch (event.code) {
    case kExecutionEnded:
        // Sent before the frames are rebuilt, so a listener that reads them now still gets the old
        // list; kFramesReset follows once the new one is in place.
        Tell(DgContextHandlerEvent::kStopped);
        Reset();
        Tell(DgContextHandlerEvent::kFramesReset);
        break;
    case kExecutionStarted: NotifyContextKind(); break;
    case kTargetReset:
    case kStopContextChanged:
        Reset();
        Tell(DgContextHandlerEvent::kFramesRebuilt);
        NotifyContextKind();
        break;
    case kTargetChanged:
    case kTargetChangedForced:
        // An executing target keeps its old frames. Otherwise the selected index survives the
        // rebuild where it can: index 2 stays with four frames and falls to 0 with two.
        if (HasFunctionContext()) break;
        Rebuild(current_);
        SelectFrame(current_);
        Tell(DgContextHandlerEvent::kFramesRebuilt);
        NotifyContextKind();
        break;
    case kCurrentContextChanged:
        previous_ = current_;
        Tell(DgContextHandlerEvent::kPreviousTaken);
        break;
    case kBreakpointsChanged: Tell(DgContextHandlerEvent::kBreakpointsChanged); break;
    default: break;
    }
}

// False for an index past the list as well as for a frame without a location, so callers need no
// range check of their own.
bool DgContextHandler::FrameLocation(unsigned index, DcLocation& location) const {
    return index < frames_.size() && frames_[index].GetLocation(location) == 0;
}

// Tries the function's full name, then a nearby symbol with the distance to it, then the bare
// address. A location 26 bytes past a symbol named start reads "[start + 0x1a]".
std::string DgContextHandler::FrameFunctionText(unsigned index) const {
    if (index >= frames_.size()) return std::string();
    const DkFunctionSymbol function = frames_[index].GetFunction();
    if (function.GetHandle()) return function.GetFullName();
    DcLocation at;
    if (!FrameLocation(index, at)) return "[PC = ?]";
    DcLocation symbolAt;
    std::vector<DkSymbol> symbols;
    if (DkSymbol::FindNearbySymbolLocation(at, true, false, symbolAt) && DkSymbol::FindAtLocation(symbols, symbolAt) &&
        !symbols.empty()) {
        char distance[32];
        std::snprintf(distance, sizeof distance, "0x%llx", static_cast<unsigned long long>(at - symbolAt));
        return "[" + symbols.front().GetFullName() + " + " + distance + "]";
    }
    return "[PC = " + at.ToString() + "]";
}

bool DgContextHandler::FrameHasFunction(unsigned index) const {
    return index < frames_.size() && frames_[index].GetFunction().GetHandle() != nullptr;
}

std::string DgContextHandler::FrameFunctionName(unsigned index) const {
    return FrameHasFunction(index) ? frames_[index].GetFunction().GetName() : std::string();
}

std::string DgContextHandler::FrameArgumentsText(unsigned index) const {
    if (!FrameHasFunction(index)) return std::string();
    const DkContext& frame = frames_[index];
    // Debug information lists the parameters as the first scope list, or before the locals of the
    // second one; the function's type tells how many there are.
    std::vector<DkCVariableSymbol> parameters = frame.GetLocals();
    if (parameters.empty()) {
        parameters = frame.GetLocals2();
        const std::uint32_t count = frame.GetFunction().GetType().AsFunctionType().GetParameterCount();
        // With two parameters and five symbols in the list, the first two stay.
        if (parameters.size() > count) parameters.resize(count);
    }
    std::string text;
    for (const DkCVariableSymbol& parameter : parameters) {
        DkValue value;
        std::string shown;
        // Read in this frame, not in the selected one. A failed read or format still takes its
        // place in the list, as in "1, ?, 7", so the later values keep their positions.
        if (parameter.GetValueIn(value, frame) != 0 || value.Format(shown, 0, false) != 0) shown = "?";
        if (!text.empty()) text += ", ";
        text += shown;
    }
    return text;
}

DkBreakCategoryHandle* DgContextHandler::CategoryId(int index) { return DgBreakQueries::CodeCategory(index); }

bool DgContextHandler::BreakpointCategoriesAtFrame(unsigned index, std::map<std::string, bool>& categories) const {
    categories.clear();
    DcLocation at;
    if (!FrameLocation(index, at)) return false;
    bool any = false;
    for (DkUserBreakpointHandle* breakpoint : DgBreakQueries::OfKind(DgBreakQueries::kCodeType)) {
        if (!ResolvesTo(breakpoint, at)) continue;
        // A new category starts as false, so one with only disabled breakpoints is still listed; a
        // single enabled breakpoint turns it true for good.
        bool& enabled = categories[DgBreakQueries::CategoryName(DgBreakQueries::Category(breakpoint))];
        enabled = enabled || DgBreakQueries::IsEnabled(breakpoint);
        any = true;
    }
    return any;
}

void DgContextHandler::ToggleBreakpointAtFrame(unsigned index, int category) {
    DcLocation at;
    if (!FrameLocation(index, at)) return;
    // Only a newly made breakpoint is recorded, with the location Delete later compares to tell
    // whether it was moved.
    if (const std::uint32_t made = DgToggleBreakpointAt(at, category)) Map()[made] = at;
}

void DgContextHandler::ToggleEnabledAtFrame(unsigned index) {
    DcLocation at;
    if (FrameLocation(index, at)) DgToggleEnabledAt(at);
}

// Deletes what matches and makes a breakpoint only when nothing matched. A match the kernel
// refuses to delete still counts, so no second breakpoint is put on top of it.
std::uint32_t DgToggleBreakpointAt(const DcLocation& location, int category) {
    const std::string wanted = category < 0 ? "" : DgBreakQueries::CategoryName(DgBreakQueries::CodeCategory(category));
    bool qualified = false, refused = false;
    for (DkUserBreakpointHandle* breakpoint : DgBreakQueries::OfKind(DgBreakQueries::kCodeType)) {
        if (!ResolvesTo(breakpoint, location)) continue;
        if (category >= 0 && DgBreakQueries::CategoryName(DgBreakQueries::Category(breakpoint)) != wanted) continue;
        qualified = true;
        // Read before the deletion, since the handle may no longer be used after it.
        const std::uint32_t id = DgBreakQueries::Id(breakpoint);
        if (DgBreakQueries::Delete(breakpoint)) {
            Map().erase(id);
        } else if (category >= 0) {
            // With a category given each refusal beeps by itself; with -1 they are gathered into
            // one beep after the loop.
            DgWarningBeep();
        } else {
            refused = true;
        }
    }
    if (refused) DgWarningBeep();
    if (qualified) return 0;
    DkUserBreakpointHandle* made =
        DgBreakQueries::Create(DgBreakQueries::CodeCategory(category), DkAbsoluteUle(location, 1), 1);
    if (!made) return 0;
    // The driver's categories make their breakpoints disabled, as the source driver's do: one
    // toggled on is enabled at once.
    DgBreakQueries::SetEnabled(made, true);
    return DgBreakQueries::Id(made);
}

void DgToggleEnabledAt(const DcLocation& location) {
    std::vector<DkUserBreakpointHandle*> at;
    for (DkUserBreakpointHandle* breakpoint : DgBreakQueries::OfKind(DgBreakQueries::kCodeType))
        if (ResolvesTo(breakpoint, location)) at.push_back(breakpoint);
    // Decided once before anything is changed, so all breakpoints end in the same state: one
    // enabled and one disabled both become disabled, and the next toggle enables both.
    const bool anyEnabled = std::any_of(at.begin(), at.end(), DgBreakQueries::IsEnabled);
    for (DkUserBreakpointHandle* breakpoint : at) DgBreakQueries::SetEnabled(breakpoint, !anyEnabled);
}

// The result is written only when the user agrees and picks a file; refusing the question or
// cancelling the dialog leaves it untouched.
bool DgAliasResolver::Resolve(const std::string& alias, std::string& result) {
    const std::string question = (boost::format(kQuestion) % alias).str();
    if (IfMessageBox(question.c_str(), kYesNo | kQuestionIcon) != kYes) return false;
    // The dialog is offered only the part after the last backslash: "src\lib\main.c" gives
    // "main.c". A name without one is offered whole.
    const std::size_t slash = alias.find_last_of('\\');
    const std::string name = slash == std::string::npos ? alias : alias.substr(slash + 1);
    IfFileDialog dialog("SourceFile", true, nullptr, name.c_str(), kFileMustExist | kHideReadOnly, nullptr, nullptr);
    if (dialog.DoModal() != QDialog::Accepted || dialog.Selection().isEmpty()) return false;
    result = dialog.Selection().front().toStdString();
    return true;
}

// A second start event keeps the resolver that already exists.
void DgAliasSubscriber::HandleEvent(const DgDebugEvent& event) {
    if (event.code == kSessionStarted && !resolver_) resolver_ = std::make_unique<DgAliasResolver>();
    if (event.code == kSessionEnding) resolver_.reset();
}
