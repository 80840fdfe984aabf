#pragma once
#include <string>
#include <vector>

// Small string functions shared by the debugger, the descriptors and the IDE: splitting at a
// set of separator characters, counting, replacing, trimming, case, and command-line quoting
// and splitting. A separator set is a string whose characters are all separators; comparisons
// are case-sensitive unless the name says otherwise. The W forms work on wide strings.

// Splits at the first separator: head is the text before it (all of it when there is none),
// tail the text after it. Null outputs are skipped. Answers whether a separator was found.
bool FuSplitFirst(const std::string& text, const std::string& separators, std::string* head, std::string* tail);
// Splits at the last separator; both outputs are cleared first. Without a separator the whole
// text is the tail.
bool FuSplitLast(const std::string& text, const std::string& separators, std::string* head, std::string* tail);
bool FuSplitLastW(const std::wstring& text, const std::wstring& separators, std::wstring* head, std::wstring* tail);
// Appends the pieces between separators to `list` (empty pieces too); answers its new size.
int FuTokenize(const std::string& text, const std::string& separators, std::vector<std::string>& list);
// Appends `count` entries from `start` (-1: to the end) to `text`, putting the separator
// characters between them in turn.
void FuJoin(const std::vector<std::string>& list, const std::string& separators, std::string& text, int start,
            int count);

// Positions holding a character of `set`; without `countEdges` the first and last positions
// do not count.
int FuCountChars(const std::string& text, const std::string& set, bool countEdges);
int FuCountCharsW(const std::wstring& text, const std::wstring& set, bool countEdges);
// Replaces every occurrence, never searching a replacement again; answers the number made.
int FuReplaceAll(const std::string& search, const std::string& replacement, std::string& text);
int FuReplaceAllW(const std::wstring& search, const std::wstring& replacement, std::wstring& text);
// Shrinks every run of `unit` written twice or more to one; answers the number of removals.
int FuCollapseDoubled(const std::string& unit, std::string& text);

// Removes blanks and tabs at both ends: 0 nothing removed, 1 leading only, 2 trailing only, 3 both.
int FuTrimBlanks(std::string& text);
int FuTrimBlanksW(std::wstring& text);
std::string FuToUpper(const std::string& text);
std::string FuToLower(const std::string& text);
std::wstring FuToUpperW(const std::wstring& text);
std::wstring FuToLowerW(const std::wstring& text);
int FuCompareNoCase(const std::string& a, const std::string& b);
int FuCompareNoCaseW(const std::wstring& a, const std::wstring& b);

// One command-line argument in double quotes when it holds a blank.
std::string FuQuoteArgument(const std::string& argument);
// Splits a command line at blanks, with double quotes and backslashes as a Windows program's
// start-up code reads them; appends the arguments and answers the list's new size.
int FuSplitCommandLine(const std::string& line, std::vector<std::string>& list);
