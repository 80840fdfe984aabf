/*
 * Answers the two argument variables that depend on the running process. Expand passes its text to
 * the static ExpandProgramVariable, which reads the current folder afresh each time but takes the
 * installation folder from a value cached under a mutex. Other text comes back unchanged, with
 * false.
 */
#include "ide/build/IaArgVarExpander.h"

#include <filesystem>
#include <mutex>

#include "ide/build/IaLongPath.h"
#include "platform/Paths.h"
#include "platform/TextCompare.h"

namespace {

// The installation folder, found on first use: the executable's long path without its file
// name and without the ending "\common\bin" (compared without case, kept in the path's case).
bool InstallationDirectory(std::string& value)
{
    static std::mutex mutex;
    static bool cached = false;
    static std::string installation;
    std::lock_guard lock(mutex);
    // Only a success is cached, so a failed lookup is tried again on the next call.
    if (!cached) {
        std::error_code error;
        std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
        std::string longPath;
        if (error || !ToLongPath(executable.string(), longPath))
            return false;
        std::string directory = longPath.substr(0, longPath.rfind('\\'));
        const std::string ending = "\\common\\bin";
        // The size test keeps the unsigned subtraction from wrapping. "\opt\zt\common\bin" has 18
        // characters and the ending 11, so the first 7, "\opt\zt", remain.
        if (directory.size() < ending.size() ||
            !platform::EqualsNoCase(std::string_view(directory).substr(directory.size() - ending.size()), ending))
            return false;
        installation = directory.substr(0, directory.size() - ending.size());
        cached = true;
    }
    value = installation;
    return true;
}

}  // namespace

bool IaArgVarExpander::ExpandProgramVariable(std::string& text)
{
    if (text == "$CUR_DIR$") {
        std::error_code error;
        std::filesystem::path current = std::filesystem::current_path(error);
        text = error ? std::string() : platform::ToStoredPath(current.string());
        return true;
    }
    return text == "$ZT_DIR$" && InstallationDirectory(text);
}

bool IaArgVarExpander::Expand(std::string& text) { return ExpandProgramVariable(text); }
