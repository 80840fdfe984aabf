/*
 * Turns backtrace rows into operations on an OgCallFrameInfoData, choosing between a direct rule
 * and a location expression by the sign of the offset. A table exporter adds code offsets between
 * rows, and BtExportConvention replays a whole convention to build a common block.
 */
#include "core/compiler_core/src/backend/backtrace/BtExporters.h"

#include <string>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/debuginfo/OgLocationFrameAddress.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationLoad.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "core/compiler_core/src/backend/backtrace/BtValue.h"

void BtRowExporter::SetValid(bool valid) {
    if (valid)
        target_.Valid();
    else
        target_.Invalid();
}

void BtRowExporter::SetCfa(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource, std::int32_t offset) {
    // With a positive factor, an offset of 8 is stored directly, while -8 becomes the expression
    // register plus -8.
    if (positive_ == (offset >= 0))
        target_.CfaResourceOffset(frame, resource, offset);
    else
        target_.CfaExpression(frame, OgLocationRegister::Create(resource) + OgLocationLiteral::CreateSigned(offset));
}

void BtRowExporter::SetCfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr& expression) {
    target_.CfaExpression(frame, expression);
}

void BtRowExporter::SetUndefined(const OgCfiResourceRef& resource) { target_.Undefined(resource); }

void BtRowExporter::SetConcat(const OgCfiResourceRef& resource) { target_.Concat(resource); }

// The value must not be null, since its kind is read at once.
void BtRowExporter::SetValue(const OgCfiResourceRef& resource, const BtValue* value) {
    switch (value->kind) {
    case BtValue::kResourceCell:
        // The writer turns a register held in itself into a same-value rule.
        target_.InResource(resource, value->resource);
        return;
    case BtValue::kFrameCell:
        if (positive_ == (value->offset <= 0)) {
            target_.AtFrame(resource, value->frame, value->offset);
        } else {
            const OgLocationExprPtr address =
                OgLocationFrameAddress::Create(value->frame) + OgLocationLiteral::CreateSigned(value->offset);
            // The load size is rounded up to whole bytes, so a Size() of 20 gives 27 / 8 = 3.
            target_.ResourceExpression(
                resource, OgLocationLoad::Create(address, static_cast<std::uint8_t>((resource.Size() + 7) / 8), value->frame.Id()));
        }
        return;
    case BtValue::kExpression: target_.ResourceExpression(resource, value->expression); return;
    default: break;
    }
    // The other kinds have no rule to export, so they are reported with their printed form and
    // nothing is recorded for the resource.
    const std::string what = value->IsCell() ? "BtRowConverter - unexpected cell: " : "BtRowConverter - unexpected value: ";
    GeInternalError((what + value->Print()).c_str());
}

// Callers give distances, the writer wants offsets from the start: advances of 4, 0 and 6 yield
// AdvanceTo(4) and AdvanceTo(10), with no call for the zero.
void BtTableExporter::Advance(std::int32_t bytes) {
    total_ += bytes;
    if (bytes != 0) target_.AdvanceTo(static_cast<std::uint32_t>(total_));
}

OgCallFrameInfo::CommonPtr BtExportConvention(const BtCallingConvention& convention) {
    OgCallFrameInfoData data(convention.Names());
    // The exporter fills data by reference, so the replay must finish before MakeBaseCommon reads
    // it. The sign flag comes from the same data alignment the block receives, which keeps the
    // stored offsets consistent with its factor.
    BtCallingConventionExporter exporter(convention.DataAlignment() > 0, data);
    convention.Replay(exporter);
    return MakeBaseCommon(convention.Names(), static_cast<std::uint32_t>(convention.CodeAlignment()),
                          convention.DataAlignment(), convention.ReturnAddress(), convention.FourthProperty(), data);
}
