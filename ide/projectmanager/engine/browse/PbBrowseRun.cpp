#include "ide/projectmanager/engine/browse/PbBrowseRun.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "PbGrammar.hpp"
#include "ide/projectmanager/engine/browse/PbInfo.h"
#include "ide/projectmanager/engine/browse/PbLookup.h"
#include "ide/projectmanager/engine/browse/PbParserMemory.h"
#include "ide/projectmanager/engine/browse/PbScannerBuffers.h"

namespace {

constexpr size_t kArenaBlockSize = 65536;
// Include files nest at most this deep; a deeper include is skipped (a header that includes
// itself without a guard would otherwise open one buffer per level until memory runs out).
constexpr int kMaxIncludeDepth = 200;
// Macro texts being rescanned, one inside the other, at most.
constexpr size_t kMaxExpansionDepth = 1000;
// Include files and macro expansions of one translation unit at most: a header that includes
// itself twice, or macros that each use the next twice, would otherwise take time that grows
// exponentially with the nesting the limits above allow.
constexpr int kMaxIncludesPerUnit = 1024;
constexpr long kMaxExpansionsPerUnit = 1000000;
// A replacement text longer than a file buffer is cut: one token can be no longer than the
// scanner's state buffer.
constexpr size_t kMaxReplacementLength = 131072 - 2;

bool Contains(const char* text, char c) { return std::strchr(text, c) != nullptr; }

constexpr size_t kNoSegment = static_cast<size_t>(-1);

// Appends what the parser receives with a token (kind, text, location) to a segment's key; the
// file's path only where it changes.
void AppendToKey(std::string& key, int kind, const PbSemanticValue& value, const PbLocationRecord& location,
                 const char*& file)
{
    // Each number in seven-bit groups, the last without the high bit.
    char words[6 * 5];
    size_t length = 0;
    for (const int word : {kind, location.leading, location.first_line, location.last_line, location.first_column,
                           location.last_column}) {
        unsigned number = static_cast<unsigned>(word);
        for (; number >= 0x80; number >>= 7)
            words[length++] = static_cast<char>(number | 0x80);
        words[length++] = static_cast<char>(number);
    }
    key.append(words, length);
    const bool sameFile =
        location.file != nullptr && file != nullptr && (location.file == file || std::strcmp(location.file, file) == 0);
    if (!sameFile) {
        file = location.file;
        key += file != nullptr ? '\1' : '\2';
        if (file != nullptr)
            key.append(file, std::strlen(file) + 1);
    } else {
        key += '\0';
    }
    if (kind == PBT_IDENTIFIER || kind == PBT_LITERAL || kind == PBT_NUMBER)
        key.append(value.text, std::strlen(value.text) + 1);
}

}  // namespace

struct PbPrescan {
    // What one call of the scanner gave: the token and the value and location it left.
    struct Token {
        int kind;
        PbSemanticValue value;
        PbLocationRecord location;
    };
    enum class EventKind { kMacro, kInclude, kDiagnostic };
    // Done during the call that gives token `call`.
    struct Event {
        size_t call;
        EventKind kind;
        std::string text;
        std::string file;
        int line;
        int column;
    };
    std::vector<Token> tokens;
    std::vector<Event> events;
    // The tokens after one include end up to the next include end (its token included), in
    // order; the key is their serialized form.
    struct Segment {
        size_t start;
        size_t end;
        size_t hash;
        std::string key;
    };
    std::vector<Segment> segments;
    // The error that ended the scan, in the call after the last token.
    std::exception_ptr error;
    // The cache entries whose tokens were taken: their texts and file names live there.
    std::vector<PbScanCache::EntryPtr> taken;
    // The scan's own database and run: the tokens' texts and file names live in them.
    std::unique_ptr<PbDatabase> database;
    std::unique_ptr<PbBrowseRun> run;
};

namespace {

// Appends what the scan did during a call (the call counted from the segment's start).
void AppendToKey(std::string& key, const PbPrescan::Event& event, size_t start)
{
    const long words[] = {static_cast<long>(event.call - start), static_cast<long>(event.kind), event.line,
                          event.column};
    key.append(reinterpret_cast<const char*>(words), sizeof words);
    key.append(event.text.c_str(), event.text.size() + 1);
    key.append(event.file.c_str(), event.file.size() + 1);
}

// Finds strings by a view of their text.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

}  // namespace

struct PbScanCache::Entry {
    struct Definition {
        std::string name;
        std::optional<PbMacroDefinition> definition;
    };
    // Each macro name the scan asked about first, with what it found then (none: undefined).
    std::vector<Definition> reads;
    // Each name the scan defined or undefined, with its definition at the file's end.
    std::vector<Definition> writes;
    // The file's tokens without its include end; calls counted from the first token.
    std::vector<PbPrescan::Token> tokens;
    std::vector<PbPrescan::Event> events;
    // The tokens' texts and file names.
    GeArena texts{65536};
    const char* Keep(const char* text)
    {
        const size_t length = std::strlen(text) + 1;
        return static_cast<const char*>(std::memcpy(texts.Allocate(length), text, length));
    }
    // Include files opened (the file itself among them) and macros expanded; the number of
    // files open once the file itself was, which a later include may not exceed.
    int includes = 0;
    long expansions = 0;
    int depth = 0;
};

// An include file being read, with the files it includes, by a scan ahead with a cache.
struct PbBrowseRun::ScanFrame {
    std::string path;
    size_t tokenStart = 0;
    size_t eventStart = 0;
    int includes = 0;
    long expansions = 0;
    int depth = 0;
    int conditionalDepth = 0;
    std::unordered_map<std::string, std::optional<PbMacroDefinition>, TextHash, std::equal_to<>> reads;
    std::unordered_set<std::string, TextHash, std::equal_to<>> written;
    // No diagnostic, conditionals balanced, no open directive at the end.
    bool cacheable = true;
};

PbBrowseRun::PbBrowseRun(PbDatabase& database, PbIncludeObserver* observer, Diagnostics diagnostics)
    : database_(database), context_{&database, &database.Files(), observer}, diagnostics_(std::move(diagnostics)),
      strings_(kArenaBlockSize), parseArena_(kArenaBlockSize), emptyTokens_(parseArena_), emptyName_(&emptyTokens_)
{
    scanner_ = PbScannerCreate(this);
    includes_ = std::make_unique<PbIncludeStack>(scanner_);
}

PbBrowseRun::~PbBrowseRun()
{
    includes_.reset();
    PbScannerDestroy(scanner_);
}

void PbBrowseRun::Run(const std::string& sourcePath, const PbMacroList& predefined,
                      const std::vector<std::string>& options)
{
    const PbFileRecord* unit = ReadOptions(sourcePath, predefined, options);
    database_.Purge(unit);
    ParseTranslationUnit(unit);
}

void PbBrowseRun::RunPrescanned(const std::string& sourcePath, const std::vector<std::string>& options,
                                const PbPrescan& scan, PbSegmentCache* segments)
{
    // The macros and folders are the scan's; the options fail here as they would in Run.
    const PbFileRecord* unit = ReadOptions(sourcePath, {}, options);
    // What the cache holds was filed while nothing left the database.
    if (database_.Purge(unit) && segments != nullptr)
        segments->Clear();
    const auto cleanUp = [this] {
        scopes_.clear();
        parseArena_.Clear();
        ResetScan();
        replay_ = nullptr;
        segments_ = nullptr;
        context_.filing = nullptr;
        CloseSegment();
    };
    replay_ = &scan;
    replayCall_ = 0;
    replayEvent_ = 0;
    segments_ = segments;
    bodyParsedUntil_ = 0;
    context_.filing = segments != nullptr ? this : nullptr;
    nextSegment_ = 0;
    openSegment_ = kNoSegment;
    unit_ = unit;
    currentFile_ = unit->Path();
    try {
        PbParserMemory memory;
        PbParse(this);
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

void PbPrescanDeleter::operator()(PbPrescan* scan) const { delete scan; }

PbPrescanPtr PbBrowseRun::Prescan(const std::string& sourcePath, const PbMacroList& predefined,
                                  const std::vector<std::string>& options, PbScanCache* cache)
{
    PbPrescanPtr scan(new PbPrescan);
    scan->database = std::make_unique<PbDatabase>();
    scan->run = std::make_unique<PbBrowseRun>(*scan->database, nullptr, Diagnostics());
    PbBrowseRun& run = *scan->run;
    run.recording_ = scan.get();
    try {
        // Watched from the first file on: the predefined macros and options come before.
        run.scanCache_ = cache;
        const PbFileRecord* unit = run.ReadOptions(sourcePath, predefined, options);
        run.StartScan(unit);
        // The parser's value and location start zeroed and keep what each call leaves.
        PbSemanticValue value{};
        PbLocationRecord location{};
        std::string key;
        const char* file = nullptr;
        size_t start = 0;
        size_t keyedEvents = 0;
        for (;;) {
            const int kind = run.Lex(&value, &location);
            scan->tokens.push_back({kind, value, location});
            if (kind == 0)
                break;
            run.AfterToken(kind);
            // What precedes the first include end is parsed from the start, never reused. An
            // include end's location (the includer's directive) reaches nothing the grammar
            // files, which takes only its tokens' own locations: left out, a header's last
            // segment is the same whichever file includes it.
            if (start != 0 && kind != PBT_INCLUDE_END)
                AppendToKey(key, kind, value, location, file);
            else if (start != 0)
                key.append(reinterpret_cast<const char*>(&kind), sizeof kind);
            if (kind == PBT_INCLUDE_END) {
                // What the scan did during the segment's calls belongs to it: the parse of the
                // segment files its macros.
                for (; keyedEvents < scan->events.size() && scan->events[keyedEvents].call < scan->tokens.size();
                     ++keyedEvents)
                    if (start != 0)
                        AppendToKey(key, scan->events[keyedEvents], start);
                if (start != 0)
                    scan->segments.push_back(
                        {start, scan->tokens.size(), std::hash<std::string>()(key), std::move(key)});
                key.clear();
                file = nullptr;
                start = scan->tokens.size();
            }
        }
    } catch (...) {
        scan->error = std::current_exception();
    }
    run.recording_ = nullptr;
    run.scanCache_ = nullptr;
    run.macros_.SetObserver(nullptr);
    run.frames_.clear();
    run.queued_ = nullptr;
    return scan;
}

const PbFileRecord* PbBrowseRun::ReadOptions(const std::string& sourcePath, const PbMacroList& predefined,
                                             const std::vector<std::string>& options)
{
    const PbFileRecord* unit = database_.GetFile(PbDatabase::FullPath(sourcePath));
    for (const auto& [name, value] : predefined)
        macros_.DefinePredefined(name, value);
    for (size_t i = 0; i < options.size(); ++i) {
        const std::string& option = options[i];
        if (option != "-I" && option != "-D")
            continue;
        if (i + 1 == options.size())
            throw std::runtime_error("Unexpected end of options list!");
        const std::string& value = options[++i];
        if (option == "-I") {
            scan_.includeDirectories.push_back(PbDatabase::FullPath(value));
        } else {
            const size_t equals = value.find('=');
            if (equals == std::string::npos)
                macros_.DefinePredefined(value, "1");
            else
                macros_.DefinePredefined(value.substr(0, equals), value.substr(equals + 1));
        }
    }
    return unit;
}

void PbBrowseRun::ParseTranslationUnit(const PbFileRecord* unit)
{
    const auto cleanUp = [this] {
        scopes_.clear();
        parseArena_.Clear();
        ResetScan();
    };
    StartScan(unit);
    try {
        PbParserMemory memory;
        PbParse(this);
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

void PbBrowseRun::StartScan(const PbFileRecord* unit)
{
    if (scanCache_ != nullptr)
        macros_.SetObserver(this);
    frames_.clear();
    queued_ = nullptr;
    includes_->Clear();
    scan_.line = 1;
    scan_.column = 1;
    scan_.starting = true;
    PbScannerStart(scanner_);
    scan_.conditionalDepth = 0;
    scan_.includes = 0;
    scan_.expansions = 0;
    scan_.pending.clear();
    scan_.expanding.clear();
    currentFile_ = unit->Path();
    unit_ = unit;
    PbLocationRecord location{-1, 1, 1, 1, 1, nullptr};
    includes_->PushFile(unit, location);
}

void PbBrowseRun::ResetScan()
{
    includes_->Clear();
    macros_.Clear();
    scan_.includeDirectories.clear();
    scan_.pending.clear();
    scan_.expanding.clear();
    strings_.Clear();
    currentFile_.clear();
}

int PbBrowseRun::Lex(PbSemanticValue* value, PbLocationRecord* location, PbLocationRecord* includeEnd, bool inBody)
{
    if (replay_ != nullptr)
        return ReplayLex(value, location, includeEnd, inBody);
    if (queued_ != nullptr)
        return NextQueued(value, location);
    if (scan_.starting) {
        scan_.starting = false;
        if (includes_->IsEmpty())
            return 0;
        includes_->Top()->Resume(*location);
    }
    const int kind = PbScannerLex(value, location, scanner_);
    return kind == kQueuedTokens ? NextQueued(value, location) : kind;
}

int PbBrowseRun::NextQueued(PbSemanticValue* value, PbLocationRecord* location)
{
    if (queuedNext_ < queued_->tokens.size()) {
        const PbPrescan::Token& token = queued_->tokens[queuedNext_++];
        *value = token.value;
        *location = token.location;
        return token.kind;
    }
    // As the scanner ends an include: at the location of the directive, in the includer.
    queued_ = nullptr;
    *location = queuedEnd_;
    return PBT_INCLUDE_END;
}

void PbBrowseRun::Read(std::string_view name, const PbMacroDefinition* definition)
{
    if (frames_.empty())
        return;
    ScanFrame& frame = *frames_.back();
    if (frame.written.find(name) != frame.written.end() || frame.reads.find(name) != frame.reads.end())
        return;
    frame.reads.emplace(std::string(name),
                        definition != nullptr ? std::optional<PbMacroDefinition>(*definition) : std::nullopt);
}

void PbBrowseRun::Wrote(std::string_view name)
{
    if (!frames_.empty())
        frames_.back()->written.emplace(name);
}

bool PbBrowseRun::TakeFromCache(const std::string& path, const PbLocationRecord& location)
{
    for (const PbScanCache::EntryPtr& entry : scanCache_->Entries(path)) {
        if (includes_->FileDepth() + 1 > entry->depth || scan_.includes + entry->includes >= kMaxIncludesPerUnit ||
            scan_.expansions + entry->expansions >= kMaxExpansionsPerUnit)
            continue;
        const bool same = std::all_of(entry->reads.begin(), entry->reads.end(), [this](const auto& read) {
            const PbMacroDefinition* now = macros_.Find(read.name);
            return read.definition ? now != nullptr && *now == *read.definition : now == nullptr;
        });
        if (!same)
            continue;
        scan_.includes += entry->includes;
        scan_.expansions += entry->expansions;
        for (const auto& write : entry->writes)
            macros_.Assign(write.name, write.definition ? &*write.definition : nullptr);
        const size_t first = recording_->tokens.size();
        for (PbPrescan::Event event : entry->events) {
            event.call += first;
            recording_->events.push_back(std::move(event));
        }
        recording_->taken.push_back(entry);
        queued_ = entry.get();
        queuedNext_ = 0;
        queuedEnd_ = location;
        return true;
    }
    return false;
}

void PbBrowseRun::AfterToken(int kind)
{
    if (kind == PBT_INCLUDE_END && !frames_.empty() && includes_->FileDepth() < frames_.back()->depth)
        CloseFrame();
}

// The include file of the innermost frame has ended (its include end is the last token).
void PbBrowseRun::CloseFrame()
{
    std::unique_ptr<ScanFrame> frame = std::move(frames_.back());
    frames_.pop_back();
    // A file that closes groups of its includer and opens as many leaves active groups, as it
    // found them; one that ends inside a directive or with a group of its own open does not.
    const bool cacheable = frame->cacheable && scan_.conditionalDepth == frame->conditionalDepth &&
                           PbScannerAtInitial(scanner_) && scan_.expanding.empty() && scan_.pending.empty();
    if (cacheable && scanCache_->Wants(frame->path)) {
        auto entry = std::make_shared<PbScanCache::Entry>();
        for (auto& [name, definition] : frame->reads)
            entry->reads.push_back({name, definition});
        // Looked up unobserved: the enclosing frame reads nothing here.
        macros_.SetObserver(nullptr);
        for (const std::string& name : frame->written) {
            const PbMacroDefinition* definition = macros_.Find(name);
            entry->writes.push_back(
                {name, definition != nullptr ? std::optional<PbMacroDefinition>(*definition) : std::nullopt});
        }
        macros_.SetObserver(this);
        std::unordered_map<std::string_view, const char*> files;
        const auto keep = [&](const char* text) -> const char* {
            if (text == nullptr)
                return nullptr;
            const auto found = files.find(text);
            if (found != files.end())
                return found->second;
            const char* copy = entry->Keep(text);
            files.emplace(copy, copy);
            return copy;
        };
        const std::vector<PbPrescan::Token>& tokens = recording_->tokens;
        for (size_t i = frame->tokenStart; i + 1 < tokens.size(); ++i) {
            PbPrescan::Token token = tokens[i];
            const bool text = token.kind == PBT_IDENTIFIER || token.kind == PBT_LITERAL || token.kind == PBT_NUMBER;
            token.value = PbSemanticValue{};
            if (text)
                token.value.text = entry->Keep(tokens[i].value.text);
            token.location.file = keep(token.location.file);
            entry->tokens.push_back(token);
        }
        for (size_t i = frame->eventStart; i < recording_->events.size(); ++i) {
            PbPrescan::Event event = recording_->events[i];
            event.call -= frame->tokenStart;
            entry->events.push_back(std::move(event));
        }
        entry->includes = scan_.includes - frame->includes;
        entry->expansions = scan_.expansions - frame->expansions;
        entry->depth = frame->depth;
        scanCache_->Add(frame->path, std::move(entry));
    }
    if (frames_.empty())
        return;
    ScanFrame& parent = *frames_.back();
    parent.cacheable = parent.cacheable && cacheable;
    for (auto& [name, definition] : frame->reads)
        if (parent.written.find(name) == parent.written.end())
            parent.reads.try_emplace(name, std::move(definition));
    for (const std::string& name : frame->written)
        parent.written.insert(name);
}

void PbBrowseRun::FinishComposite()
{
    if (scopes_.empty())
        throw std::logic_error("No composite to finish!");
    scopes_.pop_back();
}

const char* PbBrowseRun::CopyText(const char* text, size_t length)
{
    char* copy = static_cast<char*>(strings_.Allocate(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

int PbBrowseRun::ReplayLex(PbSemanticValue* value, PbLocationRecord* location, PbLocationRecord* includeEnd,
                           bool inBody)
{
    const PbPrescan& scan = *replay_;
    if (inBody && replayCall_ >= bodyParsedUntil_)
        PassOverBody();
    if (segments_ != nullptr) {
        if (includeEnd != nullptr && scopes_.empty())
            ReuseSegments(*includeEnd);
        else if (openSegment_ != kNoSegment && replayCall_ >= scan.segments[openSegment_].end)
            CloseSegment();
    }
    const size_t call = replayCall_ < scan.tokens.size() ? replayCall_++ : scan.tokens.size();
    ReplayEventsThrough(call);
    if (call == scan.tokens.size()) {
        if (scan.error)
            std::rethrow_exception(scan.error);
        return 0;
    }
    const PbPrescan::Token& token = scan.tokens[call];
    *value = token.value;
    *location = token.location;
    return token.kind;
}

void PbBrowseRun::ReplayEventsThrough(size_t call, bool fileMacros)
{
    const PbPrescan& scan = *replay_;
    for (; replayEvent_ < scan.events.size() && scan.events[replayEvent_].call <= call; ++replayEvent_) {
        const PbPrescan::Event& event = scan.events[replayEvent_];
        switch (event.kind) {
        case PbPrescan::EventKind::kMacro:
            if (fileMacros)
                FileMacro(event.text, event.file.c_str(), event.line, event.column);
            break;
        case PbPrescan::EventKind::kInclude:
            // The include's record, which the parse finds its tokens' files by.
            if (context_.observer != nullptr)
                context_.observer->IncludeFile(event.text);
            context_.files->GetFile(event.text);
            break;
        case PbPrescan::EventKind::kDiagnostic:
            if (diagnostics_)
                diagnostics_(event.text);
            break;
        }
    }
}

// Called when the parser, alone, without an error and outside every scope, asks for the token
// after an include end: the segment recorded since the last include end is complete, and the
// segment that starts here is either one parsed alike before, whose filing this unit joins, or
// recorded in its turn.
void PbBrowseRun::ReuseSegments(PbLocationRecord& includeEnd)
{
    const PbPrescan& scan = *replay_;
    for (;;) {
        const size_t call = replayCall_;
        if (openSegment_ != kNoSegment) {
            const PbPrescan::Segment& open = scan.segments[openSegment_];
            if (openReusable_ && open.end == call)
                segments_->Add(open.hash, open.key, std::move(parsed_));
            CloseSegment();
        }
        while (nextSegment_ < scan.segments.size() && scan.segments[nextSegment_].start < call)
            ++nextSegment_;
        if (nextSegment_ == scan.segments.size() || scan.segments[nextSegment_].start != call)
            return;
        const PbPrescan::Segment& segment = scan.segments[nextSegment_];
        const PbSegmentCache::Parse* parsed = segments_->Find(segment.hash, segment.key);
        if (parsed == nullptr) {
            openSegment_ = nextSegment_;
            openReusable_ = true;
            return;
        }
        for (const PbRef<PbInfo>& entity : parsed->filed)
            entity->AddRunningUnit(unit_);
        // Each message after what the scan did before the parser had its token.
        // The segment's macros are among what its parse filed.
        for (const auto& [tokens, message] : parsed->diagnostics) {
            ReplayEventsThrough(segment.start + tokens - 1, false);
            if (diagnostics_)
                diagnostics_(message);
        }
        ReplayEventsThrough(segment.end - 1, false);
        // The parser's state moves on over the segment: its location is then that of the
        // segment's include end, as a parse of the segment would have left it.
        includeEnd = scan.tokens[segment.end - 1].location;
        replayCall_ = segment.end;
    }
}

// Inside a function body the parser shifts every token up to the body's closing brace without
// an action, so that brace is what it gets next; what the scan did on the way still reaches the
// database. A body holding anything else (an include's end, a token no body takes) is parsed.
void PbBrowseRun::PassOverBody()
{
    const std::vector<PbPrescan::Token>& tokens = replay_->tokens;
    size_t depth = 0;
    for (size_t call = replayCall_; call < tokens.size(); ++call) {
        const int kind = tokens[call].kind;
        if (kind == PBT_LBRACE) {
            ++depth;
        } else if (kind == PBT_RBRACE) {
            if (depth == 0) {
                replayCall_ = call;
                return;
            }
            --depth;
        } else if (!PbIsAnyToken(kind)) {
            bodyParsedUntil_ = call + 1;
            return;
        }
    }
    bodyParsedUntil_ = tokens.size();
}

void PbBrowseRun::CloseSegment()
{
    openSegment_ = kNoSegment;
    parsed_ = {};
}

void PbBrowseRun::Filed(PbInfo* entity)
{
    if (openSegment_ != kNoSegment)
        parsed_.filed.emplace_back(entity);
}

void PbBrowseRun::Removed()
{
    // The cache holds entities that were in the index when it was filled.
    openReusable_ = false;
    segments_->Clear();
}

void PbBrowseRun::Diagnostic(const std::string& message) const
{
    // A parse over a scan's tokens: the parser's own message.
    if (openSegment_ != kNoSegment)
        parsed_.diagnostics.emplace_back(replayCall_ - replay_->segments[openSegment_].start, message);
    for (const auto& frame : frames_)
        frame->cacheable = false;
    if (recording_ != nullptr) {
        recording_->events.push_back(
            {recording_->tokens.size(), PbPrescan::EventKind::kDiagnostic, message, std::string(), 0, 0});
        return;
    }
    if (diagnostics_)
        diagnostics_(message);
}

bool PbBrowseRun::Expandable(std::string_view name, int kind)
{
    if (!macros_.IsMacro(name, kind))
        return false;
    if (std::find(scan_.expanding.begin(), scan_.expanding.end(), name) != scan_.expanding.end())
        return false;
    if (scan_.expanding.size() >= kMaxExpansionDepth) {
        Diagnostic("Macro expansions nested too deeply: " + std::string(name));
        return false;
    }
    if (scan_.expansions >= kMaxExpansionsPerUnit) {
        if (scan_.expansions++ == kMaxExpansionsPerUnit)
            Diagnostic("Too many macro expansions in one translation unit");
        return false;
    }
    ++scan_.expansions;
    return true;
}

namespace {

std::string Bounded(std::string text, const PbBrowseRun& run)
{
    if (text.size() > kMaxReplacementLength) {
        run.Diagnostic("Macro replacement text too long");
        text.resize(kMaxReplacementLength);
    }
    return text;
}

}  // namespace

void PbBrowseRun::ExpandObjectLike(const std::string& name, PbLocationRecord& location)
{
    if (!macros_.IsMacro(name, PbMacroDefinition::kObjectLike))
        throw std::runtime_error("Attempt to expand undefined object-like macro '" + name + "'!");
    includes_->PushText(Bounded(macros_.ExpandObjectLike(name), *this), location);
    scan_.expanding.push_back(name);
}

void PbBrowseRun::ExpandFunctionLike(PbLocationRecord& location)
{
    std::vector<PbToken> tokens;
    tokens.swap(scan_.pending);
    const std::string first = tokens.front().text;
    const std::string name = first.substr(0, first.size() - 1);
    if (!macros_.IsMacro(name, PbMacroDefinition::kFunctionLike))
        throw std::runtime_error("Attempt to expand undefined function-like macro '" + name + "'!");
    std::vector<PbTokenTexts> arguments;
    int depth = 1;
    size_t start = 1;
    for (size_t i = 1; i < tokens.size(); ++i) {
        const std::string_view text = tokens[i].text;
        if (text == "," || text == ")") {
            if (depth <= 1) {
                arguments.emplace_back();
                for (size_t j = start; j < i; ++j)
                    arguments.back().emplace_back(tokens[j].text);
                start = i + 1;
            }
            if (text == ")")
                --depth;
        } else if (!text.empty() && text.back() == '(') {
            ++depth;
        }
    }
    includes_->PushText(Bounded(macros_.ExpandFunctionLike(name, arguments), *this), location);
    scan_.expanding.push_back(name);
}

void PbBrowseRun::DefineMacro()
{
    const std::vector<PbToken>& tokens = scan_.pending;
    if (tokens.empty())
        return;
    const PbToken& head = tokens.front();
    const std::string first = head.text;
    size_t replacement = 1;
    const size_t parenthesis = first.rfind('(');
    if (parenthesis == std::string::npos) {
        PbTokenTexts texts;
        for (size_t i = replacement; i < tokens.size(); ++i)
            texts.emplace_back(tokens[i].text);
        macros_.DefineObjectLike(first, std::move(texts));
    } else {
        PbTokenTexts parameters;
        if (tokens.size() < 2)
            return;
        if (Contains(tokens[1].text, ')')) {
            replacement = 2;
        } else {
            size_t i = 1;
            for (;;) {
                if (i >= tokens.size())
                    return;
                const char* parameter = tokens[i++].text;
                if (Contains(parameter, ',') || Contains(parameter, ')'))
                    return;
                parameters.emplace_back(parameter);
                if (i >= tokens.size())
                    return;
                if (Contains(tokens[i++].text, ')'))
                    break;
            }
            replacement = i;
        }
        PbTokenTexts texts;
        for (size_t i = replacement; i < tokens.size(); ++i)
            texts.emplace_back(tokens[i].text);
        macros_.DefineFunctionLike(first.substr(0, parenthesis), std::move(parameters), std::move(texts));
    }
    const std::string name = parenthesis == std::string::npos ? first : first.substr(0, parenthesis);
    if (name.empty())
        return;
    if (recording_ != nullptr) {
        const bool placed = head.location.file != nullptr;
        recording_->events.push_back({recording_->tokens.size(), PbPrescan::EventKind::kMacro, name,
                                      placed ? head.location.file : std::string(),
                                      placed ? head.location.first_line : -1, head.location.first_column});
        return;
    }
    FileMacro(name, head.location.file, head.location.first_line, head.location.first_column);
}

void PbBrowseRun::FileMacro(const std::string& name, const char* file, int line, int column)
{
    PbLocation location;
    if (line != -1 && file != nullptr)
        location.Set(context_.files->GetFile(file), line, column);
    PbRef<PbInfo> entity(new PbMacroInfo(name, location));
    const PbFileRecord* unit = unit_;
    entity->AddFile(unit);
    // The unit joins the macro already filed for this definition too (a header that several
    // units include), so that purging one unit keeps what the others still define.
    PbInfo* filed = database_.Index(name, entity.get());
    filed->AddFile(unit);
    // A macro without a place is filed anew by every parse: no segment holding one is reused.
    if (!location.IsValid())
        openReusable_ = false;
    else if (openSegment_ != kNoSegment)
        parsed_.filed.emplace_back(filed);
}

void PbBrowseRun::UndefineMacro()
{
    if (!scan_.pending.empty())
        macros_.Undefine(scan_.pending.front().text);
}

bool PbBrowseRun::IncludeFile(int kind, const std::string& name, PbLocationRecord& location)
{
    if (includes_->FileDepth() >= kMaxIncludeDepth) {
        Diagnostic("Include files nested more than " + std::to_string(kMaxIncludeDepth) + " levels deep: " + name);
        return false;
    }
    if (scan_.includes >= kMaxIncludesPerUnit) {
        if (scan_.includes++ == kMaxIncludesPerUnit)
            Diagnostic("Too many include files in one translation unit: " + name);
        return false;
    }
    const std::string including = location.file != nullptr ? location.file : std::string();
    std::string path;
    const std::string search =
        scanCache_ != nullptr ? std::to_string(kind) + '\0' + DirectoryOf(including) + '\0' + name : std::string();
    if (scanCache_ == nullptr || !scanCache_->FindLocation(search, path)) {
        path = MakeLookup(kind, including, scan_.includeDirectories, &folders_)->Locate(name);
        if (scanCache_ != nullptr)
            scanCache_->AddLocation(search, path);
    }
    if (path.empty())
        return false;
    if (recording_ != nullptr)
        recording_->events.push_back({recording_->tokens.size(), PbPrescan::EventKind::kInclude, path, {}, 0, 0});
    else if (context_.observer != nullptr)
        context_.observer->IncludeFile(path);
    const PbFileRecord* record = context_.files->GetFile(path);
    // A cache is read and filled only outside macro expansions.
    const bool cached = scanCache_ != nullptr && scan_.expanding.empty();
    if (cached && TakeFromCache(path, location))
        return true;
    const int includes = scan_.includes;
    if (includes_->PushFile(record, location)) {
        ++scan_.includes;
        scan_.line = location.first_line;
        scan_.column = location.first_column;
        if (cached) {
            auto frame = std::make_unique<ScanFrame>();
            frame->path = path;
            frame->tokenStart = recording_->tokens.size();
            frame->eventStart = recording_->events.size();
            frame->includes = includes;
            frame->expansions = scan_.expansions;
            frame->depth = includes_->FileDepth();
            frame->conditionalDepth = scan_.conditionalDepth;
            frames_.push_back(std::move(frame));
        }
    }
    return false;
}

void PbBrowseRun::UpdateLocation(const char* text, int length, PbLocationRecord& location)
{
    if (text == nullptr || length < 1)
        throw std::logic_error("Cannot update location for length zero or non-existing text");
    location.first_line = scan_.line;
    location.first_column = scan_.column;
    const void* last = memrchr(text, '\n', static_cast<size_t>(length));
    if (last == nullptr) {
        scan_.column += length;
    } else {
        const char* newline = static_cast<const char*>(last);
        scan_.line += static_cast<int>(std::count(text, newline + 1, '\n'));
        scan_.column = length - static_cast<int>(newline - text);
    }
    location.last_line = scan_.line;
    location.last_column = scan_.column;
}

void PbBrowseRun::AddPending(const char* text, size_t length, const PbLocationRecord& location)
{
    scan_.pending.push_back({CopyText(text, length), location});
}
