/*
 * Maps a trace's records to display rows and to call-depth entries, and keeps both in step with
 * the provider. Update takes a poll result, either polled directly or left by OnIdle after a
 * fetch, and resets or shifts the lists; OnIdle then feeds new records to ProcessRecord in
 * batches. In rows_ a record not yet expanded is stored as its bitwise complement, and RecordOfRow
 * replaces it with one entry per line. Both lists stay ascending by record, which the binary
 * searches need. Row indices hold only until the next expansion or update.
 */
#include "debugger/gui/trace/DbuTraceHelper.h"

#include <algorithm>

#include "common/shellkit/IfPersistentStorage.h"

using dkit::DcLocation;

namespace {

constexpr const char* kStorage = "Debug";
constexpr const char* kSection = "TraceHelper";
// Unexpanded rows expanded together with the one asked for.
constexpr std::int32_t kExpandAtOnce = 16;

// The parts of a text split at "\n": a final "\n" gives a final empty part.
std::vector<std::string> SplitLines(const std::string& text) {
    // The number of parts is one more than NewlinesIn gives: an empty text yields one empty part,
    // and "a\nb\n" yields "a", "b" and "".
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::uint32_t NewlinesIn(const std::string& text) {
    return static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

DbuTraceHelper::DbuTraceHelper(DbuTraceDataProvider& provider, std::unique_ptr<DbuTraceTarget> target)
    : IfIdleChore(false), provider_(provider), target_(target ? std::move(target) : DbuMakeKernelTraceTarget()) {
    // These defaults are set before GetLayout, so a provider that leaves them alone still gets a
    // trace column at position 0.
    layout_.traceColumn = 0;
    layout_.traceTitle = DbuTraceText(25678);
    layout_.traceWidth = 300;
    provider_.GetLayout(layout_);
    traits_ = provider_.GetTraits();
    remapper_ = provider_.CreateRemapper();
    if (const IfPersistentStorage* storage = IfPersistentStorage::GetStorage(kStorage)) RestoreSettings(*storage);
}

// The provider is held by reference and asked for its enabled state here, so it must outlive the
// helper.
DbuTraceHelper::~DbuTraceHelper() {
    if (IfPersistentStorage* storage = IfPersistentStorage::GetStorage(kStorage)) StoreSettings(*storage);
}

// A setting that cannot be loaded leaves the current value as it is.
void DbuTraceHelper::RestoreSettings(const IfPersistentStorage& storage) {
    unsigned long value = 0;
    if (storage.Load(kSection, "Enabled", value)) provider_.SetEnabled(value != 0);
    if (storage.Load(kSection, "ShowSource", value)) showSource_ = value != 0;
}

void DbuTraceHelper::StoreSettings(IfPersistentStorage& storage) {
    storage.DeleteSection(kSection);
    storage.Store(kSection, "Enabled", static_cast<unsigned long>(provider_.IsEnabled() ? 1 : 0));
    storage.Store(kSection, "ShowSource", static_cast<unsigned long>(showSource_ ? 1 : 0));
}

// While a fetch is pending one row stands for the whole trace, whatever rows_ still holds.
std::int32_t DbuTraceHelper::TraceRowCount() const {
    return fetchPending_ ? 1 : static_cast<std::int32_t>(rows_.size());
}

std::int32_t DbuTraceHelper::FunctionRowCount() const {
    return building_ ? 1 : static_cast<std::int32_t>(entries_.size());
}

// A result left by OnIdle is consumed once in place of a new poll, so its counts are not applied
// twice. While a fetch is pending nothing is polled here; OnIdle does that.
bool DbuTraceHelper::Update() {
    if (fetchPending_) return false;
    std::uint32_t result = 0, added = 0, dropped = 0;
    bool answer = false;
    if (fetched_) {
        result = fetchedResult_;
        added = fetchedAdded_;
        dropped = fetchedDropped_;
        fetched_ = false;
        answer = true;
    } else {
        result = provider_.PollChanges(added, dropped);
    }
    switch (result) {
    case kDbuTracePollReload:
        Reset(true);
        ClearFindResults();
        return true;
    case kDbuTracePollChanged:
        // With nothing added or dropped, a finished fetch still counts as a change, because the
        // single waiting row must give way to the real ones.
        if (added == 0 && dropped == 0) return answer;
        ApplyChanges(added, dropped);
        ClearFindResults();
        return true;
    case kDbuTracePollNotReady: refreshWhenFetched_ = fetchPending_ = functionChanged_ = building_ = true; return true;
    default: return false;
    }
}

// Without a restart only the expansion is undone; the function entries and their progress stay, as
// they do not depend on line counts.
void DbuTraceHelper::Reset(bool restart) {
    const std::int32_t n = static_cast<std::int32_t>(provider_.GetRecordCount());
    rows_.resize(static_cast<std::size_t>(n));
    // The complement keeps record 0 distinguishable: it is stored as -1 while unexpanded and as 0
    // once expanded.
    for (std::int32_t i = 0; i < n; ++i) rows_[static_cast<std::size_t>(i)] = ~i;
    if (!restart) return;
    depth_ = 0;
    previousKind_ = kDbuTraceNoRecord;
    entries_.clear();
    processed_ = 0;
    functionChanged_ = building_ = true;
}

// Handles a trace that lost its oldest records and gained new ones at the end. Dropping comes
// first, since the remaining records must be renumbered from 0 before the new indices fit behind
// them.
void DbuTraceHelper::ApplyChanges(std::uint32_t added, std::uint32_t dropped) {
    const auto kept = std::find_if(rows_.begin(), rows_.end(), [&](std::int32_t v) { return RecordOf(v) >= dropped; });
    rows_.erase(rows_.begin(), kept);
    // Expanded and unexpanded rows are shifted alike: with 3 dropped, 5 becomes 2 and ~5 becomes
    // ~2.
    for (std::int32_t& v : rows_)
        v = v >= 0 ? v - static_cast<std::int32_t>(dropped) : ~(~v - static_cast<std::int32_t>(dropped));
    // An odd shift turns even records into odd ones; flipping the parity compensates, so a
    // surviving record keeps its combined parity.
    if (dropped % 2) traceParity_ = !traceParity_;
    const std::uint32_t n = provider_.GetRecordCount();
    // The added records are the last ones the provider holds. Limiting the count to n keeps the
    // unsigned subtraction from wrapping.
    for (std::uint32_t r = n - std::min(added, n); r < n; ++r) rows_.push_back(~static_cast<std::int32_t>(r));

    std::size_t removed = 0;
    while (!entries_.empty() && entries_.front().record < dropped) {
        entries_.pop_front();
        ++removed;
    }
    if (removed % 2) functionParity_ = !functionParity_;
    for (FunctionEntry& entry : entries_) entry.record -= dropped;
    if (entries_.empty()) {
        // With no entry left there is no depth to continue from, so the next instruction record
        // starts a new entry near the outermost level.
        depth_ = 0;
        previousKind_ = kDbuTraceNoRecord;
    }
    processed_ = processed_ > dropped ? processed_ - dropped : 0;
    if (processed_ < n) functionChanged_ = building_ = true;
}

// Expansion happens in place: if rows ~0, ~1, ~2 take 2, 1 and 3 lines, asking for row 0 leaves 0,
// 0, 1, 2, 2, 2 and reports 3 added. An empty trace gives record 0.
std::uint32_t DbuTraceHelper::RecordOfRow(std::int32_t row, std::int32_t* added, std::int32_t* line) {
    if (added) *added = 0;
    if (line) *line = 0;
    if (rows_.empty()) return 0;
    std::int32_t a = std::clamp<std::int32_t>(row, 0, static_cast<std::int32_t>(rows_.size()) - 1);
    if (rows_[static_cast<std::size_t>(a)] < 0) {
        std::vector<std::int32_t> expanded;
        std::size_t end = static_cast<std::size_t>(a);
        for (; end < rows_.size() && rows_[end] < 0 && end - static_cast<std::size_t>(a) < kExpandAtOnce; ++end) {
            const std::int32_t r = ~rows_[end];
            DcLocation location;
            bool notAnInstruction = false;
            std::uint32_t lines = 1;
            // An unreadable or non-instruction record keeps a single line. CountLines never gives
            // less than one, so no record loses its row and index a stays valid.
            if (provider_.GetRecord(static_cast<std::uint32_t>(r), &location, nullptr, &notAnInstruction) &&
                !notAnInstruction)
                lines = CountLines(location);
            expanded.insert(expanded.end(), lines, r);
        }
        const std::size_t replaced = end - static_cast<std::size_t>(a);
        rows_.erase(rows_.begin() + a, rows_.begin() + static_cast<std::ptrdiff_t>(end));
        rows_.insert(rows_.begin() + a, expanded.begin(), expanded.end());
        if (added) *added = static_cast<std::int32_t>(expanded.size() - replaced);
    }
    const std::int32_t record = rows_[static_cast<std::size_t>(a)];
    if (line) {
        // The lines of a record are adjacent and equal, so stepping back to the first of them
        // gives the line number.
        std::int32_t first = a;
        while (first > 0 && rows_[static_cast<std::size_t>(first) - 1] == record) --first;
        *line = a - first;
    }
    return static_cast<std::uint32_t>(record);
}

// Must agree with BuildLines on the number of lines, because rows_ is sized from this count. A
// failed disassembly takes one line, which BuildLines fills with the location.
std::uint32_t DbuTraceHelper::CountLines(const DcLocation& location, std::uint32_t* sourceLines) {
    std::uint32_t s = 0;
    if (showSource_ && !target_->StatementLines(location, s, nullptr)) s = 0;
    std::string text;
    const std::uint32_t instructionLines =
        target_->Disassemble(location, layout_.disassembly, text) != 0 ? 1 : NewlinesIn(text) + 1;
    if (sourceLines) *sourceLines = s;
    return s + instructionLines;
}

std::uint32_t DbuTraceHelper::BuildLines(const DcLocation& location, std::vector<std::string>* lines,
                                         std::uint32_t* sourceLines) {
    std::vector<std::string> all;
    std::uint32_t s = 0;
    std::string source;
    if (showSource_ && target_->StatementLines(location, s, &source)) {
        // The kernel gives whole lines, each ending in a line feed; the statement's lines are
        // exactly as many as CountLines counts, so the rows of a record stay where they were.
        std::vector<std::string> parts = SplitLines(source);
        // The final line feed leaves an empty last part, which this cuts off: two source lines
        // split into three parts and come back to two.
        parts.resize(s);
        all = std::move(parts);
    } else {
        s = 0;
    }
    std::string text;
    if (target_->Disassemble(location, layout_.disassembly, text) != 0) {
        all.push_back(target_->LocationText(location));
    } else {
        std::vector<std::string> parts = SplitLines(text);
        all.insert(all.end(), parts.begin(), parts.end());
    }
    if (sourceLines) *sourceLines = s;
    const auto count = static_cast<std::uint32_t>(all.size());
    if (lines) *lines = std::move(all);
    return count;
}

// A record that is no instruction is replaced by the one before it, or by the one after it when
// PreviousRecord returns the same record. Without a remapper the result is false even if the
// provider moved.
bool DbuTraceHelper::BrowseTo(std::uint32_t record) {
    DcLocation location;
    bool notAnInstruction = false;
    if (provider_.GetRecord(record, &location, nullptr, &notAnInstruction) && notAnInstruction) {
        const std::uint32_t previous = provider_.PreviousRecord(record);
        record = previous != record ? previous : provider_.NextRecord(record);
    }
    if (!provider_.BrowseTo(record) || !remapper_) return false;
    return target_->EnterBrowseContext(*remapper_);
}

void DbuTraceHelper::LeaveBrowse() { target_->LeaveBrowseContext(); }

// Must be called in ascending record order, since each decision rests on the kind of the previous
// instruction. For the kinds other, call, other, return, other, entries arise at records 0, 2 and
// 4 with depths 0, 1 and 0. Skipped records leave the previous kind untouched.
void DbuTraceHelper::ProcessRecord(std::uint32_t record) {
    DcLocation location;
    bool notAnInstruction = false;
    if (!provider_.GetRecord(record, &location, nullptr, &notAnInstruction) || notAnInstruction) return;
    const std::uint32_t k = provider_.ClassifyRecord(record);
    const std::uint32_t p = previousKind_;
    // The depth change before the entry, and whether there is one: a call goes one level
    // deeper, a return one level up, an entry address one more level (two right after a call).
    std::int32_t step = 0;
    bool append = true;
    // An entry address right after a return adds an entry at the same depth, since one level up
    // and one level down cancel out.
    if (k == kDbuTraceEntry) {
        if (p == kDbuTraceCall)
            step = 2;
        else if (p == kDbuTraceOther || p == kDbuTraceNoRecord)
            step = 1;
        else
            append = p == kDbuTraceReturn;
    } else {
        if (p == kDbuTraceCall)
            step = 1;
        else if (p == kDbuTraceReturn)
            step = -1;
        else
            append = p == kDbuTraceNoRecord;
    }
    if (append) {
        depth_ += step;
        entries_.push_back({record, depth_});
    }
    // An entry address is remembered as an ordinary instruction, so the one after it does not open
    // a second entry.
    previousKind_ = k == kDbuTraceEntry ? kDbuTraceOther : k;
}

// True asks for another call: the fetch is still not ready, or records remain after this batch. A
// finished fetch is only stored; the next Update applies it.
bool DbuTraceHelper::OnIdle() {
    if (fetchPending_) {
        fetchedResult_ = provider_.PollChanges(fetchedAdded_, fetchedDropped_);
        if (fetchedResult_ == kDbuTracePollNotReady) return true;
        fetched_ = true;
        fetchPending_ = false;
        return false;
    }
    if (!building_ || target_->IsExecuting()) return false;
    const std::uint32_t n = provider_.GetRecordCount();
    // A batch of 0 would never advance and would ask for idle time forever.
    const std::uint32_t batch = std::max<std::uint32_t>(traits_.functionTraceBatch, 1);
    // The sum is formed in 64 bits, so a large batch cannot wrap below processed_.
    const std::uint32_t end = std::min<std::uint64_t>(n, std::uint64_t{processed_} + batch);
    for (; processed_ < end; ++processed_) ProcessRecord(processed_);
    if (end < n) return true;
    building_ = false;
    std::int32_t shallowest = 0;
    for (const FunctionEntry& entry : entries_) shallowest = std::min(shallowest, entry.depth);
    // A trace that begins inside a call returns above its starting level. Depths 0, -1 become 1,
    // 0, and depth_ moves along so that later records continue on the same scale.
    if (shallowest < 0) {
        for (FunctionEntry& entry : entries_) entry.depth -= shallowest;
        depth_ -= shallowest;
    }
    return false;
}

std::uint32_t DbuTraceHelper::FunctionEntryOf(std::int32_t row, std::int32_t& depth) const {
    depth = 0;
    if (entries_.empty()) return 0;
    const FunctionEntry& entry = entries_[static_cast<std::size_t>(
        std::clamp<std::int32_t>(row, 0, static_cast<std::int32_t>(entries_.size()) - 1))];
    depth = entry.depth;
    return entry.record;
}

// With entries at records 0, 4 and 9, record 5 gives row 1.
std::int32_t DbuTraceHelper::FunctionRowOfRecord(std::uint32_t record) const {
    const auto after = std::upper_bound(entries_.begin(), entries_.end(), record,
                                        [](std::uint32_t r, const FunctionEntry& e) { return r < e.record; });
    return static_cast<std::int32_t>(after - entries_.begin()) - 1;
}

std::string DbuTraceHelper::FunctionLabel(const DcLocation& location, std::int32_t depth) {
    // Depths can be negative until the build has finished; converted to an unsigned length they
    // would become huge.
    const std::string indent(static_cast<std::size_t>(std::max(depth, 0)), ' ');
    std::string name;
    std::optional<std::uint64_t> offset;
    if (!target_->FunctionOf(provider_, location, name, offset)) return indent + DbuTraceText(25671);
    std::string label;
    if (layout_.disassembly.addressColumn != 0) label = target_->LocationText(location) + ":";
    label += indent + name;
    if (offset) label += " + " + std::to_string(*offset);
    return label;
}

// Comparing through RecordOf lets the search cross expanded and unexpanded rows: in 0, 0, 1, ~2,
// record 0 gives row 1.
std::int32_t DbuTraceHelper::LastRowOfRecord(std::uint32_t record) const {
    const auto after = std::upper_bound(rows_.begin(), rows_.end(), record,
                                        [](std::uint32_t r, std::int32_t v) { return r < RecordOf(v); });
    return static_cast<std::int32_t>(after - rows_.begin()) - 1;
}

// RecordOfRow may expand rows, so the search runs after it and its result fits the rows as they
// are then.
std::int32_t DbuTraceHelper::RowOfPreviousRecord(std::int32_t row) {
    return LastRowOfRecord(provider_.PreviousRecord(RecordOfRow(row)));
}

std::int32_t DbuTraceHelper::RowOfNextRecord(std::int32_t row) {
    return LastRowOfRecord(provider_.NextRecord(RecordOfRow(row)));
}

std::uint32_t DbuTraceHelper::RemainingRecords() {
    const std::uint32_t n = provider_.GetRecordCount();
    // The provider's count can be below processed_ until an Update has applied the change, hence
    // the check before subtracting.
    return n > processed_ ? n - processed_ : 0;
}
