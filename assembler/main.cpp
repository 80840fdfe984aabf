#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "ToolUtil/agent/YtConsoleAgentExe.h"
#include "assembler/AsmEngine.h"
#include "platform/TemporaryFiles.h"

// quilla: the SAM8 assembler.

namespace {

// A hardware fault ends the run as an internal error of the driver: report it and leave no
// output of the run behind (outputs are temporary files until the run ends).
void OnFault(int) {
    static const char kText[] =
        "\n               * * *   I N T E R N A L   E R R O R   * * *\n"
        "\nIn function: Assembler\nDiagnostic: non-initialized parameter\n";
    ssize_t ignored = write(STDOUT_FILENO, kText, sizeof kText - 1);
    (void)ignored;
    platform::RemoveTemporaryFiles();
    _exit(3);
}

void RunGuarded() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnFault;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) sigaction(sig, &sa, nullptr);
    platform::RemoveTemporaryFilesOnSignals();
}

}  // namespace

int main(int argc, char** argv) {
    // The engine lives until the process ends: freeing its many records one by one would only
    // cost time when the system takes the whole memory back at once.
    quilla::AsmOptions options;
    const bool agent = argc >= 2 && create_console_agent(argv[1]);
    if (agent) {
        options.agent = true;
        options.maxErrors = LONG_MAX;
        for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
        --argc;
    }
    static quilla::AsmEngine& engine = *new quilla::AsmEngine(options);
    if (agent) engine.Io().readStdin = []() -> int { throw quilla::AsmExit{3}; };
    RunGuarded();
    int code = 3;
    try {
        engine.Main(argc, argv);
    } catch (const quilla::AsmExit& e) {
        code = e.code;
    } catch (const std::bad_alloc&) {
        try {
            engine.OutOfMemory();
        } catch (const quilla::AsmExit& e) {
            code = e.code;
        }
    }
    std::fflush(stdout);
    return code;
}
