/*
 * Turns command-line errors into console messages. Simple errors go through Issue, which creates a
 * message and hands it over at once, while errors with details create a head message and append
 * parts with FillMessage before issuing it. Created messages are tested for null before use. The
 * reports of unexpected arguments and of an unreadable command file end the set-up by throwing
 * SuTerminate; the others return, and their caller decides how to go on.
 */
#include "core/compiler_core/src/setup/SuReport.h"

#include "core/compiler_core/src/setup/SuMessageTable.h"
#include "core/compiler_core/src/setup/SuTerminate.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/general/DiFile.h"

#include <sstream>

namespace {

constexpr std::uint16_t kPartIndent = 10;
constexpr MsConsole::Level kLevel = MsConsole::Level::CommandLineError;

// The tag is the one under which SuSetupCommandLine registers SuMessageTable with the console.
MsMessageId Su(SuMessage number) { return MsMessageId("Su", number); }

MsMessageArguments Strings(const std::string& first) {
    MsMessageArguments arguments;
    arguments.string1 = first;
    return arguments;
}

// A null message means there is nothing to issue, so the report is dropped and the caller
// continues.
void Issue(SuMessage number, const DiSourceRange& range, const MsMessageArguments& arguments) {
    MsConsole& console = MsConsole::Instance();
    if (std::unique_ptr<MsMessage> message = console.CreateMessage(kLevel, Su(number), range, arguments))
        console.IssueMessage(std::move(message));
}

}  // namespace

void SuReportUnexpectedArguments(const ClLine::UnmatchedError& error) {
    MsConsole& console = MsConsole::Instance();
    const auto& words = error.Words();
    // A single word gives its position to the head message. With several words the head has no
    // position, and each part names its own place in its text.
    const DiSourceRange headRange = words.size() == 1 ? words.front().range : DiSourceRange();
    std::unique_ptr<MsMessage> message =
        console.CreateMessage(kLevel, Su(SuUnexpectedArguments), headRange, MsMessageArguments::Empty());
    if (message) {
        for (const ClArgText& word : words) {
            std::string text = word.text;
            if (words.size() > 1 && !word.range.IsNone()) {
                const DiSourcePosition start = word.range.Start();
                const DiFile* file = start.File();
                text += " (at line " + std::to_string(start.Line()) + " of \"" +
                        (file != nullptr ? file->Name() : std::string()) + "\")";
            }
            console.FillMessage(*message, Su(SuPartText), word.range, Strings(text), kPartIndent);
        }
        console.IssueMessage(std::move(message));
    }
    // Stands outside the null test, so the set-up ends even when no message was created.
    throw SuTerminate();
}

// The strings fill %sq1 and %sq2 in this order: for option "-o" with parameter "-x", string1 is
// "-o" and string2 is "-x". The position is that of the parameter, not of the option.
void SuReportParameterBeginsWithMinus(const ClLine::ParaBeginsWithMinusError& error) {
    MsMessageArguments arguments;
    arguments.string1 = error.Option().text;
    arguments.string2 = error.Para().text;
    Issue(SuParameterBeginsWithMinus, error.Para().range, arguments);
}

void SuReportCommandFileRecursion(const std::string& fileName, const DiSourceRange& range) {
    Issue(SuCommandFileRecursion, range, Strings(fileName));
}

void SuReportUnmatchedQuote(const DiSourceRange& range) {
    Issue(SuMissingClosingQuote, range, MsMessageArguments::Empty());
}

void SuReportUnclosedComment(const DiSourceRange& range) {
    Issue(SuCommentUnclosed, range, MsMessageArguments::Empty());
}

// The finished text is the argument of the "%s" entry and not a message format of its own.
void SuReportParseError(const std::string& text, const DiSourceRange& range) {
    MsConsole::Instance().Report(kLevel, Su(SuText), range, text.c_str(), nullptr);
}

void SuReportCannotOpenCommandFile(const ClArgText& name, const std::string& reason) {
    MsConsole& console = MsConsole::Instance();
    std::unique_ptr<MsMessage> message = console.CreateMessage(kLevel, Su(SuCannotOpenCommandFile), name.range,
                                                               Strings(name.text));
    if (message) {
        console.FillMessage(*message, Su(SuPartText), DiSourceRange(), Strings(reason), kPartIndent);
        console.IssueMessage(std::move(message));
    }
    // Thrown whether or not a message was created, as the function is declared not to return.
    throw SuTerminate();
}

void SuReportOutputFailure(const std::string& path, const std::string& reason) {
    const std::string text = "Could not write the file \"" + path + "\": " + reason;
    MsConsole::Instance().Report(MsConsole::Level::Error, Su(SuText), DiSourceRange(), text.c_str(), nullptr);
}

void SuReportArgumentParseError(const ClArgParser::ParseError& error) {
    MsConsole& console = MsConsole::Instance();
    // The option is available only as something to stream, so it is written to a string first. The
    // head names the option and the part says what was wrong with it.
    std::ostringstream option;
    option << error.Pair();
    std::unique_ptr<MsMessage> message = console.CreateMessage(kLevel, Su(SuInOption), DiSourceRange(), Strings(option.str()));
    if (!message)
        return;
    console.FillMessage(*message, Su(SuPartText), DiSourceRange(), Strings(error.Message()), kPartIndent);
    console.IssueMessage(std::move(message));
}
