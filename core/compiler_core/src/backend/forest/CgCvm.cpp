/*
 * Builds, relinks, copies and labels the binary trees of the code generator. Owning operand
 * pointers and plain parent links are changed together here, and a subtree must be detached before
 * it is attached elsewhere. For rewriting, AssignTerminals runs first, since LabelStates computes
 * each node's state from its terminal and the states of its operands. Queries that a node class
 * does not override end in ReportIllegal.
 */
#include "core/compiler_core/src/backend/forest/CgCvm.h"

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgTreeRewriter.h"

CgCvm::CgCvm(std::int32_t kind, std::int32_t type, CgCvm* op1, CgCvm* op2) : kind_(kind), type_(type) {
    SetOp1(op1);
    SetOp2(op2);
}

CgCvm::~CgCvm() {
    delete op1_;
    delete op2_;
}

// The former operand is unlinked but not deleted, so the caller must already hold it or it leaks.
// The new node's earlier parent is not told and would still own it.
CgCvm* CgCvm::SetOp1(CgCvm* node) {
    if (op1_) op1_->parent_ = nullptr;
    op1_ = node;
    if (node) node->parent_ = this;
    return node;
}

CgCvm* CgCvm::SetOp2(CgCvm* node) {
    if (op2_) op2_->parent_ = nullptr;
    op2_ = node;
    if (node) node->parent_ = this;
    return node;
}

CgCvm* CgCvm::SetOperand(CgCvm* node, int position) {
    if (position == 1) return SetOp1(node);
    if (position == 2) return SetOp2(node);
    // Any other position attaches nothing, and the node stays with the caller.
    return nullptr;
}

void CgCvm::AttachOperand(CgCvm* parent, CgCvm* node, int position) {
    GeAssert(node->parent_ == nullptr, "Already has parent.");
    parent->SetOperand(node, position);
}

// Reports slot 1 or 2, so that AttachOperand can later fill the same place; ownership passes to
// the caller.
CgCvm* CgCvm::DetachFromParent(int& position) {
    position = 0;
    if (parent_ && parent_->op1_ == this) {
        parent_->op1_ = nullptr;
        position = 1;
    } else if (parent_ && parent_->op2_ == this) {
        parent_->op2_ = nullptr;
        position = 2;
    } else {
        GeAssert(false, "Cvm not member of parent");
    }
    parent_ = nullptr;
    return this;
}

CgCvm* CgCvm::Detach() {
    int position = 0;
    return DetachFromParent(position);
}

void CgCvm::LinkParents(CgCvm* parent) {
    // The second operand is followed iteratively: argument chains and statement lists grow
    // along it and may be long.
    CgCvm* node = this;
    while (node) {
        node->parent_ = parent;
        // Only first operands recurse, so the stack depth does not grow with the length of a
        // chain.
        if (node->op1_) node->op1_->LinkParents(node);
        parent = node;
        node = node->op2_;
    }
}

void CgCvm::AssignTerminals(CgInterface& terminals) {
    if (op1_) op1_->AssignTerminals(terminals);
    if (op2_) op2_->AssignTerminals(terminals);
    // A kInitAuto node keeps the terminal it had, which is -1 in a new node.
    if (kind_ != kInitAuto) terminal_ = terminals.Terminal(*this);
    if (op2_) swapped_ = terminals.OperandOrder(terminal_, *this) == 1 ? 1 : 0;
}

// Climbs to the root first, so the answer is the same for every node of the tree.
bool CgCvm::IsBareAutoInit() const {
    const CgCvm* root = this;
    while (root->parent_) root = root->parent_;
    return root->kind_ == kExpressionStatement && root->op1_ && root->op1_->kind_ == kInitAuto &&
           root->op1_->op1_ && root->op1_->op1_->kind_ == kVariableAddress;
}

std::int32_t CgCvm::LabelStates(const CgTreeRewriter& rewriter) {
    // Such a tree gets no states: -1 is returned and state_ is left as it was.
    if (IsBareAutoInit()) return -1;
    if (op1_ && op2_) {
        const std::int32_t first = op1_->LabelStates(rewriter);
        const std::int32_t second = op2_->LabelStates(rewriter);
        // Operand states are passed in tree order; the swapped flag plays no part here.
        state_ = rewriter.BinaryTransition(terminal_, first, second);
    } else if (op1_) {
        state_ = rewriter.UnaryTransition(terminal_, op1_->LabelStates(rewriter));
    } else {
        state_ = rewriter.LeafTransition(terminal_);
    }
    return state_;
}

void CgCvm::ReportIllegal() const { GeAssert(false, "Illegal CVM %d", kind_); }

std::string CgCvm::AsmText() const { ReportIllegal(); return {}; }
std::uint32_t CgCvm::ConstantWord(int) const { ReportIllegal(); return 0; }
const BeLabel* CgCvm::Label() const { ReportIllegal(); return nullptr; }
CgLocation* CgCvm::Location() const { ReportIllegal(); return nullptr; }
std::int32_t CgCvm::SourceType() const { ReportIllegal(); return 0; }
bool CgCvm::AccessFlag(std::uint8_t& flag) const {
    ReportIllegal();
    // The flag is cleared so that a caller going on after the report does not read an unset value.
    flag = 0;
    return false;
}
std::int32_t CgCvm::ByteCount() const { ReportIllegal(); return 0; }
std::int32_t CgCvm::Alignment() const { ReportIllegal(); return 0; }
std::int32_t CgCvm::BitOffset() const { ReportIllegal(); return 0; }
std::int32_t CgCvm::BitWidth() const { ReportIllegal(); return 0; }
std::int32_t CgCvm::Step() const { ReportIllegal(); return 0; }
const CgFunctionArgument* CgCvm::Argument() const { ReportIllegal(); return nullptr; }
std::int32_t CgCvm::TakeCallPointValue() { ReportIllegal(); return 0; }
void CgCvm::SetFlagA(bool) { ReportIllegal(); }
void CgCvm::SetFlagB(bool) { ReportIllegal(); }
bool CgCvm::FullStore() const { ReportIllegal(); return false; }
void CgCvm::SetLocation(CgVariableLocation*) { ReportIllegal(); }
CgVariableLocation* CgCvm::ReferencedLocation() const { ReportIllegal(); return nullptr; }

BeLocationSet* CgCvm::LocationSet() const { ReportIllegal(); return nullptr; }
BeLocationSet* CgCvm::SecondLocationSet() const { ReportIllegal(); return nullptr; }
GeRcPtr<GeRcObjectShare> CgCvm::InlineContext() const { ReportIllegal(); return {}; }
CgCvm* CgCvm::HiddenResultAddress() const { ReportIllegal(); return nullptr; }

void CgCvm::ReleaseReferences() {
    if (op1_) op1_->ReleaseReferences();
    if (op2_) op2_->ReleaseReferences();
}

CgCvm* CgCvm::WithClonedOperands(CgCvm* copy) const {
    // A derived class that cannot copy its node passes null, which goes on to the caller. An
    // operand whose clone is null leaves its slot empty in the copy.
    if (!copy) return nullptr;
    if (op1_) copy->SetOp1(op1_->Clone());
    if (op2_) copy->SetOp2(op2_->Clone());
    // Clones start unlinked: the caller links the whole tree.
    if (copy->op1_) copy->op1_->parent_ = nullptr;
    // SetOp2 has just set this link; it is taken back so that LinkParents sets all links of the
    // copy in one pass.
    if (copy->op2_) copy->op2_->parent_ = nullptr;
    return copy;
}

CgCvm* CgCvm::Clone() const { return WithClonedOperands(new CgCvm(kind_, type_)); }
