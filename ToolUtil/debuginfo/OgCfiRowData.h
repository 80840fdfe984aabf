#pragma once
#include <cstdint>
#include <vector>

#include "ToolUtil/debuginfo/OgCallFrameInfoRowBuilder.h"
#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"
#include "ToolUtil/debuginfo/OgLocationExpr.h"

class OgCallFrameInfo;

// The rule that gives a frame's address.
struct OgCfiCfaRule {
    enum Kind : std::uint32_t { kNotGiven = 0, kResourceOffset = 1, kUsed = 2, kExpression = 3, kNotUsed = 4 };
    std::uint32_t kind = kNotGiven;
    OgCfiResourceRef resource;
    std::int32_t offset = 0;
    OgLocationExprPtr expression;

    friend bool operator==(const OgCfiCfaRule& a, const OgCfiCfaRule& b);
    friend bool operator!=(const OgCfiCfaRule& a, const OgCfiCfaRule& b) { return !(a == b); }
};

// The rule that says where the caller's value of a resource is.
struct OgCfiResourceRule {
    enum Kind : std::uint32_t {
        kNotGiven = 0, kAtFrame = 1, kUndefined = 2, kSameValue = 3, kInResource = 4, kConcat = 5,
        kExpression = 6, kFrameAddress = 7,  // the caller's value is the address of the frame
    };
    std::uint32_t kind = kNotGiven;
    OgCfiFrameRef frame;
    OgCfiResourceRef resource;  // the second resource of kInResource
    std::int32_t offset = 0;
    OgLocationExprPtr expression;

    friend bool operator==(const OgCfiResourceRule& a, const OgCfiResourceRule& b);
    friend bool operator!=(const OgCfiResourceRule& a, const OgCfiResourceRule& b) { return !(a == b); }
};

// The value of a row: whether it can be unwound, a rule per frame and a rule per resource, both
// indexed by global index.
struct OgCfiRow {
    bool valid = true;
    std::vector<OgCfiCfaRule> cfa;
    std::vector<OgCfiResourceRule> resources;

    friend bool operator==(const OgCfiRow& a, const OgCfiRow& b) {
        return a.valid == b.valid && a.cfa == b.cfa && a.resources == b.resources;
    }
    friend bool operator!=(const OgCfiRow& a, const OgCfiRow& b) { return !(a == b); }
};

// A row builder that materialises the row it is given: every operation sets a rule of the
// current row; RememberState and RestoreState push and pop whole rows.
class OgCfiRowData : public OgCallFrameInfoBuilder {
public:
    // A fresh row: valid, every rule not given.
    explicit OgCfiRowData(const OgCfiNamesPtr& names);

    void Valid() override { row_.valid = true; }
    void Invalid() override { row_.valid = false; }
    void CfaResourceOffset(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource, std::int32_t offset) override;
    void CfaUsed(const OgCfiFrameRef& frame) override;
    void CfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr& expression) override;
    void CfaNotUsed(const OgCfiFrameRef& frame) override;
    void Undefined(const OgCfiResourceRef& resource) override;
    void SameValue(const OgCfiResourceRef& resource) override;
    void AtFrame(const OgCfiResourceRef& resource, const OgCfiFrameRef& frame, std::int32_t offset) override;
    void InResource(const OgCfiResourceRef& resource, const OgCfiResourceRef& other) override;
    void Concat(const OgCfiResourceRef& resource) override;
    void ResourceExpression(const OgCfiResourceRef& resource, const OgLocationExprPtr& expression) override;
    void RememberState() override;
    // With nothing remembered the row stays as it is.
    void RestoreState() override;
    void AdvanceTo(std::uint32_t) override {}

    const OgCfiNamesPtr& GetNames() const { return names_; }
    const OgCfiRow& Row() const { return row_; }
    OgCfiRow& MutableRow() { return row_; }
    void SetRow(const OgCfiRow& row) { row_ = row; }

private:
    OgCfiResourceRule& RuleOf(const OgCfiResourceRef& resource) { return row_.resources.at(resource.Index()); }
    OgCfiCfaRule& CfaOf(const OgCfiFrameRef& frame) { return row_.cfa.at(frame.Index()); }
    void SetResourceRule(const OgCfiResourceRef& resource, std::uint32_t kind);
    void MarkStackResource(const OgCfiFrameRef& frame);

    OgCfiNamesPtr names_;
    OgCfiRow row_;
    std::vector<OgCfiRow> remembered_;
};

// The row of a block at a code offset from its start: the common part's initial row, then the
// block's rows up to the last one that starts at or before the offset.
OgCfiRow RowAt(const OgCallFrameInfo& block, std::uint32_t offset);
