/*
 * Expands variables written between dollar signs in command lines, and does the reverse for paths
 * by putting a variable in place of its value. A command line is split into arguments, each
 * argument is expanded on its own by asking the shared, mutex-guarded chain of expanders, and the
 * results are joined again. The reverse direction expands the variable first and searches the path
 * for the value it got, so it depends on the same chain.
 */
#include "common/shellkit/IfArgVars.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "common/shellkit/IfArgVarExpander.h"

namespace {

// Values may name further variables; a chain longer than this is taken to be a loop.
constexpr int kMaxReplacements = 1000;

constexpr const char* kTrimmed = " \t\n";

std::vector<IfArgVarExpander*>& Chain()
{
    // A function-local static exists as soon as the first expander registers, so expanders that
    // are static objects in other source files need no start-up order.
    static std::vector<IfArgVarExpander*> chain;
    return chain;
}

// Expanders register from module start-up threads too; the chain itself is guarded.
std::recursive_mutex& ChainMutex()
{
    // Recursive, because ExpandWithChain holds it while it calls Expand, and an expander that
    // expands further variables comes back here on the same thread.
    static std::recursive_mutex mutex;
    return mutex;
}

bool IsWordChar(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
}

std::string Trim(const std::string& text)
{
    size_t first = text.find_first_not_of(kTrimmed);
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(kTrimmed);
    return text.substr(first, last - first + 1);
}

}  // namespace

IfArgVarExpander::IfArgVarExpander()
{
    std::lock_guard lock(ChainMutex());
    Chain().push_back(this);
}

IfArgVarExpander::~IfArgVarExpander()
{
    std::lock_guard lock(ChainMutex());
    std::erase(Chain(), this);
}

bool IfArgVarExpander::ExpandWithChain(std::string& text)
{
    std::lock_guard lock(ChainMutex());
    for (IfArgVarExpander* expander : Chain()) {
        // Each expander gets a fresh copy, so one that changes the string and then returns false
        // leaves nothing behind for the next.
        std::string value = text;
        if (expander->Expand(value)) {
            text = Trim(value);
            return true;
        }
    }
    return false;
}

bool IfIsArgVar(const std::string& candidate)
{
    if (candidate.size() < 3 || candidate.front() != '$' || candidate.back() != '$')
        return false;
    char first = candidate[1];
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_'))
        return false;
    return std::all_of(candidate.begin() + 2, candidate.end() - 1, IsWordChar);
}

bool IfExpandSingleArgVars(std::string& text, bool quote, std::string& failed)
{
    size_t scan = 0;
    int replacements = 0;
    for (;;) {
        size_t open = text.find('$', scan);
        if (open == std::string::npos)
            break;
        size_t close = text.find('$', open + 1);
        if (close == std::string::npos)
            break;
        std::string candidate = text.substr(open, close - open + 1);
        if (!IfIsArgVar(candidate)) {
            // The closing sign may open the next variable: in "$b c$DIR$" the first pair is no
            // variable, and the search goes on from the second sign to find $DIR$.
            scan = close;
            continue;
        }
        std::string value = candidate;
        // On failure text keeps the replacements made so far; a caller that needs the old value
        // has to keep a copy.
        if (!IfArgVarExpander::ExpandWithChain(value) || ++replacements > kMaxReplacements) {
            failed = candidate;
            return false;
        }
        text.replace(open, candidate.size(), value);
        scan = 0;  // values may hold variables themselves
    }
    if (quote && text.find(' ') != std::string::npos) {
        if (text.front() != '"')
            text.insert(0, 1, '"');
        if (text.size() < 2 || text.back() != '"')
            text += '"';
    }
    return true;
}

bool IfExpandArgVars(std::string& commandLine, bool quote, std::string& failed)
{
    std::string rest = Trim(commandLine);
    std::vector<std::string> arguments;
    while (!rest.empty()) {
        std::string argument;
        if (rest.front() == '"') {
            size_t close = rest.find('"', 1);
            if (close == std::string::npos) {
                // An open quote runs to the end of the line and gets its closing quote here.
                argument = rest + '"';
                rest.clear();
            } else {
                argument = rest.substr(0, close + 1);
                rest.erase(0, close + 1);
            }
        } else {
            size_t blank = rest.find(' ');
            size_t dquote = rest.find('"');
            if (blank == std::string::npos && dquote == std::string::npos) {
                argument = rest;
                rest.clear();
            } else if (blank == std::string::npos || dquote < blank) {
                argument = rest.substr(0, dquote);
                rest.erase(0, dquote);
            } else {
                argument = rest.substr(0, blank);
                rest.erase(0, blank + 1);
            }
        }
        rest = Trim(rest);
        arguments.push_back(std::move(argument));
    }
    std::string joined;
    // Expansion comes after the split, so a value with blanks stays one argument: with quote set,
    // $SRC$ standing for /my dir/a becomes "/my dir/a".
    for (std::string& argument : arguments) {
        if (argument.empty())
            continue;
        if (!IfExpandSingleArgVars(argument, quote, failed))
            return false;
        if (!joined.empty())
            joined += ' ';
        joined += argument;
    }
    // Written only here, so a failed expansion leaves the caller's command line as it was.
    commandLine = joined;
    return true;
}

bool IfReverseExpandSingleArgVars(const std::string& variable, const std::string& path, std::string& out)
{
    size_t open = variable.find('$');
    if (open == std::string::npos)
        return false;
    size_t close = variable.find('$', open + 1);
    std::string candidate = variable.substr(open, close == std::string::npos ? std::string::npos : close - open + 1);
    std::string value = candidate;
    std::string failed;
    // A failed expansion may have changed value in part, so the search goes back to the variable's
    // own text.
    if (!IfExpandSingleArgVars(value, false, failed))
        value = candidate;
    if (value.empty())
        return false;
    size_t at = path.find(value);
    if (at == std::string::npos)
        return false;
    out = path;
    out.replace(at, value.size(), candidate);
    return true;
}

void IfParamOfBrowsedFiles(const std::string& variable, const std::string& path, std::string& out)
{
    static const std::string kProjDir = "$PROJ_DIR$";
    static const std::string kToolkitDir = "$TOOLKIT_DIR$";
    std::string byProject;
    std::string byToolkit;
    bool project = IfReverseExpandSingleArgVars(kProjDir, path, byProject);
    bool toolkit = IfReverseExpandSingleArgVars(kToolkitDir, path, byToolkit);
    if (project && toolkit) {
        std::string projectValue = kProjDir;
        std::string toolkitValue = kToolkitDir;
        std::string failed;
        IfExpandSingleArgVars(projectValue, false, failed);
        IfExpandSingleArgVars(toolkitValue, false, failed);
        // Both values occur in the path, and the longer one wins because it leaves less of the
        // path spelled out: with /tk/proj for the project and /tk for the toolkit, /tk/proj/a.c
        // becomes $PROJ_DIR$/a.c. The variable passed in counts only when the lengths are equal.
        if (projectValue.size() > toolkitValue.size())
            out = byProject;
        else if (toolkitValue.size() > projectValue.size())
            out = byToolkit;
        else if (!IfReverseExpandSingleArgVars(variable, path, out))
            out = path;
    } else if (project) {
        out = byProject;
    } else if (toolkit) {
        out = byToolkit;
    } else {
        out = path;
    }
}
