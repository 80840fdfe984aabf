// A kernel module for the kit's tests: it reports the version pair it was built with and keeps
// a record of what its clients asked. FAKE_NO_ENTRY builds a module without the kernel entry.
#include <algorithm>
#include <cstring>
#include <vector>

#include "debugger/kit/DkKernelFunctions.h"
#include "debugger/kit/test/FakeKernel.h"
#include "platform/ModuleExport.h"

namespace {

// Shared by the table's functions and the tests. A reset assigns to it in place, so pointers
// handed out earlier stay valid.
FakeKernelRecord record;
DkKernelFunctions_1 table;

std::uint32_t Fail() { return 0xffff; }

// The zone slots below repeat the length 3 as a literal, so adding a row means changing them too.
const DkZoneInfo kZones[] = {
    {1, "Code", 0, 0xFFFF, 0, 1, 0, 8},
    {2, "Bank0", 0, 0xFF, 0, 1, 0, 8},
    {9, "NamedSfr", 0, 0xFF, 0, 0, 0, 0},
};

// The code is recorded before clients hear it, and slots emptied by unregistering are skipped.
void Broadcast(std::uint32_t code) {
    record.broadcasts.push_back(code);
    for (const DkClientFunctions_1* client : record.clients)
        if (client) client->Notify(code);
}

// Every location holds two statements, of kinds 1 and 5, in that order; both search slots list
// them alike. Statement and statement-location handles are copies of one record.
struct FakeStatement {
    std::uint32_t kind;
    std::uint64_t address;
};
using FakeList = std::vector<FakeStatement>;
// The opaque handle types all stand for a FakeStatement, and constness is dropped so that Free can
// delete through the result.
FakeStatement* Of(const void* handle) { return static_cast<FakeStatement*>(const_cast<void*>(handle)); }

// The list is allocated here and released by CopyList, so each search needs one copy call. Address
// 0x100 gives {1, 0x100} and {5, 0x100} with a count of 2.
std::uint32_t FindAt(const DkLocationRecord* location, std::uint32_t* count, DkHandleList** list) {
    *list = reinterpret_cast<DkHandleList*>(new FakeList{{1, location->address}, {5, location->address}});
    *count = 2;
    return 0;
}

// Consumes the list, so it can be copied once. The array needs room for the count the search
// reported, and each entry becomes a separate allocation: two statements raise live by 2.
template <class Handle>
void CopyList(DkHandleList* list, Handle** array, int& live) {
    const FakeList* statements = reinterpret_cast<FakeList*>(list);
    for (std::size_t i = 0; i < statements->size(); ++i) {
        array[i] = reinterpret_cast<Handle*>(new FakeStatement((*statements)[i]));
        ++live;
    }
    delete statements;
}

// A null handle gives null and leaves the live count alone, matching Free, which ignores null.
template <class Handle>
Handle* Copy(const void* handle, int& live) {
    if (!handle) return nullptr;
    ++live;
    return reinterpret_cast<Handle*>(new FakeStatement(*Of(handle)));
}

template <class Handle>
void Free(Handle* handle, int& live) {
    if (!handle) return;
    --live;
    delete Of(handle);
}

// Statements and statement locations are counted separately, so each handle must go back through
// the free slot of its own type for both counters to return to zero.
void FillStatementSlots() {
    table.FindFunctionsAtSource = FindAt;
    table.FindStatementsAtLocation = FindAt;
    table.CopyFunctionList = [](DkHandleList* l, DkStatementHandle** a) { CopyList(l, a, record.liveStatements); };
    table.CopyStatementList = [](DkHandleList* l, DkStatementLocationHandle** a) {
        CopyList(l, a, record.liveStatementLocations);
    };
    // The return value and the out parameter are the same copy, counted once and to be freed once.
    table.CloneStatement = [](DkStatementHandle* h, DkStatementHandle** out) {
        DkStatementHandle* copy = Copy<DkStatementHandle>(h, record.liveStatements);
        if (out) *out = copy;
        return copy;
    };
    table.GetStatementLocation = [](DkStatementHandle* h) {
        return Copy<DkStatementLocationHandle>(h, record.liveStatementLocations);
    };
    table.GetStatementKind = [](DkStatementHandle* h, DkStatementDescription* d) {
        *d = DkStatementDescription{};
        d->kind = Of(h)->kind;
        d->location = DkLocationRecord{1, 0, Of(h)->address};
        return std::uint32_t{0};
    };
    table.FreeStatementHandle = [](DkStatementHandle* h) { Free(h, record.liveStatements); };
    table.FreeStatement = [](DkStatementLocationHandle* h) { Free(h, record.liveStatementLocations); };
    table.FreeArray = [](void*) {};
}

void Fill() {
    auto** slots = reinterpret_cast<DkKernelSlot*>(&table);
    // This has to run first, since it overwrites the whole table; slots not assigned afterwards
    // keep answering 0xffff.
    for (int i = 0; i < kDkKernelSlotCount; ++i) slots[i] = Fail;
    FillStatementSlots();
    table.GetVersionMajor = [] { return std::uint32_t{FAKE_MAJOR}; };
    table.GetVersionMinor = [] { return std::uint32_t{FAKE_MINOR}; };
    table.Init = [] { ++record.initCalls; return std::uint32_t{0}; };
    table.EndSession = [] { ++record.endSessionCalls; return std::uint32_t{0}; };
    // The id is the index the client is about to get: 0 for the first, 1 for the next. It is
    // written and the client stored before the macro callback runs, so the callback can already
    // rely on both.
    table.RegisterClient = [](const DkClientFunctions_1* client, std::uint32_t* id) {
        *id = static_cast<std::uint32_t>(record.clients.size());
        record.clients.push_back(client);
        client->RegisterMacroFunctions();
        return std::uint32_t{0};
    };
    table.UnregisterClient = [](std::uint32_t id) {
        if (id >= record.clients.size() || !record.clients[id]) return std::uint32_t{0xffff};
        record.clients[id]->UnregisterMacroFunctions();
        // The slot is nulled, not erased, so other clients' ids stay valid, and a second call with
        // this id returns 0xffff.
        record.clients[id] = nullptr;
        return std::uint32_t{0};
    };
    table.GetClientIdentities = [](DkClientIdentity* records, std::uint32_t capacity) {
        std::uint32_t n = 0;
        // Identities are packed without gaps, so after an unregistration a position here may
        // differ from the client id. The result is the number written, never above capacity.
        for (const DkClientFunctions_1* client : record.clients)
            if (client && n < capacity) records[n++] = client->GetIdentity();
        return n;
    };
    table.RegisterAliasResolver = [](std::uint32_t, void* handle) {
        // The first resolver stays until it is unregistered; later registrations are ignored.
        if (!record.aliasResolver) record.aliasResolver = handle;
    };
    table.UnregisterAliasResolver = [] { record.aliasResolver = nullptr; return std::uint32_t{0}; };
    table.Broadcast = [](std::uint32_t code) { Broadcast(code); return std::uint32_t{0}; };
    // Calls are counted even when nothing runs. With callStopperBack set, the first client hears
    // of the stop before this returns; otherwise the executor is parked in the record and running
    // stays true, leaving the test to finish the stop.
    table.Stop = [](std::uint32_t, void* executor) {
        ++record.stopCalls;
        if (!record.running) return std::uint32_t{0xffff};
        if (record.callStopperBack) {
            const DkClientFunctions_1* client = record.clients.front();
            client->ExecutorOnStopped(executor);
            record.running = false;
        } else {
            record.pendingStopper = executor;
        }
        return std::uint32_t{0};
    };
    table.LoadApplication = [](const char*, const std::uint8_t* options) {
        // Exactly four bytes are read, so options must point to at least that many.
        record.loadOptions.assign(options, options + 4);
        return std::uint32_t{0};
    };
    table.RegisterMacroFunction = [](std::uint32_t, const char* name, const char*, std::int32_t, const void*) {
        record.macroFunctions.push_back(name);
        return std::uint32_t{0};
    };
    table.UnregisterMacroFunction = [](const char* name) {
        std::erase(record.macroFunctions, std::string(name));
        return std::uint32_t{0};
    };
    table.GetZoneCount = [] { return std::uint32_t{3}; };
    table.GetZoneInfo = [](std::uint32_t i, DkZoneInfo* info) {
        if (i >= 3) return std::uint32_t{0xffff};
        *info = kZones[i];
        return std::uint32_t{0};
    };
    // Severity 2 with text "x" is stored as "2:x" before the clients receive it.
    table.Log = [](std::uint32_t severity, const char* text) {
        record.log.push_back(std::to_string(severity) + ":" + text);
        for (const DkClientFunctions_1* client : record.clients)
            if (client) client->LogMessage(severity, text);
    };
}

}  // namespace

#ifndef FAKE_NO_ENTRY
ZT_MODULE_ENTRY const DkKernelFunctions_1* KernelApi_3() {
    ++record.entryCalls;
    // Kept outside the record, so a reset does not cause a refill, while entryCalls still counts
    // each request for the table.
    static bool filled = false;
    if (!filled) {
        Fill();
        filled = true;
    }
    return &table;
}
#endif

ZT_MODULE_ENTRY FakeKernelRecord* FakeKernelRecordOf() { return &record; }

// The module may outlive its unloading (the C++ runtime can pin it): tests start afresh here.
ZT_MODULE_ENTRY void FakeKernelReset() { record = FakeKernelRecord{}; }
