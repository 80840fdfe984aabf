/*
 * Computes the matcher tables of a tree grammar by finding the states a bottom-up pass can reach
 * and settling the cost comparisons in advance. Run seeds a worklist with the states of the leaf
 * terminals, then projects each state onto the operand positions of the other terminals. A
 * projection not seen before becomes a new operand class, and Derive turns class combinations into
 * further states until the worklist is empty. Rule items carry a negative encoding meanwhile,
 * resolved once the pattern items are counted. Last, the maps are flattened into 16-bit arrays,
 * with equal goal rows shared.
 */
#include "core/compiler_core/src/target/grammar/GrammarTableBuilder.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <utility>

namespace sam8grammar {

namespace {

// Stands for "not derivable". A quarter of the maximum leaves room to add costs to it without
// signed overflow.
constexpr std::int64_t kInfinite = std::numeric_limits<std::int64_t>::max() / 4;

// How a nonterminal is derived in a state: by production `production` (an index into the
// grammar's productions) or by chain `chain` from another nonterminal at the same node.
struct Choice {
    std::int64_t cost = kInfinite;
    // At most one of the two indices is set; a nonterminal that cannot be derived keeps -1 in
    // both.
    int production = -1;
    int chain = -1;
};

// A state: per derivable nonterminal its cost relative to the cheapest, and its item.
using StateKey = std::vector<std::pair<int, std::pair<std::int64_t, int>>>;  // nt -> (cost, item)
// A child state seen by one operand position of one terminal: the costs of the goals that
// position asks for, relative to the cheapest of them.
using Projection = std::vector<std::pair<int, std::int64_t>>;

class Builder {
public:
    Builder(const GrammarFile& g, BuiltTables& out) : g_(g), out_(out) {}
    bool Run(std::string& error, int stateLimit);

private:
    int PatternItem(int first, int second);
    int RuleItem(int rule, int below);
    int ItemOf(int nt, const std::vector<Choice>& choice);
    // The state for a terminal over the operand projections (null for an absent operand);
    // -1 when nothing derives.
    int Derive(int terminal, const Projection* left, const Projection* right);
    Projection Project(int state, int terminal, int position) const;

    const GrammarFile& g_;
    BuiltTables& out_;
    std::vector<std::vector<int>> productionsOf_;  // per terminal
    std::vector<std::vector<int>> chainsFrom_;     // per right-hand nonterminal
    std::vector<std::vector<std::vector<int>>> goalsAt_;  // per terminal and position: goals asked
    std::map<std::pair<int, int>, int> patternItems_;
    std::map<std::pair<int, int>, int> ruleItems_;
    // Keeps the rule items in the order of their numbers, which the map, sorted by pair, does not.
    std::vector<std::pair<int, int>> ruleItemList_;
    std::map<StateKey, int> stateIds_;
    std::vector<StateKey> states_;
    std::deque<int> work_;
    std::vector<std::vector<std::map<Projection, int>>> classes_;          // per terminal, position
    std::vector<std::vector<std::vector<Projection>>> classProjections_;   // per terminal, position
    std::vector<std::vector<std::vector<std::int16_t>>> classOfState_;     // per terminal, position, state
    // Held as maps until the worklist is empty, because the class counts that fix the table's
    // dimensions are not known earlier.
    std::vector<std::map<std::pair<int, int>, int>> next_;                 // per terminal: (left, right) -> state
};

// Returns the number of the pattern with these operand goals, adding it when first met. The number
// is also its index in out_.items, which holds only while nothing but patterns is appended there;
// rule items therefore wait in their own list.
int Builder::PatternItem(int first, int second) {
    auto [it, added] = patternItems_.emplace(std::make_pair(first, second), static_cast<int>(patternItems_.size()));
    if (added) out_.items.push_back({static_cast<std::int16_t>(first), static_cast<std::int16_t>(second)});
    return it->second;
}

// Numbers a rule applied on top of the item `below`. The first rule item is returned as -2, the
// second as -3, so -1 stays free to mean none.
int Builder::RuleItem(int rule, int below) {
    auto [it, added] = ruleItems_.emplace(std::make_pair(rule, below), static_cast<int>(ruleItemList_.size()));
    if (added) ruleItemList_.emplace_back(rule, below);
    // Rule items are numbered after all pattern items; encoded as negative until then.
    return -2 - it->second;
}

// Follows the chain choices down to a production at the same node, then wraps one rule item per
// chain around it on the way back. The recursion ends because Derive takes a chain only when it is
// strictly cheaper, so with no negative costs the chosen chains cannot form a cycle.
int Builder::ItemOf(int nt, const std::vector<Choice>& choice) {
    const Choice& c = choice[nt];
    if (c.production >= 0) {
        const Production& p = g_.productions[c.production];
        const int pattern = PatternItem(p.first, p.second);
        return p.rule < 0 ? pattern : RuleItem(p.rule, pattern);
    }
    const Chain& chain = g_.chains[c.chain];
    return RuleItem(chain.rule, ItemOf(chain.right, choice));
}

// Goals the state cannot derive are left out, so an empty result means the state cannot stand at
// this position. The search needs the state's key sorted by nonterminal.
Projection Builder::Project(int state, int terminal, int position) const {
    Projection p;
    const StateKey& key = states_[state];
    std::int64_t lowest = kInfinite;
    for (int goal : goalsAt_[terminal][position]) {
        auto it = std::lower_bound(key.begin(), key.end(), goal, [](const auto& e, int nt) { return e.first < nt; });
        if (it == key.end() || it->first != goal) continue;
        p.emplace_back(goal, it->second.first);
        lowest = std::min(lowest, it->second.first);
    }
    // The amount removed is common to all productions using this operand, so no choice changes,
    // and more states share a class: costs 3 and 5 become 0 and 2, as do 7 and 9.
    for (auto& [goal, cost] : p) cost -= lowest;
    return p;
}

int Builder::Derive(int terminal, const Projection* left, const Projection* right) {
    // An absent operand (goal -1) costs nothing, while a goal missing from the projection rules
    // the production out.
    auto costIn = [](const Projection* p, int goal) -> std::int64_t {
        if (goal < 0) return 0;
        if (!p) return kInfinite;
        auto it = std::lower_bound(p->begin(), p->end(), goal, [](const auto& e, int nt) { return e.first < nt; });
        return it != p->end() && it->first == goal ? it->second : kInfinite;
    };
    std::vector<Choice> choice(g_.nonterminalCount);
    for (int index : productionsOf_[terminal]) {
        const Production& p = g_.productions[index];
        const std::int64_t a = costIn(left, p.first), b = costIn(right, p.second);
        if (a >= kInfinite || b >= kInfinite) continue;
        const std::int64_t c = a + b + (p.rule < 0 ? 0 : CombinedCost(g_.cost[p.rule]));
        // Strictly cheaper only: among equal costs the first production in the file wins.
        if (c < choice[p.left].cost) choice[p.left] = {c, index, -1};
    }
    // Chain rules until nothing gets cheaper; costs never go negative, so this ends.
    std::deque<int> changed;
    for (int nt = 0; nt < g_.nonterminalCount; ++nt)
        if (choice[nt].cost < kInfinite) changed.push_back(nt);
    // A nonterminal is queued again each time its cost drops, so that the chains leading from it
    // are retried at the lower cost. With A at 4 and a chain B <- A of 1 byte, B becomes 5 unless
    // it already costs 5 or less.
    while (!changed.empty()) {
        const int right = changed.front();
        changed.pop_front();
        for (int index : chainsFrom_[right]) {
            const Chain& chain = g_.chains[index];
            const std::int64_t c = choice[right].cost + CombinedCost(g_.cost[chain.rule]);
            if (c < choice[chain.left].cost) {
                choice[chain.left] = {c, -1, index};
                changed.push_back(chain.left);
            }
        }
    }
    std::int64_t lowest = kInfinite;
    for (const Choice& c : choice) lowest = std::min(lowest, c.cost);
    if (lowest >= kInfinite) return -1;
    StateKey key;
    // Ascending order yields the sorted key that Project searches. The item is part of the key, so
    // states with equal costs but different derivations stay apart.
    for (int nt = 0; nt < g_.nonterminalCount; ++nt)
        if (choice[nt].cost < kInfinite)
            key.push_back({nt, {choice[nt].cost - lowest, ItemOf(nt, choice)}});
    auto [it, added] = stateIds_.emplace(key, static_cast<int>(states_.size()));
    if (added) {
        states_.push_back(key);
        work_.push_back(it->second);
    }
    return it->second;
}

bool Builder::Run(std::string& error, int stateLimit) {
    const int terminals = g_.terminalCount;
    productionsOf_.assign(terminals, {});
    chainsFrom_.assign(g_.nonterminalCount, {});
    goalsAt_.assign(terminals, std::vector<std::vector<int>>(2));
    for (std::size_t i = 0; i < g_.productions.size(); ++i) {
        const Production& p = g_.productions[i];
        productionsOf_[p.terminal].push_back(static_cast<int>(i));
        if (p.first >= 0) goalsAt_[p.terminal][0].push_back(p.first);
        if (p.second >= 0) goalsAt_[p.terminal][1].push_back(p.second);
    }
    for (auto& positions : goalsAt_)
        for (auto& goals : positions) {
            // Sorted goals give sorted projections, which the binary search in Derive needs; a
            // repeated goal would otherwise be entered twice.
            std::sort(goals.begin(), goals.end());
            goals.erase(std::unique(goals.begin(), goals.end()), goals.end());
        }
    for (std::size_t i = 0; i < g_.chains.size(); ++i) chainsFrom_[g_.chains[i].right].push_back(static_cast<int>(i));
    PatternItem(-1, -1);  // item 0: the leaf pattern
    // Every pattern item exists before states are built, so their numbers do not depend on
    // the order in which states are found.
    for (const Production& p : g_.productions) PatternItem(p.first, p.second);

    classes_.assign(terminals, std::vector<std::map<Projection, int>>(2));
    classProjections_.assign(terminals, std::vector<std::vector<Projection>>(2));
    classOfState_.assign(terminals, std::vector<std::vector<std::int16_t>>(2));
    next_.assign(terminals, {});
    out_.transitions.assign(terminals, {});

    // Register-variable leaves first, so that their states are the first ones, the widest
    // variable first.
    std::vector<int> leaves;
    for (auto it = g_.regvarClasses.rbegin(); it != g_.regvarClasses.rend(); ++it) leaves.push_back(it->first);
    for (int t = 0; t < terminals; ++t)
        if (g_.arity[t] == 0 && !g_.regvarClasses.count(t)) leaves.push_back(t);
    // A leaf has one next state and no operand classes; -1 is stored if nothing derives it.
    for (int t : leaves) out_.transitions[t].nextState.push_back(static_cast<std::int16_t>(Derive(t, nullptr, nullptr)));

    while (!work_.empty()) {
        // Exactly stateLimit states still pass. The test runs between states, so the count can
        // overshoot before it is noticed.
        if (static_cast<int>(states_.size()) > stateLimit) {
            error = "the automaton does not close within " + std::to_string(stateLimit) + " states";
            return false;
        }
        const int state = work_.front();
        work_.pop_front();
        for (int t = 0; t < terminals; ++t) {
            const int arity = g_.arity[t];
            for (int position = 0; position < arity; ++position) {
                auto& ofState = classOfState_[t][position];
                // States leave the queue in number order, so the vector grows by state; -1 stays
                // where the state has no class.
                if (static_cast<int>(ofState.size()) <= state) ofState.resize(state + 1, -1);
                Projection p = Project(state, t, position);
                if (p.empty()) continue;
                auto [it, added] = classes_[t][position].emplace(p, static_cast<int>(classes_[t][position].size()));
                ofState[state] = static_cast<std::int16_t>(it->second);
                // A known class needs no work: its pairs with the present classes are done, and a
                // class found later on the other side will pair itself with it.
                if (!added) continue;
                classProjections_[t][position].push_back(p);
                const int cls = it->second;
                if (arity == 1) {
                    next_[t][{cls, 0}] = Derive(t, &classProjections_[t][0][cls], nullptr);
                } else if (position == 0) {
                    const auto& rights = classProjections_[t][1];
                    // Pairs the new left class with the right classes known so far. If the same
                    // state also brings a new right class, the next position sees this left class
                    // already stored, so each pair is derived once.
                    for (std::size_t r = 0; r < rights.size(); ++r)
                        next_[t][{cls, static_cast<int>(r)}] = Derive(t, &classProjections_[t][0][cls], &rights[r]);
                } else {
                    const auto& lefts = classProjections_[t][0];
                    for (std::size_t l = 0; l < lefts.size(); ++l)
                        next_[t][{static_cast<int>(l), cls}] = Derive(t, &lefts[l], &classProjections_[t][1][cls]);
                }
            }
        }
    }

    const int stateCount = static_cast<int>(states_.size());
    out_.stateCount = stateCount;
    out_.patternCount = static_cast<int>(patternItems_.size());
    // State, class and item numbers were already cast to 16 bits, so this test must reject the
    // result before it is used. Classes at a position and goal rows need no test of their own, as
    // neither can outnumber the states.
    if (out_.patternCount + ruleItemList_.size() > 32767 || stateCount > 32767) {
        error = "the tables do not fit 16-bit entries";
        return false;
    }
    // Rule items follow the patterns: with 40 patterns, an encoded -3 becomes 40 + 1 = 41. A
    // `below` of 0 or more is a pattern number and stays as it is.
    for (const auto& [rule, below] : ruleItemList_) {
        const int decoded = below <= -2 ? out_.patternCount + (-2 - below) : below;
        out_.items.push_back({static_cast<std::int16_t>(rule), static_cast<std::int16_t>(decoded)});
    }
    auto itemNumber = [&](int encoded) { return encoded <= -2 ? out_.patternCount + (-2 - encoded) : encoded; };

    for (int t = 0; t < terminals; ++t) {
        BuiltTables::Transition& tr = out_.transitions[t];
        const int arity = g_.arity[t];
        if (arity == 0) continue;
        for (int position = 0; position < arity; ++position) classOfState_[t][position].resize(stateCount, -1);
        tr.leftClass = classOfState_[t][0];
        const int lefts = static_cast<int>(classProjections_[t][0].size());
        // At least 1 even if no state fits the operand, so that the table still has an entry,
        // holding -1.
        tr.leftClassCount = std::max(lefts, 1);
        if (arity == 1) {
            tr.nextState.assign(std::max(lefts, 1), -1);
            for (const auto& [key, state] : next_[t]) tr.nextState[key.first] = static_cast<std::int16_t>(state);
        } else {
            tr.rightClass = classOfState_[t][1];
            const int rights = std::max(static_cast<int>(classProjections_[t][1].size()), 1);
            // One row per right class, each leftClassCount long: with 3 left classes, left 1 and
            // right 2 land at 2 * 3 + 1 = 7.
            tr.nextState.assign(static_cast<std::size_t>(rights) * tr.leftClassCount, -1);
            for (const auto& [key, state] : next_[t])
                tr.nextState[key.second * tr.leftClassCount + key.first] = static_cast<std::int16_t>(state);
        }
    }

    // Goal rows, identical rows shared between states.
    std::map<std::vector<std::int16_t>, int> rows;
    out_.ruleUsed.assign(g_.ruleCount, false);
    for (int s = 0; s < stateCount; ++s) {
        // Only nonterminals numbered below goalCount have a column; -1 means the state does not
        // derive that goal.
        std::vector<std::int16_t> row(g_.goalCount, -1);
        for (const auto& [nt, entry] : states_[s]) {
            const int item = itemNumber(entry.second);
            if (nt < g_.goalCount) row[nt] = static_cast<std::int16_t>(item);
            // Walks from the outermost rule down to the pattern, whose number is below
            // patternCount, marking the rules on the way. Nonterminals without a column are walked
            // too.
            for (int i = item; i >= out_.patternCount; i = out_.items[i].second) out_.ruleUsed[out_.items[i].first] = true;
        }
        auto [it, added] = rows.emplace(row, static_cast<int>(rows.size()));
        // Row r starts at r * goalCount: with 10 goals, goal 4 of row 3 is entry 34.
        if (added) out_.itemOf.insert(out_.itemOf.end(), row.begin(), row.end());
        out_.rowOfState.push_back(static_cast<std::int16_t>(it->second));
    }
    return true;
}

}  // namespace

bool BuildTables(const GrammarFile& grammar, BuiltTables& out, std::string& error, int stateLimit) {
    // Must start empty, because item numbers are counted from 0 and have to match positions in
    // out.items. After a failure it holds whatever was built up to then.
    out = BuiltTables();
    Builder builder(grammar, out);
    return builder.Run(error, stateLimit);
}

}  // namespace sam8grammar
