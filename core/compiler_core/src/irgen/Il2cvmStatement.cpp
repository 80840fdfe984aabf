// Statement translation: each statement of the lowered IL becomes a statement sequence of the
// tree builder, with its debug statement and, for blocks, its debug block and scope.

#include <set>

#include "core/compiler_core/src/irgen/Il2cvm.h"

#include "core/compiler_core/src/ir/DiBlock.h"
#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/ir/PaInlineAsmStatementInfo.h"
#include "core/compiler_core/src/ir/PaSourceLineSequenceEDG.h"
#include "core/compiler_core/src/ir/PaSymbolTableEDG.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace il2cvm {

namespace {

quillc::PaSymbolTableEDG& Symbols() { return quillc::PaSymbolTableEDG::Instance(); }

quillc::PaType* TypeOf(const fe::TypeRecord* record) { return quillc::PaAllTypesEDG::Create(record); }

// Orders positions by sequence first and looks at the column only within one sequence: (5, 9)
// against (6, 1) holds because 5 < 6. Equal positions hold too, so a local placed exactly at a
// statement's start is declared before that statement.
bool NotAfter(const fe::Position& a, const fe::Position& b) {
    return a.sequence != b.sequence ? a.sequence < b.sequence : a.column <= b.column;
}

// The label is made at its first mention, whether that is a jump, a case entry or the label
// statement itself. Later mentions find the same one in the function's map, which is what lets a
// forward goto meet its target.
GoStatementSeq& LabelFor(const fe::Label* label, FunctionContext& function) {
    auto found = function.labels.find(label);
    if (found == function.labels.end())
        found = function.labels.emplace(label, function.builder.NewLabel()).first;
    return found->second;
}

// Makes the local variable exist in the function's variable table, in declaration order.
void DeclareLocal(const fe::Variable* variable, FunctionContext& function) {
    quillc::PaSymbol* symbol = Symbols().ForVariable(variable);
    quillc::PaType* type = symbol->Type();
    GoBuiltExpr address = function.builder.BuildVarAddress(symbol, type != nullptr ? type->PointerToDefault() : nullptr);
    // The address was built only for the variable entry that building it makes. No statement takes
    // the node, so it is freed here.
    delete address.Node();
}

// Turns the initialization of a variable into an ordinary assignment statement: the value comes
// from a constant (kind 2) or an expression (kind 3) and is stored through the variable's address.
GoStatementSeq GenerateInit(const fe::Statement* statement, const GoBlockSeq& block, FunctionContext& function) {
    GoBuilder& builder = function.builder;
    GoBuiltExpr value;
    switch (statement->initKind) {
    case 2:
        value = GenerateConstant(statement->initConstant, block, builder, function.literals);
        break;
    case 3:
        value = GenerateExpr(statement->expression, block, builder, function.literals);
        break;
    default:
        // Kinds 1 and 4 to 7 are not dynamic initializations, and 0 or 8 and above do not exist:
        // either would leave the assignment without a value.
        Fail("GenerateInit", "Unexpected dynamic initialization kind");
        return {};
    }
    // Without a value there is nothing to assign, so the statement yields an empty sequence.
    if (value.IsEmpty())
        return {};
    quillc::PaSymbol* symbol = Symbols().ForVariable(statement->initVariable);
    quillc::PaType* type = symbol->Type();
    GoBuiltExpr address = builder.BuildVarAddress(symbol, type->PointerTo());
    GoBuiltExpr target = builder.BuildUnary(3, type->Underlying(), address, block);
    GoBuiltExpr assignment = builder.BuildBinary(9, type->Underlying(), target, value, block);
    return builder.ExpressionStatement(assignment, RangeOf(statement));
}

// A for statement takes one of two paths. An expression as initializer, or none, is handed to the
// builder as part of the loop; any other initializer becomes statements of its own that are put in
// front of the loop.
GoStatementSeq GenerateFor(const fe::Statement* statement, const GoBlockSeq& block, FunctionContext& function) {
    GoBuilder& builder = function.builder;
    // The for statement: `first` the body, `second` the initializing statement.
    const fe::Statement* body = statement->first;
    const fe::Statement* init = statement->second;
    const bool initIsExpression = init == nullptr || init->kind == fe::StatementKind::Expression;
    DiSourceRange loop, second, third;
    // With flag 0x10 set the three ranges stay default-constructed. Otherwise the loop's own range
    // ends with the initializer, or is empty at the statement's start when there is none.
    if ((statement->flags & 0x10) == 0) {
        const fe::Position loopEnd = init != nullptr ? init->end : statement->start;
        loop = PaRange(&statement->start, &loopEnd);
        second = PaRange(&statement->forRanges[0].start, &statement->forRanges[0].end);
        third = PaRange(&statement->forRanges[1].start, &statement->forRanges[1].end);
    }
    GoStatementSeq initStatement;
    // No scope and no debug block are asked for, so the initializer's statements join the
    // enclosing block. They are translated before the body, which may use what they declare.
    if (!initIsExpression)
        initStatement = GenerateBlock(init, nullptr, false, block, function, loop);
    GoBuilder::LoopLabels labels{builder.NewLabel(), builder.NewLabel()};
    // The targets are in force only while the body is translated. Leaving the entry on the stack
    // would send later jumps of the enclosing statement into this loop.
    function.targets.push_back({labels.breakLabel, labels.continueLabel, true});
    GoStatementSeq bodySeq = GenerateStatementAt(body, block, function);
    function.targets.pop_back();
    GoBuiltExpr step = GenerateExpr(statement->step, block, builder, function.literals);
    GoBuiltExpr condition = GenerateExpr(statement->expression, block, builder, function.literals);
    GoBuiltExpr initExpression;
    if (initIsExpression && init != nullptr)
        initExpression = GenerateExpr(init->expression, block, builder, function.literals);
    // Each absent part goes to the builder as null, not as an empty expression, so `for (;;)`
    // passes three nulls.
    GoStatementSeq loopSeq = builder.For(initExpression.IsEmpty() ? nullptr : &initExpression,
                                         condition.IsEmpty() ? nullptr : &condition, step.IsEmpty() ? nullptr : &step,
                                         &bodySeq, loop, second, third, &labels);
    if (initIsExpression)
        return loopSeq;
    initStatement.AppendSequence(loopSeq);
    return initStatement;
}

// The case entries name the generated labels that stand in the body where each case begins,
// so the body is translated once and the labels lead into it.
GoStatementSeq GenerateSwitch(const fe::Statement* statement, const GoBlockSeq& block, FunctionContext& function,
                              const DiSourceRange& range) {
    GoBuilder& builder = function.builder;
    GoStatementSeq breakLabel = builder.NewLabel();
    // The entry is marked as no loop: `break` in the body ends here, while `continue` passes over
    // it to the loop around the switch.
    function.targets.push_back({breakLabel, GoStatementSeq(), false});
    GoBlockSeq body;
    const fe::Statement* bodyStatement = statement->first;
    // A body that is a single block is opened here with its own scope and range, so that its
    // locals are declared in it. Any other body is translated as a plain statement chain without a
    // scope.
    if (bodyStatement != nullptr && bodyStatement->kind == fe::StatementKind::Block && bodyStatement->next == nullptr)
        body = GenerateBlock(bodyStatement->first, bodyStatement->scope, true, block, function, RangeOf(bodyStatement));
    else
        body = GenerateBlock(bodyStatement, nullptr, true, block, function, DiSourceRange());
    function.targets.pop_back();
    GoStatementSeq bodySeq = body;
    // The break label must follow the whole body, since a `break` jumps to it to leave the switch.
    bodySeq.AppendSequence(breakLabel);
    const GoStatementSeq* defaultLabel = nullptr;
    for (const fe::SwitchCase& entry : statement->cases) {
        // An entry without values is the default. The first one whose statements begin with a
        // label is taken; if none is found, the builder gets a null default label.
        if (entry.values.empty() && entry.statements != nullptr && entry.statements->label != nullptr) {
            defaultLabel = &LabelFor(entry.statements->label, function);
            break;
        }
    }
    GoBuiltExpr selector = GenerateExpr(statement->expression, block, builder, function.literals);
    GoStatementSeq result = builder.Switch(selector, defaultLabel, bodySeq, range);
    quillc::PaType* selectorType = selector.Node() != nullptr ? selector.Node()->Type() : nullptr;
    for (const fe::SwitchCase& entry : statement->cases) {
        if (entry.statements == nullptr || entry.statements->label == nullptr)
            continue;
        const GoStatementSeq& label = LabelFor(entry.statements->label, function);
        // All values of an entry lead to one label: `case 1: case 2:` held as a single entry adds
        // two cases with the same target. The value's text is read in the selector's type, so
        // without a selector type no case is added.
        for (const fe::Constant* value : entry.values) {
            if (selectorType != nullptr && value != nullptr)
                GoBuilder::AddCase(result, SsValue(selectorType->SsType(), value->integerText.c_str()), label);
        }
    }
    return result;
}

// `break` and `continue` come as jumps without a label (flag 1 and flag 2).
GoStatementSeq GenerateGoto(const fe::Statement* statement, FunctionContext& function, const DiSourceRange& range) {
    if (statement->label != nullptr)
        return function.builder.Goto(LabelFor(statement->label, function), range);
    // Only bit 0 is tested, so a jump that has neither a label nor this bit is treated as
    // `continue`.
    const bool isBreak = (statement->flags & 0x01) != 0;
    // The search runs from the innermost construct outwards. In a switch inside a while, `break`
    // takes the switch's entry at once, whereas `continue` skips it because it is no loop and
    // takes the while's.
    for (auto it = function.targets.rbegin(); it != function.targets.rend(); ++it) {
        if (isBreak)
            return function.builder.Goto(it->breakLabel, range);
        if (it->loop)
            return function.builder.Goto(it->continueLabel, range);
    }
    Fail("GenerateStatement", "Jump without target");
    return {};
}

GoStatementSeq GenerateStatement(const fe::Statement* statement, const GoBlockSeq& block, FunctionContext& function,
                                 const DiSourceRange& range) {
    GoBuilder& builder = function.builder;
    LiteralList& literals = function.literals;
    switch (statement->kind) {
    case fe::StatementKind::Expression:
        return builder.ExpressionStatement(GenerateExpr(statement->expression, block, builder, literals), range);
    case fe::StatementKind::If: {
        // A missing else arrives as a null statement and becomes an empty sequence.
        GoStatementSeq thenPart = GenerateStatementAt(statement->first, block, function);
        GoStatementSeq elsePart = GenerateStatementAt(statement->second, block, function);
        GoBuiltExpr condition = GenerateExpr(statement->expression, block, builder, literals);
        return builder.If(condition, &thenPart, &elsePart, range);
    }
    case fe::StatementKind::While: {
        // Both labels exist before the body is translated because jumps in the body name them. The
        // same pair then goes to the builder, which ties those jumps to this loop.
        GoBuilder::LoopLabels labels{builder.NewLabel(), builder.NewLabel()};
        function.targets.push_back({labels.breakLabel, labels.continueLabel, true});
        GoStatementSeq body = GenerateStatementAt(statement->first, block, function);
        function.targets.pop_back();
        GoBuiltExpr condition = GenerateExpr(statement->expression, block, builder, literals);
        return builder.While(condition, &body, range, &labels);
    }
    case fe::StatementKind::Goto:
        return GenerateGoto(statement, function, range);
    case fe::StatementKind::Label:
        // The statement's translation is the label itself, possibly one that an earlier goto or
        // case entry already made.
        return LabelFor(statement->label, function);
    case fe::StatementKind::Return:
        if (statement->expression == nullptr)
            return builder.ReturnVoid(range);
        return builder.ReturnValue(GenerateExpr(statement->expression, block, builder, literals), range);
    case fe::StatementKind::Block:
        return GenerateBlock(statement->first, statement->scope, true, block, function, range);
    case fe::StatementKind::DoWhile: {
        GoBuilder::LoopLabels labels{builder.NewLabel(), builder.NewLabel()};
        function.targets.push_back({labels.breakLabel, labels.continueLabel, true});
        GoStatementSeq body = GenerateStatementAt(statement->first, block, function);
        function.targets.pop_back();
        GoBuiltExpr condition = GenerateExpr(statement->expression, block, builder, literals);
        return builder.DoWhile(condition, &body, range, &labels);
    }
    case fe::StatementKind::For:
        return GenerateFor(statement, block, function);
    case fe::StatementKind::Switch:
        return GenerateSwitch(statement, block, function, range);
    case fe::StatementKind::DynamicInit:
        return GenerateInit(statement, block, function);
    case fe::StatementKind::InlineAsm: {
        const fe::Constant* text = statement->asmText;
        auto info = std::make_shared<quillc::PaInlineAsmStatementInfoConcrete>(
            text != nullptr && text->stringChars != nullptr ? text->stringChars : "");
        return builder.AsmStatement(std::move(info), range);
    }
    }
    Fail("GenerateStatement", "Statement kind NYI");
    return {};
}

}  // namespace

GoStatementSeq GenerateStatementAt(const fe::Statement* statement, const GoBlockSeq& block, FunctionContext& function) {
    if (statement == nullptr)
        return {};
    return GenerateStatement(statement, block, function, RangeOf(statement));
}

// Translates a statement chain into a new function block, a new inner block or the enclosing
// block, then declares the scope's contents. The caller's `debugBlock` and `range` matter for the
// choice only when the scope is not a function's.
GoBlockSeq GenerateBlock(const fe::Statement* statements, const fe::Scope* scope, bool debugBlock,
                         const GoBlockSeq& enclosing, FunctionContext& function, const DiSourceRange& range) {
    GoBuilder& builder = function.builder;
    GoBlockSeq block;
    bool opened = false;
    if (scope != nullptr && scope->kind == fe::ScopeKind::Function) {
        block = builder.FunctionBlock(range, 0);
        // The function block has number 0, so the blocks inside it count from 1.
        function.blockCounter = 1;
        opened = true;
        for (const fe::Variable* p = scope->parameters; p != nullptr; p = p->next) {
            quillc::PaSymbol* symbol = Symbols().ForVariable(p);
            if ((p->parameterFlags & 8) != 0)
                block.DeclareSymbol(symbol);
            else
                block.DeclareFunctionSymbol(symbol);
        }
    } else {
        // Without a scope and a range a block has nothing to describe, so its statements go into
        // the enclosing one.
        if (!debugBlock || (scope == nullptr && range.IsNone())) {
            block = GoBuilder::SameBlock(enclosing);
        } else {
            block = builder.InnerBlock(range, function.blockCounter, enclosing);
            opened = true;
        }
        // The count rises even when no block was opened, so block numbers can have gaps: if the
        // first nested chain reuses its enclosing block at count 1, the next inner block gets 2.
        ++function.blockCounter;
    }
    std::set<const fe::Variable*> declared;
    for (const fe::Statement* s = statements; s != nullptr; s = s->next) {
        if (scope != nullptr) {
            for (const fe::Variable* v = scope->localVariables; v != nullptr; v = v->next) {
                // A local is declared just before the first statement that does not start ahead of
                // it: with statements at sequences 10 and 14, a local at 12 is declared before the
                // second. The set keeps later statements from declaring it again.
                if (declared.count(v) == 0 && NotAfter(v->position, s->start)) {
                    declared.insert(v);
                    DeclareLocal(v, function);
                }
            }
        }
        block.AppendBlock(GenerateStatementAt(s, block, function));
    }
    if (scope != nullptr) {
        // Picks up the locals no statement reached: those placed after the start of the last
        // statement, or all of them when the block is empty.
        for (const fe::Variable* v = scope->localVariables; v != nullptr; v = v->next) {
            if (declared.insert(v).second)
                DeclareLocal(v, function);
        }
        DeclareScopeVariables(scope, function.module, function.literals, function.routine);
        // Debug declarations go only into a block opened here. In a reused block they would land
        // in the enclosing one and give names a wider scope than they have.
        if (opened && block.Block() != nullptr) {
            block.Block()->AddScope(scope);
            for (const fe::Variable* v = scope->variables; v != nullptr; v = v->next)
                block.DeclareSymbol(Symbols().ForVariable(v));
            for (const fe::Variable* v = scope->localVariables; v != nullptr; v = v->next)
                block.DeclareSymbol(Symbols().ForVariable(v));
            for (const fe::Constant* c = scope->constants; c != nullptr; c = c->next)
                block.DeclareSymbol(Symbols().ForConstant(c));
            for (const fe::TypeRecord* type : scope->types) {
                // A typedef is declared as a symbol under its name, and other types are declared
                // as types.
                if (type != nullptr && type->kind == fe::TypeKind::TypeRef && type->typedefName != nullptr)
                    block.DeclareSymbol(Symbols().ForType(type));
                else
                    block.DeclareType(TypeOf(type));
            }
            for (const fe::Label* l = scope->labels; l != nullptr; l = l->next) {
                // A label without a name gets no debug symbol, but remains a jump target through
                // the function's label map.
                if (l->name != nullptr)
                    block.DeclareSymbol(Symbols().ForLabel(l));
            }
        }
    }
    return block;
}

}  // namespace il2cvm
