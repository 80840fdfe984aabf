#pragma once
#include <istream>
#include <memory>

#include "ToolUtil/cmdline/ClStringArg.h"
#include "ToolUtil/general/DiFile.h"
#include "ToolUtil/general/GeRcPtr.h"

// The option whose parameter names an option file. The command-line reader (ClLine) expands
// the files it names; Open is how the reader gets a file's text, and a program overrides it to
// find files its own way (default extensions, dependency records, error reports).
class ClCommandFileArg : public ClStringArg {
public:
    ClCommandFileArg(const char* longName, char letter, const char* syntax, const char* help)
        : ClStringArg(longName, letter, true, syntax, help) {}

    // Opens the file named by `name` and sets `file` to its record; the record's name is what
    // recursion is detected by. A file that cannot be opened gives a failed stream (no words).
    // This default opens the name as written, recorded under its absolute path.
    virtual std::unique_ptr<std::istream> Open(const ClArgText& name, GeRcPtr<DiFile>& file);
};
