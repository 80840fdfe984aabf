/*
 * Splits scalar variables of a function into independent pieces. Eligible variables are chosen
 * first; a walk of the dominator tree then carries, for each variable number, the node that last
 * defined it, and joins later accesses to that node's web. Phis of successor blocks join as well,
 * which merges webs whose definitions meet there. At the end one web of a variable keeps it, and
 * the others have their address operands rewritten to a fresh variable. The walk leaves the trees
 * unchanged, so the node pointers held in webs stay usable until renaming.
 */
#include "core/compiler_core/src/optimizer/GoVariableWebs.h"

#include <functional>

#include "ToolUtil/general/GeBitVector.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoBlockTree.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLiveness.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/optimizer/GoReachingDef.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

// The dependent load whose second operand may address a variable too; the back end's form of
// it carries no code of its own here.
constexpr int kDependentLoadB = 85;
constexpr int kDependentStoreB = 86;

// Strips the memory attribute so that the eligibility test sees the data type beneath it; a null
// type passes through.
quillc::PaType* Plain(quillc::PaType* type) {
    return type != nullptr && type->HasMemoryAttribute() ? type->WithoutMemoryAttribute() : type;
}

// Gives 0 for a missing or non-data type, so a store of such a type never counts as covering a
// variable of nonzero size.
std::uint64_t SizeOf(const quillc::PaType* type) {
    const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr ? data->Size() : 0;
}

// Operations whose first operand addresses the variable they read and write back.
bool ReadsAndWrites(int operation) {
    // The range tests depend on the numeric order of the operation constants: a constant inserted
    // inside a range would be treated as a read and write here.
    return (operation >= C::kAddAssign && operation <= C::kRemainderAssign) || operation == C::kShiftRightAssign ||
           operation == C::kShiftLeftAssign || (operation >= C::kAndAssign && operation <= C::kXorAssign) ||
           operation == C::kBitAssign || operation == C::kBitRead ||
           (operation >= C::kPostIncrement && operation <= C::kPointerSubtractAssign) ||
           (operation >= C::kBitPostIncrement && operation <= C::kBitXorAssign);
}

bool IsStore(int operation) {
    return operation == C::kStore || operation == C::kDependentStore || operation == kDependentStoreB;
}

bool IsDependentLoad(int operation) { return operation == C::kDependentLoad || operation == kDependentLoadB; }

// Whether `address`, through conversions and constant offsets, is the operand of an access
// that this pass follows.
bool IsFollowedAccess(GoExprCvm* address) {
    GoExprCvm* at = address;
    GoCvm* parent = at->Parent();
    // Climbs only while the node is the first operand, so a load of an offset of a converted
    // address is followed, but an address used as the amount added is not.
    while (parent != nullptr && parent->AsExpr() != nullptr &&
           (parent->Operation() == C::kConvert || parent->Operation() == C::kAddOffset) && parent->Op1() == at) {
        at = static_cast<GoExprCvm*>(parent);
        parent = at->Parent();
    }
    // An address that reaches the statement root without an access has its value used in some
    // other way.
    if (parent == nullptr || parent->AsExpr() == nullptr) return false;
    const int operation = parent->Operation();
    // As a store's second operand the address is the value being written, so it fails here;
    // dependent loads alone may hold a followed address in the second operand.
    if (parent->Op1() == at)
        return operation == C::kLoad || IsStore(operation) || ReadsAndWrites(operation) || operation == C::kDiscard ||
               IsDependentLoad(operation);
    return parent->Op2() == at && IsDependentLoad(operation);
}

}  // namespace

// Both pointers take part because one node can sit in webs of several variables: the enter node
// defines each eligible parameter, and a dependent load can read two variables.
std::size_t GoVariableWebs::KeyHash::operator()(const Key& key) const {
    return std::hash<const void*>()(key.node) * 31 + std::hash<const void*>()(key.variable);
}

GoVariableWebs::GoVariableWebs(GoFunctionOptimizer& function) : function_(function) {}

GoVariableWebs::~GoVariableWebs() = default;

bool GoVariableWebs::Run(GoFunctionOptimizer& function) {
    GoCtrlFlow* flow = function.Flow();
    // With debug information each variable keeps one home the debugger can show.
    if (flow == nullptr || flow->DominatorTree() == nullptr || GoMain::Instance().DebugInformation()) return false;
    GoVariableWebs webs(function);
    webs.function_.Liveness();
    // Fixed before renaming creates variables. It sizes the array of current definitions and the
    // kept bits, both indexed by variable number, so eligible numbers must stay below it.
    webs.count_ = function.Variables().Size();
    webs.FindEligible();
    if (webs.eligible_.empty()) return false;
    // A null entry means that no definition of that variable has been seen on the path from the
    // entry.
    Current current(webs.count_, nullptr);
    webs.Collect(flow->DominatorTree(), current);
    const bool changed = webs.Rename();
    // Renaming has changed which variables the trees name, so analyses built on the old names must
    // be brought up to date.
    if (changed) function.UpdateAnalysis();
    return changed;
}

// A numbered scalar of the function's own whose address no one takes, and whose every access
// is one the walk follows.
void GoVariableWebs::FindEligible() {
    for (GoVar* variable : function_.Variables().All()) {
        // Number 0 is the null variable, and unnumbered temporaries have no slot in the current
        // definitions.
        if (!variable->IsNumbered() || variable->Number() == 0 ||
            static_cast<std::uint32_t>(variable->Number()) >= count_ || variable->AddressTaken())
            continue;
        quillc::PaType* type = Plain(variable->Type());
        const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
        if (data == nullptr || data->IsVolatile() || data->AsScalarType() == nullptr) continue;
        const quillc::PaDataSymbol* symbol =
            variable->Symbol() != nullptr ? variable->Symbol()->AsDataSymbol() : nullptr;
        if (symbol != nullptr && symbol->HasStaticStorage()) continue;
        if (variable->Symbol() != nullptr && symbol == nullptr) continue;
        eligible_.insert(variable);
    }
    // One access the walk cannot follow rules the variable out everywhere, because after a split
    // that access would still name the old variable while its definition had moved.
    std::unordered_set<const GoVar*> refused;
    for (GoBasicBlock* block = function_.Flow()->FirstBlock(); block != nullptr; block = block->LayoutNext()) {
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            GoCvm* first = root->FirstLeaf();
            for (GoExprCvm* node = first != nullptr && first != root ? first->AsExpr() : nullptr; node != nullptr;
                 node = node->NextInEvaluationOrder()) {
                GoVarAddrCvm* address = node->AsVarAddr();
                if (address != nullptr && eligible_.count(address->Variable()) != 0 && !IsFollowedAccess(address))
                    refused.insert(address->Variable());
            }
        }
    }
    for (const GoVar* variable : refused) eligible_.erase(variable);
    // The highest instance of each symbol: split copies take fresh ones above it.
    for (GoVar* variable : function_.Variables().All()) NoteInstance(variable);
}

bool GoVariableWebs::Eligible(const GoVar* variable) const {
    return variable != nullptr && eligible_.count(variable) != 0;
}

void GoVariableWebs::NoteInstance(const GoVar* variable) {
    if (variable->Symbol() == nullptr) return;
    // A new map entry starts at 0, so a symbol seen with instances 0 and 2 ends at 2, and its
    // first split copy takes 3.
    std::uint32_t& highest = instances_[variable->Symbol()];
    if (variable->Index() > highest) highest = variable->Index();
}

GoVariableWebs::Web* GoVariableWebs::FindWeb(GoCvm* node, GoVar* variable) {
    const auto found = index_.find(Key{node, variable});
    return found != index_.end() ? found->second : nullptr;
}

// A node without a web for this variable gets one with itself as sole member. If the node is the
// function's enter statement, the web is marked as holding an incoming value.
GoVariableWebs::Web* GoVariableWebs::GetWeb(GoCvm* node, GoVar* variable) {
    if (Web* web = FindWeb(node, variable)) return web;
    webs_.push_back(std::make_unique<Web>());
    Web* web = webs_.back().get();
    web->variable = variable;
    web->members.push_back(node);
    web->entry = node->Operation() == C::kEnter;
    index_[Key{node, variable}] = web;
    return web;
}

void GoVariableWebs::SetWeb(GoCvm* node, GoVar* variable, Web* web) { index_[Key{node, variable}] = web; }

// Moves the members over and points their index entries at the surviving web. The emptied web
// stays in webs_, marked merged, so that Rename skips it. The two webs must differ, since the loop
// appends to one list while reading the other; JoinCurrent checks this first.
void GoVariableWebs::Merge(Web* from, Web* into) {
    for (GoCvm* member : from->members) {
        into->members.push_back(member);
        SetWeb(member, from->variable, into);
    }
    into->entry = into->entry || from->entry;
    from->members.clear();
    from->merged = true;
}

void GoVariableWebs::JoinCurrent(GoCvm* node, GoVar* variable, Current& current) {
    GoCvm* definition = current[static_cast<std::uint32_t>(variable->Number())];
    // With no definition reaching it, the node joins no web here and goes on naming the original
    // variable unless another path joins it.
    if (definition == nullptr) return;
    Web* web = GetWeb(definition, variable);
    Web* own = FindWeb(node, variable);
    if (own == web) return;
    // Typical for a phi: the first predecessor puts it in the web of definition d1, then the
    // second brings d2, and the web holding d1 and the phi is merged into that of d2.
    if (own != nullptr)
        Merge(own, web);
    else
        web->members.push_back(node);
    SetWeb(node, variable, web);
}

// The node may already have a web, as when a predecessor joined a phi before the phi's own block
// was walked. GetWeb then returns that web, so the earlier join is not lost.
void GoVariableWebs::Define(GoCvm* node, GoVar* variable, Current& current) {
    current[static_cast<std::uint32_t>(variable->Number())] = node;
    GetWeb(node, variable);
}

// Operands are visited before the node itself. In x = x + 1 the load therefore joins the old
// definition of x before the store begins a new one, which lets the two sides end up in different
// variables.
void GoVariableWebs::Visit(GoExprCvm* node, Current& current) {
    if (node == nullptr) return;
    Visit(node->Op1(), current);
    Visit(node->Op2(), current);
    const int operation = node->Operation();
    GoVar* variable = node->Op1() != nullptr ? GoReachingDef::AddressedVariable(node->Op1()) : nullptr;
    if (IsDependentLoad(operation)) {
        GoVar* second = node->Op2() != nullptr ? GoReachingDef::AddressedVariable(node->Op2()) : nullptr;
        if (Eligible(second)) JoinCurrent(node, second, current);
    }
    if (!Eligible(variable)) return;
    // A read and write joins the current web instead of starting one, because it uses a single
    // address operand for both the old and the new value.
    if (ReadsAndWrites(operation) || operation == C::kLoad || IsDependentLoad(operation)) {
        JoinCurrent(node, variable, current);
    } else if (IsStore(operation)) {
        // A store of the whole variable begins a definition; a part of it updates the current one.
        if (node->Op1()->AsVarAddr() != nullptr && SizeOf(node->Type()) >= SizeOf(variable->Type()))
            Define(node, variable, current);
        else
            JoinCurrent(node, variable, current);
    } else if (operation == C::kDiscard) {
        // A discard starts a new definition, so accesses after it are not tied to the stores
        // before it.
        Define(node, variable, current);
    }
}

// Visits a block before the blocks it dominates, so the definitions in current on arrival come
// from its dominators. A block reached by several paths gets its phis as definitions first, ahead
// of its statements.
void GoVariableWebs::Collect(GoBlockTree* tree, Current& current) {
    for (;;) {
        auto* block = static_cast<GoBasicBlock*>(tree->Item());
        GoLiveness& liveness = function_.Liveness();
        for (GoPhiCvm* phi : liveness.Phis(block))
            if (Eligible(phi->Variable())) Define(phi, phi->Variable(), current);
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            switch (root->Operation()) {
            case C::kJumpIfFalse:
            case C::kJumpIfTrue:
            case C::kSwitch:
            case C::kReturnValue:
            case C::kExpressionStatement: Visit(root->AsRootExpr()->Expression(), current); break;
            case C::kEnter:
                // The parameters arrive through the enter statement, and just instance 0 is looked
                // up, as other instances are separate variables.
                for (quillc::PaVariableSymbol* parameter : function_.Parameters()) {
                    GoVar* variable = function_.Variables().Lookup(parameter, 0);
                    if (Eligible(variable)) Define(root, variable, current);
                }
                break;
            default: break;
            }
        }
        GoSuccessorIterator successors(block);
        while (GoBasicBlock* successor = successors.Next()) {
            // The definition current at the end of this block is the one that flows along the
            // edge, so this must follow the statement loop. It also covers back edges to blocks
            // already walked.
            for (GoPhiCvm* phi : liveness.Phis(successor))
                if (Eligible(phi->Variable())) JoinCurrent(phi, phi->Variable(), current);
        }
        GoBlockTree* child = tree->FirstChild();
        if (child == nullptr) return;
        // Each child but the last gets its own copy, so definitions made in one subtree do not
        // leak into its siblings. The last child can reuse the array and the loop, which keeps a
        // long chain of single children from deepening the recursion.
        for (; child->NextSibling() != nullptr; child = child->NextSibling()) {
            Current copy = current;
            Collect(child, copy);
        }
        tree = child;
    }
}

// Replaces the addresses of `from` below `operand` by addresses of `to`; an address of another
// variable ends the search on its path.
void GoVariableWebs::Rewrite(GoExprCvm* operand, GoVar* from, GoVar* to) {
    if (operand == nullptr) return;
    if (GoVarAddrCvm* address = operand->AsVarAddr()) {
        if (address->Variable() != from) return;
        GoVarAddrCvm* fresh = function_.Maker().MakeVarAddrForVar(address->Operation(), to, address->Type());
        delete address->ReplaceBy(fresh);
        return;
    }
    Rewrite(operand->Op2(), from, to);
    Rewrite(operand->Op1(), from, to);
}

// Decides who keeps the original before renaming anything. Webs with an incoming value claim it
// first, wherever they stand in the list, because the caller's value is in that variable.
bool GoVariableWebs::Rename() {
    GeBitVector kept;
    kept.ClearAll(count_);
    std::vector<Web*> rest;
    for (auto& web : webs_) {
        if (web->merged) continue;
        if (web->entry)
            kept.Set(static_cast<std::uint32_t>(web->variable->Number()));
        else
            rest.push_back(web.get());
    }
    bool changed = false;
    for (Web* web : rest) {
        GoVar* variable = web->variable;
        const auto number = static_cast<std::uint32_t>(variable->Number());
        // With no entry web the first one in creation order keeps the variable: of three such
        // webs, the first stays and the other two each get a fresh variable.
        if (!kept.Test(number)) {
            kept.Set(number);
            continue;
        }
        GoVar* fresh = nullptr;
        if (quillc::PaSymbol* symbol = variable->Symbol())
            fresh = function_.Variables().CreateVariable(symbol, ++instances_[symbol]);
        else
            fresh = function_.Variables().CreateTemporary(variable->Type());
        // For a temporary this leaves the scope null, since SetScope refuses a scope without a
        // symbol.
        fresh->SetScope(variable->Scope());
        for (GoCvm* member : web->members) {
            // These members tie webs together during the walk; the names to change are in the
            // address operands of the other members.
            if (member->AsPhi() != nullptr || member->AsEnter() != nullptr) continue;
            // Rewrites just the address operand. The value side of a store may read the same
            // variable from another web, and those loads are handled as members of their own web.
            Rewrite(member->Op1(), variable, fresh);
            // A dependent load that joined through its second operand reads the variable there too.
            if (IsDependentLoad(member->Operation()) && member->Op2() != nullptr &&
                GoReachingDef::AddressedVariable(member->Op2()) == variable)
                Rewrite(member->Op2(), variable, fresh);
        }
        changed = true;
    }
    return changed;
}
