#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assembler/AsmSourceStack.h"
#include "assembler/AsmTypes.h"

namespace quilla {

struct Macro {
    std::string name;
    std::vector<std::string> lines;  // body lines, formals recorded as \1..\9, \A..\Z
    std::string file;
    bool operatorMode = false;
};

class AsmMacroProcessor;

// One expansion of a macro: its body lines with the actuals put in, read as a line source
// above the files. It keeps the symbols LOCAL (and _args) made for the expansion, and the
// symbols of the same names they hid, to be restored when it ends.
class MacroExpansion final : public LineSource {
public:
    MacroExpansion(AsmMacroProcessor& processor, const Macro& macro) : processor_(processor), macro_(&macro) {
        origin = O_MACRO;
        isMacro = true;
    }
    bool NextLine(std::string& line) override;
    const Macro& Definition() const { return *macro_; }
    const std::vector<std::string>& Actuals() const { return actuals_; }
    std::vector<std::string>& ActualsToFill() { return actuals_; }
    // Starts the expansion afresh as one of `macro`, as a new one would be: every member is set
    // back (a member added here must be set back there too); the actuals keep their buffers for
    // the ones the call scans in.
    void Restart(const Macro& macro);

    // _args, the local every expansion has, apart from the LOCAL ones: most calls make no other,
    // and then need no lists. Its entry is the first local removed and the symbol it hid the
    // first one restored.
    Name* argsName = nullptr;
    Entry* argsEntry = nullptr;
    std::unique_ptr<Entry> argsHidden;
    std::vector<std::pair<Name*, std::unique_ptr<Entry>>> shadowed;
    std::vector<std::pair<Name*, Entry*>> locals;

private:
    AsmMacroProcessor& processor_;
    const Macro* macro_;
    std::vector<std::string> actuals_;
    size_t next_ = 0;
};

// A repeat block (REPT, REPTI, REPTC): its body played `count` times, the formal replaced by
// the iteration's actual where there is one.
class RepeatExpansion final : public LineSource {
public:
    RepeatExpansion() { origin = O_REPEAT; }
    bool NextLine(std::string& line) override;

    std::vector<std::string> body;
    std::vector<std::string> actuals;
    std::string formal;
    long count = 0;

private:
    long iteration_ = 0;
    size_t next_ = 0;
};

// The macro processor: the macros defined, the expansions under way, the value stack and unique
// counter of the macro operators, and the reading of bodies and actuals. The directives that
// define, call and end macros run it; the symbols an expansion makes are the engine's.
class AsmMacroProcessor {
public:
    class Host {
    public:
        // A problem at the current line; `limit`, when not negative, is the message's number.
        virtual void MacroError(int number, const std::string& name, long limit) = 0;
        [[noreturn]] virtual void MacroInternalError(const char* function, const char* diagnostic) = 0;
        // The state of the conditional block the expansion reads in (the operators \T and \F
        // test whether it is assembled).
        virtual int MacroCondState() const = 0;

    protected:
        ~Host() = default;
    };

    static constexpr int kMaxDepth = 100;
    static constexpr size_t kMaxActuals = 35;
    static constexpr size_t kMaxStack = 100;

    explicit AsmMacroProcessor(Host& host) : host_(host) {}

    // A macro from its recorded lines. Definitions live as long as the engine.
    Macro& Define(std::string name, std::vector<std::string> lines, bool operatorMode, std::string file);
    // A body line with each formal name (outside quotes) replaced by its marker: \1..\9,
    // \A..\Z, and \[ for the 36th.
    static std::string MarkFormals(const std::string& line, const std::vector<std::string>& formals,
                                   bool caseInsensitive);

    // The actuals of a call, read from `start` of the line to its end or comment: separated by
    // commas, blanks around them dropped, quotes kept; the quote pair of the options groups an
    // actual and is dropped.
    std::vector<std::string> ScanActuals(const std::string& line, size_t start, char quoteOpen, char quoteClose) {
        std::vector<std::string> actuals;
        ScanActualsInto(line, start, quoteOpen, quoteClose, actuals);
        return actuals;
    }
    // The same into `actuals`, whose strings keep their buffers.
    void ScanActualsInto(const std::string& line, size_t start, char quoteOpen, char quoteClose,
                         std::vector<std::string>& actuals);
    // A new expansion of `macro` with the actuals from `start` of the line; the depth limit is
    // reported here (the expansion goes ahead). An ended expansion given back is used again.
    std::unique_ptr<MacroExpansion> Call(const Macro& macro, const std::string& line, size_t start, char quoteOpen,
                                         char quoteClose);
    // An expansion that has ended, its symbols restored, to be used again by a later call.
    void GiveBack(std::unique_ptr<LineSource> ended);
    void Entered() { ++depth_; }
    void Left() { --depth_; }
    int Depth() const { return depth_; }

    // How a line of a body being recorded stands to the body's end: `depth` counts the nested
    // blocks of the same kind.
    enum class BodyLine { Inside, End, WrongEnd, ProgramEnd };
    static BodyLine ClassifyBodyLine(const std::string& line, bool macro, int& depth);

    // A module starts with an empty operator stack and unique counter.
    void StartModule() {
        stack_.clear();
        unique_ = 0;
    }

    // One body line of an expansion with its actuals (and operators) put in.
    std::string ExpandLine(const Macro& macro, const std::vector<std::string>& actuals, const std::string& body) {
        std::string out;
        ExpandLineInto(macro, actuals, body, out);
        return out;
    }
    // The same into `out`, whose buffer is kept (a line of every expansion is made this way).
    void ExpandLineInto(const Macro& macro, const std::vector<std::string>& actuals, const std::string& body,
                        std::string& out);

private:
    std::string Operator(const std::vector<std::string>& actuals, const std::string& body, size_t& i, char d, bool& on);

    Host& host_;
    std::vector<std::unique_ptr<MacroExpansion>> ended_;  // at most one per level of nesting
    std::deque<Macro> macros_;
    int depth_ = 0;
    std::vector<int32_t> stack_;
    long unique_ = 0;
};

}  // namespace quilla
