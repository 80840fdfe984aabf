// The texts of the system's operator expressions and segment operators, as messages and
// listings show constant expressions.

#include <string>

#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/parser/frontend/FeFrontEndState.h"

namespace fe {

namespace {

// Rebuilds source-like text from constant expression trees, with parentheses just where the
// grouping needs them. FormExpression walks the tree recursively, takes each operator's text, form
// and precedence from one table through ExprOperatorName, and hands constants to ConstantText.
// Smaller precedence numbers bind tighter, and each call is told the loosest level its place
// accepts. Text is appended to the caller's string, so a failed check leaves there what was
// written before it.
struct OperatorText {
    std::uint8_t op;
    const char* text;
    OperatorForm form;
    int precedence;
};

// The front end's operator numbers with their texts; two numbers of one text are the same
// operator on integers and on pointers or floats.
constexpr OperatorText kOperators[] = {
    {1, "-", OperatorForm::Prefix, 0},     {2, "-", OperatorForm::Prefix, 0},
    {4, "!", OperatorForm::Prefix, 0},     {13, "~", OperatorForm::Prefix, 0},
    {5, "", OperatorForm::Cast, 1},        {6, "", OperatorForm::Cast, 1},
    {7, "", OperatorForm::Cast, 1},        {8, "", OperatorForm::Cast, 1},
    {9, "", OperatorForm::Cast, 1},        {12, "", OperatorForm::Cast, 1},
    {30, "*", OperatorForm::Binary, 2},    {41, "*", OperatorForm::Binary, 2},
    {31, "/", OperatorForm::Binary, 2},    {42, "/", OperatorForm::Binary, 2},
    {66, "%", OperatorForm::Binary, 2},    {28, "+", OperatorForm::Binary, 3},
    {39, "+", OperatorForm::Binary, 3},    {29, "-", OperatorForm::Binary, 3},
    {40, "-", OperatorForm::Binary, 3},    {106, "<<", OperatorForm::Binary, 4},
    {107, ">>", OperatorForm::Binary, 4},  {34, ">", OperatorForm::Binary, 5},
    {45, ">", OperatorForm::Binary, 5},    {35, "<", OperatorForm::Binary, 5},
    {46, "<", OperatorForm::Binary, 5},    {36, ">=", OperatorForm::Binary, 5},
    {47, ">=", OperatorForm::Binary, 5},   {37, "<=", OperatorForm::Binary, 5},
    {48, "<=", OperatorForm::Binary, 5},   {32, "==", OperatorForm::Binary, 6},
    {43, "==", OperatorForm::Binary, 6},   {33, "!=", OperatorForm::Binary, 6},
    {44, "!=", OperatorForm::Binary, 6},   {108, "&", OperatorForm::Binary, 7},
    {110, "^", OperatorForm::Binary, 8},   {109, "|", OperatorForm::Binary, 9},
    {115, "&&", OperatorForm::Binary, 10}, {116, "||", OperatorForm::Binary, 11},
    {117, "", OperatorForm::Conditional, 12},
};

int OperandCount(const Expression& expression) {
    int count = 0;
    // Counting stops at 4, which just means too many, since no form takes more than three
    // operands. This also ends the loop on a list that runs in a circle.
    for (const Expression* e = expression.operands; e != nullptr && count < 4; e = e->next)
        ++count;
    return count;
}

void TypeAsCast(const TypeRecord* type, std::string& text) {
    const TypeText parts = TypeToText(type);
    // The two halves are joined directly because a cast has no declared name to stand between
    // them.
    text += "(" + parts.before + parts.after + ")";
}

}  // namespace

const char* SegmentOperatorString(int kind) {
    static const char* const kTexts[] = {"__segment_begin", "__segment_end", "__segment_size"};
    if (kind < 0 || kind > 2) {
        // A bad kind yields an empty string and not null, so the result can still be appended.
        ReportInternalCheck("norvik_segment_operator_string: bad kind");
        return "";
    }
    return kTexts[kind];
}

bool ExprOperatorName(std::uint8_t op, const char*& text, OperatorForm& form, int& precedence) {
    // The three outputs are set together on a match and stay untouched on failure, so a caller
    // must test the result before using them.
    for (const OperatorText& entry : kOperators) {
        if (entry.op == op) {
            text = entry.text;
            form = entry.form;
            precedence = entry.precedence;
            return true;
        }
    }
    ReportInternalCheck("norvik_expr_operator_name: bad operator");
    return false;
}

void FormExpression(const Expression& expression, int precedence, std::string& text) {
    if (expression.kind == ExpressionKind::Constant) {
        const Constant* constant = expression.constant;
        if (constant == nullptr) {
            ReportInternalCheck("norvik_form_expression: bad kind");
            return;
        }
        // A cast kept as a constant of its own: its type, then the constant cast.
        if (constant->kind == ConstantKind::Kind11 && constant->subKind == 4 && constant->operand != nullptr &&
            constant->operand->kind == ConstantKind::Kind11 && constant->operand->subKind == 1 &&
            constant->operand->operand != nullptr) {
            // Two wrapping constants are stepped over to reach the one being cast. The type comes
            // from the expression itself, not from either wrapper.
            TypeAsCast(expression.type, text);
            text += ConstantText(*constant->operand->operand);
            return;
        }
        text += ConstantText(*constant);
        return;
    }
    if (expression.kind != ExpressionKind::Operation) {
        ReportInternalCheck("norvik_form_expression: bad kind");
        return;
    }
    const char* name = nullptr;
    OperatorForm form = OperatorForm::Prefix;
    int own = 0;
    // ExprOperatorName has already reported the unknown number, so nothing more is said here.
    if (!ExprOperatorName(expression.op, name, form, own))
        return;
    const int count = OperandCount(expression);
    const Expression* first = expression.operands;
    // In (a + b) * c the product passes 2 to its left operand; the sum's own level is 3, so it
    // gets parentheses. In a + b * c the sum passes 2 and the product has 2, so none are written.
    const bool parenthesized = precedence < own;
    if (parenthesized)
        text += "(";
    switch (form) {
    case OperatorForm::Prefix:
        if (count != 1)
            return ReportInternalCheck("norvik_form_expression: unary operator must have exactly one operand");
        text += name;
        // Passing level 0 puts every cast, binary or conditional operand in parentheses, as in -(a
        // + b).
        FormExpression(*first, own, text);
        break;
    case OperatorForm::Cast:
        if (count != 1)
            return ReportInternalCheck("norvik_form_expression: cast operator must have exactly one operand");
        TypeAsCast(expression.type, text);
        FormExpression(*first, own, text);
        break;
    case OperatorForm::Binary:
        if (count != 2)
            return ReportInternalCheck("norvik_form_expression: binary operator must have exactly two operands");
        FormExpression(*first, own, text);
        text += std::string(" ") + name + " ";
        // One level tighter on the right keeps left-to-right grouping visible: a - (b - c) passes
        // 2 against 3 and keeps its parentheses, while (a - b) - c prints as a - b - c.
        FormExpression(*first->next, own - 1, text);
        break;
    case OperatorForm::Conditional:
        if (count != 3)
            return ReportInternalCheck("norvik_form_expression: conditional operator must have exactly three operands");
        // Level 11 lets || stand bare but puts a conditional used as the condition in parentheses.
        FormExpression(*first, 11, text);
        text += " ? ";
        // 13 is looser than every table entry, so the middle operand never gets parentheses; the ?
        // and : already enclose it.
        FormExpression(*first->next, 13, text);
        text += " : ";
        // Level 12 leaves a chain such as a ? b : c ? d : e bare, since it groups to the right
        // anyway.
        FormExpression(*first->next->next, 12, text);
        break;
    }
    if (parenthesized)
        text += ")";
}

const TypeRecord* MaybeStripTypeRefs(const TypeRecord* type) {
    // The limit ends a chain of references that runs in a circle; it then yields the error type,
    // as a null link does.
    for (int n = 0; n < 4096; ++n) {
        if (type == nullptr) {
            ReportInternalCheck("norvik_maybe_strip_typerefs: NULL referenced type");
            return ErrorType();
        }
        // A reference with a typedef name stops the walk, so the name is still there for the
        // caller to show.
        if (type->kind != TypeKind::TypeRef || type->typedefName != nullptr)
            return type;
        type = type->referenced;
    }
    return ErrorType();
}

}  // namespace fe
