#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "assembler/AsmAcfi.h"
#include "assembler/AsmConditionals.h"
#include "assembler/AsmDiagnostics.h"
#include "assembler/AsmExprSolver.h"
#include "assembler/AsmLister.h"
#include "assembler/AsmMacroProcessor.h"
#include "assembler/AsmNameIndex.h"
#include "assembler/AsmObjectWriter.h"
#include "assembler/AsmOptions.h"
#include "assembler/AsmPool.h"
#include "assembler/AsmPreprocessor.h"
#include "assembler/AsmScanner.h"
#include "assembler/AsmSegments.h"
#include "assembler/AsmStatementReader.h"
#include "assembler/AsmSourceInput.h"
#include "assembler/AsmSourceStack.h"
#include "assembler/AsmSymbolTable.h"
#include "assembler/AsmTypes.h"
#include "assembler/IoHooks.h"
#include "assembler/Sam8Encoder.h"
#include "assembler/Sam8FormMatcher.h"
#include "assembler/Sam8OperandParser.h"
#include "assembler/Sam8Table.h"

// The assembler engine: one run of quilla, the passes over its modules, and the parts they
// use — the diagnostics, the source input, the scanner, the preprocessor, the statement reader,
// the macro processor, the symbol table, the expression solver, the segment parts with their
// statements, the object writer and the lister, each a class of its own that the engine holds
// and serves as host (the glue of each is beside its part below); the target's operand parser
// and encoder as well. The engine's member functions are defined by subject in the AsmXxx.cpp
// files (driver, passes, statements, directives and the macro directives) and Sam8Target.cpp
// (the target's vocabulary and instruction forms).

namespace quilla {

// Number of rows of the directive table (directives and conditional keywords).
size_t DirectiveTableSize();
// Whether a word, in any case, names a directive or conditional keyword of a full run.
bool IsDirectiveWord(const std::string& text);

class AsmEngine final : private AsmExprSolver::Host,
                        private AsmAcfi::Host,
                  private AsmObjectWriter::Host,
                  private AsmLister::Host,
                  private AsmSegments::Host,
                  private Sam8Encoder::Host,
                  private AsmScanner::Host,
                  private AsmPreprocessor::Host,
                  private AsmStatementReader::Host,
                  private AsmMacroProcessor::Host,
                  private AsmDiagnostics::Host,
                  private Sam8OperandParser::Host,
                  private Sam8FormMatcher::Host,
                  private AsmSourceInput::Host {
public:
    explicit AsmEngine(const AsmOptions& options = AsmOptions());
    ~AsmEngine();

    const AsmOptions& Options() const { return options_; }

    // ---- Driver (AsmDriver.cpp) ----
    // Reads the command line into the options and runs; never returns normally: ends through AsmExit.
    int Main(int argc, char** argv);
    void StartFromOptions();
    void OpenObject(const std::string& prefix, const std::string& name, const char* defExt);
    void OpenList(const std::string& prefix, const std::string& name, const char* defExt);
    const std::string& BaseName() const { return input_.BaseName(); }
    void PrintBanner();
    [[noreturn]] void FatalExit();
    [[noreturn]] void OutOfMemory();
    [[noreturn]] void EndProgram(int code);
    void CloseFiles();
    void FinishOutput(std::unique_ptr<OutputStream>& stream, const std::string& name, OutputEnd end, bool abandon);
    int ExitCode() const;

    // ---- Diagnostics (AsmDiagnostics) ----
    AsmDiagnostics& Diagnostics() { return diags_; }
    void UserError(int number, const std::string& name = std::string()) { diags_.Error(number, name); }
    void UserWarning(int number) { diags_.Warning(number); }
    void StmtError(Stmt* s, int number, int column, const std::string& name = std::string()) {
        diags_.StatementError(s, number, column, name);
    }
    void StmtWarning(Stmt* s, int number, int column, const std::string& name = std::string()) {
        diags_.StatementWarning(s, number, column, name);
    }
    [[noreturn]] void InternalError(const char* function, const char* diagnostic, long p0 = 0, long p1 = 0) {
        diags_.InternalError(function, diagnostic, p0, p1);
    }
    void Console(const std::string& text) { diags_.Console(text); }  // standard output (agent mode: line glue)
    void ConsoleMarker(int marker) { diags_.ConsoleMarker(marker); }
    void ListAttach(const std::string& text) { diags_.ListAttach(text); }

    // ---- Source input (AsmSourceInput) ----
    AsmSourceInput& Input() { return input_; }
    void OpenSource(const std::string* name);  // and the module's name from it
    bool NextSourceLine() { return input_.NextLine(); }  // gives the scanner the next line to assemble
    void PushText(const std::string& text, bool leadingBlank, bool trailingNewline) {
        input_.PushText(text, leadingBlank, trailingNewline);
    }
    void PushSource(std::unique_ptr<LineSource> src) { input_.Push(std::move(src)); }
    AsmSourceStack& Inputs() { return input_.Stack(); }

    // ---- Scanner (AsmScanner) ----
    AsmScanner& Scanner() { return scanner_; }
    const Token& Tok() const { return scanner_.Tok(); }
    void Next() { scanner_.Next(); }
    void ScanRaw() { scanner_.ScanRaw(); }
    void SkipBlanks() { scanner_.SkipBlanks(); }
    void SkipLine() { scanner_.SkipLine(); }
    bool AtEnd() const { return scanner_.AtEnd(); }
    size_t SavePos() const { return scanner_.SavePos(); }
    void RestorePos(size_t pos, const Token& t) { scanner_.RestorePos(pos, t); }
    int Peek() const { return scanner_.Peek(); }

    // ---- Preprocessor (AsmPreproc.cpp) ----
    // The commands and the predefined names.
    void RegisterPreprocessor();
    void DefineName(const std::string& name, const std::string& value) { preproc_.Define(name, value); }
    bool UndefineName(const std::string& name) { return preproc_.Undefine(name); }

    // ---- Symbols (AsmSymbols.cpp) ----
    AsmSymbolTable& Symbols() { return symbols_; }
    Name* FindName(std::string_view text) const { return symbols_.Find(text); }
    Name* NameSlot(const std::string& key) { return symbols_.Slot(key); }
    static constexpr int kLookupModes = AsmSymbolTable::kLookupModes;
    // The lookup of the current token's text keeps its answers until the next token. A name
    // the token wrote between back quotes is only ever a user symbol, never a keyword.
    Entry* Lookup(const std::string& text, int mode, bool* exists = nullptr) {
        const bool current = &text == &scanner_.Tok().text;
        if (current && scanner_.Tok().quotedName) return QuotedSymbolEntry(text, exists);
        return symbols_.Lookup(text, mode, exists, current ? scanner_.Serial() + 1 : 0);
    }
    Entry* QuotedSymbolEntry(const std::string& text, bool* exists) const {
        Name* n = FindName(symbols_.Key(text));
        if (exists) *exists = n != nullptr;
        if (n)
            for (const auto& e : n->entries)
                if (e->kind == K_SYMBOL) return e.get();
        return nullptr;
    }
    Entry* LookupByMode(Name* exact, Name* upper, int mode) const { return symbols_.ChooseByMode(exact, upper, mode); }
    Entry* Register(const std::string& name, int kind);  // a keyword; a second one of a kind is an internal error
    Label* UserSymbol(const std::string& text, bool create, bool reference);
    Label* NewLabel(Name* name);
    Label* NewSymbol(Name* slot);  // a user symbol of a name that has none
    void DeleteUserSymbol(Label* l);
    void NoteEntriesChanged() { symbols_.NoteEntriesChanged(); }  // after adding or removing a name's entry
    std::string SymbolKey(const std::string& text) const { return symbols_.Key(text); }
    void RegisterDirectives();

    // ---- Expressions (AsmExprSolver; reading them in AsmExprLexer.cpp) ----
    AsmExprSolver& Exprs() { return exprs_; }
    Expr* NewExpr() { return exprs_.NewExpr(segs_.Current()); }  // an expression read at the current location
    // An expression read and solved; `mode` is the lookup mode of the names in it.
    bool ReadExpression(Expr*& out, int mode = 4);
    int32_t AbsoluteOperand(bool& ok);
    Label* LocationLabel();

    // ---- Operands and expressions (Sam8OperandParser; AsmExprLexer.cpp) ----
    // The operands of an instruction; a line whose operands do not read is reported.
    bool ParseOperands(Stmt* s);
    // The generated grammar (AsmExprGrammar.y) through AsmExprLexer, names looked up in `mode`.
    bool ParseExpr(Expr* e, int mode);
    int OperatorOf(const Token& t, int* cls) const;

    // ---- Target (Sam8Target.cpp; the encoder Sam8Encoder) ----
    void TargetSetup();
    const Form* FindForm(const Mnemonic* m, Stmt* s, int pass);
    void InstructionStatement(const Mnemonic* m);
    Sam8Encoder& Encoder() { return encoder_; }
    // The statement's bytes and linker records, through the object writer's record calls.
    void EncodeInstruction(Stmt* s) override { encoder_.Encode(s); }
    void SizeStatement(Stmt* s);
    void VerifySfrUsage(Stmt* s, int pass);
    int TargetId() const;

    // ---- Statements and segments (AsmSegments; the statement's place in AsmStatements.cpp) ----
    AsmSegments& Segments() { return segs_; }
    // A statement of the line being read, in the current segment part; it becomes the current one.
    Stmt* NewStatement();
    void SetKind(Stmt* s, int kind) {
        if (s) s->kind = kind;
    }

    // ---- Passes (AsmPasses.cpp) ----
    void Assemble();
    void Pass1();
    void ReadStatement();
    // The steps of the routines that run for every line or token are inlined into them.
    [[gnu::always_inline]] inline bool ReadOtherLine(Stmt* s);
    [[gnu::always_inline]] inline void RunOperation(Stmt* s, Entry* e, Label* label);
    void Resolve();
    bool ModuleEmpty() const;
    void ModuleStart();
    void RecycleModuleRecords();
    void DeclareLocalSymbols();

    // ---- Directives (AsmDirectives.cpp, AsmSymbolDirectives.cpp) ----
    bool CheckStatementEnd();
    // Macro definitions, repeats and IF blocks open at the current statement.
    void PushBlock(int kind);
    void PopBlock(int kind);
    void SkipConditionalLine();

    // ---- Macros and repeats (AsmMacro.cpp) ----
    AsmMacroProcessor& Macros() { return macros_; }
    void CallMacro(const Macro* m);
    bool RecordBlock(std::vector<std::string>& body, bool macro);

    // ---- Object output (AsmObjectWriter) ----
    void WriteModule();  // the module's records to the object file
    AsmObjectWriter& Object() { return object_; }

    // ---- Listing (AsmLister) ----
    AsmLister& Lister() { return lister_; }
    void ListHeader();      // the module's header block
    void ListStatistics();  // the module's cross-reference when asked for, and its statistics block

    // ---- One line at a time, for the compiler's built-in assembler (AsmLineMode.cpp) ----
    // In line mode the engine assembles single lines into one segment part at a location the
    // caller gives; the names a line uses without defining them are the caller's, and only the
    // data and storage directives exist. A line's diagnostics go to the result, not to the
    // console.
    struct LineName {
        enum Kind { Absolute, Relocatable, External } kind = Absolute;
        int32_t value = 0;  // the value, or the offset in the part
        int part = 0;       // the caller's segment part of a relocatable name
        int external = 0;   // the number of an external name
    };
    struct LineHooks {
        std::function<bool(const std::string& name, LineName& found)> lookup;
        // The caller's segment part of a segment name the line uses (SFB, SFE, SIZEOF).
        std::function<bool(const std::string& name, int& part)> segment;
        std::function<void(const char* function, const char* diagnostic, long p0, long p1)> internalError;  // must not return
    };
    struct LineResult {
        uint32_t size = 0;                  // the bytes the line places
        std::vector<uint8_t> records;       // its object records
        std::optional<std::string> error;   // the first "Error[" line of its diagnostics
    };
    struct LineSettings {
        int tidAddition = 0;               // added to the value of the symbol TID
        bool variableLengthIndex = false;  // the index values of the records in variable length
    };
    void StartLineMode(LineHooks hooks, LineSettings settings);
    void StartLineMode(LineHooks hooks) { StartLineMode(std::move(hooks), LineSettings()); }
    bool InLineMode() const { return lineMode_; }
    // The engine's segment of a segment name in a line, or -1 when the caller has none.
    int LineSegment(const std::string& name);
    // A line that names nothing of the caller's and places only bytes known now gives the same
    // result at every location and in every part: the engine keeps that result by the line's
    // text and answers it again without reading the line (a compiler repeats a few thousand
    // such lines over and over). The result stays valid until the next line is assembled.
    const LineResult& AssembleLine(const std::string& text, int part, uint32_t location, const std::string& file,
                                   int lineNo);
    // A name the engine itself defines, or a directive of a full run: the compiler's lines are
    // read again by a full run, which takes a directive's name in the label field as the directive.
    bool KnowsName(const std::string& text) const;

    // ---- What directive handlers, the macro processor and tests read and change ----
    // The engine's state is private; these name each thing a handler may see or do.
    IoHooks& Io() { return io; }
    AsmAcfi& Cfi() { return *acfi; }
    Stmt* CurStmt() const { return curStmt; }
    void SetCurStmt(Stmt* s) { curStmt = s; }
    const std::string& CurLine() const { return scanner_.Line(); }
    const std::string& CurFile() const { return input_.File(); }
    // Places the reader on a line as if it had been read (for tests of what follows reading).
    void SetCurrentLine(const std::string& file, int lineNo, const std::string& text, int origin);
    void SetNumberArgument(long value) { diags_.SetNumberArgument(value); }  // the %d of the next message
    void SetNameArgument(const std::string& name) { diags_.SetNameArgument(name); }  // the %s of the next message
    bool PpExpression() const { return ppExpression; }  // reading a #if expression
    uint32_t ListControl() const { return listCtl; }
    void SetListControl(uint32_t bits, bool on) { listCtl = on ? listCtl | bits : listCtl & ~bits; }
    bool Listing() const { return listFile != nullptr; }
    void SetRadix(int value) { scanner_.SetRadix(value); }

    // Modules.
    bool InModule() const { return inModule; }
    void OpenModule() { inModule = true, moduleEnded = false; }
    void NameModule(const std::string& name) { moduleName = name; }
    void SetModuleAttributes(Expr* e) { moduleAttr = e; }
    void CountModule(bool program) { ++moduleCount, programModule = program; }
    void SetEntry(Expr* e) { entryExpr = e; }
    void CloseModule(bool programEnd);
    int ModuleCount() const { return moduleCount; }

    // Symbols a directive keeps or drops.
    void ForgetModuleLabel(Label* l);
    void KeepPastModule(Label* l);  // a DEFINE: the symbol lives on in later modules
    void AddRuntimeModel(const std::string& key, const std::string& value) { rtmodel.push_back({key, value}); }
    const std::vector<std::string>& RegisterPrefixes() const { return registerPrefixes; }
    bool ConstMode() const { return constFlag; }
    void SetConstMode() { constFlag = true; }
    Stmt* CurrentFunction() const { return curFunction; }
    void SetCurrentFunction(Stmt* s) { curFunction = s; }

    // Conditional blocks.
    AsmConditionals& Conditionals() { return conds_; }

    // Macros.
    void LeaveMacro();  // the innermost expansion's sources are gone

private:
    IoHooks io;
    std::unique_ptr<AsmAcfi> acfi;

    // What the source may change of the options' settings.
    uint32_t listCtl = LC_INITIAL;

    // Files.
    std::unique_ptr<OutputStream> objFile;
    std::unique_ptr<OutputStream> listFile;
    std::string objName, listName;

    // Counters.
    int moduleCount = 0, outputModules = 0, modulesRead = 0;

    // Current line.
    Stmt* curStmt = nullptr;
    bool ppExpression = false;  // reading a #if expression: "defined", unknown names are 0

    // Symbols.
    std::vector<Label*> moduleLabels;  // user symbols of the current module, in order
    std::vector<Label*> lastingLabels;  // user symbols that outlive their module (DEFINE, the target's)
    std::vector<std::pair<std::string, std::string>> rtmodel;
    std::vector<std::string> registerPrefixes;

    // Module.
    bool inModule = false, moduleEnded = false, programEnded = false, endSeen = false;
    bool programModule = true;
    std::string moduleName;
    Expr* moduleAttr = nullptr;
    Expr* entryExpr = nullptr;
    bool constFlag = false;
    Stmt* curFunction = nullptr;

    // Conditional assembly and blocks.
    AsmConditionals conds_;


    // ---- The engine's own state ----
    bool lineMode_ = false;
    LineHooks lineHooks_;
    LineSettings lineSettings_;
    void ResolveLineName(Label* l);
    int LinePart(int part);
    // The results of lines kept by their texts, and whether the line being read asked the
    // caller for a name or a segment.
    std::unordered_map<std::string, LineResult> knownLines_;
    LineResult lineResult_;  // the result of the line read last
    bool lineAskedCaller_ = false;
    bool KeepsLine(const std::string& text, const LineResult& result) const;
    // Files.
    bool writeFailed = false;   // an output could not be written: the run fails

    // Time of the assembly.
    struct tm startTime {};

    // Symbols.
    const std::vector<Name*>& SortedNames() { return symbols_.Sorted(); }
    AsmPool<Label> labelPool;
    bool recycleLabels_ = true;
    int locationLabels = 0;
    uint32_t sfrAttrUnion = 0;

    // Module.
    uint16_t lastChecksum = 0;
    long moduleBytes = 0;

    // Macros.
    AsmOptions options_;
    AsmSymbolTable symbols_;
    AsmExprSolver exprs_{*this};
    int SegmentReloc(int seg) const override { return segs_.Part(seg).reloc; }
    const std::tm& AssemblyTime() const override { return startTime; }
    void ReportDateArgument() override { UserError(48, "1-6"); }
    void ReportDivisionByZero() override { UserWarning(14); }
    [[noreturn]] void ReportInternalError(const char* function, const char* diagnostic, long p0, long p1) override {
        InternalError(function, diagnostic, p0, p1);
    }
    AsmSegments segs_{*this, exprs_};
    void SegmentError(Stmt* s, int number, int column, const std::string& name) override {
        StmtError(s, number, column, name);
    }
    [[noreturn]] void LocationOverflow(Stmt* s, uint32_t limit) override;
    [[noreturn]] void TooManyStatements() override { OutOfMemory(); }
    AsmObjectWriter object_{*this, exprs_};
    AsmLister lister_{*this, exprs_};
    Sam8Encoder encoder_{*this, exprs_, object_};
    const Segment& SegmentPart(int seg) const override { return segs_.Part(seg); }
    void EncoderWarning(Stmt* s, int number) override { StmtWarning(s, number, 3); }
    void EnterStatement(Stmt* s) override { curStmt = s; }
    void StatementError(Stmt* s, int number, const std::string& name) override { StmtError(s, number, 3, name); }
    void StatementWarning(Stmt* s, int number, long argument) override {
        diags_.SetNumberArgument(argument);
        StmtWarning(s, number, 3);
    }
    void ModuleError(int number) override { UserError(number); }
    const Token& CfiToken() const override { return scanner_.Tok(); }
    void CfiNext() override { Next(); }
    void CfiSkipBlanks() override { SkipBlanks(); }
    void CfiSkipLine() override { SkipLine(); }
    int32_t CfiAbsolute(bool& ok) override { return AbsoluteOperand(ok); }
    bool CfiOperatorWord(const Token& t) const override {
        int cls = 0;
        return OperatorOf(t, &cls) != 0;
    }
    Entry* CfiKeyword(const std::string& text, int mode) override { return Lookup(text, mode); }
    Stmt* CfiStatement() const override { return curStmt; }
    Label* CfiSymbol(const std::string& name) override { return UserSymbol(name, false, false); }
    void CfiSolve(Expr* e) override { exprs_.Solve(e); }
    const Segment* CfiSegmentNamed(const std::string& name) const override {
        const int i = segs_.Find(symbols_.Key(name));
        return i < 0 ? nullptr : &segs_.Part(i);
    }
    const Segment* CfiCurrentSegment() const override {
        const int i = segs_.Current();
        return i <= AsmSegments::kAbsolute || i >= static_cast<int>(segs_.Parts().size()) ? nullptr : &segs_.Part(i);
    }
    int CfiSegmentOpenings() const override { return segs_.Openings(); }
    int CfiModuleCount() const override { return moduleCount; }
    void CfiError(const std::string& text) override { UserError(103, text); }
    [[noreturn]] void CfiInternalError(const char* function, const char* diagnostic) override {
        InternalError(function, diagnostic);
    }
    OperatorInfo charOperators_[256] = {};  // the operator spelled by one non-alphanumeric character
    Sam8FormMatcher forms_{*this};
    AsmScanner scanner_{*this};
    TextMacro* TextMacroNamed(const std::string& name) override {
        Name* n = FindName(name);
        return n ? n->textMacro.get() : nullptr;
    }
    void TextMacroUsed(TextMacro& macro) override {
        if (options_.xref) macro.refs.push_back({input_.IncludeNumber(), input_.Line()});
    }
    void ScanError(int number, const std::string& name, long limit) override {
        if (limit >= 0) diags_.SetNumberArgument(limit);
        diags_.Error(number, name);
    }
    void ScanWarning(int number, const std::string& name) override { diags_.Warning(number, name); }
    AsmPreprocessor preproc_{*this, scanner_, symbols_};
    Entry* RegisterKeyword(const std::string& name, int kind) override { return Register(name, kind); }
    void PpError(int number, const std::string& name, long limit) override { ScanError(number, name, limit); }
    void PpWarning(int number) override { UserWarning(number); }
    bool PpConditionValue() override;
    void PpMessage(const std::string& text) override { Console(text); }
    void PpInclude(const std::string& file, bool quoted) override { input_.IncludeFile(file, quoted); }
    bool PpInMacro() const override { return macros_.Depth() > 0; }
    std::pair<int, int> PpPlace() const override { return {input_.IncludeNumber(), input_.Line()}; }
    AsmStatementReader statements_{scanner_, symbols_, *this};
    Label* LabelNamed(const std::string& name) override { return UserSymbol(name, true, false); }
    void FieldError(int number) override { UserError(number); }
    Sam8OperandParser operands_{scanner_, symbols_, *this};
    bool OperandExpression(Expr*& out) override;
    AsmMacroProcessor macros_{*this};
    MacroCallSites callSites_;
    Name* argsName_ = nullptr;  // the name of _args under the case rule argsNameRule_
    int argsNameRule_ = 0;
    void MacroError(int number, const std::string& name, long limit) override { ScanError(number, name, limit); }
    [[noreturn]] void MacroInternalError(const char* function, const char* diagnostic) override {
        InternalError(function, diagnostic);
    }
    int MacroCondState() const override { return conds_.Current(); }

    // ---- The diagnostics' host ----
    AsmDiagnostics diags_{*this, options_};
    AsmDiagnostics::Reading ReadingPlace() const override;
    Stmt* StatementRead() const override { return curStmt; }
    AsmConditionals::Block InnermostBlock() const override { return conds_.Innermost(); }
    bool KeepsListedDiagnostics() const override { return listFile || lineMode_; }
    bool WriteListFile(const std::string& text) override;
    void WriteConsole(const std::string& text) override { io.console(text); }
    YtConsoleAgent* Agent() const override;
    bool HandOverInternalError(const char* function, const char* diagnostic, long p0, long p1) override;
    [[noreturn]] void EndFatally() override { FatalExit(); }

    // ---- The source input's host ----
    AsmSourceInput input_{*this, io, options_, scanner_};
    void InputError(int number, const std::string& name, long numberArg) override { ScanError(number, name, numberArg); }
    void InputWarning(int number) override { UserWarning(number); }
    [[noreturn]] void FileFailure(const std::string& text) override;
    int ConditionalDepth() const override { return conds_.Depth(); }
    bool Assembling() const override { return preproc_.Assembling(); }
};

}  // namespace quilla
