/*
 * Turns a message id and its arguments into finished text. The first request registers the
 * built-in English table with the resource system; each request then looks up the id there and
 * fills numbered marks in its own copy of the text.
 */
#include "debugger/kernel/core/KrMessages.h"

#include <mutex>

#include "common/resources/ResModuleRecord.h"
#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"

namespace {

// The kernel's English texts; a language resource file beside the library replaces them.
constexpr ResStringEntry kTexts[] = {
    {kKrRunFailed, "The target could not run."},
    {kKrTargetBusy, "The target is busy and cannot run."},
    {kKrSteppingToLocations, "A temporary breakpoint could not be set; stepping instruction by instruction instead."},
    {kKrTemporaryBreak, "Temporary breakpoint"},
    {kKrMacroFailed, "The setup macro %1% failed."},
    {kKrTargetReset, "Target reset"},
    {kKrLoaded, "Loaded debugee: %1%"},
    {kKrLoaderFailed, "Failed to load flash loader: %1%"},
    {kKrLoadFailed, "Failed to load debugee: %1%"},
    {kKrImageS19TooFar, "The S19 format cannot hold addresses of 0x10000 and above."},
    {kKrImageS28TooFar, "The S28 format cannot hold addresses of 0x1000000 and above."},
    {kKrImageFormatUnknown, "Unknown memory image format: %1%"},
    {kKrImageCannotCreate, "Could not create the file %1%."},
    {kKrImageZonesDiffer, "The start and the end of the range lie in different memory zones."},
    {kKrImageSaved, "Saved %1% bytes of memory to %2%."},
    {kKrImageLoaded, "Loaded memory from %1%."},
    {kKrImageInvalid, "%1% is not a valid memory image, or the target refused it."},
    {kKrImageCannotOpen, "Could not open the file %1%."},
    {kKrImageIntelDescription, "Intel extended hex"},
    {kKrImageMotorolaDescription, "Motorola S-records"},
    {kKrImageS19Description, "Motorola S-records, 16-bit addresses (S19)"},
    {kKrImageS28Description, "Motorola S-records, 24-bit addresses (S28)"},
    {kKrImageS37Description, "Motorola S-records, 32-bit addresses (S37)"},
    {kKrImageRangeReversed, "The end of the range lies before its start."},
    {kKrImageReadFailed, "Target memory could not be read; %1% was not written."},
};

const ResStringTable& English() {
    // Built from kTexts at the first call and kept until the program ends, so the pointers placed
    // in the module record stay valid.
    static const ResStringTable table(kTexts);
    return table;
}

// The kernel's resources are set up at the first text it needs.
void InitResources() {
    static std::once_flag once;
    // Threads that ask for their first text at the same moment wait here until one of them has
    // finished the setup.
    std::call_once(once, [] {
        DbuCheckFrameworkVersion(&English());
        static ResModuleRecord record{&English(), &English()};
        DbuInitResourceModule(record);
    });
}

}  // namespace

// Marks are found by number, not by position, so a replacement text may order them differently.
// Only the first occurrence of each mark is filled; an argument without a mark is dropped, and a
// mark without an argument stays visible. With {"32", "a.hex"}, "Saved %1% bytes of memory to
// %2%." becomes "Saved 32 bytes of memory to a.hex."
std::string KrMessage(KrMessageId id, std::initializer_list<std::string> arguments) {
    InitResources();
    std::string text = ResString(id);
    int n = 1;
    for (const std::string& argument : arguments) {
        const std::string mark = "%" + std::to_string(n++) + "%";
        const auto at = text.find(mark);
        if (at != std::string::npos) text.replace(at, mark.size(), argument);
    }
    return text;
}
