#pragma once
#include <string>

#include "common/shellkit/IfExport.h"

// Argument variables: tokens "$NAME$" (a letter or underscore, then letters, digits and
// underscores) in paths, command lines and settings. The framework knows no variable's value:
// the expanders that modules and the host register (IfArgVarExpander) answer them, the first
// in registration order that knows a variable wins, and its value is trimmed of blanks, tabs
// and line feeds.

// Expands every variable of one argument. Values may contain variables in turn; a chain that
// does not end (a value containing its own variable) fails on the variable that was being
// replaced when the bound was reached. With `quote`, a result containing a blank is put in
// double quotes. On failure the unknown variable goes to `failed` and `text` keeps the
// replacements made so far.
SHELLKIT_API bool IfExpandSingleArgVars(std::string& text, bool quote, std::string& failed);

// Expands a command line argument by argument and joins the results with single blanks. On
// failure the command line is left unchanged.
SHELLKIT_API bool IfExpandArgVars(std::string& commandLine, bool quote, std::string& failed);

// Replaces the first occurrence of the value of the first variable in `variable` within `path`
// by the variable; false (out unchanged) when the value does not occur.
SHELLKIT_API bool IfReverseExpandSingleArgVars(const std::string& variable, const std::string& path, std::string& out);

// The stored form of a path the user picked: relative to $PROJ_DIR$ or $TOOLKIT_DIR$, whichever
// has the longer value that the path contains.
SHELLKIT_API void IfParamOfBrowsedFiles(const std::string& variable, const std::string& path, std::string& out);

// True when the text, both dollar signs included, is a well-formed variable.
SHELLKIT_API bool IfIsArgVar(const std::string& candidate);
