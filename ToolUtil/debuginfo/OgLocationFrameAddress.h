/*
 * A tree leaf that holds its own frame reference and is built through Create, as the constructor
 * is private; the printers reach the frame through Accept.
 */
#pragma once
#include "ToolUtil/debuginfo/OgCfiFrameRef.h"
#include "ToolUtil/debuginfo/OgLocationExpr.h"

// Leaf: the address (CFA) of a frame of a names block.
class OgLocationFrameAddress : public OgLocationExpr {
public:
    static OgLocationExprPtr Create(const OgCfiFrameRef& frame);
    const OgCfiFrameRef& Frame() const { return frame_; }

    void Accept(OgLocationExprVisitor& visitor) const override { visitor.Visit(*this); }
    // Lets a caller that holds only the base type get at the frame without a cast.
    const OgLocationFrameAddress* AsFrameAddress() const override { return this; }
    bool Equals(const OgLocationExpr& other) const override;
    std::int32_t Kind() const override { return kFrameAddress; }
    bool Less(const OgLocationExpr& other) const override;

private:
    explicit OgLocationFrameAddress(const OgCfiFrameRef& frame) : frame_(frame) {}
    OgCfiFrameRef frame_;
};
