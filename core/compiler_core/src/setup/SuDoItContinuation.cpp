/*
 * Parses the command line as the last link of the chain. It puts its own option in one group with
 * the parser the earlier links built, parses the words against that group and stores what it finds
 * in the set-up and in the tables request. A line without words prints the option list instead of
 * being parsed. That case, and a parse after which the parser reports no match, end the set-up
 * with SuTerminate.
 */
#include "core/compiler_core/src/setup/SuDoItContinuation.h"

#include "core/compiler_core/src/setup/SuDiagnosticsTables.h"
#include "core/compiler_core/src/setup/SuMessageTable.h"
#include "core/compiler_core/src/setup/SuSetup.h"
#include "core/compiler_core/src/setup/SuTerminate.h"
#include "ToolUtil/cmdline/ClAny.h"
#include "ToolUtil/cmdline/ClLine.h"
#include "ToolUtil/cmdline/ClPrintHelp.h"
#include "ToolUtil/cmdline/ClStringArg.h"
#include "ToolUtil/console/MsConsole.h"
#include "platform/Paths.h"

#include <iostream>

namespace {

// Restores the set-up's parser when the group made here ends.
class ParserRestore {
public:
    explicit ParserRestore(SuSetup& setup) : setup_(setup), previous_(setup.Parser()) {}
    ~ParserRestore() { setup_.SetParser(previous_); }

private:
    SuSetup& setup_;
    ClParser* previous_;
};

}  // namespace

void SuDoItContinuation::Run() {
    ClStringArg diagnosticsTables("diagnostics_tables", 0, true, "file|directory",
                                  "Dump diagnostic message tables to file");
    ClAny group;
    group.AddOption(diagnosticsTables, false);
    // The set-up's present parser must join the group before SetParser below replaces it, or the
    // group would be added to itself.
    group.Add(*setup_.Parser());
    // Built before SetParser so that it remembers the earlier parser, and after the group so that
    // it is destroyed first. The set-up therefore never keeps a pointer to the dead group, even
    // when Parse throws.
    ParserRestore restore(setup_);
    setup_.SetParser(&group);

    MsConsole& console = MsConsole::Instance();
    if (line_.IsEmpty()) {
        console.Close();
        std::cout << '\n';
        ClPrintHelp(std::cout, *setup_.Parser());
        std::cout.flush();
        throw SuTerminate();
    }

    const std::vector<ClArgText> positional = line_.Parse(*setup_.Parser());
    if (!setup_.Parser()->AnyMatched())
        throw SuTerminate();

    // The option object lives only until Run returns, so its values are copied out here for the
    // dump that follows the chain.
    tables_.requested = diagnosticsTables.IsSet();
    tables_.value = diagnosticsTables.GetValue();
    tables_.stopAfterDump = positional.empty();

    // Project files hand their tools names with backslashes, which name folders here too.
    if (positional.size() == 1)
        setup_.SetSourceFile(platform::ToPosixPath(positional.front().text));
    else if (!tables_.requested)
        console.Report(MsConsole::Level::Fatal, MsMessageId("Su", SuExactlyOneSourceFile), DiSourceRange(),
                       static_cast<const quillc::PaSymbol*>(nullptr), static_cast<const quillc::PaType*>(nullptr));
}
