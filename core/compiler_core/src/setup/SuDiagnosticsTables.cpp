#include "core/compiler_core/src/setup/SuDiagnosticsTables.h"

#include "core/compiler_core/src/path/PaPath.h"
#include "core/compiler_core/src/setup/SuMessageTable.h"
#include "core/compiler_core/src/setup/SuTerminate.h"
#include "ToolUtil/console/MsConsole.h"

#include <fstream>
#include <iostream>

std::string SuDiagnosticsTables::OutputPath(const std::string& sourceFile) const {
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
    std::ofstream file(path, std::ios_base::out | std::ios_base::trunc);
    if (file)
        console.WriteDiagnosticsTables(file);
    file.close();
    // A dump the user asked for must not go missing without a word.
    if (!file) {
        const std::string text = "Unable to write the diagnostic tables to \"" + path + "\"";
        console.Report(MsConsole::Level::CommandLineError, MsMessageId("Su", SuText), DiSourceRange(), text.c_str(),
                       nullptr);
        throw SuTerminate();
    }
    return stopAfterDump;
}
