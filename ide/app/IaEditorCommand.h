#pragma once
#include <string>
#include <vector>

#include "ide/app/IaEditRequestTable.h"

// The command lines of the external editors for one request. The editor variables are
// $FILE_PATH$, $FILE_FNAME$, $FILE_DIR$ and $CUR_LINE$; any other variable is an error that
// names it. Values are inserted as they are and never scanned again, so a path holding a
// dollar sign, a quote or a blank stays what it is.

// The value of an editor variable ("$FILE_PATH$"); false for a variable the editors do not know.
bool IaEditorVariableValue(const std::string& variable, const IaEditRequestTable::Request& request, std::string& value);
// Expands the variables of one word; on failure `failed` names the variable.
bool IaExpandEditorVariables(std::string& word, const IaEditRequestTable::Request& request, std::string& failed);

// The configured arguments as words: blanks and tabs separate words outside double quotes,
// the quotes group and are dropped (an unclosed quote runs to the end).
std::vector<std::string> IaSplitEditorWords(const std::string& text);
// The arguments of the command-line editor: split first, then expanded word by word.
bool IaExpandEditorArguments(const std::string& text, const IaEditRequestTable::Request& request,
                             std::vector<std::string>& words, std::string& failed);

// A DDE command string expanded for a request: its arguments (a double-quoted part is one
// argument with its quotes) expanded and joined by single blanks; with `quote`, an expanded
// argument holding a blank is put in double quotes.
bool IaExpandEditorCommandLine(std::string& text, bool quote, const IaEditRequestTable::Request& request,
                               std::string& failed);

// Starts a program with these arguments (no shell; the program found on PATH when it has no
// folder) and does not wait for it; false with a reason when it could not be started.
bool IaStartDetached(const std::vector<std::string>& arguments, std::string& error);
// The arguments as one line for a message.
std::string IaDisplayCommandLine(const std::vector<std::string>& arguments);
