// The front end alone (preprocessing, parsing, semantic analysis and the IL records) on one
// source file, with the target's type sizes and without the adaptor: the part of quillc that
// run.sh times beside gcc -fsyntax-only. Diagnostics go to standard error; the exit code is 1
// when the unit had errors.
#include <cstdio>

#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/parser/frontend/FeDiagnosticRecorder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: frontend_bench FILE.c\n");
        return 2;
    }
    fe::InitializeOnce();
    fe::ResetConfiguration();
    fe::Configuration& c = fe::Config();
    // char 8 bits, short and int 16, long 32, the floating types 32, data pointers 16.
    const fe::TypeLayout sizes[11] = {{1, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}, {2, 1},
                                      {2, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}};
    for (int i = 0; i < 11; ++i)
        c.integers[i] = sizes[i];
    for (fe::TypeLayout& f : c.floats)
        f = {4, 1};
    c.dataPointer = {2, 1};
    c.sourceFile = argv[1];
    fe::FeDiagnosticRecorder diagnostics(fe::SourceFileForSeq);
    fe::HookTable hooks;
    hooks.diagnostics = &diagnostics;
    fe::InstallHooks(hooks);
    fe::StartCompilation();
    fe::TranslateUnit();
    std::fputs(diagnostics.Text().c_str(), stderr);
    return diagnostics.Errors() == 0 ? 0 : 1;
}
