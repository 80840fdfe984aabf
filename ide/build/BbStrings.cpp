/*
 * Supplies each message of the command-line build utility by number, preferring a loaded resource
 * string and falling back to the English text compiled in here, so the texts are available without
 * any language file.
 */
#include "ide/build/BbStrings.h"

#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"

namespace {

// The %1% and %2% marks are boost::format positions filled by the callers. Feeding more arguments
// than a text has marks makes boost::format throw, so edits must keep them.
constexpr ResStringEntry kTexts[] = {
    {kBbUsage,
     "Usage:\n"
     "  benchbuild <project file> [-clean|-make|-build] <configuration> [-log <level>]\n"
     "  benchbuild <project file> -create_project <tool chain> [-log <level>]\n"
     "  benchbuild <project file> -update_project <name> [-log <level>]\n"
     "\n"
     "  Without a command the configuration is made.\n"
     "  <level> is one of: errors, warnings, info, user, all, debug (default: warnings)\n"},
    {kBbTitle, "Zentrio command-line build utility, version %1%"},
    {kBbNotice, "Builds Zentrio projects without the IDE."},
    {kBbBadProjectPath, "Project file"},
    {kBbPathNotAbsolute, "the path cannot be made absolute."},
    {kBbUnknownLevel, "Unknown log level: '%1%'."},
    {kBbCannotSave, "Cannot save the project"},
    {kBbSaveFailed, "the project file could not be written."},
    {kBbLoadFailed, "the project file could not be loaded."},
    {kBbNoConfiguration, "Cannot build"},
    {kBbConfigurationMissing, "the project has no configuration of that name."},
    {kBbErrorLine, "Error: %1%: %2%"},
    {kBbProjectExists, "the project file exists already."},
    {kBbUnknownToolChain, "the tool chain is not installed."},
};

}  // namespace

std::string BbString(unsigned id)
{
    std::string text;
    if (LoadResourceString(id, text))
        return text;
    // Built on the first lookup that the resources cannot answer, then reused. An id found in
    // neither place yields kResNotFound as the text.
    static const ResStringTable table(kTexts);
    std::optional<std::string_view> found = table.FindString(id);
    return found ? std::string(*found) : std::string(kResNotFound);
}
