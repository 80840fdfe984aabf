#pragma once
#include <string>

#include "debugger/kernel/tavro/TvTypeUniverse.h"

struct strbuf;

// Turns Tavro types and scoped names into the C and C++ declarations the debugger shows: type
// names, qualified names, and with the dump option the multi-line description of aggregates,
// functions and the typedefs a declaration uses.
//
// Print options.
enum : unsigned {
    TV_PRINT_DUMP = 0x01,
    TV_PRINT_KEYWORD = 0x02,          // struct, union or class before the name of an aggregate
    TV_PRINT_VOID_PARAMS = 0x04,      // void inside the parentheses of an empty prototype
    TV_PRINT_NO_TYPEDEF_NAMES = 0x08,
    TV_PRINT_ALL_MEMORIES = 0x10,     // memory names even of the default pointer memories
    TV_PRINT_INTERNAL_SCOPES = 0x20,  // qualify through internal namespaces too
    TV_PRINT_OVERLOAD_PARAMS = 0x40,  // parameter list of an overload instead of its type number
    TV_PRINT_SPECIALIZATION = 0x100,  // set while printing what an explicit specialization names
};
inline constexpr unsigned kTvNameOptions = 0x46;

// The type as text.
std::string print_type_text(type_universe* universe, type_TAN type, unsigned options);
// The same into a sink; after an internal error the text printed so far stays in the sink.
void print_type(type_universe* universe, type_TAN type, unsigned options, strbuf* sink);

// A NAME in the global scope with a non-empty identifier is its identifier; any other record is
// printed qualified (options 0x46) and interned; null is the empty text.
const char* scoped_name_text(type_universe* universe, const scoped_name_rec* record);

// The qualified name of a scoped record with the given options.
std::string print_scoped_name_text(type_universe* universe, const scoped_name_rec* record, unsigned options);

// `indent` blanks, then the declaration of `name` (its primary entity) with the type, in dump
// form when asked; with the typedef list, ";", a line end and the typedefs the declaration used.
std::string describe_declaration(type_universe* universe, type_TAN type, scoped_name_rec* name, int indent,
                                 bool dump, bool typedefList);
void describe_declaration(type_universe* universe, type_TAN type, scoped_name_rec* name, int indent, bool dump,
                          bool typedefList, strbuf* sink);
