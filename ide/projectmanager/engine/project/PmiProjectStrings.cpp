/*
 * Turns a message id into text and holds the compiled half of the formatting templates declared in
 * the header. An id is looked up first in the language resources and, when they have no text for
 * it, in the table of English texts below, so messages still appear without a language file. The
 * templates get their text from PmiProjectString, pass wide arguments through PmiNarrowArg and end
 * in the PmiFormatArgs overload here, which hands out the finished string.
 */
#include "ide/projectmanager/engine/project/PmiProjectStrings.h"

#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"
#include "ide/projectmanager/engine/PmiPaths.h"

namespace {

// The number in a placeholder is the position of the argument in the caller's PmiFormat call, not
// its place in the sentence: "Backup (%1%) of %2%" with 2 and "app" gives "Backup (2) of app". A
// reworded text may move its placeholders but has to keep their numbers.
constexpr ResStringEntry kTexts[] = {
    {kPmNotProject, "The file '%1%' is not a project file"},
    {kPmProjectTooNew, "The project '%1%' was saved by a newer version and cannot be opened"},
    {kPmProjectUnreadable, "The project file '%1%' cannot be read: %2%"},
    {kPmOwnGeneratedFile, "The file '%1%' is generated from itself"},
    {kPmDependencyFileNotSaved, "Could not save the dependency file '%1%'"},
    {kPmConvertQuestion,
     "The project %1%%2% was saved by an earlier version. Its settings will be converted and the old files "
     "kept as a backup. Convert the project?"},
    {kPmUnknownSettings, "The project %1% holds settings of the tool '%2%', which is not installed; they are kept"},
    {kPmConversionDeclined, "The project was not converted and is not opened"},
    {kPmBackupFailed, "No backup of the project could be made; the project is not opened"},
    {kPmSettingsDataBackup,
     "Some settings of the project cannot be read and are reset; the old files are kept as a backup"},
    {kPmToolChainMissing, "The configuration '%1%' needs the tool chain '%2%', which is not installed"},
    {kPmImportConfigurationFailed, "The configuration '%1%' cannot be created"},
    {kPmBackupName, "Backup of %1%"},
    {kPmBackupNameNumbered, "Backup (%1%) of %2%"},
    {kPmSettingsDataError, "Configuration '%1%' of project '%2%': the settings of %3% cannot be read"},
    {kPmSettingsReset, "The settings of %1% are reset to their factory values"},
    {kPmBackupMadeLog, "A backup of the project files was made"},
    {kPmBadMemberPath, "The member path '%1%' is not valid and is dropped"},
    {kPmProjectNotWritten, "Could not save the project file %1%%2%: %3%"},
    {kPmDebuggerSettingsNotWritten, "Could not save the debugger settings file %1%%2%: %3%"},
    {kPmOutputDirNotExpanded, "Cannot expand the output directory %1%"},
    {kPmImportPathUnresolved, "The path '%1%' cannot be made a full path and is used as written"},
    {kPmOldTargetTooOld, "The project was written by a version too old to be converted (build target version %1%)"},
    {kPmOldNotProject, "The file is not a project of the earlier format"},
    {kPmOldVersionUnsupported, "The project file's version is not supported"},
    {kPmConverterMissing, "The converter '%1%' needed for this project is not installed"},
    {kPmConverterVersion, "The converter '%1%' is of another interface version"},
    {kPmConverterEntryMissing, "The converter '%1%' is not a project converter"},
    {kPmConverterNotLoaded, "The converter '%1%' cannot be loaded"},
    {kPmOldOwnerMissing, "The tool chain '%1%' has no tool or debugger '%2%'"},
    {kPmOldConfigurationMissing, "The configuration '%1%' cannot be created"},
    {kPmOldProjectBackup, "The existing file %1% was backed up before the converted project replaced it"},
    {kPmOldProjectBackupFailed, "The existing file %1% could not be backed up; the converted project is not saved"},
    {kPmOldRecordTargetMissing,
     "The file '%1%' has settings for the configuration '%2%', which its group '%3%' has not"},
    {kPmOldNestingTooDeep, "The file records of '%1%' are nested too deeply"},
    {kPmEnvironmentVariableUnset, "The environment variable %1% of %2% is not set"},
};

}  // namespace

std::string PmiProjectString(unsigned id)
{
    std::string text;
    if (LoadResourceString(id, text))
        return text;
    // Built on the first call that the language resources cannot answer and shared by later ones;
    // C++ makes this initialisation thread-safe.
    static const ResStringTable table(kTexts);
    std::optional<std::string_view> found = table.FindString(id);
    // An id found in neither place yields kResNotFound rather than an exception, so the caller has
    // a string to show in either case.
    return found ? std::string(*found) : std::string(kResNotFound);
}

std::string PmiFormatArgs(boost::format& format)
{
    // Reached when no arguments are left, which ends the recursion of the template. A placeholder
    // that got no argument comes out empty here, because PmiFormat has switched off the exceptions
    // of the format.
    return format.str();
}

std::string PmiNarrowArg(const std::wstring& text)
{
    return U2M(text);
}
