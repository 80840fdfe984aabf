// The kernel table's slots of values, expressions and macro files: each turns the evaluator's
// errors into a status, so no exception crosses the table.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kernel/core/KrMessages.h"
#include "debugger/kernel/core/KrSession.h"
#include "debugger/kernel/core/KrSlots.h"
#include "debugger/kernel/expr/DeCOperators.h"
#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeKernelHooks.h"
#include "debugger/kernel/expr/DeMacroSymbols.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/DeTypeViews.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/expr/DeValueAccess.h"
#include "debugger/kernel/macro/DeMacroFiles.h"
#include "debugger/kernel/macro/DeParser.h"
#include "debugger/kernel/macro/DeTypeDisplay.h"
#include "debugger/kernel/macro/DkUleImpl.h"
#include "debugger/kernel/tavroinfo/DuTavroInfo.h"
#include "ToolUtil/general/DiFile.h"
#include "ToolUtil/general/DiSourceRange.h"
#include "debugger/kernel/core/KrModelBridge.h"
#include "debugger/kit/DkClientFunctions.h"
#include "debugger/kit/DkKernelFunctions.h"

namespace {

// These statuses fit into 16 bits, so the hooks below that narrow a result to std::uint16_t keep
// them intact.
constexpr std::uint32_t kOk = 0;
constexpr std::uint32_t kFailed = 0xffff;
constexpr std::uint32_t kNotAvailable = 0xff9c;
// Codes of basic types as DeBasicType and ProcessorBasicType take them.
constexpr std::int32_t kInt = 6;
constexpr std::int32_t kUnsignedInt = 7;
constexpr std::int32_t kLong = 8;
constexpr std::int32_t kUnsignedLong = 9;
constexpr std::int32_t kLongLong = 10;
constexpr std::int32_t kUnsignedLongLong = 11;

// A value storage a client holds.
struct KrStorage {
    // Shared, so deleting this holder gives up the client's share only; the storage lives on while
    // another copy of the pointer exists.
    std::shared_ptr<DeValueStorage> storage;
};


// A value handle is simply the address of a DeValue, and the cast checks nothing: a handle must
// stem from Handle and must not be used after FreeValue.
DeValue* Value(DkValueHandle* handle) { return reinterpret_cast<DeValue*>(handle); }
DkValueHandle* Handle(DeValue* value) { return reinterpret_cast<DkValueHandle*>(value); }
// A null handle means the context that is current at the time of the call; it is not an error.
const DuContext& ContextOf(DkContextHandle* handle) {
    return handle ? *reinterpret_cast<DuContext*>(handle) : DuContext::Current();
}

// Runs the action and turns a DeExprException into a status: code 12 gives kNotAvailable, every
// other code kFailed.
template <class Action>
std::uint32_t Status(Action action) {
    try {
        action();
        return kOk;
    } catch (const DeExprException& error) {
        return error.Code() == 12 ? kNotAvailable : kFailed;
    }
}

// The block comes from malloc, so its receiver must release it with free, not delete. The size
// counts the terminating zero: a text of 5 characters takes 6 bytes. The result is null when the
// allocation fails.
char* Copy(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Applies an operator made without operands to values at hand and puts the result into `out`.
template <class Apply>
std::uint32_t Applied(DkContextHandle* context, DeValue* out, Apply apply) {
    if (!out) return kFailed;
    return Status([&] {
        DeEvalScope scope = DeEvalScope::ForContext(ContextOf(context));
        // The operator writes to a local first, so an exception leaves `out` as it was, and `out`
        // may be the same object as an operand, as it is in AssignValue.
        DeValue result;
        apply(result, scope);
        *out = result;
    });
}

std::uint32_t AssignValue(DkValueHandle* destination, DkValueHandle* source, DkContextHandle* context) {
    if (!destination || !source) return kFailed;
    return Applied(context, Value(destination), [&](DeValue& result, DeEvalScope& scope) {
        // The null pointers stand where operand trees would go; the values are given to Apply
        // directly. The destination is the left operand and also the output of Applied, so on
        // success its handle holds the operator's result.
        DeAssignOp(kDeAssign, nullptr, nullptr).Apply(result, *Value(destination), *Value(source), scope);
    });
}

// Answers 1 only when the equality operator succeeds and its result is true. A null handle, a
// failed comparison and unequal values all give 0, so the caller cannot tell them apart.
std::uint8_t CompareValues(DkValueHandle* a, DkValueHandle* b, DkContextHandle* context) {
    if (!a || !b) return 0;
    DeValue result;
    const std::uint32_t status = Applied(context, &result, [&](DeValue& out, DeEvalScope& scope) {
        DeCompareOp(kDeEqual, nullptr, nullptr).Apply(out, *Value(a), *Value(b), scope);
    });
    // IsTrue can throw too and runs outside the handler in Applied, so it needs its own. The
    // status is tested first, so the result of a failed comparison is not read.
    try {
        return status == kOk && result.IsTrue();
    } catch (const DeExprException&) {
        return 0;
    }
}

// Clears `*out` before formatting, so the caller finds null there when formatting fails. On
// success the caller owns the malloc block that Copy made.
std::uint32_t FormatValue(DkValueHandle* value, std::uint32_t kind, std::uint32_t flag, DkContextHandle* context,
                          char** out) {
    if (!value || !out) return kFailed;
    *out = nullptr;
    std::string text;
    const std::uint32_t status = Status([&] {
        text = Value(value)->Format(static_cast<int>(kind), flag != 0, DeFormatScopeFor(ContextOf(context)));
    });
    if (status == kOk) *out = Copy(text);
    return status;
}

// Hands over whatever tree the parser left, without looking at the status, so the caller has to
// check `*out` as well. A tree is released through FreeCompiledExpression.
std::uint32_t CompileExpression(const char* text, DeOperator** out, DkContextHandle* context, std::uint8_t report,
                                char* buffer, std::uint32_t length) {
    if (!text || !out) return kFailed;
    DeOperatorPtr tree;
    const std::uint16_t status = DeParseExpression(text, tree, ContextOf(context), report != 0, buffer, length);
    *out = tree.release();
    return status;
}

// The tree remains the caller's. `flags` is a set of bits passed on as three separate switches: 5,
// for example, sets the first (1) and the third (4) and leaves the second (2) clear.
std::uint32_t EvaluateExpression(DeOperator* tree, DkValueHandle* value, DkContextHandle* context,
                                 std::uint32_t flags, char* buffer, std::uint32_t length) {
    if (!tree || !value) return kFailed;
    // Writes the expression makes cause one refresh at most.
    KrHold();
    const std::uint16_t status = DeEvaluateTree(*tree, *Value(value), ContextOf(context), flags & 1, buffer, length,
                                                (flags & 2) != 0, (flags & 4) != 0);
    // Matches the hold above. An evaluation that fails with a status passes here too, because the
    // status is returned only afterwards.
    KrRelease(true);
    return status;
}

// The processor's basic type of a code, 1 to 16: an object-format model without modules answers them.
const dbginfo::PaType* ProcessorBasicType(std::int32_t code) {
    // Static, so the model is built once, on first use, and outlives the call that hands out a
    // pointer obtained from it.
    static DuTavroInfo processorTypes;
    return code >= 1 && code <= 16 ? processorTypes.BasicType(code) : nullptr;
}

// Debug information describes only the basic types its program uses: a constant takes the next
// wider type the program has, else int.
void SetConstant(DkValueHandle* value, std::initializer_list<std::int32_t> codes, std::uint64_t number) {
    if (!value) return;
    const dbginfo::PaType* type = nullptr;
    // The order of the codes is the order of preference, and the first type found wins. With the
    // list 9, 11, 7, 6 from SetValueInteger, a program that lacks 9 but has 11 and 7 gets 11.
    for (const std::int32_t code : codes)
        if (!type) type = DeBasicType(code);
    // With none of the types at hand the value keeps what it held; the slots that call this return
    // nothing, so the client is not told.
    if (!type) return;
    try {
        // The text "0" only serves to make a datum of the right type, and the number then replaces
        // it. The value is assigned last, so an exception up to that point leaves it unchanged.
        DeTargetDatum datum = DeTargetDatumFromText(*type, "0");
        datum.FromUnsigned64(number);
        *Value(value) = DeValue(datum);
    } catch (const DeExprException&) {
    }
}

// Looks the client up by id and calls its macro callback with copies of the arguments. An unknown
// id or a client without the callback gives kFailed before any copy is made, so nothing is left to
// free.
std::uint32_t CallClientFunction(std::uint32_t clientId, const std::vector<DeValue>& arguments, std::uintptr_t cookie,
                                 DeValue& result) {
    const auto found = KrState().clients.find(clientId);
    if (found == KrState().clients.end() || !found->second->CallMacroFunction) return kFailed;
    using Call = std::uint32_t (*)(std::uint32_t count, DkValueHandle** values, const void* cookie,
                                   DkValueHandle* result);
    // The cast takes away the compiler's check, so the client's function must match Call exactly
    // in its parameters and return type.
    const auto call = reinterpret_cast<Call>(reinterpret_cast<void (*)()>(found->second->CallMacroFunction));
    // The client owns the copies it is given and frees them through the table.
    std::vector<DkValueHandle*> handles;
    for (const DeValue& argument : arguments) handles.push_back(Handle(new DeValue(argument)));
    // An empty argument list goes out as a count of 0 and a null array. Unlike the copies,
    // `result` stays the caller's object: the client may fill it but must not free it.
    return call(static_cast<std::uint32_t>(handles.size()), handles.empty() ? nullptr : handles.data(),
                reinterpret_cast<const void*>(cookie), Handle(&result));
}

// The strings in the record point into the static `info`, so they hold only until the next call; a
// client that needs them longer must copy them. A null `out` is refused before the walk moves on,
// so no symbol is skipped.
DkMacroFunctionRecord* NextMacroFunction(DkMacroFunctionRecord* out) {
    static DeMacroSymbolInfo info;
    if (!out || !DeNextMacroSymbol(info)) return nullptr;
    *out = DkMacroFunctionRecord{info.kind, info.name.c_str(), info.paramText.c_str(), info.fileName.c_str()};
    return out;
}


// What slot 92 hands out: released through slot 93, which frees kernel blocks with free().
struct KrTypeDisplayRecord {
    // Borrowed: releasing the record leaves the entry alone. The record must stay a plain struct,
    // since free() runs no destructor.
    const DeTypeDisplayEntry* entry;
};

DeMacroIterator* Iterator(DkMacroIteratorHandle* handle) { return reinterpret_cast<DeMacroIterator*>(handle); }
DkMacroIteratorHandle* Handle(DeMacroIterator* iterator) { return reinterpret_cast<DkMacroIteratorHandle*>(iterator); }

void FillTypeDisplaySlots(DkKernelFunctions_1& table) {
    DeSetOneLinerFormatter(DeFormatWithOneLiner);
    KrSet(table.LoadTypeDisplayFile, +[](const char* path, std::uint8_t report) -> std::uint32_t {
        if (!path) return kFailed;
        KrHold();
        const std::uint16_t status = DeLoadTypeDisplayFile(path, report != 0);
        KrRelease(true);
        return status;
    });
    KrSet(table.GetTypeDescription, +[](const dbginfo::PaType* type) -> KrTypeDisplayRecord* {
        // A type without an entry, or with one that does not iterate, gives null, so a client gets
        // a record only for entries that iterate.
        const DeTypeDisplayEntry* entry = type ? DeFindTypeDisplayEntry(*type) : nullptr;
        if (!entry || !entry->Iterates()) return nullptr;
        auto* record = static_cast<KrTypeDisplayRecord*>(std::malloc(sizeof(KrTypeDisplayRecord)));
        if (record) record->entry = entry;
        return record;
    });
    KrSet(table.NewMacroIterator,
          +[](const KrTypeDisplayRecord* record, DkValueHandle* value, DkContextHandle* context) -> DkMacroIteratorHandle* {
              if (!record || !value) return nullptr;
              // The iterator is given the entry and not the record, so the record may be released
              // while the iterator is in use. The client owns the iterator and gives it back
              // through FreeMacroIterator.
              return Handle(new DeMacroIterator(*record->entry, *Value(value), ContextOf(context)));
          });
    // A null iterator counts as being at its end, so a loop over what a refused NewMacroIterator
    // returned stops before its first step.
    KrSet(table.MacroIteratorAtEnd,
          +[](DkMacroIteratorHandle* i) -> std::uint32_t { return !i || Iterator(i)->AtEnd(); });
    KrSet(table.FreeMacroIterator, +[](DkMacroIteratorHandle* i) { delete Iterator(i); });
    KrSet(table.MacroIteratorNext, +[](DkMacroIteratorHandle* i) {
        if (i) Iterator(i)->Next();
    });
    KrSet(table.MacroIteratorDeref, +[](DkMacroIteratorHandle* i, DkValueHandle* out) -> std::uint32_t {
        return i && out && Iterator(i)->Deref(*Value(out)) ? kOk : kFailed;
    });
    // The copy is an object of its own and needs its own call of FreeMacroIterator.
    KrSet(table.CloneMacroIterator, +[](DkMacroIteratorHandle* i) -> DkMacroIteratorHandle* {
        return i ? Handle(new DeMacroIterator(*Iterator(i))) : nullptr;
    });
}

}  // namespace

// Wires both directions: first the hooks through which the expression code reaches the log, the
// clients, the memory images and the model, then the slots through which clients reach the
// expression code. The hook lambdas capture nothing and look up their state when they run, so a
// client or model that arrives later is still found.
void KrFillExprSlots(DkKernelFunctions_1& table) {
    DeKernelHooks hooks;
    hooks.log = [](int severity, const std::string& text) { KrLog(static_cast<std::uint32_t>(severity), text); };
    // Without a client that expands paths a name stays as it is given.
    hooks.expandPath = [](const std::string& text, std::string& expanded) {
        const KrHook& hook = KrState().pathExpander;
        if (!hook.installed) return false;
        // Zeroed, so it reads as an empty string if the client reports success without writing.
        // `expanded` is assigned only on success and otherwise keeps its text.
        char buffer[260] = {};
        if (!hook.client->ExpandPath(hook.handle, text.c_str(), buffer, sizeof buffer)) return false;
        expanded = buffer;
        return true;
    };
    hooks.callClient = [](std::uint32_t id, const std::vector<DeValue>& arguments, std::uintptr_t cookie,
                          DeValue& result) {
        return static_cast<std::uint16_t>(CallClientFunction(id, arguments, cookie, result));
    };
    // Static, because the two lambdas below capture nothing and could not reach a plain local.
    // They read the slots when they run, so KrFillImageSlots may fill them after this function.
    // The table must outlive the hooks.
    static const DkKernelFunctions_1* images = &table;
    hooks.saveMemory = [](const DcLocation& start, const DcLocation& stop, const std::string& format,
                          const std::string& path) {
        const DkLocationRecord from{start.zone, 0, start.address};
        const DkLocationRecord to{stop.zone, 0, stop.address};
        return static_cast<std::uint16_t>(images->SaveMemory(&from, &to, format.c_str(), path.c_str(), nullptr));
    };
    hooks.restoreMemory = [](std::uint32_t zone, const std::string& path) {
        return static_cast<std::uint16_t>(images->RestoreMemory(zone, path.c_str(), nullptr));
    };
    // A text the user gives for a place: a user location expression that resolves to one.
    hooks.resolveLocation = [](const std::string& text, DcLocation& location) {
        if (!KrModelBound()) return false;
        try {
            const auto ule = DkUleImpl::Parse(text, DuContext::Current(), false, 0, 0);
            const std::vector<DcLocation> places = ule ? ule->GetLocations(false) : std::vector<DcLocation>();
            // The text must name exactly one place: with none, or with two, no choice is made and
            // `location` stays untouched.
            if (places.size() != 1) return false;
            location = places.front();
            return true;
        } catch (const DeExprException&) {
            return false;
        }
    };
    hooks.sourcePosition = [](const DuContext& context, std::string& file, std::uint32_t& line, std::uint32_t& column) {
        if (!KrModelBound()) return false;
        std::vector<DiSourceRange> ranges;
        // Only the start of the first range counts, however many ranges the context has. The
        // outputs are written after the last check, so a false result leaves all three alone.
        if (context.GetSourceRanges(ranges) == 0 || ranges.empty()) return false;
        const DiSourcePosition start = ranges.front().Start();
        if (!start.File()) return false;
        file = start.File()->Name();
        line = start.Line();
        column = start.Column();
        return true;
    };
    // Each call with true takes a hold that a later call with false has to give back.
    hooks.hold = [](bool take) {
        if (take)
            KrHold();
        else
            KrRelease(false);
    };
    DeSetKernelHooks(hooks);
    DeSetFallbackBasicTypes(&ProcessorBasicType);
    FillTypeDisplaySlots(table);

    KrSet(table.AddMacroFile, +[](const char* name, std::uint8_t report, char* buffer, std::uint32_t length) {
        if (!name) return kFailed;
        try {
            return std::uint32_t{DeLoadMacroFile(name, report != 0, buffer, length)};
        } catch (const DeExprException& error) {
            // An evaluation the parser makes on its own (a literal's value) fails the load.
            const std::string text = std::string(name) + ": " + DeErrorCodeText(error.Code());
            // Cuts the text to leave room for the terminating zero: with a length of 8, a text of
            // 20 characters keeps its first 7. A length of 0 must skip this block, because `length
            // - 1` would wrap around.
            if (buffer && length) {
                const std::size_t n = std::min<std::size_t>(text.size(), length - 1);
                std::memcpy(buffer, text.data(), n);
                buffer[n] = '\0';
            }
            return kFailed;
        }
    });
    KrSet(table.RemoveMacroFile, +[](const char* name) { return std::uint32_t{name ? DeUnloadMacroFile(name) : kFailed}; });
    KrSet(table.RemoveAllMacroFiles, +[] { return std::uint32_t{DeUnloadAllMacroFiles()}; });
    KrSet(table.GetMacroFileCount, +[] { return DeGetMacroFileCount(); });
    KrSet(table.GetMacroFileName, +[](std::uint32_t index) { return DeGetMacroFileName(index); });
    KrSet(table.FirstMacroFunction, +[] { return DeFirstMacroSymbol(); });
    KrSet(table.NextMacroFunction, &NextMacroFunction);
    // A null parameter text is registered as an empty one. The signed count becomes unsigned, so
    // -1 is passed on as 0xffffffff. The entry travels as an integer, and CallClientFunction turns
    // its cookie back into a pointer in the same way.
    table.RegisterMacroFunction = [](std::uint32_t clientId, const char* name, const char* parameters, std::int32_t count,
                                     const void* entry) {
        if (!name) return kFailed;
        DeRegisterClientMacroFunction(clientId, name, parameters ? parameters : "", static_cast<std::uint32_t>(count),
                                      reinterpret_cast<std::uintptr_t>(entry));
        return kOk;
    };
    // Answers kOk for a null name too, so the status does not tell whether a symbol was removed.
    table.UnregisterMacroFunction = [](const char* name) {
        if (name) DeRemoveMacroSymbol(name);
        return kOk;
    };

    // The client owns the new value and gives it back through FreeValue.
    KrSet(table.NewValue, +[]() -> DkValueHandle* {
        try {
            return Handle(new DeValue);
        } catch (const DeExprException&) {
            return nullptr;
        }
    });
    KrSet(table.FreeValue, +[](DkValueHandle* value) { delete Value(value); });
    // Either output may be null when the client wants only the other. A null value is answered
    // with a default pair, so the outputs are set in that case too.
    KrSet(table.GetValueType, +[](DkValueHandle* value, const dbginfo::PaType** target, const DeHostType** host) {
        const DeTypePair types = value ? Value(value)->Types() : DeTypePair{};
        if (target) *target = types.target;
        if (host) *host = types.host;
    });
    KrSet(table.ValueIsTrue, +[](DkValueHandle* value) -> std::uint8_t {
        try {
            return value && Value(value)->IsTrue();
        } catch (const DeExprException&) {
            return 0;
        }
    });
    KrSet(table.ValueHasLocation, +[](DkValueHandle* value) -> std::uint8_t { return value && Value(value)->IsLvalue(); });
    // Gives the place where the value itself lives, while GetValueLocation gives the place a
    // pointer value points to. For a pointer stored at 0x100 that holds 0x200, this slot answers
    // 0x100 and the other one 0x200. A value outside the target, or in a place without an address,
    // gives 0.
    KrSet(table.GetValueLvalueLocation, +[](DkValueHandle* value, DkLocationRecord* out) -> std::uint8_t {
        if (!value || !out || !Value(value)->IsLvalue()) return 0;
        const DeLocation& location = Value(value)->Location();
        if (location.GetKind() != DeLocation::kTarget || !location.Target().HasAddress()) return 0;
        *out = DkLocationRecord{location.Target().Address().zone, 0, location.Target().Address().address};
        return 1;
    });
    table.GetValueLocationText = [](DkValueHandle* value, char* out, std::uint32_t size) {
        // Stays empty for a null value or one without a place in the target, and the status is kOk
        // even then. No address is required here, unlike in GetValueLvalueLocation, so a target
        // place without one is described too.
        std::string text;
        if (value && Value(value)->IsLvalue() && Value(value)->Location().GetKind() == DeLocation::kTarget)
            text = Value(value)->Location().Target().Access().LocationText();
        DeCopyToBuffer(text, out, size);
        return kOk;
    };
    KrSet(table.AssignValue, &AssignValue);
    KrSet(table.CompareValues, &CompareValues);
    KrSet(table.CopyValue, +[](DkValueHandle* destination, DkValueHandle* source) {
        if (destination && source) *Value(destination) = *Value(source);
    });
    KrSet(table.GetValueInteger, +[](DkValueHandle* value, std::uint64_t* out) -> std::uint8_t {
        try {
            if (!value || !out || !Value(value)->IsTarget()) return 0;
            const DeTargetDatum datum = Value(value)->TargetDatum();
            // A type without an integer view is refused and `*out` stays untouched. The number
            // comes back unsigned, so a client that cares about the sign has to look at the type.
            if (!DeIntegerView(datum.Type())) return 0;
            *out = datum.AsUnsigned64();
            return 1;
        } catch (const DeExprException&) {
            return 0;
        }
    });
    KrSet(table.GetValueLocation, +[](DkValueHandle* value, DkLocationRecord* out) -> std::uint8_t {
        try {
            if (!value || !out || !Value(value)->IsTarget()) return 0;
            const DeTargetDatum datum = Value(value)->TargetDatum();
            // Only a type with a pointer view holds a location; an integer with the same bits is
            // refused.
            if (!DePointerView(datum.Type())) return 0;
            *out = datum.ToLocation();
            return 1;
        } catch (const DeExprException&) {
            return 0;
        }
    });
    KrSet(table.GetMemberValue, +[](DkValueHandle* value, std::uint32_t index, DkValueHandle* out, DkContextHandle* c) {
        if (!value) return kFailed;
        return Applied(c, Value(out), [&](DeValue& result, DeEvalScope& scope) {
            // The member is chosen by its number, not by name. A null `out` needs no check here
            // because Applied refuses it.
            DeDotOp(nullptr, index).Apply(result, *Value(value), scope);
        });
    });
    KrSet(table.DereferenceValue, +[](DkValueHandle* value, DkValueHandle* out, DkContextHandle* c) {
        if (!value) return kFailed;
        return Applied(c, Value(out), [&](DeValue& result, DeEvalScope& scope) {
            DeDerefOp(nullptr).Apply(result, *Value(value), scope);
        });
    });
    KrSet(table.SubscriptValue, +[](DkValueHandle* value, std::uint32_t index, DkValueHandle* out, DkContextHandle* c) {
        if (!value) return kFailed;
        return Applied(c, Value(out), [&](DeValue& result, DeEvalScope& scope) {
            // Apply takes both operands as values, so the plain index is wrapped in an int datum
            // first.
            DeSubscriptOp(nullptr, nullptr).Apply(result, *Value(value), DeValue(DeIntDatum(index)), scope);
        });
    });
    KrSet(table.FormatValue, &FormatValue);
    KrSet(
        table.FormatValueAs, +[](DkValueHandle* value, std::uint32_t code, std::uint32_t kind, std::uint32_t flag,
                                 DkContextHandle* context, char** out) {
            // Kinds 1 to 6 read the value's place as signed char, unsigned char, short, unsigned
            // short, long or unsigned long; a value without a place in target memory keeps its type.
            static constexpr std::int32_t kReadAs[] = {2, 3, 4, 5, kLong, kUnsignedLong};
            // The range check has to come before the lookup, which uses `kind - 1` as its index:
            // kind 3 reads kReadAs[2], which is code 4. Kind 0, or one above 6, falls through to
            // the value's own type.
            if (value && out && kind >= 1 && kind <= 6 && Value(value)->IsLvalue()) {
                const DeLocation& location = Value(value)->Location();
                // The program's own type, else the processor's: a program need not use the kind.
                const dbginfo::PaType* type = DeBasicType(kReadAs[kind - 1]);
                if (!type) type = ProcessorBasicType(kReadAs[kind - 1]);
                // A local is enough: its handle is used only during the call of FormatValue, which
                // returns the text as a separate copy.
                DeValue as;
                if (type && location.GetKind() == DeLocation::kTarget && location.Target().HasAddress() &&
                    DeLvalueAt(location.Target().Address(), *type, ContextOf(context), as) == kOk)
                    return FormatValue(Handle(&as), code, flag, context, out);
            }
            // Also reached when no type is found or the place cannot be read with it, and with a
            // null `value` or `out`, which FormatValue refuses. `code` is what FormatValue takes
            // as its kind.
            return FormatValue(value, code, flag, context, out);
        });
    KrSet(table.SetValueSigned, +[](DkValueHandle* value, std::uint32_t low, std::uint32_t high) {
        // Joins the halves into one 64-bit pattern. `high` is widened before the shift, since
        // shifting a 32-bit number by 32 is undefined. For -2, low 0xfffffffe and high 0xffffffff
        // give 0xfffffffffffffffe.
        SetConstant(value, {kLong, kLongLong, kInt}, std::uint64_t{high} << 32 | low);
    });
    KrSet(table.SetValueInteger, +[](DkValueHandle* value, std::uint64_t number) { SetConstant(value, {kUnsignedLong, kUnsignedLongLong, kUnsignedInt, kInt}, number); });
    KrSet(table.SetValueString, +[](DkValueHandle* value, const char* text) {
        // A null text counts as the empty string.
        if (value) *Value(value) = DeValue(DeMakeHostString(text ? text : ""));
    });
    KrSet(table.ValueInStorage, +[](KrStorage* storage) -> DkValueHandle* {
        if (!storage) return nullptr;
        try {
            // The new value has the storage as its place. It is freed through FreeValue,
            // separately from the holder, which goes through FreeValueStorage.
            return Handle(new DeValue(DeLocation(DeStorageLocation(*storage->storage), storage->storage)));
        } catch (const DeExprException&) {
            return nullptr;
        }
    });
    // The exception is caught before the release, so the hold is given back on the failing path
    // too, and the client then gets null.
    KrSet(table.NewValueStorage, +[]() -> KrStorage* {
        KrHold();
        KrStorage* storage = nullptr;
        try {
            storage = new KrStorage{std::make_shared<DeValueStorage>(DeIntType())};
        } catch (const DeExprException&) {
        }
        KrRelease(false);
        return storage;
    });
    KrSet(table.FreeValueStorage, +[](KrStorage* storage) { delete storage; });
    KrSet(table.FreeCompiledExpression, +[](DeOperator* tree) { delete tree; });
    KrSet(table.CompileExpression, &CompileExpression);
    KrSet(table.EvaluateExpression, &EvaluateExpression);
    KrSet(table.SetValueAtLocation, +[](const DkLocationRecord* at, const dbginfo::PaType* type, DkValueHandle* out) {
        if (!at || !type || !out) return kFailed;
        // The slot has no context parameter, so the place is read in the current context.
        return std::uint32_t{DeLvalueAt(DcLocation(at->zone, at->address), *type, DuContext::Current(), *Value(out))};
    });
    KrSet(table.CastValue, +[](DkValueHandle* value, const dbginfo::PaType* type, DkValueHandle* out) {
        if (!value || !type || !out) return kFailed;
        return std::uint32_t{DeConvertValue(*Value(value), *type, *Value(out))};
    });
}
