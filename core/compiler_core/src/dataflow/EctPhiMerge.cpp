// The value of a phi node: the one value every definition reaching it delivers, or else a merge
// named by its operand chains (so two merges of the same chains are still one value).
#include <set>
#include <vector>

#include "core/compiler_core/src/dataflow/EctContext.h"
#include "core/compiler_core/src/dataflow/EctDUChain.h"
#include "core/compiler_core/src/dataflow/EctRules.h"

namespace {
struct ValueLess {
    bool operator()(const EctValueNumberPtr& a, const EctValueNumberPtr& b) const { return a->Serial() < b->Serial(); }
};
}  // namespace

void EctPhiNode::MergeValues(const EctContext& output, std::uint32_t resource, EctRules& rules) {
    EctChainSet sources;
    CollectSources(resource, true, nullptr, false, sources);
    const EctValueNumberPtr mask = rules.Mask(resource);
    std::set<EctValueNumberPtr, ValueLess> values;
    for (EctDUChain* chain : sources) {
        EctValueNumberPtr v = chain->GetValue();
        // A value masked to the resource's own width is the value itself.
        if (v->IsOperator(EctValueConstants::kAnd) && v->GetRight().IsSame(mask)) v = v->GetLeft();
        if (!v->IsTop()) values.insert(v);
    }
    if (values.size() == 1) {
        output.Set(resource, *values.begin());
        return;
    }
    EctChainSet operands;
    CollectSources(resource, false, nullptr, false, operands);
    std::vector<std::uint32_t> names;
    for (const EctDUChain* chain : operands) names.push_back(static_cast<std::uint32_t>(chain->Serial()));
    output.Set(resource, EctValueNumberPtr::Chain(rules.Width(resource), names));
}
