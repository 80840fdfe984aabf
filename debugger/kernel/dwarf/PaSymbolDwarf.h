#pragma once
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"
#include "debugger/kernel/dwarf/PaTypeDwarf.h"
#include "debugger/kernel/typemodel/DuScopeMembers.h"

namespace dbginfo {

class PaSymbol;
class PaFunctionSymbol;
class PaVariableSymbol;

// The symbol table of one program's DWARF information: every function, variable, parameter and
// typedef, the scopes they are declared in (classes, namespaces, functions and their blocks) and
// the links between them. Entries refer to one another by offset, often forward, so symbols live
// in cells keyed by entry offset and refer to cells, not to symbols. After the last unit, Finish
// merges declarations with their definitions, fixes the final list of distinct symbols and moves
// each function's locals into the block records of the debug-information model. The table owns
// every symbol, scope and block record it makes.
class PaSymbolDwarf {
public:
    using Cell = PaSymbol*;
    using TypeRef = PaTypeDwarf::TypeRef;

    struct NamespaceNode {
        std::string name;
        const NamespaceNode* parent = nullptr;
    };

    class Scope {
    public:
        class Impl;
        class ClassScope;
        class NamespaceScope;
        class BlockScope;

        Scope() = default;
        explicit Scope(const Impl* impl) : impl_(impl) {}
        const Impl* Get() const { return impl_; }
        bool IsBlock() const;
        bool IsClass() const;
        const DuScopeMembers* BlockRecord() const;
        const PaStructureType* ClassType() const;
        std::string ToString() const;
        friend bool operator==(const Scope& a, const Scope& b);

    private:
        const Impl* impl_ = nullptr;
    };

    // The members of one block until Finish moves them into its block record.
    struct BlockMembers {
        Cell* function = nullptr;
        Scope::BlockScope* parent = nullptr;
        std::vector<Cell*> parameters;
        std::vector<Cell*> variables;
        std::vector<TypeRef> types;
    };

    PaSymbolDwarf();
    ~PaSymbolDwarf();
    PaSymbolDwarf(const PaSymbolDwarf&) = delete;
    PaSymbolDwarf& operator=(const PaSymbolDwarf&) = delete;

    Scope::ClassScope* AddClassScope(TypeRef type, const Scope::Impl* scope);
    Scope::NamespaceScope* AddNamespaceScope(const std::string& name, const Scope::Impl* scope);
    PaFunctionSymbol* AddFunction(std::uint32_t key, const std::string& name, const Scope::Impl* scope, int module,
                                  TypeRef type, const DiSourcePosition& declaration, int access, bool external,
                                  bool isMain, bool artificial, bool isDefinition, bool isExplicit, int specialMember);
    PaFunctionSymbol* AddFunctionProxy(std::uint32_t key, Cell* target, bool isDefinition);
    Cell* AddTypedef(std::uint32_t key, const std::string& name, const Scope::Impl* scope, int module, TypeRef type,
                     const DiSourcePosition& declaration, int access);
    PaVariableSymbol* AddVariable(std::uint32_t key, const std::string& name, const Scope::Impl* scope, int module,
                                  TypeRef type, const DiSourcePosition& declaration, int access, bool external,
                                  bool artificial, bool isDefinition, bool isParameter, bool staticStorage);
    // `ownType`, when not empty, is the type the referring entry names itself.
    PaVariableSymbol* AddVariableProxy(std::uint32_t key, Cell* target, const Scope::Impl* scope, bool isParameter,
                                       PaTypeDwarf::TypeRef ownType = {});
    Scope::BlockScope* AddFunctionScope(std::uint32_t key, const DiSourceRange& range);
    Scope::BlockScope* AddBlockScope(const DiSourceRange& range, const Scope::Impl* scope);
    void AddBlockType(const Scope::Impl* scope, TypeRef type);
    void SetFunctionType(PaFunctionSymbol* function, TypeRef type);
    void SetMemberKind(PaFunctionSymbol* function, int kind);
    // Registers a label of the ELF symbol table under the next assembler key (counting down).
    PaSymbol* AddAsmSymbol(const std::string& name, int module, bool external, std::uint32_t zone,
                           std::uint32_t address);

    // The cell of an entry, made empty when absent.
    Cell* SymbolCell(std::uint32_t key);
    // The cell of an entry when one exists, else null.
    Cell* FindSymbol(std::uint32_t key) const;
    // The module of a symbol, following proxies.
    int ModuleOf(const PaSymbol* symbol) const;

    // Merges declarations with definitions and moves block members into block records. Once,
    // after the last unit.
    void Finish();

    // The distinct symbols, valid after Finish.
    const std::vector<std::pair<std::uint32_t, Cell*>>& Symbols() const { return final_; }
    // The assembler-level symbols registered after Finish, in order of addition.
    const std::vector<PaSymbol*>& AsmSymbols() const { return asmSymbols_; }
    // The block records of the functions' outermost blocks, in key order.
    std::vector<const DuScopeMembers*> FunctionBlocks() const;

private:
    void Store(std::uint32_t key, PaSymbol* symbol);
    // The identity at the end of a symbol's proxy chain, or null when the chain ends nowhere.
    const class PaSymbolDwIdentity* IdentityOf(const PaSymbol* symbol) const;
    void AddToBlock(const Scope::Impl* scope, Cell* cell, bool isParameter);
    void MergeGroup(const std::vector<std::pair<std::uint32_t, Cell*>>& group);
    void Flush(Scope::BlockScope& block);
    void FreeBlock(Scope::BlockScope& block);

    std::map<std::uint32_t, Cell> symbols_;
    std::deque<NamespaceNode> namespaceNodes_;
    std::map<std::pair<std::string, const NamespaceNode*>, const NamespaceNode*> namespaceIndex_;
    std::map<std::uint32_t, std::unique_ptr<Scope::BlockScope>> functionBlocks_;
    std::deque<std::unique_ptr<Scope::Impl>> scopes_;
    std::deque<std::unique_ptr<DuScopeMembers>> blockRecords_;
    std::deque<Cell> privateCells_;
    std::vector<std::unique_ptr<PaSymbol>> owned_;
    std::vector<PaSymbol*> asmSymbols_;
    std::uint32_t nextAsmKey_ = 0xffffffffu;
    std::vector<std::pair<std::uint32_t, Cell*>> final_;
};

// The polymorphic scope behind a handle; the named types of the type table see it as the
// identity of the scope that declares their name.
class PaSymbolDwarf::Scope::Impl : public DwarfScopeIdentity {
public:
    virtual const BlockScope* AsBlockScope() const { return nullptr; }
    virtual BlockScope* AsBlockScope() { return nullptr; }
    virtual const ClassScope* AsClassScope() const { return nullptr; }
    virtual const NamespaceScope* AsNamespaceScope() const { return nullptr; }
    virtual void Print(std::ostream& stream) const = 0;
    virtual bool Equals(const Impl& other) const = 0;
    virtual bool EqualsNamespace(const NamespaceScope&) const { return false; }
    virtual bool EqualsClass(const ClassScope&) const { return false; }
    virtual bool EqualsBlock(const BlockScope&) const { return false; }

    void PrintScope(std::ostream& stream) const override { Print(stream); }
    bool SameScope(const DwarfScopeIdentity& other) const override;
    const PaStructureType* EnclosingClassType() const override;
    bool IsBlockScope() const override { return AsBlockScope() != nullptr; }
};

class PaSymbolDwarf::Scope::ClassScope : public Impl {
public:
    explicit ClassScope(TypeRef type) : type_(type) {}
    const ClassScope* AsClassScope() const override { return this; }
    void Print(std::ostream& stream) const override;
    bool Equals(const Impl& other) const override { return other.EqualsClass(*this); }
    bool EqualsClass(const ClassScope& other) const override { return type_.Impl() == other.type_.Impl(); }
    const PaStructureType* Key() const;

private:
    TypeRef type_;
};

class PaSymbolDwarf::Scope::NamespaceScope : public Impl {
public:
    explicit NamespaceScope(const NamespaceNode* node) : node_(node) {}
    const NamespaceScope* AsNamespaceScope() const override { return this; }
    void Print(std::ostream& stream) const override;
    bool Equals(const Impl& other) const override { return other.EqualsNamespace(*this); }
    bool EqualsNamespace(const NamespaceScope& other) const override;
    const NamespaceNode* Key() const { return node_; }

private:
    const NamespaceNode* node_;
};

class PaSymbolDwarf::Scope::BlockScope : public Impl {
public:
    BlockScope(std::unique_ptr<BlockMembers> members, DuScopeMembers* record)
        : members_(std::move(members)), record_(record) {}
    const BlockScope* AsBlockScope() const override { return this; }
    BlockScope* AsBlockScope() override { return this; }
    void Print(std::ostream& stream) const override;
    bool Equals(const Impl& other) const override { return other.EqualsBlock(*this); }
    bool EqualsBlock(const BlockScope& other) const override { return record_ == other.record_; }
    DuScopeMembers* Key() const { return record_; }
    BlockMembers* Members() const { return members_.get(); }
    std::unique_ptr<BlockMembers> TakeMembers() { return std::move(members_); }
    std::vector<std::unique_ptr<BlockScope>>& Children() { return children_; }
    const std::vector<std::unique_ptr<BlockScope>>& Children() const { return children_; }

private:
    std::unique_ptr<BlockMembers> members_;
    DuScopeMembers* record_;
    std::vector<std::unique_ptr<BlockScope>> children_;
    // Before Finish a block finds its function and parent through its members; after, through
    // its block record. Print uses whichever is there.
    friend class PaSymbolDwarf;
};

}  // namespace dbginfo
