/*
 * Keeps the module's graphs in three lists that must change together: groups, whose member order
 * decides the offsets at layout; the placement over all segments, which decides the order of
 * output; and a plain list of every graph entered. Inserting and removing update all three, and
 * the graphs themselves are not deleted here but by EbkHandler. SortPredecessorsFirst changes none
 * of them: it reads branches and fall-throughs and returns a new ordering.
 */
#include "core/compiler_core/src/graph/EbkGraphOrder.h"

#include <algorithm>
#include <map>
#include <set>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/ir/PaSymbol.h"

namespace {

template <class T>
bool Contains(const std::vector<T>& v, const T& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// From `at`, steps over the graphs that each follow the graph before them because that one
// refers to them.
std::size_t SkipReferenced(const std::vector<EbkGraph*>& list, std::size_t at) {
    while (at + 1 < list.size() && Contains(list[at]->ReferencedGraphs(), list[at + 1])) ++at;
    // Each step tests the references of the graph just reached, not of the first one. With A, B, C
    // where A refers to B but B not to C, a start at A stops at B, and the caller inserts behind
    // it.
    return at;
}

}  // namespace

// A subroutine graph or one without a function symbol is never public.
bool EbkGraphOrder::IsPublic(const EbkGraph& graph) {
    return graph.SubroutineKind() == 0 && graph.FunctionSymbol() != nullptr && graph.FunctionSymbol()->IsExternal();
}

void EbkGraphOrder::InsertGraph(EbkGraph* graph) {
    if (Contains(placement_, graph)) {
        MsConsole::Instance().InternalError("EbkGraphOrder::InsertGraph", "Graph inserted twice.");
        return;
    }
    const bool isPublic = IsPublic(*graph);
    Group* group = nullptr;
    // A group's front member speaks for the whole group: InsertGraphAfter adds only behind an
    // existing member, so a public function's graph stays in front of its subroutines.
    for (auto& g : groups_)
        if (g->segment == graph->Segment() && !g->members.empty() && !isPublic && !IsPublic(*g->members.front())) {
            group = g.get();
            break;
        }
    if (group == nullptr) {
        groups_.push_back(std::make_unique<Group>());
        group = groups_.back().get();
        group->segment = graph->Segment();
    }
    group->members.push_back(graph);
    group->allMembers.push_back(graph);

    // A public graph goes before the segment's first non-public one, or to the end if there is
    // none. With public q and private p placed as q, p, a new public r gives q, r, p.
    auto at = placement_.end();
    if (isPublic)
        at = std::find_if(placement_.begin(), placement_.end(),
                          [&](EbkGraph* g) { return g->Segment() == graph->Segment() && !IsPublic(*g); });
    placement_.insert(at, graph);
    if (!Contains(graphs_, graph)) graphs_.push_back(graph);
}

// The new graph joins the group of `after`, whatever its own segment. With members A, B, C where A
// refers to B, inserting after A gives A, B, new, C, or A, new, B, C with `keepRight`.
void EbkGraphOrder::InsertGraphAfter(EbkGraph* graph, EbkGraph* after, bool keepRight) {
    if (Contains(placement_, graph)) {
        MsConsole::Instance().InternalError("EbkGraphOrder::InsertGraphAfter", "Graph inserted twice.");
        return;
    }
    Group* group = nullptr;
    std::size_t at = 0;
    for (auto& g : groups_) {
        auto it = std::find(g->members.begin(), g->members.end(), after);
        if (it != g->members.end()) {
            group = g.get();
            at = static_cast<std::size_t>(it - g->members.begin());
            break;
        }
    }
    if (group == nullptr) {
        MsConsole::Instance().InternalError("EbkGraphOrder::InsertGraphAfter", "Graph not found.");
        return;
    }
    if (!keepRight) at = SkipReferenced(group->members, at);
    group->members.insert(group->members.begin() + static_cast<std::ptrdiff_t>(at + 1), graph);
    group->allMembers.push_back(graph);

    // The position is worked out again for the placement, where `after` can have other neighbours
    // than in its group.
    auto it = std::find(placement_.begin(), placement_.end(), after);
    std::size_t p = static_cast<std::size_t>(it - placement_.begin());
    if (it != placement_.end() && !keepRight) p = SkipReferenced(placement_, p);
    placement_.insert(it == placement_.end() ? placement_.end() : placement_.begin() + static_cast<std::ptrdiff_t>(p + 1), graph);
    if (!Contains(graphs_, graph)) graphs_.push_back(graph);
}

void EbkGraphOrder::RemoveGraph(EbkGraph* graph) {
    for (auto g = groups_.begin(); g != groups_.end(); ++g) {
        auto& m = (*g)->members;
        m.erase(std::remove(m.begin(), m.end(), graph), m.end());
        auto& a = (*g)->allMembers;
        a.erase(std::remove(a.begin(), a.end(), graph), a.end());
        if (m.empty()) {
            // Erasing the group ends the life of `g`, so the loop must stop here. Group pointers
            // handed out earlier for it are dead as well.
            groups_.erase(g);
            break;
        }
    }
    placement_.erase(std::remove(placement_.begin(), placement_.end(), graph), placement_.end());
    graphs_.erase(std::remove(graphs_.begin(), graphs_.end(), graph), graphs_.end());
}

EbkGraphOrder::Group* EbkGraphOrder::GroupOfOrNull(const EbkGraph* graph) {
    for (auto& g : groups_)
        if (g->segment == graph->Segment() && Contains(g->members, const_cast<EbkGraph*>(graph))) return g.get();
    return nullptr;
}

EbkGraphOrder::Group* EbkGraphOrder::GroupOf(const EbkGraph* graph) {
    Group* group = GroupOfOrNull(graph);
    GeAssert(group != nullptr, "Couldn't find the graph");
    // If the assertion lets control through, the first group stands in, and null is returned only
    // when there are no groups. Callers that need to know whether the graph is present use
    // GroupOfOrNull.
    return group != nullptr ? group : (groups_.empty() ? nullptr : groups_.front().get());
}

// Null both for the last member and for a graph that is not in the group.
EbkGraph* EbkGraphOrder::NextMember(const Group& group, const EbkGraph* graph) const {
    auto it = std::find(group.members.begin(), group.members.end(), graph);
    GeAssert(it != group.members.end(), "Iterator must not be end().");
    if (it == group.members.end() || ++it == group.members.end()) return nullptr;
    return *it;
}

// A topological sort that counts, for each graph, the predecessors not yet taken. For the list S,
// A, B where A calls S, S waits at 1 while A and B are ready; A is taken, which frees S, and the
// result is A, S, B.
std::vector<EbkGraph*> EbkGraphOrder::SortPredecessorsFirst(const std::vector<EbkGraph*>& graphs) const {
    std::map<const EbkGraph*, std::size_t> index;
    for (std::size_t i = 0; i < graphs.size(); ++i) index.emplace(graphs[i], i);
    // successors[i]: the graphs that graph i enters; pending[j]: how many graphs enter graph j.
    std::vector<std::set<std::size_t>> successors(graphs.size());
    std::vector<std::size_t> pending(graphs.size(), 0);
    const auto enter = [&](std::size_t from, const EbkGraph* to) {
        const auto found = index.find(to);
        // Targets outside the list, jumps into the graph itself and repeated entries are dropped,
        // so `pending` counts distinct predecessors: three calls from A to S add 1, matching the
        // single decrement later.
        if (found == index.end() || found->second == from || !successors[from].insert(found->second).second) return;
        ++pending[found->second];
    };
    for (std::size_t i = 0; i < graphs.size(); ++i) {
        EbkGraph* graph = graphs[i];
        for (const EbkNode* n = graph->FirstNode(); n != nullptr; n = n->Next()) {
            const EbkCodeNode* code = n->AsCodeNode();
            if (code == nullptr || !code->IsInterprocedural() || code->Instruction() == nullptr) continue;
            const BeLabel* label = code->Instruction()->Destination();
            const EbkLabelNode* node = label != nullptr ? label->GraphNode() : nullptr;
            if (node != nullptr && node->Owner() != nullptr) enter(i, node->Owner()->AsGraph());
        }
        if (!graph->FallsThrough()) continue;
        // A fall-through has no branch to follow, so the graph entered is the next member of the
        // group.
        for (const auto& group : groups_)
            if (std::find(group->members.begin(), group->members.end(), graph) != group->members.end()) {
                enter(i, NextMember(*group, graph));
                break;
            }
    }
    // The first ready graph in the list's order goes next.
    std::set<std::size_t> ready;
    for (std::size_t i = 0; i < graphs.size(); ++i)
        if (pending[i] == 0) ready.insert(i);
    std::vector<EbkGraph*> sorted;
    std::vector<bool> taken(graphs.size(), false);
    sorted.reserve(graphs.size());
    std::size_t untaken = 0;
    while (sorted.size() < graphs.size()) {
        std::size_t pick = graphs.size();
        if (!ready.empty()) {
            pick = *ready.begin();
            ready.erase(ready.begin());
        } else {
            // Factoring makes no cycle; should one appear, the rest keeps the list's order.
            while (taken[untaken]) ++untaken;
            pick = untaken;
        }
        if (taken[pick]) continue;
        taken[pick] = true;
        sorted.push_back(graphs[pick]);
        // A graph taken out of a cycle early still has predecessors to come. Its count can reach 0
        // later, and the test of `taken` keeps it from being queued a second time.
        for (std::size_t next : successors[pick])
            if (pending[next] > 0 && --pending[next] == 0 && !taken[next]) ready.insert(next);
    }
    return sorted;
}
