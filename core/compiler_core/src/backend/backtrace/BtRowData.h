#pragma once
#include <cstdint>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"
#include "core/compiler_core/src/backend/backtrace/BtRowBuilder.h"

// The rule of one resource in a row.
struct BtResourceRule {
    enum Kind : std::uint8_t { kUnset = 0, kUndefined = 1, kValue = 2, kConcat = 3 };
    Kind kind = kUnset;
    const BtValue* value = nullptr;
    bool operator==(const BtResourceRule& other) const { return kind == other.kind && value == other.value; }
};

// The rule of one frame's CFA in a row; kind 3 is given by a calling-convention operation and
// is not replayed.
struct BtCfaRule {
    enum Kind : std::uint8_t { kUnset = 0, kResourceOffset = 1, kExpression = 2, kConvention = 3 };
    Kind kind = kUnset;
    OgCfiResourceRef resource;
    std::int32_t offset = 0;
    OgLocationExprPtr expression;
    bool operator==(const BtCfaRule& other) const;
};

// One row stored as one rule per frame and one per resource of a names block, with a valid
// flag; it replays itself into another builder, whole or as the changes against a previous row.
class BtRowData : public virtual BtRowBuilder {
public:
    explicit BtRowData(const OgCfiNamesPtr& names);

    void SetValid(bool valid) override { valid_ = valid; }
    void SetCfa(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource, std::int32_t offset) override;
    void SetCfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr& expression) override;
    void SetUndefined(const OgCfiResourceRef& resource) override;
    void SetValue(const OgCfiResourceRef& resource, const BtValue* value) override;
    void SetConcat(const OgCfiResourceRef& resource) override;

    // The whole row: CFA rules by frame, then the rules of the resources a stack frame's CFA
    // does not already give. The valid flag is not replayed.
    void Replay(BtRowBuilder& builder) const;
    // Only what differs from the previous row of the same names block: CFA rules, resource
    // rules, then the valid flag.
    void EmitChanges(const BtRowData& previous, BtRowBuilder& builder) const;

    const OgCfiNamesPtr& Names() const { return names_; }
    bool Valid() const { return valid_; }
    std::vector<BtResourceRule>& ResourceRules() { return resources_; }
    const std::vector<BtResourceRule>& ResourceRules() const { return resources_; }
    std::vector<BtCfaRule>& CfaRules() { return cfas_; }
    const std::vector<BtCfaRule>& CfaRules() const { return cfas_; }
    void SetCfaRule(const OgCfiFrameRef& frame, BtCfaRule rule);

private:
    void ReplayCfa(std::uint32_t frame, BtRowBuilder& builder) const;
    void ReplayResource(std::uint32_t resource, BtRowBuilder& builder) const;

    OgCfiNamesPtr names_;
    bool valid_ = true;
    std::vector<BtResourceRule> resources_;
    std::vector<BtCfaRule> cfas_;
};
