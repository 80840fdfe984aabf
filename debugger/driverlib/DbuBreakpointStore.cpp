/*
 * Owns the breakpoint categories, saves and loads their breakpoints in the "Debug" settings, and
 * arms the enabled ones when an application is loaded. Registering the first category also creates
 * the subscriber that hears of the load, and loading breakpoints needs the categories registered
 * beforehand, because each record is matched to one by name. The categories, the subscriber and
 * the loaded flag live in one shared Store.
 */
#include "debugger/driverlib/DbuBreakpointStore.h"

#include <memory>

#include "common/resources/ResFormat.h"
#include "debugger/driverlib/BfUserBreakCategoryProvider.h"
#include "debugger/driverlib/DbuBreakMacros.h"
#include "debugger/driverlib/DbuBreakpoints.h"
#include "debugger/driverlib/DbuMessages.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/kit/DkRecords.h"
#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"

namespace {

constexpr const char* kSection = "Breakpoints";
constexpr const char* kUnknownCategory = "Discarded breakpoint of type %1%, unknown to the current driver.";  // 25681
constexpr const char* kNotSet = "One or more breakpoints could not be set and have been disabled.";          // 25617
constexpr std::uint32_t kKinds = 5;

// Arms the enabled breakpoints once the application's addresses are known.
class NotifySubscriber : public DkNotifySubscriber {
public:
    void OnNotify(std::uint32_t code) override;
};

struct Store {
    // Indexed by the kind number; null while that kind is not registered.
    std::unique_ptr<BfUserBreakCategoryProvider> categories[kKinds];
    bool applicationLoaded = false;
    std::unique_ptr<NotifySubscriber> subscriber;
};

Store& S() {
    static Store store;
    return store;
}

// The flag is set before re-arming, so whatever asks DbuApplicationLoaded meanwhile already gets
// true.
void NotifySubscriber::OnNotify(std::uint32_t code) {
    if (code == kDkNotifyLoaded) {
        S().applicationLoaded = true;
        DbuSyncSourceBreakpoints();
        DbuReapplyBreakpoints();
    } else if (code == kDkNotifyKitExit) {
        // Deleting the subscriber from its own notification: the dispatcher allows it.
        S().subscriber.reset();
    }
}

// The simple code and immediate kinds take no ranges setting. The caller has already refused
// numbers outside the table, so the default does not hide a bad kind.
std::unique_ptr<BfUserBreakCategoryProvider> MakeCategory(std::uint32_t kind, bool ranges) {
    switch (kind) {
    case kDbuCodeBreakpoints: return std::make_unique<Dbu::CodeBpCategory>(ranges);
    case kDbuSimpleCodeBreakpoints: return std::make_unique<Dbu::SimpleCodeBpCategory>();
    case kDbuDataBreakpoints: return std::make_unique<Dbu::DataBpCategory>(ranges);
    case kDbuImmBreakpoints: return std::make_unique<Dbu::ImmBpCategory>();
    default: return std::make_unique<Dbu::TraceBpCategory>(ranges);
    }
}

std::string Key(std::uint32_t i) { return "Bp" + std::to_string(i); }

}  // namespace

// Registering a kind again succeeds but keeps the existing category, and with it the ranges
// setting of the first call. Only a flag of exactly 1 allows ranges.
bool DbuRegisterBreakpointCategory(std::uint32_t kind, std::uint32_t flag) {
    if (kind >= kKinds) return false;
    Store& s = S();
    if (!s.subscriber) s.subscriber = std::make_unique<NotifySubscriber>();
    if (!s.categories[kind]) s.categories[kind] = MakeCategory(kind, flag == 1);
    return s.categories[kind] != nullptr;
}

// The breakpoints go before their category, since they refer to it as their provider. The list is
// a separate vector, so unregistering does not disturb the loop.
void DbuUnregisterBreakpointCategory(std::uint32_t kind) {
    if (kind >= kKinds || !S().categories[kind]) return;
    std::vector<DkUserBreakpointBase*> all;
    DkUserBreakpointBase::GetAll(all, S().categories[kind].get());
    for (DkUserBreakpointBase* b : all) {
        b->Detach();
        b->Unregister();
        delete b;
    }
    S().categories[kind].reset();
}

void DbuUnregisterAllBreakpointCategories() {
    for (std::uint32_t kind = 0; kind < kKinds; ++kind) DbuUnregisterBreakpointCategory(kind);
}

bool DbuSaveBreakpoints() {
    // Breakpoints made by macros are removed for good before saving, so they never reach the
    // settings; this happens even when there is no storage.
    DbuClearMacroBreakpoints();
    IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Debug");
    if (!storage) return false;
    // Without this, records of a longer earlier list would remain behind the new ones.
    storage->DeleteSection(kSection);
    DbuSyncSourceBreakpoints();
    std::vector<DkUserBreakpointBase*> all;
    DkUserBreakpointBase::GetAllUnfiltered(all);
    std::uint32_t i = 0;
    for (DkUserBreakpointBase* b : all) {
        auto* category = dynamic_cast<BfUserBreakCategoryProvider*>(b->GetCategoryProvider());
        // Breakpoints of foreign categories are passed over without using up a number, because
        // loading stops at the first missing key. Of three breakpoints with the second foreign,
        // Bp0 and Bp1 are written and Count is 2.
        if (!category) continue;
        IfPerOStream out(*storage, kSection, Key(i).c_str());
        // The name must come first: loading reads it to find the category that understands the
        // rest of the record.
        out << category->GetName();
        category->SaveBreakpoint(out, *b);
        ++i;
    }
    return storage->Store(kSection, "Count", static_cast<unsigned long>(i));
}

// False means no storage or no stored count. Records that are unknown or fail to load do not
// change the result.
bool DbuLoadBreakpoints() {
    IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Debug");
    unsigned long count = 0;
    if (!storage || !storage->Load(kSection, "Count", count)) return false;
    std::vector<DkUserBreakCategoryProvider*> providers;
    DkUserBreakCategoryProvider::GetAll(providers);
    for (unsigned long i = 0; i < count; ++i) {
        IfPerIStream in(*storage, kSection, Key(static_cast<std::uint32_t>(i)).c_str());
        // A key that is not there ends the list: a count from a damaged file costs nothing more.
        if (!in.IsGood()) break;
        std::string name;
        in >> name;
        BfUserBreakCategoryProvider* category = nullptr;
        // The first provider with the name decides. If it is not one of this library's categories,
        // the cast gives null and the record is logged as unknown.
        for (DkUserBreakCategoryProvider* p : providers)
            if (p->GetName() == name) {
                category = dynamic_cast<BfUserBreakCategoryProvider*>(p);
                break;
            }
        if (category) category->LoadBreakpoint(in);
        else DkLogText(kDkLogWarning, ResFormatStr(ResFormat(kUnknownCategory) % name));
    }
    // Sent once after the whole list instead of for each breakpoint.
    DkBroadcastBreakpointChange();
    return true;
}

void DbuSyncSourceBreakpoints() {}

// Activates each enabled breakpoint again. A failure does not end the loop; all failures together
// give one message and one broadcast.
void DbuReapplyBreakpoints() {
    std::vector<DkUserBreakpointBase*> all;
    DkUserBreakpointBase::GetAllUnfiltered(all);
    bool failed = false;
    for (DkUserBreakpointBase* b : all) {
        auto* common = dynamic_cast<Dbu::CommonBreakpoint*>(b);
        if (common && common->IsEnabled() && !common->Activate(true)) failed = true;
    }
    if (!failed) return;
    DbuShowMessage(kNotSet);
    DkBroadcastBreakpointChange();
}

// Turns true only through the subscriber, so not before a category has been registered, and then
// stays true until DbuResetApplicationLoaded.
bool DbuApplicationLoaded() { return S().applicationLoaded; }
void DbuResetApplicationLoaded() { S().applicationLoaded = false; }

std::string DbuShortLocationText(const DkUle& ule) {
    const DkSourceUle source = ule.AsSourceUle();
    if (!source.GetHandle()) return ule.GetText();
    const DkSourcePosition position = source.GetSourcePosition();
    const std::string& file = position.GetFile();
    // Both separators are searched, so either path style is cut at its last folder.
    const std::size_t slash = file.find_last_of("/\\");
    return (slash == std::string::npos ? file : file.substr(slash + 1)) + ":" + std::to_string(position.GetLine()) +
           "." + std::to_string(position.GetColumn());
}

// Text that does not parse as a location comes back unchanged.
std::string DbuShortLocationTextFromString(const std::string& text) {
    const DkUle ule = DkUle::FromText(text, false);
    return ule.GetHandle() ? DbuShortLocationText(ule) : text;
}

// A null pointer is treated as empty text, since building a std::string from null is undefined.
std::string DbuShortLocationTextFromString(const char* text) {
    return DbuShortLocationTextFromString(std::string(text ? text : ""));
}
