#include "ide/projectmanager/engine/options/COHStrings.h"

#include "common/resources/ResStringTable.h"

namespace {

constexpr ResStringEntry kTexts[] = {
    {kCohNewerSettings, "The settings cannot be read: they were saved by a newer version of the tools.\n"},
    {kCohNewerSettingsHint, "Open the project with the version that saved it, or create the settings anew.\n"},
    {kCohNewerSettingsDetail, "(%1%)"},
    {kCohNewerItemSet, "item set version %1% of option '%2%'"},
    {kCohNumberRange, "Enter a number from %1% to %2%."},
};

}  // namespace

std::string COHString(unsigned id)
{
    static const ResStringTable table(kTexts);
    std::optional<std::string_view> text = table.FindString(id);
    return text ? std::string(*text) : std::string("<?not found?>");
}
