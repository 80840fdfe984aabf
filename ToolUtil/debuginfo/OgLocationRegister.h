#pragma once
#include "ToolUtil/debuginfo/OgCfiResourceRef.h"
#include "ToolUtil/debuginfo/OgLocationExpr.h"

// Leaf: the value of a resource (register, virtual resource or frame cell) of a names block.
class OgLocationRegister : public OgLocationExpr {
public:
    static OgLocationExprPtr Create(const OgCfiResourceRef& resource);
    const OgCfiResourceRef& Resource() const { return resource_; }

    void Accept(OgLocationExprVisitor& visitor) const override { visitor.Visit(*this); }
    const OgLocationRegister* AsRegister() const override { return this; }
    bool Equals(const OgLocationExpr& other) const override;
    std::int32_t Kind() const override { return kRegister; }
    bool Less(const OgLocationExpr& other) const override;

private:
    explicit OgLocationRegister(const OgCfiResourceRef& resource) : resource_(resource) {}
    OgCfiResourceRef resource_;
};
