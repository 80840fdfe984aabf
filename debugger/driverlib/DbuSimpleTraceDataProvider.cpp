/*
 * Answers the trace windows from the module's single trace store and keeps no records itself; its
 * own state is the code zone, the enabled switch and the record count at the last poll. Recording
 * asks this switch before it appends, so disabling stops new records while the old ones stay
 * readable. A poll takes the store's change counters and resets them, so a second poller would
 * miss the changes the first one took.
 */
#include "debugger/driverlib/DbuSimpleTraceDataProvider.h"

#include "debugger/driverlib/DbuTraceStore.h"

namespace {
constexpr std::uint32_t kFunctionTraceBatch = 100;
constexpr std::int32_t kNumberWidth = 80, kExpressionWidth = 100;
}  // namespace

DbuSimpleTraceDataProvider::DbuSimpleTraceDataProvider(std::uint32_t codeZone, std::size_t capacity)
    : codeZone_(codeZone) {
    // A store that already has this capacity keeps its records, so a new provider can start with
    // those of the one before.
    DbuTraceStore::Instance().Init(capacity);
}

std::uint32_t DbuSimpleTraceDataProvider::GetRecordCount() { return DbuTraceStore::Instance().RecordCount(); }

bool DbuSimpleTraceDataProvider::GetRecord(std::uint32_t index, dkit::DcLocation* location,
                                           std::vector<std::string>* cells, bool* notAnInstruction) {
    const DbuTraceStore& store = DbuTraceStore::Instance();
    if (notAnInstruction) *notAnInstruction = false;
    if (location) *location = dkit::DcLocation(codeZone_, store.Address(index));
    if (cells) {
        // The number goes first and the row's values follow, the same order in which GetColumns
        // lists the titles.
        cells->push_back(DbuFormatRecordNumber(store.RecordNumber(index)));
        const std::vector<std::string>& row = store.Row(index);
        cells->insert(cells->end(), row.begin(), row.end());
    }
    return true;
}

DbuTraceTraits DbuSimpleTraceDataProvider::GetTraits() { return {kFunctionTraceBatch, false}; }

void DbuSimpleTraceDataProvider::Clear() { DbuClearTrace(); }

std::uint32_t DbuSimpleTraceDataProvider::PollChanges(std::uint32_t& added, std::uint32_t& dropped) {
    DbuTraceStore& store = DbuTraceStore::Instance();
    std::uint64_t addedSince = 0, droppedSince = 0;
    store.TakeChanges(addedSince, droppedSince);
    const std::uint32_t seen = seenCount_;
    // Updated before the reload answer too, so that the next poll compares with what the windows
    // have just reread.
    seenCount_ = store.RecordCount();
    // More records went than the windows hold: what they show cannot be brought up to date.
    if (droppedSince > seen) return kDbuTracePollReload;
    added = static_cast<std::uint32_t>(addedSince);
    dropped = static_cast<std::uint32_t>(droppedSince);
    return kDbuTracePollChanged;
}

bool DbuSimpleTraceDataProvider::CanToggle() { return true; }
bool DbuSimpleTraceDataProvider::IsEnabled() { return enabled_; }

bool DbuSimpleTraceDataProvider::SetEnabled(bool enabled) {
    enabled_ = enabled;
    return true;
}

std::uint32_t DbuSimpleTraceDataProvider::GetColumns(std::vector<DbuTraceColumn>& columns) {
    columns.push_back({"#", kNumberWidth, false});
    for (const DbuTraceExpression& expression : DbuTraceStore::Instance().Expressions())
        columns.push_back({expression.text, kExpressionWidth, true});
    return static_cast<std::uint32_t>(columns.size());
}

// The record number holds column 0, so the instruction is shown at index 1.
void DbuSimpleTraceDataProvider::GetLayout(DbuTraceLayout& layout) { layout.traceColumn = 1; }
