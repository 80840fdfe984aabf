#include "core/compiler_core/src/optimizer/GoTemporaryForwarding.h"

#include <unordered_set>
#include <vector>

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLiveness.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

// Below the medium levels any value moves; from them on, only a read of volatile memory.
constexpr int kMediumLevel = 3;

bool IsVolatile(const quillc::PaType* type) {
    const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr && data->IsVolatile();
}

// A load whose address points to a volatile scalar; a temporary of the compiler that holds a
// volatile value is none.
bool ReadsVolatileMemory(GoExprCvm* node) {
    if (node->Operation() != C::kLoad || node->Op1() == nullptr) return false;
    GoVarAddrCvm* variable = node->Op1()->AsVarAddr();
    if (variable != nullptr && variable->Variable() != nullptr && variable->Variable()->Symbol() == nullptr)
        return false;
    const quillc::PaType* address = node->Op1()->Type();
    const quillc::PaPointerType* pointer = address != nullptr ? address->Underlying()->AsPointerType() : nullptr;
    const quillc::PaType* target = pointer != nullptr ? pointer->Ref() : nullptr;
    return target != nullptr && target->AsScalarType() != nullptr && IsVolatile(target);
}

// Every node of an expression in evaluation order, the expression itself last.
std::vector<GoExprCvm*> Nodes(GoExprCvm* expression) {
    std::vector<GoExprCvm*> nodes;
    GoCvm* first = expression->FirstLeaf();
    for (GoExprCvm* node = first != nullptr ? first->AsExpr() : nullptr; node != nullptr;
         node = node == expression ? nullptr : node->NextInEvaluationOrder())
        nodes.push_back(node);
    return nodes;
}

bool Writes(GoExprCvm* node) {
    const int operation = node->Operation();
    return node->AsCall() != nullptr || node->AsIncDec() != nullptr || node->AsBitIncDec() != nullptr ||
           node->AsDependent() != nullptr || operation == C::kStore || operation == C::kBitAssign ||
           (operation >= C::kAddAssign && operation <= C::kRemainderAssign) ||
           (operation >= C::kShiftRightAssign && operation <= C::kShiftLeftAssign) ||
           (operation >= C::kAndAssign && operation <= C::kXorAssign) || operation == C::kPointerAddAssign ||
           operation == C::kPointerSubtractAssign || operation == C::kBitAddAssign || operation == C::kBitXorAssign;
}

// A value that writes nothing (no call, no update, no store) may be evaluated elsewhere: a store
// moved later could change what the statement it moves into reads before it.
bool IsMovable(GoExprCvm* value) {
    for (GoExprCvm* node : Nodes(value))
        if (Writes(node)) return false;
    return true;
}

// The temporary of the compiler that an expression statement stores to whole, or null.
GoVar* StoredTemporary(GoRootCvm* root, GoExprCvm*& store) {
    GoRootExprCvm* statement = root != nullptr ? root->AsRootExpr(C::kExpressionStatement) : nullptr;
    store = statement != nullptr ? statement->Expression() : nullptr;
    if (store == nullptr || store->Operation() != C::kStore || store->Op2() == nullptr) return nullptr;
    GoVarAddrCvm* address = store->Op1() != nullptr ? store->Op1()->AsVarAddr(C::kAutoAddress) : nullptr;
    GoVar* variable = address != nullptr ? address->Variable() : nullptr;
    // The temporary of a volatile read has the volatile type itself.
    if (variable == nullptr || variable->Symbol() != nullptr || variable->AddressTaken() || store->Type() == nullptr ||
        store->Type()->Underlying()->AsScalarType() == nullptr)
        return nullptr;
    return variable;
}

class Forwarding {
public:
    explicit Forwarding(GoFunctionOptimizer& function)
        : function_(function), lowLevel_(function.Level() < kMediumLevel) {}

    bool Block(GoBasicBlock* block);

private:
    bool ForwardInto(GoCvmList& list, GoRootCvm* root);
    void Block(GoExprCvm* expression);

    GoFunctionOptimizer& function_;
    bool lowLevel_;
    // What a later statement of the block reads, or what lives past the block's end.
    std::unordered_set<const GoVar*> blocked_;
};

bool Forwarding::Block(GoBasicBlock* block) {
    GoLiveness& liveness = function_.Liveness();
    const GoVarTab& variables = function_.Variables();
    for (std::uint32_t i = 1; i < variables.Size(); ++i)
        if (!liveness.IsDeadOut(block, variables.At(i))) blocked_.insert(variables.At(i));
    bool changed = false;
    GoCvmList& list = block->Statements();
    for (GoRootCvm* root = list.Last(); root != nullptr;) {
        GoRootCvm* previous = root == list.Head() ? nullptr : root->RawPrevious();
        const int operation = root->Operation();
        GoRootExprCvm* statement = root->AsRootExpr();
        if (statement != nullptr && statement->Expression() != nullptr &&
            (operation == C::kJumpIfTrue || operation == C::kSwitch || operation == C::kReturnValue ||
             operation == C::kExpressionStatement)) {
            changed |= ForwardInto(list, root);
            previous = root == list.Head() ? nullptr : root->RawPrevious();
            Block(statement->Expression());
        }
        root = previous;
    }
    blocked_.clear();
    return changed;
}

void Forwarding::Block(GoExprCvm* expression) {
    for (GoExprCvm* node : Nodes(expression))
        if (GoVarAddrCvm* address = node->AsVarAddr()) blocked_.insert(address->Variable());
}

// The value of the statement before `root` takes the place of the one read of its temporary,
// and so on backwards while that works. A value is moved only past nodes of `root` that neither
// write nor read volatile memory: those could change what it reads, or the order of its own
// volatile read.
bool Forwarding::ForwardInto(GoCvmList& list, GoRootCvm* root) {
    bool changed = false;
    while (root != list.Head()) {
        GoExprCvm* expression = root->AsRootExpr()->Expression();
        GoRootCvm* source = root->RawPrevious();
        GoExprCvm* store = nullptr;
        GoVar* temporary = StoredTemporary(source, store);
        if (temporary == nullptr) break;
        GoExprCvm* value = store->Op2();
        if (!(ReadsVolatileMemory(value) || lowLevel_) || blocked_.count(temporary) != 0 || !IsMovable(value)) break;
        GoExprCvm* use = nullptr;
        int uses = 0;
        bool passable = true;
        for (GoExprCvm* node : Nodes(expression)) {
            GoVarAddrCvm* address = node->AsVarAddr();
            if (address != nullptr && address->Variable() == temporary) {
                GoCvm* parent = address->Parent();
                if (parent == nullptr || parent->Operation() != C::kLoad || parent->Op1() != address) {
                    uses = -1;
                    break;
                }
                if (++uses == 1) use = parent->AsExpr();
            } else if (uses == 0 && node != expression && (Writes(node) || ReadsVolatileMemory(node))) {
                passable = false;
            }
        }
        if (uses != 1 || !passable || use == nullptr || use->Type() != store->Type()) break;
        int position = 0;
        value->Cut(position);
        delete use->ReplaceBy(value);
        list.Remove(source);
        delete source;
        changed = true;
    }
    return changed;
}

}  // namespace

bool GoTemporaryForwarding::Run(GoFunctionOptimizer& function) {
    if (function.Level() < 1 || function.Flow() == nullptr) return false;
    Forwarding pass(function);
    bool changed = false;
    for (GoBasicBlock* block = function.Flow()->FirstBlock(); block != nullptr; block = block->LayoutNext())
        changed |= pass.Block(block);
    if (changed) function.MarkFlowStale();
    return changed;
}
