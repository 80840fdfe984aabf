/*
 * Keeps one function's variables in two lists: an owning list of everything made, and a numbered
 * list in which a variable's number is its position. Slot 0 of both holds a null variable, so real
 * numbers start at 1. Symbol variables are numbered on creation, while temporaries start at -1 and
 * get a number on request or when the table is renumbered. Renumbering first scans the function's
 * statements for how each variable is used, then rebuilds the numbered list from the owning one,
 * so numbers saved before it may no longer match.
 */
#include "core/compiler_core/src/optimizer/GoVar.h"

#include <unordered_map>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"

// The first scope given sticks: a later call with a different scope changes nothing, while a null
// scope clears it so that the next call can set one again. A variable without a symbol ends up
// with no scope whatever is passed.
void GoVarConcrete::SetScope(GoScope* scope) {
    if (symbol_ == nullptr || scope == nullptr)
        scope_ = nullptr;
    else if (scope_ == nullptr)
        scope_ = scope;
}

GoVarTab::GoVarTab() {
    // Number 0 counts as numbered, since just -1 means unnumbered. Renumber relies on this entry
    // staying first in both lists.
    auto* null = new GoVarConcrete(nullptr, 0, quillc::PaVoidType::Instance(), 0, false);
    all_.push_back(null);
    numbered_.push_back(null);
}

GoVarTab::~GoVarTab() {
    for (GoVarConcrete* variable : all_)
        delete variable;
}

GoVar* GoVarTab::At(std::uint32_t index) const {
    GeAssert(index < Size(), "GoVarTab index out of range");
    return index < Size() ? numbered_[index] : nullptr;
}

// Walks the entries sharing the symbol and picks the one of the wanted instance. Temporaries are
// not in the map, so this cannot find them.
GoVar* GoVarTab::Lookup(quillc::PaSymbol* symbol, std::uint32_t index) const {
    auto range = bySymbol_.equal_range(symbol);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->Index() == index)
            return it->second;
    }
    return nullptr;
}

// Asking again for the same symbol and instance returns the first variable, so a caller that needs
// a new one must pass an unused instance.
GoVar* GoVarTab::CreateVariable(quillc::PaSymbol* symbol, std::uint32_t index) {
    if (GoVar* existing = Lookup(symbol, index))
        return existing;
    quillc::PaVariableSymbol* variable = symbol != nullptr ? symbol->AsVariableSymbol() : nullptr;
    if (variable == nullptr)
        GoInternalError("CreateVariable", "Not a variable");
    // Size() is read before the push below, so the number is the slot about to be filled: with
    // just the null variable present, the first variable gets 1.
    auto* created = new GoVarConcrete(symbol, index, symbol != nullptr ? symbol->Type() : nullptr,
                                      static_cast<std::int32_t>(Size()),
                                      variable != nullptr && variable->AddressTaken());
    all_.push_back(created);
    bySymbol_.emplace(symbol, created);
    numbered_.push_back(created);
    return created;
}

// The table owns the temporary at once, but At cannot reach it until NumberTemporary or Renumber
// gives it a slot.
GoVar* GoVarTab::CreateTemporary(quillc::PaType* type) {
    auto* created = new GoVarConcrete(nullptr, 0, type, -1, false);
    all_.push_back(created);
    return created;
}

void GoVarTab::NumberTemporary(GoVar* variable) {
    auto* concrete = static_cast<GoVarConcrete*>(variable);
    GeAssert(!concrete->IsNumbered(), "GoVarTab not a temporary");
    if (concrete->IsNumbered())
        return;
    concrete->SetNumber(static_cast<std::int32_t>(Size()));
    numbered_.push_back(concrete);
}

namespace {

// How one function's trees use each variable, in the order of its blocks and statements.
class GoVarUsage {
public:
    struct Use {
        bool escapes = false;      // the address is used other than as a load's or store's address
        bool localOnly = true;     // one full store, then reads and partial stores in its block
        bool stored = false;
        int storeBlock = -1;
    };

    // Operands come before the node that uses them, so in t = t + 1 the load of t is seen while t
    // is not yet stored, and t stops being local.
    void Statement(GoRootCvm* root, int block) {
        GoCvm* first = root->FirstLeaf();
        GoExprCvm* node = first != nullptr && first != root ? first->AsExpr() : nullptr;
        for (; node != nullptr; node = node->NextInEvaluationOrder()) {
            if (GoVarAddrCvm* address = node->AsVarAddr()) {
                GoCvm* parent = address->Parent();
                // Being the first operand matters: a store that has the address as its second
                // operand writes the address itself somewhere, which is an escape.
                const bool direct = parent != nullptr && parent->Op1() == address &&
                                    (parent->Operation() == GoCvmConstants::kLoad ||
                                     parent->Operation() == GoCvmConstants::kStore);
                if (!direct)
                    uses_[address->Variable()].escapes = true;
                continue;
            }
            GoVarAddrCvm* address = node->Op1() != nullptr ? node->Op1()->AsVarAddr() : nullptr;
            if (address == nullptr)
                continue;
            Use& use = uses_[address->Variable()];
            if (node->Operation() == GoCvmConstants::kStore && IsFullStore(node, address->Variable())) {
                // A second full store ends the one-store property even when it is in the same
                // block.
                if (use.stored)
                    use.localOnly = false;
                use.stored = true;
                use.storeBlock = block;
            } else if (node->Operation() == GoCvmConstants::kLoad || node->Operation() == GoCvmConstants::kStore) {
                if (!use.stored || use.storeBlock != block)
                    use.localOnly = false;
            }
        }
    }

    const Use* Find(const GoVar* variable) const {
        auto found = uses_.find(variable);
        return found != uses_.end() ? &found->second : nullptr;
    }

private:
    // Compares sizes, not types; when either type is missing or is not a data type, the store
    // counts as partial.
    static bool IsFullStore(GoExprCvm* store, const GoVar* variable) {
        const quillc::PaDataType* stored = store->Type() != nullptr ? store->Type()->AsDataType() : nullptr;
        const quillc::PaDataType* whole = variable->Type() != nullptr ? variable->Type()->AsDataType() : nullptr;
        return stored != nullptr && whole != nullptr && stored->Size() >= whole->Size();
    }

    std::unordered_map<const GoVar*, Use> uses_;
};

}  // namespace

void GoVarTab::Renumber(GoFunctionOptimizer& function) {
    GoVarUsage usage;
    if (GoCtrlFlow* flow = function.Flow()) {
        for (GoBasicBlock* block = flow->FirstBlock(); block != nullptr; block = block->LayoutNext()) {
            GoCvmList& list = block->Statements();
            for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head()))
                usage.Statement(root, block->Index());
        }
    } else {
        // Without a flow graph all statements count as block 0, so a temporary stored once and
        // read in any later statement still passes as local.
        GoCvmList& list = function.Roots();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head()))
            usage.Statement(root, 0);
    }
    // Keeps the null variable in slot 0 and drops the rest. With a symbol variable a, a local
    // temporary t and a symbol variable b in creation order, a becomes 1, t becomes -1 and b
    // becomes 2.
    numbered_.resize(1);
    for (std::size_t i = 1; i < all_.size(); ++i) {
        GoVarConcrete* variable = all_[i];
        const GoVarUsage::Use* use = usage.Find(variable);
        const bool temporary = variable->Symbol() == nullptr;
        if (temporary && (use == nullptr || (use->localOnly && use->stored && !use->escapes))) {
            variable->SetNumber(-1);
            variable->SetAddressTaken(false);
            continue;
        }
        const quillc::PaDataSymbol* data = variable->Symbol() != nullptr ? variable->Symbol()->AsDataSymbol() : nullptr;
        const quillc::PaVariableSymbol* program =
            variable->Symbol() != nullptr ? variable->Symbol()->AsVariableSymbol() : nullptr;
        bool taken = use != nullptr && use->escapes;
        // For data symbols without static storage the symbol's own flag replaces what the trees
        // show, and a data symbol that is not a variable symbol counts as taken. Statics and
        // temporaries go by the escapes found in the scan.
        if (data != nullptr && !data->HasStaticStorage())
            taken = program == nullptr || program->AddressTaken();
        variable->SetNumber(static_cast<std::int32_t>(numbered_.size()));
        variable->SetAddressTaken(taken);
        numbered_.push_back(variable);
    }
}
