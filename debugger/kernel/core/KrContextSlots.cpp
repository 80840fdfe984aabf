// The evaluation-context family of the kernel table: context handles, the kernel's current, stop
// and global contexts, and what a context knows of its location, statement, caller and source
// ranges. A context handle is the kernel's DuContext; those of slots 158 to 160 stay the kernel's.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "debugger/kernel/core/DxExecution.h"
#include "debugger/kernel/core/KrClientRemapper.h"
#include "debugger/kernel/core/KrModelBridge.h"
#include "debugger/kernel/core/KrSession.h"
#include "debugger/kernel/core/KrSlots.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSymbol.h"
#include "debugger/kernel/model/DuSourceResolver.h"
#include "ToolUtil/general/DiFile.h"

namespace {

DuContext* Context(DkContextHandle* handle) { return reinterpret_cast<DuContext*>(handle); }
DkContextHandle* Handle(DuContext* context) { return reinterpret_cast<DkContextHandle*>(context); }

// With no remapper the new context is a copy of the current one and clientId is ignored. With one,
// clientId must name a registered client, whose table the KrClientRemapper then calls; an unknown
// id gives null. The caller owns the result and releases it through FreeContext.
DkContextHandle* NewContext(std::uint32_t clientId, void* remapper) {
    if (!KrModelBound()) return nullptr;
    if (!remapper) return Handle(new DuContext(DuContext::Current()));
    const auto& clients = KrState().clients;
    const auto client = clients.find(clientId);
    if (client == clients.end()) return nullptr;
    return Handle(new DuContext(GeRcPtr<DuRemapper>(new KrClientRemapper(client->second, remapper))));
}

// Deletes the object itself, so it may only be given contexts made by NewContext or
// GetCallerContext. The handles from KernelContext point at the kernel's own contexts and must not
// come here.
void FreeContext(DkContextHandle* context) { delete Context(context); }

// Compares the contexts by value, not the handles. A null on either side counts as unequal, even
// when both are null.
std::uint32_t ContextsEqual(DkContextHandle* a, DkContextHandle* b) {
    return a && b && *Context(a) == *Context(b) ? 1 : 0;
}

std::uint32_t GetContextLocation(DkContextHandle* context, DkLocationRecord* out) {
    DcLocation at;
    // A null context is treated as a failed read with status -1, which leaves through the cast
    // below as 65535, without sign extension into the upper half of the result.
    const std::int16_t status = context ? Context(context)->GetLocation(at) : std::int16_t{-1};
    // The record is zeroed on failure, so a client that ignores the status does not read stale
    // data.
    if (out) *out = status == 0 ? DkLocationRecord{at.zone, at.spare, at.address} : DkLocationRecord{};
    return static_cast<std::uint16_t>(status);
}

std::uint32_t SetContextLocation(DkContextHandle* context, const DkLocationRecord* location) {
    if (!context || !location) return kDkFailed;
    const std::int16_t status = Context(context)->SetLocation(DcLocation(location->zone, location->address));
    // The cached analysis belongs to the old location, so it is dropped once the move has
    // succeeded; after a failed move it still fits.
    if (status == 0) Context(context)->InvalidateAnalysis();
    return static_cast<std::uint16_t>(status);
}

DkContextHandle* GetCallerContext(DkContextHandle* context) {
    if (!context) return nullptr;
    DuContext caller = Context(context)->Caller();
    // A caller without a remapper means there is no further frame, and the null result ends a
    // client's walk up the stack.
    if (!caller.Remapper()) return nullptr;
    return Handle(new DuContext(caller));
}

// The ranges' positions as {line, column, file} pairs, the file names resolved to full paths and
// kept in the same block after the entries, so that one release frees everything.
std::uint32_t GetContextSourceRanges(DkContextHandle* context, std::uint32_t* count, DkSourcePositionRecord** out) {
    if (count) *count = 0;
    if (out) *out = nullptr;
    if (!context || !count || !out) return 0;
    std::vector<DiSourceRange> ranges;
    // The kind is the function's result, while the number of entries goes out through count. Zero
    // means no ranges, and the outputs stay at the 0 and null set above.
    const int kind = Context(context)->GetSourceRanges(ranges);
    if (kind == 0) return 0;
    std::vector<std::string> files;
    std::vector<DkSourcePositionRecord> entries;
    for (const DiSourceRange& r : ranges) {
        // Each range yields two entries, start then end, so 3 ranges give a count of 6.
        for (const DiSourcePosition& p : {r.Start(), r.End()}) {
            std::string disk;
            // One position without a file, or with a name that cannot be resolved, fails the whole
            // call. Nothing has been allocated yet, so there is nothing to release.
            if (!p.File() || !ResolveDebugName(p.File()->Name(), disk)) return 0;
            files.push_back(disk);
            entries.push_back(DkSourcePositionRecord{p.Line(), p.Column(), nullptr});
        }
    }
    std::size_t size = entries.size() * sizeof(DkSourcePositionRecord);
    // Each name takes its length plus the terminator: names of 10 and 12 characters add 11 and 13
    // bytes. A name shared by several positions is stored once for each.
    for (const std::string& f : files) size += f.size() + 1;
    // A nonzero kind with no ranges gives size 0, for which malloc may return null; asking for one
    // byte keeps that case apart from a failed allocation.
    auto* block = static_cast<char*>(std::malloc(size ? size : 1));
    if (!block) return 0;
    auto* array = reinterpret_cast<DkSourcePositionRecord*>(block);
    // The records come first because malloc's result is aligned for them; the text behind them
    // needs no alignment.
    char* text = block + entries.size() * sizeof(DkSourcePositionRecord);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::memcpy(text, files[i].c_str(), files[i].size() + 1);
        array[i] = entries[i];
        // Set after the copy, since the copied entry still has a null file. The pointer leads into
        // the same block, so the names live just as long as the array.
        array[i].file = text;
        text += files[i].size() + 1;
    }
    *count = static_cast<std::uint32_t>(entries.size());
    *out = array;
    return static_cast<std::uint32_t>(kind);
}

DkStatementHandle* GetContextStatement(DkContextHandle* context) {
    if (!context) return nullptr;
    DuStatementPtr statement = Context(context)->GetStatement();
    if (!statement) return nullptr;
    // The handle is a heap-allocated smart pointer, not the statement itself, so the statement
    // stays referenced until that pointer is deleted.
    return reinterpret_cast<DkStatementHandle*>(new DuStatementPtr(std::move(statement)));
}

DkSymbolHandle* SymbolHandle(const DuSymbol* symbol) {
    return reinterpret_cast<DkSymbolHandle*>(const_cast<DuSymbol*>(symbol));
}

// Unlike a statement handle, a symbol handle is the bare symbol pointer: no reference is taken and
// there is nothing for the client to free.
DkSymbolHandle* GetContextFunction(DkContextHandle* context) {
    if (!context) return nullptr;
    return SymbolHandle(DuSymbol::FromPaSymbol(Context(context)->GetFunction()));
}

// The symbols of one of the scope lists the debug information gives for a context: the first
// holds the parameters of the enclosing scopes, the second their locals.
template <int (DuDebugInfo::*List)(const DuContext&, std::vector<const DuSymbol*>&)>
std::uint32_t GetContextLocals(DkContextHandle* context, DkSymbolHandle*** out) {
    if (out) *out = nullptr;
    if (!context || !out || !KrModelBound()) return 0;
    std::vector<const DuSymbol*> symbols;
    (DuCurrentModel().*List)(*Context(context), symbols);
    // An empty list leaves the output null and allocates nothing, so a result of 0 never comes
    // with an array to free.
    if (symbols.empty()) return 0;
    auto* array = static_cast<DkSymbolHandle**>(std::malloc(symbols.size() * sizeof(DkSymbolHandle*)));
    if (!array) return 0;
    for (std::size_t i = 0; i < symbols.size(); ++i) array[i] = SymbolHandle(symbols[i]);
    *out = array;
    return static_cast<std::uint32_t>(symbols.size());
}

// The model check comes before the accessor is called, so none of the three contexts is touched
// while no model is bound. The client borrows the handle and sees later changes to that context
// through it.
DkContextHandle* KernelContext(DuContext& (*which)()) { return KrModelBound() ? Handle(&which()) : nullptr; }

std::uint32_t SetCurrentContext(DkContextHandle* context) {
    if (!context || !KrModelBound()) return kDkFailed;
    // Runs after the argument checks, so a refused call has no side effects, and before the
    // switch. The broadcast follows last, so that listeners asking for the current context get the
    // new one.
    KrPreExecution();
    ::SetCurrentContext(*Context(context));
    KrBroadcast(kDkNotifyCurrentContext);
    return 0;
}

std::uint32_t SetStopContext(DkContextHandle* context) {
    if (!context || !KrModelBound()) return kDkFailed;
    KrPreExecution();
    // Both follow the selected frame; each keeps its own statement analysis.
    const GeRcPtr<DuRemapper> remapper(Context(context)->Remapper());
    // The remapper was put in a counted pointer first because the given context may itself be the
    // stop or current context, whose own reference Adopt can replace. The context argument is not
    // read again after this point.
    DuContext::Stop().Adopt(DuContext(DuContext::Stop().StepState(), remapper));
    DuContext::Current().Adopt(DuContext(DuContext::Current().StepState(), remapper));
    KrBroadcast(kDkNotifyStopContext);
    return 0;
}

std::uint32_t ContextQuery(DkContextHandle* context) {
    if (!context) return 0;
    // A client's frame answers for itself; for any other remapper, or none, the answer is whether
    // the target is executing.
    if (auto* client = dynamic_cast<KrClientRemapper*>(Context(context)->Remapper())) return client->Query() ? 1 : 0;
    return DxIsExecuting() ? 1 : 0;
}

void* ContextRemapperId(DkContextHandle* context) { return context ? Context(context)->Remapper() : nullptr; }

// Reverses ContextRemapperId, whose result clients pass back as an untyped pointer. Null selects
// the global context's remapper, or nothing when no model is bound. The handle carries no
// reference, so some context must keep the remapper alive.
DuRemapper* RemapperOf(void* handle) {
    if (handle) return static_cast<DuRemapper*>(handle);
    return KrModelBound() ? DuContext::Global().Remapper() : nullptr;
}

std::uint32_t RemapReadMemory(void* remapper, const DkLocationRecord* location, std::uint32_t count,
                              std::uint8_t* bytes, std::uint8_t* status) {
    DuRemapper* r = RemapperOf(remapper);
    if (!r || !location) return kDkFailed;
    return static_cast<std::uint16_t>(r->Read(DcLocation(location->zone, location->address), count, bytes, status));
}

std::uint32_t RemapWriteMemory(void* remapper, const DkLocationRecord* location, std::uint32_t count,
                               const std::uint8_t* bytes, std::uint8_t* status) {
    DuRemapper* r = RemapperOf(remapper);
    if (!r || !location) return kDkFailed;
    return static_cast<std::uint16_t>(r->Write(DcLocation(location->zone, location->address), count, bytes, status));
}

// Null when no processor module is set; the callers test this before using the table.
const DbProcFunctions_1* Proc() {
    const auto& p = KrState().processor;
    return p ? p->table : nullptr;
}

std::uint8_t NormalizeLocation(DkContextHandle* context, const DkLocationRecord* location, DkLocationRecord* out) {
    if (!Proc() || !location || !out) return 0;
    // Returns 1 for success and 0 for failure, the reverse of the status-returning slots around
    // it, where 0 is success.
    return DkStatus(Proc()->NormalizeLocation(context ? Context(context)->Remapper() : nullptr, location, out)) == kDkOk;
}

std::uint32_t ReadPointer(std::uint32_t stack, DkLocationRecord* location, DkContextHandle* context) {
    if (!Proc()) return kDkFailed;
    return Proc()->GetStackPointer(stack, location, context ? Context(context)->Remapper() : nullptr);
}

}  // namespace

void KrFillContextSlots(DkKernelFunctions_1& table) {
    table.NewContext = NewContext;
    table.FreeContext = FreeContext;
    table.ContextsEqual = ContextsEqual;
    table.GetContextLocation = GetContextLocation;
    table.SetContextLocation = SetContextLocation;
    table.GetCallerContext = GetCallerContext;
    table.GetContextSourceRanges = GetContextSourceRanges;
    table.GetContextStatement = GetContextStatement;
    // Pairs with the malloc calls above. A source range block needs a single call, since its names
    // lie inside it.
    table.FreeArray3 = [](void* array) { std::free(array); };
    table.GetContextFunction = GetContextFunction;
    table.GetContextLocals = GetContextLocals<&DuDebugInfo::ScopeSymbols1>;
    table.GetContextLocals2 = GetContextLocals<&DuDebugInfo::ScopeSymbols0>;
    table.NormalizeLocation = NormalizeLocation;
    table.ReadPointer = ReadPointer;
    table.FreeMemory = [](void* block) {
        // Automatic expression lists come through this slot too and need their own release, so
        // they are tried first; only a block not recognised as one goes to free.
        if (!KrFreeAutoExpressionList(block)) std::free(block);
    };
    table.GetCurrentContext = [] { return KernelContext(DuContext::Current); };
    table.GetStopContext = [] { return KernelContext(DuContext::Stop); };
    table.GetGlobalContext = [] { return KernelContext(DuContext::Global); };
    table.SetCurrentContext = SetCurrentContext;
    table.SetStopContext = SetStopContext;
    table.ContextQuery = ContextQuery;
    table.ContextRemapperId = ContextRemapperId;
    table.RemapReadMemory = RemapReadMemory;
    table.RemapWriteMemory = RemapWriteMemory;
}
