#pragma once
#include <cstdint>

#include "ToolUtil/debuginfo/OgCfiFrameRef.h"
#include "ToolUtil/debuginfo/OgCfiResourceRef.h"
#include "ToolUtil/debuginfo/OgLocationExpr.h"

// The receiver of row operations, through which every producer and consumer of call-frame
// information speaks: the code generator and the assembler's directives write rows through it,
// the row programs replay into it, and the row state and the record writer receive it.
class OgCallFrameInfoRowBuilder {
public:
    virtual ~OgCallFrameInfoRowBuilder() = default;
    virtual void Valid() = 0;
    virtual void Invalid() = 0;
    // The frame's address is the resource's value plus the offset.
    virtual void CfaResourceOffset(const OgCfiFrameRef& frame, const OgCfiResourceRef& resource, std::int32_t offset) = 0;
    // The frame is in use without an address rule (static overlay frames, base addresses).
    virtual void CfaUsed(const OgCfiFrameRef& frame) = 0;
    virtual void CfaExpression(const OgCfiFrameRef& frame, const OgLocationExprPtr& expression) = 0;
    virtual void CfaNotUsed(const OgCfiFrameRef& frame) = 0;
    virtual void Undefined(const OgCfiResourceRef& resource) = 0;
    virtual void SameValue(const OgCfiResourceRef& resource) = 0;
    // The caller's value is saved in memory at the frame's address plus the offset.
    virtual void AtFrame(const OgCfiResourceRef& resource, const OgCfiFrameRef& frame, std::int32_t offset) = 0;
    virtual void InResource(const OgCfiResourceRef& resource, const OgCfiResourceRef& other) = 0;
    // The value is the concatenation of the resource's parts.
    virtual void Concat(const OgCfiResourceRef& resource) = 0;
    virtual void ResourceExpression(const OgCfiResourceRef& resource, const OgLocationExprPtr& expression) = 0;
    virtual void RememberState() = 0;
    virtual void RestoreState() = 0;
};

// A row builder that also learns where rows begin: the rules given so far belong to the rows
// before `location` (a code offset from the start of the block); what follows describes the row
// that starts there.
class OgCallFrameInfoBuilder : public OgCallFrameInfoRowBuilder {
public:
    virtual void AdvanceTo(std::uint32_t location) = 0;
};
