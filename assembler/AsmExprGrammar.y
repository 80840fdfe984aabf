/* The expression grammar of the assembler, shared by instruction operands, directives and #if.
   Five binary levels from the loosest: comparison, OR, AND, additive, multiplicative; all of
   them associate to the left. Unary operators bind tighter than any binary one: their operand
   is the next primary with its own unary operators. The actions
   append the elements to the expression in postfix order.

   The tokens come from AsmExprLexer, which knows where each stands (before or after an
   operand) and gives a token that ends the expression as END. */

%require "3.2"
%define api.pure full
%define api.prefix {AsmExpr}
%define api.token.prefix {TOK_}
%define api.value.type {quilla::AsmExprValue}
%define parse.error simple
%param {quilla::AsmExprLexer& lexer}

%code requires {
#include "assembler/AsmExprLexer.h"
}

%code {
/* Deep enough for the deepest nesting the lexer lets through, so the stack never grows. */
#define YYINITDEPTH 4096
#define YYMAXDEPTH 4096

static int AsmExprlex(ASMEXPRSTYPE* value, quilla::AsmExprLexer& lexer) { return lexer.Lex(*value); }
static void AsmExprerror(quilla::AsmExprLexer& lexer, const char*) { lexer.SyntaxError(); }
}

%token END "end of expression"
%token OTHER "unexpected token"
%token REPORTED "reported token"
%token CONST LABEL STRING
%token CMPOP OROP ANDOP ADDOP MULOP
%token UPLUS UMINUS UNOP
%token SEGFN SEGFN_OPEN SIZEOF
%token LPAR RPAR EQ LTGT

/* From the loosest binding to the tightest; one nonterminal keeps the parse to one reduction
   per operand and operator. */
%left CMPOP
%left OROP
%left ANDOP
%left ADDOP
%left MULOP
%precedence UPLUS UMINUS UNOP

%%

input
    : expr END { YYACCEPT; }
    ;

expr
    : expr CMPOP expr          { lexer.Push(quilla::E_OP, 0, nullptr, $2.op); }
    | expr OROP expr           { lexer.Push(quilla::E_OP, 0, nullptr, $2.op); }
    | expr ANDOP expr          { lexer.Push(quilla::E_OP, 0, nullptr, $2.op); }
    | expr ADDOP expr          { lexer.Push(quilla::E_OP, 0, nullptr, $2.op); }
    | expr MULOP expr          { lexer.Push(quilla::E_OP, 0, nullptr, $2.op); }
    | UMINUS expr              { lexer.Push(quilla::E_OP, 0, nullptr, 8, true); }
    | UPLUS expr               { lexer.Push(quilla::E_OP, 0, nullptr, 7, true); }
    | UNOP expr                { lexer.Push(quilla::E_OP, 0, nullptr, $1.op, true); }
    | SEGFN                    { lexer.Push(quilla::E_CONST, 0);
                                 lexer.Push($1.op == quilla::OP_SFB ? quilla::E_SFB : quilla::E_SFE, 0, nullptr, $1.op, false, $1.seg); }
    | SEGFN_OPEN RPAR          { lexer.Push(quilla::E_CONST, 0);
                                 lexer.Push($1.op == quilla::OP_SFB ? quilla::E_SFB : quilla::E_SFE, 0, nullptr, $1.op, false, $1.seg); }
    | SEGFN_OPEN expr RPAR     { lexer.Push($1.op == quilla::OP_SFB ? quilla::E_SFB : quilla::E_SFE, 0, nullptr, $1.op, false, $1.seg); }
    | SIZEOF                   { lexer.PushSizeof($1.seg); }
    | CONST                    { lexer.Push(quilla::E_CONST, $1.value); }
    | LABEL                    { lexer.Push(quilla::E_LABEL, 0, $1.label); }
    | LPAR expr RPAR
    | STRING EQ STRING         { lexer.Push(quilla::E_CONST, lexer.CompareStrings($1.value, $3.value, true)); }
    | STRING LTGT STRING       { lexer.Push(quilla::E_CONST, lexer.CompareStrings($1.value, $3.value, false)); }
    ;
