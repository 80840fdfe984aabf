#include "ide/projectmanager/engine/project/PmiProjectStrings.h"

#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"
#include "ide/projectmanager/engine/PmiPaths.h"

namespace {

constexpr ResStringEntry kTexts[] = {
    {kPmNotProject, "The file '%1%' is not a project file"},
    {kPmProjectTooNew, "The project '%1%' was saved by a newer version and cannot be opened"},
    {kPmOwnGeneratedFile, "The file '%1%' is generated from itself"},
    {kPmOutputDirNotExpanded, "Cannot expand the output directory %1%"},
    {kPmEnvironmentVariableUnset, "The environment variable %1% of %2% is not set"},
};

}  // namespace

std::string PmiProjectString(unsigned id)
{
    std::string text;
    if (LoadResourceString(id, text))
        return text;
    static const ResStringTable table(kTexts);
    std::optional<std::string_view> found = table.FindString(id);
    return found ? std::string(*found) : std::string(kResNotFound);
}

std::string PmiFormatArgs(boost::format& format)
{
    return format.str();
}

std::string PmiNarrowArg(const std::wstring& text)
{
    return U2M(text);
}
