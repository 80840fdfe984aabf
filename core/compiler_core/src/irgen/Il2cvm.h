#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/irgen/GoBuilder.h"

namespace fe {
struct Constant;
struct Expression;
struct Label;
struct Routine;
struct Scope;
struct Statement;
struct TranslationUnit;
struct Variable;
}  // namespace fe

namespace quillc {
class PaSymbol;
class PaFunctionSymbol;
}  // namespace quillc

class GoModuleBuilder;

// The translation of one unit's intermediate language into the optimizer's trees: run by the
// compile step after the front end has finished the unit.
void Il2cvmBackEndEntry();

namespace il2cvm {

using LiteralList = std::vector<quillc::PaSymbol*>;
using DeclaredLiterals = std::set<quillc::PaSymbol*>;

// What the translation of one function body keeps.
struct FunctionContext {
    FunctionContext(const fe::Routine* routine, quillc::PaFunctionSymbol* symbol, const DiSourceRange& range,
                    GoModuleBuilder& module);
    std::map<const fe::Label*, GoStatementSeq> labels;
    // The targets of `break` (loops and switches) and `continue` (loops only), innermost last.
    struct JumpTargets {
        GoStatementSeq breakLabel;
        GoStatementSeq continueLabel;
        bool loop;
    };
    std::vector<JumpTargets> targets;
    const fe::Routine* routine;
    quillc::PaFunctionSymbol* symbol;
    GoBuilder builder;
    int blockCounter = 0;
    LiteralList literals;
    GoModuleBuilder& module;
};

// The body regions translated so far: once every region below one is, the IL's expressions and
// statements of those regions are handed on to the compiler's small-object pool.
class TranslatedRegions {
public:
    explicit TranslatedRegions(const fe::TranslationUnit& unit);
    void Done(std::uint32_t region);

private:
    void Advance();
    std::vector<bool> done_;
    std::uint32_t below_ = 0;   // every region below is translated or has nothing to translate
};

void TranslateFileScope(const fe::Scope* scope, DeclaredLiterals& declared, GoModuleBuilder& module);
void TranslateFunction(const fe::Scope* body, DeclaredLiterals& declared, GoModuleBuilder& module);
void DeclareScopeVariables(const fe::Scope* scope, GoModuleBuilder& module, LiteralList& literals,
                           const fe::Routine* routine);
void DeclareLiterals(const LiteralList& literals, DeclaredLiterals& declared, GoModuleBuilder& module);
void CollectLiterals(const fe::Constant* constant, LiteralList& literals);
void SplitMacroText(const std::string& text, bool definition, std::string& name, std::string& parameters,
                    std::string& body);

// Statements.
GoStatementSeq GenerateStatementAt(const fe::Statement* statement, const GoBlockSeq& block, FunctionContext& function);
GoBlockSeq GenerateBlock(const fe::Statement* statements, const fe::Scope* scope, bool debugBlock,
                         const GoBlockSeq& block, FunctionContext& function, const DiSourceRange& range);

// Expressions.
GoBuiltExpr GenerateExpr(const fe::Expression* expression, const GoBlockSeq& block, GoBuilder& builder,
                         LiteralList& literals);
GoBuiltExpr GenerateConstant(const fe::Constant* constant, const GoBlockSeq& block, GoBuilder& builder,
                             LiteralList& literals);
int UnaryOperatorCode(int kind);
int BinaryOperatorCode(int kind);

// The internal errors of the translation: "Il2cvm - " and the routine's name.
void Fail(const char* routine, const char* text);
DiSourceRange RangeOf(const fe::Statement* statement);

}  // namespace il2cvm
