#pragma once
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/parser/frontend/FePpToken.h"
#include "core/compiler_core/src/parser/frontend/FeSourceFiles.h"

namespace fe {

// A macro definition. Parameters in the body are kPpParameter tokens holding the index.
struct Macro {
    std::uint32_t name = 0;
    bool functionLike = false;
    bool disabled = false;     // its expansion is being read
    std::uint8_t builtin = 0;  // 0 none, else one of the Builtin values of the preprocessor
    std::vector<std::uint32_t> parameters;
    std::vector<PpToken> body;
    MacroRecord* record = nullptr;
};

// Hands the tokens of a pragma to a handler of the registry.
class PpTokenReader : public PragmaTokenReader {
public:
    PpTokenReader(const std::vector<PpToken>& tokens, std::size_t first) : tokens_(tokens), next_(first) {}
    Token Next() override;
    Token Peek() override;

private:
    const std::vector<PpToken>& tokens_;
    std::size_t next_;
};

// The C90 preprocessor of the front end: reads the primary file and its includes (phases 1
// to 4 of translation), executes directives and replaces macros, and hands out the resulting
// tokens one by one (Next) or writes them as text (Write). Diagnostics go to the sink with
// the front end's message numbers. Recursion, include depth and expansion size are bounded,
// so any input ends.
class Preprocessor {
public:
    // The configuration is read while the unit is read (not copied) and must outlive this.
    Preprocessor(const Configuration& configuration, DiagnosticSink& diagnostics,
                 FileSystem* files = nullptr);
    ~Preprocessor();
    Preprocessor(const Preprocessor&) = delete;
    Preprocessor& operator=(const Preprocessor&) = delete;

    // The clock of __DATE__ and __TIME__ (default: the time of construction).
    void SetTime(std::time_t time);
    // The unit from a file; false (after the diagnostic) when it cannot be read.
    bool StartFile(const std::string& path);
    // The unit from memory, named `name` in positions and __FILE__.
    void StartBuffer(const std::string& name, std::string_view text);
    // Extra predefined macros, before Start*: object-like, or function-like from pieces.
    void Predefine(std::string_view name, std::string_view value);
    void PredefineFunction(std::string_view name, const std::vector<std::string>& parameters,
                           const std::vector<MacroBodyPiece>& body);

    // Built-in text read before the primary file (after a --preinclude file), before Start*:
    // whole, or character by character from `reader` (-1 at its end, then `end` runs), which
    // is asked for a line's characters only when the line before was numbered.
    void AddPreInclude(std::string name, std::string text);
    void AddPreIncludeReader(std::string name, std::function<int()> reader, std::function<void()> end);

    // The next token of the unit after macro replacement; kPpEof at its end.
    PpToken Next();
    // Writes the rest of the unit as text: tokens of one source line on one output line,
    // blanks where the source had white space or where tokens would otherwise join, kept
    // pragmas on lines of their own, "#line" directives and the comments of text lines
    // when asked.
    void Write(std::ostream& out, bool lineDirectives, bool keepComments = false);

    // Called for every pragma kept for the parser, when its directive is read.
    void SetPragmaListener(std::function<void(const PragmaRecord&)> listener);
    // Called with '1' when an include file is entered and '2' when it is left.
    void SetIncludeListener(std::function<void(char)> listener) { includeListener_ = std::move(listener); }
    // Called after every logical line read (the raw-listing hook reads LastLine then).
    void SetLineListener(std::function<void()> listener) { lineListener_ = std::move(listener); }

    const SourceFiles& Sources() const { return sources_; }
    const std::deque<MacroRecord>& MacroRecords() const { return macroRecords_; }
    const std::vector<PragmaRecord>& Pragmas() const { return pragmas_; }
    // The pragmas the parser acts on where they stand (handled ones and those for the next
    // declaration), in reading order with their tokens, until the parser takes them.
    struct QueuedPragma {
        PragmaRecord record;
        const PragmaRegistration* registration = nullptr;
        std::vector<PpToken> tokens;   // after the pragma's name
    };
    // Takes the oldest queued pragma read before `before` (any one when `before` is no
    // position); false when there is none.
    bool TakePragmaBefore(Position before, QueuedPragma& pragma);
    const CurrentLine& LastLine() const { return lastLine_; }
    bool Stopped() const { return stopped_; }
    std::string_view IdentifierName(std::uint32_t id) const { return identifiers_[id].name; }

private:
    struct Conditional {
        Position position;     // of the #if, #ifdef or #ifndef
        bool taken = false;    // some group of this conditional was included
        bool sawElse = false;
        bool outerSkipping = false;  // the whole conditional lies in a skipped group
        bool active = false;   // the current group is included
    };
    struct IncludeLevel {
        const SourceFiles::Buffer* buffer = nullptr;
        FileRecord* record = nullptr;      // the real file
        FileRecord* lineRecord = nullptr;  // the record lines go to (a #line record or the file)
        std::string folder;                // for quoted includes
        const char* cursor = nullptr;
        std::uint32_t nextLine = 1;
        bool included = false;             // entered by #include
        bool unnumbered = false;           // lines get no sequence numbers
        std::function<int()> reader;       // built-in text read character by character
        std::function<void()> readerEnd;
        bool readerDone = false;
        std::vector<Conditional> conditionals;
    };
    // One logical line: its text (splices removed, trigraphs replaced) and where it came from.
    struct Line {
        const char* text = nullptr;
        std::uint32_t length = 0;
        std::uint32_t sequence = 0;
        std::vector<LineModification> modifications;
    };
    struct Context {
        const PpToken* cursor = nullptr;
        const PpToken* end = nullptr;
        Macro* macro = nullptr;           // re-enabled when the context is left
        std::vector<PpToken> tokens;      // owned tokens (empty when pointing into a body)
    };

    // Source reading and lexing.
    bool PhysicalLine(IncludeLevel& level, const char*& begin, const char*& end);
    bool ReadLine(Line& line);
    bool LexLine(std::vector<PpToken>& out);
    const char* LexToken(const char* p, PpToken& token, bool report);
    Position PositionAt(const Line& line, const char* p) const;
    void Report(FeMessage message, Position position, std::string_view s1 = {}, std::string_view s2 = {},
                Position position2 = {});

    // Files and directives.
    bool Enter(const SourceFiles::Buffer* buffer, std::string name, std::string fullName, std::string folder);
    void EnterPrimary(const SourceFiles::Buffer* buffer, const std::string& name, std::string folder);
    void Leave();
    PpToken LexFromFile();
    bool Skipping() const;
    void Directive();
    void DoInclude();
    void DoDefine();
    void DoUndef();
    void DoIf(int kind);
    void DoElif();
    void DoElse();
    void DoEndif();
    void DoLine();
    void DoError();
    void DoPragma();
    void ExpectEndOfDirective(const char* directive);
    std::string FindInclude(const std::string& name, bool quoted, std::string& folder);
    bool EvaluateCondition();

    // Macro replacement.
    PpToken NextRaw();
    bool EnterMacro(Macro* macro, const PpToken& nameToken);
    bool CollectArguments(Macro* macro, const PpToken& nameToken, std::vector<PpToken>& storage,
                          std::vector<std::pair<std::uint32_t, std::uint32_t>>& arguments);
    void ExpandArgument(const PpToken* begin, const PpToken* end, std::vector<PpToken>& out);
    void Substitute(Macro* macro, const std::vector<PpToken>& storage,
                    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& arguments,
                    std::vector<PpToken>& out);
    bool Paste(const PpToken& left, const PpToken& right, PpToken& result);
    PpToken Stringize(const PpToken* begin, const PpToken* end, Position position);
    PpToken BuiltinToken(const Macro* macro, const PpToken& nameToken);
    void PushContext(std::vector<PpToken>&& tokens, Macro* macro);
    void PushSingle(const PpToken& token);
    void PopContext();
    std::vector<PpToken> TakeVector();
    bool SameDefinition(const Macro& a, const Macro& b) const;
    std::string DefinitionText(const Macro& macro) const;
    Macro* NewMacro();
    PpToken MakeToken(std::uint8_t kind, std::string_view text, Position position);

    const Configuration& config_;   // the caller's: pragmas may switch dialects while reading
    DiagnosticSink& diagnostics_;
    std::unique_ptr<FileSystem> ownFiles_;
    FileSystem& files_;
    SourceFiles sources_;
    TextArena arena_;
    IdentifierTable identifiers_;
    std::uint32_t definedId_ = 0;
    std::deque<Macro> macros_;
    std::deque<MacroRecord> macroRecords_;
    std::vector<PragmaRecord> pragmas_;
    std::deque<QueuedPragma> queuedPragmas_;
    std::function<void(const PragmaRecord&)> pragmaListener_;
    std::function<void(char)> includeListener_;
    std::function<void()> lineListener_;
    std::set<std::uint32_t> onceFiles_;
    std::map<std::string, std::string> includeAliases_;
    std::vector<IncludeLevel> includes_;
    std::vector<Context> contexts_;
    std::vector<std::vector<PpToken>> spareVectors_;
    std::vector<PpToken> lineTokens_;    // the current source line
    std::size_t lineCursor_ = 0;
    Line line_;                          // the logical line being lexed
    CurrentLine lastLine_;
    std::vector<LineModification> lastModifications_;
    bool inDirective_ = false;
    bool lookingForParen_ = false;   // directives wait until the search for "(" is over
    bool pendingDirective_ = false;
    bool preventExpansion_ = false;
    bool lineStartPending_ = false;
    bool spacePending_ = false;
    bool keepComments_ = false;
    struct PreInclude {
        std::string name;
        std::function<int()> reader;
        std::function<void()> end;
    };
    std::vector<PreInclude> preIncludes_;
    std::string predefined_;             // definitions read before the command line's
    bool stopped_ = false;
    std::uint32_t expansionDepth_ = 0;
    Position expansionPoint_;            // the outermost macro call being replaced
    std::uint64_t expandedTokens_ = 0;
    bool reportedExpansionLimit_ = false;
    std::time_t time_;
};

}  // namespace fe
