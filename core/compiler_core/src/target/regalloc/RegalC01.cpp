/*
 * Keeps the virtual registers of a graph-colouring allocator: it creates nodes, tracks which are
 * active, records interference and preferences between them, and hands back their colours.
 * begin_regal_C01 must run before nodes are made, since it empties the pool and sizes the bit
 * vectors. A node entering the active list gets edges to the nodes already there, soft if they
 * hold the same value and hard otherwise; use, release, spill and kill calls drive that list.
 * Value rings tie together registers holding one value. The state is shared through Regal(), and
 * get_next_reg_C01 reads colours in order of creation.
 */
#include "core/compiler_core/src/target/regalloc/RegalC01.h"

#include <cstring>
#include <string>

#include "core/compiler_core/src/backend/forest/CgAllocator.h"
#include "core/compiler_core/src/backend/forest/CgDriverError.h"
#include "core/compiler_core/src/target/regalloc/RegalState.h"
#include "core/compiler_core/src/target/regalloc/Sam8Registers.h"

using namespace sam8regs;

RegalState regalState;

// Callers are written for this to come back: after reporting, they return a neutral result or
// carry on.
void RegalError(const char* where, const std::string& message) { CgDriverError(where, message); }

namespace {

// Null counts as no register, so callers need no null check of their own.
bool IsRegister(const regal_node* n) { return n && n->kind == 0; }

// Pool memory is not released piece by piece; it goes when begin_regal_C01 or free_nodes_C01 frees
// the pool. NewNode and join_regs_C01 leave several fields unset and so count on the memory
// arriving zeroed.
void* Take(std::size_t size) { return Regal().pool.Allocate(size); }

// The row is the class of the node that carries the weight and the column its neighbour's.
// Swapping the two may give another number, so both directions are looked up.
int Conflicts(int row, int column) { return ClassConflicts()[row * kClassCount + column]; }

// Puts the edge at the front without looking for a duplicate; interference() makes that check
// before it gets here.
void AddEdge(interference_edge*& list, regal_node* other, int weight) {
    auto* e = static_cast<interference_edge*>(Take(sizeof(interference_edge)));
    e->next = list;
    e->other = other;
    e->weight = weight;
    list = e;
}

// Walks the links rather than the cells, so removing the first edge needs no special case. The
// unlinked cell stays in the pool.
bool RemoveEdge(interference_edge*& list, const regal_node* other) {
    for (interference_edge** at = &list; *at; at = &(*at)->next) {
        if ((*at)->other == other) {
            *at = (*at)->next;
            return true;
        }
    }
    return false;
}

// Id 37 goes to word 1, bit 5. Ids at or above the capacity get no bit, which is why
// find_hard_interference has other ways to search.
void SetBit(regal_node* in, const regal_node* of) {
    if (of->id < Regal().bitCapacity) in->interference_bits[of->id / 32] |= 1u << (of->id % 32);
}

// Appends the node to the queue and gives it a value ring of its own, linked to itself. Activation
// comes last because it compares classes, bits and value leaders, which must be set by then.
// Colour -1 stands for no colour yet.
regal_node* NewNode(int style, int regClass, bool active) {
    RegalState& s = Regal();
    auto* n = static_cast<regal_node*>(Take(sizeof(regal_node)));
    n->kind = 0;
    n->style = style;
    n->reg_class = regClass;
    n->class_size = ClassSizes()[regClass];
    n->id = s.nextId++;
    n->interference_bits = static_cast<std::uint32_t*>(Take(sizeof(std::uint32_t) * std::max(s.wordsPerVector, 1)));
    n->colour = -1;
    n->value_leader = n->value_prev = n->value_next = n;
    if (s.queueTail) s.queueTail->queue_next = n;
    else s.queueHead = n;
    s.queueTail = n;
    // Unlike queueHead, this does not move when get_next_reg_C01 takes nodes off the queue.
    if (!s.firstNode) s.firstNode = n;
    if (active) into_active_list(n);
    return n;
}

// Hard interference: each side blocks what the class matrix says of the other's class.
void AddHard(regal_node* a, regal_node* b, int c) {
    // If the matrix gives 2 for a against b and 1 for b against a, then a gains pressure 2 and
    // squeeze 1, and b gains pressure 1 and squeeze 2.
    const int d = Conflicts(b->reg_class, a->reg_class);
    AddEdge(a->hard_edges, b, c);
    a->pressure += c;
    b->squeeze += c;
    AddEdge(b->hard_edges, a, d);
    b->pressure += d;
    a->squeeze += d;
    // Both vectors are marked so that a lookup may start from either node.
    SetBit(a, b);
    SetBit(b, a);
}

// `c` arrives already lowered by one from interference(), so the opposite direction is lowered
// here to match. No bits are set: soft edges are found only by walking the list.
void AddSoft(regal_node* a, regal_node* b, int c) {
    const int d = Conflicts(b->reg_class, a->reg_class) - 1;
    AddEdge(a->soft_edges, b, c);
    a->pressure += c;
    b->squeeze += c;
    AddEdge(b->soft_edges, a, d);
    b->pressure += d;
    a->squeeze += d;
}

// Links p in just before the leader, at the end of the ring: L, M becomes L, M, p. `leader` must
// be the ring's current leader, because p copies it as its own.
void join_value(regal_node* p, regal_node* leader) {
    if (p->value_leader == leader) return;
    leave_value(p);
    p->value_prev = leader->value_prev;
    p->value_next = leader;
    leader->value_prev->value_next = p;
    leader->value_prev = p;
    // A style 1 node takes over the lead from a leader of another style, so the whole ring, p
    // included, is pointed at p.
    if (p->style == 1 && leader->style != 1) {
        regal_node* m = p;
        do {
            m->value_leader = p;
            m = m->value_next;
        } while (m != p);
    } else {
        p->value_leader = leader;
    }
}

// Call this when p is about to hold something else. Its active ring mates can no longer share a
// register with it, so they get hard edges first; the ring is walked through p's own links, which
// leave_value then resets.
void split_value(regal_node* p) {
    if (!IsRegister(p) || p->value_next == p) return;
    for (regal_node* m = p->value_next; m != p; m = m->value_next)
        if (m->flags & kRegalActive) interference(p, m, true);
    leave_value(p);
}

// Does nothing for an inactive node, so a repeated release does not run into the error in
// out_of_list. Edges, value ring and the kRegalLive flag are left alone.
void TakeOutOfActive(regal_node* n) {
    if (!(n->flags & kRegalActive)) return;
    out_of_list(n);
    n->flags &= ~kRegalActive;
}

// Calls `visit` on every register node of a list (cells followed, a final bare node taken).
template <class Visit>
void ForEachInList(regal_node* list, const char* where, Visit&& visit) {
    while (list) {
        if (list->kind == 2) {
            if (list->list_next) visit(list->list_next);
            // The next cell is read from the cell and not from the register, so a visitor may
            // unlink the register from the active list without upsetting the walk.
            list = list->queue_next;
        } else if (list->kind == 0) {
            // A bare register ends the walk, since its queue_next belongs to the allocation queue
            // and not to this list.
            visit(list);
            return;
        } else {
            RegalError(where, "Illegal node type");
            return;
        }
    }
}

bool RequireRegvar(regal_node* n, const char* where) {
    if (IsRegister(n) && n->style == 1) return true;
    RegalError(where, "Not a register variable");
    return false;
}

}  // namespace

// Swaps a soft edge pair for a hard one at the full class weight. The soft edges are expected on
// both sides; if one is missing this is reported and the hard edge is still added.
void make_hard(regal_node* a, regal_node* b) {
    const bool removedA = RemoveEdge(a->soft_edges, b);
    const bool removedB = RemoveEdge(b->soft_edges, a);
    if (!removedA || !removedB) RegalError("make_hard (C01)", "Register not found");
    AddHard(a, b, Conflicts(a->reg_class, b->reg_class));
}

// Lists: doubly linked through list_next/list_prev, with a head record of kind 3.
void into_list(regal_node* n, regal_node* head) {
    // The head's list_next names the first element and its list_prev the last; the chain is not
    // circular. The first element's list_prev is the head, so a node in a list has a non-null
    // list_prev, which out_of_list relies on.
    if (!IsRegister(n) || !head || head->kind != 3) return RegalError("into_list (C01)", "Illegal node type");
    regal_node* last = head->list_prev;  // null while the list is empty
    n->list_next = nullptr;
    n->list_prev = last ? last : head;
    (last ? last : head)->list_next = n;
    head->list_prev = n;
}

void into_first(regal_node* n, regal_node* head) {
    if (!IsRegister(n) || !head || head->kind != 3) return RegalError("into_first (C01)", "Illegal node type");
    regal_node* first = head->list_next;
    n->list_next = first;
    n->list_prev = head;
    if (first) first->list_prev = n;
    else head->list_prev = n;
    head->list_next = n;
}

void out_of_list(regal_node* n) {
    // A null list_prev means that the node is in no list, so taking it out twice is reported.
    if (!IsRegister(n) || !n->list_prev) return RegalError("out_of_list (C01)", "Illegal node type");
    regal_node* prev = n->list_prev;
    regal_node* next = n->list_next;
    prev->list_next = next;
    if (next) {
        next->list_prev = prev;
    } else {
        // `prev` is the head when n was alone; the head's list_prev names the last element.
        regal_node* head = prev;
        while (head->kind != 3) head = head->list_prev;
        // Only removing the last element gets here, and finding the head means walking back over
        // the rest of the list.
        head->list_prev = prev->kind == 3 ? nullptr : prev;
    }
    n->list_next = n->list_prev = nullptr;
}

// Given a head it returns the first element; at the end of a list it returns null.
regal_node* succ(regal_node* n) {
    if (!n || (n->kind != 0 && n->kind != 3)) {
        RegalError("succ (C01)", "Illegal node type");
        return nullptr;
    }
    return n->list_next;
}

// A bad head is reported and counts as empty, so a loop that drains the list ends.
bool empty(regal_node* head) {
    if (!head || head->kind != 3) {
        RegalError("empty (C01)", "Illegal list head");
        return true;
    }
    return head->list_next == nullptr;
}

// Turns being active at the same time into edges: n is compared with each node now active. Value
// rings must be up to date before the call, because sharing a leader decides between soft and
// hard. A pending delayed kill is cancelled.
void into_active_list(regal_node* n) {
    if (!IsRegister(n)) return RegalError("into_active_list (C01)", "Illegal node type");
    if (n->flags & kRegalActive) return;
    for (regal_node* q = Regal().active.list_next; q; q = q->list_next)
        interference(n, q, n->value_leader != q->value_leader);
    into_list(n, &Regal().active);
    n->flags |= kRegalActive | kRegalLive;
    n->flags &= ~kRegalDelayedKill;
}

// Leaves at most one kind of edge between two nodes. A hard edge is never weakened, a soft one is
// upgraded when a hard one is asked for, and repeated requests change nothing.
void interference(regal_node* a, regal_node* b, bool hard) {
    if (!a || !b) return RegalError("interference (C01)", "Node is NULL");
    if (!IsRegister(a) || !IsRegister(b)) return RegalError("interference (C01)", "Illegal node type");
    int c = Conflicts(a->reg_class, b->reg_class);
    // Registers with the same value conflict one less. A matrix entry of 1 drops to 0 and gives no
    // edge, so the two may share a register; an entry of 2 leaves a soft edge of weight 1.
    if (!hard && c > 0) --c;
    if (a == b || c <= 0) return;
    if (find_hard_interference(a, b)) return;
    if (find_soft_interference(a, b)) {
        if (hard) make_hard(a, b);
        return;
    }
    if (hard) AddHard(a, b, c);
    else AddSoft(a, b, c);
}

// AddHard marks both vectors, so one bit is enough. With capacity 64, ids 70 and 5 are settled by
// bit 5 in the vector of 70; ids 70 and 100 have no bit and need the walk over the hard edges.
bool find_hard_interference(regal_node* a, regal_node* b) {
    if (a->coalesced_into || b->coalesced_into) RegalError("find_hard_interference", "nodes are coalesced");
    if (a->id == b->id) return false;
    const int capacity = Regal().bitCapacity;
    if (a->id < capacity) return (b->interference_bits[a->id / 32] >> (a->id % 32)) & 1u;
    if (b->id < capacity) return (a->interference_bits[b->id / 32] >> (b->id % 32)) & 1u;
    for (interference_edge* e = a->hard_edges; e; e = e->next)
        if (e->other == b) return true;
    return false;
}

// Searching a's list is enough, because AddSoft and make_hard change both sides together.
bool find_soft_interference(regal_node* a, regal_node* b) {
    if (a->coalesced_into || b->coalesced_into) RegalError("find_soft_interference", "nodes are coalesced");
    for (interference_edge* e = a->soft_edges; e; e = e->next)
        if (e->other == b) return true;
    return false;
}

// Closes the ring behind p and leaves p alone in its own. If p was the leader, the next member
// takes over for the rest. Adds no interference; split_value does that where it is needed.
void leave_value(regal_node* p) {
    if (p->value_next == p) return;
    regal_node* next = p->value_next;
    p->value_prev->value_next = next;
    next->value_prev = p->value_prev;
    if (p->value_leader == p) {
        regal_node* m = next;
        do {
            m->value_leader = next;
            m = m->value_next;
        } while (m != next);
    }
    p->value_leader = p->value_prev = p->value_next = p;
}

void init_regal_C01(const int* reservedRegisters, int reservedCount) {
    RegalState& s = Regal();
    s.lockedMask = 0;
    s.usedMask = 0;
    for (int i = 0; i < reservedCount; ++i) hard_lock_reg(reservedRegisters[i]);
}

void term_regal_C01() {
    Regal().lockedMask = 0;
    Regal().usedMask = 0;
}

// Freeing the pool makes node, edge and arc pointers from the previous run invalid, so the lists
// and queue are reset with it.
void begin_regal_C01(int nodeCount) {
    RegalState& s = Regal();
    s.pool.Free();
    s.queueHead = s.queueTail = s.firstNode = nullptr;
    s.active = RegalState::Head();
    s.low = RegalState::Head();
    s.high = RegalState::Head();
    s.nextId = 0;
    // Rounds up to a multiple of 32 and adds 32 more: 0 gives 32, 1 gives 64, 33 gives 96. That
    // leaves bits for at least 32 nodes beyond the announced count.
    s.bitCapacity = (std::max(nodeCount, 0) + 63) / 32 * 32;
    s.wordsPerVector = s.bitCapacity / 32;
}

// The queue and the active list point into the pool, so they are cleared along with it.
void free_nodes_C01() {
    Regal().pool.Free();
    Regal().queueHead = Regal().queueTail = Regal().firstNode = nullptr;
    Regal().active = RegalState::Head();
}

void exit_regal_C01() {
    RegalState& s = Regal();
    int left = 0;
    // Counted before the pool is freed, since the walk reads the nodes. Anything left means
    // get_next_reg_C01 was called fewer times than nodes were created.
    for (regal_node* n = s.queueHead; n; n = n->queue_next) ++left;
    free_nodes_C01();
    if (left) RegalError("exit_regal_C01", "Registers left in queue (" + std::to_string(left) + ")");
}

regal_node* new_reg_C01(int regClass, bool active) { return NewNode(0, regClass, active); }

// Starts inactive; the first use_reg_C01 or unkill_regvar_C01 activates it.
regal_node* new_regvar_C01(int regClass) { return NewNode(1, regClass, false); }

// A single register is wrapped in a new cell ahead of `rest`: joining a to the list b gives cell
// a, cell b. A list is extended in place and returned, so the caller's x changes too.
regal_node* join_regs_C01(regal_node* x, regal_node* rest) {
    if (!x || (x->kind != 0 && x->kind != 2)) return rest;
    if (x->kind == 0) {
        auto* cell = static_cast<regal_node*>(Take(sizeof(regal_node)));
        cell->kind = 2;
        cell->list_next = x;
        cell->queue_next = rest;
        return cell;
    }
    regal_node* last = x;
    while (last->queue_next && last->queue_next->kind == 2) last = last->queue_next;
    last->queue_next = rest;
    return x;
}

// Makes p hold src's value, or a value of its own if src is no register. The order matters: p
// leaves its old ring, joins src's, and only then becomes active, so that its edge to src comes
// out soft and not hard.
void use_reg_C01(regal_node* p, regal_node* src, int weight) {
    if (!IsRegister(p)) return;
    regal_node* leader = nullptr;
    if (IsRegister(src)) {
        if (weight != 0) pref_C01(p, kPrefShare, src, weight);
        leader = src->value_leader;
    }
    if (p->value_leader != leader) split_value(p);
    // Two style 1 nodes are not put in one ring through this call, so they interfere as holders of
    // different values.
    if (leader && leader != p->value_leader && !(p->style == 1 && leader->style == 1)) join_value(p, leader);
    if (!(p->flags & kRegalActive)) into_active_list(p);
    // Balanced by the count taken down in release_C01.
    if (p->style == 1) ++p->uses;
}

// Gives p a new value: the former ring mates get hard edges to it. The use count stays as it is.
void redefine_reg_C01(regal_node* p) {
    if (!IsRegister(p)) return;
    split_value(p);
    if (!(p->flags & kRegalActive)) into_active_list(p);
}

// Styles 0 and 2 leave the active list at once. A style 1 node only counts down, and leaves when
// the count reaches 0 after delayed_kill_C01: with two uses outstanding, the second release takes
// it out.
void release_C01(regal_node* list) {
    ForEachInList(list, "release_C01", [](regal_node* n) {
        if (n->style == 0 || n->style == 2) {
            TakeOutOfActive(n);
        } else if (n->style == 1) {
            if (--n->uses < 0) {
                // Put back to 0 so that one release too many does not swallow a later use.
                n->uses = 0;
                RegalError("release_C01", "Negative count");
            }
            if ((n->flags & kRegalDelayedKill) && n->uses == 0) TakeOutOfActive(n);
        } else {
            RegalError("release_C01", "Illegal allocation style");
        }
    });
}

// Records the wish on both nodes, each half style paired with its counterpart on the other side.
// Nodes with a hard edge are skipped. An unknown style is reported even when the weight is 0.
void pref_C01(regal_node* a, int style, regal_node* b, int weight) {
    if (!IsRegister(a) || !IsRegister(b) || find_hard_interference(a, b)) return;
    int reverse;
    switch (style) {
    case kPrefShare: reverse = kPrefShare; break;
    case kPrefLowHalf: reverse = kPrefHasLowHalf; break;
    case kPrefHighHalf: reverse = kPrefHasHighHalf; break;
    default: return RegalError("pref_C01", "Illegal pref style");
    }
    if (weight == 0) return;
    // Repeated wishes are merged: weights 3 and 5 end up as one arc of 8 on each node. The arcs
    // are made in pairs, so a missing partner means the graph is damaged.
    for (pref_arc* arc = a->prefs; arc; arc = arc->next) {
        if (arc->style == style && arc->other == b) {
            arc->weight += weight;
            a->pref_weight += weight;
            for (pref_arc* back = b->prefs; back; back = back->next) {
                if (back->style == reverse && back->other == a) {
                    back->weight += weight;
                    b->pref_weight += weight;
                    return;
                }
            }
            return RegalError("pref_C01", "pref-arc not found");
        }
    }
    auto* forward = static_cast<pref_arc*>(Take(sizeof(pref_arc)));
    *forward = {a->prefs, b, style, 0, weight};
    a->prefs = forward;
    auto* back = static_cast<pref_arc*>(Take(sizeof(pref_arc)));
    *back = {b->prefs, a, reverse, 0, weight};
    b->prefs = back;
    a->pref_weight += weight;
    b->pref_weight += weight;
}

// This arc sits on one node only: `other` is null and the class is kept in `value`. A walk over
// prefs must check the style before following `other`. pref_weight is not changed.
void pref_class_C01(regal_node* a, int regClass, int weight) {
    if (!IsRegister(a)) return;
    for (pref_arc* arc = a->prefs; arc; arc = arc->next) {
        if (arc->style == kPrefClass && arc->value == regClass) {
            arc->weight += weight;
            return;
        }
    }
    auto* arc = static_cast<pref_arc*>(Take(sizeof(pref_arc)));
    *arc = {a->prefs, nullptr, kPrefClass, regClass, weight};
    a->prefs = arc;
}

void add_regvar_weight_C01(regal_node* n, int weight) {
    if (IsRegister(n) && n->style == 1) n->benefit += weight;
}

void increment_count_C01(regal_node* n) {
    if (RequireRegvar(n, "increment_count_C01")) ++n->uses;
}

// Takes effect only when no uses are outstanding; otherwise the node stays active, without a
// delayed kill being noted.
void kill_regvar_C01(regal_node* n) {
    if (RequireRegvar(n, "kill_regvar_C01") && n->uses == 0) TakeOutOfActive(n);
}

void unkill_regvar_C01(regal_node* n) {
    if (!RequireRegvar(n, "unkill_regvar_C01")) return;
    if (n->flags & kRegalActive) {
        n->flags &= ~kRegalDelayedKill;
    } else {
        // The old ring is left first, so that into_active_list sees a different leader and gives
        // hard edges to former mates that are active.
        leave_value(n);
        into_active_list(n);
    }
}

// Only sets the flag; the node leaves the active list in the release_C01 call that brings its
// count to 0.
void delayed_kill_C01(regal_node* n) {
    if (RequireRegvar(n, "delayed_kill_C01")) n->flags |= kRegalDelayedKill;
}

// Takes each active node out of its ring after giving it hard edges to its active mates. With A,
// B, C in one ring, A is paired with B and C, then B with C, so no pair is missed although the
// ring shrinks.
void dissolve_values_C01() {
    for (regal_node* n = Regal().active.list_next; n; n = n->list_next) {
        for (regal_node* m = n->value_next; m != n; m = m->value_next)
            if (m->flags & kRegalActive) interference(n, m, true);
        leave_value(n);
    }
}

// Differs from release_C01 in splitting the value first, so the ring mates still active can no
// longer share the register. Style 1 nodes are passed over.
void kill_regs_C01(regal_node* list) {
    ForEachInList(list, "kill_regs_C01", [](regal_node* n) {
        if ((n->style == 0 || n->style == 2) && (n->flags & kRegalActive)) {
            split_value(n);
            TakeOutOfActive(n);
        }
    });
}

void revive_regs_C01(regal_node* list) {
    ForEachInList(list, "revive_regs_C01", [](regal_node* n) {
        if ((n->style == 0 || n->style == 2) && !(n->flags & kRegalActive)) {
            // Uses into_list and not into_active_list, so the node keeps the edges it has and gets
            // none here to nodes that became active in the meantime.
            into_list(n, &Regal().active);
            n->flags |= kRegalActive;
            n->flags &= ~kRegalDelayedKill;
        }
    });
}

// For each active style 0 register in the list, makes a style 2 node of the base class that takes
// over its value. The new node is used before the home is released, so the value is held
// throughout. Records go on the front of `chain`, the last one spilled first.
spill_record* spill_regs_C01(regal_node** list, std::uint32_t path, spill_record* chain) {
    ForEachInList(*list, "spill_regs_C01", [&](regal_node* home) {
        if (home->style != 0 || !(home->flags & kRegalActive)) return;
        auto* record = static_cast<spill_record*>(Take(sizeof(spill_record)));
        record->next = chain;
        record->home = home;
        record->home_class = home->reg_class;
        // Holds the address of the caller's list variable, which must stay valid until unspill_C01
        // writes through it.
        record->list = list;
        record->path = path;
        record->split = NewNode(2, ClassBases()[home->reg_class], false);
        use_reg_C01(record->split, home, 0);
        release_C01(home);
        chain = record;
    });
    return chain;
}

// Reverses one spill: a new register of the home's class takes the value from the split node and
// replaces the home in the caller's list.
void unspill_C01(spill_record* record, int weight) {
    regal_node* restore = NewNode(0, record->home_class, false);
    record->restore = restore;
    use_reg_C01(restore, record->split, 0);
    release_C01(record->split);
    record->split->benefit = weight;
    if (record->split->reg_class == record->home_class) {
        // The weight is shared among the arcs and rounded up, so a weight of 1 is not lost: 5
        // gives two arcs of 3 here, or three arcs of 2 in the other branch, which also ties home
        // to restore.
        const int b = (weight + 1) / 2;
        pref_C01(record->home, kPrefShare, record->split, b);
        pref_C01(record->split, kPrefShare, restore, b);
    } else {
        const int b = (weight + 2) / 3;
        pref_C01(record->home, kPrefShare, record->split, b);
        pref_C01(record->split, kPrefShare, restore, b);
        pref_C01(record->home, kPrefShare, restore, b);
    }
    // A reference to the caller's variable. The home may be the whole list, the register of a
    // cell, or the bare register after the last cell, and each place is patched differently.
    regal_node*& list = *record->list;
    if (list == record->home) {
        list = restore;
        return;
    }
    for (regal_node* cell = list; cell && cell->kind == 2; cell = cell->queue_next) {
        if (cell->list_next == record->home) {
            cell->list_next = restore;
            return;
        }
        if (cell->queue_next == record->home) {
            cell->queue_next = restore;
            return;
        }
    }
    const regal_node* first = list && list->kind == 2 ? list->list_next : list;
    RegalError("unspill_C01", "Register not found in argument (" + std::to_string(first ? first->id : -1) + ")");
}

// Call once per created node and in the same order, counting style 1 and spill nodes as well. The
// node's own queue_next is left in place, so a walk from regal_first_node() still passes it.
int get_next_reg_C01() {
    RegalState& s = Regal();
    regal_node* n = s.queueHead;
    if (!n) {
        RegalError("get_next_reg_C01", "Queue empty");
        return -1;
    }
    s.queueHead = n->queue_next;
    if (!s.queueHead) s.queueTail = nullptr;
    if (!IsRegister(n)) {
        RegalError("get_next_reg_C01", "Illegal node type");
        return -1;
    }
    return regal_representative(n)->colour;
}

int get_regvar_C01(regal_node* n) {
    if (!IsRegister(n)) {
        RegalError("get_regvar_C01", "Not a register variable");
        return -1;
    }
    return regal_representative(n)->colour;
}

// The quiet counterpart of get_regvar_C01: -1 without a report if n is no register. -1 also comes
// back for a node that has no colour yet.
int find_reg_C01(regal_node* n) { return IsRegister(n) ? regal_representative(n)->colour : -1; }
bool is_regvar_C01(regal_node* n) { return IsRegister(n) && n->style == 1; }
int regvar_benefit_C01(regal_node* n) { return n ? n->benefit : 0; }
void set_regvar_benefit_C01(regal_node* n, int value) {
    if (n) n->benefit = value;
}

bool reg_used_C01(int reg) {
    if (reg < 0 || reg >= kRegisterCount) return false;
    // One shared mask bit is enough, so a register also counts as used when only part of it is.
    return (*RegisterTree()[reg].mask & Regal().usedMask) != 0;
}

// Drops from each class the registers that overlap a locked one, editing the tables in place. Lock
// before creating nodes, as NewNode copies the class size. A number out of range is ignored.
void hard_lock_reg(int reg) {
    if (reg < 0 || reg >= kRegisterCount) return;
    RegalState& s = Regal();
    s.lockedMask |= *RegisterTree()[reg].mask;
    for (int c = 0; c < kClassCount; ++c) {
        register_entry** regs = ClassRegisters()[c];
        int kept = 0;
        for (int i = 0; i < ClassSizes()[c]; ++i)
            if (!(*regs[i]->mask & s.lockedMask)) regs[kept++] = regs[i];
        // The old size is still needed to clear the tail, so it is updated afterwards. Locking the
        // second of four registers keeps the others in slots 0 to 2, clears slot 3 and sets the
        // size to 3.
        for (int i = kept; i < ClassSizes()[c]; ++i) regs[i] = nullptr;
        ClassSizes()[c] = static_cast<std::int16_t>(kept);
        if (kept < 1)
            RegalError("hard_lock_reg - C01",
                       "No registers left in class (" + std::to_string(c) + ", " + std::to_string(reg) + ")");
    }
}

// Follows the chain of merged nodes to its end, where the valid colour is kept; null is passed
// through.
regal_node* regal_representative(regal_node* n) {
    while (n && n->coalesced_into) n = n->coalesced_into;
    return n;
}

regal_node* regal_first_node() { return Regal().firstNode; }
