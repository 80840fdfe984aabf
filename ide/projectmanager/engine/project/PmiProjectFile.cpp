/*
 * Converts a project between its in-memory form and two XML documents: the project file, and a
 * debugger settings file with extension .ztd beside it. Writing walks the configurations and then
 * the group tree, and skips a document whose modified mark is not set. Reading first merges the
 * debugger document into the project document in memory, so one pass then restores both.
 * Configurations must be read before flags and members, because those refer to configurations by
 * name and a name that is not found is skipped. Older or damaged settings data is replaced only
 * after a backup of the project file, made at most once per load. Import takes only
 * configurations, groups and files from another project.
 */
#include "ide/projectmanager/engine/project/PmiProjectFile.h"

#include <cwctype>
#include <list>

#include <fcntl.h>
#include <unistd.h>

#include "common/shellkit/IfLogClient.h"
#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/convert/PmiFileSetImporter.h"
#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "ide/projectmanager/engine/project/PmiProjectStrings.h"
#include "ide/projectmanager/engine/project/PmiSettings.h"
#include "ide/projectmanager/engine/project/PmiUnknownSettings.h"
#include "platform/AtomicFile.h"
#include "platform/xmlkit/PxXmlFileLoader.h"
#include "platform/xmlkit/PxXmlFileWriter.h"

namespace {

// Larger than a real distance, so CollapsePath can compare the two results directly and an
// unusable variable loses to a usable one.
constexpr int kNotApplicable = 100000;

// Compares character by character through towlower, so the result follows the current C locale.
bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    }
    return true;
}

// Copies the list into a vector because CollapseTo compares two paths by index.
std::vector<std::wstring> Components(const std::wstring& text)
{
    std::list<std::wstring> parts;
    SplitComponents(text, parts);
    return std::vector<std::wstring>(parts.begin(), parts.end());
}

// One variable's form of the path and its distance: the "..\" steps plus the path's components
// after the shared part.
int CollapseTo(const std::wstring& variable, const std::wstring& path, bool mayStepUp, std::wstring& form,
               PmiArgVarExpander& expander)
{
    // The form is assigned only after the last early return, so on kNotApplicable the caller's
    // text is untouched. CollapsePath relies on this when it preloads both forms with the full
    // path.
    std::wstring value;
    if (!expander.ExpandVar(variable, value))
        return kNotApplicable;
    PathParts valueParts, pathParts;
    // The added backslash makes the last folder of the value part of the directory; without it
    // that folder would be split off as a file name.
    SplitPath(value + L"\\", valueParts);
    SplitPath(path, pathParts);
    // No number of "..\" steps leads from one drive to another.
    if (!EqualNoCase(valueParts.drive, pathParts.drive))
        return kNotApplicable;
    const std::vector<std::wstring> base = Components(valueParts.directory);
    const std::vector<std::wstring> dir = Components(pathParts.directory);
    size_t shared = 0;
    // Counts the leading folders both paths share. With the variable at C:\work\app and the path
    // C:\work\lib\a.c, the shared count is 1 (work), one step up is needed, and the form becomes
    // variable\..\lib\a.c.
    while (shared < base.size() && shared < dir.size() && EqualNoCase(base[shared], dir[shared]))
        ++shared;
    const size_t ups = base.size() - shared;
    // A variable that may not step up can only stand for paths at or below its own folder.
    if (ups > 0 && !mayStepUp)
        return kNotApplicable;
    form = variable;
    for (size_t i = 0; i < ups; ++i)
        form += L"\\..";
    for (size_t i = shared; i < dir.size(); ++i)
        form += L"\\" + dir[i];
    form += L"\\" + pathParts.name + pathParts.extension;
    // The final 1 counts the file name. In the example above the distance is 1 step up + 1 folder
    // (lib) + 1 = 3.
    return static_cast<int>(ups + (dir.size() - shared) + 1);
}

std::wstring NameWithoutExtension(const std::wstring& path)
{
    PathParts parts;
    SplitPath(path, parts);
    return parts.name;
}

// Reading, writing and backup all depend on this file having the project file's name and folder,
// with only the extension changed.
std::wstring DebuggerSettingsPath(const std::wstring& path)
{
    return ChangeExtension(path, L".ztd");
}

// A value that is absent leaves the text empty, and callers treat an empty name as a reason to
// skip the element.
std::wstring WideValue(PxXmlNode node, const char* name)
{
    std::string text;
    node.GetValue(name, text);
    return M2U(text);
}

// For messages that need no answer: the reporter's return value is dropped, and an empty reporter
// makes this a no-op.
void Report(const PmReporter& reporter, const std::string& text)
{
    if (reporter)
        reporter(text, 2);
}

}  // namespace

// Picks the shorter of two variable forms; only the first variable may use "..\" steps. With first
// at C:\work\app, second at C:\zt and the path C:\zt\inc\a.h, the distances are 2 + 2 + 1 = 5 and
// 0 + 1 + 1 = 2, so the second form wins.
std::wstring CollapsePath(const std::wstring& first, const std::wstring& second, const std::wstring& path,
                          PmiArgVarExpander& expander)
{
    std::wstring firstForm = path, secondForm = path;
    const int firstDistance = CollapseTo(first, path, true, firstForm, expander);
    const int secondDistance = CollapseTo(second, path, false, secondForm, expander);
    if (firstDistance == kNotApplicable)
        firstForm = path;
    // A tie goes to the first variable. When neither applies, both distances are 100000, the
    // comparison is false and the unchanged path is returned.
    return firstDistance > secondDistance ? secondForm : firstForm;
}

// Writing.

int PmiProjectFileWriter::Write(const std::wstring& path, const PmReporter& reporter)
{
    // Returns 1 when nothing failed, which includes nothing being modified, 2 when the project
    // file failed, 3 when the debugger settings file failed, and 4 when both failed or there is no
    // configuration to write. The modified marks are only read here, not cleared.
    std::vector<PmiConfiguration*> configurations;
    if (project_.GetConfigurations(configurations) == 0)
        return 4;
    bool projectFailed = false, debuggerFailed = false;
    PathParts parts;
    if (project_.IsModified(false)) {
        PxXmlFileWriter writer("project");
        WriteProjectElement(writer.Root(), false);
        if (!writer.SaveAs(path)) {
            SplitPath(path, parts);
            Report(reporter, PmiFormat(kPmProjectNotWritten, parts.name, parts.extension, writer.ErrorText()));
            projectFailed = true;
        }
    }
    // Tried even after the project file failed, so one unwritable file does not hold back the
    // other.
    if (project_.IsModified(true)) {
        const std::wstring debuggerPath = DebuggerSettingsPath(path);
        PxXmlFileWriter writer("project");
        WriteProjectElement(writer.Root(), true);
        if (!writer.SaveAs(debuggerPath)) {
            SplitPath(debuggerPath, parts);
            Report(reporter, PmiFormat(kPmDebuggerSettingsNotWritten, parts.name, parts.extension, writer.ErrorText()));
            debuggerFailed = true;
        }
    }
    if (projectFailed && debuggerFailed)
        return 4;
    return projectFailed ? 2 : (debuggerFailed ? 3 : 1);
}

// Both documents share this skeleton of version and configurations. The project file adds tool
// settings, flags and members; the debugger file adds debugger settings and plugins. Name, tool
// chain and debug value are repeated in the debugger file, and MergeDebuggerSettings skips them
// there.
void PmiProjectFileWriter::WriteProjectElement(PxXmlNode project, bool debuggerFile)
{
    project.AddValue("fileVersion", kProjectFileVersion);
    std::vector<PmiConfiguration*> configurations;
    project_.GetConfigurations(configurations);
    for (PmiConfiguration* c : configurations) {
        PxXmlNode element = project.NewChild("configuration");
        element.AddValue("name", U2M(c->Name()));
        element.NewChild("toolchain").AddValue("name", U2M(c->ToolChainName()));
        // Flavor 0 is stored as 1 and any other as 0; the reader turns a value other than 1 into
        // the release argument of AddConfiguration.
        element.AddValue("debug", c->FactoryFlavor() == 0 ? 1 : 0);
        WriteSettingsElements(*c, element, project_.RootGroup(), true, debuggerFile);
        if (debuggerFile)
            WriteDebuggerPlugins(*c, element);
    }
    if (!debuggerFile) {
        // The root group's exclusion is not written, and Load accordingly reads only the mfc lists
        // for the root.
        WriteFlags(project, project_.RootGroup(), false, true);
        WriteMembers(project, project_.RootGroup());
    }
}

// Writes one element per owner for which this node has settings of its own; an owner without them
// gets no element. The archive version is stored only at configuration level, which is why
// ReadNodeSettings reads member settings without a version check.
void PmiProjectFileWriter::WriteSettingsElements(PmiConfiguration& configuration, PxXmlNode element, PmiNode* node,
                                                 bool withVersion, bool debuggers)
{
    for (PmiSettingsOwner* owner : debuggers ? configuration.Debuggers() : configuration.Tools()) {
        PmiSettings* settings = configuration.FindSettings(node, owner);
        if (!settings)
            continue;
        const std::wstring name = configuration.OwnerName(owner);
        PxXmlNode s = element.NewChild("settings");
        s.AddValue("name", U2M(name));
        if (withVersion)
            s.AddValue("archiveVersion", configuration.ArchiveVersion(name));
        settings->Store(s.NewChild("data"));
    }
}

// Stores flags as lists of configuration names under the node, not as values under each
// configuration. Empty lists leave no element, so a missing element means that no configuration
// has the flag.
void PmiProjectFileWriter::WriteFlags(PxXmlNode element, PmiNode* node, bool excluded, bool mfc)
{
    std::vector<PmiConfiguration*> configurations;
    project_.GetConfigurations(configurations);
    std::vector<std::string> excludedIn, mfcIn, discardIn;
    for (PmiConfiguration* c : configurations) {
        if (c->IsExplicitlyExcluded(node))
            excludedIn.push_back(U2M(c->Name()));
        // A configuration goes into just one of the two lists: mfc_discard already implies mfc,
        // and ReadFlags sets both flags from it.
        if (c->IsMfcEnabled(node))
            (c->IsMfcSymsEnabled(node) ? discardIn : mfcIn).push_back(U2M(c->Name()));
    }
    auto list = [&](const char* name, const std::vector<std::string>& names) {
        if (names.empty())
            return;
        PxXmlNode e = element.NewChild(name);
        for (const std::string& n : names)
            e.AddValue("configuration", n);
    };
    if (excluded)
        list("excluded", excludedIn);
    if (mfc) {
        list("mfc", mfcIn);
        list("mfc_discard", discardIn);
    }
}

// Recurses depth first through the groups. Each member's element carries its flags, then one
// configuration element for each configuration with local settings on that member.
void PmiProjectFileWriter::WriteMembers(PxXmlNode element, PmiNode* group)
{
    std::vector<PmiConfiguration*> configurations;
    project_.GetConfigurations(configurations);
    std::vector<PmiNode*> children;
    group->GetChildren(&children);
    ProjectExpanderEx expander(project_);
    for (PmiNode* child : children) {
        PxXmlNode e;
        if (child->AsGroup()) {
            e = element.NewChild("group");
            e.AddValue("name", U2M(child->Name()));
            WriteFlags(e, child, true, true);
            WriteMembers(e, child);
        } else if (PmiFile* file = child->AsFile()) {
            e = element.NewChild("file");
            // Paths near the project become relative to $PROJ_DIR$, while files under $ZT_DIR$ use
            // that variable if it gives fewer steps. ReadMembers expands them again with the same
            // kind of expander, so the two must stay in agreement.
            e.AddValue("name", U2M(CollapsePath(L"$PROJ_DIR$", L"$ZT_DIR$", file->Path(), expander)));
            // Files carry only the exclusion list; the mfc lists belong to groups and the root.
            WriteFlags(e, child, true, false);
        } else {
            continue;
        }
        for (PmiConfiguration* c : configurations) {
            if (!c->HasLocalSettings(child))
                continue;
            PxXmlNode local = e.NewChild("configuration");
            local.AddValue("name", U2M(c->Name()));
            // Only tool settings are written for members: the last argument leaves debugger
            // settings at configuration level.
            WriteSettingsElements(*c, local, child, false, false);
        }
    }
}

void PmiProjectFileWriter::WriteDebuggerPlugins(PmiConfiguration& configuration, PxXmlNode element)
{
    const std::vector<PmiConfiguration::PluginEntry> plugins = configuration.DebuggerPlugins();
    if (plugins.empty())
        return;
    PxXmlNode list = element.NewChild("debuggerPlugins");
    for (const PmiConfiguration::PluginEntry& p : plugins) {
        PxXmlNode e = list.NewChild("plugin");
        // Uses the configuration as expander, not the project. Here $ZT_DIR$ is the variable that
        // may step up, and $TOOLKIT_DIR$ applies only to files below it.
        e.AddValue("file", U2M(CollapsePath(L"$ZT_DIR$", L"$TOOLKIT_DIR$", p.descriptionFile, configuration)));
        e.AddValue("loadFlag", p.loadState);
    }
}

// Reading.

void PmiProjectFileReader::MergeDebuggerSettings(PxXmlNode projectRoot, PxXmlNode debuggerRoot)
{
    // If either root is not a project element, nothing is merged and the project document stays as
    // it was loaded.
    if (!projectRoot || projectRoot.Name() != "project" || !debuggerRoot || debuggerRoot.Name() != "project")
        return;
    // Pairs configurations by exact, case-sensitive name. A configuration found only in the
    // debugger document is dropped, because the project file decides which ones exist.
    for (PxXmlNode d = debuggerRoot.FirstChild("configuration"); d; d = d.NextSibling("configuration")) {
        std::string name;
        d.GetValue("name", name);
        PxXmlNode p = projectRoot.FirstChild("configuration");
        for (; p; p = p.NextSibling("configuration")) {
            std::string other;
            if (p.GetValue("name", other) && other == name)
                break;
        }
        if (!p)
            continue;
        for (PxXmlNode x = d.FirstChild(); x; x = x.NextSibling()) {
            const std::string kind = x.Name();
            // These describe the configuration itself and are already in the project document.
            if (kind == "name" || kind == "toolchain" || kind == "debug")
                continue;
            std::string owner;
            x.GetValue("name", owner);
            bool present = false;
            // Settings already in the project document win over those of the same name in the
            // debugger document. Copied elements count too, so of two with one name in the
            // debugger document only the first is taken.
            for (PxXmlNode s = p.FirstChild("settings"); s && !present; s = s.NextSibling("settings")) {
                std::string have;
                present = s.GetValue("name", have) && have == owner;
            }
            if (present)
                continue;
            // Marks the element as coming from the debugger document. It must be added before the
            // copy so that the copy carries it: ReadSettingsElements passes the mark on when it
            // meets an owner it does not know.
            x.NewChild("debugtool");
            p.InsertCopyOfTree(x);
        }
    }
}

// Fills the project step by step and does not undo it: after a failure the configurations already
// added stay in the project, so the caller must not treat it as loaded.
PmiLoadResult PmiProjectFileReader::Load(const std::wstring& path, const PmReporter& reporter)
{
    path_ = path;
    // Reset for each load, since the mark decides both whether to ask about conversion and whether
    // to report ReadConverted.
    backupMade_ = false;
    PxXmlFileLoader loader;
    if (!loader.Load(path)) {
        Report(reporter, PmiFormat(kPmProjectUnreadable, path, loader.ErrorText()));
        return PmiLoadResult::Failed;
    }
    PxXmlFileLoader debugger;
    // A missing or unreadable debugger settings file is not an error; the project then loads
    // without it.
    if (debugger.Load(DebuggerSettingsPath(path)))
        MergeDebuggerSettings(loader.RootElement(), debugger.RootElement());
    PxXmlNode project = loader.RootElement();
    while (project && project.Name() != "project")
        project = project.NextSibling();
    if (!project) {
        Report(reporter, PmiFormat(kPmProjectUnreadable, path, "no project element"));
        return PmiLoadResult::Failed;
    }
    int version = 0;
    if (!project.GetValue("fileVersion", version))
        return PmiLoadResult::NotProject;
    if (version > kProjectFileVersion)
        return PmiLoadResult::TooNew;
    // Must come before ReadFlags and the members, which look configurations up by name.
    const PmiLoadResult result = ReadConfigurations(project, reporter);
    if (result != PmiLoadResult::Read && result != PmiLoadResult::ReadConverted)
        return result;
    ReadFlags(project, project_.RootGroup(), true);
    ReadMembersInOneBatch(project, reporter, false);
    std::vector<PmiConfiguration*> configurations;
    project_.GetConfigurations(configurations);
    // Runs last, when each configuration's settings and all the members are in place.
    for (PmiConfiguration* c : configurations)
        c->CompleteLoad();
    return result;
}

// Creates each configuration and reads its root-level settings at once, stopping at the first
// failure or too-new archive. One converted configuration is enough to make the whole result
// ReadConverted.
PmiLoadResult PmiProjectFileReader::ReadConfigurations(PxXmlNode project, const PmReporter& reporter)
{
    bool converted = false;
    for (PxXmlNode c = project.FirstChild("configuration"); c; c = c.NextSibling("configuration")) {
        const std::wstring name = WideValue(c, "name");
        const std::wstring toolChain = WideValue(c.FirstChild("toolchain"), "name");
        // A missing debug value counts as debug. Import is stricter and fails without it.
        int debug = 1;
        c.GetValue("debug", debug);
        if (name.empty() || toolChain.empty())
            continue;
        PmiConfiguration* configuration = project_.AddConfiguration(name, toolChain, debug != 1, nullptr);
        if (!configuration) {
            Report(reporter, PmiFormat(kPmToolChainMissing, name, toolChain));
            return PmiLoadResult::Failed;
        }
        const PmiLoadResult r = ReadSettingsElements(*configuration, c, project_.RootGroup(), reporter, true);
        if (r == PmiLoadResult::ReadConverted)
            converted = true;
        else if (r != PmiLoadResult::Read)
            return r;
        ReadDebuggerPlugins(*configuration, c);
    }
    return converted ? PmiLoadResult::ReadConverted : PmiLoadResult::Read;
}

// Serves both levels: configuration settings on the root group with version checks, and member
// settings without. Each element goes to a tool, else to a debugger, else to a placeholder for an
// unknown owner.
PmiLoadResult PmiProjectFileReader::ReadSettingsElements(PmiConfiguration& configuration, PxXmlNode element,
                                                         PmiNode* node, const PmReporter& reporter,
                                                         bool checkVersions)
{
    for (PxXmlNode s = element.FirstChild("settings"); s; s = s.NextSibling("settings")) {
        std::string narrowName;
        if (!s.GetValue("name", narrowName))
            continue;
        const std::wstring name = M2U(narrowName);
        int version = 0;
        s.GetValue("archiveVersion", version);
        if (checkVersions) {
            // Checked before the data is touched, so a too-new archive is refused, or a backup
            // made for an old one, before its settings are loaded.
            const Check check = CheckArchiveVersion(configuration, name, version, reporter);
            if (check == Check::TooNew)
                return PmiLoadResult::TooNew;
            if (check == Check::Failed)
                return PmiLoadResult::Failed;
        }
        PxXmlNode data = s.FirstChild("data");
        PmiSettingsOwner* owner = configuration.FindTool(name);
        if (!owner)
            owner = configuration.FindDebugger(name);
        if (owner) {
            PmiSettings* settings = configuration.FindSettings(node, owner);
            // Remembered for RecoverSettings, which must replace an object the node already had
            // but remove one that was added just for this element.
            const bool hadOwn = settings != nullptr;
            if (!settings) {
                // The node has no settings of its own yet, so it starts from a clone of those in
                // effect for it. The clone keeps the load from changing the object it was taken
                // from.
                PmiSettings* used = node->FindSettings(configuration, owner);
                settings = used ? used->Clone() : nullptr;
                if (!settings)
                    continue;
                configuration.AddSettings(node, owner, settings);
            }
            try {
                settings->Load(data);
            } catch (const CGiMessageException& error) {
                // A data error costs only this owner's settings and loading goes on, unless the
                // backup needed first cannot be made. Any other exception ends the read as Failed.
                if (RecoverSettings(configuration, node, owner, hadOwn, error.GetMessage(), reporter) ==
                    Check::Failed)
                    return PmiLoadResult::Failed;
            } catch (...) {
                return PmiLoadResult::Failed;
            }
        } else if (!configuration.IsObsoleteSettings(name)) {
            // Data of an unknown owner is loaded into a placeholder, together with its name, its
            // archive version and the mark set by MergeDebuggerSettings. Names known to be
            // obsolete are dropped silently.
            PmiSettingsOwner* placeholder =
                configuration.AddUnknownOwner(name, version, static_cast<bool>(s.FirstChild("debugtool")));
            auto* unknown = new PmiUnknownSettings(&configuration, placeholder);
            unknown->Load(data);
            configuration.AddSettings(project_.RootGroup(), placeholder, unknown);
        }
    }
    // The backup mark stands for conversion: it is set for an older archive and also when
    // RecoverSettings had to reset something, in this configuration or an earlier one.
    return backupMade_ ? PmiLoadResult::ReadConverted : PmiLoadResult::Read;
}

// Compares the stored version with the one the configuration now uses. If the current version is
// 5, a stored 6 is TooNew, 5 goes on, and 4 leads to the question and a backup. An element without
// a version arrives as 0.
PmiProjectFileReader::Check PmiProjectFileReader::CheckArchiveVersion(PmiConfiguration& configuration,
                                                                      const std::wstring& name, int version,
                                                                      const PmReporter& reporter)
{
    const int current = configuration.ArchiveVersion(name);
    PathParts parts;
    SplitPath(path_, parts);
    // -1 means the name has no version here. It is reported unless obsolete, and reading goes on
    // so the caller can deal with the data.
    if (current == -1) {
        if (!configuration.IsObsoleteSettings(name))
            Report(reporter, PmiFormat(kPmUnknownSettings, parts.name, name));
        return Check::GoOn;
    }
    if (version > current)
        return Check::TooNew;
    // Once a backup exists, the user has accepted or the file is already preserved, so older
    // archives later in the same load raise no further question.
    if (version == current || backupMade_)
        return Check::GoOn;
    if (reporter && reporter(PmiFormat(kPmConvertQuestion, parts.name, parts.extension), 1) != 3) {
        Report(reporter, PmiProjectString(kPmConversionDeclined));
        return Check::Failed;
    }
    // Without a backup there is no conversion: the load fails here, before the older data is read.
    if (!MakeProjectBackup(path_)) {
        Report(reporter, PmiProjectString(kPmBackupFailed));
        return Check::Failed;
    }
    backupMade_ = true;
    return Check::GoOn;
}

// Logs the data error, makes sure a backup exists and then puts the node back in a usable state.
// Unlike a version conversion, it informs the user without asking.
PmiProjectFileReader::Check PmiProjectFileReader::RecoverSettings(PmiConfiguration& configuration, PmiNode* node,
                                                                  PmiSettingsOwner* owner, bool hadOwn,
                                                                  const std::string& error,
                                                                  const PmReporter& reporter)
{
    static IfLogClient log("Build", "YTD");
    const std::wstring name = configuration.OwnerName(owner);
    log.Log(4, PmiFormat(kPmSettingsDataError, configuration.Name(), project_.Name(), name));
    const size_t paren = error.find('(');
    // Logs the message from its first parenthesis on, or whole if it has none: "Load error (bad
    // value)" becomes "(bad value)" after the indent.
    log.Log(4, "  " + (paren == std::string::npos ? error : error.substr(paren)));
    log.Log(4, PmiFormat(kPmSettingsReset, name));
    if (!backupMade_) {
        Report(reporter, PmiProjectString(kPmSettingsDataBackup));
        log.Log(4, PmiProjectString(kPmBackupMadeLog));
        if (!MakeProjectBackup(path_)) {
            Report(reporter, PmiProjectString(kPmBackupFailed));
            return Check::Failed;
        }
        backupMade_ = true;
    }
    if (hadOwn) {
        // Replaces (and deletes) the object that failed.
        configuration.AddSettings(node, owner, configuration.CreateOwnerSettings(owner));
    } else {
        // Removes the half-loaded clone, so the node has no settings of its own for this owner
        // again.
        configuration.RemoveSettings(node, owner);
    }
    return Check::GoOn;
}

// An entry counts only if both its values are present. The file text is passed on as stored, with
// its variables not expanded here.
void PmiProjectFileReader::ReadDebuggerPlugins(PmiConfiguration& configuration, PxXmlNode element)
{
    PxXmlNode list = element.FirstChild("debuggerPlugins");
    for (PxXmlNode p = list.FirstChild("plugin"); p; p = p.NextSibling("plugin")) {
        std::string file;
        bool load = false;
        if (p.GetValue("file", file) && p.GetValue("loadFlag", load))
            configuration.SetDebuggerPluginLoadStateByFile(M2U(file), load);
    }
}

// One call reads either the exclusion list or the two mfc lists, depending on the last argument;
// groups need both calls. Flags are only switched on, so a configuration that is not listed keeps
// what it has.
void PmiProjectFileReader::ReadFlags(PxXmlNode element, PmiNode* node, bool mfc)
{
    auto each = [&](const char* list, auto apply) {
        std::vector<std::string> names;
        element.FirstChild(list).GetMultiValue("configuration", names);
        for (const std::string& n : names) {
            // Names of configurations the project does not have are ignored.
            if (PmiConfiguration* c = project_.FindConfiguration(M2U(n)))
                apply(*c);
        }
    };
    if (!mfc) {
        each("excluded", [&](PmiConfiguration& c) { c.SetExcluded(node, true); });
        return;
    }
    each("mfc", [&](PmiConfiguration& c) { c.SetMfcEnabled(node, true); });
    each("mfc_discard", [&](PmiConfiguration& c) {
        c.SetMfcEnabled(node, true);
        c.SetMfcSymsEnabled(node, true);
    });
}

// The batch must be closed on every way out, so an exception ends it before passing on; otherwise
// the project would stay in batch mode.
void PmiProjectFileReader::ReadMembersInOneBatch(PxXmlNode project, const PmReporter& reporter, bool import)
{
    project_.BeginMemberBatch();
    try {
        ReadMembers(project, project_.RootGroup(), reporter, import);
    } catch (...) {
        project_.EndMemberBatch();
        throw;
    }
    project_.EndMemberBatch();
}

// At each level all groups are inserted, with their contents, before the files, whatever their
// order in the document. In an import only the tree is taken over: flags and settings are not
// read.
void PmiProjectFileReader::ReadMembers(PxXmlNode element, PmiNode* parent, const PmReporter& reporter, bool import)
{
    for (PxXmlNode g = element.FirstChild("group"); g; g = g.NextSibling("group")) {
        const std::wstring name = WideValue(g, "name");
        if (name.empty())
            continue;
        PmiGroup* group = project_.InsertGroup(parent, name);
        if (!group)
            continue;
        if (!import) {
            ReadFlags(g, group, false);
            ReadFlags(g, group, true);
            ReadNodeSettings(g, group, reporter);
        }
        ReadMembers(g, group, reporter, import);
    }
    ProjectExpanderEx expander(project_);
    for (PxXmlNode f = element.FirstChild("file"); f; f = f.NextSibling("file")) {
        const std::wstring stored = WideValue(f, "name");
        if (stored.empty())
            continue;
        std::wstring expanded;
        // If expansion fails, the stored text itself is tried as the path.
        if (!PmiArgVarExpander::ExpandVars(stored, expanded, expander))
            expanded = stored;
        std::wstring normal;
        if (!NormalizePath(expanded, normal)) {
            // A path that cannot be normalized loses only that member: it is logged and the rest
            // are still read.
            LogBuild(kBuildError, M2U(PmiFormat(kPmBadMemberPath, expanded)));
            continue;
        }
        PmiFile* file = project_.InsertFile(parent, normal);
        if (!file || import)
            continue;
        ReadFlags(f, file, false);
        ReadNodeSettings(f, file, reporter);
    }
}

// Member settings sit in configuration elements under the member, matched by name; those for a
// configuration the project lacks are skipped.
void PmiProjectFileReader::ReadNodeSettings(PxXmlNode element, PmiNode* node, const PmReporter& reporter)
{
    for (PxXmlNode x = element.FirstChild("configuration"); x; x = x.NextSibling("configuration")) {
        if (PmiConfiguration* c = project_.FindConfiguration(WideValue(x, "name")))
            ReadSettingsElements(*c, x, node, reporter, false);
    }
}

// Adds another project's configurations and members to this one. At least one configuration must
// already exist, because the first one's tool chain is used for all the imported ones. As in Load,
// a failure midway leaves what was already added.
PmiLoadResult PmiProjectFileReader::Import(const std::wstring& path, const PmReporter& reporter)
{
    std::vector<PmiConfiguration*> configurations;
    if (project_.GetConfigurations(configurations) == 0)
        return PmiLoadResult::Failed;
    const std::wstring toolChain = configurations.front()->ToolChainName();
    PxXmlFileLoader loader;
    if (!loader.Load(path)) {
        // Not XML: a file set of the earlier generation, or nothing to import.
        if (PmiFileSetImporter(*configurations.front()).Import(path))
            return PmiLoadResult::Read;
        Report(reporter, PmiFormat(kPmProjectUnreadable, path, loader.ErrorText()));
        return PmiLoadResult::Failed;
    }
    PxXmlNode project = loader.RootElement();
    while (project && project.Name() != "project")
        project = project.NextSibling();
    int version = 0;
    if (!project || !project.GetValue("fileVersion", version))
        return PmiLoadResult::Failed;
    if (version > kProjectFileVersion)
        return PmiLoadResult::TooNew;
    for (PxXmlNode c = project.FirstChild("configuration"); c; c = c.NextSibling("configuration")) {
        const std::wstring name = WideValue(c, "name");
        int debug = 0;
        if (!c.GetValue("debug", debug))
            return PmiLoadResult::Failed;
        // A configuration with the same name is left as it is; its counterpart in the imported
        // file is ignored.
        if (name.empty() || project_.FindConfiguration(name))
            continue;
        if (!project_.AddConfiguration(name, toolChain, debug != 1, nullptr)) {
            Report(reporter, PmiFormat(kPmImportConfigurationFailed, name));
            return PmiLoadResult::Failed;
        }
    }
    ReadMembersInOneBatch(project, reporter, true);
    return PmiLoadResult::Read;
}

// Backups.

namespace {

// Copies without replacing an existing file: the bytes go to a temporary file beside the target,
// which is then linked to the target name (refused when the name exists) and removed.
enum class CopyResult { Ok, Exists, Failed };

// The link call tests for the name and creates it in one step, so a file that appears at the
// target meanwhile is not overwritten, as it could be with a separate existence check.
CopyResult CopyNew(const std::string& from, const std::string& to)
{
    std::string bytes;
    if (!platform::ReadWholeFile(from, bytes))
        return CopyResult::Failed;
    const std::string temp = to + ".tmp-backup";
    if (!platform::WriteFileAtomically(temp, bytes))
        return CopyResult::Failed;
    const int rc = link(temp.c_str(), to.c_str());
    // Saved at once because the unlink below may change errno, which decides between Exists and
    // Failed.
    const int error = errno;
    // Needed on both outcomes: after success the bytes live on under the target name, after
    // failure the temporary file would be left behind.
    unlink(temp.c_str());
    if (rc == 0)
        return CopyResult::Ok;
    return error == EEXIST ? CopyResult::Exists : CopyResult::Failed;
}

}  // namespace

// Tries up to 21 names beside the project file, the plain one and then numbers 2 to 21 (n = 1
// passes 2), and returns false when all are taken. Earlier backups of the project file are not
// replaced.
bool PmiProjectFileReader::MakeProjectBackup(const std::wstring& path)
{
    PathParts parts;
    SplitPath(path, parts);
    const std::wstring folder = parts.drive + parts.directory + L"\\";
    for (int n = 0; n <= 20; ++n) {
        const std::wstring candidate =
            M2U(n == 0 ? PmiFormat(kPmBackupName, parts.name) : PmiFormat(kPmBackupNameNumbered, n + 1, parts.name));
        const CopyResult copied = CopyNew(NativePath(path), NativePath(folder + candidate + parts.extension));
        if (copied == CopyResult::Ok) {
            std::string bytes;
            // The debugger settings are saved under the same backup name so the pair stays
            // together. A project without that file still counts as backed up.
            if (platform::ReadWholeFile(NativePath(folder + parts.name + L".ztd"), bytes))
                platform::WriteFileAtomically(NativePath(folder + candidate + L".ztd"), bytes);
            return true;
        }
        // Only a taken name is worth another try; a read or write error would most likely repeat
        // under the next name.
        if (copied == CopyResult::Failed)
            return false;
    }
    return false;
}
