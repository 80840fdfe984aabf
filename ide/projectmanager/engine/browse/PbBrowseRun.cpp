#include "ide/projectmanager/engine/browse/PbBrowseRun.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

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
    const int words[] = {
        kind, location.leading, location.first_line, location.last_line, location.first_column, location.last_column};
    key.append(reinterpret_cast<const char*>(words), sizeof words);
    if (location.file != file || location.file == nullptr) {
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
    // The scan's own database and run: the tokens' texts and file names live in them.
    std::unique_ptr<PbDatabase> database;
    std::unique_ptr<PbBrowseRun> run;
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
        openSegment_ = kNoSegment;
        filed_.clear();
    };
    replay_ = &scan;
    replayCall_ = 0;
    replayEvent_ = 0;
    segments_ = segments;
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
                                  const std::vector<std::string>& options)
{
    PbPrescanPtr scan(new PbPrescan);
    scan->database = std::make_unique<PbDatabase>();
    scan->run = std::make_unique<PbBrowseRun>(*scan->database, nullptr, Diagnostics());
    PbBrowseRun& run = *scan->run;
    run.recording_ = scan.get();
    try {
        const PbFileRecord* unit = run.ReadOptions(sourcePath, predefined, options);
        run.StartScan(unit);
        // The parser's value and location start zeroed and keep what each call leaves.
        PbSemanticValue value{};
        PbLocationRecord location{};
        std::string key;
        const char* file = nullptr;
        size_t start = 0;
        for (;;) {
            const int kind = run.Lex(&value, &location);
            scan->tokens.push_back({kind, value, location});
            if (kind == 0)
                break;
            // What precedes the first include end is parsed from the start, never reused. An
            // include end's location (the includer's directive) reaches nothing the grammar
            // files, which takes only its tokens' own locations: left out, a header's last
            // segment is the same whichever file includes it.
            if (start != 0 && kind != PBT_INCLUDE_END)
                AppendToKey(key, kind, value, location, file);
            else if (start != 0)
                key.append(reinterpret_cast<const char*>(&kind), sizeof kind);
            if (kind == PBT_INCLUDE_END) {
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

int PbBrowseRun::Lex(PbSemanticValue* value, PbLocationRecord* location, PbLocationRecord* includeEnd)
{
    if (replay_ != nullptr)
        return ReplayLex(value, location, includeEnd);
    if (scan_.starting) {
        scan_.starting = false;
        if (includes_->IsEmpty())
            return 0;
        includes_->Top()->Resume(*location);
    }
    return PbScannerLex(value, location, scanner_);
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

int PbBrowseRun::ReplayLex(PbSemanticValue* value, PbLocationRecord* location, PbLocationRecord* includeEnd)
{
    const PbPrescan& scan = *replay_;
    if (segments_ != nullptr) {
        if (includeEnd != nullptr && scopes_.empty())
            ReuseSegments(*includeEnd);
        else if (openSegment_ != kNoSegment && replayCall_ >= scan.segments[openSegment_].end)
            openSegment_ = kNoSegment;
    }
    const size_t call = replayCall_ < scan.tokens.size() ? replayCall_++ : scan.tokens.size();
    for (; replayEvent_ < scan.events.size() && scan.events[replayEvent_].call <= call; ++replayEvent_) {
        const PbPrescan::Event& event = scan.events[replayEvent_];
        switch (event.kind) {
        case PbPrescan::EventKind::kMacro: FileMacro(event.text, event.file.c_str(), event.line, event.column); break;
        case PbPrescan::EventKind::kInclude:
            // The include's record, which the parse finds its tokens' files by.
            if (context_.observer != nullptr)
                context_.observer->IncludeFile(event.text);
            context_.files->GetFile(event.text);
            break;
        case PbPrescan::EventKind::kDiagnostic: Diagnostic(event.text); break;
        }
    }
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
                segments_->Add(open.hash, open.key, std::move(filed_));
            openSegment_ = kNoSegment;
            filed_.clear();
        }
        while (nextSegment_ < scan.segments.size() && scan.segments[nextSegment_].start < call)
            ++nextSegment_;
        if (nextSegment_ == scan.segments.size() || scan.segments[nextSegment_].start != call)
            return;
        const PbPrescan::Segment& segment = scan.segments[nextSegment_];
        const std::vector<PbRef<PbInfo>>* filed = segments_->Find(segment.hash, segment.key);
        if (filed == nullptr) {
            openSegment_ = nextSegment_;
            openReusable_ = true;
            return;
        }
        for (const PbRef<PbInfo>& entity : *filed)
            entity->AddFile(unit_);
        // The parser's state moves on over the segment: its location is then that of the
        // segment's include end, as a parse of the segment would have left it.
        includeEnd = scan.tokens[segment.end - 1].location;
        replayCall_ = segment.end;
    }
}

void PbBrowseRun::Filed(PbInfo* entity)
{
    if (openSegment_ != kNoSegment)
        filed_.emplace_back(entity);
}

void PbBrowseRun::Removed()
{
    // The cache holds entities that were in the index when it was filled.
    openReusable_ = false;
    segments_->Clear();
}

void PbBrowseRun::Diagnostic(const std::string& message) const
{
    openReusable_ = false;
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
    database_.Index(name, entity.get())->AddFile(unit);
}

void PbBrowseRun::UndefineMacro()
{
    if (!scan_.pending.empty())
        macros_.Undefine(scan_.pending.front().text);
}

void PbBrowseRun::IncludeFile(int kind, const std::string& name, PbLocationRecord& location)
{
    if (includes_->FileDepth() >= kMaxIncludeDepth) {
        Diagnostic("Include files nested more than " + std::to_string(kMaxIncludeDepth) + " levels deep: " + name);
        return;
    }
    if (scan_.includes >= kMaxIncludesPerUnit) {
        if (scan_.includes++ == kMaxIncludesPerUnit)
            Diagnostic("Too many include files in one translation unit: " + name);
        return;
    }
    const PbRef<PbLookup> lookup =
        MakeLookup(kind, location.file != nullptr ? location.file : std::string(), scan_.includeDirectories, &folders_);
    const std::string path = lookup->Locate(name);
    if (path.empty())
        return;
    if (recording_ != nullptr)
        recording_->events.push_back({recording_->tokens.size(), PbPrescan::EventKind::kInclude, path, {}, 0, 0});
    else if (context_.observer != nullptr)
        context_.observer->IncludeFile(path);
    const PbFileRecord* record = context_.files->GetFile(path);
    if (includes_->PushFile(record, location)) {
        ++scan_.includes;
        scan_.line = location.first_line;
        scan_.column = location.first_column;
    }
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
