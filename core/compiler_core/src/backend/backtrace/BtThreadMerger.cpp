/*
 * Records the rows of several threads and joins them into one table. AddThread returns a recording
 * builder already holding the convention's entry row; operations on it change the current row, and
 * a snapshot is stored once code has been passed. Finish closes every recording, steps through the
 * offsets where some thread's row begins, joins the snapshots in force there and sends an advance
 * and the changed rules to the output builder. All recording must therefore be done before Finish.
 */
#include "core/compiler_core/src/backend/backtrace/BtThreadMerger.h"

#include <limits>

#include "core/compiler_core/src/backend/backtrace/BtRowData.h"

namespace {

constexpr std::uint32_t kEndOfTable = std::numeric_limits<std::uint32_t>::max();

struct Snapshot {
    std::uint32_t start;
    bool valid;
    std::vector<BtResourceRule> resources;
    std::vector<BtCfaRule> cfas;
};

// Joins row J into U: a frame whose CFA rules differ makes U invalid; a resource takes the
// defined one of an undefined and a defined rule, and two different defined rules make U
// invalid.
void Join(BtRowData& u, const Snapshot& j) {
    // Both loops index J by U's positions, so each thread's convention needs at least as many
    // frames and resources as the first one's. On a conflict U keeps its own rule and only loses
    // its validity.
    for (std::size_t f = 0; f < u.CfaRules().size(); ++f)
        if (!(u.CfaRules()[f] == j.cfas[f])) u.SetValid(false);
    for (std::size_t r = 0; r < u.ResourceRules().size(); ++r) {
        BtResourceRule& mine = u.ResourceRules()[r];
        const BtResourceRule& theirs = j.resources[r];
        if (mine == theirs || theirs.kind == BtResourceRule::kUndefined) continue;
        if (mine.kind == BtResourceRule::kUndefined)
            mine = theirs;
        else
            u.SetValid(false);
    }
}

}  // namespace

// The recording table builder of one thread.
class BtThreadMergerData : public BtTableBuilder {
public:
    BtThreadMergerData(const BtCallingConvention& convention, std::uint32_t start)
        : row_(convention.Names()), rowStart_(start), position_(start), convention_(convention) {}

    void Advance(std::int32_t bytes) override { position_ += static_cast<std::uint32_t>(bytes); }
    void SetValid(bool valid) override {
        // Flush must come before the change, so that the stored row still has the rules that
        // applied to the code just passed.
        Flush();
        row_.SetValid(valid);
    }
    void SetCfa(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource, std::int32_t offset) override {
        Flush();
        row_.SetCfa(frame, resource, offset);
    }
    void SetCfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr& expression) override {
        Flush();
        row_.SetCfaExpression(frame, expression);
    }
    void SetUndefined(const OgCfiResourceRef& resource) override {
        Flush();
        row_.SetUndefined(resource);
    }
    void SetValue(const OgCfiResourceRef& resource, const BtValue* value) override {
        Flush();
        row_.SetValue(resource, value);
    }
    void SetConcat(const OgCfiResourceRef& resource) override {
        Flush();
        row_.SetConcat(resource);
    }

    void Finish() {
        // No later change closes the last row, so the position jumps to the end mark to force it
        // out; a second call finds start and position equal and stores nothing.
        position_ = kEndOfTable;
        Flush();
    }
    const std::vector<Snapshot>& Table() const { return table_; }
    const BtCallingConvention& Convention() const { return convention_; }

private:
    // Code was passed since the current row began: the row is complete.
    void Flush() {
        // Changes at one offset share a row: with start and position both 2 nothing is stored, but
        // after Advance(1) the next change stores the row that began at 2.
        if (rowStart_ == position_) return;
        table_.push_back({rowStart_, row_.Valid(), row_.ResourceRules(), row_.CfaRules()});
        rowStart_ = position_;
    }

    BtRowData row_;
    std::uint32_t rowStart_;
    std::uint32_t position_;
    std::vector<Snapshot> table_;
    // Held by reference, so the convention must live until the merge is done.
    const BtCallingConvention& convention_;
};

class BtThreadMerger::Impl {
public:
    std::vector<std::unique_ptr<BtThreadMergerData>> threads;
};

BtThreadMerger::BtThreadMerger() : impl_(std::make_unique<Impl>()) {}

BtThreadMerger::~BtThreadMerger() = default;

BtTableBuilder& BtThreadMerger::AddThread(const BtCallingConvention& convention, std::uint32_t start) {
    impl_->threads.push_back(std::make_unique<BtThreadMergerData>(convention, start));
    // The data sits behind a unique_ptr, so the returned reference survives growth of the vector
    // in later AddThread calls.
    BtThreadMergerData& data = *impl_->threads.back();
    convention.ReplayRow(data);
    return data;
}

void BtThreadMerger::Finish(BtTableBuilder& builder) {
    std::vector<const BtThreadMergerData*> threads;
    for (const auto& data : impl_->threads) {
        data->Finish();
        if (!data->Table().empty()) threads.push_back(data.get());
    }
    if (threads.empty()) return;
    const BtCallingConvention& first = threads.front()->Convention();
    // The output is taken to start from the first thread's entry row, so rules still equal to it
    // are not written.
    BtRowData previous(first.Names());
    first.ReplayRow(previous);
    std::vector<std::size_t> cursor(threads.size(), 0);
    std::uint32_t m = 0;
    std::uint32_t emitted = 0;
    while (m != kEndOfTable) {
        BtRowData u(first.Names());
        bool given = false;
        for (std::size_t t = 0; t < threads.size(); ++t) {
            const std::vector<Snapshot>& table = threads[t]->Table();
            if (table.front().start > m) continue;
            const Snapshot& snapshot = table[std::min(cursor[t], table.size() - 1)];
            if (!given) {
                u.SetValid(snapshot.valid);
                u.ResourceRules() = snapshot.resources;
                u.CfaRules() = snapshot.cfas;
                given = true;
            } else {
                Join(u, snapshot);
            }
        }
        builder.Advance(static_cast<std::int32_t>(m - emitted));
        u.EmitChanges(previous, builder);
        previous = u;
        emitted = m;
        // Looks for the nearest row start after m: with rows at 0 and 2 in one thread and a start
        // at 4 in another, m takes 0, 2, 4 and then the end mark.
        std::uint32_t next = kEndOfTable;
        for (std::size_t t = 0; t < threads.size(); ++t) {
            const std::vector<Snapshot>& table = threads[t]->Table();
            // A thread that has not started yet joins at its first row.
            if (table.front().start > m)
                next = std::min(next, table.front().start);
            else if (cursor[t] + 1 < table.size())
                next = std::min(next, table[cursor[t] + 1].start);
        }
        // Cursors move only once next is settled; a thread that starts at next keeps cursor 0, its
        // first row.
        for (std::size_t t = 0; t < threads.size(); ++t) {
            const std::vector<Snapshot>& table = threads[t]->Table();
            if (table.front().start <= m && cursor[t] + 1 < table.size() && table[cursor[t] + 1].start == next) ++cursor[t];
        }
        m = next;
    }
}
