#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "ToolUtil/debuginfo/OgCfiFrameRef.h"
#include "ToolUtil/debuginfo/OgCfiResourceRef.h"
#include "ToolUtil/debuginfo/OgLocationExpr.h"

// A backtrace value: a place that holds something (a register, a memory cell of a frame, an
// anonymous hideout) or a value (an address relative to a frame's CFA, an expression, void).
// Values are interned by a BtValueFactory, so everywhere else they are compared by pointer.
class BtValue {
public:
    enum Kind : std::uint32_t {
        kResourceCell = 17,
        kFrameCell = 18,
        kHideoutCell = 19,
        kCfaAddress = 33,
        kVoid = 34,
        kExpression = 35,
    };

    OgCfiResourceRef resource;
    OgCfiFrameRef frame;
    std::int32_t offset = 0;
    std::uint32_t number = 0;
    std::uint8_t size = 0;
    std::uint32_t kind = kVoid;
    OgLocationExprPtr expression;

    // Cells are the kinds with bit 4 set; every reader tests them this way.
    bool IsCell() const { return (kind & 0x10) != 0; }
    // The text of messages: "R6", "CFA[-2]", "Hideout_3", "void", "CFA+2" or the expression.
    std::string Print() const;

    // The total order of values: resource, frame, offset, number, size, kind, expression.
    static bool Less(const BtValue& a, const BtValue& b);
};

// Owns the values of a module and hands out the one stored record equal to a request.
//
// Hideouts, void and expressions are interned here too, like the kinds the target asks for:
// a reader that meets one compares it by pointer as every other value, so a second way of
// making them would break the identity that the rows and transfer lists rely on.
class BtValueFactory {
public:
    const BtValue* ResourceCell(const OgCfiResourceRef& resource);
    const BtValue* FrameCell(const OgCfiFrameRef& frame, std::int32_t offset, std::uint8_t size);
    const BtValue* CfaAddress(const OgCfiFrameRef& frame, std::int32_t offset);
    const BtValue* HideoutCell(std::uint32_t number, std::uint8_t size);
    const BtValue* Void();
    const BtValue* Expression(const OgLocationExprPtr& expression);
    std::size_t Count() const { return values_.size(); }

private:
    const BtValue* Intern(BtValue value);

    struct Less {
        bool operator()(const std::unique_ptr<BtValue>& a, const std::unique_ptr<BtValue>& b) const {
            return BtValue::Less(*a, *b);
        }
    };
    std::set<std::unique_ptr<BtValue>, Less> values_;
};

// Orders value pointers by the values' total order, for maps keyed by cells.
struct BtValueLess {
    bool operator()(const BtValue* a, const BtValue* b) const { return BtValue::Less(*a, *b); }
};
