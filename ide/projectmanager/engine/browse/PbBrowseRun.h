#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "ide/projectmanager/engine/browse/GeArena.h"
#include "ide/projectmanager/engine/browse/PbDatabase.h"
#include "ide/projectmanager/engine/browse/PbIncludeStack.h"
#include "ide/projectmanager/engine/browse/PbLookup.h"
#include "ide/projectmanager/engine/browse/PbMacroTable.h"
#include "ide/projectmanager/engine/browse/PbModel.h"
#include "ide/projectmanager/engine/browse/PbRecorders.h"
#include "ide/projectmanager/engine/browse/PbScanCache.h"
#include "ide/projectmanager/engine/browse/PbSegmentCache.h"

union PbSemanticValue;
struct PbPrescan;
// Frees a scan made ahead (its type is the run's own).
struct PbPrescanDeleter {
    void operator()(PbPrescan* scan) const;
};
using PbPrescanPtr = std::unique_ptr<PbPrescan, PbPrescanDeleter>;

// One browse run: everything a scan and a parse of one translation unit keep — scanner,
// include stack, macro table, include directories, pending tokens, expanding names,
// conditional depth, parse context, scope stack and arenas — so that runs never share state
// and a failed run leaves nothing to the next.
class PbBrowseRun : private PbFilingObserver, private PbMacroObserver {
public:
    using Diagnostics = std::function<void(const std::string&)>;
    // What the scanner answers when an include file's tokens were queued instead of read.
    static constexpr int kQueuedTokens = -1;

    PbBrowseRun(PbDatabase& database, PbIncludeObserver* observer, Diagnostics diagnostics);
    ~PbBrowseRun() override;
    PbBrowseRun(const PbBrowseRun&) = delete;
    PbBrowseRun& operator=(const PbBrowseRun&) = delete;

    // Registers the file, reads the predefined macros and the "-I" and "-D" options, forgets
    // what earlier runs of the file filed and parses it.
    void Run(const std::string& sourcePath, const PbMacroList& predefined, const std::vector<std::string>& options);
    // The same run over the tokens a scan on another thread made ahead of it (Prescan): what
    // that scan did on the way reaches the database, the observer and the diagnostics at the
    // token where the scan did it, so the database ends as a run of its own would leave it.
    // With a cache, the tokens between two include ends that an earlier run of the batch parsed
    // alike are not parsed again: the unit joins what their parse filed.
    void RunPrescanned(const std::string& sourcePath, const std::vector<std::string>& options, const PbPrescan& scan,
                       PbSegmentCache* segments = nullptr);
    // Scans a translation unit to its end on the calling thread, into a database of its own:
    // only its file records are used, nothing is filed. With a cache, an include file that an
    // earlier scan of the batch read with the same definitions of every macro its scan asked
    // about is taken from there, and what this scan reads goes there.
    static PbPrescanPtr Prescan(const std::string& sourcePath, const PbMacroList& predefined,
                                const std::vector<std::string>& options, PbScanCache* cache = nullptr);
    void ParseTranslationUnit(const PbFileRecord* unit);
    // A scan on its own (the parse routine starts one and resets the scanner at its end).
    void StartScan(const PbFileRecord* unit);
    void ResetScan();

    // The parser's side. `includeEnd` is the location record of the parser's state when it
    // stands alone and without an error right after an include file's end, else null;
    // `inBody`, whether it stands so inside a function body.
    int Lex(PbSemanticValue* value, PbLocationRecord* location, PbLocationRecord* includeEnd = nullptr,
            bool inBody = false);
    PbCompositeInfo* CurrentScope() const { return scopes_.empty() ? nullptr : scopes_.back(); }
    void PushScope(PbCompositeInfo* scope) { scopes_.push_back(scope); }
    void FinishComposite();
    void FinishAllComposites() { scopes_.clear(); }
    GeArena& Arena() { return parseArena_; }
    PbParseContext& Context() { return context_; }
    const std::string& CurrentFileName() const { return currentFile_; }
    PbName* EmptyName() { return &emptyName_; }
    const char* CopyText(const char* text, size_t length);
    void Diagnostic(const std::string& message) const;

    // The scanner's side: the state its rule actions work on.
    struct ScanState {
        std::deque<std::string> includeDirectories;
        std::vector<PbToken> pending;
        std::vector<std::string> expanding;
        int conditionalDepth = 0;
        int includes = 0;
        long expansions = 0;
        int parenthesisDepth = 0;
        int line = 1;
        int column = 1;
        bool starting = false;
    };
    ScanState& Scan() { return scan_; }
    PbMacroTable& Macros() { return macros_; }
    PbIncludeStack& Includes() { return *includes_; }
    void* Scanner() const { return scanner_; }

    // Counts the expansion it allows.
    bool Expandable(std::string_view name, int kind);
    void ExpandObjectLike(const std::string& name, PbLocationRecord& location);
    void ExpandFunctionLike(PbLocationRecord& location);
    void DefineMacro();
    void UndefineMacro();
    // True when the file's tokens were queued from the scan cache (the scanner then returns
    // kQueuedTokens).
    bool IncludeFile(int kind, const std::string& name, PbLocationRecord& location);
    void UpdateLocation(const char* text, int length, PbLocationRecord& location);
    void AddPending(const char* text, size_t length, const PbLocationRecord& location);

private:
    const PbFileRecord* ReadOptions(const std::string& sourcePath, const PbMacroList& predefined,
                                    const std::vector<std::string>& options);
    int ReplayLex(PbSemanticValue* value, PbLocationRecord* location, PbLocationRecord* includeEnd, bool inBody);
    void PassOverBody();
    void ReuseSegments(PbLocationRecord& includeEnd);
    // Stops recording the open segment and forgets what it recorded.
    void CloseSegment();
    // Does what the scan did during the calls up to `call`; the macros only when asked.
    void ReplayEventsThrough(size_t call, bool fileMacros = true);
    void Filed(PbInfo* entity) override;
    void Removed() override;
    void Read(std::string_view name, const PbMacroDefinition* definition) override;
    void Wrote(std::string_view name) override;
    struct ScanFrame;
    bool TakeFromCache(const std::string& path, const PbLocationRecord& location);
    int NextQueued(PbSemanticValue* value, PbLocationRecord* location);
    void AfterToken(int kind);
    void CloseFrame();
    void FileMacro(const std::string& name, const char* file, int line, int column);

    PbDatabase& database_;
    PbParseContext context_;
    Diagnostics diagnostics_;
    void* scanner_ = nullptr;
    std::unique_ptr<PbIncludeStack> includes_;
    PbMacroTable macros_;
    ScanState scan_;
    GeArena strings_;
    GeArena parseArena_;
    PbTokenList emptyTokens_;
    PbName emptyName_;
    std::string currentFile_;
    std::vector<PbCompositeInfo*> scopes_;
    // Read afresh by every run: a folder's entries may change between runs.
    PbFolderCache folders_;
    const PbFileRecord* unit_ = nullptr;
    // A scan ahead records here what it would do to the database, observer and diagnostics; a
    // run over its tokens replays them.
    PbPrescan* recording_ = nullptr;
    const PbPrescan* replay_ = nullptr;
    size_t replayCall_ = 0;
    size_t replayEvent_ = 0;
    // No body is passed over before this token: one that holds what a body cannot.
    size_t bodyParsedUntil_ = 0;
    // The parse of the scan's segment `openSegment_` (none: npos) is being recorded into
    // `parsed_`; it stays reusable while it removes nothing.
    PbSegmentCache* segments_ = nullptr;
    size_t nextSegment_ = 0;
    size_t openSegment_ = static_cast<size_t>(-1);
    bool openReusable_ = false;
    mutable PbSegmentCache::Parse parsed_;
    // A scan ahead with a cache records each include file it reads in a frame, innermost last,
    // and hands out the tokens of an entry it takes one by one, then the include's end.
    PbScanCache* scanCache_ = nullptr;
    std::vector<std::unique_ptr<ScanFrame>> frames_;
    const PbScanCache::Entry* queued_ = nullptr;
    size_t queuedNext_ = 0;
    PbLocationRecord queuedEnd_{};
};
