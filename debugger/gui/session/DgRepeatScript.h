#pragma once
#include <string>
#include <vector>

// The script written at every session start that repeats the session with the batch debugger:
// `sh <script> <debug file>` runs probixbat with the session's processor descriptor, driver,
// set-up macro files and back-end arguments. Every argument is quoted for the shell, so no
// character of a path or an argument is run as a command.
struct DgRepeatSession {
    std::string installDir;  // the expanded $ZT_DIR$
    std::string toolkitDir;  // the expanded $TOOLKIT_DIR$
    std::string processor;   // the processor descriptor found for the session
    std::string driver;
    std::vector<std::string> setupMacros;
    std::vector<std::string> backend;
    std::vector<std::string> plugins;  // listed in remarks only
};

// The settings file's path with everything from its last "." on replaced by ".probix.sh".
std::string DgRepeatScriptPath(const std::string& settingsPath);
// The text in single quotes, each single quote written as '\''.
std::string DgShellQuote(const std::string& text);
std::string DgRepeatScriptText(const DgRepeatSession& session);
// Writes the script beside the settings file (a temporary file renamed over it, mode 0755).
// False, with the reason, when it cannot be written; an older script then stays as it was.
bool DgWriteRepeatScript(const std::string& settingsPath, const DgRepeatSession& session, std::string& reason);
