/*
 * Defines the one structure through which a kernel and the code that uses it meet: 281 plain
 * function pointers, found by position and not by name. A client gets the table from the kernel's
 * entry function, registers itself to obtain a client identifier, and passes that identifier
 * wherever the kernel has to know whose resolver, executor or provider it is given. Kernel objects
 * travel as opaque handles, small data as records the caller fills or has filled, and arrays or
 * texts that the kernel allocates go back to it through a freeing slot. Since both sides are built
 * separately, order, argument types and result widths all belong to the contract.
 */
#pragma once
#include <cstdint>

#include "debugger/kit/DkRecords.h"

// The table mentions these three just behind pointers, in slots 7, 66, 178 and 179, so a
// declaration is enough here. Code that fills or reads one of them needs the full definition from
// elsewhere.
struct DkClientFunctions_1;
struct DbDisassemblyLayout;
struct DbStackRecord;
// Objects of the kernel that clients hold only by handle.
struct DkStepAlgorithmHandle;
// The handle types stay incomplete for clients, so the compiler refuses to dereference, copy or
// delete one. Giving each kind its own struct also makes it an error to pass a type where a symbol
// is expected. Executors, resolvers, providers and remappers cross as void* and get no such check.
struct DkContextHandle;
struct DkStatementHandle;
struct DkStatementLocationHandle;
// Slots 193, 194 and 197 hand out such a list together with its count; slots 195 and 198 take one
// and write its entries to an array of the caller. Those two are not told the array's size, so it
// must be made from the count first: a count of 3 needs room for three pointers.
struct DkHandleList;
struct DkSymbolHandle;
struct DkSegmentHandle;
struct DkValueHandle;
struct DkUleHandle;
struct DkTypeHandle;
struct DkHostTypeHandle;
struct DkValueStorageHandle;
struct DkExpressionHandle;
struct DkTypeDisplayHandle;
struct DkMacroIteratorHandle;
struct DkBreakCategoryHandle;
struct DkUserBreakpointHandle;

// What slot 48 hands out for each macro symbol: texts the kernel keeps until the next call.
struct DkMacroFunctionRecord {
    std::int32_t kind;  // 0 macro function, 1 built-in or client function, 2 variable
    // Whoever collects names over several calls of slot 48 has to copy the characters into a
    // string of its own. Storing the pointers would leave earlier entries referring to text the
    // kernel has since given up.
    const char* name;
    const char* parameters;
    const char* file;
};

// A kernel slot whose family is not served yet: the kernel answers the failure status there.
// The families get their real signatures as they are built; the positions never move.
using DkKernelSlot = std::uint32_t (*)();

// The kernel's function table: the binary interface between the kernel and every library and
// host that talks to it. Positions are fixed; the kernel answers KernelApi_3 with it.
struct DkKernelFunctions_1 {
    // A slot's byte offset is its number times the size of a pointer, so with 8-byte pointers slot
    // 48 sits at byte 384. Inserting or deleting a member moves each later one, and a library
    // built with the old layout would then call the wrong function. Swapping two members with
    // equal signatures does the same harm without any message from the compiler.
    std::uint32_t (*GetVersionMajor)();  // 0
    std::uint32_t (*GetVersionMinor)();  // 1
    // DkInit calls this right after loading and before slot 7, and registers no client when it
    // fails.
    std::uint32_t (*Init)();  // 2
    std::uint32_t (*LoadProcessor)(const char* path);  // 3
    std::uint32_t (*LoadDriver)(const char* path);  // 4
    std::uint32_t (*StartSession)(std::int32_t argc, const char* const* argv, const char* sessionText);  // 5
    std::uint32_t (*EndSession)();  // 6
    // The kernel writes the identifier it gives the client to `clientId`. That number is the first
    // argument or a later one wherever a client hands over an object, and slot 8 takes it back, so
    // it has to be kept for as long as the client is registered.
    std::uint32_t (*RegisterClient)(const DkClientFunctions_1* table, std::uint32_t* clientId);  // 7
    std::uint32_t (*UnregisterClient)(std::uint32_t clientId);  // 8
    // `capacity` counts records, not bytes. The result may not be used as an index limit by
    // itself: the kit takes the smaller of it and the capacity before it reads the records.
    std::uint32_t (*GetClientIdentities)(DkClientIdentity* records, std::uint32_t capacity);  // 9
    // Registration names a client and its object, but removal in slots 11 and 13 takes no
    // argument. The caller therefore cannot say whose registration is meant to go.
    void (*RegisterAliasResolver)(std::uint32_t clientId, void* handle);  // 10
    std::uint32_t (*UnregisterAliasResolver)();  // 11
    void (*RegisterPathExpander)(std::uint32_t clientId, void* handle);  // 12
    std::uint32_t (*UnregisterPathExpander)();  // 13
    // Answers in one byte, unlike the 32-bit results around it. The width matters to callers: on
    // common platforms the rest of the return register is undefined after such a call, so
    // declaring it with a wider result could turn a 0 into a non-zero value.
    std::uint8_t (*ExpandPath)(const char* path, char* out, std::uint32_t outSize);  // 14
    std::uint8_t (*ExpandPathRelative)(const char* path, const char* base, char* out, std::uint32_t outSize);  // 15
    // Slots 16, 17: the first resolver registered in the process is kept until it is forgotten.
    void (*RegisterSymbolResolver)(std::uint32_t clientId, void* resolver);  // 16
    std::uint32_t (*UnregisterSymbolResolver)();  // 17
    // Sends one notification code. The kit uses it to announce the start and the coming end of a
    // session, a change of the target and its own exit.
    std::uint32_t (*Broadcast)(std::uint32_t code);  // 18
    // Memory the kernel allocated has to be released by the kernel, because a library may be
    // linked with a different heap and its own delete or free would then corrupt one of the two.
    // DkTakeKernelText uses this slot for texts.
    void (*FreeArray)(void* array);  // 19
    // Starting the target takes neither a client nor an executor, and the same holds for slots 27
    // and 28. A caller that needs a callback object for its request has to use a step slot or slot
    // 29.
    std::uint32_t (*Go)();  // 20
    // The executor must stay alive until the kernel has finished with it, not merely until this
    // call returns. For the same reason the kit keeps a stopper whose wait has timed out. As a
    // void* it can be of any type to the compiler, so the caller alone answers for passing the
    // right object.
    std::uint32_t (*StepInto)(std::uint32_t flag, std::uint32_t clientId, void* executor);  // 21
    std::uint32_t (*StepOver)(std::uint32_t flag, std::uint32_t clientId, void* executor);  // 22
    std::uint32_t (*NextStatement)(std::uint32_t flag, std::uint32_t clientId, void* executor);  // 23
    std::uint32_t (*StepOut)(std::uint32_t flag, std::uint32_t clientId, void* executor);  // 24
    // The two instruction steps have no flag, so the client identifier comes first here but second
    // in slots 21 to 24. Both are 32-bit numbers, and a mix-up is easy to overlook.
    std::uint32_t (*InstructionStepInto)(std::uint32_t clientId, void* executor);  // 25
    std::uint32_t (*InstructionStepOver)(std::uint32_t clientId, void* executor);  // 26
    std::uint32_t (*GoToLocations)(std::uint32_t count, const DkLocationRecord* locations);  // 27
    std::uint32_t (*GoToSource)(const DkSourcePositionRecord* position);  // 28
    std::uint32_t (*Stop)(std::uint32_t clientId, void* executor);  // 29
    std::uint32_t (*Reset)();  // 30
    std::uint32_t (*IsExecuting)();  // 31
    std::uint32_t (*IsKernelThread)();  // 32
    // The value goes through the pointer because the result carries the status. It needs 64 bits:
    // at 100 MHz a 32-bit count would wrap after about 43 seconds.
    std::uint32_t (*GetCycleCounter)(std::uint64_t* cycles);  // 33
    std::uint32_t (*GetClockFrequency)(std::uint64_t* hertz);  // 34
    // `options` has no length beside it. The kit hands over exactly four bytes, and replaces null
    // options by a default set before it calls this slot.
    std::uint32_t (*LoadApplication)(const char* path, const std::uint8_t* options);  // 35
    std::uint32_t (*ModuleQuery)(const char* module, const char* query, char* out, std::uint32_t outSize);  // 36
    const char* (*MapName)(const char* name);  // 37
    DkSegmentHandle* (*FirstSegment)();  // 38
    // The handle is passed by address, so the slot can replace it and the caller can feed the
    // result into the next call. Start with the handle from slot 38. Name, both locations and the
    // word are further outputs, and `nameSize` limits the name alone.
    std::uint32_t (*NextSegment)(DkSegmentHandle** segment, char* name, std::uint32_t nameSize, DkLocationRecord* start, DkLocationRecord* end, std::uint32_t* word);  // 39
    const char* (*GetSessionText)();  // 40
    std::uint32_t (*ConvertFile)(const char* input, const char* output, std::uint32_t word);  // 41
    std::uint32_t (*AddMacroFile)(const char* path, std::uint8_t report, char* error, std::uint32_t errorSize);  // 42
    std::uint32_t (*RemoveMacroFile)(const char* path);  // 43
    std::uint32_t (*RemoveAllMacroFiles)();  // 44
    std::uint32_t (*GetMacroFileCount)();  // 45
    const char* (*GetMacroFileName)(std::uint32_t index);  // 46
    std::uint32_t (*FirstMacroFunction)();  // 47
    DkMacroFunctionRecord* (*NextMacroFunction)(DkMacroFunctionRecord* record);  // 48
    // `entry` is an untyped address, so nothing checks that the function behind it fits
    // `parameters` and `count`; the registering client has to keep the three in step. Slot 50
    // removes a function by name, without asking for the client.
    std::uint32_t (*RegisterMacroFunction)(std::uint32_t clientId, const char* name, const char* parameters, std::int32_t count, const void* entry);  // 49
    std::uint32_t (*UnregisterMacroFunction)(const char* name);  // 50
    std::uint32_t (*GetZoneCount)();  // 51
    std::uint32_t (*GetZoneInfo)(std::uint32_t index, DkZoneInfo* info);  // 52
    std::uint32_t (*GetRegisterCount)();  // 53
    std::uint32_t (*GetRegisterInfo)(std::uint32_t index, DkRegisterInfo* info);  // 54
    std::uint32_t (*FindRegisterByName)(const char* name, DkRegisterInfo* info, std::uint32_t listedOnly);  // 55
    std::uint32_t (*FindRegisterByLocation)(const DkLocationRecord* location, DkRegisterInfo* info);  // 56
    std::uint32_t (*GetGroupMemberCount)();  // 57
    // `capacity` belongs to the `group` buffer. The register comes back as a pointer to a constant
    // description, whereas slots 54 to 56 fill a record owned by the caller.
    std::uint32_t (*GetRegisterGroupEntry)(std::uint32_t index, std::uint32_t capacity, char* group, const DkRegisterInfo** member);  // 58
    std::uint32_t (*IsValidLocation)(const DkLocationRecord* location);  // 59
    std::uint32_t (*IsSameLocation)(const DkLocationRecord* a, const DkLocationRecord* b);  // 60
    std::uint32_t (*IsLocationBefore)(const DkLocationRecord* a, const DkLocationRecord* b);  // 61
    std::uint32_t (*ConvertLocation)(const DkLocationRecord* location, std::uint32_t zone, DkLocationRecord* out);  // 62
    std::uint8_t (*NormalizeLocation)(DkContextHandle* context, const DkLocationRecord* location, DkLocationRecord* out);  // 63
    std::uint32_t (*FormatLocation)(const DkLocationRecord* location, char* out, std::uint32_t outSize);  // 64
    std::uint32_t (*GetPointerZone)(std::uint32_t* zone, std::uint32_t flag);  // 65
    // Slot 66: the array has room for three records more than `count` says on entry.
    std::uint32_t (*GetStackInfo)(std::uint32_t* count, DbStackRecord* stacks);  // 66
    // Slot 67: the stack pointer of stack `stack` as the context sees it.
    std::uint32_t (*ReadPointer)(std::uint32_t stack, DkLocationRecord* location, DkContextHandle* context);  // 67
    void (*HoldNotifications)(std::int32_t hold);  // 68
    void (*FlushNotifications)(std::int32_t flag);  // 69
    std::uint32_t (*SaveMemory)(const DkLocationRecord* start, const DkLocationRecord* end, const char* format, const char* path, DkProgressCallback progress);  // 70
    // Takes a zone but no range, in contrast to slot 70, which is given the start and the end to
    // save.
    std::uint32_t (*RestoreMemory)(std::uint32_t zone, const char* path, DkProgressCallback progress);  // 71
    const DkTypeHandle* (*CastType)(const DkTypeHandle* type, std::uint32_t kind);  // 72
    // Texts come back in two forms. A plain char* as here can be given to DkTakeKernelText, which
    // copies the text and releases the block through slot 19. A const char*, as from slots 37, 40
    // and 46, does not convert to that parameter, which keeps a caller from freeing it by
    // accident.
    char* (*TypeToString)(const DkTypeHandle* type);  // 73
    char* (*TypeName)(const DkHostTypeHandle* type);  // 74
    const DkTypeHandle* (*GetPointerType)(const DkTypeHandle* type);  // 75
    std::uint64_t (*GetTypeSize)(const DkTypeHandle* type);  // 76
    // Slots 77, 78: the scalar's width in bits and its basic target-value type identifier.
    std::uint8_t (*GetScalarCType)(const DkTypeHandle* type);  // 77
    // The result is an identifier to compare with known values, not a yes or no, so testing it for
    // non-zero does not tell a signed type from an unsigned one.
    std::int32_t (*GetScalarSignedness)(const DkTypeHandle* type);  // 78
    const DkTypeHandle* (*GetPointerTarget)(const DkTypeHandle* type);  // 79
    const DkTypeHandle* (*GetPointerIndexType)(const DkTypeHandle* type);  // 80
    const DkTypeHandle* (*GetArrayElement)(const DkTypeHandle* type);  // 81
    std::uint64_t (*GetArrayLength)(const DkTypeHandle* type);  // 82
    char* (*GetStructTag)(const DkTypeHandle* type);  // 83
    std::uint32_t (*GetMemberCount)(const DkTypeHandle* type);  // 84
    // Type, name and offset of a member are three separate calls. They describe the same member
    // only if they get the same type handle and the same index.
    const DkTypeHandle* (*GetMemberType)(const DkTypeHandle* type, std::uint32_t index);  // 85
    char* (*GetMemberName)(const DkTypeHandle* type, std::uint32_t index);  // 86
    std::uint64_t (*GetMemberOffset)(const DkTypeHandle* type, std::uint32_t index);  // 87
    const DkTypeHandle* (*GetReturnType)(const DkTypeHandle* type);  // 88
    std::uint32_t (*GetParameterCount)(const DkTypeHandle* type);  // 89
    const DkTypeHandle* (*GetParameterType)(const DkTypeHandle* type, std::uint32_t index);  // 90
    const DkHostTypeHandle* (*CastHostType)(const DkHostTypeHandle* type, std::uint32_t kind);  // 91
    DkTypeDisplayHandle* (*GetTypeDescription)(const DkTypeHandle* type);  // 92
    void (*Free)(void* block);  // 93
    // Walking a container takes several slots in turn: make the iterator here, ask slot 95 whether
    // it is at the end, read the element with slot 98 into a value made by slot 117, advance with
    // slot 97, and release the iterator with slot 96. The end test has to come before the read, or
    // an empty container would be read as if it had an element.
    DkMacroIteratorHandle* (*NewMacroIterator)(const DkTypeDisplayHandle* entry, DkValueHandle* value, DkContextHandle* context);  // 94
    std::uint32_t (*MacroIteratorAtEnd)(DkMacroIteratorHandle* iterator);  // 95
    void (*FreeMacroIterator)(DkMacroIteratorHandle* iterator);  // 96
    void (*MacroIteratorNext)(DkMacroIteratorHandle* iterator);  // 97
    std::uint32_t (*MacroIteratorDeref)(DkMacroIteratorHandle* iterator, DkValueHandle* out);  // 98
    DkMacroIteratorHandle* (*CloneMacroIterator)(DkMacroIteratorHandle* iterator);  // 99
    DkSymbolHandle* (*CastSymbol)(DkSymbolHandle* symbol, std::uint32_t kind);  // 100
    char* (*GetSymbolFullName)(DkSymbolHandle* symbol);  // 101
    char* (*GetSymbolName)(DkSymbolHandle* symbol);  // 102
    char* (*GetSymbolModuleName)(DkSymbolHandle* symbol);  // 103
    std::uint32_t (*SymbolIsValid)(DkSymbolHandle* symbol);  // 104
    const DkTypeHandle* (*GetSymbolType)(DkSymbolHandle* symbol);  // 105
    // Location and value need a context while name and type do not. An automatic variable of a
    // recursive function, for example, has one type but a different address in each active call,
    // and the context selects the call.
    std::uint8_t (*GetSymbolLocation)(DkSymbolHandle* symbol, DkContextHandle* context, DkLocationRecord* location);  // 106
    std::uint32_t (*GetSymbolValue)(DkSymbolHandle* symbol, DkContextHandle* context, DkValueHandle* value);  // 107
    // Slot 108: 1 with the storage filled for a C variable of static storage, else 0.
    std::uint32_t (*GetSymbolScopeRanges)(DkSymbolHandle* symbol, DkLocationRecord* location);  // 108
    // Slot 109: an assembler variable's register description; 0 when it was filled.
    std::uint32_t (*SetSymbolProperty)(DkSymbolHandle* symbol, DkRegisterInfo* info);  // 109
    // Slot 110: whether a C variable's type is volatile-qualified.
    std::uint32_t (*SymbolScopeFlag)(DkSymbolHandle* symbol);  // 110
    DkSymbolHandle* (*LookupSymbol)(const char* name, std::int32_t kind, DkContextHandle* context);  // 111
    // The three stars mean that the caller passes the address of its own DkSymbolHandle** variable
    // and receives an array of symbol handles there.
    std::uint32_t (*GetSymbolsById)(std::int32_t kind, DkSymbolHandle*** symbols);  // 112
    // Slot 113: the count; the array is freed with slot 116.
    std::uint32_t (*FindSymbolsByName)(const char* name, std::int32_t kind, DkSymbolHandle*** symbols);  // 113
    std::uint32_t (*FindSymbolsAtLocation)(const DkLocationRecord* location, DkSymbolHandle*** symbols);  // 114
    // Slot 115: the nearest location with symbols after (forward) or before the given one, or
    // the given one itself when inclusive; non-zero when one was found and written.
    std::uint32_t (*FindSymbolsAtLocationEx)(const DkLocationRecord* location, std::uint32_t forward,
                                             std::uint32_t inclusive, DkLocationRecord* found);  // 115
    void (*FreeArray2)(void* array);  // 116
    // Makes the value that a caller hands to slots which write their outcome to a value, such as
    // 107, 129 to 131, 142 and 279. It goes back through slot 118, also when the slot that should
    // have filled it fails.
    DkValueHandle* (*NewValue)();  // 117
    void (*FreeValue)(DkValueHandle* value);  // 118
    void (*GetValueType)(DkValueHandle* value, const DkTypeHandle** type, const DkHostTypeHandle** hostType);  // 119
    std::uint8_t (*ValueIsTrue)(DkValueHandle* value);  // 120
    std::uint8_t (*ValueHasLocation)(DkValueHandle* value);  // 121
    // Slot 128 has the very same signature, so the compiler cannot notice when one is used for the
    // other.
    std::uint8_t (*GetValueLvalueLocation)(DkValueHandle* value, DkLocationRecord* location);  // 122
    std::uint32_t (*GetValueLocationText)(DkValueHandle* value, char* out, std::uint32_t outSize);  // 123
    // The destination comes first here and in slot 126, while slots 129 to 131 take their source
    // first and the output later. Unlike slot 126, an assignment works in a context and reports a
    // result.
    std::uint32_t (*AssignValue)(DkValueHandle* destination, DkValueHandle* source, DkContextHandle* context);  // 124
    std::uint8_t (*CompareValues)(DkValueHandle* a, DkValueHandle* b, DkContextHandle* context);  // 125
    void (*CopyValue)(DkValueHandle* destination, DkValueHandle* source);  // 126
    std::uint8_t (*GetValueInteger)(DkValueHandle* value, std::uint64_t* number);  // 127
    std::uint8_t (*GetValueLocation)(DkValueHandle* value, DkLocationRecord* location);  // 128
    std::uint32_t (*GetMemberValue)(DkValueHandle* value, std::uint32_t index, DkValueHandle* out, DkContextHandle* context);  // 129
    std::uint32_t (*DereferenceValue)(DkValueHandle* value, DkValueHandle* out, DkContextHandle* context);  // 130
    std::uint32_t (*SubscriptValue)(DkValueHandle* value, std::uint32_t index, DkValueHandle* out, DkContextHandle* context);  // 131
    std::uint32_t (*FormatValue)(DkValueHandle* value, std::uint32_t kind, std::uint32_t flag, DkContextHandle* context, char** text);  // 132
    std::uint32_t (*FormatValueAs)(DkValueHandle* value, std::uint32_t format, std::uint32_t size, std::uint32_t flag, DkContextHandle* context, char** text);  // 133
    // The number arrives as two 32-bit words, the low one first, where slot 135 takes a single
    // 64-bit number. For -2 the words are 0xfffffffe and 0xffffffff.
    void (*SetValueSigned)(DkValueHandle* value, std::uint32_t low, std::uint32_t high);  // 134
    void (*SetValueInteger)(DkValueHandle* value, std::uint64_t number);  // 135
    void (*SetValueString)(DkValueHandle* value, const char* text);  // 136
    DkValueHandle* (*ValueInStorage)(DkValueStorageHandle* storage);  // 137
    // Storage made here is released by slot 139, not by slot 118, which is for values from slot
    // 117.
    DkValueStorageHandle* (*NewValueStorage)();  // 138
    void (*FreeValueStorage)(DkValueStorageHandle* storage);  // 139
    void (*FreeCompiledExpression)(DkExpressionHandle* expression);  // 140
    // Compiling is separate from evaluating, so a text that is needed repeatedly can be parsed
    // once and then passed to slot 142 as often as required. The handle goes back through slot
    // 140. Errors of either step are written to the caller's buffer, limited by `errorSize`.
    std::uint32_t (*CompileExpression)(const char* text, DkExpressionHandle** expression, DkContextHandle* context, std::uint8_t report, char* error, std::uint32_t errorSize);  // 141
    std::uint32_t (*EvaluateExpression)(DkExpressionHandle* expression, DkValueHandle* value, DkContextHandle* context, std::uint32_t flags, char* error, std::uint32_t errorSize);  // 142
    std::uint32_t (*LoadTypeDisplayFile)(const char* path, std::uint8_t report);  // 143
    // The remapper given here ties a context to memory access: slot 164 reads a context's
    // remapper, and slots 165 to 174 take one as their first argument.
    DkContextHandle* (*NewContext)(std::uint32_t clientId, void* remapper);  // 144
    void (*FreeContext)(DkContextHandle* context);  // 145
    // Handles are addresses of kernel objects, and two objects can describe the same context.
    // Comparing the pointers would report such a pair as different.
    std::uint32_t (*ContextsEqual)(DkContextHandle* a, DkContextHandle* b);  // 146
    std::uint32_t (*GetContextLocation)(DkContextHandle* context, DkLocationRecord* location);  // 147
    std::uint32_t (*SetContextLocation)(DkContextHandle* context, const DkLocationRecord* location);  // 148
    DkContextHandle* (*GetCallerContext)(DkContextHandle* context);  // 149
    // The count comes through a pointer and the result is an answer of its own. In slots 154 and
    // 155 the result itself is the count, so code copied from one to the other has to change.
    std::uint32_t (*GetContextSourceRanges)(DkContextHandle* context, std::uint32_t* count, DkSourcePositionRecord** positions);  // 150
    DkStatementHandle* (*GetContextStatement)(DkContextHandle* context);  // 151
    void (*FreeArray3)(void* array);  // 152
    DkSymbolHandle* (*GetContextFunction)(DkContextHandle* context);  // 153
    // Slots 154, 155: the count; the array of symbols is freed with slot 152.
    std::uint32_t (*GetContextLocals)(DkContextHandle* context, DkSymbolHandle*** symbols);  // 154
    std::uint32_t (*GetContextLocals2)(DkContextHandle* context, DkSymbolHandle*** symbols);  // 155
    DkAutoExpressionList* (*NewAutoExpressionList)(DkContextHandle* context);  // 156
    void (*FreeMemory)(void* block);  // 157
    DkContextHandle* (*GetCurrentContext)();  // 158
    DkContextHandle* (*GetStopContext)();  // 159
    DkContextHandle* (*GetGlobalContext)();  // 160
    std::uint32_t (*SetCurrentContext)(DkContextHandle* context);  // 161
    std::uint32_t (*SetStopContext)(DkContextHandle* context);  // 162
    std::uint32_t (*ContextQuery)(DkContextHandle* context);  // 163
    void* (*ContextRemapperId)(DkContextHandle* context);  // 164
    // The four read slots share one signature, as do the four write slots, and the buffer is
    // untyped. Picking the wrong width compiles without complaint. `buffer` and `status` are both
    // filled without a size of their own, so the caller must make them large enough for the
    // request.
    std::uint32_t (*ReadMemory8)(void* remapper, const DkLocationRecord* location, std::uint32_t count, void* buffer, std::uint32_t width, std::uint8_t* status);  // 165
    std::uint32_t (*ReadMemory16)(void* remapper, const DkLocationRecord* location, std::uint32_t count, void* buffer, std::uint32_t width, std::uint8_t* status);  // 166
    std::uint32_t (*ReadMemory32)(void* remapper, const DkLocationRecord* location, std::uint32_t count, void* buffer, std::uint32_t width, std::uint8_t* status);  // 167
    std::uint32_t (*ReadMemory64)(void* remapper, const DkLocationRecord* location, std::uint32_t count, void* buffer, std::uint32_t width, std::uint8_t* status);  // 168
    std::uint32_t (*WriteMemory8)(void* remapper, const DkLocationRecord* location, std::uint32_t count, const void* data, std::uint32_t width, std::uint8_t* status);  // 169
    std::uint32_t (*WriteMemory16)(void* remapper, const DkLocationRecord* location, std::uint32_t count, const void* data, std::uint32_t width, std::uint8_t* status);  // 170
    std::uint32_t (*WriteMemory32)(void* remapper, const DkLocationRecord* location, std::uint32_t count, const void* data, std::uint32_t width, std::uint8_t* status);  // 171
    std::uint32_t (*WriteMemory64)(void* remapper, const DkLocationRecord* location, std::uint32_t count, const void* data, std::uint32_t width, std::uint8_t* status);  // 172
    // Works on plain bytes and takes no width, so a caller that needs wider accesses has to use
    // slots 165 to 172.
    std::uint32_t (*RemapReadMemory)(void* remapper, const DkLocationRecord* location, std::uint32_t count, std::uint8_t* bytes, std::uint8_t* status);  // 173
    std::uint32_t (*RemapWriteMemory)(void* remapper, const DkLocationRecord* location, std::uint32_t count, const std::uint8_t* bytes, std::uint8_t* status);  // 174
    // The handle is a number that slot 176 takes back. It has nothing to do with the
    // DkUserBreakpointHandle pointers of slots 236 to 260. As with a step, the executor must live
    // as long as the kernel may call it, here until the breakpoint is removed.
    std::uint32_t (*SetBreakpoint)(const DkBreakRecord* breakpoint, std::uint32_t clientId, void* executor, std::uint32_t* handle);  // 175
    std::uint32_t (*RemoveBreakpoint)(std::uint32_t handle);  // 176
    std::uint32_t (*IsValidBreakKind)(std::uint32_t kind);  // 177
    // `next` receives the location to continue from, so a listing is made by passing it as
    // `location` in the following call. The context is a void* here, unlike in most slots, and any
    // pointer is accepted.
    std::uint32_t (*DisassembleRange)(const DkLocationRecord* location, void* context, const DbDisassemblyLayout* layout, char* text, std::uint32_t textSize, DkLocationRecord* next);  // 178
    std::uint32_t (*DisassembleInstruction)(const DkLocationRecord* location, void* context, const DbDisassemblyLayout* layout, char* text, std::uint32_t textSize, DkLocationRecord* next);  // 179
    // Holds position 180. Dropping it would shift the 100 slots from 181 to 280 by one.
    DkKernelSlot ProcSlot39;  // 180
    void (*SetNamedWordList)(std::uint32_t count, const DkNamedWord* list);  // 181
    std::int32_t (*GetAsmModeAt)(const DkLocationRecord* location);  // 182
    std::uint32_t (*GetStatementKind)(DkStatementHandle* statement, DkStatementDescription* description);  // 183
    // Releases a DkStatementHandle. The location handles from slot 187 are another type and go to
    // slot 196.
    void (*FreeStatementHandle)(DkStatementHandle* statement);  // 184
    void (*FreeArray4)(void* array);  // 185
    DkStatementHandle* (*GetNextStatement)(DkStatementHandle* statement);  // 186
    DkStatementLocationHandle* (*GetStatementLocation)(DkStatementHandle* statement);  // 187
    DkSymbolHandle* (*GetStatementObject)(DkStatementHandle* statement);  // 188
    std::uint32_t (*GetStatementCallees)(DkStatementHandle* statement, DkStatementHandle*** callees);  // 189
    DkStatementHandle* (*GetStatementCallTarget)(DkStatementHandle* statement, DkLocationRecord* location);  // 190
    DkSymbolHandle* (*GetCalledFunction)(DkStatementHandle* statement);  // 191
    const void* (*GetStatementCallWord)(DkStatementHandle* statement);  // 192
    std::uint32_t (*FindFunctionsAtSource)(const DkLocationRecord* location, std::uint32_t* count, DkHandleList** list);  // 193
    std::uint32_t (*FindStatementsAtFileLine)(const DkSourcePositionRecord* position, std::uint32_t* count, DkHandleList** list);  // 194
    void (*CopyFunctionList)(DkHandleList* list, DkStatementHandle** statements);  // 195
    // Despite its name it takes a statement location; a statement itself is released by slot 184.
    void (*FreeStatement)(DkStatementLocationHandle* location);  // 196
    std::uint32_t (*FindStatementsAtLocation)(const DkLocationRecord* location, std::uint32_t* count, DkHandleList** list);  // 197
    void (*CopyStatementList)(DkHandleList* list, DkStatementLocationHandle** locations);  // 198
    DkStatementHandle* (*CloneStatement)(DkStatementHandle* statement, DkStatementHandle** copy);  // 199
    char* (*LookupText)(const char* file, std::int32_t firstLine, std::int32_t firstColumn, std::int32_t lastLine, std::int32_t lastColumn);  // 200
    void (*Log)(std::uint32_t severity, const char* text);  // 201
    std::uint32_t (*RegisterTaskProvider)(std::uint32_t clientId);  // 202
    void (*UnregisterTaskProvider)();  // 203
    // Tasks are plain 32-bit numbers, passed on to slots 206 and 208 as they are. The array that
    // holds them is the kernel's and goes back through slot 205.
    std::uint32_t (*GetTasks)(std::uint32_t* count, std::uint32_t** tasks);  // 204
    void (*FreeTaskList)(std::uint32_t* tasks);  // 205
    char* (*GetTaskName)(std::uint32_t task);  // 206
    std::uint32_t (*TaskQuery)();  // 207
    std::uint32_t (*TaskTest)(std::uint32_t task);  // 208
    DkKernelSlot ProcSlot102;  // 209
    // `result` has no size beside it, so the buffer must be big enough for whatever the named
    // command writes.
    std::uint32_t (*DriverCommand)(const char* name, std::uint32_t word, std::uint8_t* result);  // 210
    DkUleHandle* (*CloneUle)(DkUleHandle* expression);  // 211
    void (*FreeUle)(DkUleHandle* expression);  // 212
    // `zoneGiven` tells whether `zone` counts at all. Without it no zone number, 0 included, could
    // be told apart from a caller that has no zone to offer.
    DkUleHandle* (*ParseUle)(const char* text, DkContextHandle* context, std::uint8_t zoneGiven, std::uint32_t zone, std::uint32_t pointerKind);  // 213
    // Ask for the kind before using the accessors that follow: slots 219, 220, 227 and 228 are for
    // source expressions, 221 for absolute ones and 222 for those with a value.
    std::uint32_t (*GetUleKind)(DkUleHandle* expression);  // 214
    // Slot 215: the long form appends the size suffix "@n" when a size is set.
    std::uint32_t (*UleToText)(DkUleHandle* expression, char* out, std::uint32_t outSize, std::uint8_t longForm);  // 215
    std::uint32_t (*GetUleLocations)(DkUleHandle* expression, DkLocationRecord** locations, std::uint8_t lookup);  // 216
    DkUleHandle* (*NewSourceUle)(const DkSourcePositionRecord* position);  // 217
    DkUleHandle* (*NewAbsoluteUle)(const DkLocationRecord* location);  // 218
    std::uint32_t (*GetSourceUlePosition)(DkUleHandle* expression, DkSourcePositionRecord* position);  // 219
    std::uint32_t (*GetSourceUleStatements)(DkUleHandle* expression, DkStatementHandle*** statements);  // 220
    std::uint32_t (*GetAbsoluteUleLocation)(DkUleHandle* expression, DkLocationRecord* location);  // 221
    std::uint32_t (*GetExpressionUleValue)(DkUleHandle* expression, DkValueHandle* value);  // 222
    void (*FreeArray5)(void* array);  // 223
    void (*SetUleResolved)(DkUleHandle* expression, std::uint32_t size);  // 224
    // Slot 225: the stored size (0: automatic), or with the flag the effective size.
    std::uint32_t (*ResolveUle)(DkUleHandle* expression, std::uint8_t effective);  // 225
    std::uint32_t (*UpdateUle)(DkUleHandle* expression);  // 226
    std::uint32_t (*SetSourceUleFunction)(DkUleHandle* expression, const char* function);  // 227
    // Slot 228: the scope name into the buffer; the function it names, or null.
    DkSymbolHandle* (*GetSourceUleFunction)(DkUleHandle* expression, char* out, std::uint32_t outSize);  // 228
    // The returned handle is needed to create, add or register breakpoints in slots 236, 255 and
    // 257, and to withdraw the category in slot 230.
    DkBreakCategoryHandle* (*RegisterBreakCategory)(std::uint32_t clientId, void* provider);  // 229
    void (*UnregisterBreakCategory)(DkBreakCategoryHandle* category);  // 230
    std::uint32_t (*BreakCategoryName)(DkBreakCategoryHandle* category, char* out, std::uint32_t outSize);  // 231
    std::uint32_t (*BreakCategoryDescription)(DkBreakCategoryHandle* category, char* out, std::uint32_t outSize);  // 232
    std::uint32_t (*BreakCategorySupportsType)(DkBreakCategoryHandle* category, std::uint32_t type);  // 233
    std::uint32_t (*GetBreakCategories)(DkBreakCategoryHandle*** categories);  // 234
    void (*FreeArray6)(void* array);  // 235
    DkUserBreakpointHandle* (*CreateUserBreakpoint)(DkBreakCategoryHandle* category, DkUleHandle* expression, std::uint32_t type);  // 236
    std::uint32_t (*DeleteUserBreakpoint)(DkUserBreakpointHandle* breakpoint);  // 237
    // Gives a number such as slot 246 expects, while slot 240 gives the category's handle.
    std::uint32_t (*UserBreakpointCategory)(DkUserBreakpointHandle* breakpoint);  // 238
    std::uint32_t (*UserBreakpointId)(DkUserBreakpointHandle* breakpoint);  // 239
    DkBreakCategoryHandle* (*UserBreakpointCategoryHandle)(DkUserBreakpointHandle* breakpoint);  // 240
    DkUleHandle* (*GetUserBreakpointUle)(DkUserBreakpointHandle* breakpoint);  // 241
    void (*SetUserBreakpointUle)(DkUserBreakpointHandle* breakpoint, DkUleHandle* expression);  // 242
    std::uint32_t (*UserBreakpointIsEnabled)(DkUserBreakpointHandle* breakpoint);  // 243
    std::uint32_t (*SetUserBreakpointEnabled)(DkUserBreakpointHandle* breakpoint, std::uint32_t enabled);  // 244
    std::uint32_t (*GetUserBreakpoints)(DkUserBreakpointHandle*** breakpoints);  // 245
    std::uint32_t (*GetUserBreakpointsOfCategory)(std::uint32_t categoryId, DkUserBreakpointHandle*** breakpoints);  // 246
    void (*FreeArray7)(void* array);  // 247
    std::uint32_t (*UserBreakpointText)(DkUserBreakpointHandle* breakpoint, char* out, std::uint32_t outSize, std::uint32_t longForm);  // 248
    void* (*UserBreakpointOwner)(DkUserBreakpointHandle* breakpoint);  // 249
    void* (*UserBreakpointOwner2)(DkUserBreakpointHandle* breakpoint);  // 250
    std::uint32_t (*GetAllUserBreakpoints)(void*** breakpoints, void* owner);  // 251
    void (*FreeArray8)(void* array);  // 252
    std::uint32_t (*GetBreakCategoryIds)(void*** providers);  // 253
    void (*FreeArray9)(void* array);  // 254
    // Undone by slot 256, while slot 257 is undone by slot 258. The two pairs have equal
    // signatures, so crossing them compiles.
    DkUserBreakpointHandle* (*AddUserBreakpoint)(DkBreakCategoryHandle* category, void* breakpoint);  // 255
    void (*RemoveUserBreakpoint)(DkUserBreakpointHandle* breakpoint);  // 256
    DkUserBreakpointHandle* (*RegisterUserBreakpoint)(DkBreakCategoryHandle* category, void* breakpoint);  // 257
    void (*UnregisterUserBreakpoint)(DkUserBreakpointHandle* breakpoint);  // 258
    const char* (*UserBreakpointText36)(DkUserBreakpointHandle* breakpoint);  // 259
    const char* (*UserBreakpointText37)(DkUserBreakpointHandle* breakpoint);  // 260
    void (*FreeStepAlgorithm)(DkStepAlgorithmHandle* algorithm);  // 261
    std::uint32_t (*StepAlgorithmStart)(DkStepAlgorithmHandle* algorithm);  // 262
    std::uint32_t (*StepAlgorithmLocations)(DkStepAlgorithmHandle* algorithm, DkLocationRecord** locations);  // 263
    void (*StepAlgorithmOnStop)(DkStepAlgorithmHandle* algorithm, std::uint32_t index);  // 264
    void (*StepAlgorithmOnStep)(DkStepAlgorithmHandle* algorithm);  // 265
    // An algorithm starts its life here, although the slots that run and free it come earlier:
    // positions follow the contract and not the order of use.
    DkStepAlgorithmHandle* (*NewStepAlgorithm)(std::uint32_t kind, DkContextHandle* context, std::uint32_t flag);  // 266
    // Turns a name into the identifier that the other metadata slots take, so it has to be called
    // first.
    std::uint32_t (*FindMetaData)(const char* name);  // 267
    std::uint32_t (*ClearMetaData)(std::uint32_t id);  // 268
    std::uint32_t (*EnableMetaData)(std::uint32_t id, std::uint32_t on);  // 269
    std::uint32_t (*IsMetaDataEnabled)(std::uint32_t id);  // 270
    std::uint32_t (*ReadMetaData)(std::uint32_t id, const DkLocationRecord* location, std::uint32_t count, std::uint8_t* values);  // 271
    std::uint32_t (*DriverSlot30)();  // 272
    std::uint32_t (*DriverSlot31)();  // 273
    std::uint32_t (*HasMetaData)(std::uint32_t id);  // 274
    std::uint32_t (*SaveMetaData)(std::uint32_t id, const char* path);  // 275
    std::uint32_t (*LoadMetaData)(std::uint32_t id, const char* path);  // 276
    const DkTypeHandle* (*ParseTypeName)(const char* text, DkContextHandle* context);  // 277
    std::uint32_t (*SetValueAtLocation)(const DkLocationRecord* location, const DkTypeHandle* type, DkValueHandle* value);  // 278
    std::uint32_t (*CastValue)(DkValueHandle* value, const DkTypeHandle* type, DkValueHandle* out);  // 279
    // `capacity` counts records. A new slot belongs after this one, where it moves none of the
    // others, and kDkKernelSlotCount then has to become 282.
    std::uint32_t (*GetMemoryImageFormat)(DkMemoryImageFormat* formats, std::uint32_t capacity, std::uint32_t word);  // 280
};

// One more than the last position, since numbering starts at 0. With 8-byte pointers the table
// takes 281 * 8 = 2248 bytes.
inline constexpr int kDkKernelSlotCount = 281;
// Stops the build when a slot is added or lost without adjusting the count. It compares sizes, so
// it does not detect two slots in exchanged places or a changed signature.
static_assert(sizeof(DkKernelFunctions_1) == kDkKernelSlotCount * sizeof(void*),
              "every kernel slot is one function pointer");

// Major and minor are separate integers so that they compare as numbers: 2.10 is newer than 2.5,
// which a comparison as text or as a decimal would get wrong.
inline constexpr std::uint32_t kDkKernelMajor = 2;
inline constexpr std::uint32_t kDkKernelMinor = 5;

using DkKernelEntry = const DkKernelFunctions_1* (*)();
// Text for a lookup at run time. If it differs from the name the kernel exports, the build still
// succeeds and loading fails. The 3 in it is not the major version, which is 2.
inline constexpr const char* kDkKernelEntryName = "KernelApi_3";
