/*
 * Runs up to four checks on a loaded module in a fixed order: target identity, core, code model,
 * data model. The first mismatch shows a warning and ends the run, so one call reports at most one
 * problem. A null query pointer, or a name without text in the map, skips its check, so a module
 * that carries none of this information passes with 0.
 */
#include "debugger/driverlib/DbuModuleCheck.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "debugger/driverlib/DbuMessages.h"

namespace {

constexpr std::uint16_t kRefused = 0xffff;
// The target identity of SAM8 modules in their auxiliary record.
constexpr std::uint8_t kSam8Identity = 8;
constexpr std::uint32_t kRecordSize = 258;

bool IsKnownModel(const char* model) { return std::strcmp(model, "small") == 0 || std::strcmp(model, "large") == 0; }

}  // namespace

std::uint16_t DbuCheckModule(const DbuModuleQueries& queries, const char* module, const std::string& configuredCore) {
    // Not put back on return: a caller that wants warnings deferred has to ask for it again.
    DbuSetDeferWarnings(false);
    const char* name = module ? module : "";
    // Zero-filled, so the first byte has a defined value even when the query places nothing.
    char record[kRecordSize] = {};
    if (queries.moduleQuery) {
        const std::uint32_t n = queries.moduleQuery(name, "T_AUX_1", record, sizeof record);
        const auto identity = static_cast<std::uint8_t>(record[0]);
        // Records of 3 bytes or fewer are not judged: a first byte of 7 is refused with n = 4 but
        // passes with n = 3.
        if (n > 3 && identity != kSam8Identity) {
            DbuWarningF("Error found while loading module '%s':\nWrong target identity found.\nShould be: 8, but is: %d,",
                        name, identity);
            return kRefused;
        }
    }
    if (!queries.mapName) return 0;
    if (const char* core = queries.mapName("__core")) {
        std::string lowered = core;
        // Only the module's text is lowered, so `configuredCore` must come in lower case to match.
        // The unsigned char parameter keeps tolower defined for bytes above 127.
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lowered != configuredCore) {
            DbuWarningF("Error found while loading module '%s':\nThe core type: --core %s, of the module does not\n"
                        "match the  core type: --core %s, for the debugger.",
                        name, core, configuredCore.c_str());
            return kRefused;
        }
    }
    // The comparison is exact in case: "small" passes, "Small" is refused.
    if (const char* model = queries.mapName("__code_model"); model && !IsKnownModel(model)) {
        DbuWarningF("Error found while loading module '%s':\nNot supported code model found: %s.", name, model);
        return kRefused;
    }
    if (const char* model = queries.mapName("__data_model"); model && !IsKnownModel(model)) {
        DbuWarningF("Error found while loading module '%s':\nNot supported data model found: %s.", name, model);
        return kRefused;
    }
    return 0;
}
