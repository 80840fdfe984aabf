#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/compiler_core/src/target/regalloc/RegalState.h"
#include "core/compiler_core/src/target/regalloc/Sam8Registers.h"

// Colouring of the interference graph: pre-colour the single-register classes, coalesce what
// preferences join where that is safe, simplify onto a stack with a low (trivially colourable)
// and a high worklist, and give each node, last pushed first, the register its preferences
// favour most among those its coloured neighbours leave free. Classes overlap (bytes, pairs,
// three- and four-byte registers of one file), so degrees are the class matrix's counts.

using namespace sam8regs;

namespace {

int Conflicts(int row, int column) { return ClassConflicts()[row * kClassCount + column]; }
bool Coalesced(const regal_node* n) { return n->coalesced_into != nullptr; }
bool Trivial(const regal_node* n) { return n->squeeze < n->class_size; }
bool InWorklist(const regal_node* n) { return (n->flags & (kRegalLowList | kRegalHighList)) != 0; }
std::uint32_t MaskOf(int reg) { return *RegisterTree()[reg].mask; }

// Arcs that ask the same of the same node are one preference. A node may collect thousands of
// arcs (a register variable used all over a long function): past a few arcs, the earlier ones
// are found by their key instead of by a walk over all of them.
struct PrefKey {
    std::int32_t style;
    std::int32_t value;
    const regal_node* other;
    bool operator==(const PrefKey& k) const { return style == k.style && value == k.value && other == k.other; }
};
struct PrefKeyHash {
    std::size_t operator()(const PrefKey& k) const {
        return std::hash<const void*>()(k.other) ^ (static_cast<std::size_t>(k.style) << 40) ^
               (static_cast<std::size_t>(static_cast<std::uint32_t>(k.value)) << 8);
    }
};
constexpr std::size_t kLinearMergeLimit = 16;

void normalize_prefs(regal_node* p) {
    // Scratch kept between calls: the colouring normalises every node with preferences.
    static std::vector<pref_arc*> kept;
    kept.clear();
    // Filled only for a long list: an empty map takes no memory.
    std::unordered_map<PrefKey, pref_arc*, PrefKeyHash> byKey;
    int total = 0;
    for (pref_arc* arc = p->prefs; arc; arc = arc->next) {
        if (arc->style == kPrefClass) {
            if (Conflicts(p->reg_class, arc->value) == 0) continue;
        } else {
            arc->other = regal_representative(arc->other);
            regal_node* q = arc->other;
            if (q == p || Conflicts(p->reg_class, q->reg_class) == 0 || find_hard_interference(p, q)) continue;
        }
        total += arc->weight;
        const PrefKey key{arc->style, arc->value, arc->other};
        pref_arc* earlier = nullptr;
        if (kept.size() <= kLinearMergeLimit) {
            for (pref_arc* k : kept)
                if (PrefKey{k->style, k->value, k->other} == key) {
                    earlier = k;
                    break;
                }
        } else {
            if (byKey.empty())
                for (pref_arc* k : kept) byKey.emplace(PrefKey{k->style, k->value, k->other}, k);
            auto found = byKey.find(key);
            if (found != byKey.end()) earlier = found->second;
        }
        if (earlier != nullptr) {
            earlier->weight += arc->weight;
        } else {
            kept.push_back(arc);
            if (!byKey.empty()) byKey.emplace(key, arc);
        }
    }
    p->pref_weight = total;
    order_prefs_by_weight(kept);
    p->prefs = nullptr;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        (*it)->next = p->prefs;
        p->prefs = *it;
    }
}

bool may_coalesce(regal_node* p, regal_node* q) {
    if (Coalesced(p)) {
        RegalError("may_coalesce (C01)", "Register already coalesced (" + std::to_string(p->id) + ")");
        return false;
    }
    q = regal_representative(q);
    if (p == q || ClassIntersections()[q->reg_class * kClassCount + p->reg_class] != p->reg_class ||
        find_hard_interference(p, q))
        return false;
    if (p->squeeze + q->squeeze < p->class_size) return true;
    const int k = p->class_size;
    int sum = 0, total = 0;
    bool lenient = !(p->style == 2 || (p->style == 1 && q->style == 1));
    for (interference_edge* e = q->hard_edges; e; e = e->next) {
        regal_node* s = e->other;
        if (Coalesced(s) || Trivial(s)) continue;
        const int d = Conflicts(s->reg_class, p->reg_class);
        if (d <= 0 || find_hard_interference(s, p)) {
            total += d;
            if (lenient) continue;
        } else {
            lenient = false;
            if (find_soft_interference(s, p)) {
                sum += 1;
                total += d - 1;
            } else {
                sum += d;
            }
        }
        if (sum + total >= k) return false;
    }
    for (interference_edge* e = q->soft_edges; e; e = e->next) {
        regal_node* s = e->other;
        if (Coalesced(s) || Trivial(s)) continue;
        const int d = Conflicts(s->reg_class, p->reg_class);
        if (d <= 0 || find_hard_interference(s, p)) {
            total += d;
        } else if (find_soft_interference(s, p)) {
            total += d - 1;
        } else {
            lenient = false;
            sum += d - 1;
        }
        if (!lenient && sum + total >= k) return false;
    }
    if (lenient) return true;
    for (interference_edge* e = p->hard_edges; e; e = e->next) {
        regal_node* s = e->other;
        if (Coalesced(s) || Trivial(s)) continue;
        sum += Conflicts(s->reg_class, p->reg_class);
        if (sum >= k) return false;
    }
    for (interference_edge* e = p->soft_edges; e; e = e->next) {
        regal_node* s = e->other;
        if (Coalesced(s) || Trivial(s)) continue;
        sum += Conflicts(s->reg_class, p->reg_class) - 1;
        if (sum >= k) return false;
    }
    return true;
}

// `end`, when given, remembers where p's preference list ends (null: not known yet) between
// coalescings into p that nothing else changes p's list between: a node that takes in
// thousands of others walks its growing list once instead of once for each.
void coalesce(regal_node* p, regal_node* q, int w, pref_arc*** end = nullptr) {
    if (Coalesced(p)) return RegalError("coalesce (C01)", "Register already coalesced");
    q = regal_representative(q);
    if (p->style == 0 && q->style == 1) {
        p->style = 1;
        if (p->flags & kRegalColoured) {
            p->colour = -1;
            p->flags &= ~kRegalColoured;
        }
    } else if (p->style == 2) {
        p->style = q->style;
    }
    p->flags |= q->flags & kRegalLive;
    p->benefit += q->benefit + w;
    p->pref_weight += q->pref_weight - 2 * w;
    for (interference_edge* e = q->hard_edges; e; e = e->next) {
        regal_node* s = e->other;
        if (Coalesced(s)) continue;
        if (!find_hard_interference(p, s)) {
            if (find_soft_interference(p, s)) make_hard(p, s);
            else interference(p, s, true);
        }
        s->squeeze -= e->weight;
        s->pressure -= Conflicts(s->reg_class, q->reg_class);
    }
    for (interference_edge* e = q->soft_edges; e; e = e->next) {
        regal_node* s = e->other;
        if (Coalesced(s)) continue;
        if (!find_hard_interference(p, s) && !find_soft_interference(p, s)) interference(p, s, false);
        s->squeeze -= e->weight;
        s->pressure += 1 - Conflicts(s->reg_class, q->reg_class);
    }
    if (q->prefs) {
        pref_arc* last = q->prefs;
        while (last->next) last = last->next;
        last->next = nullptr;
        pref_arc** at = end != nullptr && *end != nullptr ? *end : &p->prefs;
        while (*at) at = &(*at)->next;
        *at = q->prefs;
        q->prefs = nullptr;
        if (end != nullptr) *end = &last->next;
    }
    q->coalesced_into = p;
}

regal_node* pick_simplify(regal_node* low) {
    regal_node* best = low->list_next;
    for (regal_node* n = best->list_next; n && best->pref_weight > 0; n = n->list_next) {
        if (n->pref_weight < best->pref_weight ||
            (n->pref_weight == best->pref_weight && n->class_size - n->squeeze > best->class_size - best->squeeze))
            best = n;
    }
    return best;
}

regal_node* pick_spill(regal_node* high) {
    regal_node* best = nullptr;
    std::int64_t bestPriority = 0;
    for (regal_node* n = high->list_next; n; n = n->list_next) {
        if (n->style != 1 && n->style != 2) continue;
        // A pressure of 0 leaves the priority open: such a node blocks nobody, so it goes
        // first as the cheapest to leave without a register.
        const std::int64_t priority = n->pressure > 0 ? (std::int64_t{n->benefit} * 65536) / n->pressure
                                                      : std::int64_t{-1} << 62;
        if (!best || priority < bestPriority) {
            best = n;
            bestPriority = priority;
        }
    }
    if (best) return best;
    for (regal_node* n = high->list_next; n; n = n->list_next)
        if (!best || n->class_size > best->class_size) best = n;
    return best;
}

void lower_degree(regal_node* s, regal_node* low) {
    if ((s->flags & kRegalHighList) && Trivial(s)) {
        out_of_list(s);
        s->flags &= ~kRegalHighList;
        s->flags |= kRegalLowList;
        into_list(s, low);
    }
}

void out_of_graph(regal_node* p, regal_node* low) {
    if (!InWorklist(p)) return RegalError("out_of_graph (C00)", "Vertex not in graph");
    p->flags &= ~(kRegalLowList | kRegalHighList);
    for (interference_edge* e = p->hard_edges; e; e = e->next) {
        regal_node* s = e->other;
        if (!InWorklist(s)) continue;
        s->squeeze -= e->weight;
        s->pressure -= Conflicts(s->reg_class, p->reg_class);
        lower_degree(s, low);
    }
    for (interference_edge* e = p->soft_edges; e; e = e->next) {
        regal_node* s = e->other;
        if (!InWorklist(s)) continue;
        s->squeeze -= e->weight;
        s->pressure += 1 - Conflicts(s->reg_class, p->reg_class);
        lower_degree(s, low);
    }
    for (pref_arc* arc = p->prefs; arc; arc = arc->next) {
        if (arc->style == kPrefClass) continue;
        regal_node* q = regal_representative(arc->other);
        q->pref_weight -= arc->weight;
        if (q->pref_weight <= 0 && (q->flags & kRegalLowList)) {
            out_of_list(q);
            into_first(q, low);
        }
    }
}

bool soft_compatible(int reg, const regal_node* p) {
    for (const interference_edge* e = p->soft_edges; e; e = e->next) {
        const regal_node* s = regal_representative(e->other);
        if (!(s->flags & kRegalColoured) || s->colour < 0) continue;
        if (s->colour != reg && (MaskOf(s->colour) & MaskOf(reg))) return false;
    }
    return true;
}

int color_reg(regal_node* p, std::uint32_t& working) {
    working = Regal().lockedMask;
    for (interference_edge* e = p->hard_edges; e; e = e->next) {
        const regal_node* s = regal_representative(e->other);
        if ((s->flags & kRegalColoured) && s->colour >= 0) working |= MaskOf(s->colour);
    }
    register_entry** regs = ClassRegisters()[p->reg_class];
    const int count = ClassSizes()[p->reg_class];
    for (int i = 0; i < count; ++i) regs[i]->score = 0;
    auto addTo = [](register_entry* r, int w) {
        if (r) r->score += w;
    };
    for (pref_arc* arc = p->prefs; arc; arc = arc->next) {
        if (arc->style == kPrefClass) {
            register_entry** cls = ClassRegisters()[arc->value];
            for (int i = 0; i < ClassSizes()[arc->value]; ++i) cls[i]->score += arc->weight;
            continue;
        }
        const regal_node* q = regal_representative(arc->other);
        if (q->colour < 0) continue;
        register_entry* r = &RegisterTree()[q->colour];
        switch (arc->style) {
        case kPrefShare: addTo(r, arc->weight); break;
        case kPrefLowHalf: addTo(r->low_half, arc->weight); break;
        case kPrefHighHalf: addTo(r->high_half, arc->weight); break;
        case kPrefHasLowHalf:
            for (int i = 0; i < count; ++i)
                if (regs[i]->low_half == r) regs[i]->score += arc->weight;
            break;
        case kPrefHasHighHalf:
            for (int i = 0; i < count; ++i)
                if (regs[i]->high_half == r) regs[i]->score += arc->weight;
            break;
        default: RegalError("color_reg (C01)", "Illegal pref-style"); return -1;
        }
    }
    register_entry* chosen = nullptr;
    for (int i = 0; i < count; ++i) {
        register_entry* r = regs[i];
        if ((*r->mask & working) || !soft_compatible(NumberOf(r), p)) continue;
        if (!chosen || r->score > chosen->score) chosen = r;
    }
    if (!chosen) return -1;
    if ((p->style == 1 || p->style == 2) && p->benefit + chosen->score <= 0) return -1;
    return NumberOf(chosen);
}

}  // namespace

bool assign_colors_C01() {
    RegalState& s = Regal();
    bool allVariables = true;
    std::vector<regal_node*> representative(kClassCount, nullptr);
    std::vector<pref_arc**> representativeEnd(kClassCount, nullptr);
    auto nodes = [&](auto&& visit) {
        for (regal_node* n = s.firstNode; n; n = n->queue_next) visit(n);
    };
    nodes([&](regal_node* n) {
        if (n->style != 0 || ClassSizes()[n->reg_class] != 1) return;
        regal_node*& rep = representative[n->reg_class];
        if (!rep) {
            rep = n;
            n->colour = NumberOf(ClassRegisters()[n->reg_class][0]);
            n->flags |= kRegalColoured;
            return;
        }
        if (find_hard_interference(n, rep))
            RegalError("assign_colors_C01", "cannot coalesce physical regs (" + std::to_string(n->reg_class) + ")");
        coalesce(rep, n, 0, &representativeEnd[n->reg_class]);
    });
    nodes([&](regal_node* n) {
        if (!Coalesced(n) && n->prefs) normalize_prefs(n);
    });
    for (bool sameClass : {true, false}) {
        nodes([&](regal_node* p) {
            if (Coalesced(p) || !p->prefs) return;
            bool any = false;
            pref_arc** end = nullptr;
            for (pref_arc* arc = p->prefs; arc && !Coalesced(p); arc = arc->next) {
                if (arc->style != kPrefShare) continue;
                regal_node* other = regal_representative(arc->other);
                if (sameClass && other->reg_class != p->reg_class) continue;
                if (may_coalesce(p, other)) {
                    coalesce(p, other, arc->weight, &end);
                    any = true;
                }
            }
            if (any) normalize_prefs(p);
        });
    }
    s.usedMask = 0;
    s.low = RegalState::Head();
    s.high = RegalState::Head();
    nodes([&](regal_node* n) {
        if (Coalesced(n)) return;
        if (Trivial(n)) {
            if (n->pref_weight > 0) into_list(n, &s.low);
            else into_first(n, &s.low);
            n->flags |= kRegalLowList;
        } else {
            into_list(n, &s.high);
            n->flags |= kRegalHighList;
        }
    });
    std::vector<regal_node*> stack;
    while (s.low.list_next || s.high.list_next) {
        regal_node* p = s.low.list_next ? pick_simplify(&s.low) : pick_spill(&s.high);
        out_of_list(p);
        out_of_graph(p, &s.low);
        stack.push_back(p);
    }
    std::uint32_t working = 0;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        regal_node* n = *it;
        const int r = color_reg(n, working);
        if (r >= 0) {
            // A fixed register that never held a value (the register of a parameter nothing
            // reads) is not used: the function need not save it.
            if (n->flags & kRegalLive) s.usedMask |= MaskOf(r);
        } else if (n->style == 0) {
            RegalError("assign_colors_C01", "Coloring failed");
        } else if (n->style == 1) {
            n->flags &= ~kRegalColoured;
            allVariables = false;
        } else if (n->style != 2) {
            RegalError("assign_colors_C01", "Illegal alloc-style");
        }
        n->colour = r;
        if (r >= 0) n->flags |= kRegalColoured;
    }
    return allVariables;
}

void order_prefs_by_weight(std::vector<pref_arc*>& arcs) {
    // The order of inserting each arc, in turn, into a list kept strongest first: an arc not
    // stronger than the list's last goes to its end; a stronger one goes before the first arc
    // not stronger than it. So among arcs of one weight, those that moved forward come first,
    // the latest first, then those that went to the end, in their order. That order is
    // computed directly here, by a key per arc, instead of by the insertions.
    struct Keyed {
        std::int32_t weight;
        bool atEnd;
        std::int64_t turn;
        pref_arc* arc;
    };
    static std::vector<Keyed> keyed;
    keyed.clear();
    std::int32_t last = 0;
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        const std::int32_t w = arcs[i]->weight;
        const bool atEnd = i == 0 || last >= w;
        if (atEnd) last = w;
        keyed.push_back({w, atEnd, atEnd ? static_cast<std::int64_t>(i) : -static_cast<std::int64_t>(i), arcs[i]});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.weight != b.weight) return a.weight > b.weight;
        if (a.atEnd != b.atEnd) return !a.atEnd;
        return a.turn < b.turn;
    });
    for (std::size_t i = 0; i < arcs.size(); ++i) arcs[i] = keyed[i].arc;
}
