%{
// The ORTI file's grammar (LALR(1), no error recovery) and the actions that build the model.
#include <string>
#include <utility>

#include "debugger/plugins/rtosview/OrtiParseState.h"

using yyscan_t = void*;
%}

%code requires {
#include "debugger/plugins/rtosview/OrtiParseState.h"
}

%code {
int OrtiLex(OrtiValue* yylval, OrtiParseState* state, void* yyscanner);
#define orti_yylex OrtiLex

namespace {

void orti_yyerror(OrtiParseState* state, void*, const char* message) {
    if (state->scannerFailed) return;  // the scanner said why already
    const std::string text = message;
    // Bison's names for its two failures; the reports use ours.
    state->error = text == "memory exhausted" ? "parser stack overflow" : "parse error";
}

// A later entry under a key already present does not replace the first.
template <class Map, class Value>
void AddFirst(Map& map, const std::string& key, Value value) {
    map.try_emplace(key, std::move(value));
}

std::string Text(const OrtiValue& value) { return value.text ? *value.text : std::string(); }

}  // namespace

#define YYMAXDEPTH 1000
#define YYINITDEPTH 200
}

%define api.prefix {orti_yy}
%define api.pure full
%define api.value.type {OrtiValue}
%define parse.error simple
%param {OrtiParseState* state} {void* scanner}

%token VERSION KOIL OSSEMANTICS IMPLEMENTATION TOTRACE ENUM CTYPE STRING
%token STRING_LITERAL IDENT INTEGER

%%

file
    : version_section implementation_section objects
    ;

version_section
    : VERSION '{' KOIL '=' STRING_LITERAL ';' OSSEMANTICS '=' STRING_LITERAL ',' STRING_LITERAL ';' '}' ';'
        {
            state->model->version.koil = Text($5);
            state->model->version.semanticsName = Text($9);
            state->model->version.semanticsVersion = Text($11);
        }
    ;

implementation_section
    : IMPLEMENTATION IDENT { state->model->implementation.name = Text($2); } '{' type_declarations '}' ';'
    ;

type_declarations
    : type_declaration
    | type_declarations type_declaration
    ;

type_declaration
    : IDENT '{' { state->type = std::make_unique<OrtiTypeDecl>(); state->type->name = Text($1); }
      attribute_declarations '}' optional_description ';'
        {
            state->type->description = Text($6);
            const std::string name = state->type->name;
            AddFirst(state->model->implementation.types, name, std::move(state->type));
            state->type.reset();
        }
    ;

optional_description
    : %empty { $$.text = nullptr; }
    | ',' STRING_LITERAL { $$ = $2; }
    ;

attribute_declarations
    : attribute_declaration
    | attribute_declarations attribute_declaration
    ;

attribute_declaration
    : optional_trace attribute_type IDENT optional_description ';'
        {
            state->attribute->trace = $1.number != 0;
            state->attribute->name = Text($3);
            state->attribute->description = Text($4);
            const std::string name = state->attribute->name;
            AddFirst(state->type->attributes, name, std::move(state->attribute));
            state->attribute.reset();
        }
    ;

optional_trace
    : %empty { $$.number = 0; }
    | TOTRACE { $$.number = 1; }
    ;

attribute_type
    : CTYPE optional_ctype
        {
            auto ctype = std::make_unique<AttributeTypeCtype>();
            ctype->ctype = Text($2);
            state->attribute = std::move(ctype);
        }
    | ENUM optional_ctype '[' enum_elements ']'
        {
            auto enumeration = std::make_unique<AttributeTypeEnum>();
            enumeration->ctype = Text($2);
            enumeration->elements = std::move(state->elements);
            state->elements.clear();
            state->attribute = std::move(enumeration);
        }
    | STRING { state->attribute = std::make_unique<AttributeTypeString>(); }
    ;

optional_ctype
    : %empty { $$.text = nullptr; }
    | STRING_LITERAL { $$ = $1; }
    ;

enum_elements
    : enum_element
    | enum_elements ',' enum_element
    ;

enum_element
    : STRING_LITERAL optional_alias '=' element_value
        {
            if (state->elements.size() >= kOrtiMaxElements) {
                state->error = "too many enumeration elements";
                YYABORT;
            }
            auto element = std::make_unique<OrtiEnumElement>();
            element->text = Text($1);
            element->alias = Text($2);
            element->value = Text($4);
            state->elements.push_back(std::move(element));
        }
    ;

optional_alias
    : %empty { $$.text = nullptr; }
    | ':' IDENT { $$ = $2; }
    ;

element_value
    : INTEGER { $$.text = state->Keep(std::to_string($1.number)); }
    | STRING_LITERAL { $$ = $1; }
    ;

objects
    : object
    | objects object
    ;

object
    : IDENT IDENT '{'
        {
            state->object = std::make_unique<OrtiObject>();
            state->object->type = Text($1);
            state->object->name = Text($2);
        }
      attribute_values '}' ';'
        {
            const std::string key = OrtiModel::Key(state->object->type, state->object->name);
            AddFirst(state->model->objects, key, std::move(state->object));
            state->object.reset();
        }
    ;

attribute_values
    : attribute_value
    | attribute_values attribute_value
    ;

attribute_value
    : IDENT '=' STRING_LITERAL ';' { AddFirst(state->object->values, Text($1), Text($3)); }
    ;

%%
