/*
 * Turns a user's editor command, with variables such as $FILE_PATH$, into something that can be
 * started or shown. The text takes one of two ways: into a list of words, as IaStartDetached
 * needs, or into a single line that keeps its quotes. Both split the text before they fill in
 * variables, so a path with blanks stays one argument. An unknown variable stops the expansion and
 * is returned by name.
 */
#include "ide/app/IaEditorCommand.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <boost/regex.hpp>

extern char** environ;

namespace {

constexpr const char* kBlanks = " \t\r\n";

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// "/a/b.txt" gives "/a", "C:\x.txt" gives "C:\", and a bare file name gives an empty string. Both
// kinds of slash count as separators.
std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return {};
    std::string dir = path.substr(0, slash + 1);
    // The root keeps its separator ("/", "C:\"); other folders lose it.
    const bool root = dir.size() == 1 || (dir.size() == 3 && dir[1] == ':');
    if (!root)
        dir.pop_back();
    return dir;
}

// Ends the children whose editor has quit, so that none stays a zombie.
std::vector<pid_t>& Children()
{
    static std::vector<pid_t> children;
    return children;
}

void ReapChildren()
{
    // waitpid answers 0 only while the child still runs. An ended child, or one that can no longer
    // be waited for, gives another value and leaves the list.
    std::vector<pid_t>& children = Children();
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; }),
                   children.end());
}

}  // namespace

bool IaEditorVariableValue(const std::string& variable, const IaEditRequestTable::Request& request, std::string& value)
{
    if (variable == "$FILE_PATH$")
        value = request.path;
    else if (variable == "$FILE_FNAME$")
        value = request.path.substr(request.path.find_last_of("/\\") + 1);
    else if (variable == "$FILE_DIR$")
        value = DirectoryOf(request.path);
    else if (variable == "$CUR_LINE$")
        value = std::to_string(request.start.line);
    else
        return false;
    value = Trim(value);
    return true;
}

bool IaExpandEditorVariables(std::string& word, const IaEditRequestTable::Request& request, std::string& failed)
{
    // A name must begin with a letter or underscore, so "$$" and "$5$" remain ordinary text.
    static const boost::regex kVariable(R"(\$[A-Za-z_][[:word:]]*\$)");
    size_t from = 0;
    for (;;) {
        const size_t open = word.find('$', from);
        if (open == std::string::npos)
            return true;
        const size_t close = word.find('$', open + 1);
        if (close == std::string::npos)
            return true;
        const std::string candidate = word.substr(open, close - open + 1);
        if (!boost::regex_match(candidate, kVariable)) {
            // The closing sign may open the next variable, so the search resumes on it. In "US$5
            // $FILE_PATH$" the first candidate "$5 $" is no variable, and the next one starts at
            // its last sign.
            from = close;
            continue;
        }
        std::string value;
        if (!IaEditorVariableValue(candidate, request, value)) {
            failed = candidate;
            return false;
        }
        word.replace(open, candidate.size(), value);
        // The search continues behind the inserted value, so a dollar sign in a file path is not
        // expanded again.
        from = open + value.size();
    }
}

std::vector<std::string> IaSplitEditorWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            // A quote starts a word even if nothing follows it, so "" yields one empty word.
            // Quotes inside a word only group: a"b c"d becomes the single word ab cd, and an
            // unclosed quote runs to the end of the text.
            inWord = true;
        } else if (!quoted && std::strchr(kBlanks, c)) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

bool IaExpandEditorArguments(const std::string& text, const IaEditRequestTable::Request& request,
                             std::vector<std::string>& words, std::string& failed)
{
    // On failure the list holds the words expanded so far next to untouched ones, so it is of use
    // only when the result is true.
    words = IaSplitEditorWords(text);
    for (std::string& word : words)
        if (!IaExpandEditorVariables(word, request, failed))
            return false;
    return true;
}

bool IaExpandEditorCommandLine(std::string& text, bool quote, const IaEditRequestTable::Request& request,
                               std::string& failed)
{
    // The result is built separately; the caller's text changes only when every variable was
    // known.
    std::string rest = Trim(text), result;
    while (!rest.empty()) {
        std::string argument;
        if (rest[0] == '"') {
            const size_t close = rest.find('"', 1);
            if (close == std::string::npos) {
                // A quote left open takes the rest of the line and is closed here.
                argument = rest + '"';
                rest.clear();
            } else {
                argument = rest.substr(0, close + 1);
                rest.erase(0, close + 1);
            }
        } else {
            const size_t space = rest.find(' '), quoteAt = rest.find('"');
            if (space == std::string::npos && quoteAt == std::string::npos) {
                argument = rest;
                rest.clear();
            } else if (space == std::string::npos || (quoteAt != std::string::npos && quoteAt < space)) {
                // A quote before the next space ends the argument, so /f"a b" is taken as /f and
                // "a b", which the result joins with a space.
                argument = rest.substr(0, quoteAt);
                rest.erase(0, quoteAt);
            } else {
                argument = rest.substr(0, space);
                rest.erase(0, space + 1);
            }
        }
        if (!argument.empty()) {
            if (!IaExpandEditorVariables(argument, request, failed))
                return false;
            // The test comes after expansion, since the value may have brought the space:
            // $FILE_PATH$ for "/a b.c" becomes "/a b.c" in quotes. Arguments already quoted get no
            // second pair.
            if (quote && argument.find(' ') != std::string::npos) {
                if (argument.front() != '"')
                    argument.insert(argument.begin(), '"');
                if (argument.size() < 2 || argument.back() != '"')
                    argument += '"';
            }
            result += (result.empty() ? "" : " ") + argument;
        }
        rest = Trim(rest);
    }
    text = result;
    return true;
}

bool IaStartDetached(const std::vector<std::string>& arguments, std::string& error)
{
    if (arguments.empty() || arguments.front().empty()) {
        error = "no program";
        return false;
    }
    // Editors that have quit are collected here, at the next start, since nothing waits for them
    // in between.
    ReapChildren();
    std::vector<char*> argv;
    // The pointers refer to the caller's strings, which must stay unchanged until the spawn call
    // returns. The closing null marks the end of the list.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The editor gets a process group of its own and no signal mask of the IDE's.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    // Group 0 means a new group named after the child's own process id, so signals sent to the
    // IDE's group, such as an interrupt from the terminal, do not reach the editor.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setsigmask(&attr, &none);
    pid_t pid = 0;
    const int status = ::posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    // posix_spawnp returns the error number itself and does not promise to set errno.
    if (status != 0) {
        error = std::strerror(status);
        return false;
    }
    Children().push_back(pid);
    return true;
}

std::string IaDisplayCommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments) {
        // An empty argument is quoted as well, since it would otherwise vanish from the line: vi
        // and "/a b" are shown as vi "/a b".
        const bool blank = argument.empty() || argument.find_first_of(" \t\"") != std::string::npos;
        line += (line.empty() ? "" : " ") + (blank ? '"' + argument + '"' : argument);
    }
    return line;
}
