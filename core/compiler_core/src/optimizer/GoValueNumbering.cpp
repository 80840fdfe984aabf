#include "core/compiler_core/src/optimizer/GoValueNumbering.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

// A value number: expressions that hold one cell compute one value where they stand. The
// representative is the first node numbered with the cell (null for a value that equals nothing
// else, such as a call's result); the serial hashes cells without their addresses.
struct GoValueCell {
    GoExprCvm* representative;
    std::uint32_t serial;
};

GoValueCell* CellOf(const GoExprCvm* node) {
    return node != nullptr ? static_cast<GoValueCell*>(const_cast<void*>(node->ValueNumber())) : nullptr;
}

quillc::PaType* Plain(quillc::PaType* type) {
    return type != nullptr && type->HasMemoryAttribute() ? type->WithoutMemoryAttribute() : type;
}

bool IsInteger(quillc::PaType* type) { return type != nullptr && Plain(type)->AsIntegerType() != nullptr; }

bool IsNumber(quillc::PaType* type) {
    return type != nullptr && (Plain(type)->AsIntegerType() != nullptr || Plain(type)->AsFloatType() != nullptr);
}

bool IsCommutative(int operation) {
    return operation == C::kAdd || operation == C::kMultiply || operation == C::kAnd || operation == C::kOr ||
           operation == C::kXor || operation == C::kEqual || operation == C::kNotEqual;
}

bool IsComparison(int operation) {
    return operation == C::kLess || operation == C::kGreaterEqual || operation == C::kEqual ||
           operation == C::kNotEqual;
}

// The operations of plain expression nodes whose value depends on nothing but their operands.
bool IsPureBinary(int operation) {
    switch (operation) {
    case C::kAdd:
    case C::kSubtract:
    case C::kMultiply:
    case C::kDivide:
    case C::kRemainder:
    case C::kShiftRight:
    case C::kShiftLeft:
    case C::kAnd:
    case C::kOr:
    case C::kXor:
    case C::kLess:
    case C::kGreaterEqual:
    case C::kEqual:
    case C::kNotEqual:
    case C::kAddOffset: return true;
    default: return false;
    }
}

bool IsPureUnary(int operation) {
    return operation == C::kNegate || operation == C::kComplement || operation == C::kConvert;
}

// Plain expression nodes and comparisons carry nothing beyond their operation, type and operands
// (a comparison's negation mark records how it was made, not what it computes).
bool IsPlainNode(GoExprCvm* node) { return (node->Classes() & (kClsExprConcrete | kClsCmp)) != 0; }

// The value table: a hash of each numbered shape to the cells of that shape, in the order made.
// Equality, not the hash, decides; the hash is made of serials, so no address orders anything.
class GoValueTable {
public:
    GoValueCell* Opaque() { return Make(nullptr); }

    GoValueCell* Lookup(GoExprCvm* node) {
        const std::uint64_t key = Key(node);
        const auto range = entries_.equal_range(key);
        for (auto at = range.first; at != range.second; ++at)
            if (Same(at->second->representative, node)) return at->second;
        GoValueCell* cell = Make(node);
        entries_.emplace(key, cell);
        return cell;
    }

private:
    GoValueCell* Make(GoExprCvm* representative) {
        cells_.push_back(
            std::make_unique<GoValueCell>(GoValueCell{representative, static_cast<std::uint32_t>(cells_.size() + 1)}));
        return cells_.back().get();
    }

    std::uint64_t Leaf(const void* leaf) {
        return leaves_.emplace(leaf, static_cast<std::uint32_t>(leaves_.size() + 1)).first->second;
    }

    static std::uint64_t Serial(const GoExprCvm* operand) {
        const GoValueCell* cell = CellOf(operand);
        return cell != nullptr ? cell->serial : 0;
    }

    std::uint64_t Key(GoExprCvm* node) {
        const auto operation = static_cast<std::uint64_t>(node->Operation()) << 40;
        if (GoConstCvm* constant = node->AsConst()) return operation + constant->Value();
        if (GoVarAddrCvm* address = node->AsVarAddr()) return operation + Leaf(address->Variable());
        if (GoSymbolCvm* symbol = node->AsSymbol()) return operation + Leaf(symbol->Symbol());
        const std::uint64_t a = Serial(node->Op1());
        const std::uint64_t b = Serial(node->Op2());
        return operation + (IsCommutative(node->Operation()) ? a + b : a * 65599 + b);
    }

    static bool Same(GoExprCvm* r, GoExprCvm* node) {
        if (r == nullptr || r->Operation() != node->Operation() || !PaSameType(r->Type(), node->Type())) return false;
        if (GoConstCvm* constant = node->AsConst()) {
            GoConstCvm* other = r->AsConst();
            return other != nullptr && other->Constant().Type() == constant->Constant().Type() &&
                   other->Constant() == constant->Constant();
        }
        if (GoVarAddrCvm* address = node->AsVarAddr()) {
            GoVarAddrCvm* other = r->AsVarAddr();
            return other != nullptr && other->Variable() == address->Variable();
        }
        if (GoSymbolCvm* symbol = node->AsSymbol()) {
            GoSymbolCvm* other = r->AsSymbol();
            return other != nullptr && other->Symbol() == symbol->Symbol();
        }
        if (!IsPlainNode(r)) return false;
        const bool straight = CellOf(r->Op1()) == CellOf(node->Op1()) && CellOf(r->Op2()) == CellOf(node->Op2());
        const bool swapped = IsCommutative(node->Operation()) && CellOf(r->Op1()) == CellOf(node->Op2()) &&
                             CellOf(r->Op2()) == CellOf(node->Op1());
        return straight || swapped;
    }

    std::multimap<std::uint64_t, GoValueCell*> entries_;
    std::vector<std::unique_ptr<GoValueCell>> cells_;
    std::unordered_map<const void*, std::uint32_t> leaves_;  // looked up, never walked
};

// Operations that write memory or decide inside an expression which operands are evaluated.
bool WritesOrBranches(int operation) {
    switch (operation) {
    case C::kStore:
    case C::kBitAssign:
    case C::kComma:
    case C::kConditional:
    case C::kLogicalAnd:
    case C::kLogicalOr:
    case C::kDependentStore:
    case C::kAsm: return true;
    default:
        return (operation >= C::kAddAssign && operation <= C::kRemainderAssign) || operation == C::kShiftRightAssign ||
               operation == C::kShiftLeftAssign || (operation >= C::kAndAssign && operation <= C::kXorAssign) ||
               (operation >= C::kPostIncrement && operation <= C::kPointerSubtractAssign) ||
               (operation >= C::kBitPostIncrement && operation <= C::kBitXorAssign);
    }
}

// Only the function's own scalars that nothing else may change: static data, variables whose
// address is taken and volatile ones are read from memory every time.
bool Tracked(const GoVar* variable) {
    if (variable == nullptr || variable->AddressTaken()) return false;
    quillc::PaType* type = Plain(variable->Type());
    quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    if (data == nullptr || data->IsVolatile() || data->AsScalarType() == nullptr) return false;
    const quillc::PaDataSymbol* symbol = variable->Symbol() != nullptr ? variable->Symbol()->AsDataSymbol() : nullptr;
    return symbol == nullptr || !symbol->HasStaticStorage();
}

// The variable that a whole-variable access through `address` reaches, of the access's type.
GoVar* WholeAccess(GoExprCvm* address, quillc::PaType* accessType) {
    GoVarAddrCvm* variable = address != nullptr ? address->AsVarAddr(C::kAutoAddress) : nullptr;
    if (variable == nullptr || !Tracked(variable->Variable())) return nullptr;
    return PaSameType(Plain(accessType), Plain(variable->Variable()->Type())) ? variable->Variable() : nullptr;
}

// A comparison known to hold at a point: its operation, the value numbers of its operands, the
// constant that its second operand is (if any) and whether it holds.
struct GoValueFact {
    int operation;
    GoValueCell* x;
    GoValueCell* y;
    GoConstCvm* constant;
    bool holds;
};

int Negation(int operation) {
    switch (operation) {
    case C::kLess: return C::kGreaterEqual;
    case C::kGreaterEqual: return C::kLess;
    case C::kEqual: return C::kNotEqual;
    case C::kNotEqual: return C::kEqual;
    default: return -1;
    }
}

bool IsFloat(quillc::PaType* type) { return type != nullptr && Plain(type)->AsFloatType() != nullptr; }

// Whether `fact` decides the comparison `operation` (x, y), and how. With constants on both
// second operands it compares them: x >= 10 gives x >= 6, x < 3 gives x >= 7 false.
bool Decides(const GoValueFact& fact, int operation, GoValueCell* x, GoValueCell* y, GoConstCvm* c, bool& holds) {
    if (fact.x != x) return false;
    if (fact.y == y) {
        if (fact.operation == operation) {
            holds = fact.holds;
            return true;
        }
        if (Negation(fact.operation) == operation && fact.holds) {
            holds = false;
            return true;
        }
        return false;
    }
    if (c == nullptr || fact.constant == nullptr || !fact.holds ||
        !PaSameType(Plain(c->Type()), Plain(fact.constant->Type())))
        return false;
    const SsValue& known = fact.constant->Constant();
    const SsValue& asked = c->Constant();
    const bool ge = operation == C::kGreaterEqual;
    const bool lt = operation == C::kLess;
    switch (fact.operation) {
    case C::kGreaterEqual:  // x >= known
        if ((ge || lt) && known >= asked) {
            holds = ge;
            return true;
        }
        return false;
    case C::kLess:  // x < known
        if ((ge || lt) && asked >= known) {
            holds = lt;
            return true;
        }
        return false;
    case C::kEqual:  // x == known
        if (operation == C::kEqual || operation == C::kNotEqual) {
            holds = (asked == known) == (operation == C::kEqual);
            return true;
        }
        if (ge || lt) {
            holds = (known >= asked) == ge;
            return true;
        }
        return false;
    default: return false;
    }
}

class GoValueNumberImpl {
public:
    GoValueNumberImpl(GoFunctionOptimizer& function, GoConstEval& constants, int mode)
        : function_(function), constants_(constants), mode_(mode) {}

    ~GoValueNumberImpl() {
        // No value number outlives the run: the trees forget them before the cells go.
        GoCtrlFlow* flow = function_.Flow();
        for (GoBasicBlock* block = flow != nullptr ? flow->FirstBlock() : nullptr; block != nullptr;
             block = block->LayoutNext()) {
            GoCvmList& list = block->Statements();
            for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head()))
                if (GoRootExprCvm* expression = root->AsRootExpr()) Forget(expression->Expression());
        }
        for (GoCvm* node : garbage_) delete node;
    }

    bool Run() {
        GoCtrlFlow* flow = function_.Flow();
        if (flow == nullptr) return false;
        for (GoBasicBlock* block = flow->FirstBlock(); block != nullptr; block = block->LayoutNext()) {
            Enter(block);
            GoCvmList& list = block->Statements();
            for (GoRootCvm* root = list.Head(); root != nullptr;) {
                GoRootCvm* next = root->Next(list.Head());
                if (!Statement(root)) {
                    list.Remove(root);
                    garbage_.push_back(root);
                    function_.MarkFlowStale();
                    edited_ = true;
                }
                root = next;
            }
            ends_[block] = {contents_, facts_, chain_};
        }
        if (edited_) function_.UpdateAnalysis();
        return changed_;
    }

private:
    struct BlockEnd {
        std::unordered_map<const GoVar*, GoValueCell*> contents;
        std::vector<GoValueFact> facts;
        const void* chain;
    };

    // A block with one predecessor, walked already, starts with what held at that predecessor's
    // end, and with the outcome of the predecessor's test that led here; any other block knows
    // nothing.
    void Enter(GoBasicBlock* block) {
        contents_.clear();
        facts_.clear();
        chain_ = block;
        if (!block->HasOnePredecessor()) return;
        GoPredecessorIterator predecessors(block);
        GoBasicBlock* predecessor = predecessors.Next();
        const auto end = predecessor != nullptr && predecessor != block ? ends_.find(predecessor) : ends_.end();
        if (end == ends_.end()) return;
        contents_ = end->second.contents;
        facts_ = end->second.facts;
        chain_ = end->second.chain;
        GoCvmList& list = predecessor->Statements();
        GoRootCvm* last = list.Last();
        GoJumpCvm* jump = last != nullptr ? last->AsJump(C::kGoto) : nullptr;
        GoRootCvm* before = jump != nullptr ? last->Previous(list.Head()) : nullptr;
        GoJumpCvm* test = before != nullptr ? before->AsJump(C::kJumpIfTrue) : nullptr;
        GoLabelCvm* label = block->LeadingLabel();
        if (test == nullptr || test->Target() == jump->Target() || label == nullptr) return;
        if (label == test->Target())
            Record(test->Expression(), true);
        else if (label == jump->Target())
            Record(test->Expression(), false);
    }

    void Record(GoExprCvm* condition, bool holds) {
        if (condition == nullptr || !IsPlainNode(condition) || Negation(condition->Operation()) < 0) return;
        GoValueCell* x = CellOf(condition->Op1());
        GoValueCell* y = CellOf(condition->Op2());
        if (x == nullptr || y == nullptr) return;
        int operation = condition->Operation();
        // Of numbers that are not floating, a comparison that fails holds negated.
        if (!holds && !IsFloat(condition->Op1()->Type())) {
            operation = Negation(operation);
            holds = true;
        }
        GoConstCvm* constant = y->representative != nullptr ? y->representative->AsConst() : nullptr;
        if (constant != nullptr && IsFloat(constant->Type())) constant = nullptr;
        facts_.push_back({operation, x, y, constant, holds});
    }

    // A jump's comparison that what is known decides becomes its outcome.
    void Decide(GoRootCvm* root, GoExprCvm* condition) {
        if (condition == nullptr || !IsPlainNode(condition) || Negation(condition->Operation()) < 0) return;
        GoValueCell* x = CellOf(condition->Op1());
        GoValueCell* y = CellOf(condition->Op2());
        if (x == nullptr || y == nullptr) return;
        GoConstCvm* constant = y->representative != nullptr ? y->representative->AsConst() : nullptr;
        const bool integer = IsInteger(condition->Op1()->Type());
        for (const GoValueFact& fact : facts_) {
            bool holds = false;
            if (!Decides(fact, condition->Operation(), x, y, integer ? constant : nullptr, holds)) continue;
            Constant(condition, holds ? 1 : 0);
            changed_ = true;
            (void)root;
            return;
        }
    }

    static void Forget(GoExprCvm* node) {
        if (node == nullptr) return;
        node->SetValueNumber(nullptr);
        Forget(node->Op1());
        Forget(node->Op2());
    }

    // Every variable whose address appears below `node` may have been written.
    void Invalidate(GoExprCvm* node) {
        if (node == nullptr) return;
        if (GoVarAddrCvm* address = node->AsVarAddr()) contents_[address->Variable()] = table_.Opaque();
        Invalidate(node->Op1());
        Invalidate(node->Op2());
    }

    static bool Simple(GoExprCvm* node, bool top) {
        if (node == nullptr) return true;
        if (WritesOrBranches(node->Operation()) && !(top && node->Operation() == C::kStore)) return false;
        return Simple(node->Op1(), false) && Simple(node->Op2(), false);
    }

    // Numbers one statement; false when it is to go.
    bool Statement(GoRootCvm* root) {
        if (GoPhiCvm* phi = root->AsPhi()) {
            contents_[phi->Variable()] = table_.Opaque();
            return true;
        }
        if (root->AsAsm() != nullptr) {
            contents_.clear();
            chain_ = root;
            return true;
        }
        GoRootExprCvm* statement = root->AsRootExpr();
        GoExprCvm* expression = statement != nullptr ? statement->Expression() : nullptr;
        if (expression == nullptr) return true;
        if (!Simple(expression, root->Operation() == C::kExpressionStatement)) {
            Invalidate(expression);
            return true;
        }
        if (expression->Operation() != C::kStore) {
            GoExprCvm* numbered = Number(expression);
            if (root->Operation() == C::kJumpIfTrue || root->Operation() == C::kJumpIfFalse) Decide(root, numbered);
            return true;
        }
        GoExprCvm* value = Number(expression->Op2());
        Number(expression->Op1());
        GoVar* target = WholeAccess(expression->Op1(), expression->Type());
        if (target == nullptr) {
            Invalidate(expression->Op1());
            return true;
        }
        GoValueCell* cell =
            value != nullptr && PaSameType(Plain(value->Type()), Plain(target->Type())) ? CellOf(value) : nullptr;
        if (cell == nullptr) {
            contents_[target] = table_.Opaque();
            return true;
        }
        const auto held = contents_.find(target);
        // A store of what the variable holds already changes nothing; inside the loop optimizer's
        // rounds it stays, as the loops are still being rewritten around it.
        if (held != contents_.end() && held->second == cell && mode_ != 1) return false;
        contents_[target] = cell;
        return true;
    }

    // Puts `replacement` in the place of `node`, which stays alive (it may represent a value)
    // until the run ends.
    GoExprCvm* Replace(GoExprCvm* node, GoExprCvm* replacement) {
        garbage_.push_back(node->ReplaceBy(replacement));
        edited_ = true;
        return replacement;
    }

    GoExprCvm* Number(GoExprCvm* node) {
        if (node == nullptr) return nullptr;
        const int operation = node->Operation();
        if (node->AsConst() != nullptr || node->AsVarAddr() != nullptr || node->AsSymbol() != nullptr) {
            node->SetValueNumber(table_.Lookup(node));
            return node;
        }
        if (operation == C::kLoad && node->AsIndExpr() != nullptr) return Load(node);
        if (IsPlainNode(node) && IsPureUnary(operation) && node->Op2() == nullptr) {
            GoExprCvm* operand = Number(node->Op1());
            if (operand != nullptr && operand->AsConst() != nullptr && IsNumber(operand->Type()) &&
                IsNumber(node->Type())) {
                GoExprCvm* folded = constants_.Expression(operation, node->Type(), operand, 0);
                if (folded != nullptr && folded->AsConst() != nullptr) return Number(Replace(node, folded));
                delete folded;
            }
            return Numbered(node, operand != nullptr && CellOf(operand) != nullptr);
        }
        if (IsPlainNode(node) && IsPureBinary(operation)) {
            GoExprCvm* x = Number(node->Op1());
            GoExprCvm* y = Number(node->Op2());
            if (x == nullptr || y == nullptr || CellOf(x) == nullptr || CellOf(y) == nullptr)
                return Numbered(node, false);
            if (GoExprCvm* simpler = Simplify(node, x, y)) return simpler;
            return Numbered(node, true);
        }
        // Anything else (calls, accesses through pointers, bit fields) is a value of its own; its
        // operands are numbered all the same.
        Number(node->Op1());
        Number(node->Op2());
        node->SetValueNumber(table_.Opaque());
        return node;
    }

    GoExprCvm* Numbered(GoExprCvm* node, bool operandsNumbered) {
        node->SetValueNumber(operandsNumbered ? table_.Lookup(node) : table_.Opaque());
        return node;
    }

    GoExprCvm* Load(GoExprCvm* load) {
        Number(load->Op1());
        GoVar* variable = WholeAccess(load->Op1(), load->Type());
        if (variable == nullptr) {
            load->SetValueNumber(table_.Opaque());
            return load;
        }
        GoValueCell*& held = contents_[variable];
        // Untouched since the chain began: the value it had there, which blocks that share the
        // chain's beginning (the arms of a test) share.
        if (held == nullptr) {
            GoValueCell*& first = chainStarts_[{chain_, variable}];
            if (first == nullptr) first = table_.Opaque();
            held = first;
        }
        GoExprCvm* representative = held->representative;
        // A variable known to hold a constant is read as that constant.
        if (representative != nullptr && representative->AsConst() != nullptr &&
            PaSameType(Plain(representative->Type()), Plain(load->Type()))) {
            auto* constant = new GoConstCvm(representative->AsConst()->Constant(), Plain(load->Type()), held);
            return Replace(load, constant);
        }
        load->SetValueNumber(held);
        return load;
    }

    GoExprCvm* Constant(GoExprCvm* node, std::int64_t value) {
        GoConstCvm* constant = GoConstEval::MakeIntConstant(value, node->Type());
        return Number(Replace(node, constant));
    }

    // The folds and identities of a two-operand node whose operands are numbered: the node that
    // now stands in its place, numbered, or null when nothing applies.
    GoExprCvm* Simplify(GoExprCvm* node, GoExprCvm* x, GoExprCvm* y) {
        const int operation = node->Operation();
        GoConstCvm* cx = x->AsConst();
        GoConstCvm* cy = y->AsConst();
        // Constants are folded as numbers; addresses are the linker's.
        if (cx != nullptr && cy != nullptr && operation != C::kAddOffset && IsNumber(x->Type()) &&
            IsNumber(y->Type())) {
            GoExprCvm* folded = constants_.Expression(operation, node->Type(), x, y);
            if (folded == nullptr || folded->AsConst() == nullptr) {
                delete folded;
                return nullptr;
            }
            // A decided comparison may decide a jump: the driver updates the control flow.
            if (IsComparison(operation)) changed_ = true;
            return Number(Replace(node, folded));
        }
        // A constant first operand of a commutative operation is taken as the second.
        if (cx != nullptr && IsCommutative(operation)) {
            std::swap(x, y);
            std::swap(cx, cy);
        }
        if (!IsInteger(x->Type()) || !IsInteger(node->Type())) return nullptr;
        const bool same = CellOf(x) == CellOf(y);
        const bool keepsType = PaSameType(Plain(x->Type()), Plain(node->Type()));
        auto becomesX = [&]() -> GoExprCvm* {
            int position = 0;
            x->Cut(position);
            return Replace(node, x);
        };
        const bool zero = cy != nullptr && cy->Constant() == SsValue(cy->Constant().Type(), 0);
        switch (operation) {
        case C::kAdd:
        case C::kShiftLeft:
        case C::kShiftRight:
        case C::kOr:
        case C::kXor:
            if (zero && keepsType) return becomesX();
            if (same && operation == C::kXor) return Constant(node, 0);
            if (same && operation == C::kOr && keepsType) return becomesX();
            return nullptr;
        case C::kSubtract:
            if (zero && keepsType) return becomesX();
            if (same) return Constant(node, 0);
            return nullptr;
        case C::kMultiply:
        case C::kDivide:
            if (cy != nullptr && GoConstEval::IsOne(cy) && keepsType) return becomesX();
            return nullptr;
        case C::kAnd:
            if (same && keepsType) return becomesX();
            return nullptr;
        case C::kGreaterEqual:
        case C::kEqual:
        case C::kLess:
        case C::kNotEqual:
            if (!same) return nullptr;
            changed_ = true;
            return Constant(node, operation == C::kGreaterEqual || operation == C::kEqual ? 1 : 0);
        default: return nullptr;
        }
    }

    GoFunctionOptimizer& function_;
    GoConstEval& constants_;
    const int mode_;
    GoValueTable table_;
    // The value each tracked variable holds at the current point of the block.
    std::unordered_map<const GoVar*, GoValueCell*> contents_;
    // The chain of blocks being walked: each entered from its one predecessor, from a block
    // where nothing was known (or the last inline assembly) on. A variable the chain has not
    // touched holds the value it had at the chain's beginning.
    const void* chain_ = nullptr;
    std::map<std::pair<const void*, const GoVar*>, GoValueCell*> chainStarts_;  // looked up, never walked
    std::vector<GoValueFact> facts_;
    // What held at the end of each block walked; looked up, never walked.
    std::unordered_map<const GoBasicBlock*, BlockEnd> ends_;
    std::vector<GoCvm*> garbage_;
    bool changed_ = false;
    bool edited_ = false;
};

}  // namespace

bool GoValueNumberFunction(GoFunctionOptimizer& function, GoConstEval& constants, int mode) {
    return GoValueNumberImpl(function, constants, mode).Run();
}

bool GoValueNumberFunction(GoFunctionOptimizer& function, GoConstEval& constants, int mode,
                           const std::function<void()>& use) {
    GoValueNumberImpl numbering(function, constants, mode);
    const bool changed = numbering.Run();
    use();
    return changed;
}
