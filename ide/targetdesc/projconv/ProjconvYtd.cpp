/*
 * Answers the engine's questions about the earlier tool chain. One flag, set at construction,
 * switches the names, the tool table and the option sets between application and library projects;
 * the extension map is the same for both.
 */
#include "ide/targetdesc/projconv/ProjconvYtd.h"

#include <memory>

#include "ide/targetdesc/projconv/ProjconvOptionSets.h"

namespace projconv {

namespace {

// Made on first request and kept for the module; GetCmdTarget lends it out, so callers must not
// delete it.
std::unique_ptr<YtdCmdTarget> gCmdTarget;

}  // namespace

// A null registry is passed back untouched. Otherwise the same pointer returns, now filled.
COHRegistryI* ytddll::DefineSettings(COHRegistryI* registry)
{
    if (registry != nullptr)
        RegisterOptionSets(*registry, Library());
    return registry;
}

void CYtd::TargetName(std::string& text) { text = library_ ? "SAM8@ - Library" : "SAM8@ - Application"; }
void CYtd::LinkerName(std::string& text) { text = library_ ? "PACKO" : "JOINEX"; }
void CYtd::DebuggerName(std::string& text) { text = library_ ? "" : "PROBIX"; }

void CYtd::GetExtensionMap(std::vector<YtdExtensionEntry>& entries)
{
    for (const char* input : {".c", ".cpp"})
        entries.push_back({input, ".r18", "QUILLC"});
    for (const char* input : {".msa", ".s18", ".asm"})
        entries.push_back({input, ".r18", "QUILLA"});
    entries.push_back({".r18", ".r18", ""});
    for (const char* input : {".htm", ".html", ".gif", ".class", ".jar", ".jpg"})
        entries.push_back({input, ".r18", "@PAGESMITH@QUILLC"});
}

// Librarian and linker take the same third place, so both kinds of project get four entries.
void CYtd::GetToolExecutables(std::vector<YtdToolEntry>& entries)
{
    entries.push_back({"QUILLC", "quillc.exe", 1, 1});
    entries.push_back({"QUILLA", "quilla.exe", 2, 1});
    if (library_)
        entries.push_back({"PACKO", "packo.exe", 3, 1});
    else
        entries.push_back({"JOINEX", "joinex.exe", 3, 1});
    entries.push_back({"@PAGESMITH@QUILLC", "pagesmith.exe", 6, 1});
}

YtdCmdTarget* CYtd::GetCmdTarget()
{
    if (!gCmdTarget)
        gCmdTarget = std::make_unique<YtdCmdTarget>();
    return gCmdTarget.get();
}

}  // namespace projconv
