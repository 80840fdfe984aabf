#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "assembler/AsmTypes.h"

// The settings of one assembler run as its caller fixes them: quilla's driver fills them from
// the command line, the compiler's built-in assembler bridge from its own options. The engine
// reads them and never changes them; what a source may change while it is assembled (listing
// control, page length, case rule) starts from these values and lives in the engine.
namespace quilla {

// A word of the command line as the list file's header shows it: the words an option file or
// the VOZOZA8 variable put in are framed by ( ) and [ ].
struct CommandWord {
    std::string text;
    bool envFirst = false, envLast = false, fileFirst = false, fileLast = false;
};

struct AsmOptions {
    static constexpr int kWarningNumbers = 500;  // warnings 0 to 499 can be switched off

    // Agent mode (--IDE, --IDE2): diagnostics go to the build engine as tool-output messages.
    bool agent = false;
    long maxErrors = 100;  // -E; no limit in agent mode

    // Warnings: -w.
    bool warningsOn = true;          // -w alone hides every warning
    bool warningsAffectExit = false;  // -ws: warnings give exit code 1
    std::vector<bool> warnEnabled = std::vector<bool>(kWarningNumbers, true);

    // The module and the target.
    bool libraryModule = false;  // -b
    int procOption = 0;          // -v: index of the processor variant
    bool normalPointers = false;  // -un: 16-bit data pointers
    bool debugOutput = false;     // -r
    int caseSensitive = -1;       // -s; -1: the target's default

    // The list file.
    bool listHeader = true;  // -N clears it
    uint32_t listCtl = LC_INITIAL;  // -c and -x
    int tabWidth = 8;               // -t
    int pageLines = 0;              // -p; 0: no pages
    bool xref = false;              // -x
    int xrefD = 0, xrefI = 0, xref2 = 0;  // -x letters D, I and 2
    bool includeUnrefExterns = false;     // -X
    bool listIncludes = false;            // -i
    bool macroDebug = false;              // -B

    // Source text.
    bool multibyte = false;  // -n
    std::string locale;      // -nlocale=
    char quoteOpen = '<', quoteClose = '>';  // -M
    bool ifdefCheck = true;                  // -d clears it

    // The command line after the program's name, for the list file's header.
    std::vector<CommandWord> commandWords;

    // The console and the test letters of -c (W, !, #).
    bool silent = false, silentT = false;  // -S, -ST
    bool testW = false;     // warnings count as errors
    bool testBang = false;  // errors do not fail the run
    bool testHash = false;  // fixed dates and version: reproducible outputs
};

}  // namespace quilla
