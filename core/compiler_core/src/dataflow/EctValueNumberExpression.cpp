/*
 * Keeps the operator nodes unique: CreateNode looks a node up by operator, width and operand
 * identity and builds one only on a miss. A node enters itself in the dictionary, holds counted
 * handles on its operands and leaves the dictionary when its last handle goes. Since nodes do not
 * change, their bit bounds are computed on first request and kept.
 */
#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "core/compiler_core/src/dataflow/EctRecordPool.h"
#include "core/compiler_core/src/dataflow/EctValueNumber.h"
#include "core/compiler_core/src/dataflow/EctValueNumberFactory.h"

namespace EctValueNumberFactory {
namespace {

// The operand pointers stay valid while the entry exists, because the node it leads to holds
// handles on them. `right` is null for a single operand.
struct NodeKey {
    int op;
    int width;
    const EctValueNumber* left;
    const EctValueNumber* right;
    bool operator==(const NodeKey& other) const {
        return op == other.op && width == other.width && left == other.left && right == other.right;
    }
};
// Mixes the operands' creation numbers, so even the buckets do not depend on addresses.
struct NodeKeyHash {
    std::size_t operator()(const NodeKey& key) const {
        std::uint64_t h =
            static_cast<std::uint64_t>(key.op) * 0x9e3779b97f4a7c15ull ^ static_cast<std::uint32_t>(key.width);
        h = h * 31 + key.left->Serial();
        if (key.right != nullptr) h = h * 31 + key.right->Serial();
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

class Expression;
std::unordered_map<NodeKey, Expression*, NodeKeyHash>& Nodes() {
    static auto* table = new std::unordered_map<NodeKey, Expression*, NodeKeyHash>;
    return *table;
}

// Compared as unsigned, so a negative bound, which a shift by more than the operand's bits can
// give, counts as huge: Min(32, -2) is 32.
int Min(int a, int b) { return static_cast<unsigned>(a) < static_cast<unsigned>(b) ? a : b; }
int Max(int a, int b) { return static_cast<unsigned>(a) < static_cast<unsigned>(b) ? b : a; }

// An operator over one or two value numbers. One class serves every operator: what differs
// (bounds, printing, whether the value is static) follows the stored code.
class Expression : public EctValueNumber {
public:
    Expression(int op, int width, Ptr left, Ptr right)
        : op_(op), width_(width), left_(std::move(left)), right_(std::move(right)) {
        // The parameters have been moved from, so this and the key read the members.
        static_ = left_->IsStatic() && (!right_ || right_->IsStatic());
        Nodes()[Key()] = this;
    }
    ~Expression() override {
        // The entry must go before the operands: the key is built from both handles, and its hash
        // reads their creation numbers.
        Nodes().erase(Key());
        right_.Reset();
        left_.Reset();
    }
    void Dispose() override { EctRecordPool<Expression>::Delete(this); }

    std::string Print(int mode) const override;
    int GetWidth() const override { return width_; }
    bool IsExpression() const override { return true; }
    int GetOperator() const override { return op_; }
    Ptr GetLeft() const override { return left_; }
    Ptr GetRight() const override { return right_; }
    // Casts are not static even over static operands.
    bool IsStatic() const override { return op_ != kUCast && op_ != kSCast && static_; }
    int Precedence() const override;
    Ptr Substitute(const Ptr& old, const Ptr& replacement) override;
    int UnsignedBits() const override {
        if (unsignedBits_ == -1) unsignedBits_ = ComputeUnsignedBits();
        return unsignedBits_;
    }
    int SignedBits() const override {
        if (signedBits_ == -1) signedBits_ = ComputeSignedBits();
        return signedBits_;
    }

private:
    NodeKey Key() const { return {op_, width_, left_.Get(), right_.Get()}; }
    // Callers first check that the right operand is a constant. The overflow flag is dropped, so a
    // count that is too large is used in its saturated form.
    int Count() const {
        bool overflow = false;
        return right_->ToInt(overflow);
    }
    int ComputeUnsignedBits() const;
    int ComputeSignedBits() const;

    int op_;
    int width_;
    Ptr left_;
    Ptr right_;
    bool static_ = false;
    mutable int unsignedBits_ = -1;
    mutable int signedBits_ = -1;
};

// A product needs at most the sum of its operands' bits, so two 8-bit values fit in 16. A constant
// shift moves the bound by its count: 8 bits shifted left by 4 need 12. A mask keeps no more bits
// than its narrower operand.
int Expression::ComputeUnsignedBits() const {
    const bool constRight = right_ && right_->IsConstant();
    switch (op_) {
    case kUCast: return constRight ? Count() : width_;
    case kMul: return Min(width_, left_->UnsignedBits() + right_->UnsignedBits());
    case kLsl: return constRight ? Min(width_, left_->UnsignedBits() + Count()) : width_;
    case kLsr: return constRight ? left_->UnsignedBits() - Count() : left_->UnsignedBits();
    case kAnd: return Min(left_->UnsignedBits(), right_->UnsignedBits());
    case kIor: return Max(left_->UnsignedBits(), right_->UnsignedBits());
    default: return width_;
    }
}

int Expression::ComputeSignedBits() const {
    const bool constRight = right_ && right_->IsConstant();
    switch (op_) {
    case kSCast: return constRight ? Count() : width_;
    case kMul: return Min(width_, left_->SignedBits() + right_->SignedBits());
    case kAdd:
    // One extra bit takes the carry: two operands of 8 signed bits give at most 9, capped by the
    // width.
    case kSub: return Min(width_, Max(left_->SignedBits(), right_->SignedBits()) + 1);
    case kAsr: return constRight ? left_->SignedBits() - Count() : left_->SignedBits();
    // The unsigned bound gets one more bit for a sign of zero.
    case kAnd: return Min(width_, Min(left_->UnsignedBits(), right_->UnsignedBits()) + 1);
    case kIor: return Max(left_->SignedBits(), right_->SignedBits());
    default: return width_;
    }
}

// Indexed by operator code, so the table must follow the enum. A higher number binds more loosely;
// leaves have 0 and get no parentheses.
int Expression::Precedence() const {
    static constexpr int kPrecedence[] = {1, 1, 1, 2, 2, 3, 3, 3, 3, 3, 4, 4, 5, 5, 5, 6, 6, 6, 6, 7, 7, 8, 9, 10};
    return kPrecedence[op_];
}

std::string Expression::Print(int mode) const {
    static constexpr const char* kNames[] = {"!",  "~", "-",  "[cast]", "(cast)", "*",  "/",  "%",
                                             "/",  "%", "+",  "-",      "<<",     ">>", ">>", ">",
                                             ">=", "<", "<=", "==",     "!=",     "&",  "^",  "|"};
    if (op_ == kSCast) {
        char width[16];
        std::snprintf(width, sizeof width, "[%d]", width_);
        return "(" + left_->Print(mode) + " SE " + right_->Print(0) + ") [" + width + "]";
    }
    if (op_ == kUCast) {
        char text[48];
        std::snprintf(text, sizeof text, " (%d -> (%d, ", left_->GetWidth(), width_);
        return "[" + left_->Print(mode) + text + right_->Print(0) + "))]";
    }
    // Equal precedence puts an operand in parentheses on either side.
    const auto operand = [&](const Ptr& x, int printMode) {
        const std::string text = x->Print(printMode);
        return static_cast<unsigned>(x->Precedence()) >= static_cast<unsigned>(Precedence()) ? "(" + text + ")" : text;
    };
    const std::string left = operand(left_, 1);
    if (!right_) return kNames[op_] + left;
    int op = op_;
    Ptr right = right_;
    // A constant negative in the node's width prints as the opposite operation: x + 0xFD is x - 3.
    if ((op == kAdd || op == kSub) && right->IsConstant() && width_ > 0 && width_ <= 64 &&
        ((right->GetConstant() >> (width_ - 1)) & 1) != 0) {
        right = FoldSignExtended(kNeg, width_, right);
        op = op == kAdd ? kSub : kAdd;
    }
    // The right operand of additions, subtractions and shifts prints in decimal, that of other
    // operators in hexadecimal.
    return left + " " + kNames[op] + " " + operand(right, op >= kAdd && op <= kAsr ? 0 : 1);
}

// Looks at this node and its direct operands by identity, not further down. When nothing matches,
// the node itself is returned; otherwise the result is built anew and may be a simpler value.
Ptr Expression::Substitute(const Ptr& old, const Ptr& replacement) {
    if (old.Get() == this) return replacement;
    const Ptr left = left_.IsSame(old) ? replacement : left_;
    if (!right_) return left.Get() == left_.Get() ? Self() : EctValueNumber::Create(op_, left);
    const Ptr right = right_.IsSame(old) ? replacement : right_;
    if (left.Get() == left_.Get() && right.Get() == right_.Get()) return Self();
    return EctValueNumber::CreateBinary(op_, left, right);
}

}  // namespace

// Does no folding or reordering itself: operands given in another order make another node, so they
// must already be in canonical form.
Ptr CreateNode(int op, int width, const Ptr& left, const Ptr& right) {
    const auto found = Nodes().find({op, width, left.Get(), right.Get()});
    if (found != Nodes().end()) return Ptr(found->second);
    return Ptr(EctRecordPool<Expression>::New(op, width, left, right));
}

}  // namespace EctValueNumberFactory
