/*
 * Creates, orders and prints backtrace values. Each factory method fills the fields its kind uses,
 * leaves the others at their defaults and passes the record to Intern, which returns the stored
 * record that Less finds equal. Pointer comparison between values therefore holds only within one
 * factory, and only while Less covers every field that tells two values apart.
 */
#include "core/compiler_core/src/backend/backtrace/BtValue.h"

#include <sstream>

#include "ToolUtil/debuginfo/OgCfiNames.h"

namespace {

const OgCfiNames* BlockOf(const OgCfiFrameRef& frame) { return frame.IsSet() ? frame.Entry()->block : nullptr; }

// The size all resources of the frame's names chain share, or 0 when they differ.
std::int32_t CommonResourceSize(const OgCfiNames* block) {
    if (block == nullptr || block->ResourceCount() == 0) return 0;
    const std::int32_t size = block->Resource(0).Size();
    // One different size is enough for 0: resources of 8, 8, 8 and 16 bits have no common size, so
    // a frame cell of 8 is printed with its size.
    for (std::uint32_t i = 1; i < block->ResourceCount(); ++i)
        if (block->Resource(i).Size() != size) return 0;
    return size;
}

}  // namespace

std::string BtValue::Print() const {
    std::ostringstream out;
    switch (kind) {
    case kResourceCell: out << resource.Name(); break;
    case kFrameCell: {
        const OgCfiNames* block = BlockOf(frame);
        // The CFA name is left out only when the block has exactly one frame and the text stays
        // unambiguous.
        if (block == nullptr || block->FrameCount() != 1) out << frame.CfaName();
        out << "[" << offset << "]";
        // The cast makes the stream write a number; a std::uint8_t would come out as a character.
        if (size != CommonResourceSize(block)) out << ":" << static_cast<int>(size);
        break;
    }
    case kHideoutCell: out << "Hideout_" << number; break;
    case kVoid: out << "void"; break;
    // The plus sign is fixed, so an offset of -2 prints as "CFA+-2".
    case kCfaAddress: out << frame.CfaName() << "+" << offset; break;
    case kExpression:
        if (expression) expression->Print(out);
        break;
    default: break;
    }
    return out.str();
}

bool BtValue::Less(const BtValue& a, const BtValue& b) {
    if (!(a.resource == b.resource)) return OgCfiResourceRef::Less(a.resource, b.resource);
    if (!(a.frame == b.frame)) return OgCfiFrameRef::Less(a.frame, b.frame);
    if (a.offset != b.offset) return a.offset < b.offset;
    if (a.number != b.number) return a.number < b.number;
    if (a.size != b.size) return a.size < b.size;
    if (a.kind != b.kind) return a.kind < b.kind;
    return OgLocationExpr::LessHandle(a.expression, b.expression);
}

const BtValue* BtValueFactory::Intern(BtValue value) {
    // The set is keyed by unique_ptr, so a lookup needs an owned record too; if an equal one is
    // stored already, the new one is freed on return.
    auto owned = std::make_unique<BtValue>(std::move(value));
    auto found = values_.find(owned);
    if (found != values_.end()) return found->get();
    // The record stays at its address when the set grows, so the pointer is good for as long as
    // the factory lives.
    return values_.insert(std::move(owned)).first->get();
}

const BtValue* BtValueFactory::ResourceCell(const OgCfiResourceRef& resource) {
    BtValue v;
    v.resource = resource;
    v.size = static_cast<std::uint8_t>(resource.Size());
    v.kind = BtValue::kResourceCell;
    return Intern(std::move(v));
}

const BtValue* BtValueFactory::FrameCell(const OgCfiFrameRef& frame, std::int32_t offset, std::uint8_t size) {
    BtValue v;
    v.frame = frame;
    v.offset = offset;
    v.size = size;
    v.kind = BtValue::kFrameCell;
    return Intern(std::move(v));
}

const BtValue* BtValueFactory::CfaAddress(const OgCfiFrameRef& frame, std::int32_t offset) {
    BtValue v;
    v.frame = frame;
    v.offset = offset;
    v.kind = BtValue::kCfaAddress;
    return Intern(std::move(v));
}

const BtValue* BtValueFactory::HideoutCell(std::uint32_t number, std::uint8_t size) {
    BtValue v;
    v.number = number;
    v.size = size;
    v.kind = BtValue::kHideoutCell;
    return Intern(std::move(v));
}

const BtValue* BtValueFactory::Void() {
    BtValue v;
    v.kind = BtValue::kVoid;
    return Intern(std::move(v));
}

const BtValue* BtValueFactory::Expression(const OgLocationExprPtr& expression) {
    // With all other fields at their defaults, two expressions are told apart by
    // OgLocationExpr::LessHandle alone.
    BtValue v;
    v.kind = BtValue::kExpression;
    v.expression = expression;
    return Intern(std::move(v));
}
