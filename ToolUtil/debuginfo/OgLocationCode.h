#pragma once
#include <cstdint>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"
#include "ToolUtil/debuginfo/OgLocationExpr.h"

// What a code node is made from: a DWARF expression in its byte form, with the byte order and
// address size of the unit it came from, the dialect flag of the object format's own readers
// (OgLocationExprCode.h) and the names block that turns register and frame numbers into
// resources and frames.
struct OgLocationCodeDescription {
    bool littleEndian = false;
    std::uint8_t addressSize = 4;
    bool dialect = false;
    OgCfiNamesPtr names;
    std::vector<std::uint8_t> code;
};

// A location expression kept as byte code and run on demand: the DWARF readers hand location
// attributes over in this form, since not every DWARF expression has a tree form.
class OgLocationCode : public OgLocationExpr {
public:
    static OgLocationExprPtr Create(const OgLocationCodeDescription& description);

    bool IsLittleEndian() const { return description_.littleEndian; }
    std::uint8_t AddressSize() const { return description_.addressSize; }
    bool Dialect() const { return description_.dialect; }
    const OgCfiNamesPtr& Names() const { return description_.names; }
    const std::vector<std::uint8_t>& Code() const { return description_.code; }
    const OgLocationCodeDescription& Description() const { return description_; }

    void Accept(OgLocationExprVisitor& visitor) const override { visitor.Visit(*this); }
    const OgLocationCode* AsCode() const override { return this; }
    // Equal byte order, address size and code; the dialect and the names take no part.
    bool Equals(const OgLocationExpr& other) const override;
    std::int32_t Kind() const override { return kCode; }
    bool Less(const OgLocationExpr& other) const override;

private:
    explicit OgLocationCode(const OgLocationCodeDescription& description) : description_(description) {}
    OgLocationCodeDescription description_;
};
