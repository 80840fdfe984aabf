/*
 * Collects the source ranges of statement entries per file and answers which entries stand at a
 * line and column, or nearest to it. AddProgram sorts each program's ranges into file records,
 * Finish turns them into one interval index per record, and LocationsAtSource reads those indexes.
 * All programs must therefore be added before Finish, which indexes a record only once. Entries
 * are kept as a program pointer and an index, so the programs must outlive this object.
 */
#include "debugger/kernel/model/DuSrcInfo.h"

#include <algorithm>
#include <cctype>

#include "debugger/kernel/model/DuSourceLocation.h"

namespace {

// Entries that a source position may name: not undefined, not function beginnings,
// continuations, returns or overlay gates.
bool IsUsable(const DuSrcInfo::EntryRef& entry) {
    switch (entry.first->info->StepRef(entry.second).StepKind()) {
    case OgStatementStep::kUndefined:
    case OgStatementStep::kFuncBegin:
    case OgStatementStep::kContinuation:
    case OgStatementStep::kReturn:
    case OgStatementStep::kOverlayGate: return false;
    default: return true;
    }
}

bool AnyUsable(const std::vector<DuSrcInfo::EntryRef>& entries) {
    return std::any_of(entries.begin(), entries.end(), IsUsable);
}

struct Candidate {
    DuSrcInfo::Position position;
    const std::vector<DuSrcInfo::EntryRef>* entries = nullptr;
};

}  // namespace

// Since the maps use this order, names that differ only in letter case share one record. The cast
// matters because tolower is undefined for negative char values, which bytes above 127 can be.
bool DuSrcInfo::NameLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// The drive colon also cuts, so "C:main.c" gives "main.c" just as "C:\src\main.c" does; a path
// that ends in a separator gives an empty name.
std::string DuShortFileName(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The record keeps the spelling it was first created with. It lives in its own heap object, so the
// returned reference and the pointer in shortNames_ stay valid as the maps grow.
DuSrcInfo::FileRecord& DuSrcInfo::FindOrCreate(const std::string& name) {
    auto found = files_.find(name);
    if (found != files_.end()) return *found->second;
    auto record = std::make_unique<FileRecord>();
    record->name = name;
    FileRecord& result = *record;
    files_.emplace(name, std::move(record));
    shortNames_.emplace(DuShortFileName(name), &result);  // the first file of a short name stays
    return result;
}

void DuSrcInfo::AddProgram(const DuStatInfo::Program& program) {
    const OgStatementInfo& info = *program.info;
    for (std::uint32_t entry = 0; entry < info.StepCount(); ++entry) {
        const OgStatementStep& step = info.StepRef(entry);
        const DiSourcePosition mainStart = step.PrimaryRange().Start();
        // Without a real primary start the entry is dropped whole, its other ranges included.
        if (mainStart.IsNone() || mainStart.IsEnd()) continue;
        for (std::uint32_t i = 0; i < step.RangeCount(); ++i) {
            const DiSourceRange& range = step.Range(i);
            const DiFile* file = range.Start().File();
            if (!file) continue;
            const Position start{range.Start().Line(), range.Start().Column()};
            const Position end{range.End().Line(), range.End().Column() + 1};
            if (PositionLess()(end, start)) continue;  // an end before the start covers nothing
            FindOrCreate(file->Name()).ranges.push_back({start, end, {&program, entry}});
        }
    }
}

void DuSrcInfo::Finish() {
    for (auto& [name, record] : files_) {
        if (record->finished) continue;
        for (const FileRecord::LineRange& range : record->ranges) record->index.Add(range.start, range.end, range.entry);
        record->index.Finish();
        record->finished = true;
    }
}

// The full name goes first, so a short name shared by several files decides only when that fails;
// `found` is left as it was when both lookups fail.
bool DuSrcInfo::FindFile(const std::string& name, std::string& found) const {
    if (const FileRecord* record = Record(name)) {
        found = record->name;
        return true;
    }
    // A name from elsewhere (a disk path) still finds the file by its file name.
    const auto byShortName = shortNames_.find(DuShortFileName(name));
    if (byShortName == shortNames_.end()) return false;
    found = byShortName->second->name;
    return true;
}

const DuSrcInfo::FileRecord* DuSrcInfo::Record(const std::string& name) const {
    const auto found = files_.find(name);
    return found == files_.end() ? nullptr : found->second.get();
}

// Looks the file up by its full name only, so a disk path has to pass through FindFile first.
int DuSrcInfo::LocationsAtSource(const DuSourceLocation& where, std::vector<EntryRef>& out) const {
    const FileRecord* record = Record(where.FileName());
    if (!record) return 0;
    const Position position{where.Line(), where.Column()};
    const PositionLess less;
    const auto& intervals = record->index.Intervals();

    if (const std::vector<EntryRef>* hit = record->index.At(position); hit && AnyUsable(*hit)) {
        out.insert(out.end(), hit->begin(), hit->end());
        return static_cast<int>(hit->size());
    }

    // Backwards: intervals that start before the search position, nearest first.
    Candidate before{position, nullptr};
    Position search = position;
    for (;;) {
        // Both searches rely on the intervals being sorted by start. The one before the lower
        // bound is the nearest earlier start, and taking it as the next search position moves each
        // round strictly backwards until the loop ends.
        const auto next = std::lower_bound(intervals.begin(), intervals.end(), search,
                                           [&](const auto& interval, const Position& at) { return less(interval.start, at); });
        if (next == intervals.begin()) break;
        const auto& interval = *(next - 1);
        search = interval.start;
        if (AnyUsable(interval.items)) {
            before = {interval.end, &interval.items};
            break;
        }
        before = {interval.start, &interval.items};
    }

    // Forwards: intervals that start after the search position, nearest first.
    Candidate after{position, nullptr};
    search = position;
    for (;;) {
        const auto next = std::upper_bound(intervals.begin(), intervals.end(), search,
                                           [&](const Position& at, const auto& interval) { return less(at, interval.start); });
        if (next == intervals.end()) break;
        search = next->start;
        after = {next->start, &next->items};
        if (AnyUsable(next->items)) break;
    }

    const Candidate* chosen = &before;
    // The same line counts before distance. With the earlier interval ending at 10:15 and the
    // later one starting at 10:22, a search at 10:20 compares 5 with 2 and takes the later; a tie
    // keeps the earlier one. If the earlier one is on another line, the later one is taken
    // wherever it starts.
    if (before.position.line != position.line) {
        chosen = &after;
    } else if (after.position.line == position.line) {
        const std::uint32_t afterDistance = after.position.column - position.column;
        const std::uint32_t beforeDistance = position.column - before.position.column;
        if (afterDistance < beforeDistance) chosen = &after;
    }
    out.clear();
    if (chosen->entries) out = *chosen->entries;
    return static_cast<int>(out.size());
}
