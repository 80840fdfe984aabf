/*
 * Models the nesting of blocks for the debug information. DiDebugStuffConcrete owns the function
 * blocks, each of them the root of a tree in which a block owns its inner blocks; Enclosing leads
 * back up until a function block returns null. Statements, symbols, types and front-end scopes
 * hang on the blocks as plain pointers, so they must live as long as they are used through them.
 */
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "core/compiler_core/src/ir/PooledObject.h"

namespace fe {
struct Scope;
}
namespace quillc {
class PaSymbol;
class PaType;
}  // namespace quillc

class DiBlockStatement;
class DiStatement;
class DiFunctionBlock;
class DiInnerBlock;
class GoScope;

// A lexical block of a function as the debug information sees it, with the statements,
// symbols, types and front-end scopes that belong to it.
class DiBlock : public quillc::PooledObject {
public:
    DiBlock(const DiBlock&) = delete;
    DiBlock& operator=(const DiBlock&) = delete;
    virtual ~DiBlock();
    // These two replace a cast: the one that fits the actual class returns the block itself, the
    // other null.
    virtual DiFunctionBlock* AsFunctionBlock() { return nullptr; }
    virtual DiInnerBlock* AsInnerBlock() { return nullptr; }
    virtual DiBlock* Enclosing() const = 0;

    void AddStatement(DiStatement* statement);
    void AddSymbol(quillc::PaSymbol* symbol);
    void AddType(quillc::PaType* type);
    void AddScope(const fe::Scope* scope);
    const std::vector<DiStatement*>& Statements() const { return statements_; }
    const std::vector<quillc::PaSymbol*>& Symbols() const { return symbols_; }
    DiBlockStatement* BlockStatement() const { return blockStatement_; }
    int BlockNumber() const { return blockNumber_; }
    GoScope* Scope() const { return scope_; }
    // Inner blocks belong to the block that encloses them.
    DiInnerBlock* AddChild(std::unique_ptr<DiInnerBlock> child);

protected:
    DiBlock(DiBlockStatement* statement, int blockNumber, GoScope* scope);

private:
    std::vector<DiStatement*> statements_;
    DiBlockStatement* blockStatement_;
    std::vector<quillc::PaSymbol*> symbols_;
    std::vector<quillc::PaType*> types_;
    std::vector<const fe::Scope*> scopes_;
    int blockNumber_;
    // Not owned through this pointer. In a function block it points to the scope held by
    // ownScope_.
    GoScope* scope_;
    std::vector<std::unique_ptr<DiInnerBlock>> children_;
};

using DiStatementBlockMap = std::map<DiStatement*, DiFunctionBlock*>;

// The outermost block of a function; unlike an inner block, it owns its scope.
class DiFunctionBlock final : public DiBlock {
public:
    DiFunctionBlock(DiBlockStatement* statement, int blockNumber, quillc::PaSymbol* function,
                    DiStatementBlockMap& map, std::unique_ptr<GoScope> scope);
    // Defined in the source file, where GoScope is complete: unique_ptr cannot delete a type that
    // is only declared, as it is here.
    ~DiFunctionBlock() override;
    DiFunctionBlock* AsFunctionBlock() override { return this; }
    DiBlock* Enclosing() const override { return nullptr; }
    void AddFunctionSymbol(quillc::PaSymbol* symbol) { functionSymbols_.push_back(symbol); }
    quillc::PaSymbol* Function() const { return function_; }
    DiStatementBlockMap& Map() const { return map_; }

private:
    quillc::PaSymbol* function_;
    // Refers to a map held elsewhere, which must outlive the block.
    DiStatementBlockMap& map_;
    std::vector<quillc::PaSymbol*> functionSymbols_;
    std::unique_ptr<GoScope> ownScope_;
};

class DiInnerBlock final : public DiBlock {
public:
    // Naming a parent does not attach the block to it. AddChild has to be called as well, and the
    // caller must use the same block for both, or Enclosing and ownership will disagree.
    DiInnerBlock(DiBlockStatement* statement, int blockNumber, DiBlock* parent, GoScope* scope)
        : DiBlock(statement, blockNumber, scope), parent_(parent) {}
    DiInnerBlock* AsInnerBlock() override { return this; }
    DiBlock* Enclosing() const override { return parent_; }

private:
    DiBlock* parent_;
};

// The translation unit's debug items: its function blocks, typedefs and used macros.
class DiDebugStuffConcrete {
public:
    explicit DiDebugStuffConcrete(int language) : language_(language) {}
    int Language() const { return language_; }
    DiStatementBlockMap& StatementBlocks() { return statementBlocks_; }
    // Takes ownership; the returned pointer stays valid as further blocks are added.
    DiFunctionBlock* AddFunctionBlock(std::unique_ptr<DiFunctionBlock> block);
    void DeclareTypedef(quillc::PaSymbol* symbol) { typedefs_.push_back(symbol); }
    // One record for each definition or undefinition, in the order of the calls. In an
    // undefinition the parameters and body are empty.
    struct Macro {
        std::string name, parameters, body;
        bool undefinition = false;
    };
    void DefineMacro(const std::string& name, const std::string& parameters, const std::string& body);
    void UndefineMacro(const std::string& name);
    const std::vector<Macro>& Macros() const { return macros_; }
    const std::vector<quillc::PaSymbol*>& Typedefs() const { return typedefs_; }

private:
    int language_;
    // Declared before functionBlocks_, so function blocks that refer to this map are destroyed
    // before it.
    DiStatementBlockMap statementBlocks_;
    std::vector<std::unique_ptr<DiFunctionBlock>> functionBlocks_;
    std::vector<quillc::PaSymbol*> typedefs_;
    std::vector<Macro> macros_;
};
