/*
 * Reads one optimizer node on behalf of target code and wraps any neighbour it reaches in a fresh
 * handle. Each call dereferences the wrapped node without a null test, so a default-constructed
 * handle must be filled before it is questioned. Requests the node cannot satisfy go to
 * GoInternalError.
 */
#include "core/compiler_core/src/optimizer/GoCvmAdapter.h"

#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"

int GoCvmAdapter::Operation() const { return GoOperationToBe(node_->Operation()); }

quillc::PaType* GoCvmAdapter::Type() const {
    GoExprCvm* expression = node_->AsExpr();
    return expression != nullptr ? expression->Type() : nullptr;
}

bool GoCvmAdapter::HasOp1() const { return node_->Op1() != nullptr; }
bool GoCvmAdapter::HasOp2() const { return node_->Op2() != nullptr; }

void GoCvmAdapter::Op1(GoCvmAdapter& out) const {
    if (node_->Op1() == nullptr)
        GoInternalError("GoCvmAdapter::Op1", "no op1");
    out = GoCvmAdapter(node_->Op1());
}

void GoCvmAdapter::Op2(GoCvmAdapter& out) const {
    if (node_->Op2() == nullptr)
        GoInternalError("GoCvmAdapter::Op2", "no op2");
    out = GoCvmAdapter(node_->Op2());
}

void GoCvmAdapter::Parent(GoCvmAdapter& out) const {
    GoExprCvm* expression = node_->AsExpr();
    if (expression == nullptr) {
        // Should the error call return, out is emptied so the caller does not go on with the node
        // it held before.
        GoInternalError("GoCvmAdapter::Parent", "no parent");
        out = GoCvmAdapter();
        return;
    }
    out = GoCvmAdapter(expression->Parent());
}

std::uint32_t GoCvmAdapter::Constant(unsigned index) const {
    GoConstCvm* constant = node_->AsConst();
    if (constant == nullptr) {
        GoInternalError("GoCvmAdapter::Constant", "not a constant");
        return 0;
    }
    // Starts at zero, then receives only the payload word chosen by index, narrowed to 32 bits on
    // return.
    SsWord word = 0;
    constant->Constant().ToValue(&word, index);
    return static_cast<std::uint32_t>(word);
}
