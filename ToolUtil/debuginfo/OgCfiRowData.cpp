/*
 * Holds the current row of call-frame rules, one for each frame and resource of a names chain, and
 * changes it as row operations arrive. Setting a frame's address rule also updates the rule of the
 * resource behind a stack frame, so the order of operations matters. Whole rows can be pushed and
 * popped. RowAt uses all this to replay a block up to a code offset, starting from the initial
 * rules of its common.
 */
#include "ToolUtil/debuginfo/OgCfiRowData.h"

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "ToolUtil/check/GeAssert.h"

bool operator==(const OgCfiCfaRule& a, const OgCfiCfaRule& b) {
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case OgCfiCfaRule::kResourceOffset:
        return a.resource == b.resource && a.offset == b.offset;
    case OgCfiCfaRule::kExpression:
        return OgLocationExpr::EqualHandles(a.expression, b.expression);
    // These kinds carry no operands, so equal kinds are enough.
    case OgCfiCfaRule::kNotGiven:
    case OgCfiCfaRule::kUsed:
    case OgCfiCfaRule::kNotUsed:
        return true;
    default:
        GeInternalError("Unknown operator (2)");
        return false;
    }
}

bool operator==(const OgCfiResourceRule& a, const OgCfiResourceRule& b) {
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case OgCfiResourceRule::kAtFrame:
        return a.frame == b.frame && a.offset == b.offset;
    case OgCfiResourceRule::kInResource:
        return a.resource == b.resource;
    case OgCfiResourceRule::kExpression:
        return OgLocationExpr::EqualHandles(a.expression, b.expression);
    case OgCfiResourceRule::kNotGiven:
    case OgCfiResourceRule::kUndefined:
    case OgCfiResourceRule::kSameValue:
    case OgCfiResourceRule::kConcat:
    case OgCfiResourceRule::kFrameAddress:
        return true;
    default:
        GeInternalError("Unknown operator (1)");
        return false;
    }
}

OgCfiRowData::OgCfiRowData(const OgCfiNamesPtr& names) : names_(names) {
    // The rules are sized to the whole chain, extended blocks included, since the names count
    // their entries by global index.
    row_.cfa.resize(names.FrameCount());
    row_.resources.resize(names.ResourceCount());
}

void OgCfiRowData::SetResourceRule(const OgCfiResourceRef& resource, std::uint32_t kind) {
    RuleOf(resource) = OgCfiResourceRule{kind, {}, {}, 0, {}};
}

// The resource of a stack frame gets the frame's address as its rule, replacing the one it had. A
// different rule for that resource therefore has to be set after the address rule.
void OgCfiRowData::MarkStackResource(const OgCfiFrameRef& frame) {
    if (frame.IsStackFrame())
        RuleOf(frame.Resource()) = OgCfiResourceRule{OgCfiResourceRule::kFrameAddress, frame, {}, 0, {}};
}

void OgCfiRowData::CfaResourceOffset(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource, std::int32_t offset) {
    CfaOf(frame) = OgCfiCfaRule{OgCfiCfaRule::kResourceOffset, resource, offset, {}};
    MarkStackResource(frame);
}

void OgCfiRowData::CfaUsed(const OgCfiFrameRef& frame) { CfaOf(frame) = OgCfiCfaRule{OgCfiCfaRule::kUsed, {}, 0, {}}; }

void OgCfiRowData::CfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr& expression) {
    CfaOf(frame) = OgCfiCfaRule{OgCfiCfaRule::kExpression, {}, 0, expression};
    MarkStackResource(frame);
}

void OgCfiRowData::CfaNotUsed(const OgCfiFrameRef& frame) {
    CfaOf(frame) = OgCfiCfaRule{OgCfiCfaRule::kNotUsed, {}, 0, {}};
    // Only the rule that came from the frame is taken back. If AtFrame has since given the
    // resource a place of its own, that rule stays.
    if (frame.IsStackFrame() && RuleOf(frame.Resource()).kind == OgCfiResourceRule::kFrameAddress)
        SetResourceRule(frame.Resource(), OgCfiResourceRule::kNotGiven);
}

void OgCfiRowData::Undefined(const OgCfiResourceRef& resource) { SetResourceRule(resource, OgCfiResourceRule::kUndefined); }
void OgCfiRowData::SameValue(const OgCfiResourceRef& resource) { SetResourceRule(resource, OgCfiResourceRule::kSameValue); }
void OgCfiRowData::Concat(const OgCfiResourceRef& resource) { SetResourceRule(resource, OgCfiResourceRule::kConcat); }

void OgCfiRowData::AtFrame(const OgCfiResourceRef& resource, const OgCfiFrameRef& frame, std::int32_t offset) {
    RuleOf(resource) = OgCfiResourceRule{OgCfiResourceRule::kAtFrame, frame, {}, offset, {}};
}

void OgCfiRowData::InResource(const OgCfiResourceRef& resource, const OgCfiResourceRef& other) {
    RuleOf(resource) = OgCfiResourceRule{OgCfiResourceRule::kInResource, {}, other, 0, {}};
}

void OgCfiRowData::ResourceExpression(const OgCfiResourceRef& resource, const OgLocationExprPtr& expression) {
    RuleOf(resource) = OgCfiResourceRule{OgCfiResourceRule::kExpression, {}, {}, 0, expression};
}

// Saves the address rules and the resource rules together; nested saves are restored last in,
// first out.
void OgCfiRowData::RememberState() { remembered_.push_back(row_); }

void OgCfiRowData::RestoreState() {
    // A restore without a matching save leaves the row as it is.
    if (remembered_.empty())
        return;
    row_ = std::move(remembered_.back());
    remembered_.pop_back();
}

OgCfiRow RowAt(const OgCallFrameInfo& block, std::uint32_t offset) {
    OgCfiRowData row(block.GetCommon()->GetNames());
    // The initial rules have to be in place first, as the block's own rows build on them.
    block.GetCommon()->ApplyInitial(row);
    auto reader = block.NewRowReader();
    // Each call brings the row up to date and returns the offset where the following one starts.
    // If the calls return 4 and then 10, offsets 4 to 9 take two calls and offset 3 takes one. An
    // offset past the last start gets the last row.
    for (std::uint32_t next = reader->NextRow(row); next != OgCfiRowReader::kEnd && offset >= next;)
        next = reader->NextRow(row);
    return row.Row();
}
