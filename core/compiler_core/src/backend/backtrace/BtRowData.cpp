/*
 * Keeps one backtrace row as data and plays it back as calls on another builder. The setters
 * overwrite slots indexed by the frame and resource numbers of the names block, so the last rule
 * set for a slot wins. Replay turns the slots back into setter calls, and EmitChanges does so just
 * for the slots that differ from an earlier row.
 */
#include "core/compiler_core/src/backend/backtrace/BtRowData.h"

#include <string>

#include "ToolUtil/check/GeAssert.h"

// Comparing all four fields works for either kind because SetCfa and SetCfaExpression leave the
// fields their kind does not use empty or zero.
bool BtCfaRule::operator==(const BtCfaRule& other) const {
    return kind == other.kind && resource == other.resource && offset == other.offset &&
           OgLocationExpr::EqualHandles(expression, other.expression);
}

// An unset names handle gives two empty tables; the setters index with at(), so they then throw
// std::out_of_range instead of writing past the end.
BtRowData::BtRowData(const OgCfiNamesPtr& names)
    : names_(names), resources_(names.IsSet() ? names.ResourceCount() : 0), cfas_(names.IsSet() ? names.FrameCount() : 0) {}

void BtRowData::SetCfaRule(const OgCfiFrameRef& frame, BtCfaRule rule) { cfas_.at(frame.Index()) = std::move(rule); }

void BtRowData::SetCfa(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource, std::int32_t offset) {
    SetCfaRule(frame, {BtCfaRule::kResourceOffset, resource, offset, {}});
}

void BtRowData::SetCfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr& expression) {
    SetCfaRule(frame, {BtCfaRule::kExpression, {}, 0, expression});
}

void BtRowData::SetUndefined(const OgCfiResourceRef& resource) {
    resources_.at(resource.Index()) = {BtResourceRule::kUndefined, nullptr};
}

void BtRowData::SetValue(const OgCfiResourceRef& resource, const BtValue* value) {
    resources_.at(resource.Index()) = {BtResourceRule::kValue, value};
}

void BtRowData::SetConcat(const OgCfiResourceRef& resource) {
    resources_.at(resource.Index()) = {BtResourceRule::kConcat, nullptr};
}

void BtRowData::ReplayCfa(std::uint32_t frame, BtRowBuilder& builder) const {
    const BtCfaRule& rule = cfas_[frame];
    const OgCfiFrameRef ref = names_.Frame(frame);
    switch (rule.kind) {
    case BtCfaRule::kResourceOffset: builder.SetCfa(ref, rule.resource, rule.offset); break;
    case BtCfaRule::kExpression: builder.SetCfaExpression(ref, rule.expression); break;
    case BtCfaRule::kConvention: break;
    // A frame still at kUnset lands here, so it needs a rule before it is replayed.
    default: GeInternalError(("Illegal backtrace cfa rule for " + ref.CfaName()).c_str()); break;
    }
}

void BtRowData::ReplayResource(std::uint32_t resource, BtRowBuilder& builder) const {
    const BtResourceRule& rule = resources_[resource];
    const OgCfiResourceRef ref = names_.Resource(resource);
    switch (rule.kind) {
    case BtResourceRule::kUndefined: builder.SetUndefined(ref); break;
    case BtResourceRule::kValue: builder.SetValue(ref, rule.value); break;
    case BtResourceRule::kConcat: builder.SetConcat(ref); break;
    default: GeInternalError(("Illegal backtrace rule for " + ref.Name()).c_str()); break;
    }
}

void BtRowData::Replay(BtRowBuilder& builder) const {
    std::vector<bool> covered(resources_.size(), false);
    for (std::uint32_t f = 0; f < cfas_.size(); ++f) {
        ReplayCfa(f, builder);
        const OgCfiFrameRef frame = names_.Frame(f);
        // The CFA of a stack frame gives its base resource's caller value: the two would say
        // the same thing twice.
        if (frame.IsStackFrame() && cfas_[f].kind != BtCfaRule::kConvention && frame.Resource().IsSet() &&
            frame.Resource().Index() < covered.size())
            covered[frame.Resource().Index()] = true;
    }
    // Runs after the frame loop because covered must be complete first: if a stack frame based on
    // resource 7 has an offset rule, resource 7 is skipped here and may stay unset without raising
    // the error in ReplayResource.
    for (std::uint32_t r = 0; r < resources_.size(); ++r)
        if (!covered[r]) ReplayResource(r, builder);
}

// The previous row is read with at(), so one from a smaller names block throws. Resource values
// compare by pointer, not by content.
void BtRowData::EmitChanges(const BtRowData& previous, BtRowBuilder& builder) const {
    for (std::uint32_t f = 0; f < cfas_.size(); ++f)
        if (!(cfas_[f] == previous.cfas_.at(f))) ReplayCfa(f, builder);
    for (std::uint32_t r = 0; r < resources_.size(); ++r)
        if (!(resources_[r] == previous.resources_.at(r))) ReplayResource(r, builder);
    if (valid_ != previous.valid_) builder.SetValid(valid_);
}
