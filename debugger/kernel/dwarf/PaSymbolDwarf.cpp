/*
 * Builds and merges the symbol table of the DWARF entries. While units are read, the Add methods
 * create symbols, proxies and scopes, and record block members as cells rather than symbols, so an
 * entry may be referred to before it is known. Finish then groups the cells by linkage and
 * qualified name, points merged cells at one chosen symbol, and last has Flush walk the block
 * trees and fill their records. That order matters, because Flush reads the cells after they have
 * been redirected. Scopes compare by double dispatch, so scopes of different kinds are unequal.
 */
#include "debugger/kernel/dwarf/PaSymbolDwarf.h"

#include <ostream>
#include <sstream>

#include "debugger/kernel/dwarf/DwarfInternalError.h"
#include "debugger/kernel/dwarf/PaSymbolDw.h"
#include "debugger/kernel/typemodel/PaType.h"

namespace dbginfo {

using Scope = PaSymbolDwarf::Scope;

bool Scope::IsBlock() const { return impl_ && impl_->AsBlockScope(); }
bool Scope::IsClass() const { return impl_ && impl_->AsClassScope(); }

const DuScopeMembers* Scope::BlockRecord() const {
    const BlockScope* block = impl_ ? impl_->AsBlockScope() : nullptr;
    return block ? block->Key() : nullptr;
}

// Null for an empty handle, for a scope that is no class, and for a class scope whose type does
// not resolve to a structure.
const PaStructureType* Scope::ClassType() const {
    const ClassScope* scope = impl_ ? impl_->AsClassScope() : nullptr;
    return scope ? scope->Key() : nullptr;
}

std::string Scope::ToString() const {
    std::ostringstream text;
    if (impl_) impl_->Print(text);
    return text.str();
}

// Two empty handles are equal; an empty one never equals a filled one.
bool operator==(const Scope& a, const Scope& b) {
    if (a.impl_ && b.impl_) return a.impl_->Equals(*b.impl_);
    return !a.impl_ && !b.impl_;
}

// The type table knows scopes only as DwarfScopeIdentity, so the other side must first prove to be
// an Impl before Equals can dispatch on its kind.
bool Scope::Impl::SameScope(const DwarfScopeIdentity& other) const {
    const auto* impl = dynamic_cast<const Impl*>(&other);
    return impl && Equals(*impl);
}

const PaStructureType* Scope::Impl::EnclosingClassType() const {
    const ClassScope* scope = AsClassScope();
    return scope ? scope->Key() : nullptr;
}

// The type is looked up on each call instead of being stored, so a class scope can be made from a
// TypeRef that does not resolve yet. Callers must expect null.
const PaStructureType* Scope::ClassScope::Key() const {
    const PaType* type = type_.Type();
    return type ? type->AsStructureType() : nullptr;
}

void Scope::ClassScope::Print(std::ostream& stream) const {
    if (const PaStructureType* structure = Key()) stream << structure->Tag();
}

namespace {

// Recurses to the outermost namespace first, so node b with parent a prints as a::b. The node
// itself must not be null.
void PrintNode(std::ostream& stream, const PaSymbolDwarf::NamespaceNode* node) {
    if (node->parent) {
        PrintNode(stream, node->parent);
        stream << "::";
    }
    stream << node->name;
}

}  // namespace

void Scope::NamespaceScope::Print(std::ostream& stream) const { PrintNode(stream, node_); }

// Compares names from the innermost namespace outwards. Both chains must end together: a::b
// against b matches on b, then one side still has a, so they differ.
bool Scope::NamespaceScope::EqualsNamespace(const NamespaceScope& other) const {
    const PaSymbolDwarf::NamespaceNode* a = node_;
    const PaSymbolDwarf::NamespaceNode* b = other.node_;
    while (a && b) {
        if (a->name != b->name) return false;
        a = a->parent;
        b = b->parent;
    }
    return !a && !b;
}

namespace {

// Index 0 marks a function's outermost block, which prints as the function's name. Nested blocks
// append their index to the parent's text, so the second block inside the first block of f prints
// as f{1}{2}.
void PrintRecord(std::ostream& stream, const DuScopeMembers* record) {
    if (!record) return;
    if (record->Index() == 0) {
        if (const PaFunctionSymbol* function = record->Function()) stream << function->QualifiedName();
        return;
    }
    PrintRecord(stream, record->Parent());
    stream << '{' << record->Index() << '}';
}

}  // namespace

void Scope::BlockScope::Print(std::ostream& stream) const {
    // Before Finish the chain runs through the member lists, afterwards through the records.
    if (!members_) {
        PrintRecord(stream, record_);
    } else if (members_->parent) {
        members_->parent->Print(stream);
        stream << '{' << record_->Index() << '}';
    } else if (members_->function && *members_->function) {
        stream << (*members_->function)->QualifiedName();
    }
}

// Constructor and destructor are defined here because owned_ deletes PaSymbol objects, a type the
// header itself only declares.
PaSymbolDwarf::PaSymbolDwarf() = default;

PaSymbolDwarf::~PaSymbolDwarf() = default;

void PaSymbolDwarf::Store(std::uint32_t key, PaSymbol* symbol) { *SymbolCell(key) = symbol; }

// Returns the existing cell or makes an empty one, which a later Store fills for everybody who
// already holds its address. Map nodes do not move, so cell addresses stay valid while more keys
// are added.
PaSymbolDwarf::Cell* PaSymbolDwarf::SymbolCell(std::uint32_t key) {
    return &symbols_.try_emplace(key, nullptr).first->second;
}

// Unlike SymbolCell this adds nothing. The cast lets a const lookup hand out a cell that can still
// be written.
PaSymbolDwarf::Cell* PaSymbolDwarf::FindSymbol(std::uint32_t key) const {
    const auto found = symbols_.find(key);
    return found == symbols_.end() ? nullptr : const_cast<Cell*>(&found->second);
}

Scope::ClassScope* PaSymbolDwarf::AddClassScope(TypeRef type, const Scope::Impl*) {
    auto scope = std::make_unique<Scope::ClassScope>(type);
    Scope::ClassScope* raw = scope.get();
    scopes_.push_back(std::move(scope));
    return raw;
}

// Reopening a namespace makes a new scope but reuses the node indexed under the same name and
// parent. A scope that is no namespace counts as no parent, so the node becomes a root.
Scope::NamespaceScope* PaSymbolDwarf::AddNamespaceScope(const std::string& name, const Scope::Impl* scope) {
    const Scope::NamespaceScope* enclosing = scope ? scope->AsNamespaceScope() : nullptr;
    const NamespaceNode* parent = enclosing ? enclosing->Key() : nullptr;
    auto [position, inserted] = namespaceIndex_.try_emplace({name, parent}, nullptr);
    if (inserted) {
        // The nodes live in a deque because the index, the child nodes and the scopes keep their
        // addresses, which push_back on a deque leaves valid.
        namespaceNodes_.push_back(NamespaceNode{name, parent});
        position->second = &namespaceNodes_.back();
    }
    auto made = std::make_unique<Scope::NamespaceScope>(position->second);
    Scope::NamespaceScope* raw = made.get();
    scopes_.push_back(std::move(made));
    return raw;
}

PaFunctionSymbol* PaSymbolDwarf::AddFunction(std::uint32_t key, const std::string& name, const Scope::Impl* scope,
                                             int module, TypeRef type, const DiSourcePosition& declaration, int access,
                                             bool external, bool isMain, bool artificial, bool isDefinition,
                                             bool isExplicit, int specialMember) {
    auto symbol = std::make_unique<PaFunctionSymbolIH>(name, scope, module, type,
                                                       DiSourceRange(declaration, declaration), external, access,
                                                       isMain, artificial, isDefinition, specialMember, isExplicit);
    PaFunctionSymbolIH* raw = symbol.get();
    Store(key, raw->General());
    owned_.emplace_back(raw->General());
    // owned_ already holds the same object, so the local pointer must let go of it or the symbol
    // would be deleted twice.
    symbol.release();
    return raw;
}

// The proxy is given the cell, not the symbol in it, so the target entry may still be unread at
// this point.
PaFunctionSymbol* PaSymbolDwarf::AddFunctionProxy(std::uint32_t key, Cell* target, bool isDefinition) {
    auto* proxy = new PaFunctionSymbolDwarfProxy(target, isDefinition);
    owned_.emplace_back(proxy->General());
    Store(key, proxy->General());
    return proxy;
}

PaSymbolDwarf::Cell* PaSymbolDwarf::AddTypedef(std::uint32_t key, const std::string& name, const Scope::Impl* scope,
                                               int module, TypeRef type, const DiSourcePosition& declaration,
                                               int access) {
    auto* symbol = new PaTypedefSymbolDw(name, scope, module, type, DiSourceRange(declaration, declaration), access);
    owned_.emplace_back(symbol->General());
    Store(key, symbol->General());
    return SymbolCell(key);
}

// Does nothing when the scope is no block, or when Flush has already taken the block's members.
void PaSymbolDwarf::AddToBlock(const Scope::Impl* scope, Cell* cell, bool isParameter) {
    const Scope::BlockScope* block = scope ? scope->AsBlockScope() : nullptr;
    if (!block || !block->Members()) return;
    (isParameter ? block->Members()->parameters : block->Members()->variables).push_back(cell);
}

PaVariableSymbol* PaSymbolDwarf::AddVariable(std::uint32_t key, const std::string& name, const Scope::Impl* scope,
                                             int module, TypeRef type, const DiSourcePosition& declaration, int access,
                                             bool external, bool artificial, bool isDefinition, bool isParameter,
                                             bool staticStorage) {
    auto* symbol = new PaVariableSymbolIH(name, scope, module, type, DiSourceRange(declaration, declaration), external,
                                          access, isParameter, staticStorage, artificial, isDefinition);
    owned_.emplace_back(symbol->General());
    Store(key, symbol->General());
    // The block gets the cell, not the symbol, so it sees whatever the cell holds when Flush runs.
    AddToBlock(scope, SymbolCell(key), isParameter);
    return symbol;
}

PaVariableSymbol* PaSymbolDwarf::AddVariableProxy(std::uint32_t key, Cell* target, const Scope::Impl* scope,
                                                  bool isParameter, PaTypeDwarf::TypeRef ownType) {
    auto* proxy = new PaVariableSymbolDwarfProxy(target);
    proxy->SetOwnType(ownType);
    owned_.emplace_back(proxy->General());
    Store(key, proxy->General());
    // The block lists the proxy's own cell rather than the target's, so the type set on the proxy
    // stays attached to this member.
    AddToBlock(scope, SymbolCell(key), isParameter);
    return proxy;
}

// The function's symbol must be stored under the key beforehand; otherwise the members keep a null
// function and the finished record names none. The record starts without a function, which Flush
// fills in.
Scope::BlockScope* PaSymbolDwarf::AddFunctionScope(std::uint32_t key, const DiSourceRange& range) {
    auto members = std::make_unique<BlockMembers>();
    members->function = FindSymbol(key);
    blockRecords_.push_back(std::make_unique<DuScopeMembers>(range, nullptr));
    auto& slot = functionBlocks_[key];
    slot = std::make_unique<Scope::BlockScope>(std::move(members), blockRecords_.back().get());
    return slot.get();
}

Scope::BlockScope* PaSymbolDwarf::AddBlockScope(const DiSourceRange& range, const Scope::Impl* scope) {
    // Handles expose scopes as const, but the new block has to be attached to its parent's list of
    // children.
    Scope::BlockScope* parent = scope ? const_cast<Scope::Impl*>(scope)->AsBlockScope() : nullptr;
    if (!parent) DwarfInternalError("AddBlockScope: the enclosing scope is no block");
    // Numbering starts at 1 because 0 is kept for the function's outermost block. A parent that
    // already has two children gives the next one index 3.
    const auto index = static_cast<std::uint32_t>(parent->Children().size() + 1);
    blockRecords_.push_back(std::make_unique<DuScopeMembers>(range, index, parent->Key()));
    auto members = std::make_unique<BlockMembers>();
    members->parent = parent;
    parent->Children().push_back(std::make_unique<Scope::BlockScope>(std::move(members), blockRecords_.back().get()));
    return parent->Children().back().get();
}

void PaSymbolDwarf::AddBlockType(const Scope::Impl* scope, TypeRef type) {
    const Scope::BlockScope* block = scope ? scope->AsBlockScope() : nullptr;
    if (block && block->Members()) block->Members()->types.push_back(type);
}

// Acts only on a PaFunctionSymbolIH; a null pointer or another kind of function symbol is silently
// left as it is.
void PaSymbolDwarf::SetFunctionType(PaFunctionSymbol* function, TypeRef type) {
    if (auto* symbol = dynamic_cast<PaFunctionSymbolIH*>(function)) symbol->SetFunctionType(type);
}

void PaSymbolDwarf::SetMemberKind(PaFunctionSymbol* function, int kind) {
    if (auto* symbol = dynamic_cast<PaFunctionSymbolIH*>(function)) symbol->SetMemberKind(kind);
}

PaSymbol* PaSymbolDwarf::AddAsmSymbol(const std::string& name, int module, bool external, std::uint32_t zone,
                                      std::uint32_t address) {
    auto* symbol = new PaAsmSymbolDw(name, module, external, zone, address);
    owned_.emplace_back(symbol->General());
    // Keys run down from 0xffffffff, so the second label gets 0xfffffffe. This keeps labels at the
    // far end of the key range from low entry offsets.
    Store(nextAsmKey_--, symbol->General());
    asmSymbols_.push_back(symbol->General());
    return symbol->General();
}

// Follows target cells until a symbol carries an identity. A proxy without a target cell, or with
// an empty one, ends the search with null.
const PaSymbolDwIdentity* PaSymbolDwarf::IdentityOf(const PaSymbol* symbol) const {
    // Proxy chains are bounded by the number of symbols; a longer chain is a cycle.
    for (std::size_t steps = 0; symbol && steps <= symbols_.size() + privateCells_.size(); ++steps) {
        if (const auto* identity = dynamic_cast<const PaSymbolDwIdentity*>(symbol)) return identity;
        const auto* proxy = dynamic_cast<const PaSymbolDwarfProxy*>(symbol);
        if (!proxy || !proxy->TargetCell()) break;
        symbol = *proxy->TargetCell();
    }
    return nullptr;
}

// The symbol's chain must lead to an identity. Finish makes sure of this with IdentityOf before it
// asks for a module.
int PaSymbolDwarf::ModuleOf(const PaSymbol* symbol) const {
    const PaSymbolDwIdentity* identity = IdentityOf(symbol);
    if (!identity) DwarfInternalError("Must have a valid proxy here");
    return identity->Module();
}

// Reduces symbols of one name to a single entry of final_. The group must not be empty and its
// cells must hold symbols; Finish adds a cell to a group only after checking it.
void PaSymbolDwarf::MergeGroup(const std::vector<std::pair<std::uint32_t, Cell*>>& group) {
    int dwarfDefinitions = 0;
    int asmDefinitions = 0;
    for (const auto& entry : group) {
        if (!(*entry.second)->IsDefinition()) continue;
        (dynamic_cast<const PaAsmSymbol*>(*entry.second) ? asmDefinitions : dwarfDefinitions)++;
    }
    // Several definitions of the same kind cannot be told apart by name, so all entries stay
    // distinct and no cell is redirected. One DWARF and one assembler definition together still
    // merge.
    if (dwarfDefinitions > 1 || asmDefinitions > 1) {
        final_.insert(final_.end(), group.begin(), group.end());
        return;
    }
    // The DWARF definition if there is one, else the assembler-level one, else the first entry.
    const std::pair<std::uint32_t, Cell*>* representative = &group.front();
    bool representativeIsAsm = dynamic_cast<const PaAsmSymbol*>(*group.front().second) != nullptr;
    for (const auto& entry : group) {
        if (!(*entry.second)->IsDefinition()) continue;
        // A definition replaces a representative that is either assembler-level or a mere
        // declaration. With at most one definition of each kind left, the DWARF one wins whichever
        // comes first.
        if (representativeIsAsm || !(*representative->second)->IsDefinition()) representative = &entry;
        representativeIsAsm = dynamic_cast<const PaAsmSymbol*>(*entry.second) != nullptr;
    }
    // Move the representative's proxy chain into private cells, so that redirecting the shared
    // cells below never makes a proxy point at itself.
    std::vector<PaSymbol*> kept;
    // Say cell 10 holds declaration D and cell 20 holds the defining proxy P, whose target is cell
    // 10. The redirection below writes P into cell 10; P still reaches D only because its target
    // is by then a private cell holding D.
    PaSymbol* link = *representative->second;
    for (std::size_t steps = 0; steps <= symbols_.size(); ++steps) {
        auto* proxy = dynamic_cast<PaSymbolDwarfProxy*>(link);
        if (!proxy || !proxy->TargetCell() || !*proxy->TargetCell()) break;
        PaSymbol* target = *proxy->TargetCell();
        kept.push_back(target);
        privateCells_.push_back(target);
        // The proxy keeps this address for good, which is why privateCells_ is a deque: growing it
        // does not move earlier cells.
        proxy->SetTargetCell(&privateCells_.back());
        link = target;
    }
    final_.push_back(*representative);
    PaSymbol* chosen = *representative->second;
    for (const auto& entry : group) {
        // Compares addresses, not keys, since representative points into this same group.
        if (&entry == representative) continue;
        // Symbols that are not kept stay owned by the table (destroyed with it), but no cell
        // reaches them any more.
        *entry.second = chosen;
    }
}

// Grouping is completed before any merge, so names, linkage and modules are read from chains that
// are still unchanged. A second run would append to final_ again.
void PaSymbolDwarf::Finish() {
    using Group = std::vector<std::pair<std::uint32_t, Cell*>>;
    std::map<std::string, Group> external;
    std::map<int, std::map<std::string, Group>> byModule;
    for (auto& [key, cell] : symbols_) {
        // A proxy that leads to no symbol (a reference to an entry that does not exist) cannot be
        // asked anything: it is left out rather than reported as a broken invariant.
        if (!cell || !IdentityOf(cell)) continue;
        // Symbols local to a block are never merged: a variable i in two functions may share its
        // name yet is two variables.
        if (cell->Expanded()->EnclosingBlock()) {
            final_.emplace_back(key, &cell);
            continue;
        }
        // External names merge across modules, others only within their own. A non-external init
        // in modules 1 and 2 thus forms two groups and stays two symbols.
        Group& group =
            cell->IsExternal() ? external[cell->QualifiedName()] : byModule[ModuleOf(cell)][cell->QualifiedName()];
        group.emplace_back(key, &cell);
    }
    for (auto& [name, group] : external) MergeGroup(group);
    for (auto& [module, groups] : byModule)
        for (auto& [name, group] : groups) MergeGroup(group);
    // Must come after the merges, because the records take the symbols that the cells hold now.
    for (auto& [key, block] : functionBlocks_) Flush(*block);
}

void PaSymbolDwarf::Flush(Scope::BlockScope& block) {
    // Taking the members leaves the scope without them, which switches Print to the record and
    // turns later AddToBlock and AddBlockType calls for this block into no-ops.
    std::unique_ptr<BlockMembers> members = block.TakeMembers();
    DuScopeMembers* record = block.Key();
    if (members && record) {
        // Only the outermost record names the function. It is assigned in place, so nested records
        // that hold its address as parent stay valid, and before the members are added, since the
        // assignment replaces the whole content.
        if (record->Index() == 0) {
            const PaSymbol* function = members->function ? *members->function : nullptr;
            *record = DuScopeMembers(record->Range(), function ? function->AsFunctionSymbol() : nullptr);
        }
        // A member whose proxy leads nowhere, or to something that is no variable, is left out.
        auto isVariable = [this](const PaSymbol* symbol) {
            // The check looks at the end of the proxy chain, but the record receives the symbol in
            // the cell, so a proxy with its own type is kept as such.
            const auto* identity = dynamic_cast<const PaSymbolExpanded*>(IdentityOf(symbol));
            return identity && identity->AsVariableSymbol();
        };
        for (Cell* cell : members->parameters)
            if (isVariable(*cell)) record->AddVariable(*cell);
        for (Cell* cell : members->variables)
            if (isVariable(*cell)) record->AddVariable(*cell);
        for (const TypeRef& type : members->types)
            if (const PaType* resolved = type.Type()) record->AddType(resolved);
    }
    for (auto& child : block.Children()) Flush(*child);
}

// The records exist as soon as AddFunctionScope has run, but carry neither function nor members
// until Finish.
std::vector<const DuScopeMembers*> PaSymbolDwarf::FunctionBlocks() const {
    std::vector<const DuScopeMembers*> records;
    records.reserve(functionBlocks_.size());
    for (const auto& [key, block] : functionBlocks_) records.push_back(block->Key());
    return records;
}

}  // namespace dbginfo
