// The kernel table's slots of user location expressions: a handle is a DkUleImpl the client
// owns; arrays and texts handed out are freed through the family's array slot.
#include <cstdlib>
#include <cstring>
#include <string>

#include "debugger/kernel/core/KrModelBridge.h"
#include "debugger/kernel/core/KrSlots.h"
#include "debugger/kernel/macro/DkUleImpl.h"
#include "debugger/kernel/macro/DeParser.h"
#include "debugger/kernel/model/DuStatement.h"

namespace {

// Turns opaque handles into location expression objects and forwards each slot to them. A client
// gets a handle from parsing, cloning or one of the constructor slots, queries it, and gives it
// back through FreeUle. Slots for one kind check the handle with dynamic_cast, and those that need
// debug information also require a bound model, so both cases end in an empty answer or an error
// status. Arrays and texts are malloc blocks that belong to the client.
DkUleImpl* Ule(DkUleHandle* h) { return reinterpret_cast<DkUleImpl*>(h); }
// Ownership passes from the unique_ptr to the client, which must return the handle through
// FreeUle. An empty pointer becomes a null handle.
DkUleHandle* Handle(std::unique_ptr<DkUleImpl> ule) { return reinterpret_cast<DkUleHandle*>(ule.release()); }
// A null handle selects the current context; the result is a reference, not a copy.
const DuContext& ContextOf(DkContextHandle* h) {
    return h ? *reinterpret_cast<DuContext*>(h) : DuContext::Current();
}

// Allocated as the family's array slot frees it.
template <class T>
T* NewArray(std::size_t count) {
    // The memory is raw and no constructors run, so callers must fill each element before handing
    // the array out. Only types that need no destructor belong here, since the array is released
    // without running any.
    return static_cast<T*>(std::malloc(count * sizeof(T)));
}

char* NewText(const std::string& text) {
    char* copy = NewArray<char>(text.size() + 1);
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The typed views: a handle of another kind is answered as such, never misread.
DkSourceUleImpl* Source(DkUleHandle* h) { return h ? dynamic_cast<DkSourceUleImpl*>(Ule(h)) : nullptr; }
DkAbsoluteUleImpl* Absolute(DkUleHandle* h) { return h ? dynamic_cast<DkAbsoluteUleImpl*>(Ule(h)) : nullptr; }
DkExpressionUleImpl* Expression(DkUleHandle* h) { return h ? dynamic_cast<DkExpressionUleImpl*>(Ule(h)) : nullptr; }

// Source positions resolve against the debug information: none outside a session.
DkSourceUleImpl* Resolvable(DkUleHandle* h) { return KrModelBound() ? Source(h) : nullptr; }

// What GetUleKind answers for a null handle, for which there is no object to ask.
constexpr std::uint32_t kNullKind = 42;

}  // namespace

void KrFillUleSlots(DkKernelFunctions_1& table) {
    // The clone is a separate object with its own handle, so both it and the original need a
    // FreeUle.
    KrSet(table.CloneUle, +[](DkUleHandle* h) -> DkUleHandle* { return h ? Handle(Ule(h)->Clone()) : nullptr; });
    KrSet(table.FreeUle, +[](DkUleHandle* h) { delete Ule(h); });
    // A text that does not parse throws inside Parse; the client sees only a null handle, as it
    // does for a null text.
    KrSet(table.ParseUle, +[](const char* text, DkContextHandle* context, std::uint8_t zoneGiven, std::uint32_t zone,
                              std::uint32_t pointerKind) -> DkUleHandle* {
        if (!text) return nullptr;
        try {
            return Handle(DkUleImpl::Parse(text, ContextOf(context), zoneGiven != 0, zone, pointerKind));
        } catch (const DeExprException&) {
            return nullptr;
        }
    });
    KrSet(table.GetUleKind, +[](DkUleHandle* h) -> std::uint32_t { return h ? Ule(h)->GetKind() : kNullKind; });
    // A null handle still writes to the buffer, as an empty text, so the client does not read
    // stale characters. The status is 0 in both cases.
    KrSet(table.UleToText, +[](DkUleHandle* h, char* out, std::uint32_t size, std::uint8_t longForm) -> std::uint32_t {
        DeCopyToBuffer(h ? (longForm ? Ule(h)->LongText() : Ule(h)->Text()) : std::string(), out, size);
        return 0;
    });
    KrSet(table.GetUleLocations, +[](DkUleHandle* h, DkLocationRecord** out, std::uint8_t lookup) -> std::uint32_t {
        // Cleared before any check, so that each early return of 0 leaves the client with a null
        // array and nothing to free.
        if (out) *out = nullptr;
        // An absolute expression already holds its address and can answer outside a session. The
        // other kinds are looked up only while a model is bound.
        if (!h || !out || (Ule(h)->GetKind() != DkUleImpl::kAbsolute && !KrModelBound())) return 0;
        const std::vector<DcLocation> locations = Ule(h)->GetLocations(lookup != 0);
        if (locations.empty()) return 0;
        *out = NewArray<DkLocationRecord>(locations.size());
        if (!*out) return 0;
        for (std::size_t i = 0; i < locations.size(); ++i)
            (*out)[i] = DkLocationRecord{locations[i].zone, locations[i].spare, locations[i].address};
        return static_cast<std::uint32_t>(locations.size());
    });
    KrSet(table.NewSourceUle, +[](const DkSourcePositionRecord* p) -> DkUleHandle* {
        if (!p) return nullptr;
        return Handle(DkSourceUleImpl::ForPosition(p->file ? p->file : "", p->line, p->column));
    });
    KrSet(table.NewAbsoluteUle, +[](const DkLocationRecord* l) -> DkUleHandle* {
        return l ? Handle(DkAbsoluteUleImpl::ForLocation(DcLocation(l->zone, l->address))) : nullptr;
    });
    // The record's file name is a new malloc copy that the client must free. On a return of 0 the
    // record is left untouched.
    KrSet(table.GetSourceUlePosition, +[](DkUleHandle* h, DkSourcePositionRecord* out) -> std::uint32_t {
        DkSourceUleImpl* source = Resolvable(h);
        if (!source || !out) return 0;
        const DuSourceLocation& position = source->Position();
        *out = DkSourcePositionRecord{position.Line(), position.Column(), NewText(position.FileName())};
        return 1;
    });
    KrSet(table.GetSourceUleStatements, +[](DkUleHandle* h, DkStatementHandle*** out) -> std::uint32_t {
        if (out) *out = nullptr;
        DkSourceUleImpl* source = Resolvable(h);
        if (!source || !out) return 0;
        const std::vector<DuStatementPtr>& statements = source->Statements();
        if (statements.empty()) return 0;
        *out = NewArray<DkStatementHandle*>(statements.size());
        if (!*out) return 0;
        // Each element is a separate heap copy of the statement pointer, which the client owns
        // besides the array. Three statements make four allocations, and freeing the array alone
        // does not release the three copies.
        for (std::size_t i = 0; i < statements.size(); ++i)
            (*out)[i] = reinterpret_cast<DkStatementHandle*>(new DuStatementPtr(statements[i]));
        return static_cast<std::uint32_t>(statements.size());
    });
    KrSet(table.GetAbsoluteUleLocation, +[](DkUleHandle* h, DkLocationRecord* out) -> std::uint32_t {
        const DkAbsoluteUleImpl* absolute = Absolute(h);
        if (!absolute || !out) return 0;
        *out = DkLocationRecord{absolute->Location().zone, absolute->Location().spare, absolute->Location().address};
        return 1;
    });
    // The output handle must point at a constructed DeValue, because it is reinterpreted as one
    // and passed on by reference. ValueNow's own status is returned unchanged; a wrong kind, an
    // unbound model or an exception gives 0xffff.
    KrSet(table.GetExpressionUleValue, +[](DkUleHandle* h, DkValueHandle* out) -> std::uint32_t {
        DkExpressionUleImpl* expression = Expression(h);
        if (!expression || !out || !KrModelBound()) return 0xffff;
        try {
            return expression->ValueNow(*reinterpret_cast<DeValue*>(out));
        } catch (const DeExprException&) {
            return 0xffff;
        }
    });
    KrSet(table.SetUleResolved, +[](DkUleHandle* h, std::uint32_t size) {
        if (h) Ule(h)->SetSize(size);
    });
    // With effective at 0 this reads back the stored size and evaluates nothing. Otherwise it asks
    // for Size(), except that an expression without a bound model gets 1, since it cannot be
    // evaluated then.
    KrSet(table.ResolveUle, +[](DkUleHandle* h, std::uint8_t effective) -> std::uint32_t {
        if (!h) return 0;
        if (!effective) return Ule(h)->StoredSize();
        return Ule(h)->GetKind() == DkUleImpl::kExpression && !KrModelBound() ? 1 : Ule(h)->Size();
    });
    KrSet(table.UpdateUle, +[](DkUleHandle* h) -> std::uint32_t {
        if (!h || (Ule(h)->GetKind() == DkUleImpl::kExpression && !KrModelBound())) return 0;
        return Ule(h)->Evaluate();
    });
    // Uses Source and not Resolvable: naming the scope needs no debug information, so a client can
    // do it before a session. A null scope becomes the empty name.
    KrSet(table.SetSourceUleFunction, +[](DkUleHandle* h, const char* scope) -> std::uint32_t {
        DkSourceUleImpl* source = Source(h);
        if (!source) return 0;
        source->SetScopeName(scope ? scope : "");
        return 1;
    });
    // The buffer is written on both paths, empty when the handle is no source expression or no
    // model is bound. The returned symbol is borrowed and is not the client's to free.
    KrSet(table.GetSourceUleFunction, +[](DkUleHandle* h, char* out, std::uint32_t size) -> DkSymbolHandle* {
        DkSourceUleImpl* source = Resolvable(h);
        if (!source) {
            DeCopyToBuffer("", out, size);
            return nullptr;
        }
        const DuSymbol* function = source->ScopeFunction();
        DeCopyToBuffer(source->ScopeName(), out, size);
        return reinterpret_cast<DkSymbolHandle*>(const_cast<DuSymbol*>(function));
    });
}
