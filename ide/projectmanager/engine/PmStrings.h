#pragma once
#include <string>

#include <boost/format.hpp>

// The ids of the engine's own message texts.
enum PmStringId : unsigned {
    kPmRebuildAllHeader = 20999,
    kPmBuildHeader = 21000,
    kPmCleanHeader = 21001,
    kPmDepFileNotSaved = 21004,
    kPmBrowseToolDescription = 21021,
    kPmBrowseCompilerName = 21022,
    kPmBrowseLinkerName = 21023,
    kPmBuildActionName = 21024,
    kPmPreBuildHeading = 21025,
    kPmPostBuildHeading = 21026,
    kPmPreBuildNotExpanded = 21027,
    kPmPostBuildNotExpanded = 21028,
    kPmNoBuildActionSettings = 21029,
    kPmCannotExpandArgument = 21032,
    kPmCustomInputsMissing = 21036,
    kPmCustomOutputsMissing = 21037,
    kPmCustomNoOutputs = 21038,
    kPmCustomTextNotExpanded = 21039,
    kPmCustomNoSettings = 21040,
    kPmCustomOutputIsInput = 21041,
    kPmCustomBadExtensions = 21042,
    kPmCustomInputNotExpanded = 21043,
    kPmCustomCommandNotExpanded = 21044,
    kPmCustomToolName = 21045,
    kPmCustomToolDescription = 21046,
    kPmNoTempFile = 21033,
    kPmToolFailed = 21047,
    kPmBrowseDirectoryNotMade = 21049,
    kPmDepUnknownTool = 21050,
    kPmDepFileTooOld = 21051,
    kPmDepFileTooNew = 21052,
    kPmDepBadPath = 21053,
    kPmMakeLocked = 21054,
    kPmBuildAllLocked = 21055,
    kPmCompileLocked = 21056,
    kPmCleanLocked = 21057,
    kPmTwoProducers = 21058,
    kPmTreeStart = 21059,
    kPmAborted = 21060,
    kPmUpToDate = 21061,
    kPmMakeSummary = 21062,
    kPmCompileSummary = 21063,
    kPmCannotDelete = 21064,
    kPmCleanSummary = 21065,
    kPmStartFailed = 21066,
    kPmProgramNotStarted = 21072,
    kPmKindWarning = 21073,
    kPmKindRemark = 21074,
    kPmKindError = 21075,
    kPmKindFatalError = 21076,
    kPmKindInternalError = 21077,
    kPmInternalError = 21078,
    kPmFatalError = 21079,
    kPmUncontrolledTermination = 21080,
    kPmToolFailure = 21081,
    kPmDepChecksum = 21095,
    kPmOutputIsBuildInput = 21097,
    kPmUntitledWorkspace = 21005,
    kPmTemplateFileNotCopied = 20994,
    kPmTemplateFileError = 20995,
    kPmTemplateOverwrite = 20996,
    kPmTemplateNoFolder = 20997,
    kPmTemplateNotCopied = 20998,
};

// A text of the engine, in the user's language when a language file has it.
std::string PmString(unsigned id);

// A text of the engine with its placeholders filled in order; numbers and narrow texts as
// they are (wide texts are converted by the caller).
template <typename... Args>
std::string PmFormat(unsigned id, const Args&... args)
{
    boost::format format(PmString(id));
    format.exceptions(boost::io::no_error_bits);
    ((format % args), ...);
    return format.str();
}
