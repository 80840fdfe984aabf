/*
 * Turns the source text of a statement into a list of names with values. Collect finds the
 * statement and its code location and reads the texts if the cache does not cover that location;
 * CollectFromTexts brings the cache up to date, then evaluates the references found in the trees.
 * One static State, guarded by its mutex, holds the trees of the current location and of the one
 * before it. Trees are cached but values are not: they are evaluated anew on each call.
 */
#include "debugger/kernel/macro/DeNamesInUse.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <sstream>

#include "ToolUtil/general/DiSourceRange.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/macro/DeParser.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuStatement.h"

struct DeNamesInUse::State {
    std::mutex mutex;
    bool cached = false;
    // A session start or an application load makes every cached tree stale.
    std::uint64_t generation = 0;
    std::uint32_t zone = 0;
    std::uint64_t address = 0;
    // Used only as an identity to compare, never dereferenced.
    const void* function = nullptr;
    const void* functionBefore = nullptr;
    std::vector<DeCodeOpPtr> current, before;
};

namespace {

// The printed form of a reference is its name. References a, a and b give the two entries a and b,
// provided they evaluate; one that fails is left out. Both lists grow together, so equal indexes
// belong together, and names the caller already had in the list count as duplicates too.
void CollectFrom(const DeOperator& tree, const DuContext& context, std::vector<std::string>& names,
                 std::vector<DeValue>& values) {
    std::vector<const DeOperator*> references;
    tree.CollectReferences(references);
    for (const DeOperator* node : references) {
        std::ostringstream text;
        node->Print(text);
        DeValue value;
        // Looking is all this may do: no side effects, no program-wide search.
        if (DeEvaluateTree(*node, value, context, false, nullptr, 0, true, false) != 0) continue;
        if (std::find(names.begin(), names.end(), text.str()) != names.end()) continue;
        names.push_back(text.str());
        values.push_back(value);
    }
}

}  // namespace

DeNamesInUse& DeNamesInUse::Instance() {
    static DeNamesInUse instance;
    return instance;
}

DeNamesInUse::State& DeNamesInUse::S() {
    static State state;
    return state;
}

// Zone, address and generation may keep their old values, because they are not trusted while
// `cached` is false.
void DeNamesInUse::Clear() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cached = false;
    s.function = s.functionBefore = nullptr;
    s.current.clear();
    s.before.clear();
}

std::uint32_t DeNamesInUse::Collect(const DuContext& context, std::vector<std::string>& names,
                                    std::vector<DeValue>& values, const TextReader& read) {
    const DuStatementPtr statement = context.GetPrimaryStatement();
    if (!statement) return 0;
    DcLocation location;
    if (context.GetLocation(location) != 0) return 0;
    std::vector<std::string> texts;
    {
        // The texts are read only for a location that is not the cached one.
        State& s = S();
        std::lock_guard<std::mutex> lock(s.mutex);
        const bool same = s.cached && s.generation == DeTypesGeneration() && s.zone == location.GetZone() &&
                          s.address == location.GetAddress();
        // The reader is called with the mutex held, so it must not call back into Collect,
        // CollectFromTexts or Clear: the mutex is not recursive.
        if (!same) {
            std::vector<DiSourceRange> ranges;
            statement->StepInfo(ranges);
            for (const DiSourceRange& range : ranges) texts.push_back(read(range));
        }
    }
    return CollectFromTexts(context, location, context.GetFunction(), texts, names, values);
}

std::uint32_t DeNamesInUse::CollectFromTexts(const DuContext& context, const DcLocation& location,
                                             const void* function, const std::vector<std::string>& texts,
                                             std::vector<std::string>& names, std::vector<DeValue>& values) {
    State& s = S();
    std::vector<DeCodeOpPtr> before, current;
    bool sameFunction = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Emptying `current` and the function here means that the shift below moves nothing into
        // `before`, so trees from an older generation are not evaluated again.
        if (s.cached && s.generation != DeTypesGeneration()) {
            s.cached = false;
            s.current.clear();
            s.function = nullptr;
        }
        const bool same = s.cached && s.zone == location.GetZone() && s.address == location.GetAddress();
        if (!same) {
            s.generation = DeTypesGeneration();
            // A step from address 0x100 to 0x108 makes the trees of 0x100 the earlier ones and
            // drops those held before. The clear is needed because a moved-from vector has no
            // guaranteed content.
            s.before = std::move(s.current);
            s.current.clear();
            s.functionBefore = s.function;
            s.function = function;
            // The location is marked as cached before parsing, so one whose texts all fail to
            // parse is remembered as having no trees and is not parsed again at each call.
            s.cached = true;
            s.zone = location.GetZone();
            s.address = location.GetAddress();
            for (const std::string& text : texts) {
                if (text.empty()) continue;
                DeParseState state;
                // A text that is no statement of the language is passed over.
                if (DeParseText(std::string(kDeStatementStart) + text, context, 0, state) == 0 && state.statement)
                    s.current.push_back(state.statement);
            }
        }
        // Comparing with `functionBefore` gives the same answer when one location is asked for
        // repeatedly, as it changes only with the location. An unknown (null) function never
        // matches.
        sameFunction = function != nullptr && function == s.functionBefore;
        before = s.before;
        current = s.current;
    }
    // The trees are shared: evaluation runs without the cache's lock.
    if (sameFunction)
        for (const DeCodeOpPtr& tree : before) CollectFrom(*tree, context, names, values);
    // Earlier names come first: i and n before, then n and k now, give i, n, k.
    for (const DeCodeOpPtr& tree : current) CollectFrom(*tree, context, names, values);
    // `this` is tried at every call, since a statement may use members without naming it; where it
    // does not evaluate, nothing is added.
    DeParseState self;
    if (DeParseText(std::string(kDeExpressionStart) + "this", context, 0, self) == 0 && self.expression)
        CollectFrom(*self.expression, context, names, values);
    // Counts the whole list, including entries the caller passed in.
    return static_cast<std::uint32_t>(names.size());
}
