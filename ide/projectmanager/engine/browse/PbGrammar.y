/* The source browser's declaration grammar: a subset of C and Embedded C++ chosen for
   browsing. Names, types and declarators build the declaration model; declarations and
   scopes hand it to the recorders, which file browse entities. Function bodies and brace
   initializers are read as balanced runs of tokens. Generalized LR: the few places where
   one token of lookahead cannot decide are followed in all branches; two surviving
   derivations end the parse as ambiguous. */
%glr-parser
/* Pure: no global state; bison's GLR skeleton knows no "full" and is always fully pure. */
%define api.pure
%define api.prefix {pbgram}
%define api.token.prefix {PBT_}
%define api.value.type {union PbSemanticValue}
%define api.location.type {PbLocationRecord}
%locations
%param {PbBrowseRun* run}
/* The places the parser follows in all branches, and no more (a grammar change that adds one
   fails the build): at the start of a declaration or member, an empty storage or an empty
   function specifier before a name (13 contexts); after virtual, explicit or inline, the
   specifier as storage or as function specifier; after a template head, class or struct as a
   class template or as the elaborated return type of a function template (2); after a class
   key and name, ":" as a base list or a bit-field width; after a function head, error as a
   broken definition or declaration; in template arguments, ">" as their end or a comparison. */
%expect 5
%expect-rr 14

%code requires {
#include "ide/projectmanager/engine/browse/PbLocation.h"
#include "ide/projectmanager/engine/browse/PbModel.h"

class PbBrowseRun;
class PbCompositeInfo;

union PbSemanticValue {
    const char* text;
    unsigned word;
    PbTokenList* tokens;
    PbName* name;
    PbNestedName* nested;
    PbType* type;
    PbDecl* decl;
    PbTypeId* typeId;
    PbParamList* params;
    PbDeclList* decls;
    PbParam* param;
    PbCompositeInfo* entity;
};

// The parse routine of one translation unit, over the browse run's scanner.
int PbParse(PbBrowseRun* run);
// Whether a token is a terminal of any_token: what a function body holds besides braces.
bool PbIsAnyToken(int kind);
}

%code {
#include <cstdlib>

#include "ide/projectmanager/engine/browse/PbBrowseRun.h"
#include "ide/projectmanager/engine/browse/PbInfo.h"
#include "ide/projectmanager/engine/browse/PbParserMemory.h"
#include "ide/projectmanager/engine/browse/PbRecorders.h"

// The parser's stack is one fixed array of 200 items; it never grows.
#define YYINITDEPTH 200
#define YYMAXDEPTH 200
// Its storage is the run's, so that an exception leaving an action or the scanner frees it
// too. The skeleton's stack functions know no run: the parse routine names it for its thread.
#define YYMALLOC(size) PbParserMemory::Current().Allocate(size)
#define YYREALLOC(block, size) PbParserMemory::Current().Reallocate((block), (size))
#define YYFREE(block) PbParserMemory::Current().Free(block)

#define YYLLOC_DEFAULT(Current, Rhs, N)                                   \
    do {                                                                  \
        if (N) {                                                          \
            (Current).first_line = YYRHSLOC(Rhs, 1).first_line;           \
            (Current).first_column = YYRHSLOC(Rhs, 1).first_column;       \
            (Current).last_line = YYRHSLOC(Rhs, N).last_line;             \
            (Current).last_column = YYRHSLOC(Rhs, N).last_column;         \
            (Current).file = YYRHSLOC(Rhs, 1).file;                       \
        } else {                                                          \
            (Current).first_line = (Current).last_line = YYRHSLOC(Rhs, 0).last_line;       \
            (Current).first_column = (Current).last_column = YYRHSLOC(Rhs, 0).last_column; \
            (Current).file = YYRHSLOC(Rhs, 0).file;                       \
        }                                                                 \
        (Current).leading = -1;                                           \
    } while (0)

namespace {

// The scanner learns with each request whether the parser stands alone and without an error in
// the state right after an include file's end, where what follows parses the same whatever came
// before; it is then handed that state's location record (the run may reuse what an earlier
// parse of the same tokens filed, and then moves the state on to the end of those tokens). It
// also learns whether the parser, alone and without an error, is inside a function body, where
// every token up to the body's closing brace is shifted without an action (the run may then
// pass them over). The names are those of bison's GLR skeleton, which the build generates this
// parser with.
#define pbgramlex(value, location, run) \
    (run)->Lex((value), (location), AfterIncludeEnd(yystackp), InBalancedTokens(yystackp))
#define InBalancedTokens(stack)                                                                   \
    ((stack)->yysplitPoint == YY_NULLPTR && (stack)->yyerrState == 0 && (stack)->yytops.yysize == 1 \
     && yy_accessing_symbol((stack)->yytops.yystates[0]->yylrState) == YYSYMBOL_balanced_tokens)
#define AfterIncludeEnd(stack)                                                                    \
    ((stack)->yysplitPoint == YY_NULLPTR && (stack)->yyerrState == 0 && (stack)->yytops.yysize == 1 \
             && yy_accessing_symbol((stack)->yytops.yystates[0]->yylrState) == YYSYMBOL_INCLUDE_END   \
         ? &(stack)->yytops.yystates[0]->yyloc                                                     \
         : nullptr)

void pbgramerror(PbLocationRecord*, PbBrowseRun* run, const char* message) { run->Diagnostic(message); }

GeArena& Arena(PbBrowseRun* run) { return run->Arena(); }

PbTokenList* NewTokens(PbBrowseRun* run) { return new (Arena(run)) PbTokenList(Arena(run)); }

PbTokenList* OneToken(PbBrowseRun* run, const char* text, const PbLocationRecord& location)
{
    PbTokenList* tokens = NewTokens(run);
    tokens->push_back(PbToken{text, location});
    return tokens;
}

PbParamList* NewParams(PbBrowseRun* run) { return new (Arena(run)) PbParamList(Arena(run)); }

PbParamList* OneParam(PbBrowseRun* run, PbParam* parameter)
{
    PbParamList* list = NewParams(run);
    list->push_back(parameter);
    return list;
}

PbDeclList* NewDecls(PbBrowseRun* run) { return new (Arena(run)) PbDeclList(Arena(run)); }

PbNestedName* Nested(PbBrowseRun* run, PbName* name) { return new (Arena(run)) PbNestedName(name, Arena(run)); }

// The name of a class, union or enumeration written without one.
PbNestedName* Unnamed(PbBrowseRun* run, const PbLocationRecord& location)
{
    return Nested(run, new (Arena(run)) PbName(OneToken(run, "<unnamed>", location)));
}

PbDecl* NewDeclId(PbBrowseRun* run, PbNestedName* name) { return new (Arena(run)) PbDeclId(name, run->EmptyName()); }

PbParam* Ellipsis(PbBrowseRun* run) { return new (Arena(run)) PbNonTypeParam("..."); }

PbTypeId* QualifiedTypeId(PbBrowseRun* run, unsigned before, PbType* type, unsigned after, PbDecl* declarator)
{
    type->SetQualifiers(before | after);
    return new (Arena(run)) PbTypeId(type, declarator);
}

// What every recorder is made with: the parse context, the current scope and the
// translation unit's path.
#define RECORDER(Class, ...) Class recorder(run->Context(), __VA_ARGS__ __VA_OPT__(,) run->CurrentScope(), run->CurrentFileName())

void RecordVariables(PbBrowseRun* run, unsigned storage, PbType* type, PbDeclList* declarators)
{
    if (storage == 2)
        return;
    DoVariable recorder(run->Context(), type, run->CurrentScope(), run->CurrentFileName());
    DeclareEach(*declarators, recorder);
}

void RecordTypedefs(PbBrowseRun* run, PbType* type, PbDeclList* declarators)
{
    DoTypedef recorder(run->Context(), type, run->CurrentScope(), run->CurrentFileName());
    DeclareEach(*declarators, recorder);
}

void RecordFunction(PbBrowseRun* run, PbDecl* declarator)
{
    DoFunction recorder(run->Context(), run->CurrentScope(), run->CurrentFileName());
    recorder.Declare(declarator);
}

template <typename Recorder>
PbCompositeInfo* RecordScope(PbBrowseRun* run, PbNestedName* name)
{
    Recorder recorder(run->Context(), run->CurrentScope(), run->CurrentFileName());
    PbCompositeInfo* entity = recorder.Declare(name);
    run->PushScope(entity);
    return entity;
}

template <typename Type>
PbType* DefinedType(PbBrowseRun* run, PbNestedName* name, PbCompositeInfo* entity)
{
    run->FinishComposite();
    PbType* type = new (Arena(run)) Type(name);
    type->SetEntity(entity);
    return type;
}

void AddBase(PbBrowseRun* run, PbNestedName* name)
{
    PbCompositeInfo* scope = run->CurrentScope();
    PbInfo* base = name->ResolveAll(*run->Context().database, scope);
    if (base != nullptr && base->AsComposite() != nullptr && scope != nullptr)
        scope->AddBase(base);
}

}  // namespace
}

%token AUTO 258 "auto" BOOL 259 "bool" CHAR 260 "char" CLASS 261 "class" CONST 262 "const"
%token DELETE 263 "delete" DOUBLE 264 "double" INCLUDE_END 265 ENUM 266 "enum"
%token EXPLICIT 267 "explicit" EXPORT 268 "export" EXTERN 269 "extern" FLOAT 270 "float"
%token FRIEND 271 "friend" INLINE 272 "inline" INT 273 "int" LONG 274 "long"
%token MUTABLE 275 "mutable" NAMESPACE 276 "namespace" NEW 277 "new" OPERATOR 278 "operator"
%token PRIVATE 279 "private" PROTECTED 280 "protected" PUBLIC 281 "public"
%token REGISTER 282 "register" SHORT 283 "short" SIGNED 284 "signed" STATIC 285 "static"
%token STRUCT 286 "struct" TEMPLATE 287 "template" THROW 288 "throw" TYPEDEF 289 "typedef"
%token TYPENAME 290 "typename" UNION 291 "union" UNSIGNED 292 "unsigned" VIRTUAL 293 "virtual"
%token VOID 294 "void" VOLATILE 295 "volatile"
%token <text> IDENTIFIER 296 LITERAL 297 NUMBER 298
%token ANDAND 299 "&&" ARROW 300 "->" ARROW_STAR 301 "->*" ASSIGN 302 "=" EQ 303 "=="
%token NOT 304 "!" NE 305 "!=" AMP 306 "&" BAR 307 "|" AND_ASSIGN 308 "&=" OR_ASSIGN 309 "|="
%token COLON 310 ":" QUESTION 311 "?" COMMA 312 "," DECREMENT 313 "--" SLASH 314 "/"
%token DIV_ASSIGN 315 "/=" DOT 316 "." ELLIPSIS 317 "..." DOT_STAR 318 ".*" CARET 319 "^"
%token XOR_ASSIGN 320 "^=" INCREMENT 321 "++" LT 322 "<" LE 323 "<=" LBRACE 324 "{"
%token LBRACKET 325 "[" LPAREN 326 "(" SHL 327 "<<" SHL_ASSIGN 328 "<<=" MINUS 329 "-"
%token SUB_ASSIGN 330 "-=" OROR 331 "||" PERCENT 332 "%" MOD_ASSIGN 333 "%=" AT 334 "@"
%token PLUS 335 "+" ADD_ASSIGN 336 "+=" GT 337 ">" GE 338 ">=" RBRACE 339 "}"
%token RBRACKET 340 "]" RPAREN 341 ")" SHR 342 ">>" SHR_ASSIGN 343 ">>=" SCOPE 344 "::"
%token SEMICOLON 345 ";" TILDE 346 "~" STAR 347 "*" MUL_ASSIGN 348 "*=" OTHER_CHAR 349
%token UNUSED_350 350 UNUSED_351 351 UNUSED_352 352 UNUSED_353 353 ARROW_STAR_2 354
%token UNUSED_355 355 UNUSED_356 356

%nonassoc "==" "!=" "<" ">" "<=" ">="
%left "|" "&" "^"
%left "+" "-"
%left "*" "/" "%"
%precedence PREFIX

%type <tokens> identifier opt_identifier operator_function_id operator_symbol conversion_function_id sign basic_type
%type <name> simple_name template_id unqualified_function_name
%type <nested> nested_name qualified_name function_name enum_head union_head class_key
%type <word> storage opt_function_specifier function_specifier cv cv_list
%type <type> builtin_type elaborated_type type_specifier type_definition argument_type_specifier
%type <type> enum_definition union_definition class_definition
%type <typeId> conversion_type parameter_type argument_type value_parameter
%type <decl> conversion_declarator declarator ptr_declarator direct_declarator declarator_id
%type <decl> function_declarator ptr_function_declarator direct_function_declarator function_declarator_id
%type <decl> abstract_declarator direct_abstract_declarator init_declarator function_head special_function_head
%type <params> type_list parameter_clause opt_ellipsis parameter_list template_parameter_list template_parameter
%type <params> opt_template_arguments template_arguments template_head
%type <param> parameter template_argument
%type <decls> init_declarator_list declarator_list
%type <text> opt_declaration_seq

%start translation_unit

%%

 /* Names */

identifier: IDENTIFIER { $$ = OneToken(run, $1, @1); } ;

opt_identifier: identifier | %empty { $$ = NewTokens(run); } ;

string_literals: string_literals LITERAL | LITERAL ;

simple_name: identifier { $$ = new (Arena(run)) PbName($1); } ;

template_id: identifier "<" opt_template_arguments ">" { $$ = new (Arena(run)) PbTemplateId($1, $3); } ;

nested_name:
    nested_name "::" simple_name { $1->push_back($3); $$ = $1; }
  | nested_name "::" "template" template_id
        { $4->Prepend(PbToken{"template", @3}); $1->push_back($4); $$ = $1; }
  | simple_name { $$ = Nested(run, $1); }
  ;

qualified_name:
    nested_name "::" simple_name { $1->push_back($3); $$ = $1; }
  | simple_name { $$ = Nested(run, $1); }
  ;

unqualified_function_name:
    operator_function_id { $$ = new (Arena(run)) PbName($1); }
  | conversion_function_id { $$ = new (Arena(run)) PbName($1); }
  | "~" identifier { $2->push_front(PbToken{"~", @1}); $$ = new (Arena(run)) PbName($2); }
  ;

function_name:
    nested_name "::" unqualified_function_name { $1->push_back($3); $$ = $1; }
  | unqualified_function_name { $$ = Nested(run, $1); }
  ;

operator_function_id: "operator" operator_symbol { $2->push_front(PbToken{"operator", @1}); $$ = $2; } ;

operator_symbol:
    "new" { $$ = OneToken(run, "new", @1); }
  | "delete" { $$ = OneToken(run, "delete", @1); }
  | "new" "[" "]" { $$ = OneToken(run, "new", @1); $$->push_back(PbToken{"[", @2}); $$->push_back(PbToken{"]", @3}); }
  | "delete" "[" "]" { $$ = OneToken(run, "delete", @1); $$->push_back(PbToken{"[", @2}); $$->push_back(PbToken{"]", @3}); }
  | "(" ")" { $$ = OneToken(run, "(", @1); $$->push_back(PbToken{")", @2}); }
  | "[" "]" { $$ = OneToken(run, "[", @1); $$->push_back(PbToken{"]", @2}); }
  | "+" { $$ = OneToken(run, "+", @1); }
  | "-" { $$ = OneToken(run, "-", @1); }
  | "*" { $$ = OneToken(run, "*", @1); }
  | "/" { $$ = OneToken(run, "/", @1); }
  | "%" { $$ = OneToken(run, "%", @1); }
  | "^" { $$ = OneToken(run, "^", @1); }
  | "&" { $$ = OneToken(run, "&", @1); }
  | "|" { $$ = OneToken(run, "|", @1); }
  | "~" { $$ = OneToken(run, "~", @1); }
  | "!" { $$ = OneToken(run, "!", @1); }
  | "!=" { $$ = OneToken(run, "!=", @1); }
  | "=" { $$ = OneToken(run, "=", @1); }
  | "<" { $$ = OneToken(run, "<", @1); }
  | ">" { $$ = OneToken(run, ">", @1); }
  | "+=" { $$ = OneToken(run, "+=", @1); }
  | "-=" { $$ = OneToken(run, "-=", @1); }
  | "*=" { $$ = OneToken(run, "*=", @1); }
  | "/=" { $$ = OneToken(run, "/=", @1); }
  | "%=" { $$ = OneToken(run, "%=", @1); }
  | "^=" { $$ = OneToken(run, "^=", @1); }
  | "&=" { $$ = OneToken(run, "&=", @1); }
  | "|=" { $$ = OneToken(run, "|=", @1); }
  | "<<" { $$ = OneToken(run, "<<", @1); }
  | ">>" { $$ = OneToken(run, ">>", @1); }
  | ">>=" { $$ = OneToken(run, ">>=", @1); }
  | "<<=" { $$ = OneToken(run, "<<=", @1); }
  | "==" { $$ = OneToken(run, "==", @1); }
  | "<=" { $$ = OneToken(run, "<=", @1); }
  | ">=" { $$ = OneToken(run, ">=", @1); }
  | "&&" { $$ = OneToken(run, "&&", @1); }
  | "||" { $$ = OneToken(run, "||", @1); }
  | "++" { $$ = OneToken(run, "++", @1); }
  | "--" { $$ = OneToken(run, "--", @1); }
  | "," { $$ = OneToken(run, ",", @1); }
  | "->*" { $$ = OneToken(run, "->*", @1); }
  | "->" { $$ = OneToken(run, "->", @1); }
  | ".*" { $$ = OneToken(run, ".*", @1); }
  | "." { $$ = OneToken(run, ".", @1); }
  | "?" { $$ = OneToken(run, "?", @1); }
  | ":" { $$ = OneToken(run, ":", @1); }
  ;

conversion_function_id:
    "operator" conversion_type
        {
            const std::string text = "operator " + TextOf(*$2);
            $$ = OneToken(run, run->CopyText(text.c_str(), text.size()), @1);
        }
  ;

conversion_type: type_specifier conversion_declarator { $$ = new (Arena(run)) PbTypeId($1, $2); } ;

conversion_declarator:
    "*" cv conversion_declarator { $3->AddQualifiers($2); $$ = new (Arena(run)) PbPtrDecl($3); }
  | "&" conversion_declarator { $$ = new (Arena(run)) PbRefDecl($2); }
  | %empty { $$ = NewDeclId(run, nullptr); }
  ;

 /* Storage and qualifiers */

storage:
    "auto" { $$ = 0; }
  | "register" { $$ = 0; }
  | "extern" { $$ = 2; }
  | "mutable" { $$ = 0; }
  | "friend" { $$ = 0; }
  | "static" { $$ = 1; }
  | %empty { $$ = 0; }
  | function_specifier { $$ = 0; }
  ;

opt_function_specifier: function_specifier | %empty { $$ = 0; } ;

function_specifier: "virtual" { $$ = 0; } | "explicit" { $$ = 0; } | "inline" { $$ = 0; } ;

cv: cv_list | %empty { $$ = 0; } ;

cv_list:
    "const" { $$ = kPbConst; }
  | "volatile" { $$ = kPbVolatile; }
  | cv_list "volatile" { $$ = $1 | kPbVolatile; }
  | cv_list "const" { $$ = $1 | kPbConst; }
  ;

 /* Type specifiers */

sign: "signed" { $$ = OneToken(run, "signed", @1); } | "unsigned" { $$ = OneToken(run, "unsigned", @1); } ;

basic_type:
    "char" { $$ = OneToken(run, "char", @1); }
  | "short" { $$ = OneToken(run, "short", @1); }
  | "short" "int" { $$ = OneToken(run, "short", @1); }
  | "int" "short" { $$ = OneToken(run, "short", @1); }
  | "int" { $$ = OneToken(run, "int", @1); }
  | "long" { $$ = OneToken(run, "long", @1); }
  | "long" "int" { $$ = OneToken(run, "long", @1); }
  | "int" "long" { $$ = OneToken(run, "long", @1); }
  | "float" { $$ = OneToken(run, "float", @1); }
  | "double" { $$ = OneToken(run, "double", @1); }
  | "double" "long" { $$ = OneToken(run, "long", @2); $$->push_back(PbToken{"double", @1}); }
  | "long" "long" { $$ = OneToken(run, "long", @1); $$->push_back(PbToken{"long", @2}); }
  | "long" "double" { $$ = OneToken(run, "long", @1); $$->push_back(PbToken{"double", @2}); }
  | "bool" { $$ = OneToken(run, "bool", @1); }
  | "void" { $$ = OneToken(run, "void", @1); }
  ;

builtin_type:
    sign basic_type { $1->splice_back(*$2); $$ = new (Arena(run)) PbSimpleType($1, Arena(run)); }
  | basic_type sign { $2->splice_back(*$1); $$ = new (Arena(run)) PbSimpleType($2, Arena(run)); }
  | basic_type { $$ = new (Arena(run)) PbSimpleType($1, Arena(run)); }
  | sign { $1->push_back(PbToken{"int", @1}); $$ = new (Arena(run)) PbSimpleType($1, Arena(run)); }
  ;

elaborated_type:
    class_key qualified_name { $$ = new (Arena(run)) PbClassType($2); }
  | "union" qualified_name { $$ = new (Arena(run)) PbUnionType($2); }
  | "enum" qualified_name { $$ = new (Arena(run)) PbEnumType($2); }
  ;

type_specifier:
    builtin_type
  | elaborated_type
  | qualified_name { $$ = new (Arena(run)) PbSimpleType($1); }
  | "::" qualified_name { $$ = new (Arena(run)) PbSimpleType($2); }
  | ":" ":" qualified_name { $$ = new (Arena(run)) PbSimpleType($3); }
  ;

type_definition: enum_definition | class_definition | union_definition ;

argument_type_specifier: enum_definition | class_definition | union_definition | builtin_type ;

parameter_type: cv type_specifier cv abstract_declarator { $$ = QualifiedTypeId(run, $1, $2, $3, $4); } ;

argument_type: cv argument_type_specifier cv abstract_declarator { $$ = QualifiedTypeId(run, $1, $2, $3, $4); } ;

exception_spec: "throw" "(" type_list ")" | "throw" "(" ")" | %empty ;

type_list:
    parameter_type { $$ = OneParam(run, new (Arena(run)) PbTypeParam($1)); }
  | type_list "," parameter_type { $1->push_back(new (Arena(run)) PbTypeParam($3)); $$ = $1; }
  ;

 /* Declarators */

declarator: ptr_declarator | direct_declarator ;

ptr_declarator:
    "*" cv declarator { $3->AddQualifiers($2); $$ = new (Arena(run)) PbPtrDecl($3); }
  | "&" declarator { $$ = new (Arena(run)) PbRefDecl($2); }
  ;

direct_declarator:
    declarator_id
  | "(" ptr_declarator ")" "(" parameter_clause ")" cv exception_spec { $$ = new (Arena(run)) PbFuncPtrDecl($2, $5, $7); }
  | declarator_id "[" opt_constant_expression "]" { $$ = new (Arena(run)) PbPtrDecl($1); }
  ;

declarator_id:
    qualified_name { $$ = NewDeclId(run, $1); }
  | "(" declarator_id ")" { $$ = $2; }
  ;

function_declarator: ptr_function_declarator | direct_function_declarator ;

ptr_function_declarator:
    "*" cv function_declarator { $$ = $3; }
  | "&" function_declarator { $$ = $2; }
  ;

direct_function_declarator:
    "(" ptr_function_declarator ")" "(" parameter_clause ")" cv exception_spec { $$ = $2; }
  | function_declarator_id "(" parameter_clause ")" cv exception_spec { $$ = new (Arena(run)) PbFuncDecl($1, $3, $5); }
  | declarator_id "(" parameter_clause ")" cv exception_spec { $$ = new (Arena(run)) PbFuncDecl($1, $3, $5); }
  ;

function_declarator_id:
    function_name { $$ = NewDeclId(run, $1); }
  | "(" function_declarator_id ")" { $$ = $2; }
  ;

abstract_declarator:
    direct_abstract_declarator
  | "*" cv abstract_declarator { $3->AddQualifiers($2); $$ = new (Arena(run)) PbPtrDecl($3); }
  | "&" abstract_declarator { $$ = new (Arena(run)) PbRefDecl($2); }
  ;

direct_abstract_declarator:
    opt_identifier { $$ = NewDeclId(run, nullptr); }
  | "(" abstract_declarator ")" { $$ = $2; }
  | direct_abstract_declarator "[" opt_constant_expression "]" { $$ = new (Arena(run)) PbPtrDecl($1); }
  | "(" abstract_declarator ")" "(" parameter_clause ")" cv exception_spec { $$ = new (Arena(run)) PbFuncPtrDecl($2, $5, $7); }
  ;

 /* Parameters */

parameter_clause:
    parameter_list opt_ellipsis { $1->splice_back(*$2); $$ = $1; }
  | "..." { $$ = OneParam(run, Ellipsis(run)); }
  | %empty { $$ = NewParams(run); }
  ;

opt_ellipsis:
    "..." { $$ = OneParam(run, Ellipsis(run)); }
  | "," "..." { $$ = OneParam(run, Ellipsis(run)); }
  | %empty { $$ = NewParams(run); }
  ;

parameter_list:
    parameter_list "," parameter { $1->push_back($3); $$ = $1; }
  | parameter { $$ = OneParam(run, $1); }
  ;

parameter: parameter_type opt_value { $$ = new (Arena(run)) PbTypeParam($1); } ;

opt_value: "=" constant_expression | %empty ;

 /* Template parameters and arguments */

template_parameter_list:
    template_parameter
  /* Keeps only the first parameter of a list: the alternative has no action. */
  | template_parameter_list "," template_parameter
  ;

template_parameter:
    type_parameter_key opt_identifier opt_type_default { $$ = OneParam(run, new (Arena(run)) PbClassParam($2)); }
  | "template" "<" template_parameter_list ">" class_key opt_identifier opt_type_default
        { $$ = OneParam(run, new (Arena(run)) PbTemplateParam($6, $3)); }
  | value_parameter { $$ = OneParam(run, new (Arena(run)) PbTypeParam($1)); }
  ;

value_parameter:
    cv builtin_type abstract_declarator { $3->AddQualifiers($1); $$ = new (Arena(run)) PbTypeId($2, $3); }
  | cv qualified_name abstract_declarator
        { $3->AddQualifiers($1); $$ = new (Arena(run)) PbTypeId(new (Arena(run)) PbSimpleType($2), $3); }
  ;

type_parameter_key: class_key | "typename" ;

opt_type_default: %empty | "=" parameter_type ;

opt_template_arguments: template_arguments | %empty { $$ = NewParams(run); } ;

template_arguments:
    template_argument { $$ = OneParam(run, $1); }
  | template_arguments "," template_argument { $1->push_back($3); $$ = $1; }
  ;

template_argument:
    constant_expression { $$ = new (Arena(run)) PbNonTypeParam("???"); }
  | argument_type { $$ = new (Arena(run)) PbTypeParam($1); }
  ;

 /* Constant expressions: read and dropped */

opt_constant_expression: constant_expression | %empty ;

constant_expression: conditional_expression ;

conditional_expression: expression "?" constant_expression ":" conditional_expression | expression ;

expression:
    primary_expression
  | primary_expression ".*" identifier
  | primary_expression ARROW_STAR_2 identifier
  | primary_expression "." identifier
  | primary_expression "->" identifier
  | expression "+" expression
  | expression "-" expression
  | expression "*" expression
  | expression "/" expression
  | expression "%" expression
  | expression "==" expression
  | expression "!=" expression
  | expression "<" expression
  | expression ">" expression
  | expression "<=" expression
  | expression ">=" expression
  | expression "|" expression
  | expression "&" expression
  | expression "^" expression
  | "*" expression %prec PREFIX
  | "&" expression %prec PREFIX
  | "~" expression %prec PREFIX
  | "!" expression %prec PREFIX
  | "-" expression %prec PREFIX
  | "+" expression %prec PREFIX
  | primary_expression "(" opt_expression_list ")"
  | primary_expression "[" constant_expression "]"
  ;

primary_expression:
    identifier
  | nested_name "::" identifier
  | NUMBER
  | string_literals
  | "(" constant_expression ")"
  ;

opt_expression_list: expression_list | %empty ;

expression_list: expression_list "," constant_expression | constant_expression ;

 /* Translation unit */

translation_unit: { } file_sequence ;

file_sequence:
    file_sequence INCLUDE_END opt_declaration_seq { run->FinishAllComposites(); }
  | opt_declaration_seq { run->FinishAllComposites(); }
  ;

opt_declaration_seq: declaration_seq { $$ = "<DECL_SEQ>"; } | %empty { $$ = "<EMPTY>"; } ;

declaration_seq: declaration_seq declaration | declaration ;

declaration:
    simple_declaration
  | function_definition
  | special_function_definition
  | template_declaration
  | namespace_definition
  | extern_linkage_block
  ;

declaration_end: ";" | error ;

 /* Simple declarations */

simple_declaration:
    storage cv type_specifier cv init_declarator_list declaration_end { RecordVariables(run, $1, $3, $5); }
  | storage cv type_definition cv init_declarator_list declaration_end { RecordVariables(run, $1, $3, $5); }
  | function_head opt_placement ";"
  | function_head error ";"
  | error ";"
  | "typedef" cv type_specifier cv init_declarator_list declaration_end { RecordTypedefs(run, $3, $5); }
  | "typedef" cv type_definition cv init_declarator_list declaration_end { RecordTypedefs(run, $3, $5); }
  | "typedef" cv type_specifier cv function_declarator declaration_end
        {
            DoTypedef recorder(run->Context(), $3, run->CurrentScope(), run->CurrentFileName());
            recorder.Declare($5);
        }
  ;

init_declarator_list: declarator_list | opt_placement opt_bit_width { $$ = NewDecls(run); } ;

declarator_list:
    declarator_list "," init_declarator { $1->push_back($3); $$ = $1; }
  | init_declarator { $$ = NewDecls(run); $$->push_back($1); }
  ;

init_declarator: declarator opt_placement opt_initializer | declarator bit_width | declarator error ;

opt_placement: placement | %empty ;

placement: "@" constant_expression ;

opt_bit_width: bit_width | %empty ;

bit_width: ":" constant_expression ;

opt_initializer: "=" constant_expression | "=" "{" balanced_initializer "}" | %empty ;

balanced_initializer: balanced_initializer "{" balanced_initializer "}" | balanced_initializer any_token | %empty ;

 /* Function definitions */

function_head:
    storage cv type_specifier cv function_declarator
        {
            $3->SetQualifiers($2 | $4);
            static_cast<PbFuncDecl*>($5)->SetReturnType($3);
            $5->SetSpecifiers($1);
            $$ = $5;
        }
  ;

function_definition:
    function_head opt_placement "{" balanced_tokens "}" { RecordFunction(run, $1); }
  | function_head error "{" balanced_tokens "}" { RecordFunction(run, $1); }
  | error "{" balanced_tokens "}"
  ;

balanced_tokens: balanced_tokens "{" balanced_tokens "}" | balanced_tokens any_token | %empty ;

any_token:
    "auto" | "bool" | "char" | "class" | "const" | "delete" | "double" | "enum" | "explicit" | "export"
  | "extern" | "float" | "friend" | "inline" | "int" | "long" | "mutable" | "namespace" | "new"
  | "operator" | "private" | "protected" | "public" | "register" | "short" | "signed" | "static"
  | "struct" | "template" | "throw" | "typedef" | "typename" | "union" | "unsigned" | "virtual"
  | "void" | "volatile"
  | IDENTIFIER | NUMBER | LITERAL
  | "&&" | "->" | "->*" | "=" | "==" | "!" | "!=" | "&" | "|" | "&=" | "|=" | ":" | "?" | ","
  | "--" | "/" | "/=" | "." | "..." | ".*" | "^" | "^=" | "++" | "<" | "<=" | "[" | "(" | "<<"
  | "<<=" | "-" | "-=" | "||" | "%" | "%=" | "+" | "+=" | ">" | ">=" | "]" | ")" | ">>" | ">>="
  | "::" | ";" | "~" | "*" | "*=" | OTHER_CHAR
  ;

 /* Namespaces and linkage */

namespace_definition:
    "namespace" identifier
        {
            DoNamespace recorder(run->Context(), run->CurrentScope(), run->CurrentFileName());
            run->PushScope(recorder.Declare(new (Arena(run)) PbName($2)));
        }
    "{" namespace_body "}" { run->FinishComposite(); }
  ;

namespace_body: declaration_seq | %empty ;

extern_linkage_block:
    "extern" string_literals "{" declaration_seq "}"
  | "extern" string_literals "{" "}"
  | "extern" string_literals declaration
  ;

 /* Enumerations */

enum_head:
    "enum" "{" { $$ = Unnamed(run, @1); }
  | "enum" qualified_name "{" { $$ = $2; }
  ;

enum_definition:
    enum_head <entity>{ $$ = RecordScope<DoEnum>(run, $1); } enum_body { $$ = DefinedType<PbEnumType>(run, $1, $2); }
  ;

enum_body: enumerator_list "}" | error "}" ;

enumerator_list: enumerator_list "," enumerator | enumerator ;

enumerator:
    IDENTIFIER opt_value
        {
            DoEnumerator recorder(run->Context(), run->CurrentScope(), run->CurrentFileName());
            recorder.Declare($1, MakeLocations(*run->Context().files, @1).first);
        }
  ;

 /* Unions */

union_head: "union" { $$ = Unnamed(run, @1); } | "union" qualified_name { $$ = $2; } ;

union_definition:
    union_head <entity>{ $$ = RecordScope<DoUnion>(run, $1); } union_body { $$ = DefinedType<PbUnionType>(run, $1, $2); }
  ;

union_body: "{" member_list "}" ;

 /* Classes and structs */

class_key: "class" { $$ = Unnamed(run, @1); } | "struct" { $$ = Unnamed(run, @1); } ;

class_definition:
    class_key qualified_name ":" <entity>{ $$ = RecordScope<DoClass>(run, $2); } base_list "{" member_list "}"
        { $$ = DefinedType<PbClassType>(run, $2, $4); }
  | class_key qualified_name "{" <entity>{ $$ = RecordScope<DoClass>(run, $2); } member_list "}"
        { $$ = DefinedType<PbClassType>(run, $2, $4); }
  | class_key "{" <entity>{ $$ = RecordScope<DoClass>(run, $1); } member_list "}"
        { $$ = DefinedType<PbClassType>(run, $1, $3); }
  ;

base_list: base_specifier | base_list "," base_specifier ;

base_specifier:
    base_access qualified_name { AddBase(run, $2); }
  | base_access "::" qualified_name { AddBase(run, $3); }
  | base_access ":" ":" qualified_name { AddBase(run, $4); }
  ;

base_access: opt_access | access "virtual" | "virtual" opt_access ;

opt_access: access | %empty ;

access: "public" | "protected" | "private" ;

member_list: member_list member | member_list access ":" | %empty ;

member:
    simple_declaration
  | function_definition opt_semicolon
  | special_function_head declaration_end
  | special_function_definition opt_semicolon
  | template_declaration
  ;

opt_semicolon: ";" | %empty ;

special_function_head:
    opt_function_specifier function_name "(" parameter_clause ")" cv
        { $$ = new (Arena(run)) PbFuncDecl(NewDeclId(run, $2), $4, 0); }
  | opt_function_specifier qualified_name "(" parameter_clause ")" cv
        { $$ = new (Arena(run)) PbFuncDecl(NewDeclId(run, $2), $4, 0); }
  ;

special_function_definition: special_function_head opt_ctor_initializer "{" balanced_tokens "}" { RecordFunction(run, $1); } ;

opt_ctor_initializer: ":" mem_initializer_list | %empty ;

mem_initializer_list: mem_initializer_list "," mem_initializer | mem_initializer ;

mem_initializer: identifier "(" opt_expression_list ")" | identifier "(" error ")" ;

 /* Templates */

template_head: opt_export "template" "<" template_parameter_list ">" { $$ = $4; } ;

opt_export: "export" | %empty ;

template_declaration:
    template_head class_key qualified_name opt_specialization "{" <entity>{ $$ = RecordScope<DoClass>(run, $3); }
    member_list "}" declaration_end
        {
            PbType* type = DefinedType<PbClassType>(run, $3, $6);
            DoTemplate recorder(run->Context(), $1, run->CurrentScope(), run->CurrentFileName());
            recorder.DeclareClass(type);
        }
  | template_head function_head "{" balanced_tokens "}"
        {
            DoTemplate recorder(run->Context(), $1, run->CurrentScope(), run->CurrentFileName());
            recorder.DeclareFunction($2);
        }
  | template_head function_head declaration_end
  | template_head class_key qualified_name declaration_end
  ;

opt_specialization: "<" skipped_tokens ">" | %empty ;

skipped_tokens: skipped_tokens any_token | %empty ;

%%

int PbParse(PbBrowseRun* run) { return pbgramparse(run); }

bool PbIsAnyToken(int kind)
{
    switch (kind) {
    case PBT_AUTO: case PBT_BOOL: case PBT_CHAR: case PBT_CLASS: case PBT_CONST: case PBT_DELETE:
    case PBT_DOUBLE: case PBT_ENUM: case PBT_EXPLICIT: case PBT_EXPORT: case PBT_EXTERN: case PBT_FLOAT:
    case PBT_FRIEND: case PBT_INLINE: case PBT_INT: case PBT_LONG: case PBT_MUTABLE: case PBT_NAMESPACE:
    case PBT_NEW: case PBT_OPERATOR: case PBT_PRIVATE: case PBT_PROTECTED: case PBT_PUBLIC:
    case PBT_REGISTER: case PBT_SHORT: case PBT_SIGNED: case PBT_STATIC: case PBT_STRUCT:
    case PBT_TEMPLATE: case PBT_THROW: case PBT_TYPEDEF: case PBT_TYPENAME: case PBT_UNION:
    case PBT_UNSIGNED: case PBT_VIRTUAL: case PBT_VOID: case PBT_VOLATILE:
    case PBT_IDENTIFIER: case PBT_NUMBER: case PBT_LITERAL:
    case PBT_ANDAND: case PBT_ARROW: case PBT_ARROW_STAR: case PBT_ASSIGN: case PBT_EQ: case PBT_NOT:
    case PBT_NE: case PBT_AMP: case PBT_BAR: case PBT_AND_ASSIGN: case PBT_OR_ASSIGN: case PBT_COLON:
    case PBT_QUESTION: case PBT_COMMA: case PBT_DECREMENT: case PBT_SLASH: case PBT_DIV_ASSIGN:
    case PBT_DOT: case PBT_ELLIPSIS: case PBT_DOT_STAR: case PBT_CARET: case PBT_XOR_ASSIGN:
    case PBT_INCREMENT: case PBT_LT: case PBT_LE: case PBT_LBRACKET: case PBT_LPAREN: case PBT_SHL:
    case PBT_SHL_ASSIGN: case PBT_MINUS: case PBT_SUB_ASSIGN: case PBT_OROR: case PBT_PERCENT:
    case PBT_MOD_ASSIGN: case PBT_PLUS: case PBT_ADD_ASSIGN: case PBT_GT: case PBT_GE: case PBT_RBRACKET:
    case PBT_RPAREN: case PBT_SHR: case PBT_SHR_ASSIGN: case PBT_SCOPE: case PBT_SEMICOLON:
    case PBT_TILDE: case PBT_STAR: case PBT_MUL_ASSIGN: case PBT_OTHER_CHAR:
        return true;
    default:
        return false;
    }
}
