/* The grammar of the debugger's macro language, C expressions, type names and statement
   fragments: one start symbol, selected by the start token the caller puts before the text. */
%define api.pure full
/* The language has ambiguities the parser resolves as its grammar says (bison is told not to
   warn of them): "__smessage" items are assignment expressions, so an operator after one is
   shifted into the item (71 shift/reduce conflicts with the dangling "else", which belongs to
   the nearest "if"); and "(__typeof(x)::t)" is taken as a type name, the earlier production
   (2 reduce/reduce conflicts). */
%define parse.error verbose
%locations
%parse-param {DeParseState& state}
%lex-param {DeParseState& state}

%code requires {
#include <string>
#include <vector>

#include "debugger/kernel/expr/DeCOperators.h"
#include "debugger/kernel/expr/DeNameOps.h"
#include "debugger/kernel/macro/DeStatements.h"

struct DeParseState;
using DeNameList = std::vector<std::string>;
using DeExpressionList = std::vector<DeOperatorPtr>;
using DeStatementList = std::vector<DeCodeOpPtr>;
using DeMessageItems = std::vector<DeMessageOp::Item>;
}

%code provides {
int yylex(YYSTYPE* value, YYLTYPE* location, DeParseState& state);
void yyerror(YYLTYPE* location, DeParseState& state, const char* message);
}

%code {
#include "debugger/kernel/macro/DeParser.h"

// The parser's stack starts with room for 200 entries and may grow to 10000.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

namespace {

DePosition At(const DeParseState& state, const YYLTYPE& at) {
    return DePosition{state.source, static_cast<std::uint32_t>(at.first_line), static_cast<std::uint32_t>(at.first_column),
                      static_cast<std::uint32_t>(at.last_line), static_cast<std::uint32_t>(at.last_column)};
}

// Takes ownership of a node the parser holds by pointer and records its position.
template <class T>
T* Placed(T* node, const DeParseState& state, const YYLTYPE& at) {
    node->SetPosition(At(state, at));
    return node;
}

DeOperatorPtr Own(DeOperator* node) { return DeOperatorPtr(node); }
std::unique_ptr<DeTypeOp> OwnType(DeTypeOp* node) { return std::unique_ptr<DeTypeOp>(node); }
DeCodeOpPtr OwnCode(DeCodeOp* node) { return DeCodeOpPtr(node); }

std::string Take(std::string* text) {
    std::string value = std::move(*text);
    delete text;
    return value;
}

DeOperator* Binary(DeBinaryOp* node, const DeParseState& state, const YYLTYPE& at) { return Placed(node, state, at); }

DeTypeOp* Attributed(DeTypeOp* type, int attribute) {
    type->SetMemoryAttribute(static_cast<std::uint16_t>(attribute));
    return type;
}

DeTypeOp* PointerTo(DeTypeOp* type, const DeParseState& state, const YYLTYPE& at) {
    return Placed(new DePointerTypeOp(OwnType(type)), state, at);
}

}  // namespace
}

%union {
    std::string* text;
    int code;
    DeOperator* node;
    DeTypeOp* type;
    DeCodeOp* statement;
    DeNameList* names;
    DeExpressionList* expressions;
    DeStatementList* statements;
    DeMessageItems* items;
    DeMessageOp::Item* item;
}

%token END 0 "$end"
%token PARSE_EXPR PARSE_FILE PARSE_STMT PARSE_TYPE
%token <text> IDENTIFIER TYPE_NAME STRING_LITERAL ASMLABEL ASMSYMBOL
%token <text> FLOATCONSTANT INTCONSTANT BINCONSTANT OCTCONSTANT HEXCONSTANT
%token <code> CHARCONSTANT
%token SIZEOF PTR_OP INC_OP DEC_OP LEFT_OP RIGHT_OP LE_OP GE_OP EQ_OP NE_OP AND_OP OR_OP
%token MUL_ASSIGN DIV_ASSIGN MOD_ASSIGN ADD_ASSIGN SUB_ASSIGN
%token LEFT_ASSIGN RIGHT_ASSIGN AND_ASSIGN XOR_ASSIGN OR_ASSIGN
%token BACKSLASH CHAR SHORT INT LONG SIGNED UNSIGNED FLOAT DOUBLE
%token FIXED1 FIXED2 FIXED3 FIXED4 FIXED5 FIXED6
%token VOID STRUCT UNION ENUM COLON2
%token <code> MEMATTR
%token IF ELSE WHILE DO FOR SWITCH RETURN
%token MESSAGE FMESSAGE SMESSAGE TYPEOF VAR
%token '(' ')' '[' ']' '.' ',' '&' '*' '+' '-' '~' '!' '/' '%' '<' '>' '^' '|' '?' ':' '=' ';' '{' '}'

%type <node> primary_expression postfix_expression unary_expression cast_expression
%type <node> multiplicative_expression additive_expression shift_expression relational_expression
%type <node> equality_expression and_expression exclusive_or_expression inclusive_or_expression
%type <node> logical_and_expression logical_or_expression conditional_expression assignment_expression expression
%type <code> assignment_operator
%type <expressions> argument_expression_list
%type <type> type_name type_specifier
%type <text> moduled_type_name qualified_type_name types_or_identifiers type_or_identifier qualified_name moduled_name
%type <names> type_or_identifier_list macro_param_list identifier_list
%type <statement> translation_unit definition macro_definition var_definition statement expression_statement
%type <statement> compound_statement selection_statement iteration_statement return_statement message_statement
%type <statement> auto_statement switch_stmt_fragment for_start_fragment for_end_fragment if_stmt_fragment
%type <statements> definition_list statement_list
%type <items> msg_expr_list
%type <item> msg_expr

%destructor { delete $$; } <text> <node> <type> <statement> <names> <expressions> <statements> <items> <item>

%start start_symbol

%%

start_symbol
    : PARSE_EXPR expression { state.expression = Own($2); }
    | PARSE_FILE translation_unit { state.statement = OwnCode($2); }
    | PARSE_STMT auto_statement { state.statement = OwnCode($2); }
    | PARSE_TYPE type_name { state.type = OwnType($2); }
    ;

type_name
    : type_specifier
    | moduled_type_name { $$ = Placed(new DeTypedefOp(Take($1)), state, @1); }
    | moduled_type_name pointer { $$ = PointerTo(Placed(new DeTypedefOp(Take($1)), state, @1), state, @1); }
    | moduled_type_name MEMATTR { $$ = Attributed(Placed(new DeTypedefOp(Take($1)), state, @1), $2); }
    | moduled_type_name MEMATTR pointer
        { $$ = PointerTo(Attributed(Placed(new DeTypedefOp(Take($1)), state, @1), $2), state, @1); }
    | type_specifier pointer { $$ = PointerTo($1, state, @1); }
    | type_specifier MEMATTR { $$ = Attributed($1, $2); }
    | type_specifier MEMATTR pointer { $$ = PointerTo(Attributed($1, $2), state, @1); }
    | MEMATTR moduled_type_name { $$ = Attributed(Placed(new DeTypedefOp(Take($2)), state, @2), $1); }
    | MEMATTR moduled_type_name pointer
        { $$ = PointerTo(Attributed(Placed(new DeTypedefOp(Take($2)), state, @2), $1), state, @2); }
    | MEMATTR type_specifier { $$ = Attributed($2, $1); }
    | MEMATTR type_specifier pointer { $$ = PointerTo(Attributed($2, $1), state, @2); }
    | type_name pointer { $$ = PointerTo($1, state, @1); }
    | TYPEOF '(' expression ')' { $$ = Placed(new DeTypeofOp(Own($3), {}), state, @3); }
    | TYPEOF '(' expression ')' COLON2 type_or_identifier_list
        { $$ = Placed(new DeTypeofOp(Own($3), std::move(*$6)), state, @3); delete $6; }
    ;

type_or_identifier_list
    : type_or_identifier { $$ = new DeNameList{Take($1)}; }
    | type_or_identifier_list COLON2 type_or_identifier { $$ = $1; $$->push_back(Take($3)); }
    ;

moduled_type_name
    : qualified_type_name
    | BACKSLASH qualified_type_name { $$ = new std::string("\\" + Take($2)); }
    | IDENTIFIER BACKSLASH qualified_type_name { $$ = new std::string(Take($1) + "\\" + Take($3)); }
    ;

qualified_type_name
    : TYPE_NAME
    | COLON2 TYPE_NAME { $$ = new std::string("::" + Take($2)); }
    | types_or_identifiers COLON2 TYPE_NAME { $$ = new std::string(Take($1) + "::" + Take($3)); }
    ;

types_or_identifiers
    : type_or_identifier
    | COLON2 type_or_identifier { $$ = new std::string("::" + Take($2)); }
    | types_or_identifiers COLON2 type_or_identifier { $$ = new std::string(Take($1) + "::" + Take($3)); }
    ;

type_or_identifier
    : TYPE_NAME
    | IDENTIFIER
    ;

qualified_name
    : IDENTIFIER
    | COLON2 IDENTIFIER { $$ = new std::string("::" + Take($2)); }
    | types_or_identifiers COLON2 IDENTIFIER { $$ = new std::string(Take($1) + "::" + Take($3)); }
    ;

moduled_name
    : qualified_name
    | BACKSLASH qualified_name { $$ = new std::string("\\" + Take($2)); }
    | IDENTIFIER BACKSLASH qualified_name { $$ = new std::string(Take($1) + "\\" + Take($3)); }
    ;

primary_expression
    : moduled_name { $$ = Placed(new DeIdentifierOp(Take($1)), state, @1); }
    | TYPEOF '(' expression ')' COLON2 type_or_identifier_list
        { $$ = Placed(new DeTypeoffedIdentifierOp(Own($3), std::move(*$6)), state, @3); delete $6; }
    | INTCONSTANT { $$ = Placed(new DeIntegerOp(Take($1), true), state, @1); }
    | BINCONSTANT { $$ = Placed(new DeIntegerOp(Take($1), false), state, @1); }
    | OCTCONSTANT { $$ = Placed(new DeIntegerOp(Take($1), false), state, @1); }
    | HEXCONSTANT { $$ = Placed(new DeIntegerOp(Take($1), false), state, @1); }
    | CHARCONSTANT { $$ = Placed(DeIntegerOp::FromNumber($1).release(), state, @1); }
    | FLOATCONSTANT { $$ = Placed(new DeFloatOp(Take($1)), state, @1); }
    | STRING_LITERAL { $$ = Placed(new DeStringOp(Take($1)), state, @1); }
    | ASMSYMBOL { $$ = Placed(new DeAsmOp(Take($1), false), state, @1); }
    | ASMLABEL { $$ = Placed(new DeAsmOp(Take($1), true), state, @1); }
    | '(' expression ')' { $$ = $2; }
    ;

postfix_expression
    : primary_expression
    | postfix_expression '[' expression ']' { $$ = Binary(new DeSubscriptOp(Own($1), Own($3)), state, @2); }
    | postfix_expression '(' ')' { $$ = Placed(new DeCallOp(Own($1), {}), state, @2); }
    | postfix_expression '(' argument_expression_list ')'
        { $$ = Placed(new DeCallOp(Own($1), std::move(*$3)), state, @2); delete $3; }
    | postfix_expression '.' IDENTIFIER { $$ = Placed(new DeDotOp(Own($1), Take($3)), state, @2); }
    | postfix_expression PTR_OP IDENTIFIER { $$ = Placed(new DeArrowOp(Own($1), Take($3)), state, @2); }
    | postfix_expression INC_OP { $$ = Placed(new DePostIncOp(0, Own($1)), state, @2); }
    | postfix_expression DEC_OP { $$ = Placed(new DePostIncOp(1, Own($1)), state, @2); }
    ;

argument_expression_list
    : assignment_expression { $$ = new DeExpressionList; $$->push_back(Own($1)); }
    | argument_expression_list ',' assignment_expression { $$ = $1; $$->push_back(Own($3)); }
    ;

unary_expression
    : postfix_expression
    | INC_OP unary_expression { $$ = Placed(new DePreIncOp(0, Own($2)), state, @1); }
    | DEC_OP unary_expression { $$ = Placed(new DePreIncOp(1, Own($2)), state, @1); }
    | '&' cast_expression { $$ = Placed(new DeAdrOfOp(Own($2)), state, @1); }
    | '*' cast_expression { $$ = Placed(new DeDerefOp(Own($2)), state, @1); }
    | '+' cast_expression { $$ = Placed(new DePlusOp(Own($2)), state, @1); }
    | '-' cast_expression { $$ = Placed(new DeNegateOp(0, Own($2)), state, @1); }
    | '~' cast_expression { $$ = Placed(new DeNegateOp(1, Own($2)), state, @1); }
    | '!' cast_expression { $$ = Placed(new DeNotOp(Own($2)), state, @1); }
    | SIZEOF unary_expression { $$ = Placed(new DeSizeOfOp(Own($2)), state, @1); }
    | SIZEOF '(' type_name ')' { $$ = Placed(new DeTypeSizeOp(OwnType($3)), state, @1); }
    | SMESSAGE msg_expr_list { $$ = Placed(new DeMessageOp(std::move(*$2), nullptr), state, @1); delete $2; }
    ;

cast_expression
    : unary_expression
    | '(' type_name ')' unary_expression { $$ = Placed(new DeCastOp(OwnType($2), Own($4)), state, @3); }
    ;

multiplicative_expression
    : cast_expression
    | multiplicative_expression '*' cast_expression { $$ = Binary(new DeArithOp(2, Own($1), Own($3)), state, @2); }
    | multiplicative_expression '/' cast_expression { $$ = Binary(new DeArithOp(3, Own($1), Own($3)), state, @2); }
    | multiplicative_expression '%' cast_expression { $$ = Binary(new DeArithOp(4, Own($1), Own($3)), state, @2); }
    ;

additive_expression
    : multiplicative_expression
    | additive_expression '+' multiplicative_expression { $$ = Binary(new DeAddOp(Own($1), Own($3)), state, @2); }
    | additive_expression '-' multiplicative_expression { $$ = Binary(new DeSubOp(Own($1), Own($3)), state, @2); }
    ;

shift_expression
    : additive_expression
    | shift_expression LEFT_OP additive_expression { $$ = Binary(new DeShiftOp(5, Own($1), Own($3)), state, @2); }
    | shift_expression RIGHT_OP additive_expression { $$ = Binary(new DeShiftOp(6, Own($1), Own($3)), state, @2); }
    ;

relational_expression
    : shift_expression
    | relational_expression '<' shift_expression { $$ = Binary(new DeCompareOp(13, Own($1), Own($3)), state, @2); }
    | relational_expression '>' shift_expression { $$ = Binary(new DeCompareOp(15, Own($1), Own($3)), state, @2); }
    | relational_expression LE_OP shift_expression { $$ = Binary(new DeCompareOp(14, Own($1), Own($3)), state, @2); }
    | relational_expression GE_OP shift_expression { $$ = Binary(new DeCompareOp(16, Own($1), Own($3)), state, @2); }
    ;

equality_expression
    : relational_expression
    | equality_expression EQ_OP relational_expression { $$ = Binary(new DeCompareOp(11, Own($1), Own($3)), state, @2); }
    | equality_expression NE_OP relational_expression { $$ = Binary(new DeCompareOp(12, Own($1), Own($3)), state, @2); }
    ;

and_expression
    : equality_expression
    | and_expression '&' equality_expression { $$ = Binary(new DeBitOp(7, Own($1), Own($3)), state, @2); }
    ;

exclusive_or_expression
    : and_expression
    | exclusive_or_expression '^' and_expression { $$ = Binary(new DeBitOp(9, Own($1), Own($3)), state, @2); }
    ;

inclusive_or_expression
    : exclusive_or_expression
    | inclusive_or_expression '|' exclusive_or_expression { $$ = Binary(new DeBitOp(8, Own($1), Own($3)), state, @2); }
    ;

logical_and_expression
    : inclusive_or_expression
    | logical_and_expression AND_OP inclusive_or_expression
        { $$ = Binary(new DeLogAndOp(Own($1), Own($3)), state, @2); }
    ;

logical_or_expression
    : logical_and_expression
    | logical_or_expression OR_OP logical_and_expression { $$ = Binary(new DeLogOrOp(Own($1), Own($3)), state, @2); }
    ;

conditional_expression
    : logical_or_expression
    | logical_or_expression '?' expression ':' conditional_expression
        { $$ = Placed(new DeCondOp(Own($1), Own($3), Own($5)), state, @2); }
    ;

assignment_expression
    : conditional_expression
    | unary_expression assignment_operator assignment_expression
        { $$ = Binary(new DeAssignOp($2, Own($1), Own($3)), state, @2); }
    ;

assignment_operator
    : '=' { $$ = 10; }
    | MUL_ASSIGN { $$ = 2; }
    | DIV_ASSIGN { $$ = 3; }
    | MOD_ASSIGN { $$ = 4; }
    | ADD_ASSIGN { $$ = 0; }
    | SUB_ASSIGN { $$ = 1; }
    | LEFT_ASSIGN { $$ = 5; }
    | RIGHT_ASSIGN { $$ = 6; }
    | AND_ASSIGN { $$ = 7; }
    | XOR_ASSIGN { $$ = 9; }
    | OR_ASSIGN { $$ = 8; }
    ;

expression
    : assignment_expression
    | expression ',' assignment_expression { $$ = Binary(new DeCommaOp(Own($1), Own($3)), state, @2); }
    ;

type_specifier
    : VOID { $$ = Placed(new DeVoidTypeOp, state, @1); }
    | CHAR { $$ = Placed(new DeBasicTypeOp(1), state, @1); }
    | SIGNED CHAR { $$ = Placed(new DeBasicTypeOp(2), state, @1); }
    | UNSIGNED CHAR { $$ = Placed(new DeBasicTypeOp(3), state, @1); }
    | SHORT { $$ = Placed(new DeBasicTypeOp(4), state, @1); }
    | SIGNED SHORT { $$ = Placed(new DeBasicTypeOp(4), state, @1); }
    | UNSIGNED SHORT { $$ = Placed(new DeBasicTypeOp(5), state, @1); }
    | INT { $$ = Placed(new DeBasicTypeOp(6), state, @1); }
    | SIGNED INT { $$ = Placed(new DeBasicTypeOp(6), state, @1); }
    | UNSIGNED INT { $$ = Placed(new DeBasicTypeOp(7), state, @1); }
    | LONG { $$ = Placed(new DeBasicTypeOp(8), state, @1); }
    | SIGNED LONG { $$ = Placed(new DeBasicTypeOp(8), state, @1); }
    | UNSIGNED LONG { $$ = Placed(new DeBasicTypeOp(9), state, @1); }
    | FLOAT { $$ = Placed(new DeBasicTypeOp(12), state, @1); }
    | LONG FLOAT { $$ = Placed(new DeBasicTypeOp(13), state, @1); }
    | DOUBLE { $$ = Placed(new DeBasicTypeOp(13), state, @1); }
    | SIGNED { $$ = Placed(new DeBasicTypeOp(6), state, @1); }
    | UNSIGNED { $$ = Placed(new DeBasicTypeOp(7), state, @1); }
    | FIXED1 { $$ = Placed(new DeBasicTypeOp(17), state, @1); }
    | FIXED2 { $$ = Placed(new DeBasicTypeOp(18), state, @1); }
    | FIXED3 { $$ = Placed(new DeBasicTypeOp(19), state, @1); }
    | FIXED4 { $$ = Placed(new DeBasicTypeOp(20), state, @1); }
    | FIXED5 { $$ = Placed(new DeBasicTypeOp(21), state, @1); }
    | FIXED6 { $$ = Placed(new DeBasicTypeOp(22), state, @1); }
    | struct_or_union IDENTIFIER { $$ = Placed(new DeStructTypeOp(Take($2)), state, @2); }
    | struct_or_union TYPE_NAME { $$ = Placed(new DeStructTypeOp(Take($2)), state, @2); }
    | ENUM IDENTIFIER { $$ = Placed(new DeEnumTypeOp(Take($2)), state, @2); }
    ;

struct_or_union
    : STRUCT
    | UNION
    ;

pointer
    : '*'
    ;

translation_unit
    : %empty { $$ = new DeUnitOp({}); }
    | definition_list { $$ = new DeUnitOp(std::move(*$1)); delete $1; }
    ;

definition_list
    : definition { $$ = new DeStatementList{OwnCode($1)}; }
    | definition_list definition { $$ = $1; $$->push_back(OwnCode($2)); }
    ;

definition
    : macro_definition
    | var_definition
    ;

macro_definition
    : IDENTIFIER macro_param_list compound_statement
        { $$ = Placed(new DeMacroOp(Take($1), std::move(*$2), OwnCode($3)), state, @1); delete $2; }
    ;

macro_param_list
    : '(' ')' { $$ = new DeNameList; }
    | '(' identifier_list ')' { $$ = $2; }
    ;

identifier_list
    : IDENTIFIER { $$ = new DeNameList{Take($1)}; }
    | identifier_list ',' IDENTIFIER { $$ = $1; $$->push_back(Take($3)); }
    ;

var_definition
    : VAR identifier_list ';' { $$ = Placed(new DeVarOp(std::move(*$2)), state, @1); delete $2; }
    ;

statement
    : expression_statement
    | compound_statement
    | selection_statement
    | var_definition
    | iteration_statement
    | return_statement
    | message_statement
    ;

expression_statement
    : ';' { $$ = Placed(new DeExprStmtOp, state, @1); }
    | expression ';' { $$ = Placed(new DeExprStmtOp(Own($1)), state, @1); }
    ;

compound_statement
    : '{' '}' { $$ = Placed(new DeExprStmtOp, state, @1); }
    | '{' statement_list '}' { $$ = Placed(new DeBlockOp(std::move(*$2)), state, @2); delete $2; }
    ;

statement_list
    : statement { $$ = new DeStatementList{OwnCode($1)}; }
    | statement_list statement { $$ = $1; $$->push_back(OwnCode($2)); }
    ;

selection_statement
    : IF '(' expression ')' statement { $$ = Placed(new DeIfThenElseOp(Own($3), OwnCode($5), nullptr), state, @1); }
    | IF '(' expression ')' statement ELSE statement
        { $$ = Placed(new DeIfThenElseOp(Own($3), OwnCode($5), OwnCode($7)), state, @1); }
    ;

iteration_statement
    : WHILE '(' expression ')' statement { $$ = Placed(new DeWhileOp(Own($3), OwnCode($5)), state, @1); }
    | DO statement WHILE '(' expression ')' ';' { $$ = Placed(new DeDoOp(Own($5), OwnCode($2)), state, @1); }
    | FOR '(' expression ';' expression ';' expression ')' statement
        { $$ = Placed(new DeForOp(Own($3), Own($5), Own($7), OwnCode($9)), state, @1); }
    ;

return_statement
    : RETURN ';' { $$ = Placed(new DeReturnOp, state, @1); }
    | RETURN expression ';' { $$ = Placed(new DeReturnOp(Own($2)), state, @1); }
    ;

message_statement
    : MESSAGE msg_expr_list ';' { $$ = Placed(new DeMessageOp(std::move(*$2), nullptr), state, @1); delete $2; }
    | FMESSAGE assignment_expression ',' msg_expr_list ';'
        { $$ = Placed(new DeMessageOp(std::move(*$4), Own($2)), state, @1); delete $4; }
    ;

msg_expr_list
    : msg_expr { $$ = new DeMessageItems; $$->push_back(std::move(*$1)); delete $1; }
    | msg_expr_list ',' msg_expr { $$ = $1; $$->push_back(std::move(*$3)); delete $3; }
    ;

msg_expr
    : assignment_expression { $$ = new DeMessageOp::Item{Own($1), "_"}; }
    | assignment_expression ':' '%' IDENTIFIER { $$ = new DeMessageOp::Item{Own($1), Take($4)}; }
    ;

auto_statement
    : expression_statement
    | return_statement
    | switch_stmt_fragment
    | for_start_fragment
    | for_end_fragment
    | if_stmt_fragment
    ;

switch_stmt_fragment
    : SWITCH '(' expression ')' { $$ = Placed(new DeExprStmtOp(Own($3)), state, @1); }
    ;

for_start_fragment
    : FOR '(' expression ';' { $$ = Placed(new DeExprStmtOp(Own($3)), state, @1); }
    ;

for_end_fragment
    : expression ')' { $$ = Placed(new DeExprStmtOp(Own($1)), state, @1); }
    ;

if_stmt_fragment
    : IF '(' expression ')' { $$ = Placed(new DeExprStmtOp(Own($3)), state, @1); }
    ;

%%
