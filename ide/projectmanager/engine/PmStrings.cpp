/*
 * Turns a message id into text: PmString asks the resource loader first and falls back to the
 * built-in English table, so a text is there even when the loader has none. An id known to neither
 * gives a fixed not-found text instead of an error. PmFormat takes the result as a boost::format
 * pattern, and the tool runner does so directly, which makes the placeholders part of a text's
 * contract with its callers.
 */
#include "ide/projectmanager/engine/PmStrings.h"

#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"

namespace {

// The number between percent signs picks an argument by its place in the call, not in the text:
// kPmCustomOutputIsInput fed a.c and then b.o reads "the output 'b.o' of 'a.c'". A changed text
// has to keep its placeholder numbers, because a plain boost::format throws when it gets more or
// fewer arguments than the pattern has; PmFormat turns that off. A literal percent sign in a
// formatted text is written twice. The entries do not stand in id order.
constexpr ResStringEntry kTexts[] = {
    {kPmUntitledWorkspace, "Untitled"},
    {kPmTemplateFileNotCopied, "Could not copy the template file to '%1%'"},
    {kPmTemplateFileError, "Could not copy the template file to '%1%': %2%"},
    {kPmTemplateOverwrite, "These files exist and will be overwritten by the template:\n%1%"},
    {kPmTemplateNoFolder, "Could not create the project folder '%1%'"},
    {kPmTemplateNotCopied, "Could not copy the project template"},
    {kPmRebuildAllHeader, "The project file has changed since the last build: rebuilding all"},
    {kPmBuildHeader, "Building configuration: %1% - %2%"},
    {kPmCleanHeader, "Cleaning configuration: %1%"},
    {kPmDepFileNotSaved, "Could not save the dependency file '%1%'"},
    {kPmBrowseToolDescription, "Updating browse information"},
    {kPmBrowseCompilerName, "Browse Information Compiler"},
    {kPmBrowseLinkerName, "Browse Information Linker"},
    {kPmBrowseDirectoryNotMade, "Could not create the output directory '%1%' for browse information"},
    {kPmBuildActionName, "Build Actions"},
    {kPmPreBuildHeading, "Performing Pre-Build Action"},
    {kPmPostBuildHeading, "Performing Post-Build Action"},
    {kPmPreBuildNotExpanded, "Cannot expand the pre-build command line: %1%"},
    {kPmPostBuildNotExpanded, "Cannot expand the post-build command line: %1%"},
    {kPmNoBuildActionSettings, "The configuration has no build-action settings"},
    {kPmCustomInputsMissing, "Custom build: input files are missing:\n"},
    {kPmCustomOutputsMissing, "Custom build: the command did not make these output files:\n"},
    {kPmCustomNoOutputs, "Custom build: the settings name no output file"},
    {kPmCustomTextNotExpanded, "Custom build: cannot expand the file name '%1%'"},
    {kPmCustomNoSettings, "Custom build: no custom settings apply to the file"},
    {kPmCustomOutputIsInput, "Custom build: the output '%2%' of '%1%' has the input's extension"},
    {kPmCustomBadExtensions, "Custom build: no extension in '%1%'"},
    {kPmCustomInputNotExpanded, "Custom build: cannot expand the input file name '%1%'"},
    {kPmCustomCommandNotExpanded, "Custom build: cannot expand the command line '%1%'"},
    {kPmCustomToolName, "Custom Build"},
    {kPmCustomToolDescription, "Performing Custom Build"},
    {kPmCannotExpandArgument, "Cannot expand the argument '%1%' of the command line: %2%"},
    {kPmNoTempFile, "Could not make a temporary file in the project folder"},
    {kPmToolFailed, "%1% failed"},
    {kPmDepUnknownTool, "The dependency file names the tool '%1%', which the tool chain does not have"},
    {kPmDepFileTooOld, "The dependency file has no valid version and is not read"},
    {kPmDepFileTooNew, "The dependency file was written by a newer version and is not read"},
    {kPmDepBadPath, "The dependency file holds a path that is not valid: '%1%'"},
    {kPmMakeLocked, "Configuration '%1%' is being built already: make skipped"},
    {kPmBuildAllLocked, "Configuration '%1%' is being built already: rebuild skipped"},
    {kPmCompileLocked, "Configuration '%1%' is being built already: compile skipped"},
    {kPmCleanLocked, "Configuration '%1%' is being built already: clean skipped"},
    {kPmTwoProducers, "The file '%1%' is made both by %2% from '%3%' and by %4% from '%5%'"},
    {kPmTreeStart, "Updating build tree..."},
    {kPmAborted, "Build aborted"},
    {kPmUpToDate, "Configuration is up-to-date."},
    {kPmMakeSummary, "Total number of errors: %1%\nTotal number of warnings: %2%"},
    {kPmCompileSummary, "Total number of errors: %1%\nTotal number of warnings: %2%"},
    {kPmCannotDelete, "Could not delete '%1%': access denied"},
    {kPmCleanSummary, "%1% file(s) deleted."},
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
    {kPmDepChecksum, "The project file '%1%' changed since its dependencies were recorded: everything will be rebuilt"},
    {kPmOutputIsBuildInput, "The output '%1%' of %2% is a file the build reads: it is not overwritten"},
};

}  // namespace

std::string PmString(unsigned id)
{
    std::string text;
    // A loaded text wins over the built-in one, even if it is empty, since only the returned flag
    // is tested.
    if (LoadResourceString(id, text))
        return text;
    // Built at the first id the loader does not have and then shared by later calls; the language
    // runs this initialisation once even when two threads arrive together.
    static const ResStringTable table(kTexts);
    std::optional<std::string_view> found = table.FindString(id);
    // The view is copied into a string the caller owns. An id added to the enum without a table
    // entry ends up as kResNotFound, with no other sign of the failure.
    return found ? std::string(*found) : std::string(kResNotFound);
}
