// The debug-information family of the kernel table: module queries, named address ranges,
// statements and their relations, statement searches by location and source position, and the
// source text table. Handles are kernel objects the caller releases through the family's slots.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/general/DiFile.h"
#include "debugger/kernel/core/KrModelBridge.h"
#include "debugger/kernel/core/KrSession.h"
#include "debugger/kernel/core/KrSlots.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/macro/DeNamesInUse.h"
#include "debugger/kernel/model/DuContext.h"
#include <set>
#include "debugger/kernel/model/DuDebugInfo.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSourceLocation.h"
#include "debugger/kernel/model/DuSourceResolver.h"
#include "debugger/kernel/model/DuStatement.h"
#include "debugger/kernel/model/DuSymbol.h"

namespace {

// A statement handle is the address of a heap-allocated DuStatementPtr, so users test both the
// handle and the pointer inside it before going on to the statement.
DuStatementPtr* Statement(DkStatementHandle* h) { return reinterpret_cast<DuStatementPtr*>(h); }
// An empty pointer gives a null handle, so a client never has to release a handle for "no
// statement". Any other result is a new allocation that FreeStatementHandle deletes.
DkStatementHandle* Handle(DuStatementPtr statement) {
    if (!statement) return nullptr;
    return reinterpret_cast<DkStatementHandle*>(new DuStatementPtr(std::move(statement)));
}
DuStatementLocationPtr* Located(DkStatementLocationHandle* h) { return reinterpret_cast<DuStatementLocationPtr*>(h); }
DkStatementLocationHandle* Handle(const DuStatementLocationPtr& location) {
    if (!location) return nullptr;
    return reinterpret_cast<DkStatementLocationHandle*>(new DuStatementLocationPtr(location));
}
// Symbol handles are the model's symbols everywhere in the table, so that the symbol slots can
// answer every handle a client holds.
DkSymbolHandle* Symbol(const dbginfo::PaSymbol* symbol) {
    return reinterpret_cast<DkSymbolHandle*>(const_cast<DuSymbol*>(DuSymbol::FromPaSymbol(symbol)));
}
// Only zone and address go into the model's location; the record's spare field is dropped here,
// while Record carries it on the way out.
DcLocation At(const DkLocationRecord* l) { return DcLocation(l->zone, l->address); }
DkLocationRecord Record(const DcLocation& l) { return DkLocationRecord{l.zone, l.spare, l.address}; }

// The lists the search slots hand out until the matching copy slot takes them.
struct KrStatementList {
    // Each search fills just one of the two vectors: statements for CopyFunctionList, locations
    // for CopyStatementList.
    std::vector<DuStatementPtr> statements;
    std::vector<DuStatementLocationPtr> locations;
};
KrStatementList* List(DkHandleList* list) { return reinterpret_cast<KrStatementList*>(list); }

// Allocated with malloc because the receiver releases it with free; the result is null when memory
// runs out.
char* NewText(const std::string& text) {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

std::uint32_t ModuleQuery(const char* module, const char* query, char* buffer, std::uint32_t size) {
    if (!KrModelBound() || !module || !query) return 0;
    // The model takes the size as an int, so a size above 0x7fffffff is capped first; 0xffffffff
    // would otherwise arrive as -1.
    return static_cast<std::uint32_t>(
        DuCurrentModel().ModuleQuery(module, query, buffer, static_cast<int>(std::min<std::uint32_t>(size, 0x7fffffff))));
}

const char* MapName(const char* name) { return KrModelBound() && name ? DuCurrentModel().MapName(name) : nullptr; }

DkSegmentHandle* FirstSegment() {
    if (!KrModelBound()) return nullptr;
    return reinterpret_cast<DkSegmentHandle*>(const_cast<DuDebugInfo::Segment*>(DuCurrentModel().FirstSegment()));
}

// The handle is the cursor of the walk: it is overwritten with the segment the model returns,
// ready for the next call. Once it has become null, a further call fails instead of starting
// again.
std::uint32_t NextSegment(DkSegmentHandle** handle, char* name, std::uint32_t nameSize, DkLocationRecord* start,
                          DkLocationRecord* end, std::uint32_t* word) {
    if (!KrModelBound() || !handle || !*handle) return kDkFailed;
    std::string text;
    DcLocation from, to;
    std::uint32_t w = 0;
    const auto* segment = reinterpret_cast<const DuDebugInfo::Segment*>(*handle);
    *handle = reinterpret_cast<DkSegmentHandle*>(
        const_cast<DuDebugInfo::Segment*>(DuCurrentModel().NextSegment(segment, text, from, to, w)));
    if (name && nameSize) {
        // The name is cut to leave room for the terminator: "CODE" with a nameSize of 4 arrives as
        // "COD".
        const std::size_t n = std::min<std::size_t>(text.size(), nameSize - 1);
        std::memcpy(name, text.data(), n);
        name[n] = '\0';
    }
    if (start) *start = Record(from);
    if (end) *end = Record(to);
    if (word) *word = w;
    return 0;
}

std::uint32_t ConvertFile(const char* input, const char* output, std::uint32_t word) {
    if (!input || !output) return kDkFailed;
    // The leading :: picks the global converter; without it the name would find this function
    // again. Only the low 8 bits of word are passed on and only the low 16 bits of the result are
    // returned.
    return static_cast<std::uint16_t>(::ConvertFile(input, output, static_cast<std::uint8_t>(word)));
}

void SetNamedWordList(std::uint32_t count, const DkNamedWord* list) {
    std::vector<std::pair<std::string, std::uint32_t>> items;
    // A null list counts as empty and a null name as an empty string. The ranges are set even when
    // no items result.
    for (std::uint32_t i = 0; list && i < count; ++i) items.emplace_back(list[i].name ? list[i].name : "", list[i].word);
    SetDebugInfoRanges(items);
}

std::int32_t GetAsmModeAt(const DkLocationRecord* location) {
    return KrModelBound() && location ? DuCurrentModel().AsmModeAt(At(location)) : 0;
}

// Returns 0 with source positions and 1 when the statement has no source range. In the second case
// kind, flag and location are still filled and the source fields stay zero.
std::uint32_t GetStatementKind(DkStatementHandle* handle, DkStatementDescription* out) {
    if (!handle || !out || !*Statement(handle)) return kDkFailed;
    const DuStatement& s = *Statement(handle)->Get();
    *out = DkStatementDescription{};
    // Kinds outside 1 to 12 are reported as 0, so a model kind of 13 reaches the client as 0.
    out->kind = s.Kind() >= 1 && s.Kind() <= 12 ? static_cast<std::uint32_t>(s.Kind()) : 0;
    out->flag = s.IsExit() ? 1 : 0;
    out->location = Record(s.Location());
    std::vector<DiSourceRange> ranges;
    s.StepInfo(ranges);
    if (ranges.empty()) return 1;
    const auto describe = [](const DiSourcePosition& p, std::uint32_t& line, std::uint32_t& column, char*& file) {
        line = p.Line();
        column = p.Column();
        std::string disk;
        // The file text is null when the position has no file or its name cannot be resolved to
        // one on disk; line and column are set regardless.
        file = p.File() && ResolveDebugName(p.File()->Name(), disk) ? NewText(disk) : nullptr;
    };
    // Only the first range is described. Start and end each get a file text of their own, even for
    // the same file, so both have to be freed.
    describe(ranges.front().Start(), out->startLine, out->startColumn, out->startFile);
    describe(ranges.front().End(), out->endLine, out->endColumn, out->endFile);
    return 0;
}

DkStatementHandle* GetNextStatement(DkStatementHandle* handle) {
    return handle && *Statement(handle) ? Handle((*Statement(handle))->Next()) : nullptr;
}

DkStatementLocationHandle* GetStatementLocation(DkStatementHandle* handle) {
    return handle && *Statement(handle) ? Handle((*Statement(handle))->StatementLocation()) : nullptr;
}

DkSymbolHandle* GetStatementObject(DkStatementHandle* handle) {
    return handle && *Statement(handle) ? Symbol((*Statement(handle))->FunctionSymbol()) : nullptr;
}

// The array and its elements are released separately: FreeArray4 frees the array alone,
// FreeStatementHandle each handle in it. A return of 0 leaves *out null, so there is nothing to
// free.
std::uint32_t GetStatementCallees(DkStatementHandle* handle, DkStatementHandle*** out) {
    if (out) *out = nullptr;
    if (!handle || !out || !*Statement(handle)) return 0;
    std::vector<DuStatementPtr> callees;
    (*Statement(handle))->Successors(callees);
    if (callees.empty()) return 0;
    auto** array = static_cast<DkStatementHandle**>(std::calloc(callees.size(), sizeof(DkStatementHandle*)));
    if (!array) return 0;
    // An empty successor becomes a null element and is still counted.
    for (std::size_t i = 0; i < callees.size(); ++i) array[i] = Handle(callees[i]);
    *out = array;
    return static_cast<std::uint32_t>(callees.size());
}

DkStatementHandle* GetStatementCallTarget(DkStatementHandle* handle, DkLocationRecord* location) {
    if (location) *location = DkLocationRecord{};
    if (!handle || !*Statement(handle)) return nullptr;
    DcLocation callee;
    DuStatementPtr target = (*Statement(handle))->Target(callee);
    // The callee's location is reported for kind 5 only; for other kinds the client sees the
    // zeroed record set above.
    if (location && (*Statement(handle))->Kind() == 5) *location = Record(callee);
    return Handle(std::move(target));
}

DkSymbolHandle* GetCalledFunction(DkStatementHandle* handle) {
    if (!handle || !*Statement(handle)) return nullptr;
    const std::int32_t kind = (*Statement(handle))->Kind();
    return kind == 5 || kind == 7 || kind == 8 ? Symbol((*Statement(handle))->CallTarget()) : nullptr;
}

const void* GetStatementCallWord(DkStatementHandle* handle) {
    return handle && *Statement(handle) ? (*Statement(handle))->StepWord() : nullptr;
}

// The count is the sum of both vectors, which is the length of the one that was filled. The client
// uses it to size the array for the copy slot, which also deletes the list.
DkHandleList* NewList(KrStatementList list, std::uint32_t* count) {
    *count = static_cast<std::uint32_t>(list.statements.size() + list.locations.size());
    return reinterpret_cast<DkHandleList*>(new KrStatementList(std::move(list)));
}

std::uint32_t FindFunctionsAtSource(const DkLocationRecord* location, std::uint32_t* count, DkHandleList** out) {
    if (count) *count = 0;
    if (out) *out = nullptr;
    if (!KrModelBound() || !location || !count || !out) return kDkFailed;
    std::vector<DuStatementLocationPtr> found;
    if (StatementsAt(At(location), found) != 0) return kDkFailed;
    KrStatementList list;
    // The search yields statement locations; each is turned into a statement here, so the list has
    // to be taken with CopyFunctionList.
    for (const DuStatementLocationPtr& f : found) list.statements.push_back(MakeStatement(*f.Get()));
    *out = NewList(std::move(list), count);
    return 0;
}

std::uint32_t FindStatementsAtFileLine(const DkSourcePositionRecord* position, std::uint32_t* count, DkHandleList** out) {
    if (count) *count = 0;
    if (out) *out = nullptr;
    if (!KrModelBound() || !position || !position->file || !count || !out) return kDkFailed;
    std::string known;
    // The client's file name must first be mapped to a name the debug information knows; a file
    // without one fails before any search.
    if (!ResolveDiskName(position->file, known)) return kDkFailed;
    KrStatementList list;
    if (StatementsAtSource(DuSourceLocation(known, position->line, position->column), list.statements) != 0)
        return kDkFailed;
    *out = NewList(std::move(list), count);
    return 0;
}

// Ends the life of the list: the handle must not be used afterwards. A null array just discards
// the list, and otherwise the array needs room for the count the search reported. The new handles
// are the client's to release.
void CopyFunctionList(DkHandleList* handle, DkStatementHandle** array) {
    KrStatementList* list = List(handle);
    if (!list) return;
    for (std::size_t i = 0; array && i < list->statements.size(); ++i) array[i] = Handle(list->statements[i]);
    delete list;
}

std::uint32_t FindStatementsAtLocation(const DkLocationRecord* location, std::uint32_t* count, DkHandleList** out) {
    if (count) *count = 0;
    if (out) *out = nullptr;
    if (!KrModelBound() || !location || !count || !out) return kDkFailed;
    KrStatementList list;
    if (StatementsAt(At(location), list.locations) != 0) return kDkFailed;
    *out = NewList(std::move(list), count);
    return 0;
}

void CopyStatementList(DkHandleList* handle, DkStatementLocationHandle** array) {
    KrStatementList* list = List(handle);
    if (!list) return;
    for (std::size_t i = 0; array && i < list->locations.size(); ++i) array[i] = Handle(list->locations[i]);
    delete list;
}

// The return value and *out are the same new handle, so it is released once, independently of the
// original.
DkStatementHandle* CloneStatement(DkStatementHandle* handle, DkStatementHandle** out) {
    DkStatementHandle* copy = handle && *Statement(handle) ? Handle(*Statement(handle)) : nullptr;
    if (out) *out = copy;
    return copy;
}

// Source files read whole, once, with the offsets at which their lines start.
class KrTextTable {
public:
    // Lines a to c and columns b and d count from 0, and the end column is included. A negative b
    // asks for whole lines and ignores d. The lock is held throughout because Get may add an entry
    // to the shared map.
    std::string Lookup(const std::string& name, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
        std::lock_guard<std::mutex> lock(mutex_);
        const Text& t = Get(name);
        const auto lines = static_cast<std::int64_t>(t.starts.size());
        // A file that could not be opened has no line starts, so every request for it ends here
        // with an empty text.
        if (a < 0 || c < 0 || c >= lines || a >= lines) return {};
        std::size_t from, to;  // [from, to)
        if (b < 0) {
            from = t.starts[a];
            to = c + 1 < lines ? t.starts[c + 1] - 1 : t.text.size();
        } else {
            from = t.starts[a] + static_cast<std::size_t>(b);
            to = t.starts[c] + static_cast<std::size_t>(d < 0 ? 0 : d) + 1;
        }
        // Columns come from the caller and may point past the end, so the end is clamped; a start
        // at or beyond it yields an empty text.
        to = std::min(to, t.text.size());
        return from < to ? t.text.substr(from, to - from) : std::string();
    }

private:
    struct Text {
        std::string text;
        // Starts with offset 0, so even an empty file has one line.
        std::vector<std::size_t> starts{0};
    };
    // Call with mutex_ held. The returned reference stays valid as the table grows, since a
    // std::map does not move its elements.
    const Text& Get(const std::string& name) {
        auto it = texts_.find(name);
        if (it != texts_.end()) return it->second;
        // The entry is made before the file is read, under the name as given. A file that cannot
        // be opened is therefore remembered too and not tried again.
        Text& t = texts_[name];
        std::string disk;
        if (!ResolveDebugName(name, disk)) disk = name;
        std::ifstream in(disk, std::ios::binary);
        if (!in) {
            t.starts.clear();
            return t;
        }
        std::stringstream bytes;
        bytes << in.rdbuf();
        t.text = bytes.str();
        // Text ends at the first null byte; without one, find gives npos and substr keeps
        // everything.
        t.text = t.text.substr(0, t.text.find('\0'));
        // Line ends arrive as single line feeds, as a text-mode read gives them.
        std::string lf;
        // Only a carriage return directly before a line feed is dropped, and this must happen
        // before the starts are computed: "a\r\nb" becomes "a\nb" with starts 0 and 2.
        lf.reserve(t.text.size());
        for (std::size_t i = 0; i < t.text.size(); ++i)
            if (!(t.text[i] == '\r' && i + 1 < t.text.size() && t.text[i + 1] == '\n')) lf += t.text[i];
        t.text.swap(lf);
        for (std::size_t i = 0; i < t.text.size(); ++i)
            if (t.text[i] == '\n') t.starts.push_back(i + 1);
        return t;
    }
    std::mutex mutex_;
    std::map<std::string, Text> texts_;
};

KrTextTable& TextTable() {
    // One table serves both LookupText and RangeText, so a file read for either is not read again
    // for the other.
    static KrTextTable table;
    return table;
}

char* LookupText(const char* file, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    // A null file gives an allocated empty text rather than null, so the client frees the result
    // in the same way.
    return NewText(file ? TextTable().Lookup(file, a, b, c, d) : std::string());
}

// The source text a range covers; a position without a column takes its whole line.
std::string RangeText(const DiSourceRange& range) {
    const DiSourcePosition start = range.Start(), end = range.End();
    if (!start.File() || start.Line() == 0 || end.Line() < start.Line()) return {};
    const auto column = [](const DiSourcePosition& p) { return static_cast<std::int32_t>(p.Column()) - 1; };
    const bool whole = start.Column() == 0 || end.Column() == 0;
    return TextTable().Lookup(start.File()->Name(), static_cast<std::int32_t>(start.Line()) - 1,
                              whole ? -1 : column(start), static_cast<std::int32_t>(end.Line()) - 1,
                              whole ? -1 : column(end));
}

// The records slot 156 handed out and slot 157 has not taken back.
std::mutex listsMutex;
// Membership decides whether KrFreeAutoExpressionList may release a block, so each record must be
// entered before it is handed out.
std::set<void*> lists;

DkAutoExpressionList* NewAutoExpressionList(DkContextHandle* context) {
    if (!context) return nullptr;
    std::vector<std::string> names;
    std::vector<DeValue> values;
    // RangeText is passed in so that the collector can get at source text through the shared
    // table. Without a bound model the client still receives a record, with a count of 0.
    if (KrModelBound()) DeNamesInUse::Instance().Collect(*reinterpret_cast<DuContext*>(context), names, values, RangeText);
    auto* list = new DkAutoExpressionList;
    list->count = static_cast<std::uint32_t>(names.size());
    // The extra element keeps the arrays from having zero length; it is never set, so count is the
    // only bound to go by.
    list->texts = new char*[names.size() + 1];
    list->values = new DkValueHandle*[names.size() + 1];
    for (std::size_t i = 0; i < names.size(); ++i) {
        list->texts[i] = NewText(names[i]);
        // texts[i] and values[i] belong together, which relies on names and values being equally
        // long. Each value is a heap copy owned by the record.
        list->values[i] = reinterpret_cast<DkValueHandle*>(new DeValue(values[i]));
    }
    std::lock_guard<std::mutex> lock(listsMutex);
    lists.insert(list);
    return list;
}

}  // namespace

bool KrFreeAutoExpressionList(void* block) {
    {
        std::lock_guard<std::mutex> lock(listsMutex);
        // Erasing under the lock claims the block: of two calls with the same address only one
        // goes on to free it. False tells the caller that the block is not a list held here and
        // was left untouched.
        if (!block || lists.erase(block) == 0) return false;
    }
    auto* list = static_cast<DkAutoExpressionList*>(block);
    for (std::uint32_t i = 0; i < list->count; ++i) {
        // Each release matches its allocation: the texts came from malloc in NewText, while the
        // values, the arrays and the record came from new.
        std::free(list->texts[i]);
        delete reinterpret_cast<DeValue*>(list->values[i]);
    }
    delete[] list->texts;
    delete[] list->values;
    delete list;
    return true;
}

void KrFillStatementSlots(DkKernelFunctions_1& table) {
    table.ModuleQuery = ModuleQuery;
    table.MapName = MapName;
    table.FirstSegment = FirstSegment;
    table.NextSegment = NextSegment;
    table.ConvertFile = ConvertFile;
    table.SetNamedWordList = SetNamedWordList;
    table.GetAsmModeAt = GetAsmModeAt;
    table.GetStatementKind = GetStatementKind;
    table.FreeStatementHandle = [](DkStatementHandle* h) { delete Statement(h); };
    // Frees just the array GetStatementCallees returned, not the statement handles in it.
    table.FreeArray4 = [](void* array) { std::free(array); };
    table.GetNextStatement = GetNextStatement;
    table.GetStatementLocation = GetStatementLocation;
    table.GetStatementObject = GetStatementObject;
    table.GetStatementCallees = GetStatementCallees;
    table.GetStatementCallTarget = GetStatementCallTarget;
    table.GetCalledFunction = GetCalledFunction;
    table.GetStatementCallWord = GetStatementCallWord;
    table.FindFunctionsAtSource = FindFunctionsAtSource;
    table.FindStatementsAtFileLine = FindStatementsAtFileLine;
    table.CopyFunctionList = CopyFunctionList;
    // Despite its name this slot takes a statement location handle; statement handles go to
    // FreeStatementHandle, as the two point to different types.
    table.FreeStatement = [](DkStatementLocationHandle* h) { delete Located(h); };
    table.FindStatementsAtLocation = FindStatementsAtLocation;
    table.CopyStatementList = CopyStatementList;
    table.CloneStatement = CloneStatement;
    table.LookupText = LookupText;
    table.NewAutoExpressionList = NewAutoExpressionList;
}
