/*
 * Holds a project's tree, files and configurations, and loads, converts and saves its project
 * file. The project owns every node and configuration, while the tree links them by plain
 * pointers. Edits of the tree follow one path: refuse when locked, change the links, invalidate
 * the build trees, mark the project modified. Loading goes through the reader, or through the
 * converter first for the earlier format, and then settles the checksum, dependencies and modified
 * flags. Live projects are also kept in a process-wide list under a mutex.
 */
#include "ide/projectmanager/engine/project/PmiProject.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cwctype>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>

#include "common/shellkit/IfArgVars.h"
#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/convert/PmiOldProjectConverter.h"
#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/project/PmBuildEvent.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "ide/projectmanager/engine/project/PmiProjectFile.h"
#include "ide/projectmanager/engine/project/PmiProjectStrings.h"
#include "platform/AtomicFile.h"

namespace {

struct NoCaseLess {
    bool operator()(std::wstring_view a, std::wstring_view b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
            return std::towlower(static_cast<wint_t>(x)) < std::towlower(static_cast<wint_t>(y));
        });
    }
};

// Equality by the ordering itself: two strings are equal when neither sorts before the other.
bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    return !NoCaseLess()(a, b) && !NoCaseLess()(b, a);
}

std::mutex& LiveProjectsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Made on first use. The caller must hold LiveProjectsMutex for as long as it uses the reference.
std::vector<PmiProject*>& LiveProjects()
{
    static std::vector<PmiProject*> projects;
    return projects;
}

wchar_t FoldLetter(wchar_t c)
{
    // ASCII letters are folded without a library call, as this runs for every letter of every path
    // looked up.
    if (c < 0x80)
        return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

// Paths by their letters folded, without a folded copy per lookup: keys are stored folded, and
// a path asked for is folded as it is hashed and compared.
struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::wstring_view path) const
    {
        size_t hash = 14695981039346656037u;
        // Hashes the folded letters, so C:\A.c and c:\a.C land in the same bucket. FoldedEqual
        // must fold in the same way, or equal paths could hash apart and not be found.
        for (wchar_t c : path)
            hash = (hash ^ size_t(uint32_t(FoldLetter(c)))) * 1099511628211u;
        return hash;
    }
};

struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::wstring_view a, std::wstring_view b) const
    {
        // Folding maps one letter to one letter, so paths of different length cannot be equal.
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i] && FoldLetter(a[i]) != FoldLetter(b[i]))
                return false;
        }
        return true;
    }
};

}  // namespace

// The state of a project. The tree's groups hold plain pointers into root, files and groups, so a
// node taken off the tree stays here and its pointer stays valid until the project goes.
struct PmiProject::Body {
    std::wstring name;
    std::wstring path;
    PmiToolChainManager* toolChains = nullptr;
    std::unique_ptr<PmiGroup> root;
    std::vector<std::unique_ptr<PmiConfiguration>> configurations;
    // By the path with its letters folded: one hash per lookup instead of a case-folding
    // comparison per tree level (a no-op make looks up every input and every include).
    std::unordered_map<std::wstring, std::unique_ptr<PmiFile>, FoldedHash, FoldedEqual> files;
    std::vector<std::unique_ptr<PmiGroup>> groups;
    // The flags and the lock count are atomic, so they can be read and changed without a mutex;
    // the containers above have no such protection.
    std::atomic<bool> modified{false};
    std::atomic<bool> debuggerModified{false};
    std::atomic<int> lockCount{0};
    // Of the project file as last loaded or saved, unless SetChecksum replaced it.
    uint32_t checksum = 0;
    // How many BeginMemberBatch calls are still open.
    int memberBatches = 0;
    // Set when a file was inserted during a batch and the relink was put off.
    bool relinkPending = false;
};

PmiProject::PmiProject(PmiToolChainManager* toolChains) : body_(std::make_unique<Body>())
{
    body_->toolChains = toolChains;
    body_->root = std::make_unique<PmiGroup>(L"root");
    // CollectMembers and CanMoveNode look at the member flag, and nothing ever adds the root to a
    // group that would set it.
    body_->root->SetMember(true);
    CreateDepDatabase();
    // Listed last, so AllProjects cannot hand out a project whose body is still being set up.
    std::lock_guard<std::mutex> lock(LiveProjectsMutex());
    LiveProjects().push_back(this);
}

PmiProject::~PmiProject()
{
    // Configurations first: each stops its background thread, which reads the tree.
    body_->configurations.clear();
    // Still ahead of the nodes, which are deleted with body_ after this destructor's body has run.
    DestroyDepDatabase();
    {
        std::lock_guard<std::mutex> lock(LiveProjectsMutex());
        auto& live = LiveProjects();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }
}

void PmiProject::SetFilePath(const std::wstring& path)
{
    // The host has no short names, so a path is already in its long form.
    body_->path = path;
    PathParts parts;
    SplitPath(path, parts);
    body_->name = parts.name;
}

const std::wstring& PmiProject::FilePath() const { return body_->path; }
const std::wstring& PmiProject::Name() const { return body_->name; }
PmiGroup* PmiProject::RootGroup() const { return body_->root.get(); }
PmiToolChainManager* PmiProject::ToolChains() const { return body_->toolChains; }
PmiDepDatabase* PmiProject::DepDatabase() const { return depDatabase_; }
uint32_t PmiProject::Checksum() const { return body_->checksum; }
void PmiProject::SetChecksum(uint32_t checksum) { body_->checksum = checksum; }

int PmiProject::GetConfigurations(std::vector<PmiConfiguration*>& configurations) const
{
    // Appends, like the other collecting methods: the result counts what the vector already held
    // as well.
    for (const auto& c : body_->configurations)
        configurations.push_back(c.get());
    return static_cast<int>(configurations.size());
}

PmiConfiguration* PmiProject::FindConfiguration(const std::wstring& name) const
{
    for (const auto& c : body_->configurations) {
        // Configuration names are compared with regard to case, unlike paths.
        if (c->Name() == name)
            return c.get();
    }
    return nullptr;
}

void PmiProject::AppendConfiguration(std::unique_ptr<PmiConfiguration> configuration)
{
    body_->configurations.push_back(std::move(configuration));
}

bool PmiProject::RemoveConfiguration(PmiConfiguration* configuration)
{
    // False for a locked project and for a configuration that is not in this one; in both cases
    // nothing is changed.
    if (IsLocked())
        return false;
    auto& list = body_->configurations;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == configuration; });
    if (it == list.end())
        return false;
    // Background work is stopped while the configuration is still whole and listed.
    configuration->EnableBackgroundProcessing(false);
    // A copy, because erasing deletes the configuration and the name is needed after that.
    const std::wstring name = configuration->Name();
    list.erase(it);
    RemoveDepGraph(name);
    SetModified(true);
    SetDebuggerSettingsModified(true);
    return true;
}

void PmiProject::InvalidateAllBuildTrees()
{
    for (const auto& c : body_->configurations)
        c->InvalidateBuildTree();
}

void PmiProject::ForceRelinkAll()
{
    for (const auto& c : body_->configurations)
        c->ForceRelink();
}

PmiGroup* PmiProject::InsertGroup(PmiNode* parent, const std::wstring& name)
{
    if (IsLocked() || !parent)
        return nullptr;
    auto group = std::make_unique<PmiGroup>(name);
    PmiGroup* made = group.get();
    body_->groups.push_back(std::move(group));
    // AddChild only sorts the node in and sets the member flag, so the parent link is made here.
    made->SetParent(parent);
    parent->AddChild(made);
    InvalidateAllBuildTrees();
    SetModified(true);
    return made;
}

// One node per path without regard to case: asking for c:\src\A.c after C:\src\a.c returns the
// first node, which keeps its first spelling. The parent is used only for a node made by this
// call; one that exists already is returned as it is linked.
PmiFile* PmiProject::FileNode(PmiNode* parent, const std::wstring& path)
{
    auto it = body_->files.find(std::wstring_view(path));
    if (it != body_->files.end())
        return it->second.get();
    // The key is a folded copy; the file itself keeps the path as it was given.
    std::wstring key(path.size(), L'\0');
    std::transform(path.begin(), path.end(), key.begin(), FoldLetter);
    auto file = std::make_unique<PmiFile>(path);
    PmiFile* made = file.get();
    body_->files.emplace(std::move(key), std::move(file));
    if (parent) {
        made->SetParent(parent);
        parent->AddChild(made);
    }
    return made;
}

PmiFile* PmiProject::InsertFile(PmiNode* parent, const std::wstring& path)
{
    if (IsLocked() || !parent)
        return nullptr;
    PmiFile* file = FileNode(parent, path);
    // The node may be known from a build and have no parent yet; it is linked now. One that
    // already sits in a group stays there, whatever parent was asked for.
    if (!file->Parent()) {
        file->SetParent(parent);
        parent->AddChild(file);
    }
    InvalidateAllBuildTrees();
    SetModified(true);
    file->SetMember(true);
    // Within a batch the relink is only noted, so that adding many files forces it once and not
    // once per file.
    if (body_->memberBatches > 0)
        body_->relinkPending = true;
    else
        ForceRelinkAll();
    return file;
}

void PmiProject::BeginMemberBatch() { ++body_->memberBatches; }

void PmiProject::EndMemberBatch()
{
    // Only the outermost end relinks. With two batches open and three files inserted, the first
    // end lowers the count to 1 and returns, the second lowers it to 0 and relinks once. An end
    // without a begin finds 0 and leaves the count alone.
    if (body_->memberBatches == 0 || --body_->memberBatches > 0 || !body_->relinkPending)
        return;
    body_->relinkPending = false;
    ForceRelinkAll();
}

bool PmiProject::RemoveMember(PmiNode* node)
{
    // The root has no parent and so cannot be removed.
    if (IsLocked() || !node || !node->Parent())
        return false;
    // Takes the whole subtree apart, clearing the parent and member flag of each node in it. The
    // nodes are not deleted, and a file inserted again later gets its old node back.
    node->Parent()->RemoveSubtree(node);
    InvalidateAllBuildTrees();
    SetModified(true);
    ForceRelinkAll();
    return true;
}

bool PmiProject::CanMoveNode(PmiNode* node, PmiNode* target) const
{
    if (!node || !target || !target->IsMember() || !target->AsGroup())
        return false;
    // A group moved into itself or below itself would cut a loop off the tree; a move to the
    // present parent would change nothing.
    if (node == target || node->IsAncestorOf(target) || target == node->Parent())
        return false;
    if (node->IsMember())
        return node->Parent() != nullptr;
    // A node that is no member may still be dragged in when it is a file, such as a generated one.
    return node->AsFile() != nullptr;
}

bool PmiProject::MoveNode(PmiNode* node, PmiNode* target)
{
    if (IsLocked() || !CanMoveNode(node, target))
        return false;
    if (node->IsMember() && node->Parent()) {
        // Called while the node still hangs in its old place, so that a configuration can compare
        // both places.
        for (const auto& c : body_->configurations)
            c->CheckMove(node, target);
        // Clears the parent and member flag; the two calls below set them again for the new group.
        node->Parent()->RemoveChild(node);
    }
    node->SetParent(target);
    target->AddChild(node);
    InvalidateAllBuildTrees();
    SetModified(true);
    return true;
}

namespace {

void CollectMembers(PmiNode* node, std::vector<PmiFile*>& files)
{
    std::vector<PmiNode*> children;
    node->GetChildren(&children);
    for (PmiNode* child : children) {
        // A group that is no member is skipped with everything below it, so generated files
        // gathered in such a group do not count as project files.
        if (!child->IsMember())
            continue;
        if (PmiFile* file = child->AsFile())
            files.push_back(file);
        else
            CollectMembers(child, files);
    }
}

}  // namespace

int PmiProject::GetMemberFiles(std::vector<PmiFile*>& files) const
{
    CollectMembers(body_->root.get(), files);
    return static_cast<int>(files.size());
}

bool PmiProject::IsModified(bool debugger) const
{
    return debugger ? body_->debuggerModified.load() : body_->modified.load();
}

void PmiProject::SetModified(bool modified)
{
    // The exchange reads and sets in one step, so the event is raised only on a real change, and
    // only once when two threads set the same value together.
    if (body_->modified.exchange(modified) != modified)
        RaiseNodeEvent(PmiNodeEvent{nullptr, nullptr, 4});
}

void PmiProject::SetDebuggerSettingsModified(bool modified)
{
    if (body_->debuggerModified.exchange(modified) != modified)
        RaiseNodeEvent(PmiNodeEvent{nullptr, nullptr, 4});
}

void PmiProject::ConfigurationChanged(PmiConfiguration* configuration)
{
    // Null stands for a change tied to no configuration: the project is marked modified but no
    // build tree is touched.
    if (configuration)
        configuration->InvalidateBuildTree();
    SetModified(true);
}

void PmiProject::DebuggerSettingsChanged(PmiConfiguration*)
{
    SetDebuggerSettingsModified(true);
}

// Locks nest by count, and each needs its own Unlock. While the count is above zero, inserting,
// removing and moving nodes and adding or removing configurations are refused.
void PmiProject::Lock() { ++body_->lockCount; }
void PmiProject::Unlock() { --body_->lockCount; }
bool PmiProject::IsLocked() const { return body_->lockCount.load() > 0; }

bool PmiProject::ExpandVar(const std::wstring& name, std::wstring& value)
{
    const std::wstring& path = body_->path;
    if (name == L"$PROJ_DIR$") {
        // The drive and directory SplitPath would give: the path up to its last separator after
        // the drive, a backslash there dropped (asked for every output of a build, so without
        // splitting the path).
        const size_t drive = path.size() >= 2 && path[1] == L':' ? 2 : 0;
        // C:\work\demo.ztp gives C:\work, and C:\demo.ztp gives C: alone, since the backslash
        // after the drive is dropped too. A path without a separator gives just its drive, or
        // nothing. A forward slash at the end is kept.
        const size_t last = path.find_last_of(L"\\/");
        size_t end = last == std::wstring::npos || last < drive ? drive : last + 1;
        if (end > drive && path[end - 1] == L'\\')
            --end;
        value = path.substr(0, end);
        return true;
    }
    if (name == L"$PROJ_FNAME$") {
        value = body_->name;
        return true;
    }
    if (name == L"$PROJ_PATH$") {
        value = path;
        return true;
    }
    if (name == L"$PROJ_FILES$" || name == L"$PATHS_OF_PROJECT_HEADER_FILES$") {
        std::vector<PmiFile*> files;
        GetMemberFiles(files);
        std::vector<std::wstring> lines;
        if (name == L"$PROJ_FILES$") {
            for (PmiFile* f : files)
                lines.push_back(f->Path());
        } else {
            static const std::wstring kHeaders[] = {L".h", L".hh", L".hpp"};
            // A set, so a folder with many headers is named once and the folders come out sorted.
            // Spellings that differ in case remain separate entries.
            std::set<std::wstring> folders;
            for (PmiFile* f : files) {
                const bool header = std::any_of(std::begin(kHeaders), std::end(kHeaders),
                                                [&](const std::wstring& e) { return EqualNoCase(e, f->Extension()); });
                if (!header)
                    continue;
                PathParts parts;
                SplitPath(f->Path(), parts);
                // The directory comes without its last backslash, so one is added to complete the
                // folder.
                folders.insert(parts.drive + parts.directory + L"\\");
            }
            for (const std::wstring& folder : folders)
                lines.push_back(L"-I" + folder);
        }
        // One entry per line with no newline at the end. A project without matching files gives an
        // empty value and still returns true, as the variable is known.
        std::wstring joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i)
                joined += L'\n';
            joined += lines[i];
        }
        value = joined;
        return true;
    }
    return false;
}

int PmiProject::AllProjects(std::vector<PmiProject*>& projects)
{
    // The lock covers only the copying: the caller gets plain pointers, which do not keep a
    // project alive.
    std::lock_guard<std::mutex> lock(LiveProjectsMutex());
    const auto& live = LiveProjects();
    projects.insert(projects.end(), live.begin(), live.end());
    return static_cast<int>(projects.size());
}

bool ProjectExpanderEx::ExpandVar(const std::wstring& name, std::wstring& value)
{
    // The project's own names win; only a name it does not know goes on to the argument variables.
    // When both refuse, the value is left as it was.
    if (project_.ExpandVar(name, value))
        return true;
    std::string text = U2M(name);
    std::string failed;
    if (!IfExpandSingleArgVars(text, false, failed))
        return false;
    value = M2U(text);
    return true;
}

PmiConfiguration* PmiProject::AddConfiguration(const std::wstring& name, const std::wstring& toolChainName,
                                               bool release, const PmiConfiguration* base)
{
    if (IsLocked())
        return nullptr;
    PmiToolChain* toolChain = FindToolChain(toolChainName);
    if (!toolChain)
        return nullptr;
    // The dependency graph is found by the configuration's name, the same key RemoveConfiguration
    // later drops it by.
    auto made = std::make_unique<PmiConfiguration>(this, name, toolChain, DepGraphFor(name), release ? 1 : 0);
    // A new configuration starts either as a copy of the base, exclusions included, or from
    // factory settings. It is filled before it joins the list, so the project never holds it half
    // made.
    if (base) {
        made->CopySettingsFrom(*base);
        made->CopyExclusionsFrom(*base);
    } else {
        made->CreateFactorySettings();
    }
    PmiConfiguration* configuration = made.get();
    body_->configurations.push_back(std::move(made));
    SetModified(true);
    SetDebuggerSettingsModified(true);
    return configuration;
}

namespace {

// CRC-32 (reflected, initial value all ones, result complemented) of a file's bytes.
uint32_t FileChecksum(const std::wstring& path)
{
    std::string bytes;
    // An unreadable file gives 0. So does an empty one, whose starting value is complemented
    // straight back to 0.
    if (!platform::ReadWholeFile(NativePath(path), bytes))
        return 0;
    // Built once, on first use. Entry 128 shows the loop: seven shifts bring it to 1, and the
    // eighth step shifts that out and leaves the constant itself.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    // The bytes must be unsigned: a negative char would spoil the table index.
    for (unsigned char b : bytes)
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace

PmiLoadResult PmiProject::Load(const std::wstring& path, bool convert, const PmReporter& reporter)
{
    std::wstring normal;
    if (!NormalizePath(path, normal))
        return PmiLoadResult::Failed;
    SetFilePath(normal);
    // A file of the earlier binary format is no XML and goes to its converter before the
    // reader could complain about it; any other file the reader refuses is no earlier project
    // either, and is not reported a second time as one.
    if (PmiOldProjectConverter::HasSignature(normal))
        return LoadEarlierProject(normal, convert, reporter);
    const PmiLoadResult result = PmiProjectFileReader(*this).Load(normal, reporter);
    // Any other result goes back to the caller before the checksum, dependencies and modified
    // flags are touched.
    if (result != PmiLoadResult::Read && result != PmiLoadResult::ReadConverted)
        return result;
    body_->checksum = FileChecksum(normal);
    LoadDependencies();
    // A file read as it stands leaves the project unmodified, whatever reading it marked. One
    // converted while reading differs from its file, so it stays modified until it is saved.
    if (result == PmiLoadResult::Read) {
        SetModified(false);
        SetDebuggerSettingsModified(false);
    } else {
        InvalidateAllBuildTrees();
        SetModified(true);
    }
    return result;
}

// A project of the earlier binary format becomes a project file beside it with the extension
// .ztp, which this project then reads: a project left empty after the conversion would be saved
// over the converted file by the next save.
PmiLoadResult PmiProject::LoadEarlierProject(const std::wstring& path, bool convert, const PmReporter& reporter)
{
    PathParts parts;
    SplitPath(path, parts);
    parts.extension = L".ztp";
    const std::wstring converted = MakePath(parts);
    PmiOldProjectConverter converter(path, converted, ToolChains());
    // Checked before the caller's choice is looked at, so a file that fails the check is reported
    // as failed and not as one waiting for conversion.
    if (!converter.Check(reporter))
        return PmiLoadResult::Failed;
    if (!convert)
        return PmiLoadResult::OldFormatUnconverted;
    try {
        // A failure told by an exception becomes a report and a plain Failed; a false return is
        // passed on without a message from here.
        if (!converter.Convert())
            return PmiLoadResult::Failed;
    } catch (const CGiMessageException& error) {
        if (reporter)
            reporter(error.GetMessage(), 2);
        return PmiLoadResult::Failed;
    }
    // From here on the project belongs to the converted file, so Save writes there and leaves the
    // earlier file alone.
    SetFilePath(converted);
    const PmiLoadResult result = PmiProjectFileReader(*this).Load(converted, reporter);
    if (result != PmiLoadResult::Read && result != PmiLoadResult::ReadConverted)
        return PmiLoadResult::Failed;
    body_->checksum = FileChecksum(converted);
    LoadDependencies();
    std::vector<PmiConfiguration*> configurations;
    GetConfigurations(configurations);
    // The converted project has no build results to rely on, so every configuration has to build
    // from the start.
    for (PmiConfiguration* configuration : configurations)
        configuration->RequireFullRebuild();
    InvalidateAllBuildTrees();
    // The settings were read at the earlier tool chain's levels and brought to the current ones
    // in memory: the next save writes them so, as for any converted project.
    SetModified(true);
    return PmiLoadResult::Read;
}

PmiLoadResult PmiProject::Import(const std::wstring& path, const PmReporter& reporter)
{
    std::wstring normal;
    if (!NormalizePath(path, normal))
        return PmiLoadResult::Failed;
    // The project keeps its own path and checksum, since the imported file is only a source of
    // content; a successful import therefore always leaves it modified.
    const PmiLoadResult result = PmiProjectFileReader(*this).Import(normal, reporter);
    if (result == PmiLoadResult::Read) {
        InvalidateAllBuildTrees();
        SetModified(true);
        return result;
    }
    // TooNew and NotProject are passed on so the caller can tell them apart; every other result
    // becomes Failed.
    return result == PmiLoadResult::TooNew || result == PmiLoadResult::NotProject ? result : PmiLoadResult::Failed;
}

bool PmiProject::Save(const PmReporter& reporter)
{
    // A project that was never given a path cannot be saved this way and returns false without a
    // report.
    return !body_->path.empty() && SaveAs(body_->path, reporter);
}

bool PmiProject::SaveAs(const std::wstring& path, const PmReporter& reporter)
{
    const int written = PmiProjectFileWriter(*this).Write(path, reporter);
    // With 1 both modified flags are cleared and the save succeeds. With 3 the path, checksum and
    // project flag are brought up to date, but the debugger flag stays and the result is false.
    // With 2 only the debugger flag is cleared, and any other value changes nothing.
    if (written == 1 || written == 3) {
        // Set before SaveGeneratedInfo, which names the dependency file after the project's path.
        SetFilePath(path);
        body_->checksum = FileChecksum(path);
        SaveGeneratedInfo();
        SetModified(false);
        if (written == 1)
            SetDebuggerSettingsModified(false);
        return written == 1;
    }
    if (written == 2)
        SetDebuggerSettingsModified(false);
    return false;
}

void PmiProject::SaveGeneratedInfo()
{
    if (body_->path.empty())
        return;
    // Only a warning: the project file is already written, and SaveAs returns the same result
    // whether or not the dependencies could be saved.
    if (!SaveDependencies())
        LogBuild(kBuildWarning, M2U(PmiFormat(kPmDependencyFileNotSaved, ChangeExtension(body_->path, L".dep"))));
}
