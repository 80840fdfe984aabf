/*
 * Writes a unit's records as indented text to one output stream. DumpUnit lists the file scope's
 * variables, then its routines, and under a routine with a body region its parameters, labels and
 * statement tree. DumpStatement and DumpStatements call each other to walk nested statements, and
 * DumpExpression recurses through operands. An absent expression, type or variable name prints as
 * a placeholder ("-", "<null>", "?"), so incomplete records still give readable lines.
 */
#include "core/compiler_core/src/parser/frontend/FeIlDump.h"

#include <sstream>

namespace fe {

namespace {

// Limits statement nesting and expression nesting separately, since each expression starts again
// at depth 0. Levels 0 to 200 are written in full; level 201 prints an ellipsis.
constexpr int kDumpDepth = 200;

const char* StorageName(StorageClass storage) {
    switch (storage) {
    case StorageClass::Extern: return "extern";
    case StorageClass::Static: return "static";
    case StorageClass::Automatic: return "auto";
    case StorageClass::Register: return "register";
    default: return "none";
    }
}

const char* StatementName(StatementKind kind) {
    // Indexed by the numeric value of StatementKind, so the order here must follow the
    // enumerators' values.
    static const char* const kNames[] = {"expr", "if", "while", "goto", "label", "return",
                                         "block", "do", "for", "switch", "init", "asm"};
    const auto k = static_cast<unsigned>(kind);
    // The 12 is the table's length and must change with it. The unsigned conversion turns a
    // negative value into a large one, which also ends in "?".
    return k < 12 ? kNames[k] : "?";
}

void DumpExpression(std::ostream& out, const Expression* e, int depth) {
    if (e == nullptr) {
        out << "-";
        return;
    }
    if (depth > kDumpDepth) {
        out << "...";
        return;
    }
    switch (e->kind) {
    case ExpressionKind::Constant:
        out << (e->constant != nullptr ? ConstantText(*e->constant) : "?");
        break;
    case ExpressionKind::Variable:
        out << (e->variable != nullptr && e->variable->name != nullptr ? e->variable->name : "?");
        break;
    case ExpressionKind::VariableAddress:
        out << "&" << (e->variable != nullptr && e->variable->name != nullptr ? e->variable->name : "?");
        break;
    case ExpressionKind::RoutineAddress:
        out << "&" << (e->routine != nullptr && e->routine->name != nullptr ? e->routine->name : "?");
        break;
    case ExpressionKind::Operation: {
        out << "(op" << int(e->op);
        if (e->field != nullptr && e->field->name != nullptr)
            out << "." << e->field->name;
        // Operands are a chain through next and print in order, so a two-operand node reads "(opN
        // a:T b:T):T".
        for (const Expression* o = e->operands; o != nullptr; o = o->next) {
            out << " ";
            DumpExpression(out, o, depth + 1);
        }
        out << ")";
        break;
    }
    // Remaining kinds print the name of their routine when they have one, and otherwise "<error>".
    default:
        out << (e->routine != nullptr && e->routine->name != nullptr ? e->routine->name : "<error>");
        break;
    }
    // The early returns above skip this, so "-" and "..." carry no type.
    out << ":" << DumpType(e->type);
}

void DumpStatements(std::ostream& out, const Statement* s, int indent, int depth);
void DumpVariables(std::ostream& out, const char* what, const Variable* v, const std::string& pad);

void DumpStatement(std::ostream& out, const Statement* s, int indent, int depth) {
    const std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
    out << pad << StatementName(s->kind);
    // The kind is already on the line, so a statement nested too deeply still shows what it is.
    if (depth > kDumpDepth) {
        out << " ...\n";
        return;
    }
    if (s->expression != nullptr) {
        out << " ";
        DumpExpression(out, s->expression, 0);
    }
    if (s->step != nullptr) {
        out << " step ";
        DumpExpression(out, s->step, 0);
    }
    if (s->label != nullptr)
        out << " label " << (s->label->name != nullptr ? s->label->name : "<case>");
    if (s->kind == StatementKind::Switch) {
        out << " cases";
        for (const SwitchCase& c : s->cases) {
            // A case without values is the default one.
            if (c.values.empty())
                out << " default";
            for (const Constant* v : c.values)
                out << " " << ConstantText(*v);
        }
    }
    if (s->initVariable != nullptr && s->initVariable->name != nullptr) {
        out << " " << s->initVariable->name << " kind " << int(s->initKind);
        if (s->initConstant != nullptr)
            out << " " << ConstantText(*s->initConstant);
    }
    if (s->asmText != nullptr)
        out << " " << ConstantText(*s->asmText);
    out << "\n";
    // The pad plus two spaces puts the variables in the same column as the block's statements,
    // which are written at indent + 1.
    if (s->kind == StatementKind::Block && s->scope != nullptr) {
        DumpVariables(out, "local", s->scope->localVariables, pad + "  ");
        DumpVariables(out, "static", s->scope->variables, pad + "  ");
    }
    // In a for statement, second holds the init statement, so it is written ahead of the body in
    // first. In other kinds it is the else branch, handled last.
    if (s->kind == StatementKind::For && s->second != nullptr) {
        out << pad << " init\n";
        DumpStatement(out, s->second, indent + 1, depth + 1);
    }
    if (s->first != nullptr)
        DumpStatements(out, s->first, indent + 1, depth + 1);
    if (s->second != nullptr && s->kind != StatementKind::For) {
        out << pad << "else\n";
        DumpStatements(out, s->second, indent + 1, depth + 1);
    }
}

// Siblings keep the same depth, so a long block does not use up the nesting limit. The count ends
// the walk after 100000 statements even if the chain loops.
void DumpStatements(std::ostream& out, const Statement* s, int indent, int depth) {
    // Statements of a block are chained; a single sub-statement stands alone.
    for (int n = 0; s != nullptr && n < 100000; s = s->next, ++n)
        DumpStatement(out, s, indent, depth);
}

void DumpVariables(std::ostream& out, const char* what, const Variable* v, const std::string& pad) {
    for (; v != nullptr; v = v->next) {
        out << pad << what << " " << (v->name != nullptr ? v->name : "?") << ": " << DumpType(v->type) << " "
            << StorageName(v->storage);
        if (v->initializer != nullptr)
            out << " = " << ConstantText(*v->initializer);
        out << "\n";
    }
}

}  // namespace

// There is no declared name to put between the two halves, so they are joined directly and
// trailing spaces dropped: "int " and "" give "int".
std::string DumpType(const TypeRecord* type) {
    if (type == nullptr)
        return "<null>";
    const TypeText text = TypeToText(type);
    std::string result = text.before + text.after;
    while (!result.empty() && result.back() == ' ')
        result.pop_back();
    return result;
}

std::string DumpUnit(const TranslationUnit& unit) {
    std::ostringstream out;
    const Scope* file = unit.fileScope;
    if (file == nullptr)
        return "";
    DumpVariables(out, "variable", file->variables, "");
    for (const Routine* r = file->routines; r != nullptr; r = r->next) {
        out << "routine " << (r->name != nullptr ? r->name : "?") << ": " << DumpType(r->type) << " "
            << StorageName(r->storage) << (r->defined ? " defined" : "") << (r->oldStyleDefinition ? " k&r" : "")
            << "\n";
        // Region 0, or an index past the table, means there is no body to write; the routine's own
        // line is already out.
        if (r->bodyRegion == 0 || r->bodyRegion >= unit.regionScopes.size())
            continue;
        const Scope* scope = unit.regionScopes[r->bodyRegion];
        DumpVariables(out, "parameter", scope->parameters, "  ");
        for (const Label* l = scope->labels; l != nullptr; l = l->next)
            out << "  label " << (l->name != nullptr ? l->name : "?") << "\n";
        if (scope->body != nullptr)
            DumpStatement(out, scope->body, 1, 0);
    }
    return out.str();
}

}  // namespace fe
