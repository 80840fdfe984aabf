// The kernel table's slots of the user breakpoint registry. User breakpoints and their
// categories are objects of the client libraries; the kernel only keeps who offers which
// category and which breakpoints exist, and forwards every question to the owning client.
//
// Where the registry's summary of the client table and the client table itself name a slot
// differently, the client table holds: a breakpoint's category id is the type its client answers
// (client slot 35), and the marker names come from the breakpoint's category (client slots 36
// and 37 take the category's provider).
#include <algorithm>
#include <cstdlib>
#include <list>
#include <memory>
#include <vector>

#include "debugger/kernel/core/KrSession.h"
#include "debugger/kernel/core/KrSlots.h"
#include "debugger/kernel/macro/DkUleImpl.h"
#include "debugger/kit/DkClientFunctions.h"

namespace {

constexpr std::uint32_t kNotifyBreakpointsChanged = 9;

struct KrBreakCategory {
    const DkClientFunctions_1* client;
    void* provider;
};

struct KrUserBreakpoint {
    void* cookie;
    KrBreakCategory* category;
};

// A driver may keep its categories and breakpoints in statics of its own, and when the process
// ends without unloading the kernel, the order in which the libraries' statics go is not fixed:
// the registry may be gone before they take themselves off it. It says so, and what is taken
// off after it went is left alone.
bool registryGone = false;

// Records that clients hold by handle. A record taken off its list is kept until the kernel
// goes: a client may still ask a handle it stored for its owner.
struct Registry {
    ~Registry() { registryGone = true; }
    std::vector<KrBreakCategory*> categories;
    std::vector<KrUserBreakpoint*> located;     // added by the categories' owners
    std::vector<KrUserBreakpoint*> registered;  // plain breakpoints
    std::list<std::unique_ptr<KrBreakCategory>> categoryRecords;
    std::list<std::unique_ptr<KrUserBreakpoint>> breakpointRecords;
};

Registry& State() {
    static Registry registry;
    return registry;
}

KrBreakCategory* Category(DkBreakCategoryHandle* h) { return reinterpret_cast<KrBreakCategory*>(h); }
DkBreakCategoryHandle* Handle(KrBreakCategory* c) { return reinterpret_cast<DkBreakCategoryHandle*>(c); }
KrUserBreakpoint* Breakpoint(DkUserBreakpointHandle* h) { return reinterpret_cast<KrUserBreakpoint*>(h); }
DkUserBreakpointHandle* Handle(KrUserBreakpoint* b) { return reinterpret_cast<DkUserBreakpointHandle*>(b); }

const DkClientFunctions_1* Owner(DkUserBreakpointHandle* h) {
    return h && Breakpoint(h)->category ? Breakpoint(h)->category->client : nullptr;
}

template <class T>
void Unlink(std::vector<T*>& list, T* record) {
    list.erase(std::remove(list.begin(), list.end(), record), list.end());
}

// A count and an array the client frees through the family's array slot; nothing allocated
// for none.
template <class T>
std::uint32_t HandOut(const std::vector<T>& items, T** out) {
    if (!out) return 0;
    *out = nullptr;
    if (items.empty()) return 0;
    *out = static_cast<T*>(std::malloc(items.size() * sizeof(T)));
    if (!*out) return 0;
    std::copy(items.begin(), items.end(), *out);
    return static_cast<std::uint32_t>(items.size());
}

KrUserBreakpoint* NewRecord(DkBreakCategoryHandle* category, void* cookie, std::vector<KrUserBreakpoint*>& list) {
    auto record = std::make_unique<KrUserBreakpoint>(KrUserBreakpoint{cookie, Category(category)});
    KrUserBreakpoint* raw = record.get();
    State().breakpointRecords.push_back(std::move(record));
    list.push_back(raw);
    return raw;
}

void Changed() { KrBroadcast(kNotifyBreakpointsChanged); }

void FreeArray(void* array) { std::free(array); }

// What the client is handed: a copy it owns.
DkUleHandle* Copy(DkUleHandle* ule) {
    return ule ? reinterpret_cast<DkUleHandle*>(reinterpret_cast<DkUleImpl*>(ule)->Clone().release()) : nullptr;
}

const char* MarkName(DkUserBreakpointHandle* h, const char* (*DkClientFunctions_1::*slot)(void*)) {
    const DkClientFunctions_1* client = Owner(h);
    if (!client || client->ClientMajor() == 0 || !(client->*slot)) return "DEFAULT";
    return (client->*slot)(Breakpoint(h)->category->provider);
}

}  // namespace

void KrForgetBreakCategoriesOf(const DkClientFunctions_1* client) {
    Registry& state = State();
    const auto ofClient = [client](const KrUserBreakpoint* b) { return b->category->client == client; };
    for (auto* list : {&state.located, &state.registered})
        list->erase(std::remove_if(list->begin(), list->end(), ofClient), list->end());
    state.categories.erase(std::remove_if(state.categories.begin(), state.categories.end(),
                                          [client](const KrBreakCategory* c) { return c->client == client; }),
                           state.categories.end());
}

void KrFillBreakpointSlots(DkKernelFunctions_1& table) {
    table.RegisterBreakCategory = [](std::uint32_t clientId, void* provider) -> DkBreakCategoryHandle* {
        const auto found = KrState().clients.find(clientId);
        if (found == KrState().clients.end()) return nullptr;
        auto record = std::make_unique<KrBreakCategory>(KrBreakCategory{found->second, provider});
        KrBreakCategory* raw = record.get();
        State().categoryRecords.push_back(std::move(record));
        State().categories.push_back(raw);
        return Handle(raw);
    };
    table.UnregisterBreakCategory = [](DkBreakCategoryHandle* h) {
        if (!registryGone) Unlink(State().categories, Category(h));
    };
    table.BreakCategoryName = [](DkBreakCategoryHandle* h, char* out, std::uint32_t size) -> std::uint32_t {
        if (!h) return 0;
        return Category(h)->client->CategoryGetName(Category(h)->provider, out, size);
    };
    table.BreakCategoryDescription = [](DkBreakCategoryHandle* h, char* out, std::uint32_t size) -> std::uint32_t {
        if (!h) return 0;
        return Category(h)->client->CategoryGetDescription(Category(h)->provider, out, size);
    };
    table.BreakCategorySupportsType = [](DkBreakCategoryHandle* h, std::uint32_t type) -> std::uint32_t {
        return h && Category(h)->client->CategorySupportsType(Category(h)->provider, type);
    };
    table.GetBreakCategories = [](DkBreakCategoryHandle*** out) {
        std::vector<DkBreakCategoryHandle*> handles;
        for (KrBreakCategory* c : State().categories) handles.push_back(Handle(c));
        return HandOut(handles, out);
    };
    table.FreeArray6 = FreeArray;
    table.CreateUserBreakpoint = [](DkBreakCategoryHandle* h, DkUleHandle* ule, std::uint32_t type) {
        if (!h) return static_cast<DkUserBreakpointHandle*>(nullptr);
        // The client owns the copy it is given.
        DkUleHandle* copy = Copy(ule);
        DkUserBreakpointHandle* made =
            Category(h)->client->CategoryCreateBreakpoint(Category(h)->provider, copy, type);
        Changed();
        return made;
    };
    table.DeleteUserBreakpoint = [](DkUserBreakpointHandle* h) -> std::uint32_t {
        if (registryGone || !Owner(h)) return 0;
        KrUserBreakpoint* b = Breakpoint(h);
        if (!b->category->client->CategoryDeleteBreakpoint(b->category->provider, b->cookie)) return 0;
        Unlink(State().located, b);
        Changed();
        return 1;
    };
    table.UserBreakpointCategory = [](DkUserBreakpointHandle* h) -> std::uint32_t {
        return Owner(h) ? Owner(h)->BreakpointGetType(Breakpoint(h)->cookie) : 0;
    };
    table.UserBreakpointId = [](DkUserBreakpointHandle* h) -> std::uint32_t {
        return Owner(h) ? Owner(h)->BreakpointGetId(Breakpoint(h)->cookie) : 0;
    };
    table.UserBreakpointCategoryHandle = [](DkUserBreakpointHandle* h) {
        return h ? Handle(Breakpoint(h)->category) : nullptr;
    };
    table.GetUserBreakpointUle = [](DkUserBreakpointHandle* h) -> DkUleHandle* {
        return Owner(h) ? Owner(h)->BreakpointGetUle(Breakpoint(h)->cookie) : nullptr;
    };
    table.SetUserBreakpointUle = [](DkUserBreakpointHandle* h, DkUleHandle* ule) {
        if (!Owner(h)) return;
        Owner(h)->BreakpointSetUle(Breakpoint(h)->cookie, Copy(ule));
        Changed();
    };
    table.UserBreakpointIsEnabled = [](DkUserBreakpointHandle* h) -> std::uint32_t {
        return Owner(h) && Owner(h)->BreakpointIsEnabled(Breakpoint(h)->cookie);
    };
    table.SetUserBreakpointEnabled = [](DkUserBreakpointHandle* h, std::uint32_t on) -> std::uint32_t {
        if (!Owner(h)) return 0;
        const std::uint32_t result = Owner(h)->BreakpointSetEnabled(Breakpoint(h)->cookie, on);
        Changed();
        return result;
    };
    table.GetUserBreakpoints = [](DkUserBreakpointHandle*** out) {
        std::vector<DkUserBreakpointHandle*> handles;
        for (KrUserBreakpoint* b : State().located) handles.push_back(Handle(b));
        return HandOut(handles, out);
    };
    table.GetUserBreakpointsOfCategory = [](std::uint32_t id, DkUserBreakpointHandle*** out) {
        std::vector<DkUserBreakpointHandle*> handles;
        for (KrUserBreakpoint* b : State().located)
            if ((b->category->client->BreakpointGetType(b->cookie) & 0xffff) == (id & 0xffff))
                handles.push_back(Handle(b));
        return HandOut(handles, out);
    };
    table.FreeArray7 = FreeArray;
    table.UserBreakpointText = [](DkUserBreakpointHandle* h, char* out, std::uint32_t length,
                                  std::uint32_t longForm) -> std::uint32_t {
        const DkClientFunctions_1* client = Owner(h);
        if (!client || client->ClientMajor() == 0 || !client->BreakpointGetText) {
            if (out && length) *out = '\0';
            return 0;
        }
        return client->BreakpointGetText(Breakpoint(h)->cookie, out, length, longForm);
    };
    table.UserBreakpointOwner = [](DkUserBreakpointHandle* h) -> void* {
        return h ? Breakpoint(h)->category->provider : nullptr;
    };
    table.UserBreakpointOwner2 = table.UserBreakpointOwner;
    table.GetAllUserBreakpoints = [](void*** out, void* owner) -> std::uint32_t {
        if (!out) return 0;
        *out = nullptr;
        const Registry& state = State();
        const std::size_t total = state.located.size() + state.registered.size();
        // Allocated for both lists before the filter: a filter that keeps nothing still hands
        // out an array to free.
        if (total == 0) return 0;
        *out = static_cast<void**>(std::malloc(total * sizeof(void*)));
        if (!*out) return 0;
        std::uint32_t count = 0;
        for (const auto* list : {&state.located, &state.registered})
            for (KrUserBreakpoint* b : *list)
                if (!owner || b->category->provider == owner) (*out)[count++] = b->cookie;
        return count;
    };
    table.FreeArray8 = FreeArray;
    table.GetBreakCategoryIds = [](void*** out) {
        std::vector<void*> providers;
        for (KrBreakCategory* c : State().categories) providers.push_back(c->provider);
        return HandOut(providers, out);
    };
    table.FreeArray9 = FreeArray;
    table.AddUserBreakpoint = [](DkBreakCategoryHandle* c, void* cookie) {
        return c ? Handle(NewRecord(c, cookie, State().located)) : nullptr;
    };
    table.RemoveUserBreakpoint = [](DkUserBreakpointHandle* h) {
        if (!registryGone) Unlink(State().located, Breakpoint(h));
    };
    table.RegisterUserBreakpoint = [](DkBreakCategoryHandle* c, void* cookie) {
        return c ? Handle(NewRecord(c, cookie, State().registered)) : nullptr;
    };
    table.UnregisterUserBreakpoint = [](DkUserBreakpointHandle* h) {
        if (!registryGone) Unlink(State().registered, Breakpoint(h));
    };
    table.UserBreakpointText36 = [](DkUserBreakpointHandle* h) {
        return MarkName(h, &DkClientFunctions_1::CategoryGetEnabledMarkName);
    };
    table.UserBreakpointText37 = [](DkUserBreakpointHandle* h) {
        return MarkName(h, &DkClientFunctions_1::CategoryGetDisabledMarkName);
    };
}
