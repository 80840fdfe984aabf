/*
 * Lets the kernel reach C++ categories and breakpoints through plain functions that take void
 * pointers. DkFillBreakpointClientSlots puts these functions into the client table; each turns its
 * cookie back into an object, calls the matching method and reduces the result to an integer, a
 * buffer or a handle. A provider enters itself with the kernel on construction, giving its own
 * address as the cookie, and leaves on destruction. Expressions change owner at this border: those
 * coming in are taken over, those going out are clones.
 */
#include "debugger/kit/DkUserBreakCategoryProvider.h"

#include <algorithm>
#include <cstring>

#include "debugger/kit/DkClientFunctions.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkUleUserBreakpointBase.h"

namespace {

// The cookie must have been made from a pointer of exactly this type, since a cast from void*
// adjusts no address.
DkUserBreakCategoryProvider* Provider(void* cookie) { return static_cast<DkUserBreakCategoryProvider*>(cookie); }
DkUserBreakpointBase* Breakpoint(void* cookie) { return static_cast<DkUserBreakpointBase*>(cookie); }
// DkUserBreakpointBase is a virtual base, from which static_cast can't go down; the dynamic cast
// also gives null for a breakpoint that isn't located.
DkUleUserBreakpointBase* Located(void* cookie) {
    return cookie ? dynamic_cast<DkUleUserBreakpointBase*>(Breakpoint(cookie)) : nullptr;
}

// Copies a text into a caller's buffer of `size` bytes: never past it, always terminated.
std::uint32_t CopyOut(const std::string& text, char* out, std::uint32_t size) {
    if (!out || size == 0) return 0;
    // One byte is kept for the terminator: "break" with a size of 4 copies 3 bytes, leaves "bre"
    // and returns 3.
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<std::uint32_t>(n);
}

std::uint32_t CategoryGetName(void* provider, char* out, std::uint32_t size) {
    return CopyOut(Provider(provider)->GetName(), out, size);
}
std::uint32_t CategoryGetDescription(void* provider, char* out, std::uint32_t size) {
    return CopyOut(Provider(provider)->GetDescription(), out, size);
}
std::uint32_t CategorySupportsType(void* provider, std::uint32_t type) {
    return Provider(provider)->SupportsType(static_cast<std::uint16_t>(type)) ? 1 : 0;
}
DkUserBreakpointHandle* CategoryCreateBreakpoint(void* provider, DkUleHandle* ule, std::uint32_t type) {
    // The expression is this library's for the call.
    const DkUle taken(ule);
    // `taken` ends with this call, so a breakpoint that keeps the expression needs its own copy.
    // The result is the handle stored by Register, so a breakpoint that wasn't registered comes
    // back as null.
    DkUleUserBreakpointBase* made = Provider(provider)->CreateBreakpoint(taken, static_cast<std::uint16_t>(type));
    return made ? made->LocatedHandle() : nullptr;
}
std::uint32_t CategoryDeleteBreakpoint(void* provider, void* breakpoint) {
    return breakpoint && Provider(provider)->DeleteBreakpoint(Breakpoint(breakpoint)) ? 1 : 0;
}
std::uint32_t BreakpointGetId(void* breakpoint) { return Breakpoint(breakpoint)->GetId(); }
DkUleHandle* BreakpointGetUle(void* breakpoint) {
    const DkUleUserBreakpointBase* located = Located(breakpoint);
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!located || !kernel) return nullptr;
    DkUle ule;
    located->GetUle(ule);
    // `ule` gives up its own handle on return, so the caller receives a separate clone.
    return ule.GetHandle() ? kernel->CloneUle(ule.GetHandle()) : nullptr;
}
void BreakpointSetUle(void* breakpoint, DkUleHandle* handle) {
    // Taken over before the lookup, so the handle is also released when the breakpoint isn't a
    // located one.
    const DkUle taken(handle);
    if (DkUleUserBreakpointBase* located = Located(breakpoint)) located->SetUle(taken);
}
std::uint32_t BreakpointIsEnabled(void* breakpoint) { return Breakpoint(breakpoint)->IsEnabled() ? 1 : 0; }
std::uint32_t BreakpointSetEnabled(void* breakpoint, std::uint32_t on) {
    return Breakpoint(breakpoint)->SetEnabled(on != 0) ? 1 : 0;
}
std::uint32_t BreakpointGetType(void* breakpoint) {
    const DkUleUserBreakpointBase* located = Located(breakpoint);
    return located ? located->GetType() : 0;
}
const char* CategoryGetEnabledMarkName(void* provider) { return Provider(provider)->GetEnabledMarkName(); }
const char* CategoryGetDisabledMarkName(void* provider) { return Provider(provider)->GetDisabledMarkName(); }
std::uint32_t BreakpointGetText(void* breakpoint, char* out, std::uint32_t length, std::uint32_t longForm) {
    const DkUleUserBreakpointBase* located = Located(breakpoint);
    return CopyOut(located ? located->GetText(longForm != 0) : std::string(), out, std::max<std::uint32_t>(length, 1));
}

}  // namespace

DkUserBreakCategoryProvider::DkUserBreakCategoryProvider() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) handle_ = kernel->RegisterBreakCategory(DkClientHandle(), this);
}

DkUserBreakCategoryProvider::~DkUserBreakCategoryProvider() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable(); kernel && handle_) kernel->UnregisterBreakCategory(handle_);
}

DkUleUserBreakpointBase* DkUserBreakCategoryProvider::CreateBreakpoint(const DkUle&, std::uint16_t) { return nullptr; }

void DkUserBreakCategoryProvider::GetAll(std::vector<DkUserBreakCategoryProvider*>& out) {
    out.clear();
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return;
    void** array = nullptr;
    const std::uint32_t count = kernel->GetBreakCategoryIds(&array);
    for (std::uint32_t i = 0; i < count; ++i) out.push_back(Provider(array[i]));
    // Only the array goes back to the kernel; the providers it lists belong to their libraries.
    if (array) kernel->FreeArray9(array);
}

void DkFillBreakpointClientSlots(DkClientFunctions_1& table) {
    table.CategoryGetName = CategoryGetName;
    table.CategoryGetDescription = CategoryGetDescription;
    table.CategorySupportsType = CategorySupportsType;
    table.CategoryCreateBreakpoint = CategoryCreateBreakpoint;
    table.CategoryDeleteBreakpoint = CategoryDeleteBreakpoint;
    table.BreakpointGetId = BreakpointGetId;
    table.BreakpointGetUle = BreakpointGetUle;
    table.BreakpointSetUle = BreakpointSetUle;
    table.BreakpointIsEnabled = BreakpointIsEnabled;
    table.BreakpointSetEnabled = BreakpointSetEnabled;
    table.BreakpointGetType = BreakpointGetType;
    table.CategoryGetEnabledMarkName = CategoryGetEnabledMarkName;
    table.CategoryGetDisabledMarkName = CategoryGetDisabledMarkName;
    table.BreakpointGetText = BreakpointGetText;
}
