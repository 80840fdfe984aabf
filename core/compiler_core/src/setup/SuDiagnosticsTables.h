#pragma once
#include <string>

// The request of "--diagnostics_tables": write every registered message table to a file, to a
// directory (a file named after the source) or, for "-", to standard output.
struct SuDiagnosticsTables {
    bool requested = false;
    bool stopAfterDump = false;
    std::string value;

    // The file the tables go to ("-" for standard output).
    std::string OutputPath(const std::string& sourceFile) const;
    // Writes the tables and answers whether the set-up stops after the dump. A file that cannot
    // be created is a command-line error that ends the set-up; the file replaces an older one
    // when the run ends.
    bool Write(const std::string& sourceFile) const;
};
