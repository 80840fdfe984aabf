/*
 * Computes which locations are live on entry to each block of a forest and flags the address nodes
 * that hold the last reference to a location's value. A common walk turns each tree into reads and
 * definitions in evaluation order. One scan condenses these events into used, defined and killed
 * sets per block, from which the solver finds what is dead after each block. A second scan then
 * replays the same events and marks the last references, with the solver's result deciding those
 * still open at the block's end.
 */
#include "core/compiler_core/src/backend/forest/CgLiveness.h"

#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgInlineContext.h"
#include "core/compiler_core/src/backend/forest/CgLocationSet.h"

namespace {

using K = BeCvmConstants;

bool IsCall(std::int32_t kind) { return kind == K::kIntrinsic || kind == K::kCall || kind == K::kVirtualCall; }

// Accesses that read their destination and write it back, in part.
bool IsReadModifyWrite(std::int32_t kind) {
    return (kind >= 18 && kind <= 22) || kind == 25 || kind == 26 || (kind >= 30 && kind <= 32) || kind == 40 ||
           kind == 41 || (kind >= 49 && kind <= 52) || kind == 54 || kind == 55;
}

bool IsVariableReference(const CgCvm* node) {
    return node && (node->Kind() == K::kObjectAddress || node->Kind() == K::kVariableAddress);
}

// Conversions and constant offsets do not change which variable an address names.
CgCvm* Strip(CgCvm* node) {
    while (node && (node->Kind() == K::kCast || node->Kind() == K::kAddOffset)) node = node->Op1();
    return node;
}

// Gives -1 for a null reference or one without a location; the event handlers drop negative
// numbers.
int OwnNumber(const CgCvm* reference) {
    CgVariableLocation* location = reference ? reference->ReferencedLocation() : nullptr;
    return location ? location->TableIndex() : -1;
}

// Number 37 lands in word 1, bit 5, and a shorter set grows to two words. Negative numbers are
// ignored.
void SetBit(CgLocationBits& bits, int number) {
    if (number < 0) return;
    if (static_cast<std::size_t>(number / 32) >= bits.size()) bits.resize(number / 32 + 1, 0);
    bits[number / 32] |= 1u << (number % 32);
}

// Numbers beyond the end of the set read as clear.
bool TestBit(const CgLocationBits& bits, int number) {
    return number >= 0 && static_cast<std::size_t>(number / 32) < bits.size() && ((bits[number / 32] >> (number % 32)) & 1u);
}

// The numbers a set stands for, each through its location's representative.
template <class Fn>
void ForEachNumber(const BeLocationSet* set, const CgLocationSetLookup* lookup, Fn&& fn) {
    // A null set, or one of another class, yields no numbers.
    auto* locations = dynamic_cast<const CgLocationSet*>(set);
    if (!locations) return;
    for (auto it = locations->Begin(); it != locations->End(); ++it) {
        if (!lookup) {
            fn(it.Number());
            continue;
        }
        const int number = CgLocationSet::NumberOf(lookup->LocationAt(it.Number()));
        if (number >= 0) fn(number);
    }
}

// Goes outwards from the innermost call, so the parameters of the enclosing inlined calls are
// reported too. A holder that is no inline context yields nothing.
template <class Fn>
void ForEachInlineParameter(const GeRcObjectShare* holder, Fn&& fn) {
    for (auto* context = dynamic_cast<const CgInlineContext*>(holder); context; context = context->Enclosing().Get())
        for (CgVariableLocation* parameter : context->Parameters())
            if (parameter) fn(CgLocationSet::NumberOf(parameter));
}

// The location events of one tree in evaluation order: operands before their node, and the
// second operand first where the target swapped them.
class EventWalk {
public:
    explicit EventWalk(const CgLocationSetLookup* lookup) : lookup_(lookup) {}
    virtual ~EventWalk() = default;

    void Entry(const CgRootEntry& entry) {
        // The inlined parameters count as read before the tree runs, so a store to one of them
        // inside the tree cannot hide that read.
        if (entry.holders)
            for (const auto& holder : *entry.holders)
                ForEachInlineParameter(holder.Get(), [&](int n) { Unmarked(n); });
        if (entry.root) Walk(entry.root);
    }

protected:
    // A read of location n through the address node `address` (null when not known).
    virtual void Use(int n, CgCvm* address) = 0;
    // A complete definition of location n by the node `by`.
    virtual void Define(int n, CgCvm* by) = 0;
    // Touched in part: marked as defined without killing.
    virtual void Touch(int n) = 0;
    // Read where no reference could be the last one (inlined parameters, call reads).
    virtual void Unmarked(int n) = 0;
    // Written by a call.
    virtual void CallWrites(int n) = 0;
    virtual void Store(CgCvm* node, bool complete) = 0;

    const CgLocationSetLookup* lookup_;

    // Store destination in the terms of the use scan.
    template <class Fn>
    void EachStored(CgCvm* node, Fn&& fn) {
        auto* set = dynamic_cast<const CgLocationSet*>(node->LocationSet());
        const bool single = set && set->IsSingle();
        ForEachNumber(node->LocationSet(), lookup_, [&](int n) { fn(n, single); });
    }

private:
    void Walk(CgCvm* node) {
        CgCvm* first = node->Op1();
        CgCvm* second = node->Op2();
        // The walk has to follow the real evaluation order, because both scans depend on whether a
        // read or a write of a location comes first.
        if (node->Swapped() && second) std::swap(first, second);
        if (first) Walk(first);
        if (second) Walk(second);
        Visit(node);
    }

    void Visit(CgCvm* node) {
        const std::int32_t kind = node->Kind();
        if (kind < 1 || kind > 66) return;
        if (IsCall(kind)) {
            GeRcPtr<GeRcObjectShare> context = node->InlineContext();
            ForEachInlineParameter(context.Get(), [&](int n) { Unmarked(n); });
            if (kind != K::kIntrinsic) {
                // The call fills the hidden result, so a variable named by that address counts as
                // completely defined here.
                CgCvm* hidden = Strip(node->HiddenResultAddress());
                if (IsVariableReference(hidden)) Define(OwnNumber(hidden), hidden);
            }
            // Reads are reported before writes. A location the call both reads and writes is thus
            // used first and not killed by the write, and its earlier reference is no longer open
            // when CallWrites looks for one to flag.
            ForEachNumber(node->SecondLocationSet(), lookup_, [&](int n) {
                Unmarked(n);
                Touch(n);
            });
            ForEachNumber(node->LocationSet(), lookup_, [&](int n) { CallWrites(n); });
        } else if (IsReadModifyWrite(kind)) {
            // The old value is read through the address that is then written, so the location must
            // be live before the access.
            ForEachNumber(node->LocationSet(), lookup_, [&](int n) { Use(n, node->Op1()); });
            Store(node, false);
        } else if (kind == K::kLongArgument) {
            ForEachNumber(node->SecondLocationSet(), lookup_, [&](int n) { Use(n, node->Op2()); });
        } else if (kind == K::kLoad) {
            ForEachNumber(node->LocationSet(), lookup_, [&](int n) { Use(n, node->Op1()); });
        } else if (kind == K::kStore) {
            Store(node, node->FullStore());
        } else if (kind == K::kMoveLong) {
            // The source is read before the destination is written, so a move within one location
            // counts as a use first.
            ForEachNumber(node->SecondLocationSet(), lookup_, [&](int n) { Use(n, node->Op2()); });
            Store(node, node->FullStore());
        } else if (kind == K::kInitAuto) {
            if (IsVariableReference(node->Op1())) Define(OwnNumber(node->Op1()), node->Op1());
        }
    }
};

// Collects a block's three sets. A number enters `killed` only if no read came before the
// definition, so it means wholly written before the first read. A later read still sets `used`;
// where the sets are combined, `killed` wins.
class UseScan : public EventWalk {
public:
    UseScan(const CgLocationSetLookup* lookup, CgLocationBits& used, CgLocationBits& defined, CgLocationBits& killed)
        : EventWalk(lookup), used_(used), defined_(defined), killed_(killed) {}

protected:
    void Use(int n, CgCvm*) override { SetBit(used_, n); }
    void Define(int n, CgCvm*) override {
        if (n < 0) return;
        if (!TestBit(used_, n)) SetBit(killed_, n);
        SetBit(defined_, n);
    }
    void Touch(int n) override { SetBit(defined_, n); }
    void Unmarked(int n) override { SetBit(used_, n); }
    void CallWrites(int n) override { Define(n, nullptr); }
    void Store(CgCvm* node, bool complete) override {
        EachStored(node, [&](int n, bool single) {
            if (single && complete) {
                Define(n, nullptr);
            } else {
                // With several candidate locations none is certain to be overwritten, so none is
                // killed. A partial store also counts as a use, because the bytes it leaves alone
                // must keep their value.
                SetBit(defined_, n);
                if (!complete) SetBit(used_, n);
            }
        });
    }

private:
    CgLocationBits& used_;
    CgLocationBits& defined_;
    CgLocationBits& killed_;
};

// Keeps for each location the latest reference whose fate is still open. Another read replaces it,
// a complete definition sets its flag A, and a read without a reference drops it. For load x, load
// x, full store x, the second load's address is flagged and the first is not; the store's
// destination is then the open reference.
class LastUse : public EventWalk {
public:
    LastUse(const CgLocationSetLookup* lookup, std::vector<CgCvm*>& table) : EventWalk(lookup), table_(table) {}

protected:
    void Use(int n, CgCvm* address) override {
        CgCvm** entry = Slot(n);
        if (!entry) return;
        CgCvm* reference = Strip(address);
        if (IsVariableReference(reference)) {
            reference->SetFlagA(false);
            *entry = reference;
        } else {
            *entry = nullptr;
        }
    }
    void Define(int n, CgCvm* by) override {
        CgCvm** entry = Slot(n);
        if (!entry) return;
        if (*entry) (*entry)->SetFlagA(true);
        // The destination now waits for a read itself. If another complete definition comes first,
        // it gets flag A too, as nothing read the stored value.
        if (IsVariableReference(by)) {
            by->SetFlagB(true);
            by->SetFlagA(false);
            *entry = by;
        } else {
            *entry = nullptr;
        }
    }
    void Touch(int) override {}
    void Unmarked(int n) override {
        // The value is still needed here, but no node can carry the mark, so the earlier reference
        // must not be flagged.
        if (CgCvm** entry = Slot(n)) *entry = nullptr;
    }
    // Ends the old value like Define, but no node stands for the new one, so no reference is open
    // afterwards.
    void CallWrites(int n) override {
        CgCvm** entry = Slot(n);
        if (!entry) return;
        if (*entry) (*entry)->SetFlagA(true);
        *entry = nullptr;
    }
    void Store(CgCvm* node, bool complete) override {
        CgCvm* destination = node->Op1();
        EachStored(node, [&](int n, bool single) {
            if (single && complete) {
                Define(n, destination);
                return;
            }
            if (IsVariableReference(destination)) destination->SetFlagB(false);
            // Part of the old value survives, so the earlier reference is not flagged as the last,
            // and the destination takes its place as the open one.
            if (!complete) Use(n, destination);
        });
    }

private:
    CgCvm** Slot(int n) {
        return n >= 0 && static_cast<std::size_t>(n) < table_.size() ? &table_[n] : nullptr;
    }
    std::vector<CgCvm*>& table_;
};

}  // namespace

// Adds to the three sets without clearing them, so they must come in empty. The order of the roots
// is taken as the order of execution.
void CgBlockUseScan(const CgForestBlock& block, const CgLocationSetLookup* lookup, CgLocationBits& used,
                    CgLocationBits& defined, CgLocationBits& killed) {
    UseScan scan(lookup, used, defined, killed);
    for (const CgRootEntry& entry : block.roots) scan.Entry(entry);
}

// Finds the locations dead after each block. `order` must begin with the exit block, whose set
// stays at `start`, and `dead` must already have an entry for every block index.
void CgDeadLocationSolver(const std::vector<CgForestBlock*>& order, const std::vector<CgLocationBits>& used,
                          const std::vector<CgLocationBits>& killed, const CgLocationBits& start,
                          std::vector<CgLocationBits>& dead) {
    if (order.empty()) return;
    const std::size_t words = start.size();
    // Starting from all ones, the loop only ever clears bits, so it must end. A block outside the
    // order keeps all its bits.
    for (CgLocationBits& bits : dead) bits.assign(words, ~0u);
    auto word = [&](const CgLocationBits& bits, std::size_t i) { return i < bits.size() ? bits[i] : 0u; };
    dead[order.front()->index] = start;
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t b = 1; b < order.size(); ++b) {
            CgLocationBits& mine = dead[order[b]->index];
            for (const CgForestBlock* successor : order[b]->successors) {
                const int s = successor->index;
                for (std::size_t i = 0; i < words; ++i) {
                    // A location stays dead after this block only if it is dead at the entry of
                    // each successor. With dead[s] 1110, used 0100 and killed 0001 the successor
                    // contributes 1011: bit 2 is read there, while bit 0 is overwritten before any
                    // read.
                    const std::uint32_t next = mine[i] & ((dead[s][i] & ~word(used[s], i)) | word(killed[s], i));
                    if (next != mine[i]) {
                        mine[i] = next;
                        changed = true;
                    }
                }
            }
        }
    }
}

// Expects a table full of nulls. References left in it are still open at the end of the block, and
// the caller settles them with the dead set.
void CgLastUseMarker(const CgForestBlock& block, const CgLocationSetLookup* lookup, std::vector<CgCvm*>& table,
                     const CgLocationBits&) {
    LastUse marker(lookup, table);
    for (const CgRootEntry& entry : block.roots) marker.Entry(entry);
}

// Block indexes must lie below the number of blocks, since they index the working sets. Those sets
// are static, so calls must not overlap, not even through `staysLive`.
void CgComputeLiveLocations(CgCvmForest& forest, const CgLocationSetLookup& lookup, int count,
                            const std::function<bool(const CgVariableLocation&)>& staysLive) {
    const auto& blocks = forest.Blocks();
    const std::size_t words = (static_cast<std::size_t>(count) + 31) / 32;
    // The sets of every block, kept from call to call with their room: each function is
    // prepared more than once, and a set per block and kind made anew each time cost more than
    // filling it.
    static std::vector<CgLocationBits> used, defined, killed, dead;
    static CgLocationBits live;
    static std::vector<CgCvm*> table;
    auto reset = [&](std::vector<CgLocationBits>& sets) {
        sets.resize(blocks.size());
        for (CgLocationBits& bits : sets) bits.assign(words, 0);
    };
    reset(used);
    reset(defined);
    reset(killed);
    for (const auto& block : blocks) CgBlockUseScan(*block, &lookup, used[block->index], defined[block->index], killed[block->index]);

    // Dead after the return is every location whose value nobody reads once the function is
    // left; masked to the table's numbers so that no bit beyond them is ever set.
    CgLocationBits start(words, 0);
    for (int n = 0; n < count; ++n) {
        CgLocation* location = lookup.LocationAt(n);
        CgVariableLocation* variable = location ? location->AsVariableLocation() : nullptr;
        if (!(variable && staysLive(*variable))) SetBit(start, n);
    }
    auto mask = [&](CgLocationBits& bits) {
        bits.resize(words, 0);
        // For 70 locations the last of three words keeps its low 6 bits, numbers 64 to 69. A
        // multiple of 32 fills its last word, so nothing is cut.
        if (count % 32 && words) bits[words - 1] &= (1u << (count % 32)) - 1;
    };

    // The solution runs backwards, so it starts at the exit block: the postorder begins there.
    dead.resize(blocks.size());
    for (CgLocationBits& bits : dead) bits.clear();
    CgDeadLocationSolver(forest.Postorder(), used, killed, start, dead);

    table.assign(static_cast<std::size_t>(count), nullptr);
    for (const auto& block : blocks) {
        const int b = block->index;
        CgLocationBits& d = dead[b];
        // The solver leaves the sets empty when the order has no blocks; every location then
        // counts as dead after the block.
        if (d.empty()) d.assign(words, ~0u);
        live.assign(words, 0);
        // Live on entry is what is needed after the block or read in it, unless it is wholly
        // written first. A block that stores x and then loads it has x in both `used` and
        // `killed`, and x is not live.
        for (std::size_t i = 0; i < words; ++i)
            live[i] = (~d[i] | (i < used[b].size() ? used[b][i] : 0u)) & ~(i < killed[b].size() ? killed[b][i] : 0u);
        mask(live);
        block->live.AssignBits(live);

        std::fill(table.begin(), table.end(), nullptr);
        CgLastUseMarker(*block, &lookup, table, d);
        for (int n = 0; n < count; ++n) {
            // A reference still open here is the last one only if its location is dead after the
            // block; otherwise a later block may read the value.
            if (table[n] && TestBit(d, n)) table[n]->SetFlagA(true);
            table[n] = nullptr;
        }
    }
}
