/*
 * Runs the assembler from the command line to the exit code. Main reads the options, sets up the
 * preprocessor, opens the object file and calls Assemble, then closes the outputs. Every way out
 * of Main is an AsmExit exception carrying the code: EndProgram throws it directly, while
 * FatalExit first counts an error and closes the files. CloseFiles decides from the error counts
 * and the state of the streams whether the new outputs are kept.
 */
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "assembler/AsmAcfi.h"
#include "assembler/AsmCommandLine.h"
#include "assembler/AsmEngine.h"

// The driver: banner, the order of the run, the outputs' end and the exit codes.

namespace quilla {
namespace {

// __VER__ below has its own literal, "230", so a new version has to be entered in both places.
constexpr const char* kVersion = "2.30";

}  // namespace

void AsmEngine::PrintBanner() {
    char buf[200];
    snprintf(buf, sizeof buf, "\n    Norvik %s Assembler V%s%c/%s\n", "Samsung SAM8", kVersion, 'A', "W32");
    Console(buf);
    Console("    Linux build of the SAM8 tool suite\n");
}

// Gives 2 for errors, otherwise 1 or 0 for warnings. In agent mode a warning always gives 1;
// otherwise both warningsAffectExit and warningsOn must be set. Code 3 comes from FatalExit and
// from Main after a failed write.
int AsmEngine::ExitCode() const {
    if (diags_.TotalErrors() != 0) return 2;
    if (options_.agent) return diags_.TotalWarnings() != 0 ? 1 : 0;
    return (options_.warningsAffectExit && options_.warningsOn && diags_.TotalWarnings() != 0) ? 1 : 0;
}

// Ends an output. After a failed write or a refused output elsewhere (`abandon`) the output is
// dropped, so that such a run leaves the old files as they were.
void AsmEngine::FinishOutput(std::unique_ptr<OutputStream>& stream, const std::string& name, OutputEnd end,
                             bool abandon) {
    // Taking the stream over leaves the engine's member null, so a second CloseFiles passes it by.
    // The caller must hand in a stream that exists.
    std::unique_ptr<OutputStream> f = std::move(stream);
    std::string reason;
    const bool failed = !f->Flush();
    // Applies to an output that is itself in order while another failed. If its own flush failed,
    // `end` stays as passed and Finish is asked for the reason.
    if (abandon && !failed) end = OutputEnd::Drop;
    if (f->Finish(end, reason)) return;
    writeFailed = true;
    Console("\n");
    if (options_.agent) ConsoleMarker(0xC8);
    Console("Could not write file: '" + name + "': " + reason + "\n");
}

void AsmEngine::CloseFiles() {
    // A write that failed in any output fails the run: every output is checked before any is kept.
    bool failed = input_.OutputRefused();
    for (OutputStream* f : {listFile.get(), objFile.get()})
        if (f && !f->Flush()) failed = true;
    // The lister holds a plain pointer to the list stream, which FinishOutput destroys, so it is
    // detached first.
    lister_.SetOutput(nullptr);
    if (listFile) FinishOutput(listFile, listName, OutputEnd::Keep, failed);
    input_.CloseFiles();
    if (objFile) {
        // With errors the object file is dropped and the old one removed, so no outdated object is
        // left to link. A failed write elsewhere overrides this with a plain Drop.
        const bool errors = diags_.ModuleErrors() != 0 || diags_.TotalErrors() != 0;
        FinishOutput(objFile, objName, errors ? OutputEnd::DropAndRemoveOld : OutputEnd::Keep, failed);
    }
}

void AsmEngine::FatalExit() {
    // Counted before the files are closed, so that CloseFiles sees an error and does not keep the
    // object file.
    diags_.CountError();
    CloseFiles();
    throw AsmExit{3};
}

void AsmEngine::OutOfMemory() {
    Console("\n            * * *   A S S E M B L E R   O U T   O F   M E M O R Y   * * *\n");
    char buf[120];
    snprintf(buf, sizeof buf, "\n                    Dynamic memory used: %ld bytes\n",
             static_cast<long>(segs_.Pool().size() * sizeof(Stmt) + exprs_.Pool().size() * sizeof(Expr)));
    Console(buf);
    FatalExit();
}

// Closes nothing itself, so a caller with open outputs calls CloseFiles first.
void AsmEngine::EndProgram(int code) {
    throw AsmExit{code};
}

void AsmEngine::OpenObject(const std::string& prefix, const std::string& name, const char* defExt) {
    objFile = input_.OpenOutput(AsmSourceInput::kWriteBinary, prefix, name, defExt, &objName);
}

void AsmEngine::OpenList(const std::string& prefix, const std::string& name, const char* defExt) {
    listFile = input_.OpenOutput(AsmSourceInput::kWriteText, prefix, name, defExt, &listName);
    // Ownership stays with listFile; the lister just borrows the stream until CloseFiles.
    lister_.SetOutput(listFile.get());
}

// The settings a source may change start from the options.
void AsmEngine::StartFromOptions() {
    // Runs in the constructor and again in Main, since Parse may have changed the options in
    // between.
    listCtl = options_.listCtl;
    lister_.SetPageLength(options_.pageLines);
    symbols_.SetCaseSensitive(options_.caseSensitive);
}

namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A character of __FILE__'s text, escaped when it is no printable one.
std::string Printable(char c) {
    // Without the cast a byte above 127 could be negative: 0xE9 has to become 233 to be written as
    // \xe9.
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 32 && u <= 126) return std::string(1, c);
    switch (u) {
    case 0: return "\\0";
    case 7: return "\\a";
    case 8: return "\\b";
    case 9: return "\\t";
    case 10: return "\\n";
    case 11: return "\\v";
    case 12: return "\\f";
    case 13: return "\\r";
    }
    char buf[8];
    snprintf(buf, sizeof buf, "\\x%02x", u);
    return buf;
}

}  // namespace

void AsmEngine::RegisterPreprocessor() {
    preproc_.RegisterCommands();
    // Takes a function instead of a fixed text, so that __LINE__ and __FILE__ can follow the place
    // being read.
    auto predefined = [&](const char* name, std::function<std::string()> f) { preproc_.DefineProduced(name, std::move(f)); };
    predefined("__LINE__", [this] { return std::to_string(input_.Line()); });
    predefined("__FILE__", [this] {
        std::string t = "\"";
        for (char c : input_.File()) {
            // Tested between characters, so an escape is not cut in half. The text may run
            // slightly over: at 1022 a four-character escape still goes in and gives 1026.
            if (t.size() >= 1023) break;
            if (c == '\\' || c == '"') t += '\\';
            t += Printable(c);
        }
        return t + "\"";
    });
    predefined("__DATE__", [this] {
        char buf[64];
        int m = startTime.tm_mon;
        // The day is padded with a blank, as in "Mar  5 2024".
        snprintf(buf, sizeof buf, "\"%s %2d %04d\"", m >= 0 && m < 12 ? kMonths[m] : "???", startTime.tm_mday,
                 startTime.tm_year + 1900);
        return std::string(buf);
    });
    predefined("__TIME__", [this] {
        char buf[64];
        snprintf(buf, sizeof buf, "\"%02d:%02d:%02d\"", startTime.tm_hour, startTime.tm_min, startTime.tm_sec);
        return std::string(buf);
    });
    predefined("__TID__", [this] { return std::to_string(TargetId()); });
    predefined("__VER__", [] { return std::string("230"); });
    predefined("__NORVIK_SYSTEMS_ASM", [] { return std::string("1"); });
    predefined("__NORVIK_SYSTEMS_ASM__", [] { return std::string("1"); });
}

// The value of a #if or #elif expression: true when it is a number other than 0.
bool AsmEngine::PpConditionValue() {
    Expr* e = NewExpr();
    // Set before the first token is read, as it changes how names are treated, and cleared before
    // the early return so that later lines are not affected.
    ppExpression = true;
    Next();
    SkipBlanks();
    bool ok = ParseExpr(e, 4);  // its names are read by the preprocessor's rules
    ppExpression = false;
    if (!ok) return false;
    exprs_.Solve(e);
    SkipLine();
    // An expression that is not absolute after solving counts as false.
    return e->type == X_ABSOLUTE && e->value != 0;
}

int AsmEngine::Main(int argc, char** argv) {
    AsmCommandLine commandLine(*this, options_);
    if (argc <= 1) {
        PrintBanner();
        commandLine.PrintUsage();
        EndProgram(0);
    }
    commandLine.Parse(argc, argv);
    StartFromOptions();
    if (!std::setlocale(LC_CTYPE, options_.locale.c_str())) {
        Console("\nError when setting multibyte locale\n");
        FatalExit();
    }
    RegisterPreprocessor();
    // Has to follow RegisterPreprocessor, so that these options find the commands and predefined
    // names in place.
    commandLine.RunDeferredOptions();
    // An object file opened by an option is left as it is; otherwise the name comes from the
    // source, "prog" giving "prog.r18".
    if (!objFile) OpenObject("", input_.BaseName() + ".r18", nullptr);
    if (!options_.agent) {
        if (!options_.silent) PrintBanner();
        input_.AddIncludePathsFromEnv();
    }
    // Added after the paths from the environment, in agent mode too.
    input_.AddIncludePrefix("");
    Assemble();
    // Comes before CloseFiles and ExitCode, because both read the error counts.
    if (options_.testBang) diags_.ForgetErrors();
    CloseFiles();
    EndProgram(writeFailed ? 3 : ExitCode());
}

}  // namespace quilla
