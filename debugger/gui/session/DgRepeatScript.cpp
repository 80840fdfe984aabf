/*
 * Turns a session's settings into a shell script and writes it next to the settings file. The text
 * is put together in memory, with the session's values in the command quoted as single shell
 * words. It then goes to an output file that takes the older script's place only when it is
 * committed.
 */
#include "debugger/gui/session/DgRepeatScript.h"

#include <memory>

#include "platform/OutputFile.h"
#include "platform/Paths.h"

namespace {

// The script's texts: what it is for, and the plug-ins the session had (a remark only: the
// batch debugger takes the library-support plug-in of its own, named in place of the
// placeholder).
constexpr const char* kHeader =
    "#!/bin/sh\n"
    "# Repeats the debug session with the batch debugger: sh <this file> <debug file>\n"
    "# Name the batch debugger's library-support plug-in, mimicbatch.so, in place of the placeholder of --plugin.\n";
constexpr const char* kPluginsRemark = "# The session's plug-ins:\n";

// A remark ends at its line: a line end in a path would start a command.
std::string RemarkText(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

std::string DgRepeatScriptPath(const std::string& settingsPath) {
    // A dot counts as an extension only after the last slash: "/a.b/run" keeps its whole name and
    // gives "/a.b/run.probix.sh", while "/a/run.cfg" gives "/a/run.probix.sh".
    const std::size_t slash = settingsPath.find_last_of("/\\");
    const std::size_t dot = settingsPath.rfind('.');
    const std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                 ? settingsPath
                                 : settingsPath.substr(0, dot);
    return stem + ".probix.sh";
}

std::string DgShellQuote(const std::string& text) {
    // Nothing but a single quote is special inside single quotes, so each one closes the string,
    // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string DgRepeatScriptText(const DgRepeatSession& s) {
    std::string text = kHeader;
    // "$1" is left outside the single quotes, since the shell must put the debug file in when the
    // script runs.
    text += DgShellQuote(s.installDir + "/common/bin/probixbat") + " " + DgShellQuote(s.processor) + " " +
            DgShellQuote(s.driver) + " \"$1\" --plugin " + DgShellQuote(s.toolkitDir + "/bin/<libsupport_plugin>") +
            " ";
    for (const std::string& macro : s.setupMacros)
        if (!macro.empty()) text += "--macro " + DgShellQuote(macro) + " ";
    text += "--backend -B";
    for (const std::string& argument : s.backend) text += " " + DgShellQuote(argument);
    text += "\n\n\n";
    text += kPluginsRemark;
    for (const std::string& plugin : s.plugins)
        if (!plugin.empty()) text += "#    " + RemarkText(plugin) + "\n";
    return text;
}

bool DgWriteRepeatScript(const std::string& settingsPath, const DgRepeatSession& session, std::string& reason) {
    const std::string path = platform::ToPosixPath(DgRepeatScriptPath(settingsPath));
    std::unique_ptr<platform::OutputFile> file = platform::OutputFile::Create(path, nullptr, reason);
    if (!file) return false;
    if (!file->SetPermissions(0755) || !file->Write(DgRepeatScriptText(session))) {
        // The reason is fetched before Discard gives the unfinished file up.
        reason = file->FailureReason();
        file->Discard();
        return false;
    }
    return file->Commit(reason);
}
