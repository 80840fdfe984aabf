// The front end's process-wide side: the registries, the configuration, the hook table and
// the entry points the adaptor calls, over one preprocessor per compilation.

#include <cstdio>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/parser/frontend/FeFrontEndState.h"
#include "core/compiler_core/src/parser/frontend/FeIlStore.h"
#include "core/compiler_core/src/parser/frontend/FeParser.h"
#include "core/compiler_core/src/parser/frontend/FePreprocessor.h"
#include "core/compiler_core/src/parser/frontend/FeSourceFiles.h"

namespace fe {

namespace {

struct PendingMacro {
    std::string name;
    bool functionLike = false;
    std::string value;
    std::vector<std::string> parameters;
    std::vector<MacroBodyPiece> body;
};

struct FrontEnd {
    Configuration configuration;
    HookTable hooks;
    // The std::less<> comparator lets a string_view be looked up without building a string first.
    std::map<std::string, AttributeKeyword, std::less<>> keywords;
    // The first name registered for each memory number, for type texts and messages.
    std::map<std::int16_t, std::string> memoryNames;
    std::map<std::string, PragmaRegistration, std::less<>> pragmas;
    std::vector<PendingMacro> predefined;
    std::unique_ptr<Preprocessor> preprocessor;
    // Owns the parsed scopes that the unit below refers to, so the unit has to be emptied before
    // this is reset.
    std::unique_ptr<IlStore> il;
    Parser* parser = nullptr;   // while TranslateUnit runs
    TranslationUnit unit;
    // Once set, Unit() stops refilling its lists, even though the preprocessor may still exist.
    // The next start clears it.
    bool unitReleased = false;
    std::uint32_t errors = 0;
};

FrontEnd& State() {
    // Built at the first call, so registration from another file's static initializer also finds
    // it ready.
    static FrontEnd state;
    return state;
}

// Pragma kinds are numbered up to 255; the table refuses more.
constexpr std::size_t kPragmaLimit = 256;

// Prints diagnostics when the adaptor installed no bridge (tools and tests without it).
class StandardErrorSink : public DiagnosticSink {
public:
    void Deliver(const DiagnosticPart& part) override {
        // An internal check carries just its text, so it is printed before any position or message
        // number is looked up.
        if (part.severity == Severity::InternalCheck) {
            std::fprintf(stderr, "Front end internal check: %s\n", part.string1 == nullptr ? "" : part.string1);
            return;
        }
        const SequenceInfo info = SourceFileForSeq(part.position.sequence);
        const char* text = MessageText(part.number);
        std::fprintf(stderr, "%s:%u: Pe%03u: %s%s%s\n",
                     info.file == nullptr ? "<Command Line>" : info.file->name.c_str(), info.line, part.number,
                     text == nullptr ? "" : text, part.string1 == nullptr ? "" : " ",
                     part.string1 == nullptr ? "" : part.string1);
    }
};

// The first name registered for a memory is the one texts show.
void NoteMemoryName(const AttributeKeyword& keyword) {
    if (keyword.tokenClass != AttributeClass::MemoryAttribute)
        return;
    // One keyword may name a data memory, a function memory or both; a negative number means none
    // was given. emplace leaves an existing entry alone, which is how the first name wins.
    for (const std::int16_t memory : {keyword.dataNumber, keyword.functionNumber}) {
        if (memory >= 0)
            State().memoryNames.emplace(memory, keyword.name);
    }
}

}  // namespace

DiagnosticSink& ActiveDiagnosticSink() {
    static StandardErrorSink fallback;
    // Chosen afresh at each call, but the preprocessor and the parser are handed the sink that is
    // active when they are built. Install the hooks before starting a compilation.
    return State().hooks.diagnostics != nullptr ? *State().hooks.diagnostics : fallback;
}

const HookTable& InstalledHooks() { return State().hooks; }

void ReportInternalCheck(const char* text) {
    DiagnosticPart part;
    part.severity = Severity::InternalCheck;
    part.string1 = text;
    ActiveDiagnosticSink().Deliver(part);
}

SequenceInfo SourceFileForSeq(std::uint32_t sequence) {
    const FrontEnd& state = State();
    // Before a start and after ReleaseSourceFiles there is no preprocessor, so the caller gets a
    // default record. The other queries below answer empty or zero in the same way.
    return state.preprocessor ? state.preprocessor->Sources().Describe(sequence) : SequenceInfo();
}

const FileRecord* PrimaryFileRecord() {
    const FrontEnd& state = State();
    return state.preprocessor ? state.preprocessor->Sources().Primary() : nullptr;
}

std::uint32_t CurrentSequenceCount() {
    const FrontEnd& state = State();
    return state.preprocessor ? state.preprocessor->Sources().Count() : 0;
}

CurrentLine CurrentLineForListing() {
    const FrontEnd& state = State();
    return state.preprocessor ? state.preprocessor->LastLine() : CurrentLine();
}

std::string_view LineText(std::uint32_t sequence) {
    const FrontEnd& state = State();
    // The view does not own its text; do not keep it past ReleaseSourceFiles.
    return state.preprocessor ? state.preprocessor->Sources().PhysicalLine(sequence) : std::string_view();
}

// This count decides whether TranslateUnit calls the back end; StartWith sets it back to 0.
void CountError() { ++State().errors; }
std::uint32_t ErrorCount() { return State().errors; }

bool RegisterKeyword(const AttributeKeyword& keyword) {
    auto& keywords = State().keywords;
    const auto found = keywords.find(keyword.name);
    if (found == keywords.end()) {
        keywords.emplace(keyword.name, keyword);
        NoteMemoryName(keyword);
        return true;
    }
    AttributeKeyword& known = found->second;
    // A second registration may add the number the first one lacked: data 1 with function -1, then
    // data -1 with function 2, ends with both. Giving a number that is already set is refused,
    // even with the same value, and so is another token class.
    if (known.tokenClass != keyword.tokenClass || (keyword.dataNumber >= 0 && known.dataNumber >= 0) ||
        (keyword.functionNumber >= 0 && known.functionNumber >= 0)) {
        return false;
    }
    if (keyword.dataNumber >= 0) known.dataNumber = keyword.dataNumber;
    if (keyword.functionNumber >= 0) known.functionNumber = keyword.functionNumber;
    // The added number may be a memory that has no name yet.
    NoteMemoryName(keyword);
    return true;
}

std::string MemoryKeywordName(std::uint8_t memory) {
    const auto& names = State().memoryNames;
    const auto found = names.find(memory);
    return found == names.end() ? std::string() : found->second;
}

const AttributeKeyword* FindKeyword(std::string_view name) {
    const auto& keywords = State().keywords;
    const auto found = keywords.find(name);
    // The pointer refers to the entry inside the map and stays valid when further keywords are
    // registered.
    return found == keywords.end() ? nullptr : &found->second;
}

bool RegisterPragma(PragmaRegistration registration) {
    auto& pragmas = State().pragmas;
    const auto found = pragmas.find(registration.name);
    // The limit applies to new names; a known name can still be replaced when the table is full.
    if (found == pragmas.end() && pragmas.size() >= kPragmaLimit) return false;
    if (found != pragmas.end() && found->second.category == PragmaCategory::FrontEndPreprocessor) {
        registration.category = PragmaCategory::FrontEndPreprocessor;
    }
    const std::string name = registration.name;
    pragmas[name] = std::move(registration);
    return true;
}

const PragmaRegistration* FindPragma(std::string_view name) {
    const auto& pragmas = State().pragmas;
    const auto found = pragmas.find(name);
    return found == pragmas.end() ? nullptr : &found->second;
}

Configuration& Config() { return State().configuration; }
// Resets the configuration alone. The unit's language mode is kept apart from it, so call
// SetLanguageMode afterwards to bring the two back in step.
void ResetConfiguration() { State().configuration = Configuration(); }
void SetLanguageMode(int mode) {
    // The mode is kept twice: as a yes or no for the configuration, and as the number that
    // TranslateUnit copies into the IL store.
    State().configuration.cplusplus = mode != 0;
    State().unit.languageMode = mode;
}

void DefinePredefinedMacro(std::string_view name, std::string_view value) {
    // No preprocessor exists yet, so name and value are copied into a queue that StartWith replays
    // in the order of definition.
    PendingMacro macro;
    macro.name = name;
    macro.value = value;
    State().predefined.push_back(std::move(macro));
}

void DefinePredefinedFunctionMacro(std::string_view name, const std::vector<std::string>& parameters,
                                   const std::vector<MacroBodyPiece>& body) {
    PendingMacro macro;
    macro.name = name;
    macro.functionLike = true;
    macro.parameters = parameters;
    macro.body = body;
    State().predefined.push_back(std::move(macro));
}

void InstallHooks(const HookTable& hooks) { State().hooks = hooks; }

void InitializeOnce() {
    // The pragmas the preprocessor itself acts on; the adaptor's registration of the same
    // names keeps these categories.
    static const std::pair<PragmaKind, const char*> kOwn[] = {
        {PragmaKind::Once, "once"}, {PragmaKind::Hdrstop, "hdrstop"}, {PragmaKind::NoPch, "no_pch"},
        {PragmaKind::SystemInclude, "system_include"}, {PragmaKind::IncludeAlias, "include_alias"}};
    for (const auto& [kind, name] : kOwn) {
        PragmaRegistration registration;
        registration.number = static_cast<std::uint8_t>(kind);
        registration.name = name;
        registration.category = PragmaCategory::FrontEndPreprocessor;
        RegisterPragma(std::move(registration));
    }
}

namespace {

void StartWith(const std::function<void(Preprocessor&)>& open) {
    FrontEnd& state = State();
    // Runs before anything is read from the state, so configuration and macros set by this hook
    // still take effect in this compilation.
    if (state.hooks.initialize) state.hooks.initialize();
    // Empties the unit but carries the language mode over, since it is set before the start.
    state.unit = TranslationUnit{nullptr, {}, {}, {}, state.unit.languageMode};
    state.unitReleased = false;
    state.errors = 0;
    state.preprocessor = std::make_unique<Preprocessor>(state.configuration, ActiveDiagnosticSink(), state.hooks.files);
    Preprocessor& preprocessor = *state.preprocessor;
    // Macros go in before the source is opened, so they are known from its first line.
    for (const PendingMacro& macro : state.predefined) {
        if (macro.functionLike) {
            preprocessor.PredefineFunction(macro.name, macro.parameters, macro.body);
        } else {
            preprocessor.Predefine(macro.name, macro.value);
        }
    }
    // The queue serves one compilation; the next one needs its predefined macros defined again.
    state.predefined.clear();
    if (state.hooks.includeDepthTracker) preprocessor.SetIncludeListener(state.hooks.includeDepthTracker);
    if (state.hooks.rawListingLine) {
        // The state is static, so the captured reference stays valid; the raw listing setting is
        // read at each line and not frozen here.
        preprocessor.SetLineListener([&state] { state.hooks.rawListingLine(state.configuration.rawListing); });
    }
    if (state.hooks.readPreIncludeChar) {
        preprocessor.AddPreIncludeReader("<pre-include>", state.hooks.readPreIncludeChar, state.hooks.endOfPreInclude);
    }
    open(preprocessor);
}

}  // namespace

void StartCompilation() {
    // The file name is read when the source is opened, after the initialize hook has run.
    StartWith([](Preprocessor& preprocessor) { preprocessor.StartFile(State().configuration.sourceFile); });
}

void StartCompilationFromText(const std::string& name, std::string_view text) {
    StartWith([&](Preprocessor& preprocessor) { preprocessor.StartBuffer(name, text); });
}

bool PreprocessToOutput() {
    FrontEnd& state = State();
    if (!state.preprocessor) return false;
    const std::string& name = state.configuration.preprocessOutput.fileName;
    const bool lines = state.configuration.preprocessOutput.lineDirectives;
    const bool comments = state.configuration.preprocessOutput.keepComments;
    // The whole output is gathered in memory and handed over in one write.
    std::ostringstream out;
    state.preprocessor->Write(out, lines, comments);
    DiskFileSystem disk;
    FileSystem& files = state.hooks.files != nullptr ? *state.hooks.files : disk;
    std::string reason;
    // An empty file name is passed on as "-".
    if (!files.Write(name.empty() ? "-" : name, out.str(), reason)) {
        DiagnosticPart part;
        part.number = static_cast<std::uint32_t>(FeMessage::ErrorWriting);
        part.severity = DefaultSeverity(FeMessage::ErrorWriting);
        part.string1 = "preprocessing output";
        ActiveDiagnosticSink().Deliver(part);
        return false;
    }
    // The text is written even if the preprocessor stopped early, so a false result does not mean
    // that no output exists.
    return !state.preprocessor->Stopped();
}

const TranslationUnit& Unit() {
    FrontEnd& state = State();
    if (state.il && !state.unitReleased) {
        const TranslationUnit& parsed = state.il->Unit();
        state.unit.fileScope = parsed.fileScope;
        state.unit.regionScopes = parsed.regionScopes;
    }
    state.unit.macros.clear();
    state.unit.pragmas.clear();
    if (state.preprocessor && !state.unitReleased) {
        for (const MacroRecord& record : state.preprocessor->MacroRecords()) state.unit.macros.push_back(&record);
        state.unit.pragmas = state.preprocessor->Pragmas();
    }
    return state.unit;
}

void TranslateUnit() {
    FrontEnd& state = State();
    if (!state.preprocessor)
        return;
    // Replaces the store of an earlier unit, whose records are gone from here on.
    state.il = std::make_unique<IlStore>();
    state.il->Unit().languageMode = state.unit.languageMode;
    {
        // The parser's own tables (bindings, constants by value) are gone before the back end
        // builds its trees beside the IL.
        Parser parser(*state.preprocessor, ActiveDiagnosticSink(), *state.il);
        // Lets CurrentParsePosition and OnlyFileScopeOpen ask the running parser. It is cleared
        // before the block ends, because the parser is a local that dies there.
        state.parser = &parser;
        parser.ParseUnit();
        state.parser = nullptr;
    }
    // One counted error is enough to keep the back end from seeing the unit.
    if (state.hooks.backEnd && state.errors == 0)
        state.hooks.backEnd();
}

Position CurrentParsePosition() {
    const FrontEnd& state = State();
    return state.parser != nullptr ? state.parser->CurrentPosition() : Position();
}

bool OnlyFileScopeOpen() {
    const FrontEnd& state = State();
    // Outside a parse, for example while the back end runs, the answer is true.
    return state.parser == nullptr || state.parser->OnlyFileScopeOpen();
}

void WrapUp() {}

// Region 0 is the highest, in keeping with ReleaseRegion, which acts on no other number.
std::uint32_t HighestRegion() { return 0; }

void ReleaseBodyRecords(std::uint32_t regions, void (*take)(void* memory, std::size_t size)) {
    if (State().il && !State().unitReleased)
        State().il->ReleaseBodyRecords(regions, take);
}

// Region 0 holds the unit's records; the source files live on in the preprocessor until
// ReleaseSourceFiles.
void ReleaseRegion(std::uint32_t region) {
    if (region == 0) {
        // The unit is emptied before the store is destroyed, so it never refers to freed scopes.
        // The derived types are forgotten last, as they were made from those records.
        State().unit = TranslationUnit{nullptr, {}, {}, {}, State().unit.languageMode};
        State().unitReleased = true;
        State().il.reset();
        ForgetDerivedTypes();
    }
}

void ReleaseSourceFiles() {
    // The unit goes first because its macro list points to records that the preprocessor owns.
    ReleaseRegion(0);
    State().preprocessor.reset();
}

}  // namespace fe
