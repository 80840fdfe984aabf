#pragma once
#include <string>

#include "ToolUtil/cmdline/ClArgParser.h"
#include "ToolUtil/cmdline/ClLine.h"
#include "ToolUtil/cmdline/ClParser.h"

// The set-up's command-line messages, all at the command-line-error level.

// Su002 with one part per word; ends the set-up (throws SuTerminate).
[[noreturn]] void SuReportUnexpectedArguments(const ClLine::UnmatchedError& error);
void SuReportParameterBeginsWithMinus(const ClLine::ParaBeginsWithMinusError& error);
void SuReportCommandFileRecursion(const std::string& fileName, const DiSourceRange& range);
void SuReportUnmatchedQuote(const DiSourceRange& range);
void SuReportUnclosedComment(const DiSourceRange& range);
void SuReportParseError(const std::string& text, const DiSourceRange& range);
void SuReportArgumentParseError(const ClArgParser::ParseError& error);
// Su007 with the system's reason as its part; ends the set-up (throws SuTerminate).
[[noreturn]] void SuReportCannotOpenCommandFile(const ClArgText& name, const std::string& reason);
// An output of the compilation that could not be written or was refused: an error (Su004),
// counted in the summary, so that the run does not end with exit code 0.
void SuReportOutputFailure(const std::string& path, const std::string& reason);
