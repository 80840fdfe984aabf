/*
 * Records what holds at function entry in two stores, a row of rules and an ordered list of
 * frame-level operations, and plays both back to a builder. Most setters write only the row,
 * SetCfaOffset and SetCfaResource only the list, and CfaUsed and CfaNotUsed both. The exported
 * common block is cached, so the description must be complete before it is first requested.
 */
#include "core/compiler_core/src/backend/backtrace/BtCallingConvention.h"

#include "core/compiler_core/src/backend/backtrace/BtExporters.h"

// A frame with an entry of -4 in the map gets -4, and a frame without one gets the convention's
// general data alignment.
std::int32_t BtConventionDescription::FrameDataAlign(const OgCfiFrameRef& frame) const {
    const auto found = frameDataAlignment.find(frame);
    return found != frameDataAlignment.end() ? found->second : dataAlignment;
}

BtCallingConvention::BtCallingConvention(const BtConventionDescription& description)
    : description_(description), entry_(description.names) {}

void BtCallingConvention::SetCfa(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource, std::int32_t offset) {
    entry_.SetCfa(frame, resource, offset);
}

void BtCallingConvention::SetCfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr& expression) {
    entry_.SetCfaExpression(frame, expression);
}

void BtCallingConvention::SetUndefined(const OgCfiResourceRef& resource) { entry_.SetUndefined(resource); }

void BtCallingConvention::SetValue(const OgCfiResourceRef& resource, const BtValue* value) {
    entry_.SetValue(resource, value);
}

void BtCallingConvention::SetConcat(const OgCfiResourceRef& resource) { entry_.SetConcat(resource); }

void BtCallingConvention::CfaUsed(const OgCfiFrameRef& frame) {
    // CfaNotUsed sets this same rule, so only the operation list tells the two apart. It replaces
    // the frame's CFA rule, so a creator calls SetCfa afterwards.
    entry_.SetCfaRule(frame, {BtCfaRule::kConvention, {}, 0, {}});
    operations_.push_back({frame, Operation::kUsed, 0, {}});
}

void BtCallingConvention::CfaNotUsed(const OgCfiFrameRef& frame) {
    entry_.SetCfaRule(frame, {BtCfaRule::kConvention, {}, 0, {}});
    operations_.push_back({frame, Operation::kNotUsed, 0, {}});
}

void BtCallingConvention::SetCfaOffset(const OgCfiFrameRef& frame, std::int32_t offset) {
    operations_.push_back({frame, Operation::kOffset, offset, {}});
}

void BtCallingConvention::SetCfaResource(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource) {
    operations_.push_back({frame, Operation::kResource, 0, resource});
}

void BtCallingConvention::Replay(BtCallingConventionBuilder& builder) const {
    for (const Operation& op : operations_) {
        switch (op.type) {
        case Operation::kUsed: builder.CfaUsed(op.frame); break;
        case Operation::kNotUsed: builder.CfaNotUsed(op.frame); break;
        case Operation::kOffset: builder.SetCfaOffset(op.frame, op.offset); break;
        case Operation::kResource: builder.SetCfaResource(op.frame, op.resource); break;
        }
    }
    // The row goes last because a receiver that is itself a BtCallingConvention sets a kConvention
    // rule on CfaUsed, which would otherwise overwrite the CFA rule from the row.
    entry_.Replay(builder);
}

OgCallFrameInfo::CommonPtr BtCallingConvention::ExportedCommon() const {
    if (!exported_) exported_ = BtExportConvention(*this);
    return exported_;
}
