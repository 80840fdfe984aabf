#include "debugger/kernel/core/KrMessages.h"

#include <iterator>

namespace {

struct Text {
    KrMessageId id;
    const char* text;
};
constexpr Text kTexts[] = {
    {kKrRunFailed, "The target could not run."},
    {kKrTargetBusy, "The target is busy and cannot run."},
    {kKrSteppingToLocations, "A temporary breakpoint could not be set; stepping instruction by instruction instead."},
    {kKrTemporaryBreak, "Temporary breakpoint"},
    {kKrMacroFailed, "The setup macro %1% failed."},
    {kKrTargetReset, "Target reset"},
    {kKrLoaded, "Loaded debugee: %1%"},
    {kKrLoaderFailed, "Failed to load flash loader: %1%"},
    {kKrLoadFailed, "Failed to load debugee: %1%"},
};

}  // namespace

std::string KrMessage(KrMessageId id, const std::string& argument) {
    for (const Text& t : kTexts) {
        if (t.id != id) continue;
        std::string text = t.text;
        const auto at = text.find("%1%");
        if (at != std::string::npos) text.replace(at, 3, argument);
        return text;
    }
    return "<?not found?>";
}
