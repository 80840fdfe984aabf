#pragma once
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "ToolUtil/cmdline/ClAny.h"
#include "ToolUtil/cmdline/ClArgText.h"
#include "ToolUtil/cmdline/ClFlagArg.h"
#include "ToolUtil/cmdline/ClLine.h"
#include "ToolUtil/cmdline/ClMultiVal.h"
#include "ToolUtil/cmdline/ClOnce.h"
#include "ToolUtil/cmdline/ClStringArg.h"
#include "ToolUtil/cmdline/ClStringSetArg.h"
#include "debugger/batch/ClIntegerArg.h"

// The batch debugger's options: what a run loads, how long it runs, and what it records.
class BatOptions {
public:
    BatOptions();
    BatOptions(const BatOptions&) = delete;
    BatOptions& operator=(const BatOptions&) = delete;

    ClParser& Parser() { return parser_; }
    const ClParser& Parser() const { return parser_; }

    bool Silent() const { return silent_.GetValue(); }
    bool GenerateSim() const { return generateSim_.GetValue(); }
    const std::vector<std::string>& Plugins() const { return plugins_.Values(); }
    const std::vector<std::string>& Macros() const { return macros_.Values(); }
    const std::vector<std::string>& FlashLoaders() const { return flashLoaders_.Values(); }
    bool HasCycleLimit() const { return cycles_.IsSet(); }
    int CycleLimit() const { return cycles_.GetValue(); }
    const std::string& TimestampFile() const { return timestampFile_.GetValue(); }
    // The items of every timestamp option, split at ','.
    std::vector<std::string> TimestampItems() const;
    const std::string& StackFile() const { return stackFile_.GetValue(); }
    bool HasStackLimit() const { return stackLimit_.IsSet(); }
    int StackLimit() const { return stackLimit_.GetValue(); }

private:
    ClFlagArg silent_;
    ClStringArg plugin_;
    ClStringArg macro_;
    ClIntegerArg cycles_;
    ClStringArg flashLoader_;
    ClFlagArg generateSim_;
    ClStringArg timestampFile_;
    ClStringSetArg timestamp_;
    ClStringArg stackFile_;
    ClIntegerArg stackLimit_;
    ClMultiVal<ClStringArg> plugins_;
    ClMultiVal<ClStringArg> macros_;
    ClOnce cyclesOnce_;
    ClOnce silentOnce_;
    ClMultiVal<ClStringArg> flashLoaders_;
    ClOnce generateSimOnce_;
    ClOnce timestampFileOnce_;
    ClMultiVal<ClStringSetArg> timestamps_;
    ClOnce stackFileOnce_;
    ClOnce stackLimitOnce_;
    ClAny parser_;
};

// What the command line gives beside the options.
struct BatCommandLine {
    std::vector<std::string> positional;  // processor descriptor, driver, debug file
    std::vector<std::string> backend;     // everything after "--backend", for the session start
};

// Parses the program's arguments (argv[0] is the program). 0 on success; on a command-line
// error the error, the banner and the usage go out and the result is the exit code 1.
int BatParseCommandLine(int argc, const char* const* argv, BatOptions& options, BatCommandLine& line,
                        std::ostream& out, std::ostream& err);

void BatPrintBanner(std::ostream& out);
void BatShowUsage(std::ostream& err, const ClParser& parser);

// Error printers of the command-line errors and the usage listing.
void ClPrintParseError(const ClParser::ParseError& error, std::ostream& err);
void ClPrintArgParseError(const ClArgParser::ParseError& error, std::ostream& err);
void ClPrintUnmatched(const ClLine::UnmatchedError& error, std::ostream& err);
void ClPrintUsage(const ClParser& parser, std::ostream& err);
// One argument as the command-line echo writes it: quoted when it holds a blank, a line break,
// a tab, a carriage return, a double quote or a parenthesis.
void ClQuoteArg(const std::string& text, std::ostream& out);
