#include "ide/projectmanager/engine/PmStrings.h"

#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"

namespace {

constexpr ResStringEntry kTexts[] = {
    {kPmStartFailed, "%1%: error %2%: %3%"},
    {kPmProgramNotStarted, "Could not start the program '%1%'"},
    {kPmKindWarning, "Warning"},
    {kPmKindRemark, "Warning"},
    {kPmKindError, "Error"},
    {kPmKindFatalError, "Fatal Error"},
    {kPmKindInternalError, "Internal Error"},
    {kPmInternalError, "Internal error in the tool: %1%"},
    {kPmFatalError, "The tool stopped with a fatal error: %1%"},
    {kPmUncontrolledTermination, "The tool ended without finishing its report: %1%"},
    {kPmToolFailure, "The tool failed: %1%"},
};

}  // namespace

std::string PmString(unsigned id)
{
    std::string text;
    if (LoadResourceString(id, text))
        return text;
    static const ResStringTable table(kTexts);
    std::optional<std::string_view> found = table.FindString(id);
    return found ? std::string(*found) : std::string(kResNotFound);
}
