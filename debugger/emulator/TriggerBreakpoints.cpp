/*
 * Implements trigger breakpoints, their editable descriptors and the two categories that own, save
 * and restore them. A descriptor edits a copy, and Apply carries the result to the real breakpoint
 * by creating, re-arming or deleting it. Enabled breakpoints reach the pod through
 * AddLowLevelBreaks, which passes on the role. The categories must exist before a breakpoint is
 * made and must outlive it, because each breakpoint is built with a pointer to its category.
 */
#include "debugger/emulator/TriggerBreakpoints.h"

#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "debugger/driverlib/DbuBreakpointStore.h"

namespace {

constexpr std::uint32_t kTriggerKind = 100;
constexpr std::uint32_t kCodeZone = 2;

// Returns the owning pointer by reference, so that creation and DestroyAll can fill and empty it.
std::unique_ptr<TriggerBpCategory>& StartCategory() {
    static std::unique_ptr<TriggerBpCategory> category;
    return category;
}

std::unique_ptr<TriggerBpCategory>& StopCategory() {
    static std::unique_ptr<TriggerBpCategory> category;
    return category;
}

// Whether the first place a location gives lies in code memory.
bool FirstInCode(const std::vector<DcLocation>& locations) {
    return !locations.empty() && locations.front().GetZone().GetId() == kCodeZone;
}

}  // namespace

TriggerBreakpoint::TriggerBreakpoint(const DkUle& ule, TriggerBpCategory* category)
    : Dbu::CommonUleBreakpoint(ule, category) {}

std::string TriggerBreakpoint::Describe() const {
    // The descriptor's constructor takes a non-const reference, hence the cast; GetText only
    // reads, so the breakpoint is not changed.
    return TriggerBreakpointDescr(const_cast<TriggerBreakpoint&>(*this)).GetText();
}

bool TriggerBreakpoint::AddLowLevelBreaks(const DcLocation& location, std::uint32_t) {
    if (!category_ || !category_->SupportsType(kTriggerKind)) return false;
    // The size asked for is ignored, and role_ goes along as the data word that tells start from
    // stop.
    return RegisterKind(location, kTriggerKind, 1, role_);
}

TriggerBreakpointDescr::TriggerBreakpointDescr(std::int32_t role, std::string location)
    : locationText(std::move(location)), role(role) {}

// Text, role and enabled state are copied, so edits stay in the descriptor until Apply; the kept
// pointer makes Apply change this breakpoint instead of creating another.
TriggerBreakpointDescr::TriggerBreakpointDescr(TriggerBreakpoint& breakpoint)
    : BfUserBreakpointDescr(breakpoint.IsEnabled()), locationText(breakpoint.Ule().GetText()), role(breakpoint.Role()),
      breakpoint_(&breakpoint) {}

bool TriggerBreakpointDescr::Validate() const {
    const DkUle ule = DkUle::FromText(locationText, false);
    if (!ule.GetHandle()) return false;
    // An expression or an address says its zone before anything is loaded; a source location
    // only once the program is.
    if (ule.GetKind() != DkUle::kSource && !FirstInCode(ule.GetLocations(false))) return false;
    if (!DbuApplicationLoaded()) return true;
    return FirstInCode(ule.GetLocations(true));
}

std::string TriggerBreakpointDescr::GetText() const { return GetTypeName() + " @ " + locationText; }

DkUle TriggerBreakpointDescr::GetUle() const { return breakpoint_ ? breakpoint_->Ule() : DkUle(); }

bool TriggerBreakpointDescr::Apply() {
    if (!breakpoint_ && !deleted_) {
        TriggerBpCategory* category =
            role == TriggerBreakpoint::kStop ? TriggerBpCategory::Stop() : TriggerBpCategory::Start();
        if (!category) return false;
        const DkUle ule = DkUle::FromText(locationText, false);
        if (!ule.GetHandle()) return false;
        auto* b = new TriggerBreakpoint(ule, category);
        // The role is set before enabling because AddLowLevelBreaks reads it; a stop point would
        // otherwise be placed with the default start role.
        b->SetRole(role);
        const bool ok = b->SetEnabled(enabled_);
        // Registered even when enabling failed: the result is then false, but the breakpoint
        // exists and stays tied to this descriptor.
        b->Register(*category);
        breakpoint_ = b;
        return ok;
    }
    // Changes and deletions take effect only if the descriptor was marked modified; otherwise
    // Apply answers true and does nothing.
    if (modified_ && breakpoint_ && !deleted_) {
        breakpoint_->SetRole(role);
        breakpoint_->SetUle(DkUle::FromText(locationText, false));
        // Re-armed with the new place and role.
        if (breakpoint_->IsEnabled()) breakpoint_->SetEnabled(false);
        return breakpoint_->SetEnabled(enabled_);
    }
    if (modified_ && breakpoint_ && deleted_) {
        breakpoint_->Detach();
        breakpoint_->Unregister();
        delete breakpoint_;
        // With the pointer cleared and deleted_ still set, a second Apply neither deletes again
        // nor creates a new breakpoint.
        breakpoint_ = nullptr;
    }
    return true;
}

TriggerBpCategory::TriggerBpCategory(std::int32_t role)
    : BfUserBreakCategoryProvider(false), role_(role),
      name_(role == TriggerBreakpoint::kStop ? "TriggerStop" : "TriggerStart"),
      enabledMark_(role == TriggerBreakpoint::kStop ? "IDI_TRACE_STOP_BP_MARK" : "IDI_TRACE_START_BP_MARK"),
      disabledMark_(role == TriggerBreakpoint::kStop ? "IDI_TRACE_STOP_BP_MARK_DISABLED"
                                                     : "IDI_TRACE_START_BP_MARK_DISABLED") {}

TriggerBpCategory::~TriggerBpCategory() = default;

// Null until CreateStart has run and again after DestroyAll, so callers must check it, as Apply
// does.
TriggerBpCategory* TriggerBpCategory::Start() { return StartCategory().get(); }
TriggerBpCategory* TriggerBpCategory::Stop() { return StopCategory().get(); }

bool TriggerBpCategory::CreateStart() {
    // An existing category is kept, since its breakpoints point to it. The private constructor
    // rules out make_unique.
    if (!StartCategory()) StartCategory().reset(new TriggerBpCategory(TriggerBreakpoint::kStart));
    return StartCategory() != nullptr;
}

bool TriggerBpCategory::CreateStop() {
    if (!StopCategory()) StopCategory().reset(new TriggerBpCategory(TriggerBreakpoint::kStop));
    return StopCategory() != nullptr;
}

void TriggerBpCategory::DestroyAll() {
    for (std::unique_ptr<TriggerBpCategory>* category : {&StartCategory(), &StopCategory()}) {
        if (!*category) continue;
        // The breakpoints are collected into a list of their own before any is deleted, and the
        // category goes last because they still point to it.
        std::vector<DkUserBreakpointBase*> all;
        DkUserBreakpointBase::GetAll(all, category->get());
        for (DkUserBreakpointBase* b : all) {
            b->Detach();
            b->Unregister();
            delete b;
        }
        category->reset();
    }
}

TriggerBreakpoint* TriggerBpCategory::Make(const DkUle& ule, bool enabled) {
    auto* b = new TriggerBreakpoint(ule, this);
    b->SetRole(role_);
    // The result is not passed on: the breakpoint is registered and returned whether or not
    // enabling worked.
    b->SetEnabled(enabled);
    b->Register(*this);
    return b;
}

DkUleUserBreakpointBase* TriggerBpCategory::CreateBreakpoint(const DkUle& ule, std::uint16_t) {
    auto* b = new TriggerBreakpoint(ule, this);
    // Only the role is set here; the requested type is ignored and the enabled state stays as
    // constructed.
    b->SetRole(role_);
    b->Register(*this);
    return b;
}

std::unique_ptr<BfUserBreakpointDescr> TriggerBpCategory::CreateDescriptor(DkUserBreakpointBase& breakpoint) const {
    auto* b = dynamic_cast<TriggerBreakpoint*>(&breakpoint);
    if (!b) return nullptr;
    return std::make_unique<TriggerBreakpointDescr>(*b);
}

bool TriggerBpCategory::SaveBreakpoint(IfPerOStream& out, DkUserBreakpointBase& breakpoint) {
    try {
        auto* b = dynamic_cast<TriggerBreakpoint*>(&breakpoint);
        if (!b) return false;
        // LoadBreakpoint reads the fields in this same order, so the two must change together. The
        // role is written as an int to match the variable it is read into.
        out << DbuUleWithArgumentVariables(b->Ule()).GetLongText() << b->IsEnabled() << static_cast<int>(b->Role());
        return out.IsGood();
    } catch (...) {
        return false;
    }
}

bool TriggerBpCategory::LoadBreakpoint(IfPerIStream& in) {
    std::string location;
    bool enabled = false;
    int role = role_;
    in >> location >> enabled;
    const DkUle ule = DbuUleWithExpandedPath(DkUle::FromText(location, false));
    auto* b = new TriggerBreakpoint(ule, this);
    in >> role;
    // The stored role takes precedence over the category's own, and any value other than 1 becomes
    // start: a stored 7 loads as TriggerStart.
    b->SetRole(role == TriggerBreakpoint::kStop ? TriggerBreakpoint::kStop : TriggerBreakpoint::kStart);
    b->SetEnabled(enabled);
    b->Register(*this);
    return true;
}
