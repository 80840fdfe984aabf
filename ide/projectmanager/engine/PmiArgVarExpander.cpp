/*
 * Replaces $NAME$ variables in text, and does the reverse by writing a path in terms of a
 * variable. ExpandVars finds the variables and asks the given expander for each value;
 * PmiFileVarExpander is one such expander, answering for its own file and passing other names on.
 * Both relative functions go through RelativeForm, which expands a directory variable, compares it
 * with the path component by component and rates the result by a distance, lower being better.
 */
#include "ide/projectmanager/engine/PmiArgVarExpander.h"

#include <list>
#include <vector>

#include "ide/projectmanager/engine/PmiFileVarExpander.h"
#include "ide/projectmanager/engine/PmiPaths.h"

namespace {

// Values may name further variables; a longer chain is taken to be a loop.
constexpr int kMaxReplacements = 1000;

bool IsWordChar(wchar_t ch)
{
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') || ch == L'_';
}

// Folds only A to Z, whatever the locale, so paths that differ in the case of other letters count
// as different.
wchar_t Fold(wchar_t ch) { return ch >= L'A' && ch <= L'Z' ? wchar_t(ch - L'A' + L'a') : ch; }

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    }
    return true;
}

// The relative form, with the strict flag of MakePathRelativeToEither's second variable.
int RelativeForm(const std::wstring& variable, const std::wstring& path, bool strict, std::wstring& out,
                 PmiArgVarExpander& expander)
{
    std::wstring directory;
    if (!expander.ExpandVar(variable, directory)) {
        out = path;
        return kNotRelative;
    }
    // The separator makes SplitPath take the last component as a directory and not as a file name.
    if (!directory.empty() && directory.back() != L'\\' && directory.back() != L'/')
        directory += L'\\';
    PathParts base;
    PathParts target;
    SplitPath(directory, base);
    SplitPath(path, target);
    if (!EqualNoCase(base.drive, target.drive)) {
        out = path;
        return kNotRelative;
    }
    std::list<std::wstring> baseParts;
    std::list<std::wstring> targetParts;
    SplitComponents(base.directory, baseParts);
    SplitComponents(target.directory, targetParts);
    auto b = baseParts.begin();
    auto t = targetParts.begin();
    while (b != baseParts.end() && t != targetParts.end() && EqualNoCase(*b, *t)) {
        ++b;
        ++t;
    }
    // Each base component left after the common start needs one step up. With $PROJ_DIR$ as C:\a\b
    // and the path C:\a\c\x.c, up is 1 and the rest is c\x.c with 2 components: the form is
    // $PROJ_DIR$\..\c\x.c and the distance 2 * 1 + 2 = 4.
    const int up = static_cast<int>(std::distance(b, baseParts.end()));
    if (strict && up != 0) {
        out = path;
        return kNotRelative;
    }
    std::wstring rest;
    int components = 1;  // the file name
    for (; t != targetParts.end(); ++t, ++components)
        rest += *t + L'\\';
    rest += target.name + target.extension;
    out = variable + L'\\';
    for (int i = 0; i < up; ++i)
        out += L"..\\";
    out += rest;
    return 2 * up + components;
}

}  // namespace

bool PmiArgVarExpander::IsVariable(const std::wstring& candidate)
{
    if (candidate.size() < 3 || candidate.front() != L'$' || candidate.back() != L'$')
        return false;
    wchar_t first = candidate[1];
    if (!((first >= L'a' && first <= L'z') || (first >= L'A' && first <= L'Z') || first == L'_'))
        return false;
    for (size_t i = 2; i + 1 < candidate.size(); ++i) {
        if (!IsWordChar(candidate[i]))
            return false;
    }
    return true;
}

bool PmiArgVarExpander::ExpandVars(const std::wstring& text, std::wstring& out, PmiArgVarExpander& expander)
{
    std::wstring work = text;
    size_t scan = 0;
    int replacements = 0;
    std::wstring candidate;
    std::wstring value;
    for (;;) {
        size_t open = work.find(L'$', scan);
        if (open == std::wstring::npos)
            break;
        size_t close = work.find(L'$', open + 1);
        if (close == std::wstring::npos || close == open + 1)
            break;
        candidate.assign(work, open, close - open + 1);
        if (!IsVariable(candidate)) {
            // The closing dollar may open the next variable: in "a$b c$X$" the pair "$b c$" is
            // refused and the scan goes on at its second dollar, which finds "$X$".
            scan = close;
            continue;
        }
        value.clear();
        // The count covers the whole text, not one variable: the 1000th replacement still passes,
        // the next one fails.
        if (!expander.ExpandVar(candidate, value) || ++replacements > kMaxReplacements)
            return false;
        work.replace(open, candidate.size(), value);
        scan = open;
    }
    // Written only on success and from a working copy, so text and out may be the same string.
    out = std::move(work);
    return true;
}

int MakePathRelative(const std::wstring& variable, const std::wstring& path, std::wstring& out,
                     PmiArgVarExpander& expander)
{
    return RelativeForm(variable, path, false, out, expander);
}

void MakePathRelativeToEither(const std::wstring& first, const std::wstring& second, const std::wstring& path,
                              std::wstring& out, PmiArgVarExpander& expander)
{
    std::wstring firstForm;
    std::wstring secondForm;
    int firstDistance = RelativeForm(first, path, false, firstForm, expander);
    int secondDistance = RelativeForm(second, path, true, secondForm, expander);
    // Two variables that do not apply tie at kNotRelative, and the first form is then the
    // unchanged path.
    out = firstDistance > secondDistance ? secondForm : firstForm;
}

// For C:\p\main.c, $FILE_FNAME$ gives main.c and $FILE_BNAME$ gives main; a $FILE_ name not listed
// here still goes to the next expander.
bool PmiFileVarExpander::ExpandVar(const std::wstring& name, std::wstring& value)
{
    // Most names asked are not the file's ($PROJ_DIR$ for every output): the path is split only
    // for its own.
    if (name.compare(0, 6, L"$FILE_") != 0)
        return next_.ExpandVar(name, value);
    PathParts parts;
    SplitPath(path_, parts);
    if (name == L"$FILE_PATH$")
        value = path_;
    else if (name == L"$FILE_DIR$")
        value = parts.drive + parts.directory;
    else if (name == L"$FILE_FNAME$")
        value = parts.name + parts.extension;
    else if (name == L"$FILE_BNAME$")
        value = parts.name;
    else if (name == L"$FILE_BPATH$")
        value = parts.drive + parts.directory + L'\\' + parts.name;
    else
        return next_.ExpandVar(name, value);
    return true;
}
