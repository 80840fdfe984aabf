/*
 * Converts a project file of the earlier binary format into a PmiProject and saves it under a new
 * path. Check must have accepted the header before Convert is called. Convert picks a converter
 * library by the descriptor name stored in the file, then reads build targets and after them group
 * containers with their files, making configurations, groups and files as it goes. Settings pass
 * to the project while they are read, but the records keep plain pointers to them, through which
 * Apply updates and upgrades the values in a second pass. The records share one Context and must
 * be gone before the converter library is unloaded.
 */
#include "ide/projectmanager/engine/convert/PmiOldProjectConverter.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

#include "ide/projectmanager/engine/PmiArgVarExpander.h"
#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiDebugger.h"
#include "ide/projectmanager/engine/build/PmiTool.h"
#include "ide/projectmanager/engine/build/PmiToolChain.h"
#include "ide/projectmanager/engine/convert/CTsYtd.h"
#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/options/CGuByteStream.h"
#include "ide/projectmanager/engine/options/COHOptionDescriptor.h"
#include "ide/projectmanager/engine/options/COHRegistry.h"
#include "ide/projectmanager/engine/options/COHSettings.h"
#include "ide/projectmanager/engine/project/PmiClassicSettings.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "ide/projectmanager/engine/project/PmiProjectFile.h"
#include "ide/projectmanager/engine/project/PmiProjectStrings.h"
#include "platform/AtomicFile.h"
#include "platform/InputFile.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

// The header is these four bytes, the two marker bytes and a two-byte version, eight bytes in all;
// Convert skips the first six by number, so the sizes here and its loop must change together.
constexpr uint8_t kSignature[] = {0x93, 0x09, 0x06, 0x24};
constexpr uint8_t kMarker[] = {0x02, 0x01};
constexpr size_t kHeaderSize = 8;
// Nested file records contribute nothing; a deeper nesting than any project had is refused
// rather than followed down the stack.
constexpr int kMaxNesting = 16;

// The least bytes each record can take, against which every count read is checked, so that no
// count makes the reader allocate or loop beyond what the file holds.
constexpr uint64_t kMinSettingsBlock = 2 + 4 + 2;
// The sums below follow the read order of the functions they guard, and a string counts as four
// bytes. A build target is a version (2), a settings block (8), a name (4), the debugger flag (2)
// and a closing byte (1), so 17. When a reader gains or loses a field its sum has to follow: too
// large a minimum refuses good files, too small a one weakens the bound on counts.
constexpr uint64_t kMinToolSettings = 1 + 1 + 4 + 4 + 2;
constexpr uint64_t kMinBuildTarget = 2 + kMinSettingsBlock + 4 + 2 + 1;
constexpr uint64_t kMinGroupContainer = 2 + 4 + 4 + 4;
constexpr uint64_t kMinGroupEntry = 4 + 2 + kMinSettingsBlock;
constexpr uint64_t kMinFileRecord = 2 + kMinSettingsBlock + 4 + 4 + 3;
constexpr uint64_t kMinFileContainer = 2 + 4 + 4;
constexpr uint64_t kMinFileEntry = 4 + kMinFileRecord;

// The file's bytes, read whole; the reader asks how many are left.
class FileBytes : public CGuMemoryStream {
public:
    explicit FileBytes(std::string bytes) : CGuMemoryStream(std::move(bytes)) {}
    uint64_t Left() const { return *BytesLeft(); }
    // A count of records, each at least `size` bytes, that the rest of the file can hold.
    uint32_t ReadCount(uint64_t size)
    {
        // What is left is measured after the count itself has been read. With 100 bytes left and
        // records of at least 17 bytes, 100 / 17 gives 5, so a count of 6 throws while 5 passes
        // and is then held to the real record sizes by the reads themselves. A count of zero
        // passes.
        const uint32_t count = ReadUInt32();
        if (count > Left() / size)
            throw CGuStreamError(CGuStreamError::kBadLength, "record count beyond the end of a byte stream");
        return count;
    }
};

bool SameText(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal here takes its length from the first text
    // alone. The cast to unsigned char is needed since tolower is undefined for negative values,
    // which a plain char above 0x7F may have.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Being noreturn, it can end a function that returns a value, as in Context::Owner, whose callers
// therefore never see a null owner. Convert catches the exception and keeps its text in failure_.
[[noreturn]] void Fail(const std::string& text) { throw CGiMessageException(text); }

// The file-name part of a stored path (after its last backslash or slash).
std::string FileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The shipped converters, by the converter name a file asks for: "c" and the file name of the
// earlier descriptor that wrote it.
struct ConverterEntry {
    // Compared without regard to case. The library is given without folder or extension; Convert
    // adds both.
    const char* name;
    const char* library;
};
constexpr ConverterEntry kConverters[] = {
    {"ctdsam8.dll", "projconv"},
    {"ctdsam8lib.dll", "projconvlib"},
};

struct BuildTarget;
struct Group;

// What every record holds: the settings it read and, until they are given to the new
// project, their ownership.
struct Holder : COHSettingsHolder {
    struct Context* context = nullptr;
    // A build target's record points to itself here, which is how the climb through the parents in
    // InheritedSettings knows where to stop.
    BuildTarget* target = nullptr;  // the build target the record belongs to
    Holder* parent = nullptr;       // group of a file record, target of a group
    bool isFile = false;
    // These pointers, like general, stay valid for the record's use after Attach has moved the
    // objects to the project; UpdateSettings and UpgradeSettings work through them. They must not
    // be used once the project has dropped the settings.
    std::vector<COHToolSettings*> tools;
    COHGeneralSettings* general = nullptr;
    // Holds what has not been attached. Settings that find no place in the project, such as a
    // group's general settings, stay here and are freed with the record.
    std::vector<std::unique_ptr<COHSettings>> owned;

    COHSettings* FindSettings(const std::string& name) const;
    COHToolSettings* FindToolSettings(const std::string& name) const
    {
        for (COHToolSettings* settings : tools) {
            if (SameText(settings->Name(), name))
                return settings;
        }
        return nullptr;
    }
    COHToolSettings* InheritedSettings(const std::string& name) const;
    COHGeneralSettings* InheritedGeneralSettings() const;

    COHToolSettings* GetToolSettings(const std::string& name) const override;
    std::string GetProjectName() const override;
    std::string GetProjectPath() const override;
    std::string GetInputPath() const override { return isFile ? "FOO" : ""; }
    std::string GetOutputPath() const override { return isFile ? "BAR" : ""; }

    void ReadSettings(FileBytes& stream, COHRegistry& registry);
    // Hands the settings to the new project: each tool's at the node in the configuration.
    void AttachTools(PmiConfiguration& configuration, PmiNode* node);
    void Attach(PmiConfiguration& configuration, PmiNode* node, PmiSettingsOwner* owner, COHSettings* settings);
    void UpdateSettings();
    void UpgradeSettings();
};

struct FileRecord : Holder {
    // Both pointers stay null in a nested record, which keeps ReadFileRecord from attaching its
    // settings.
    PmiConfiguration* configuration = nullptr;
    PmiFile* file = nullptr;
    std::string path;
};

struct Group : Holder {
    PmiGroup* node = nullptr;
    PmiConfiguration* configuration = nullptr;
    std::string name;
    // By the file-name-and-extension part of the path, without regard to case; first wins.
    std::map<std::string, FileRecord*> files;
    // Owns the file records, those left out of the map because of an equal key included, so the
    // map's plain pointers live as long as the group.
    std::vector<std::unique_ptr<FileRecord>> records;
};

struct BuildTarget : Holder {
    std::string name;
    PmiConfiguration* configuration = nullptr;
    std::map<std::string, Group*> groups;  // by lower-case name; first wins
    // Kept apart from tools, so the loops over tools do not reach it and Apply has to update and
    // upgrade it by itself.
    COHToolSettings* debugger = nullptr;
};

struct GroupContainer {
    std::string name;
    std::vector<std::unique_ptr<Group>> groups;
    Group* FindGroup(const BuildTarget* target) const
    {
        for (const auto& group : groups) {
            if (group->target == target)
                return group.get();
        }
        return nullptr;
    }
};

struct Context {
    PmiProject* project = nullptr;
    CTsYtd* converter = nullptr;
    COHRegistry* registry = nullptr;
    std::wstring toolChainName;
    std::vector<std::unique_ptr<BuildTarget>> targets;
    std::vector<std::unique_ptr<GroupContainer>> containers;

    BuildTarget* FindBuildTarget(const std::string& name) const
    {
        for (const auto& target : targets) {
            if (target->name == name)
                return target.get();
        }
        return nullptr;
    }

    // The owner of settings of that name in the configuration's tool chain: a tool, else a
    // debugger, by exact name and then without regard to case (the earlier chain wrote
    // "PROBIX" for the debugger "Probix"). A name the chain does not know fails the conversion.
    PmiSettingsOwner* Owner(PmiConfiguration& configuration, const std::string& name) const
    {
        PmiToolChain* chain = configuration.GetToolChain();
        const std::wstring wide = M2U(name);
        if (PmiSettingsOwner* owner = chain->FindSettingsOwner(wide))
            return owner;
        std::vector<PmiTool*> tools;
        chain->GetTools(tools);
        for (PmiTool* tool : tools) {
            if (SameText(U2M(tool->Name()), name))
                return tool;
        }
        std::vector<PmiDebugger*> debuggers;
        chain->GetDebuggers(debuggers);
        for (PmiDebugger* debugger : debuggers) {
            if (SameText(U2M(debugger->Name()), name))
                return debugger;
        }
        Fail(PmiFormat(kPmOldOwnerMissing, chain->Name(), name));
    }
};

COHSettings* Holder::FindSettings(const std::string& name) const
{
    if (general != nullptr && SameText(general->Name(), name))
        return general;
    return FindToolSettings(name);
}

// Climbs the parents up to the build target and looks only there: for a file, settings of the same
// name in its group are passed over. Called on the build target it finds the target's own
// settings, so those are updated against themselves. Null when the chain ends without a target or
// the target has no settings of that name.
COHToolSettings* Holder::InheritedSettings(const std::string& name) const
{
    if (target == this)
        return FindToolSettings(name);
    return parent != nullptr ? parent->InheritedSettings(name) : nullptr;
}

COHGeneralSettings* Holder::InheritedGeneralSettings() const
{
    if (target == this)
        return general;
    return parent != nullptr ? parent->InheritedGeneralSettings() : nullptr;
}

// Answers from the build target, not from this record, whichever record is asked.
COHToolSettings* Holder::GetToolSettings(const std::string& name) const
{
    return target != nullptr ? target->FindToolSettings(name) : nullptr;
}

std::string Holder::GetProjectName() const
{
    PathParts parts;
    SplitPath(context->project->FilePath(), parts);
    return U2M(parts.name);
}

std::string Holder::GetProjectPath() const { return U2M(context->project->FilePath()); }

// The general settings follow the tools and are present only when the flag before them is not
// zero; otherwise general stays null, which the users of the field test for. The registry must
// have been loaded from the same stream before, since it makes the settings objects.
void Holder::ReadSettings(FileBytes& stream, COHRegistry& registry)
{
    if (stream.ReadInt16() != 2)
        Fail("CPmToolSettingsHolder:\nUnsupported archive version");
    const uint32_t count = stream.ReadCount(kMinToolSettings);
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<COHToolSettings> settings(registry.LoadToolSettings(stream));
        tools.push_back(settings.get());
        owned.push_back(std::move(settings));
    }
    if (stream.ReadInt16() != 0) {
        std::unique_ptr<COHGeneralSettings> settings(registry.LoadGeneralSettings(stream));
        general = settings.get();
        owned.push_back(std::move(settings));
    }
}

void Holder::Attach(PmiConfiguration& configuration, PmiNode* node, PmiSettingsOwner* owner, COHSettings* settings)
{
    // Only settings still owned by this record are handed over, so a second call for the same
    // object does nothing. The pointer is released before its entry is erased, because erasing a
    // filled entry would delete the object the project is about to get.
    auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& entry) { return entry.get() == settings; });
    if (it == owned.end())
        return;
    it->release();
    owned.erase(it);
    configuration.AddSettings(node, owner, new PmiClassicSettings(&configuration, owner, settings, context->registry));
}

void Holder::AttachTools(PmiConfiguration& configuration, PmiNode* node)
{
    for (COHToolSettings* settings : tools)
        Attach(configuration, node, context->Owner(configuration, settings->Name()), settings);
}

void Holder::UpdateSettings()
{
    // The general settings come first: on a build target, they are the ones
    // InheritedGeneralSettings hands to the tools in the loop below, which should see updated
    // values.
    if (general != nullptr)
        general->UpdateValues(nullptr, general, this, nullptr);
    for (COHToolSettings* settings : tools)
        settings->UpdateValues(InheritedSettings(settings->Name()), InheritedGeneralSettings(), this, nullptr);
}

void Holder::UpgradeSettings()
{
    if (general != nullptr)
        general->UpgradeOptions();
    for (COHToolSettings* settings : tools)
        settings->UpgradeOptions();
}

// The settings of nested file records and of groups' and files' general settings have nowhere
// to go: they are read and dropped with the record.
void ReadFileRecord(FileBytes& stream, Context& context, FileRecord& record, int depth)
{
    // The outermost record has depth 0, so depths 0 to 16 are read and a record at depth 17 fails
    // the conversion.
    if (depth > kMaxNesting)
        Fail(PmiFormat(kPmOldNestingTooDeep, record.path));
    const int16_t version = stream.ReadInt16();
    if (version != 7 && version != 8)
        Fail("CPmMakeNode: Unsupported archive version");
    record.ReadSettings(stream, *context.registry);
    if (record.configuration != nullptr && record.file != nullptr)
        record.AttachTools(*record.configuration, record.file);
    // The string is read only to move the stream on to the nested count, as are the three bytes at
    // the end of the record; leaving out either would shift each later read.
    ReadCString(stream);
    const uint32_t nested = stream.ReadCount(kMinFileRecord);
    for (uint32_t i = 0; i < nested; ++i) {
        FileRecord inner;
        inner.context = &context;
        inner.parent = &record;
        inner.target = record.target;
        inner.isFile = true;
        inner.path = record.path;
        ReadFileRecord(stream, context, inner, depth + 1);
    }
    for (int i = 0; i < 3; ++i)
        stream.ReadUChar();
}

void ReadBuildTarget(FileBytes& stream, Context& context, BuildTarget& target)
{
    // The settings stand before the name in the stream, so they are read into the record first and
    // attached once the configuration exists. The debug choice comes from the general settings:
    // Debug() equal to 1 passes false as AddConfiguration's third argument, any other value or
    // missing general settings pass true.
    const int16_t version = stream.ReadInt16();
    if (version < 10)
        Fail(PmiFormat(kPmOldTargetTooOld, version));
    target.ReadSettings(stream, *context.registry);
    target.name = ReadCString(stream);
    const bool debug = target.general != nullptr && target.general->SettingsI().Debug() == 1;
    target.configuration = context.project->AddConfiguration(M2U(target.name), context.toolChainName, !debug, nullptr);
    if (target.configuration == nullptr)
        Fail(PmiFormat(kPmOldConfigurationMissing, target.name));
    PmiConfiguration& configuration = *target.configuration;
    PmiNode* root = configuration.RootNode();
    if (target.general != nullptr)
        target.Attach(configuration, root, configuration.GetToolChain()->GetGeneralTool(), target.general);
    target.AttachTools(configuration, root);
    // A flag that is not zero announces the debugger's settings. They go through owned like the
    // others because Attach gives away only what it finds there.
    if (stream.ReadInt16() != 0) {
        std::unique_ptr<COHToolSettings> settings(context.registry->LoadToolSettings(stream));
        target.debugger = settings.get();
        target.owned.push_back(std::move(settings));
        target.Attach(configuration, root, context.Owner(configuration, target.debugger->Name()), target.debugger);
    }
    stream.ReadUChar();
}

// The stored path with its variables expanded, a relative one placed in the new project's
// folder — explicitly, never by changing the process's working folder, on which the build's
// and the background threads' paths rely.
std::wstring ResolveMemberPath(const std::string& stored, PmiProject& project)
{
    // Does not fail the conversion over a bad path: when the variables cannot be expanded the
    // stored text is used as it is, and when the path cannot be normalized the expanded text is
    // returned with a warning in the build log.
    std::wstring expanded;
    if (!PmiArgVarExpander::ExpandVars(M2U(stored), expanded, project))
        expanded = M2U(stored);
    std::wstring full = expanded;
    if (IsRelativePath(expanded)) {
        PathParts parts;
        SplitPath(project.FilePath(), parts);
        full = parts.drive + parts.directory + L"\\" + expanded;
    }
    std::wstring resolved;
    if (NormalizePath(full, resolved))
        return resolved;
    LogBuildWarning(M2U(PmiFormat(kPmImportPathUnresolved, expanded)));
    return expanded;
}

void ReadFileContainer(FileBytes& stream, Context& context, GroupContainer& container, PmiGroup* groupNode)
{
    if (stream.ReadInt16() > 2)
        Fail("CPmNodeContainer: Unsupported archive version");
    const std::string stored = ReadCString(stream);
    // The file is inserted once, before its entries are read, and the record of each build target
    // below points to this same node. Those records differ in configuration and settings, not in
    // the file.
    PmiFile* file = context.project->InsertFile(groupNode, ResolveMemberPath(stored, *context.project));
    const uint32_t count = stream.ReadCount(kMinFileEntry);
    for (uint32_t i = 0; i < count; ++i) {
        const std::string targetName = ReadCString(stream);
        PmiConfiguration* configuration = context.project->FindConfiguration(M2U(targetName));
        BuildTarget* target = context.FindBuildTarget(targetName);
        // Finds the group of the same build target within this container, which works because
        // ReadGroupContainer reads its group entries before its files. A file naming a target its
        // group has no entry for fails the conversion.
        Group* group = container.FindGroup(target);
        if (configuration == nullptr || group == nullptr)
            Fail(PmiFormat(kPmOldRecordTargetMissing, stored, targetName, container.name));
        auto record = std::make_unique<FileRecord>();
        record->context = &context;
        record->parent = group;
        record->target = target;
        record->isFile = true;
        record->configuration = configuration;
        record->file = file;
        record->path = stored;
        ReadFileRecord(stream, context, *record, 0);
        // Only the last part of the path makes the key, in lower case: "src\Main.c" becomes
        // "main.c". emplace leaves an existing entry as it is.
        const std::string key = Lower(FileNamePart(stored));
        group->files.emplace(key, record.get());
        group->records.push_back(std::move(record));
    }
}

void ReadGroupContainer(FileBytes& stream, Context& context, GroupContainer& container)
{
    if (stream.ReadInt16() != 2)
        Fail("CPmGroupContainer: Unsupported archive version");
    container.name = ReadCString(stream);
    PmiProject& project = *context.project;
    PmiGroup* node = project.InsertGroup(project.RootGroup(), M2U(container.name));
    if (node == nullptr)
        Fail(PmiFormat(kPmBadMemberPath, container.name));
    std::vector<PmiConfiguration*> configurations;
    // The group starts excluded from the configurations the project has, and each entry read below
    // lifts that for its own target. With configurations A, B and C and a single entry for A, the
    // group stays excluded from B and C. This relies on Convert having read the build targets,
    // which make the configurations, before the first container.
    project.GetConfigurations(configurations);
    for (PmiConfiguration* configuration : configurations)
        configuration->SetExcluded(node, true);
    const uint32_t count = stream.ReadCount(kMinGroupEntry);
    for (uint32_t i = 0; i < count; ++i) {
        const std::string targetName = ReadCString(stream);
        PmiConfiguration* configuration = project.FindConfiguration(M2U(targetName));
        BuildTarget* target = context.FindBuildTarget(targetName);
        if (configuration == nullptr)
            Fail("CPmGroupContainer: Unable to get ptr to target");
        configuration->SetExcluded(node, false);
        auto group = std::make_unique<Group>();
        group->context = &context;
        group->node = node;
        group->configuration = configuration;
        group->name = container.name;
        group->target = target;
        group->parent = target;
        if (stream.ReadInt16() != 6)
            Fail("Unsupported group version");
        group->ReadSettings(stream, *context.registry);
        group->AttachTools(*configuration, node);
        if (target != nullptr)
            target->groups.emplace(Lower(container.name), group.get());
        container.groups.push_back(std::move(group));
    }
    // The files come after the group entries in the stream, and ReadFileContainer needs
    // container.groups filled to find a parent for its records.
    const uint32_t files = stream.ReadCount(kMinFileContainer);
    for (uint32_t i = 0; i < files; ++i)
        ReadFileContainer(stream, context, container, node);
}

void Apply(BuildTarget& target)
{
    // Updating runs from the target down, because groups and files take the target's settings as
    // the inherited ones. Upgrading runs the other way, files, then their group, then the target,
    // so the target's options are not yet upgraded while a group or file is still updated against
    // them.
    target.UpdateSettings();
    // The debugger's settings are passed as their own inherited settings, the same as a target's
    // tools get through InheritedSettings.
    if (target.debugger != nullptr)
        target.debugger->UpdateValues(target.debugger, target.general, &target, nullptr);
    for (auto& [name, group] : target.groups) {
        group->UpdateSettings();
        for (auto& [key, file] : group->files) {
            file->UpdateSettings();
            file->UpgradeSettings();
        }
        group->UpgradeSettings();
    }
    target.UpgradeSettings();
    if (target.debugger != nullptr)
        target.debugger->UpgradeOptions();
}

// The earlier library tool chain chose no kind of output (its projects were all libraries) and
// named two options of its librarian otherwise. A library project stays a library project: its
// general and librarian settings become the tool chain's own, with the values of the options
// both know, the librarian's renamed ones, and the output kind Lib. The earlier objects go.
void CarryLibrarySettings(PmiConfiguration& configuration, Context& context)
{
    struct Rename {
        const char* from;
        const char* to;
    };
    PmiToolChain& chain = *configuration.GetToolChain();
    PmiNode* root = configuration.RootNode();
    auto carry = [&](PmiSettingsOwner* owner, std::initializer_list<Rename> renames, const char* set,
                     const char* state) {
        // Does nothing when the owner is missing, when the root has no settings for it, or when
        // they were not made from the converter's registry. The null check on the owner lets the
        // caller pass on a failed FindSettingsOwner.
        PmiSettings* held = owner ? configuration.FindSettings(root, owner) : nullptr;
        PmiClassicSettings* earlier = held ? held->AsClassic() : nullptr;
        if (earlier == nullptr || earlier->Registry() != context.registry)
            return;
        std::unique_ptr<PmiSettings> fresh(configuration.CreateOwnerSettings(owner));
        PmiClassicSettings* classic = fresh ? fresh->AsClassic() : nullptr;
        if (classic == nullptr)
            Fail(PmiFormat(kPmOldOwnerMissing, chain.Name(), owner->Name()));
        auto find = [&](const std::string& name) -> COHOption* {
            for (const auto& option : classic->COHSettings()->SettingsI().Options()) {
                if (option->GetDescriptor()->GetName() == name)
                    return option.get();
            }
            return nullptr;
        };
        // Options are matched by name, after renaming: the earlier "PACKOOutput" is looked for as
        // "OutputFile". No new name in the list equals an old one, so the loop cannot rename an
        // option twice. An option the new settings lack is skipped and its value is lost.
        for (const auto& option : earlier->COHSettings()->SettingsI().Options()) {
            std::string name = option->GetDescriptor()->GetName();
            for (const Rename& rename : renames) {
                if (name == rename.from)
                    name = rename.to;
            }
            std::string text;
            COHOption* into = find(name);
            // A text never set keeps the tool chain's own default.
            if (into == nullptr || (option->GetText(text) && text == "\x01"))
                continue;
            // The value travels as the option's written state through a tree in memory, since the
            // two options belong to different settings objects with their own descriptors.
            PxXmlTree tree("option");
            option->WriteState(tree.Root());
            into->ReadState(tree.Root());
        }
        // Set after the copying, so that it wins over a value carried from the earlier settings.
        if (set != nullptr) {
            if (COHOption* option = find(set)) {
                PxXmlTree tree("option");
                tree.Root().AddValue("state", state);
                option->ReadState(tree.Root());
            }
        }
        // Ownership passes here. This has to stay last, since the loop above still reads the
        // earlier settings this call supersedes.
        configuration.AddSettings(root, owner, fresh.release());
    };
    carry(chain.GetGeneralTool(), {}, "GOutputBinary", "1");
    carry(chain.FindSettingsOwner(L"PACKO"), {{"PACKOOverride", "PACKOOutOverride"}, {"PACKOOutput", "OutputFile"}},
          nullptr, nullptr);
}

// Reads the header; 0 when the file is too short or cannot be read, else 1 for this format,
// or the message of the part that differs.
int ReadHeader(const std::string& bytes, int16_t& version)
{
    // The result mixes two codes with message numbers, so callers must test for 0 and 1 before
    // treating it as a message. The version is set only when the signature and marker match.
    if (bytes.size() < kHeaderSize)
        return 0;
    for (size_t i = 0; i < 4; ++i) {
        if (uint8_t(bytes[i]) != kSignature[i])
            return kPmOldNotProject;
    }
    for (size_t i = 0; i < 2; ++i) {
        if (uint8_t(bytes[4 + i]) != kMarker[i])
            return kPmOldVersionUnsupported;
    }
    // High byte first: 0x00 0x08 gives 8. Versions 5 to 8 are accepted, both ends included.
    version = int16_t((uint8_t(bytes[6]) << 8) | uint8_t(bytes[7]));
    if (version < 5 || version > 8)
        return kPmOldVersionUnsupported;
    return 1;
}

}  // namespace

PmiOldProjectConverter::PmiOldProjectConverter(const std::wstring& oldPath, const std::wstring& newPath,
                                               PmiToolChainManager* toolChains)
    : oldPath_(oldPath), newPath_(newPath), toolChains_(toolChains)
{
}

bool PmiOldProjectConverter::HasSignature(const std::wstring& path)
{
    // Looks at the first four bytes alone, so a file that passes can still be refused by Check for
    // its marker or version. A file that cannot be opened or is shorter than four bytes answers
    // false.
    std::string reason;
    const int fd = platform::OpenInputFile(NativePath(path), reason);
    if (fd < 0)
        return false;
    uint8_t bytes[sizeof kSignature] = {};
    const bool read = ::read(fd, bytes, sizeof bytes) == ssize_t(sizeof bytes);
    ::close(fd);
    return read && std::equal(std::begin(bytes), std::end(bytes), std::begin(kSignature));
}

std::string PmiOldProjectConverter::ConverterFor(const std::string& descriptorPath)
{
    // For "C:\bin\CTDSAM8.DLL" the name becomes "cCTDSAM8.DLL", which matches nothing, while
    // "C:\bin\TDSAM8.DLL" becomes "cTDSAM8.DLL" and gives "projconv". An unknown name gives an
    // empty text, which Convert turns into a failure.
    const std::string name = "c" + FileNamePart(descriptorPath);
    for (const ConverterEntry& entry : kConverters) {
        if (SameText(name, entry.name))
            return entry.library;
    }
    return {};
}

bool PmiOldProjectConverter::Check(const PmReporter& reporter)
{
    // An unreadable or too short file is refused without a message; a wrong signature, marker or
    // version is also told to the reporter when there is one. Success sets recognised_, which
    // Convert requires.
    std::string bytes;
    if (!platform::ReadWholeFile(NativePath(oldPath_), bytes))
        return false;
    int16_t version = 0;
    const int header = ReadHeader(bytes, version);
    if (header == 0)
        return false;
    if (header != 1) {
        if (reporter)
            reporter(PmiProjectString(unsigned(header)), 2);
        return false;
    }
    recognised_ = true;
    return true;
}

bool PmiOldProjectConverter::Convert()
{
    failure_.clear();
    std::string bytes;
    if (!platform::ReadWholeFile(NativePath(oldPath_), bytes))
        return false;
    // Declared before the records and the project so that it is destroyed after them should an
    // exception leave this function without discard being called.
    std::unique_ptr<CTsYtd> converter;
    Context context;
    auto project = std::make_unique<PmiProject>(toolChains_);
    project->SetFilePath(newPath_);
    context.project = project.get();
    // The project and the records go before the converter: their settings are its code.
    auto discard = [&] {
        context.containers.clear();
        context.targets.clear();
        project.reset();
        converter.reset();
    };
    FileBytes stream(std::move(bytes));
    try {
        for (size_t i = 0; i < 6; ++i)
            stream.ReadUChar();
        const int16_t version = stream.ReadInt16();
        if (!recognised_)
            Fail(PmiProjectString(kPmOldNotProject));
        const std::string descriptor = ReadCString(stream);
        const std::string library = ConverterFor(descriptor);
        if (library.empty())
            Fail(PmiFormat(kPmConverterMissing, "c" + FileNamePart(descriptor)));
        std::string folder = converterFolder_;
        if (folder.empty())
            folder = NativePath(InstallDirectory() + L"\\common\\bin");
        converter = std::make_unique<CTsYtd>((std::filesystem::path(folder) / (library + ".so")).string(), true);
        if (converter->OptionRegistry() == nullptr)
            Fail(PmiFormat(kPmConverterEntryMissing, library));
        context.converter = converter.get();
        context.registry = converter->OptionRegistry();
        std::string target;
        converter->TargetName(target);
        context.toolChainName = M2U(target);
        // Version 8 has an extra number here. The test of the version must come first, since for
        // versions 5 to 7 nothing may be read: their option registry follows the descriptor name
        // directly.
        if (version == 8 && stream.ReadInt16() > converter->ArchiveVersion())
            Fail(PmiProjectString(kPmOldVersionUnsupported));
        // Has to precede the records, whose settings are made through this registry.
        context.registry->LoadBinary(stream);
        const uint32_t targets = stream.ReadCount(kMinBuildTarget);
        for (uint32_t i = 0; i < targets; ++i) {
            auto record = std::make_unique<BuildTarget>();
            record->context = &context;
            record->target = record.get();
            BuildTarget& added = *record;
            // The record joins the context before it is read, so a failure halfway leaves it to
            // discard, which frees it ahead of the converter. The reference stays good because
            // moving the pointer does not move the record.
            context.targets.push_back(std::move(record));
            ReadBuildTarget(stream, context, added);
        }
        const uint32_t containers = stream.ReadCount(kMinGroupContainer);
        for (uint32_t i = 0; i < containers; ++i) {
            context.containers.push_back(std::make_unique<GroupContainer>());
            ReadGroupContainer(stream, context, *context.containers.back());
        }
    } catch (const CGiMessageException& error) {
        failure_ = error.GetMessage();
    } catch (const std::exception& error) {
        failure_ = error.what();
    }
    if (!failure_.empty()) {
        LogBuildError(M2U(failure_));
        discard();
        return false;
    }
    try {
        for (auto& target : context.targets)
            Apply(*target);
        std::string linker;
        converter->LinkerName(linker);
        // Runs after Apply has finished with each target, because it replaces settings that the
        // records' plain pointers still refer to.
        if (linker == "PACKO") {
            for (auto& target : context.targets)
                CarryLibrarySettings(*target->configuration, context);
        }
    } catch (const CGiMessageException& error) {
        failure_ = error.GetMessage();
        LogBuildError(M2U(failure_));
        discard();
        return false;
    } catch (...) {
        // Unlike the reading step, which records a std::exception in failure_ and returns false,
        // this step throws for anything but a CGiMessageException and leaves failure_ empty.
        // Callers have to expect both outcomes.
        discard();
        throw CGiMessageException("An unknown error occured trying to initialise the project");
    }
    // A file of the new name is the user's: it is backed up before it is replaced.
    bool saved = false;
    std::error_code error;
    if (std::filesystem::exists(NativePath(newPath_), error)) {
        // When no backup can be made the conversion stops before Save, which leaves the existing
        // file as it was.
        if (!PmiProjectFileReader::MakeProjectBackup(newPath_)) {
            failure_ = PmiFormat(kPmOldProjectBackupFailed, newPath_);
            LogBuildError(M2U(failure_));
            discard();
            return false;
        }
        LogBuildWarning(M2U(PmiFormat(kPmOldProjectBackup, newPath_)));
    }
    saved = project->Save(PmReporter());
    // Needs the saved file and the loaded library, so it stands after Save and before discard.
    if (saved)
        converter->FixupAfterConversion(U2M(newPath_));
    discard();
    return saved;
}
