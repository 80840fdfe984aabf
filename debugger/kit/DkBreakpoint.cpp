/*
 * Plants breakpoints in the kernel and keeps each object's own account of what is planted. Set
 * turns the stored location, kind and name into one kernel request, or two for an access
 * breakpoint, and hands over the object itself as executor. Remove undoes this handle by handle,
 * and the destructor runs it before the object leaves the shared list that DkGetBreakpoints
 * copies. Location and kind can change only while the breakpoint is not set.
 */
#include "debugger/kit/DkBreakpoint.h"

#include <algorithm>
#include <list>

#include "debugger/kit/DkKit.h"

namespace {

// A function-local static is built on first use, so a breakpoint defined as a global in another
// file can register itself during start-up, and the list outlives it.
std::list<DkBreakpoint*>& Breakpoints() {
    static std::list<DkBreakpoint*> list;
    return list;
}

// The kernel's kind of a kit kind (the first of the two for an access breakpoint); -1 for none.
std::int32_t KernelKind(std::int32_t kind) {
    switch (kind) {
    case kDkBreakpointCode: return kDkBreakCode;
    case kDkBreakpointRead:
    case kDkBreakpointAccess: return kDkBreakRead;
    case kDkBreakpointWrite: return kDkBreakWrite;
    default: return -1;
    }
}

}  // namespace

struct DkBreakpoint::Impl {
    DcLocation location;
    std::int32_t kind = kDkBreakpointNone;
    // The kernel breakpoints: one, or two for an access breakpoint (read, then write).
    std::uint32_t handles[2] = {0, 0};
    bool planted[2] = {false, false};
    bool set = false;
    // Tells a name given through SetName, even an empty one, from no name at all, for which
    // GetName falls back to the library's identity.
    bool named = false;
    std::string name;
    std::uint8_t driverFlag = 0;
};

DkBreakpoint::DkBreakpoint() : impl_(std::make_unique<Impl>()) { Breakpoints().push_back(this); }

DkBreakpoint::DkBreakpoint(const DcLocation& location, std::int32_t kind) : DkBreakpoint() {
    impl_->location = location;
    impl_->kind = kind;
}

DkBreakpoint::~DkBreakpoint() {
    Remove();
    Breakpoints().remove(this);
}

std::uint16_t DkBreakpoint::Set() {
    if (impl_->set) return kDkOk;
    const std::int32_t first = KernelKind(impl_->kind);
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (first < 0 || !kernel) return kDkFailed;
    // The record holds only a pointer to this text, so the string must live through both kernel
    // calls.
    const std::string name = GetName();
    DkBreakRecord record;
    record.location = impl_->location.Record();
    record.kind = static_cast<std::uint32_t>(first);
    record.text = name.c_str();
    record.flag = impl_->driverFlag;
    std::uint16_t status = DkStatus(kernel->SetBreakpoint(&record, DkClientHandle(), this, &impl_->handles[0]));
    if (status != kDkOk) return status;
    if (impl_->kind == kDkBreakpointAccess) {
        record.kind = kDkBreakWrite;
        status = DkStatus(kernel->SetBreakpoint(&record, DkClientHandle(), this, &impl_->handles[1]));
        // Both halves or neither.
        if (status != kDkOk) {
            // planted and set are still false here, so after this return the location and kind can
            // still be changed and Set can be tried again.
            kernel->RemoveBreakpoint(impl_->handles[0]);
            return status;
        }
        impl_->planted[1] = true;
    }
    impl_->planted[0] = true;
    impl_->set = true;
    return kDkOk;
}

void DkBreakpoint::Remove() {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!impl_->set || !kernel) return;
    // A half already removed is not asked for again when a later removal retries the other.
    for (int i = 0; i < 2; ++i) {
        if (!impl_->planted[i]) continue;
        // Leaving early keeps set true. If the read half went and the write half is refused,
        // planted is {false, true} and the next call asks only for handles[1].
        if (DkStatus(kernel->RemoveBreakpoint(impl_->handles[i])) != kDkOk) return;
        impl_->planted[i] = false;
    }
    impl_->set = false;
}

bool DkBreakpoint::IsSet() const { return impl_->set; }
DcLocation DkBreakpoint::GetLocation() const { return impl_->location; }

std::uint16_t DkBreakpoint::SetLocation(const DcLocation& location) {
    if (impl_->set || !location.IsValid()) return kDkFailed;
    impl_->location = location;
    return kDkOk;
}

std::int32_t DkBreakpoint::GetKind() const { return impl_->kind; }

std::uint16_t DkBreakpoint::SetKind(std::int32_t kind) {
    if (impl_->set) return kDkFailed;
    impl_->kind = kind;
    return kDkOk;
}

std::string DkBreakpoint::GetName() const {
    if (impl_->named) return impl_->name;
    const DkClientIdentity identity = DkGetClientIdentity();
    return identity.name ? identity.name : "";
}

// A name given while the breakpoint is set stays in this object; the kernel gets it with the next
// Set that plants.
void DkBreakpoint::SetName(const std::string& name) {
    impl_->name = name;
    impl_->named = true;
}

std::uint8_t DkBreakpoint::GetDriverFlag() const { return impl_->driverFlag; }
void DkBreakpoint::SetDriverFlag(std::uint8_t flag) { impl_->driverFlag = flag; }

// Appends without clearing the vector. The pointers are not owned by the caller and dangle once
// their breakpoint is destroyed.
void DkGetBreakpoints(std::vector<DkBreakpoint*>& breakpoints) {
    breakpoints.reserve(breakpoints.size() + Breakpoints().size());
    breakpoints.insert(breakpoints.end(), Breakpoints().begin(), Breakpoints().end());
}

bool DkIsBreakKindSupported(std::int32_t kind) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel && kernel->IsValidBreakKind(static_cast<std::uint32_t>(kind)) != 0;
}
