/*
 * Writes the console's registered message tables to the chosen destination. Write returns
 * stopAfterDump for standard output and for a file alike, and throws SuTerminate when the file
 * cannot be written. It does not look at `requested`, so that test is left to the caller.
 */
#include "core/compiler_core/src/setup/SuDiagnosticsTables.h"

#include "core/compiler_core/src/path/PaPath.h"
#include "core/compiler_core/src/path/PaRunFiles.h"
#include "core/compiler_core/src/setup/SuMessageTable.h"
#include "core/compiler_core/src/setup/SuTerminate.h"
#include "ToolUtil/console/MsConsole.h"

#include <sstream>
#include <iostream>

std::string SuDiagnosticsTables::OutputPath(const std::string& sourceFile) const {
    // Without a source file the name is built from "diagnostics_tables" instead.
    return PaOutputFileName(value, sourceFile.empty() ? "diagnostics_tables" : sourceFile, "txt");
}

bool SuDiagnosticsTables::Write(const std::string& sourceFile) const {
    MsConsole& console = MsConsole::Instance();
    const std::string path = OutputPath(sourceFile);
    if (path == "-") {
        console.WriteDiagnosticsTables(std::cout);
        std::cout.flush();
        return stopAfterDump;
    }
    // The whole dump is built in memory, because PaWriteOutputFile takes the finished text.
    std::ostringstream text;
    console.WriteDiagnosticsTables(text);
    // A dump the user asked for must not go missing without a word.
    std::string reason;
    if (!PaWriteOutputFile(path, text.str(), reason, true)) {
        const std::string message = "Unable to write the diagnostic tables to \"" + path + "\": " + reason;
        // The report has to come before the throw, since SuTerminate is given no message to carry.
        console.Report(MsConsole::Level::CommandLineError, MsMessageId("Su", SuText), DiSourceRange(), message.c_str(),
                       nullptr);
        throw SuTerminate();
    }
    return stopAfterDump;
}
