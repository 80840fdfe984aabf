#pragma once
#include <cstdint>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "core/compiler_core/src/backend/backtrace/BtCallingConvention.h"
#include "core/compiler_core/src/backend/backtrace/BtTableBuilder.h"

// Translates backtrace rows into the call-frame information writer's row operations. `positive`
// is whether the common block's data alignment factor is above 0: the writer stores offsets of
// that sign directly, the others become expressions.
class BtRowExporter : public virtual BtRowBuilder {
public:
    BtRowExporter(bool positive, OgCallFrameInfoData& target) : target_(target), positive_(positive) {}

    void SetValid(bool valid) override;
    void SetCfa(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource, std::int32_t offset) override;
    void SetCfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr& expression) override;
    void SetUndefined(const OgCfiResourceRef& resource) override;
    // The value converter (its messages call it BtRowConverter).
    void SetValue(const OgCfiResourceRef& resource, const BtValue* value) override;
    void SetConcat(const OgCfiResourceRef& resource) override;

protected:
    OgCallFrameInfoData& target_;
    bool positive_;
};

// The table of a function: rows and the advances between them, at offsets from the block's
// start.
class BtTableExporter : public BtRowExporter, public BtTableBuilder {
public:
    using BtRowExporter::BtRowExporter;
    void Advance(std::int32_t bytes) override;

private:
    std::int32_t total_ = 0;
};

// A calling convention's entry: the frames in use and the entry row become the initial rules
// of a common block.
class BtCallingConventionExporter : public BtRowExporter, public BtCallingConventionBuilder {
public:
    using BtRowExporter::BtRowExporter;
    void CfaUsed(const OgCfiFrameRef& frame) override { target_.CfaUsed(frame); }
    void CfaNotUsed(const OgCfiFrameRef& frame) override { target_.CfaNotUsed(frame); }
    void SetCfaOffset(const OgCfiFrameRef&, std::int32_t) override {}
    void SetCfaResource(const OgCfiFrameRef&, const OgCfiResourceRef&) override {}
};

// The common block of call-frame information that a convention stands for.
OgCallFrameInfo::CommonPtr BtExportConvention(const BtCallingConvention& convention);
