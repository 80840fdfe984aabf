/*
 * Walks a location expression either to compute its 64-bit value or to report where the value it
 * locates is stored. Evaluator works out operands through Sub, one fresh evaluator each, all
 * sharing the same loader, and leaves the outcome in result_. VisitLocationsVisitor reports
 * registers and frame addresses directly and runs an Evaluator over the other tree nodes to get a
 * memory address. Byte-code nodes are passed on whole with the loader. The free functions Evaluate
 * and VisitLocations start the two walks.
 */
#include "ToolUtil/debuginfo/OgLocationEvaluator.h"

#include <stdexcept>
#include <string>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/debuginfo/OgLocationBinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationExprCode.h"
#include "ToolUtil/debuginfo/OgLocationFrameAddress.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationLoad.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "ToolUtil/debuginfo/OgLocationTrinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationUnaryOp.h"

namespace {

// The throw after the report keeps the noreturn promise even when GeInternalError comes back.
[[noreturn]] void UnknownOperator(const char* kind, std::int32_t op) {
    const std::string text = std::string("OgLocationExpr::Evaluator: Unknown ") + kind + " operator - " + std::to_string(op);
    GeInternalError(text.c_str());
    throw std::runtime_error(text);
}

// Works on unsigned values throughout. Counts of 64 and more are answered apart because C++ leaves
// such shifts undefined: the result is then all copies of the sign bit.
std::uint64_t ShiftRightArithmetic(std::uint64_t value, std::uint64_t count) {
    if (static_cast<std::int64_t>(value) >= 0)
        return count >= 64 ? 0 : value >> count;
    if (count == 0)
        return value;
    // Inverting makes the sign bits zero, the shift brings in zeros, and inverting again turns
    // those into ones. For -8 and count 1: ~(-8) is 7, 7 >> 1 is 3, and ~3 is -4.
    return count >= 64 ? ~std::uint64_t{0} : ~(~value >> count);
}

}  // namespace

// The operand is dereferenced unchecked, so it must not be null. Recursion goes as deep as the
// tree.
std::uint64_t OgLocationExpr::Evaluator::Sub(const OgLocationExprPtr& operand) {
    Evaluator sub(loader_);
    operand->Accept(sub);
    return sub.result_;
}

void OgLocationExpr::Evaluator::Visit(const OgLocationCode& node) { result_ = OgLocationExprCode::Evaluate(node, loader_); }

void OgLocationExpr::Evaluator::Visit(const OgLocationLoad& node) {
    // Only the low 32 bits of the address count here, so a computed 0xFFFFFFFFFFFFFFFC loads from
    // 0xFFFFFFFC.
    const std::uint64_t address = Sub(node.Address()) & 0xFFFFFFFFu;
    result_ = loader_.Load(address, node.Size(), node.MemoryType());
}

void OgLocationExpr::Evaluator::Visit(const OgLocationTrinaryOp& node) {
    if (node.Op() != OgLocationTrinaryOp::kIf)
        UnknownOperator("trinary", node.Op());
    // Only the chosen branch is evaluated, so loads in the other one never reach the target.
    result_ = Sub(node.Condition()) != 0 ? Sub(node.Then()) : Sub(node.Else());
}

void OgLocationExpr::Evaluator::Visit(const OgLocationBinaryOp& node) {
    using B = OgLocationBinaryOp;
    // Checked before the operands, so a bad operator causes no reads from the target, and the
    // switch below always finds a case.
    if (node.Op() < B::kAdd || node.Op() > B::kGe)
        UnknownOperator("binary", node.Op());
    // Both operands are always evaluated, left first; no operator short-circuits.
    const std::uint64_t l = Sub(node.Left());
    const std::uint64_t r = Sub(node.Right());
    switch (node.Op()) {
    case B::kAdd: result_ = l + r; break;
    case B::kSub: result_ = l - r; break;
    case B::kMul: result_ = l * r; break;
    // A zero divisor gives 0: the value is wrong either way, and the debugger must go on.
    case B::kDiv: result_ = r == 0 ? 0 : l / r; break;
    case B::kMod: result_ = r == 0 ? 0 : l % r; break;
    case B::kXor: result_ = l ^ r; break;
    case B::kAnd: result_ = l & r; break;
    case B::kOr: result_ = l | r; break;
    // A shift by 64 or more is undefined in C++, so it is given the value 0 here and in kShrl.
    case B::kShl: result_ = r >= 64 ? 0 : l << r; break;
    case B::kShrl: result_ = r >= 64 ? 0 : l >> r; break;
    case B::kShra: result_ = ShiftRightArithmetic(l, r); break;
    case B::kEq: result_ = l == r; break;
    case B::kNe: result_ = l != r; break;
    // The operands compare as unsigned numbers: all ones, the pattern of -1, is not below 1.
    case B::kLt: result_ = l < r; break;
    case B::kLe: result_ = l <= r; break;
    case B::kGt: result_ = l > r; break;
    case B::kGe: result_ = l >= r; break;
    }
}

void OgLocationExpr::Evaluator::Visit(const OgLocationUnaryOp& node) {
    using U = OgLocationUnaryOp;
    if (node.Op() < U::kNeg || node.Op() > U::kAbs)
        UnknownOperator("unary", node.Op());
    const std::uint64_t v = Sub(node.Operand());
    switch (node.Op()) {
    case U::kNeg: result_ = 0 - v; break;
    case U::kComplement: result_ = ~v; break;
    case U::kNot: result_ = v == 0; break;
    // The cast only reads the sign. The smallest signed value, 0x8000000000000000, has no positive
    // counterpart and comes back unchanged.
    case U::kAbs: result_ = static_cast<std::int64_t>(v) < 0 ? 0 - v : v; break;
    }
}

void OgLocationExpr::Evaluator::Visit(const OgLocationFrameAddress& node) { result_ = loader_.FrameAddress(node.Frame()); }
void OgLocationExpr::Evaluator::Visit(const OgLocationLiteral& node) { result_ = node.Value(); }
void OgLocationExpr::Evaluator::Visit(const OgLocationRegister& node) { result_ = loader_.RegisterValue(node.Resource()); }

// ---- location visiting

void OgLocationExpr::VisitLocationsVisitor::Visit(const OgLocationCode& node) {
    result_ = Code::VisitLocations(node.Description(), loader_, visitor_, sizeLow_, sizeHigh_, memoryType_);
}

void OgLocationExpr::VisitLocationsVisitor::Visit(const OgLocationFrameAddress& node) {
    // The memory type comes from the frame itself; the one given by the caller serves only code
    // nodes and computed addresses.
    const std::uint64_t address = loader_.FrameAddress(node.Frame());
    result_ = visitor_.MemoryLocation(address, node.Frame().MemoryType(), Size());
}

void OgLocationExpr::VisitLocationsVisitor::Visit(const OgLocationRegister& node) {
    // The size the caller asked for is not used: a register is reported with its own size, in
    // bits, while memory sizes are in bytes.
    result_ = visitor_.RegisterLocation(node.Resource(), static_cast<std::uint32_t>(node.Resource().Size()));
}

// The loaded value becomes the address: if the load yields 0x2000, the location reported is memory
// at 0x2000.
void OgLocationExpr::VisitLocationsVisitor::Visit(const OgLocationLoad& node) { Computed(node); }
void OgLocationExpr::VisitLocationsVisitor::Visit(const OgLocationTrinaryOp& node) { Computed(node); }
void OgLocationExpr::VisitLocationsVisitor::Visit(const OgLocationBinaryOp& node) { Computed(node); }
void OgLocationExpr::VisitLocationsVisitor::Visit(const OgLocationUnaryOp& node) { Computed(node); }
void OgLocationExpr::VisitLocationsVisitor::Visit(const OgLocationLiteral& node) { Computed(node); }

// Evaluation comes first, so when it throws the visitor has been told nothing.
void OgLocationExpr::VisitLocationsVisitor::Computed(const OgLocationExpr& node) {
    Evaluator evaluator(loader_);
    node.Accept(evaluator);
    result_ = visitor_.MemoryLocation(evaluator.Result(), memoryType_, Size());
}

// The expression must not be null, and exceptions from the walk pass through to the caller.
std::uint64_t Evaluate(const OgLocationExprPtr& expression, OgLocationExpr::Loader& loader) {
    OgLocationExpr::Evaluator evaluator(loader);
    expression->Accept(evaluator);
    return evaluator.Result();
}

// The two size halves form one 64-bit byte count: sizeHigh 1 with sizeLow 0 means 0x100000000
// bytes.
std::int32_t VisitLocations(const OgLocationExprPtr& expression, OgLocationExpr::Loader& loader,
                            OgLocationExpr::LocationVisitor& visitor, std::uint32_t sizeLow, std::uint32_t sizeHigh,
                            std::int32_t memoryType) {
    OgLocationExpr::VisitLocationsVisitor locations(loader, visitor, sizeLow, sizeHigh, memoryType);
    expression->Accept(locations);
    return locations.Result();
}
