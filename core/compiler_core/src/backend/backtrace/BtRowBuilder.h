#pragma once
#include <cstdint>

#include "ToolUtil/debuginfo/OgCfiFrameRef.h"
#include "ToolUtil/debuginfo/OgCfiResourceRef.h"
#include "ToolUtil/debuginfo/OgLocationExpr.h"

class BtValue;

// Through this interface every producer of backtrace information describes a row (the rules
// that hold at a code address) and every consumer receives one.
class BtRowBuilder {
public:
    virtual ~BtRowBuilder() = default;
    // Whether the row can be used at all at this point.
    virtual void SetValid(bool valid) = 0;
    // The frame's CFA is the resource's contents plus the offset.
    virtual void SetCfa(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource, std::int32_t offset) = 0;
    virtual void SetCfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr& expression) = 0;
    // The caller's value of the resource is lost.
    virtual void SetUndefined(const OgCfiResourceRef& resource) = 0;
    // The caller's value of the resource is the value: a cell holding it or a value computing
    // it (the resource's own cell: it still holds it).
    virtual void SetValue(const OgCfiResourceRef& resource, const BtValue* value) = 0;
    // The resource has a composite rule.
    virtual void SetConcat(const OgCfiResourceRef& resource) = 0;
};
