/*
 * Supplies the option library's message texts by id. COHString asks the language resources first
 * and falls back to the English table compiled in here, so a message still has a text when the
 * resources lack it.
 */
#include "ide/projectmanager/engine/options/COHStrings.h"

#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"

namespace {

// The %1% and %2% marks are boost::format positions. A replacement text in the resources must keep
// them: CheckNumberRange feeds two values into kCohNumberRange, and boost::format by default
// throws when given more values than the text has places for.
constexpr ResStringEntry kTexts[] = {
    {kCohDataTooOld, "The settings cannot be read: they are older than this version can read. %1%"},
    {kCohDataTooNew, "The settings cannot be read: they were written by a newer version. %1%"},
    {kCohBadKind, "(record kind %1%)"},
    {kCohUnknownOption, "The settings contain the unknown option '%1%'."},
    {kCohUnknownVersion, "(settings '%1%', version %2%)"},
    {kCohBadIndex, "The settings refer to option position %1% that '%2%' does not have."},
    {kCohNewerSettings, "The settings cannot be read: they were saved by a newer version of the tools.\n"},
    {kCohNewerSettingsHint, "Open the project with the version that saved it, or create the settings anew.\n"},
    {kCohNewerSettingsDetail, "(%1%)"},
    {kCohNewerItemSet, "item set version %1% of option '%2%'"},
    {kCohNumberRange, "Enter a number from %1% to %2%."},
    {kCohMenuValueDropped, "The setting '%1%' is no longer available."},
    {kCohMenuValueReplacement, "It was replaced by '%1%'."},
};

}  // namespace

std::string COHString(unsigned id)
{
    // The module that carries the option library may have its own texts for these ids.
    std::string text;
    if (LoadResourceString(id, text))
        return text;
    // Built on the first call that misses the resources, then shared by later calls.
    static const ResStringTable table(kTexts);
    std::optional<std::string_view> own = table.FindString(id);
    return own ? std::string(*own) : std::string(kResNotFound);
}
