/*
 * Runs the whole set-up: reads the command line, links the subsystems into a chain around one
 * parse, and then acts on the outputs. SuSetupCommandLine does the work and turns reader and
 * parser errors into messages. SuRunSetup wraps it and turns SuTerminate and console exceptions
 * into a false result. Outputs are checked against the inputs before the tables are written or an
 * action runs.
 */
#include "core/compiler_core/src/setup/SuRunSetup.h"

#include "core/compiler_core/src/setup/SuCommandFileArg.h"
#include "core/compiler_core/src/setup/SuContinuation.h"
#include "core/compiler_core/src/setup/SuDiagnosticsTables.h"
#include "core/compiler_core/src/setup/SuDoItContinuation.h"
#include "core/compiler_core/src/setup/SuMessageTable.h"
#include "core/compiler_core/src/setup/SuReport.h"
#include "core/compiler_core/src/setup/SuSetup.h"
#include "core/compiler_core/src/setup/SuTerminate.h"
#include "ToolUtil/cmdline/ClAny.h"
#include "ToolUtil/cmdline/ClMultiVal.h"
#include "ToolUtil/console/MsConsole.h"

#include <memory>
#include <vector>

namespace {

// Cleared at the start of each set-up and set only after the last action, so leaving early by
// return or exception leaves it false.
bool setupSucceeded = false;

// Outputs are deleted (and later written) only when none of them is an input: "-o x.c x.c"
// must not destroy the source. A collision is a command-line error and nothing is deleted.
void RefuseOutputsThatAreInputs(SuSetup& setup, const std::vector<std::string>& outputs) {
    // Looks at the outputs before the caller touches one of them, so a collision in the last still
    // protects the first.
    for (const std::string& output : outputs) {
        const std::string input = setup.InputFileSameAs(output);
        if (input.empty())
            continue;
        const std::string text = "The output file \"" + output + "\" is an input of this compilation (\"" + input +
                                 "\"); nothing was deleted";
        SuReportParseError(text, DiSourceRange());
        throw SuTerminate();
    }
}

// Collects the paths of the registered RemoveFileAction objects, found by their dynamic type, and
// the tables' path when a dump was requested. Another kind of action that replaces a file would
// have to be added here to be checked.
std::vector<std::string> OutputFiles(const SuConcreteSetup& setup, const SuDiagnosticsTables& tables,
                                     const std::string& source) {
    std::vector<std::string> outputs;
    for (const auto& action : setup.Actions()) {
        if (const auto* remove = dynamic_cast<const RemoveFileAction*>(action.get()))
            outputs.push_back(remove->Path());
    }
    if (tables.requested)
        outputs.push_back(tables.OutputPath(source));
    return outputs;
}

// Reports the parser's or reader's error being handled, at its place. An error of reading an
// option file leaves the line's constructor, but it keeps the line sequence its ranges point
// into, so the file and line are named then too.
void ReportCurrentError() {
    // Rethrows the exception in flight to sort it by type, so this may be called only from inside
    // a catch block; elsewhere the bare throw would terminate the process.
    // SuReportUnexpectedArguments throws SuTerminate, which leaves this function and passes on to
    // SuRunSetup.
    try {
        throw;
    } catch (const ClLine::UnmatchedError& error) {
        SuReportUnexpectedArguments(error);
    } catch (const ClLine::ParaBeginsWithMinusError& error) {
        SuReportParameterBeginsWithMinus(error);
    } catch (const ClLine::CommandFileRecursionError& error) {
        SuReportCommandFileRecursion(error.Name().text, error.Name().range);
    } catch (const ClLine::UnmatchedQuoteError& error) {
        SuReportUnmatchedQuote(error.Range());
    } catch (const ClLine::UnmatchedSlashStarError& error) {
        SuReportUnclosedComment(error.Range());
    } catch (const ClParser::ParseError& error) {
        SuReportParseError(error.Message(), error.Range());
    } catch (const ClArgParser::ParseError& error) {
        SuReportArgumentParseError(error);
    }
}

}  // namespace

bool SuSetupSucceeded() { return setupSucceeded; }

bool SuSetupCommandLine(int argc, char** argv, SuTargetSetupFactory targetFactory,
                        const SuSubSystemFactory* factories, int factoryCount) {
    MsConsole& console = MsConsole::Instance();
    // Registered before the line is read, because reading an option file can already produce these
    // messages.
    console.AddSubSystem("Su", SuMessageTable, SuMessageCount, "Su");
    setupSucceeded = false;

    // Declared before the line, which is given its address, so that it outlives the line.
    SuCommandFileArg commandFileArg;
    std::unique_ptr<ClLine> line;
    try {
        line = std::make_unique<ClLine>(argc, argv, &commandFileArg);
    } catch (const ClLine::ErrorBase&) {
        ReportCurrentError();
        return false;
    }

    try {
        ClMultiVal<ClCommandFileArg> commandFiles(commandFileArg);
        ClAny root;
        root.Add(commandFiles);

        // The set-up keeps a reference to the list of opened files, not a copy, so option files
        // opened later also count as inputs.
        SuConcreteSetup setup(&root, *line, commandFileArg.OpenedFiles());
        SuDiagnosticsTables tables;
        SuDoItContinuation final(*line, setup, tables);

        std::unique_ptr<SuTargetSetupSystem> target(targetFactory());
        SuTargetSetupContinuation targetContinuation(*target, setup, final);

        std::vector<std::unique_ptr<SuSetupContinuation>> chain;
        SuContinuation* next = &targetContinuation;
        // Links are built from last to first because each needs a reference to its successor. With
        // factories A and B, B is linked to the target, then A to B, and the run starts at A.
        // Without factories it starts at the target. The links are held by pointer, so growth of
        // the vector does not move them.
        for (int i = factoryCount - 1; i >= 0; --i) {
            chain.push_back(std::make_unique<SuSetupContinuation>(*factories[i](), setup, *next));
            next = chain.back().get();
        }
        next->Run();

        const std::string source = setup.SourceFile();
        // Must come after the chain, which supplies the source name and the actions, and before
        // the dump and the actions, which touch the outputs.
        RefuseOutputsThatAreInputs(setup, OutputFiles(setup, tables, source));
        // A true result of Write ends the set-up here: no action runs and SuRunSetup returns
        // false.
        if (tables.requested && tables.Write(source))
            throw SuTerminate();
        for (const auto& action : setup.Actions()) {
            // After KeepOutputFiles, only actions that answer true to RunsWhenOutputsAreKept still
            // run.
            if (setup.RemovesStaleOutputs() || action->RunsWhenOutputsAreKept())
                action->Do();
        }
        setupSucceeded = true;
    } catch (const ClLine::ErrorBase&) {
        ReportCurrentError();
    } catch (const ClParser::ParseError&) {
        ReportCurrentError();
    } catch (const ClArgParser::ParseError&) {
        ReportCurrentError();
    }
    return setupSucceeded;
}

bool SuRunSetup(int argc, char** argv, SuTargetSetupFactory targetFactory, const SuSubSystemFactory* factories,
                int factoryCount) {
    // Both exceptions mean a failed set-up and become false; exceptions of other types pass
    // through to the caller.
    try {
        return SuSetupCommandLine(argc, argv, targetFactory, factories, factoryCount);
    } catch (const SuTerminate&) {
    } catch (const MsConsoleException&) {
    }
    return false;
}
