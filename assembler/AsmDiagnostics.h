#pragma once
#include <string>
#include <vector>

#include "assembler/AsmConditionals.h"
#include "assembler/AsmOptions.h"
#include "assembler/AsmTypes.h"

class YtConsoleAgent;

namespace quilla {

// The assembler's numbered errors and warnings and its internal errors: counting them for the
// module and the run (with the options' error limit and enabled warnings), laying each one out
// on the console and in the list file, the fatal rule, and the console glue that turns the
// output lines into tool-output messages in agent mode. What it needs of the rest of the
// engine — where reading stands, the statement being read, the open blocks, the outputs and
// the end of the run — it asks of its host.
class AsmDiagnostics {
public:
    // Where the reader stands, for a problem found while a line is read.
    struct Reading {
        std::string file;
        long line = 0;
        std::string text;          // the line as read
        int tokenColumn = 0;       // of the current token; 0 when there is none
        int readingColumn = 1;     // of the next character to read
        int previousTokenEnd = 1;  // just behind the token before the current one
    };

    class Host {
    public:
        virtual Reading ReadingPlace() const = 0;
        // The statement the reader is in (the last one made), or null.
        virtual Stmt* StatementRead() const = 0;
        // The innermost block open (macro recording, repeat, IF), which some messages name.
        virtual AsmConditionals::Block InnermostBlock() const = 0;
        // Whether the diagnostics are kept with their statements for a listing.
        virtual bool KeepsListedDiagnostics() const = 0;
        // Writes to the list file; false when none is open.
        virtual bool WriteListFile(const std::string& text) = 0;
        virtual void WriteConsole(const std::string& text) = 0;
        // The build engine's agent in agent mode, or null.
        virtual YtConsoleAgent* Agent() const = 0;
        // Hands an internal error to the program that runs the engine one line at a time; false
        // when the engine runs on its own and reports it itself.
        virtual bool HandOverInternalError(const char* function, const char* diagnostic, long p0, long p1) = 0;
        // Ends the run as a fatal error does: exit code 3, no object kept.
        [[noreturn]] virtual void EndFatally() = 0;

    protected:
        ~Host() = default;
    };

    AsmDiagnostics(Host& host, const AsmOptions& options) : host_(host), options_(options) {}
    AsmDiagnostics(const AsmDiagnostics&) = delete;
    AsmDiagnostics& operator=(const AsmDiagnostics&) = delete;

    // ---- Reporting ----
    // A problem where reading stands; `name` is the message's name argument.
    void Error(int number, const std::string& name = std::string());
    void Warning(int number);  // the name argument stays as it was set
    void Warning(int number, const std::string& name);
    // A problem of a statement read earlier, at its label (1), operator (2) or operand (3) column.
    void StatementError(Stmt* s, int number, int column, const std::string& name = std::string());
    void StatementWarning(Stmt* s, int number, int column, const std::string& name = std::string());
    [[noreturn]] void InternalError(const char* function, const char* diagnostic, long p0 = 0, long p1 = 0);
    // The %d and the quoted name of the next message.
    void SetNumberArgument(long value) { numberArg_ = value; }
    void SetNameArgument(const std::string& name) { nameArg_ = name; }

    // ---- Console and list file ----
    // Text for standard output; in agent mode its lines become tool-output messages.
    void Console(const std::string& text);
    void ConsoleMarker(int marker);  // a marker byte that classifies the line it starts
    // Lines for the list file, kept with the statement being read.
    void ListAttach(const std::string& text);

    // ---- Counts ----
    long ModuleErrors() const { return moduleErrors_; }
    long ModuleWarnings() const { return moduleWarnings_; }
    long TotalErrors() const { return totalErrors_; }
    long TotalWarnings() const { return totalWarnings_; }
    void CountError() { ++moduleErrors_; }  // an error reported elsewhere (a fatal end)
    void ForgetErrors() { moduleErrors_ = totalErrors_ = 0; }  // errors that do not fail the run
    // A module is read: its counts start at 0, and diagnostics before its first statement are
    // held for that statement.
    void StartModule();
    void EndModule();    // its counts join the run's
    void CloseModule();  // read, written and listed: a diagnostic now has no statement
    // The lines held for the module's first statement go to `s`.
    void GiveHeldLines(Stmt* s) {
        if (!heldLines_.empty()) {
            s->AddExtras().diag = std::move(heldLines_);
            heldLines_.clear();
        }
    }
    // The lines of a module that has no statement to take them.
    const std::vector<std::string>& HeldLines() const { return heldLines_; }

private:
    // One problem's report as it is built: its place, the statement it marks, and its texts.
    struct Problem {
        std::string file, src;
        long line = 0;
        int col = 1;
        Stmt* target = nullptr;
        std::string message, head, caret, callSite;
    };
    void Report(Stmt* record, int number, bool warning, int column);
    Problem Place(const Stmt* record, const char* text, int column) const;
    void ToList(const Problem& p, bool fatal);
    void ToConsole(const Problem& p, bool fatal);
    std::string Expand(const char* text, bool& fatal) const;
    void Attach(Stmt* s, const std::string& text);
    void AgentLine(const std::string& line);

    Host& host_;
    const AsmOptions& options_;
    long moduleErrors_ = 0, moduleWarnings_ = 0, totalErrors_ = 0, totalWarnings_ = 0;
    std::string nameArg_;
    long numberArg_ = 0;
    std::string lastPlace_;  // of the last diagnostic on the console
    std::string agentLine_;  // the console line being put together in agent mode
    int agentColumn_ = 0;    // of the last column line in agent mode
    std::vector<std::string> heldLines_;
    bool moduleOpen_ = false;  // a module is being read, written or listed
};

}  // namespace quilla
