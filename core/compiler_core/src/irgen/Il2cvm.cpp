/*
 * Walks the front end's finished unit and feeds a module builder. The file scope goes first, with
 * its variables, their literals, typedefs and used macros; then each routine that has a body
 * region is translated into its own function context and recorded. One set of declared literals is
 * shared by the file scope and the functions, so a literal used in several places is recorded
 * once. Body records are released as translation advances, so a region must not be read again
 * after it has been reported done. An error stops the walk before the next routine.
 */
#include "core/compiler_core/src/irgen/Il2cvm.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/ir/PooledObject.h"
#include "core/compiler_core/src/ir/DiBlock.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/irgen/GoModuleBuilder.h"
#include "core/compiler_core/src/ir/PaInitializerEDG.h"
#include "core/compiler_core/src/ir/PaSourceLineSequenceEDG.h"
#include "core/compiler_core/src/ir/PaSymbolTableEDG.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace il2cvm {

void Fail(const char* routine, const char* text) {
    MsConsole::Instance().InternalError(std::string("Il2cvm - ") + routine, text);
}

DiSourceRange RangeOf(const fe::Statement* statement) {
    // Statements with flag 0x10 get the empty range; TranslateFunction passes over them too when
    // it looks for the first usable position.
    if (statement == nullptr || (statement->flags & 0x10) != 0)
        return {};
    return PaRange(&statement->start, &statement->end);
}

// The builder is constructed from the parameter m because the member module is declared after
// builder and is not bound yet at that point.
FunctionContext::FunctionContext(const fe::Routine* r, quillc::PaFunctionSymbol* s, const DiSourceRange& range,
                                 GoModuleBuilder& m)
    : routine(r), symbol(s), builder(s, range, m), module(m) {}

namespace {

quillc::PaSymbolTableEDG& Symbols() { return quillc::PaSymbolTableEDG::Instance(); }

// Entities without an entry or without a symbol are dropped, so the result can be shorter than the
// entity list.
std::vector<quillc::PaSymbol*> EntitySymbols(const fe::Entity& entity) {
    std::vector<quillc::PaSymbol*> symbols;
    for (const fe::Entity* e : entity.entityList) {
        if (e != nullptr && e->entry != nullptr)
            if (quillc::PaSymbol* symbol = Symbols().ForEntry(e->entry))
                symbols.push_back(symbol);
    }
    return symbols;
}

// The sequence decides and the column only breaks ties: (5, column 9) comes before (6, column 1).
bool Before(const fe::Position& a, const fe::Position& b) {
    return a.sequence != b.sequence ? a.sequence < b.sequence : a.column < b.column;
}

bool IsSet(const fe::Position& p) { return p.sequence != 0; }

}  // namespace

// Appends the constants whose address the given constant holds, at any depth. A plain string or
// aggregate adds nothing for itself; GenerateConstant appends those where they are used as values.
// The list may contain duplicates, which DeclareLiterals filters out.
void CollectLiterals(const fe::Constant* constant, LiteralList& literals) {
    if (constant == nullptr)
        return;
    switch (constant->kind) {
    case fe::ConstantKind::Address:
        switch (constant->addressBase) {
        case fe::AddressBase::Constant: {
            const auto* base = static_cast<const fe::Constant*>(constant->addressEntity);
            // Recursing before the append puts a literal behind those it points to itself.
            CollectLiterals(base, literals);
            literals.push_back(Symbols().ForConstant(base));
            break;
        }
        // Routines and variables are recorded through their own body or scope, so their addresses
        // yield no literal.
        case fe::AddressBase::Routine:
        case fe::AddressBase::Variable:
        case fe::AddressBase::Self:
            break;
        default:
            Fail("CollectLiterals", "Unexpected address constant kind");
        }
        return;
    case fe::ConstantKind::Aggregate:
        for (const fe::Constant* element : constant->elements)
            CollectLiterals(element, literals);
        return;
    case fe::ConstantKind::Integer:
    case fe::ConstantKind::String:
    case fe::ConstantKind::Float:
    case fe::ConstantKind::Kind7:
    case fe::ConstantKind::Kind8:
    case fe::ConstantKind::Repetition:
    case fe::ConstantKind::Kind11:
    case fe::ConstantKind::Kind12:
        return;
    default:
        Fail("CollectLiterals", "Unexpected constant kind");
    }
}

void DeclareLiterals(const LiteralList& literals, DeclaredLiterals& declared, GoModuleBuilder& module) {
    for (quillc::PaSymbol* symbol : literals) {
        // insert().second is true only for the first insertion, so a list A, B, A records A and B
        // once each, and a later function using A records nothing more.
        if (symbol != nullptr && declared.insert(symbol).second)
            module.RecordSymbol(symbol, 0, {});
    }
}

// Records the scope's own variables and gathers the literals of their constant initializers in the
// caller's list; the caller must still pass that list to DeclareLiterals. The file scope passes a
// null routine, which skips the first block.
void DeclareScopeVariables(const fe::Scope* scope, GoModuleBuilder& module, LiteralList& literals,
                           const fe::Routine* routine) {
    if (routine != nullptr && routine->storageKindByte == 3 && (routine->flags & 0x10) != 0) {
        const fe::TypeRecord* type = fe::SkipTypeRefs(routine->type);
        if (type != nullptr && type->routine != nullptr && (type->routine->flags2 & 6) == 4) {
            // This changes the front end's own records in place, and it has to run before the loop
            // below so that symbols are looked up and recorded from the changed variables.
            for (const fe::Variable* v = scope->variables; v != nullptr; v = v->next) {
                if (v->name != nullptr && v->storage != fe::StorageClass::Extern) {
                    auto* mutableVariable = const_cast<fe::Variable*>(v);
                    mutableVariable->storage = fe::StorageClass::None;
                    mutableVariable->correspondenceFlags |= 0x30;
                }
            }
        }
    }
    for (const fe::Variable* v = scope->variables; v != nullptr; v = v->next) {
        // An extern declaration defines no object here, so it gets no data record.
        if (v->storage == fe::StorageClass::Extern)
            continue;
        module.RecordSymbol(Symbols().ForVariable(v), v->attributeWord, EntitySymbols(*v));
        if (v->initKind == fe::InitKind::ConstantInit)
            CollectLiterals(v->initializer, literals);
        else if (v->initKind == fe::InitKind::LocalStaticDeferred)
            CollectLiterals(v->initializer, literals);
    }
}

// Splits a directive's text. "#define MAX(a, b) a" gives the name MAX, the parameters "(a, b)"
// with their parentheses, and the body "a". For an undefinition only the name is filled.
void SplitMacroText(const std::string& text, bool definition, std::string& name, std::string& parameters,
                    std::string& body) {
    // This is the result for text that does not begin with the expected directive: the early
    // returns below leave the whole text as the name.
    name = text;
    parameters.clear();
    body.clear();
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    if (text.empty() || text[i] != '#')
        return;
    ++i;
    skipBlanks();
    const std::string keyword = definition ? "define" : "undef";
    for (char c : keyword) {
        if (i >= text.size() || text[i] != c)
            return;
        ++i;
    }
    skipBlanks();
    const std::size_t start = i;
    // The cast matters because isalpha and isalnum have undefined behavior for negative char
    // values.
    if (i < text.size() && (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
            ++i;
    }
    name = text.substr(start, i - start);
    if (!definition)
        return;
    // Only a parenthesis directly after the name opens a parameter list: "#define N (1)" has no
    // parameters and the body "(1)".
    if (i < text.size() && text[i] == '(') {
        const std::size_t close = text.find(')', i);
        // Without a closing parenthesis the rest of the text becomes the parameters and the body
        // stays empty.
        const std::size_t end = close == std::string::npos ? text.size() : close + 1;
        parameters = text.substr(i, end - i);
        i = end;
    }
    skipBlanks();
    body = text.substr(i);
}

void TranslateFileScope(const fe::Scope* scope, DeclaredLiterals& declared, GoModuleBuilder& module) {
    LiteralList literals;
    DeclareScopeVariables(scope, module, literals, nullptr);
    DeclareLiterals(literals, declared, module);
    for (const fe::TypeRecord* type : scope->types) {
        if (type != nullptr && type->kind == fe::TypeKind::TypeRef && type->typedefName != nullptr)
            if (quillc::PaSymbol* symbol = Symbols().ForType(type))
                module.DeclareTypedef(symbol);
    }
    // Macros are forwarded in list order, which keeps a definition, its undefinition and a
    // redefinition of the same name in sequence.
    for (const fe::MacroRecord* macro : fe::Unit().macros) {
        if (macro == nullptr || !macro->used)
            continue;
        std::string name, parameters, body;
        SplitMacroText(macro->text, !macro->undefinition, name, parameters, body);
        const DiSourcePosition position = PaPosition(macro->position);
        if (macro->undefinition)
            module.UndefineMacro(name, position);
        else
            module.DefineMacro(name, parameters, body, position);
    }
}

TranslatedRegions::TranslatedRegions(const fe::TranslationUnit& unit) : done_(unit.regionScopes.size(), false) {
    // The file scope's region and bodies that are not translated are read no more.
    for (std::size_t region = 0; region < done_.size(); ++region) {
        const fe::Scope* scope = unit.regionScopes[region];
        // The null tests must precede the reads through scope and routine. Flag 2 is the same test
        // with which TranslateFunction returns early, so such a region does not hold up the
        // release of those above it.
        done_[region] = region == 0 || scope == nullptr || scope->routine == nullptr ||
                        (scope->routine->flags & 2) != 0;
    }
    Advance();
}

// With regions 1 and 3 open and 2 already done, Done(1) moves the mark from 1 to 3. If Done(3)
// came first, the mark would stay at 1 and nothing would be released until region 1 was finished.
void TranslatedRegions::Done(std::uint32_t region) {
    done_[region] = true;
    if (region == below_)
        Advance();
}

// The trees of the next bodies take up the memory of the expressions translated so far.
void TranslatedRegions::Advance() {
    const std::uint32_t before = below_;
    while (below_ < done_.size() && done_[below_])
        ++below_;
    if (below_ != before)
        fe::ReleaseBodyRecords(below_, quillc::PoolAdopt);
}

// Translates one body in a fixed order: source ranges, parameters, statements, then finishing and
// recording the function, and finally its literals. Returns without a record for a scope that has
// no routine or whose routine has flag 2.
void TranslateFunction(const fe::Scope* bodyScope, DeclaredLiterals& declared, GoModuleBuilder& module) {
    const fe::Routine* routine = bodyScope->routine;
    if (routine == nullptr || (routine->flags & 2) != 0)
        return;
    const fe::Statement* body = bodyScope->body;
    fe::Position start = routine->position;
    fe::Position endCandidate = routine->position;
    if (routine->range != nullptr) {
        if (IsSet(routine->range->start))
            start = routine->range->start;
        if (IsSet(routine->range->end))
            endCandidate = routine->range->end;
    }
    // The function's own range normally ends where the body starts.
    fe::Position end = body != nullptr ? body->start : endCandidate;
    if (body != nullptr) {
        for (const fe::Statement* s = body->first; s != nullptr; s = s->next) {
            if ((s->flags & 0x10) == 0 && IsSet(s->start)) {
                // A first positioned statement that lies before the body's start makes that start
                // unusable as the end. With the body at sequence 10, a statement at 8 selects
                // endCandidate, while one at 11 leaves the end at 10.
                if (Before(s->start, body->start))
                    end = endCandidate;
                break;
            }
        }
    }
    quillc::PaFunctionSymbol* symbol = Symbols().ForRoutine(routine);
    auto context = std::make_unique<FunctionContext>(routine, symbol, PaRange(&start, &end), module);
    for (const fe::Variable* p = bodyScope->parameters; p != nullptr; p = p->next)
        context->builder.AddParameter(Symbols().ForVariable(p));
    // Unlike the function's range, the range of the outermost block reaches to the end of the
    // body.
    const fe::Position bodyEnd = body != nullptr ? body->end : end;
    const DiSourceRange bodyRange = PaRange(&start, &bodyEnd);
    GoBlockSeq outer;
    GoBlockSeq translated =
        GenerateBlock(body != nullptr ? body->first : nullptr, bodyScope, true, outer, *context, bodyRange);
    context->builder.FinishFunction(translated);
    // Comes after FinishFunction because the record copies the function, entry and parameters out
    // of the builder, which is destroyed with the context when this routine returns.
    module.RecordFunction(context->builder, routine->attributeWord, EntitySymbols(*routine));
    DeclareLiterals(context->literals, declared, module);
}

}  // namespace il2cvm

void Il2cvmBackEndEntry() {
    using namespace il2cvm;
    quillc::PaInitializerEDG::InstallFactory();
    const fe::TranslationUnit& unit = fe::Unit();
    // Mode 0 gives 0, modes 1 and 2 give 1, and higher modes give 3.
    const int language = unit.languageMode == 0 ? 0 : unit.languageMode <= 2 ? 1 : 3;
    GoModuleBuilder module(GoMain::Instance(), std::make_unique<DiDebugStuffConcrete>(language), nullptr);
    MsConsole& console = MsConsole::Instance();
    if (console.ErrorCount() == 0 && unit.fileScope != nullptr) {
        DeclaredLiterals declared;
        TranslateFileScope(unit.fileScope, declared, module);
        // The constructor moves past region 0 and releases records at once, so it comes only after
        // the file scope has been translated.
        TranslatedRegions translated(unit);
        for (const fe::Routine* routine = unit.fileScope->routines; routine != nullptr; routine = routine->next) {
            if (console.ErrorCount() != 0)
                break;
            // Region 0 belongs to the file scope, so a bodyRegion of 0 means that the routine has
            // no body to translate.
            if (routine->bodyRegion != 0 && routine->bodyRegion < unit.regionScopes.size() &&
                unit.regionScopes[routine->bodyRegion] != nullptr) {
                TranslateFunction(unit.regionScopes[routine->bodyRegion], declared, module);
                translated.Done(routine->bodyRegion);
            }
        }
    }
    // Nothing reads the IL's expressions and statements after the translation.
    fe::ReleaseBodyRecords(UINT32_MAX, quillc::PoolAdopt);
    // Runs after errors too, because constructing the module builder has already begun a module on
    // the optimizer's input. In that case no function or data record is handed over.
    module.FinishModule();
}
