/*
 * Records what belongs to a debug block and, for statements, symbols and scopes, sets the link
 * back to the block. Inner blocks are owned by the block they are added to, and function blocks by
 * the unit.
 */
#include "core/compiler_core/src/ir/DiBlock.h"

#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/ir/GoScope.h"
#include "core/compiler_core/src/ir/PaBlockScopes.h"

DiBlock::DiBlock(DiBlockStatement* statement, int blockNumber, GoScope* scope)
    : blockStatement_(statement), blockNumber_(blockNumber), scope_(scope) {
    // A block may have no opening statement; then there is no back link to set.
    if (statement != nullptr)
        statement->SetOpenedBlock(this);
}

// Statements live in the compilation's step store, so that the optimizer's derived statements
// may refer to them for as long as trees use them.
DiBlock::~DiBlock() = default;

// A statement that already has a block keeps it, though this block lists it too.
void DiBlock::AddStatement(DiStatement* statement) {
    statements_.push_back(statement);
    if (statement->Block() == nullptr)
        statement->SetBlock(this);
}

void DiBlock::AddSymbol(quillc::PaSymbol* symbol) {
    symbols_.push_back(symbol);
    quillc::PaBlockScopes::SetForSymbol(symbol, this);
}

void DiBlock::AddType(quillc::PaType* type) { types_.push_back(type); }

void DiBlock::AddScope(const fe::Scope* scope) {
    scopes_.push_back(scope);
    quillc::PaBlockScopes::SetForScope(scope, this);
}

DiInnerBlock* DiBlock::AddChild(std::unique_ptr<DiInnerBlock> child) {
    children_.push_back(std::move(child));
    return children_.back().get();
}

// The base is initialised before the members, so it reads the raw pointer while `scope` still
// holds it; the move into ownScope_ comes afterwards.
DiFunctionBlock::DiFunctionBlock(DiBlockStatement* statement, int blockNumber, quillc::PaSymbol* function,
                                 DiStatementBlockMap& map, std::unique_ptr<GoScope> scope)
    : DiBlock(statement, blockNumber, scope.get()), function_(function), map_(map), ownScope_(std::move(scope)) {}

DiFunctionBlock::~DiFunctionBlock() = default;

DiFunctionBlock* DiDebugStuffConcrete::AddFunctionBlock(std::unique_ptr<DiFunctionBlock> block) {
    functionBlocks_.push_back(std::move(block));
    return functionBlocks_.back().get();
}

void DiDebugStuffConcrete::DefineMacro(const std::string& name, const std::string& parameters, const std::string& body) {
    macros_.push_back({name, parameters, body, false});
}

// Appends a record and removes none: defining, undefining and redefining a name leaves three
// records in that order.
void DiDebugStuffConcrete::UndefineMacro(const std::string& name) { macros_.push_back({name, {}, {}, true}); }
