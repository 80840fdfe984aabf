/*
 * Carries calls across the C boundary between the kernel and this library's objects. For the
 * kernel's calls, small functions cast the void* back to its class, turn null texts into empty
 * strings, call the virtual method and copy the result into the kernel's buffer.
 * DkClientTable::Get gathers them in one static table. The resolver and expander base classes
 * register themselves with the kernel, which passes their address back to these functions.
 * DkExpandPath and DkExpandPathRelative go the other way and ask the kernel, which may reach an
 * expander in another library.
 */
#include "debugger/kit/DkClientTable.h"

#include <cstring>
#include <vector>

#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkKitState.h"
#include "debugger/kit/DkLocationRemapper.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/kit/DkSymbolResolver.h"
#include "debugger/kit/DkTaskProvider.h"
#include "debugger/kit/DkUserBreakCategoryProvider.h"
#include "debugger/kit/DkValue.h"

namespace {

// A result that does not fit the kernel's buffer is refused rather than cut: a cut path names
// another file.
std::uint32_t CopyResult(const std::string& result, char* out, std::uint32_t outSize) {
    // The extra 1 is the terminating zero: with outSize 260 a text of 259 characters fits, while
    // 260 characters need 261 bytes and are refused with the buffer untouched.
    if (!out || result.size() + 1 > outSize) return 0;
    std::memcpy(out, result.c_str(), result.size() + 1);
    return 1;
}

std::uint32_t ClientMajor() { return kDkClientMajor; }
std::uint32_t ClientMinor() { return kDkClientMinor; }
DkClientIdentity GetIdentity() { return DkGetClientIdentity(); }

std::uint32_t ResolveAlias(void* resolver, const char* text, char* out, std::uint32_t outSize) {
    std::string result;
    // The cast is sound because the DkAliasResolver constructor registers its own this pointer, so
    // the void* holds the address of that base and not of a derived class that might begin
    // elsewhere.
    if (!static_cast<DkAliasResolver*>(resolver)->Resolve(text ? text : "", result)) return 0;
    return CopyResult(result, out, outSize);
}

std::uint32_t ExpandPath(void* expander, const char* text, char* out, std::uint32_t outSize) {
    std::string result;
    if (!static_cast<DkPathExpander*>(expander)->Expand(text ? text : "", result)) return 0;
    return CopyResult(result, out, outSize);
}

std::uint32_t ExpandPathRelative(void* expander, const char* text, const char* base, char* out,
                                 std::uint32_t outSize) {
    std::string result;
    // Unlike in ExpandPath, the text is copied out even when the expander reports failure, so the
    // kernel's buffer can hold a text although the answer is 0. The answer is 1 only if the
    // expansion and the copy both succeeded.
    const bool expanded = static_cast<DkPathExpander*>(expander)->ExpandRelative(text ? text : "", base ? base : "", result);
    const std::uint32_t copied = CopyResult(result, out, outSize);
    return expanded && copied ? 1 : 0;
}

void Notify(std::uint32_t code) { DkDispatchNotification(code); }

std::uint32_t ExecutorExecute(void* executor) {
    return DkExecutorAnswerToKernel(static_cast<DkExecutor*>(executor)->Execute());
}
std::uint32_t ExecutorOnStopped(void* executor) {
    return DkExecutorAnswerToKernel(static_cast<DkExecutor*>(executor)->OnStopped());
}
std::uint32_t ExecutorCheck(void* executor) {
    return DkExecutorAnswerToKernel(static_cast<DkExecutor*>(executor)->Check());
}

DkLocationRemapper* Remapper(void* remapper) { return static_cast<DkLocationRemapper*>(remapper); }
// A null record becomes a default-constructed location, so the remapper methods get an object in
// either case.
dkit::DcLocation Location(const DkLocationRecord* l) { return l ? dkit::DcLocation(l->zone, l->address) : dkit::DcLocation(); }

std::uint32_t RemapRead(void* remapper, const DkLocationRecord* l, std::uint32_t count, std::uint8_t* buffer,
                        std::uint8_t* status) {
    return Remapper(remapper)->Read(Location(l), count, buffer, status);
}
std::uint32_t RemapWrite(void* remapper, const DkLocationRecord* l, std::uint32_t count, const std::uint8_t* data,
                         std::uint8_t* status) {
    return Remapper(remapper)->Write(Location(l), count, data, status);
}
std::uint32_t RemapGetLocation(void* remapper, DkLocationRecord* out) {
    dkit::DcLocation at;
    const std::uint16_t status = Remapper(remapper)->GetLocation(at);
    // Filled whatever the status says; if the remapper leaves its argument alone, the kernel gets
    // the default location.
    if (out) {
        out->zone = at.GetZone().GetId();
        out->address = at.GetAddress();
    }
    return status;
}
std::uint32_t RemapSetLocation(void* remapper, const DkLocationRecord* l) {
    return Remapper(remapper)->SetLocation(Location(l));
}
std::uint32_t RemapQuery(void* remapper) { return Remapper(remapper)->Query() ? 1 : 0; }

void LogMessage(std::uint32_t severity, const char* text) { DkDispatchLog(severity, text); }

// Runs one of the library's macro functions on copies of the arguments, which it owns; a status
// the function throws is its answer, and only a success fills the kernel's result.
std::uint32_t CallMacroFunction(std::uint32_t count, DkValueHandle** arguments, const DkMacroFunction* entry,
                                DkValueHandle* result) {
    std::vector<DkValue> values;
    // A null argument array counts as no arguments, whatever count says, and the function then
    // gets 0 and a null pointer.
    for (std::uint32_t i = 0; i < count && arguments; ++i) values.emplace_back(arguments[i]);
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!entry || !entry->function || !kernel) return kDkFailed;
    DkValue answer;
    std::uint16_t status = 0;
    try {
        status = entry->function(static_cast<std::int32_t>(values.size()), values.empty() ? nullptr : values.data(), &answer);
    } catch (short thrown) {
        status = static_cast<std::uint16_t>(thrown);
    }
    // The copy has to happen here, because answer is destroyed on return. A function that succeeds
    // without giving a value leaves the kernel's result as it was.
    if (status == 0 && result && answer.GetHandle()) kernel->CopyValue(result, answer.GetHandle());
    return status;
}

DkClientFunctions_1 table;

}  // namespace

const DkClientFunctions_1* DkClientTable::Get() {
    // Every call refills the same static object, so the returned address never changes. The list
    // is positional: swapping two entries of the same type, such as ExecutorExecute and
    // ExecutorCheck, would compile and misroute calls.
    table = DkClientFunctions_1{
        ClientMajor, ClientMinor, GetIdentity, ResolveAlias, ExpandPath, ExpandPathRelative,
        DkClientResolveSymbol, Notify, ExecutorExecute, ExecutorOnStopped, ExecutorCheck,
        RemapRead, RemapWrite, RemapGetLocation, RemapSetLocation, RemapQuery,
        LogMessage, DkRegisterMacroFunctions, DkUnregisterMacroFunctions,
        reinterpret_cast<DkClientSlot>(reinterpret_cast<void (*)()>(&CallMacroFunction)),
        DkClientTaskGetList, DkClientTaskFreeList, DkClientTaskGetName, DkClientTaskQuery, DkClientTaskTest,
        nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // Must follow the assignment above, which sets the breakpoint slots to null each time.
    DkFillBreakpointClientSlots(table);
    return &table;
}

DkAliasResolver::DkAliasResolver() {
    // Without a kernel table nothing is registered and nothing tries again later, so a resolver
    // has to be created after the library has received the table. The same holds for
    // DkPathExpander.
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->RegisterAliasResolver(DkClientHandle(), this);
}

DkAliasResolver::~DkAliasResolver() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->UnregisterAliasResolver();
}

DkPathExpander::DkPathExpander() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->RegisterPathExpander(DkClientHandle(), this);
}

DkPathExpander::~DkPathExpander() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->UnregisterPathExpander();
}

bool DkExpandPath(const std::string& text, std::string& result) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return false;
    // Zeroed first, so that result becomes an empty string if the kernel writes nothing. result is
    // replaced even when the expansion fails, but is left alone when there is no kernel.
    char buffer[kDkPathBufferSize] = {};
    const bool expanded = kernel->ExpandPath(text.c_str(), buffer, sizeof buffer) != 0;
    result = buffer;
    return expanded;
}

bool DkExpandPathRelative(const std::string& text, const std::string& base, std::string& result) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return false;
    char buffer[kDkPathBufferSize] = {};
    const bool expanded = kernel->ExpandPathRelative(text.c_str(), base.c_str(), buffer, sizeof buffer) != 0;
    result = buffer;
    return expanded;
}
