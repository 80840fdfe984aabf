/*
 * Gives the kernel's logic short calls for logging and for questions to the bound driver and
 * processor descriptor. Reports all end in KrLog, with severity 0 for plain text, 1 for
 * information, 2 for warnings and 3 for errors. The other calls look up the library's table in the
 * session state each time and fail when none is bound. Outputs are written only on success.
 */
#include "debugger/kernel/core/KrTargetServices.h"

#include <map>
#include <mutex>

#include "debugger/kernel/core/KrSession.h"

namespace {

const DbDriverFunctions_1* Driver() {
    const auto& d = KrState().driver;
    return d ? d->table : nullptr;
}
const DbProcFunctions_1* Proc() {
    const auto& p = KrState().processor;
    return p ? p->table : nullptr;
}

}  // namespace

void DkReportMessageId(std::uint32_t severity, KrMessageId id) { KrLog(severity, KrMessage(id)); }
void DkReportPlain(const std::string& text) { KrLog(0, text); }
void DkReportInfo(const std::string& text) { KrLog(1, text); }
void DkReportWarning(const std::string& text) { KrLog(2, text); }
void DkReportError(const std::string& text) { KrLog(3, text); }
void DkReportInfoId(KrMessageId id) { DkReportMessageId(1, id); }
void DkReportWarningId(KrMessageId id) { DkReportMessageId(2, id); }
void DkReportErrorId(KrMessageId id) { DkReportMessageId(3, id); }

std::uint16_t DkGetPc(DkLocationRecord& pc) {
    if (!Driver()) return kDkFailed;
    // Read into a local record so that a failed read leaves the caller's pc as it was.
    DkLocationRecord read;
    const std::uint16_t status = KrMapDriverStatus(Driver()->GetPc(&read));
    if (status == kDkOk) pc = read;
    return status;
}

std::uint16_t DkSetPc(const DkLocationRecord& pc) {
    if (!Driver()) return kDkFailed;
    // Has to come before the driver call; the flush follows only if the driver accepted the new
    // value.
    KrPreExecution();
    const std::uint16_t status = KrMapDriverStatus(Driver()->SetPc(&pc));
    if (status != kDkOk) return status;
    KrFlush(false);
    return kDkOk;
}

std::uint16_t DkFindRegisterLocation(void* remapper, const std::string& name, DkLocationRecord& location) {
    if (name.empty() || !Proc()) return kDkFailed;
    DkLocationRecord found;
    const std::uint16_t status = DkStatus(Proc()->FindRegisterLocation(remapper, name.c_str(), &found));
    if (status == kDkOk) location = found;
    return status;
}

int DkMemoryAttributeCode(const std::string& name, std::uint16_t& code) {
    // The table is built once, even if that attempt finds no processor or fails; it then stays
    // empty and every name gives -1. The first call therefore has to come after the processor is
    // bound.
    static std::once_flag built;
    static std::map<std::string, std::uint16_t> codes;
    std::call_once(built, [] {
        DbPointerDefaults defaults;
        if (!Proc() || DkStatus(Proc()->GetDefaultPointerTypes(&defaults)) != kDkOk) return;
        // The table ends with a nameless entry; a descriptor's table is bounded all the same.
        for (std::size_t i = 0; defaults.attributes && i < 4096 && defaults.attributes[i].name; ++i)
            codes.emplace(defaults.attributes[i].name, defaults.attributes[i].code);
    });
    auto it = codes.find(name);
    if (it == codes.end()) return -1;
    code = it->second;
    return 0;
}
