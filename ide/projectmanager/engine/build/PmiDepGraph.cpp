/*
 * Records, for a configuration, which files each tool read and made, and keeps these records in
 * the project's dependency file. A node's own lists hold what was read; the lists of its output
 * group hold what was made, and every made file points back to its producer. Changes to the
 * records raise a counter, by which PmiDepDatabase::Save sees whether writing is needed. Loading
 * maps the file, parses it with the compact reader or else the general one, and fills the graphs
 * through templates shared by both. A configuration whose record is not read, or is read from a
 * file with another checksum, is set to rebuild everything.
 */
#include "ide/projectmanager/engine/build/PmiDepGraph.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_set>

#include "ide/projectmanager/engine/PmStrings.h"
#include "ide/projectmanager/engine/PmiArgVarExpander.h"
#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiDepDocument.h"
#include "ide/projectmanager/engine/build/PmiTool.h"
#include "ide/projectmanager/engine/build/PmiToolChain.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

// Both the version written and the highest one accepted when reading.
constexpr unsigned kFileVersion = 2;
// Names that stand in the file where a path would otherwise be: the root node, a forced entry
// without a file, and the rebuild of everything.
const char* const kRootNodeName = "[ROOT_NODE]";
const char* const kMultiToolName = "[MULTI_TOOL]";
const char* const kRebuildAllName = "[REBUILD_ALL]";

bool PathLess(PmiNode* a, PmiNode* b)
{
    const PmiFile* fa = a->AsFile();
    const PmiFile* fb = b->AsFile();
    if (fa && fb)
        return fa->Path() < fb->Path();
    // Exactly one of the two is a file here, and `a` goes first when the file is `b`.
    if (fa || fb)
        return fb != nullptr;  // groups (the root) first
    return a->Name() < b->Name();
}

void LogWarning(const std::string& text) { LogBuildWarning(M2U(text)); }

// Unsigned decimal numbers separated by white space, up to the first that cannot be read (a
// number too large for its type ends the list too).
std::vector<unsigned long> ReadIndices(const std::string& text)
{
    std::vector<unsigned long> indices;
    const char* at = text.data();
    const char* end = at + text.size();
    for (;;) {
        while (at != end && std::isspace(static_cast<unsigned char>(*at)))
            ++at;
        // from_chars takes no plus sign, so one is skipped here. A minus sign is not taken for an
        // unsigned type and ends the list.
        if (at != end && *at == '+')
            ++at;
        unsigned long value = 0;
        auto [next, error] = std::from_chars(at, end, value);
        // " 0 12 7" gives 0, 12 and 7, while " 3 x 5" gives only 3: what was read before the fault
        // is kept.
        if (error != std::errc() || next == at)
            return indices;
        indices.push_back(value);
        at = next;
    }
}

}  // namespace

// Puts the tools in order of name, so that the written file and the lists given to callers do not
// depend on the order of the map's keys. A null tool sorts as an empty name. The result points
// into `lists`, which must not change while it is in use.
std::vector<std::pair<PmiTool*, const PmiDepGraph::NodeList*>> PmiDepGraph::ByToolName(const ToolLists& lists)
{
    std::vector<std::pair<PmiTool*, std::wstring>> names;
    for (const auto& [tool, list] : lists)
        names.emplace_back(tool, tool ? tool->Name() : std::wstring());
    // Stable, so tools of equal name stay in the order of the map.
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<std::pair<PmiTool*, const NodeList*>> ordered;
    for (const auto& [tool, name] : names)
        ordered.emplace_back(tool, &lists.at(tool));
    return ordered;
}

PmiDepGraph::PmiDepGraph() = default;
PmiDepGraph::~PmiDepGraph() = default;

// Never creates a record, unlike Get below; a query for an unknown node must not leave an empty
// record behind.
PmiDepGraph::Record* PmiDepGraph::Find(PmiNode* node) const
{
    auto it = records_.find(node);
    return it == records_.end() ? nullptr : const_cast<Record*>(&it->second);
}

PmiDepGraph::Record& PmiDepGraph::Get(PmiNode* node) { return records_[node]; }

// The group is itself a node with a record of its own, keyed by its address, and the files made
// are in that record's lists. Hence the record has to be erased whenever the group is destroyed.
PmiGroup* PmiDepGraph::OutputGroup(PmiNode* node, bool create)
{
    Record* record = Find(node);
    if (record && record->outputGroup)
        return record->outputGroup.get();
    if (!create)
        return nullptr;
    Record& made = Get(node);
    made.outputGroup = std::make_unique<PmiGroup>(L"Output");
    ++changes_;
    return made.outputGroup.get();
}

// The first call for a fresh node and file counts three changes: the group, the list entry and the
// producer. The same call again counts none, so recording an unchanged build does not cause the
// database to be written.
void PmiDepGraph::AddOutput(PmiNode* node, PmiTool* tool, PmiNode* file)
{
    PmiGroup* group = OutputGroup(node, true);
    NodeList& list = Get(group).lists[tool];
    if (std::find(list.begin(), list.end(), file) == list.end()) {
        list.push_back(file);
        ++changes_;
    }
    Record& produced = Get(file);
    // A file has one producer, the last node recorded for it. An earlier node's output list still
    // names the file.
    if (produced.producer != node) {
        produced.producer = node;
        ++changes_;
    }
}

void PmiDepGraph::AddDependency(PmiNode* node, PmiTool* tool, PmiNode* file)
{
    // Tested before Get, so that a node that only names itself gets neither a record nor an empty
    // list.
    if (file == node)
        return;
    NodeList& list = Get(node).lists[tool];
    if (std::find(list.begin(), list.end(), file) == list.end()) {
        list.push_back(file);
        ++changes_;
    }
}

void PmiDepGraph::AddDependencies(PmiNode* node, PmiTool* tool, const std::vector<PmiFile*>& files)
{
    // A link's record names every object: past a few, a set answers what the list holds, where a
    // search of the list per file would take the square of their number.
    constexpr size_t kShortList = 32;
    if (files.size() <= kShortList) {
        for (PmiFile* file : files)
            AddDependency(node, tool, file);
        return;
    }
    // As one at a time, a node gets a list only for a file other than itself.
    if (std::all_of(files.begin(), files.end(), [node](const PmiFile* file) { return file == node; }))
        return;
    // One reference serves the whole loop, since nothing below adds a record or a list.
    NodeList& list = Get(node).lists[tool];
    std::unordered_set<const PmiNode*> present(list.begin(), list.end());
    for (PmiFile* file : files) {
        // The set starts with what the list holds and takes in each file as it is met, so a file
        // already listed and one given twice are both dropped, and new files keep the order given.
        if (file != node && present.insert(file).second) {
            list.push_back(file);
            ++changes_;
        }
    }
}

// Null both for a file without a record and for one that is recorded only as something read.
PmiNode* PmiDepGraph::ProducerOf(PmiNode* file) const
{
    Record* record = Find(file);
    return record ? record->producer : nullptr;
}

bool PmiDepGraph::IsMadeFrom(PmiNode* input, const PmiNode* file) const
{
    return IsMadeFromAny(std::vector<PmiNode*>{input}, file);
}

// Walks backwards from the inputs, through producers and through what these read, until it meets
// `file`. An input equal to `file` counts as made from it.
bool PmiDepGraph::IsMadeFromAny(std::vector<PmiNode*> inputs, const PmiNode* file) const
{
    std::vector<PmiNode*> pending = std::move(inputs);
    // A run reads a few files, which were made from a few more: those are searched in a short
    // list; only a walk through many (a link's) keeps a hashed set.
    constexpr size_t kShortWalk = 16;
    // Left uninitialised; only the first fewCount entries are ever read.
    std::array<const PmiNode*, kShortWalk> few;
    size_t fewCount = 0;
    std::unordered_set<const PmiNode*> many;
    auto firstVisit = [&](const PmiNode* node) {
        if (fewCount < kShortWalk) {
            if (std::find(few.begin(), few.begin() + ptrdiff_t(fewCount), node) != few.begin() + ptrdiff_t(fewCount))
                return false;
            few[fewCount++] = node;
            // The sixteenth node copies all sixteen into the set; from the seventeenth on only the
            // set is asked.
            if (fewCount == kShortWalk)
                many.insert(few.begin(), few.end());
            return true;
        }
        return many.insert(node).second;
    };
    while (!pending.empty()) {
        PmiNode* node = pending.back();
        pending.pop_back();
        if (node == file)
            return true;
        // Without this test, two nodes that lead to each other would keep the walk going forever.
        if (!firstVisit(node))
            continue;
        Record* record = Find(node);
        if (record == nullptr)
            continue;
        if (record->producer != nullptr)
            pending.push_back(record->producer);
        // A node's own lists hold what its runs read; its outputs are in its output group.
        for (const auto& [tool, list] : record->lists)
            pending.insert(pending.end(), list.begin(), list.end());
    }
    return false;
}

// Asks the producer's output lists for the tool, because the producer pointer names only a node.
PmiTool* PmiDepGraph::ProducingTool(PmiNode* file) const
{
    PmiNode* producer = ProducerOf(file);
    Record* record = producer ? Find(producer) : nullptr;
    // A producer pointer alone proves nothing: RemoveOutputs drops the lists but leaves the
    // pointers of the files, so the lists decide.
    if (record == nullptr || !record->outputGroup)
        return nullptr;
    Record* group = Find(record->outputGroup.get());
    if (group == nullptr)
        return nullptr;
    // The first by name of the tools whose outputs hold the file (of equal names the first in
    // the group's order), as ByToolName orders them; the names are asked only when more than
    // one tool made the file.
    PmiTool* found = nullptr;
    // Needed beside `found`, since a null tool is a possible key and would look like no match yet.
    bool any = false;
    std::optional<std::wstring> foundName;
    for (const auto& [tool, list] : group->lists) {
        if (std::find(list.begin(), list.end(), file) == list.end())
            continue;
        if (!any) {
            found = tool;
            any = true;
            continue;
        }
        if (!foundName)
            foundName = found ? found->Name() : std::wstring();
        std::wstring name = tool ? tool->Name() : std::wstring();
        // Strictly less, so of equal names the first stays. If the matches are named "B" and then
        // "A", the second one replaces the first.
        if (name < *foundName) {
            found = tool;
            foundName = std::move(name);
        }
    }
    return found;
}

// Appends the output group as a single node, then the files read, by tool name. The result is the
// size of the whole list, including what the caller had put in: two entries before, a group and
// three files give 6.
int PmiDepGraph::GetDependencies(PmiNode* node, NodeList& list) const
{
    if (Record* record = Find(node)) {
        if (record->outputGroup)
            list.push_back(record->outputGroup.get());
        for (const auto& [tool, nodes] : ByToolName(record->lists))
            list.insert(list.end(), nodes->begin(), nodes->end());
    }
    return int(list.size());
}

int PmiDepGraph::GetDependencyFiles(PmiNode* node, PmiTool* tool, FileList& list) const
{
    Record* record = Find(node);
    // Nothing recorded gives 0 even if `list` already holds entries; otherwise the whole size is
    // returned, as above. Pass an empty list to get a plain count.
    if (record == nullptr)
        return 0;
    auto it = record->lists.find(tool);
    if (it == record->lists.end())
        return 0;
    for (PmiNode* member : it->second) {
        if (PmiFile* file = member->AsFile())
            list.push_back(file);
    }
    return int(list.size());
}

int PmiDepGraph::GetOutputFiles(PmiNode* node, PmiTool* tool, FileList& list) const
{
    Record* record = Find(node);
    if (record == nullptr || !record->outputGroup)
        return 0;
    // The outputs are the group's own lists, so the lookup for read files serves for them too.
    return GetDependencyFiles(record->outputGroup.get(), tool, list);
}

// Goes by tool name, and a file made by two tools is listed once for each of them.
void PmiDepGraph::GetAllOutputFiles(PmiNode* node, FileList& list) const
{
    Record* record = Find(node);
    if (record == nullptr || !record->outputGroup)
        return;
    if (Record* group = Find(record->outputGroup.get())) {
        for (const auto& [tool, nodes] : ByToolName(group->lists)) {
            for (PmiNode* member : *nodes) {
                if (PmiFile* file = member->AsFile())
                    list.push_back(file);
            }
        }
    }
}

// Removes what `tool` made from `node`, and first what the same tool made in turn from those
// outputs. Outputs of other tools stay.
void PmiDepGraph::RemoveOutputs(PmiNode* node, PmiTool* tool)
{
    Record* record = Find(node);
    if (record == nullptr || !record->outputGroup)
        return;
    PmiGroup* group = record->outputGroup.get();
    Record* groupRecord = Find(group);
    if (groupRecord == nullptr) {
        record->outputGroup.reset();
        return;
    }
    auto it = groupRecord->lists.find(tool);
    if (it == groupRecord->lists.end())
        return;
    // A copy, because the recursive calls erase lists and records while the loop is running.
    NodeList files = it->second;
    for (PmiNode* file : files) {
        if (file != node)
            RemoveOutputs(file, tool);
    }
    // The recursion may have touched the maps: look the records up again.
    groupRecord = Find(group);
    groupRecord->lists.erase(tool);
    ++changes_;
    // With its last list gone the group goes too. Its record is erased first, as the group's
    // address is the key and resetting the pointer frees the group.
    if (groupRecord->lists.empty()) {
        records_.erase(group);
        Find(node)->outputGroup.reset();
    }
}

int PmiDepGraph::ClearDependencies(PmiNode* node, PmiTool* tool)
{
    Record* record = Find(node);
    // Erases the whole list of the tool, so the result is 1 or 0 and not the number of files that
    // were in it.
    int removed = record ? int(record->lists.erase(tool)) : 0;
    changes_ += removed;
    return removed;
}

void PmiDepGraph::DeleteOutputGroups()
{
    // Collected first, since erasing from records_ inside a loop over it would invalidate the
    // loop's position. The records must also go before the groups whose addresses are their keys.
    std::vector<PmiNode*> groups;
    for (auto& [node, record] : records_) {
        if (record.outputGroup)
            groups.push_back(record.outputGroup.get());
    }
    for (PmiNode* group : groups)
        records_.erase(group);
    for (auto& [node, record] : records_)
        record.outputGroup.reset();
    changes_ += !groups.empty();
}

void PmiDepGraph::Clear()
{
    DeleteOutputGroups();
    // Asked before the containers are emptied. The rebuild-everything flag is not touched by
    // Clear.
    changes_ += !records_.empty() || !forced_.empty();
    records_.clear();
    forced_.clear();
}

// A null file stands for the tool's run over many files. Only a new entry counts as a change, as
// insert tells by its flag.
void PmiDepGraph::ForceRebuild(PmiNode* file, PmiTool* tool) { changes_ += forced_[tool].insert(file).second; }

bool PmiDepGraph::IsForced(PmiNode* file, PmiTool* tool) const
{
    auto it = forced_.find(tool);
    return it != forced_.end() && it->second.count(file) != 0;
}

int PmiDepGraph::ClearForced(PmiNode* file, PmiTool* tool)
{
    auto it = forced_.find(tool);
    if (it == forced_.end() || it->second.erase(file) == 0)
        return 0;
    // Drops the tool's entry with its last file, so forced_ holds no empty sets.
    if (it->second.empty())
        forced_.erase(it);
    ++changes_;
    return 1;
}

// ---- The ".dep" file ----

void PmiDepGraph::WriteLists(PxXmlNode parent, const char* name, const ToolLists& lists)
{
    PxXmlNode element = parent.NewChild(name);
    for (const auto& [tool, nodes] : ByToolName(lists)) {
        PxXmlNode toolElement = element.NewChild("tool");
        toolElement.AddValue("name", U2M(tool->Name()));
        std::string indices;
        for (PmiNode* node : *nodes) {
            // The indices are those that Write gave out just before, so this function is of use
            // only from there. Nodes that are not files have no index and are left out. A list
            // reads " 0 3 7"; ReadIndices skips the leading blank.
            if (PmiFile* file = node->AsFile())
                indices += " " + std::to_string(file->DependencyIndex());
        }
        toolElement.AddValue("file", indices);
    }
}

// Works in a fixed order: choose the records, gather the files they name into one table, number
// that table, and only then write the lists, which refer to files by number. configuration_ must
// be set, which SaveDepFile checks.
void PmiDepGraph::Write(PxXmlNode element)
{
    PmiConfiguration& configuration = *configuration_;
    PmiNode* root = configuration.RootNode();
    element.AddValue("name", U2M(configuration.Name()));

    // A record that holds only a producer is not worth an element: AddOutput sets the producer
    // again when the maker's outputs are read.
    auto hasLists = [this](const Record& record) {
        if (!record.lists.empty())
            return true;
        Record* group = record.outputGroup ? Find(record.outputGroup.get()) : nullptr;
        return group != nullptr && !group->lists.empty();
    };
    // The records that are written, in path order.
    std::vector<PmiNode*> written;
    for (const auto& [node, record] : records_) {
        // Output groups are keys of records_ too, but are neither files nor the root; their lists
        // are written with the node that owns them.
        if (node != nullptr && (node->AsFile() || node == root) && hasLists(record))
            written.push_back(node);
    }
    std::sort(written.begin(), written.end(), PathLess);

    // The file table: every file a written record names, in path order.
    std::set<PmiFile*, bool (*)(PmiFile*, PmiFile*)> table(
        [](PmiFile* a, PmiFile* b) { return a->Path() < b->Path(); });
    auto gather = [&table](const ToolLists& lists) {
        for (const auto& [tool, nodes] : lists) {
            for (PmiNode* node : nodes) {
                if (PmiFile* file = node->AsFile())
                    table.insert(file);
            }
        }
    };
    // The node's own file goes into the table along with what it read and made, so that the reader
    // can find the node by its stored path without expanding that path again.
    for (PmiNode* node : written) {
        if (PmiFile* file = node->AsFile())
            table.insert(file);
        Record* record = Find(node);
        gather(record->lists);
        if (record->outputGroup) {
            if (Record* group = Find(record->outputGroup.get()))
                gather(group->lists);
        }
    }
    PxXmlNode outputs = element.NewChild("outputs");
    unsigned index = 0;
    for (PmiFile* file : table) {
        // The number is the position in the table, from 0. The reader appends the paths in the
        // same order and so gets the same numbers, which is why no entry may be left out between
        // the two.
        file->SetDependencyIndex(index++);
        std::wstring relative;
        MakePathRelativeToEither(L"$PROJ_DIR$", L"$TOOLKIT_DIR$", file->Path(), relative, configuration);
        outputs.AddValue("file", U2M(relative));
    }

    for (PmiNode* node : written) {
        Record* record = Find(node);
        PxXmlNode fileElement = element.NewChild("file");
        if (node == root) {
            fileElement.AddValue("name", kRootNodeName);
        } else {
            std::wstring relative;
            MakePathRelative(L"$PROJ_DIR$", node->AsFile()->Path(), relative, configuration);
            fileElement.AddValue("name", U2M(relative));
        }
        Record* group = record->outputGroup ? Find(record->outputGroup.get()) : nullptr;
        // What the group lists was made and goes under "outputs"; the node's own lists were read
        // and go under "inputs". An empty part is not written.
        if (group && !group->lists.empty())
            WriteLists(fileElement, "outputs", group->lists);
        if (!record->lists.empty())
            WriteLists(fileElement, "inputs", record->lists);
    }

    std::vector<std::pair<PmiTool*, std::wstring>> forcedTools;
    for (const auto& [tool, files] : forced_)
        forcedTools.emplace_back(tool, tool->Name());
    // Sorted by name, and the members below by path, so that equal content gives an equal file
    // whatever addresses the objects have.
    std::sort(forcedTools.begin(), forcedTools.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [tool, toolName] : forcedTools) {
        const std::set<PmiNode*>& files = forced_.at(tool);
        std::vector<PmiNode*> members(files.begin(), files.end());
        std::sort(members.begin(), members.end(), [](PmiNode* a, PmiNode* b) {
            // A null member is the entry without a file. It sorts first and must be dealt with
            // here, because PathLess calls into both nodes.
            if (a == nullptr || b == nullptr)
                return a == nullptr && b != nullptr;
            return PathLess(a, b);
        });
        for (PmiNode* member : members) {
            PxXmlNode forced = element.NewChild("forcedrebuild");
            if (member == nullptr || member->AsFile() == nullptr) {
                forced.AddValue("name", kMultiToolName);
            } else {
                std::wstring relative;
                MakePathRelative(L"$PROJ_DIR$", member->AsFile()->Path(), relative, configuration);
                forced.AddValue("name", U2M(relative));
            }
            forced.AddValue("tool", U2M(tool->Name()));
        }
    }
    // Carries no tool, as it holds for the whole configuration; ReadForced recognises it by its
    // name before it looks for a tool.
    if (rebuildAll_)
        element.NewChild("forcedrebuild").AddValue("name", kRebuildAllName);
}

// A stored path as the configuration's file node: variables expanded, normalised. The first
// failure of a configuration is reported while `warn` is set, which it then clears.
bool PmiDepGraph::ReadPath(const std::string& text, bool& warn, PmiFile*& file)
{
    // A value whose variables cannot be expanded is the empty path, which does not normalise.
    std::wstring expanded;
    if (!ExpandStoredPath(text, expanded))
        expanded.clear();
    std::wstring normalized;
    if (expanded.empty() || !NormalizePath(std::move(expanded), normalized)) {
        // The caller's flag lives as long as its read, so a record with a hundred bad paths gives
        // one message and not a hundred.
        if (warn)
            LogWarning(PmFormat(kPmDepBadPath, text));
        warn = false;
        return false;
    }
    file = configuration_->FileNode(normalized);
    return file != nullptr;
}

// Nearly every stored path is one folder variable followed by a relative path without further
// variables: the variable is expanded once per read and its value joined to the rest, which is
// what expanding the whole text gives.
bool PmiDepGraph::ExpandStoredPath(const std::string& text, std::wstring& expanded)
{
    // For "$PROJ_DIR$/a.c" this is 9, the place of the second '$'. Text that does not begin with a
    // variable gives npos and is expanded as a whole below.
    const size_t close = text.size() > 1 && text[0] == '$' ? text.find('$', 1) : std::string::npos;
    // The rest is joined as it stands only when it is ASCII: other characters are UTF-8 in the
    // file, to be decoded as the whole text would be.
    const auto ascii = [](char ch) { return static_cast<unsigned char>(ch) < 0x80; };
    if (close == std::string::npos || text.find('$', close + 1) != std::string::npos ||
        !std::all_of(text.begin() + ptrdiff_t(close + 1), text.end(), ascii))
        return PmiArgVarExpander::ExpandVars(M2U(text), expanded, *configuration_);
    const std::string variable = text.substr(0, close + 1);
    // A failed expansion is remembered as well, so an unknown variable is tried once and then
    // refused for every path that uses it.
    auto [it, added] = prefixes_.try_emplace(variable);
    if (added)
        it->second.known = PmiArgVarExpander::ExpandVars(M2U(variable), it->second.value, *configuration_);
    if (!it->second.known)
        return false;
    // The rest is ASCII: widened in place, without a wide copy of it first.
    const std::wstring& value = it->second.value;
    // With the value "/home/p" for "$PROJ_DIR$", the 14 characters of "$PROJ_DIR$/a.c" need 7 + 14
    // - 10 = 11, the length of "/home/p/a.c".
    expanded.resize(value.size() + text.size() - (close + 1));
    std::copy(value.begin(), value.end(), expanded.begin());
    std::transform(text.begin() + ptrdiff_t(close + 1), text.end(), expanded.begin() + ptrdiff_t(value.size()),
                   [](char ch) { return static_cast<wchar_t>(ch); });
    return true;
}

// Reads the entries that Write put at the end of the configuration. One whose path cannot be used
// or whose tool the chain does not know is passed over, and the others still count.
template <class Node>
void PmiDepGraph::ReadForced(Node element, bool& warn)
{
    PmiToolChain* chain = configuration_->GetToolChain();
    for (Node forced = element.FirstChild("forcedrebuild"); forced; forced = forced.NextSibling("forcedrebuild")) {
        std::string name;
        forced.GetValue("name", name);
        if (name == kRebuildAllName) {
            rebuildAll_ = true;
            continue;
        }
        // Stays null for the multi-tool name, which is how ForceRebuild marks a run that has no
        // single file.
        PmiNode* node = nullptr;
        if (name != kMultiToolName) {
            PmiFile* file = nullptr;
            if (!ReadPath(name, warn, file))
                continue;
            node = file;
        }
        std::string toolName;
        forced.GetValue("tool", toolName);
        PmiTool* tool = chain ? chain->FindTool(M2U(toolName)) : nullptr;
        if (tool)
            ForceRebuild(node, tool);
    }
}

// The "file" elements of both versions: each names a file (or the root) and, per tool, the
// files it depends on or produces; `toolFiles` reads those of one "tool" element.
template <class Node>
void PmiDepGraph::ReadFileElements(Node element, bool& warn,
                                   const std::function<std::vector<PmiFile*>(Node, bool&)>& toolFiles,
                                   const std::unordered_map<std::string, PmiFile*>& known)
{
    PmiConfiguration& configuration = *configuration_;
    PmiToolChain* chain = configuration.GetToolChain();
    // A file names a tool in each of its lists: each name is looked up in the chain once.
    std::vector<std::pair<std::string, PmiTool*>> toolsByName;
    auto findTool = [&](const std::string& toolName) {
        for (const auto& [name, tool] : toolsByName) {
            if (name == toolName)
                return tool;
        }
        PmiTool* tool = chain ? chain->FindTool(M2U(toolName)) : nullptr;
        toolsByName.emplace_back(toolName, tool);
        return tool;
    };
    for (Node fileElement = element.FirstChild("file"); fileElement; fileElement = fileElement.NextSibling("file")) {
        std::string name;
        fileElement.GetValue("name", name);
        PmiNode* node = nullptr;
        if (name == kRootNodeName) {
            node = configuration.RootNode();
        } else if (auto it = known.find(name); it != known.end()) {
            // Nearly every source is found here by its stored text, which saves expanding and
            // normalising the path again.
            node = it->second;
        } else {
            PmiFile* file = nullptr;
            if (!ReadPath(name, warn, file))
                continue;
            node = file;
        }
        for (Node part = fileElement.FirstChild(); part; part = part.NextSibling()) {
            bool outputs = part.Name() == "outputs";
            // Other children, such as the element's own "name", are passed over.
            if (!outputs && part.Name() != "inputs")
                continue;
            for (Node toolElement = part.FirstChild("tool"); toolElement;
                 toolElement = toolElement.NextSibling("tool")) {
                std::string toolName;
                toolElement.GetValue("name", toolName);
                PmiTool* tool = findTool(toolName);
                // Only this tool's list is lost; the other lists of the same file are still read.
                if (tool == nullptr) {
                    LogWarning(PmFormat(kPmDepUnknownTool, toolName));
                    continue;
                }
                const std::vector<PmiFile*> files = toolFiles(toolElement, warn);
                if (!outputs) {
                    // Inputs are taken for files only. The outputs of the root, such as those of a
                    // link, are read below like any others.
                    if (node->AsFile())
                        AddDependencies(node, tool, files);
                    continue;
                }
                // Sets the file's producer as well, which the dependency file does not spell out.
                for (PmiFile* file : files)
                    AddOutput(node, tool, file);
            }
        }
    }
    // Comes last and shares `warn`, so a path already reported above silences those in the forced
    // entries.
    ReadForced(element, warn);
}

// Version 2 names every file once, in the "outputs" table, and refers to it by its index.
void PmiDepGraph::ReadVersion2(PxXmlNode element) { ReadVersion2Of(element); }

// Reads the path table first, then the elements that refer to it by number. Whatever the graph
// held before is dropped at the start.
template <class Node>
void PmiDepGraph::ReadVersion2Of(Node element)
{
    Clear();
    // The values of the folder variables may have changed since the last read, so they are
    // expanded anew.
    prefixes_.clear();
    std::vector<PmiFile*> table;
    // The sources are named again by their "file" elements, in the same stored form.
    std::unordered_map<std::string, PmiFile*> known;
    // If there are several tables, their numbering runs on from one to the next.
    for (Node outputs = element.FirstChild("outputs"); outputs; outputs = outputs.NextSibling("outputs")) {
        std::vector<std::string> paths;
        outputs.GetMultiValue("file", paths);
        known.reserve(known.size() + paths.size());
        for (std::string& path : paths) {
            bool warn = true;
            PmiFile* file = nullptr;
            if (!ReadPath(path, warn, file)) {
                // A bad entry cannot just be skipped: of three paths with the second missing,
                // index 2 would find nothing and index 1 the wrong file. So nothing is kept and
                // the whole configuration is rebuilt.
                Clear();
                rebuildAll_ = true;
                return;
            }
            table.push_back(file);
            // The text is moved only here, after ReadPath has used it. If a path occurs twice, the
            // first entry stays in the map, while the table holds both and so keeps its numbering.
            known.emplace(std::move(path), file);
        }
    }
    bool warn = true;
    ReadFileElements<Node>(element, warn, [&](Node toolElement, bool&) {
        std::vector<PmiFile*> files;
        std::string indices;
        if (!toolElement.GetValue("file", indices))
            return files;
        // A number beyond the table is ignored, and the rest of the list still counts.
        for (unsigned long index : ReadIndices(indices))
            if (index < table.size())
                files.push_back(table[index]);
        return files;
    }, known);
}

// Version 1 spells each file's path where it is used.
void PmiDepGraph::ReadVersion1(PxXmlNode element) { ReadVersion1Of(element); }

// With no numbers to keep in step, a path that cannot be read costs only its own entry here, where
// version 2 gives up the whole record.
template <class Node>
void PmiDepGraph::ReadVersion1Of(Node element)
{
    Clear();
    prefixes_.clear();
    bool warn = true;
    // The flag passed in is the `warn` above, so a bad path in a list and one in a "file" element
    // share a single message.
    ReadFileElements<Node>(element, warn, [&](Node toolElement, bool& warnAgain) {
        std::vector<PmiFile*> files;
        std::vector<std::string> paths;
        toolElement.GetMultiValue("file", paths);
        for (const std::string& path : paths) {
            PmiFile* file = nullptr;
            if (ReadPath(path, warnAgain, file))
                files.push_back(file);
        }
        return files;
    });
}

// ---- The project's databases ----

PmiDepGraph* PmiDepDatabase::GetGraph(const std::wstring& configuration)
{
    auto it = graphs_.find(configuration);
    // AddDepGraph puts a new graph in place of an existing one, so it is called only when the name
    // has none.
    return it != graphs_.end() ? it->second.get() : AddDepGraph(graphs_, configuration);
}

void PmiDepDatabase::RemoveGraph(const std::wstring& configuration) { RemoveDepGraph(graphs_, configuration); }

// A name and change count for each graph. Comparing two such lists shows a graph added, removed or
// changed without looking at any record.
std::vector<std::pair<std::wstring, uint64_t>> PmiDepDatabase::State() const
{
    std::vector<std::pair<std::wstring, uint64_t>> state;
    for (const auto& [name, graph] : graphs_)
        state.emplace_back(name, graph->Changes());
    return state;
}

bool PmiDepDatabase::Load(const std::wstring& path, uint32_t checksum, const std::wstring& projectPath)
{
    bool loaded = LoadDepFile(graphs_, path, projectPath, checksum);
    if (loaded) {
        storedPath_ = path;
        storedChecksum_ = checksum;
        // Taken after reading, because filling the graphs raises their counts too; a count from
        // before would make every Save write the file.
        storedState_ = State();
    }
    return loaded;
}

// A database that is as it was read or last written is not written again.
bool PmiDepDatabase::Save(const std::wstring& path, uint32_t checksum)
{
    std::vector<std::pair<std::wstring, uint64_t>> state = State();
    // All three must match: another path or checksum means the file on disk does not say what is
    // needed, even if no graph has changed.
    if (path == storedPath_ && checksum == storedChecksum_ && state == storedState_)
        return true;
    // On failure the stored state stays as it was, so the next Save tries again.
    if (!SaveDepFile(graphs_, path, checksum))
        return false;
    storedPath_ = path;
    storedChecksum_ = checksum;
    storedState_ = std::move(state);
    return true;
}

std::unique_ptr<PmiDepGraphMap> CreateDepGraphMap() { return std::make_unique<PmiDepGraphMap>(); }

PmiDepGraph* AddDepGraph(PmiDepGraphMap& map, const std::wstring& name)
{
    auto& slot = map[name];
    // A graph already under this name is destroyed, and pointers to it must not be used any more.
    // The map keeps ownership of the new one.
    slot = std::make_unique<PmiDepGraph>();
    return slot.get();
}

void RemoveDepGraph(PmiDepGraphMap& map, const std::wstring& name) { map.erase(name); }

bool SaveDepFile(const PmiDepGraphMap& map, const std::wstring& path, uint32_t checksum)
{
    PxXmlTree tree("project");
    PxXmlNode root = tree.Root();
    root.AddValue("fileVersion", kFileVersion);
    root.AddValue("fileChecksum", checksum);
    for (const auto& [name, graph] : map) {
        // Graph::Write needs a configuration for its names and paths, so a graph without one is
        // left out.
        if (graph->Configuration() != nullptr)
            graph->Write(root.NewChild("configuration"));
    }
    return tree.SaveAs(NativePath(path));
}


namespace {

// The search begins with `element` itself, not after it. To go on from a match, pass its
// NextSibling(), as the loop over the configurations does.
template <class Node>
Node FindSiblingOf(Node element, std::string_view name)
{
    for (; element; element = element.NextSibling()) {
        if (element.Name() == name)
            return element;
    }
    return {};
}

// A configuration whose record was not read knows nothing of what its sources include, so a
// header changed since could not be seen: its next make rebuilds everything.
void RebuildUnread(PmiDepGraphMap& map, const std::set<std::wstring>& read)
{
    for (auto& [name, graph] : map) {
        if (graph->Configuration() != nullptr && read.count(name) == 0)
            graph->SetRebuildAll(true);
    }
}

// Fills the graphs from the "configuration" elements and returns the names it has read. An early
// return gives an empty set, upon which RebuildUnread marks every graph that has a configuration.
template <class Node>
std::set<std::wstring> ReadConfigurations(PmiDepGraphMap& map, Node root, const std::wstring& projectPath,
                                          uint32_t checksum)
{
    std::set<std::wstring> read;
    Node project = FindSiblingOf(root, "project");
    if (!project)
        return read;
    // Stays 0 when the element is missing or is no number, so such a file is refused as too old.
    unsigned version = 0;
    project.GetValue("fileVersion", version);
    if (version < 1) {
        LogWarning(PmString(kPmDepFileTooOld));
        return read;
    }
    if (version > kFileVersion) {
        LogWarning(PmString(kPmDepFileTooNew));
        return read;
    }
    // A file without a checksum counts as stale too, but without a message, as there is nothing to
    // compare.
    bool stale = true;
    uint32_t stored = 0;
    if (project.GetValue("fileChecksum", stored)) {
        if (stored == checksum)
            stale = false;
        else
            LogWarning(PmFormat(kPmDepChecksum, U2M(projectPath)));
    }
    for (Node element = FindSiblingOf(project.FirstChild(), "configuration"); element;
         element = FindSiblingOf(element.NextSibling(), "configuration")) {
        std::string name;
        element.GetValue("name", name);
        auto it = map.find(M2U(name));
        // A configuration that the file names but the map lacks, or whose graph has no
        // configuration set, is passed over; reading adds no graphs.
        if (it == map.end() || it->second->Configuration() == nullptr)
            continue;
        if (version == 1)
            it->second->ReadVersion1Of(element);
        else
            it->second->ReadVersion2Of(element);
        // A stale record is still read and then marked, so its lists of outputs remain known while
        // everything is rebuilt. The mark must follow the reading, which begins by clearing the
        // graph.
        if (stale)
            it->second->SetRebuildAll(true);
        read.insert(it->first);
    }
    return read;
}

template <class Node>
void ReadDepDocumentOf(PmiDepGraphMap& map, Node root, const std::wstring& projectPath, uint32_t checksum)
{
    RebuildUnread(map, ReadConfigurations(map, root, projectPath, checksum));
}

}  // namespace

void ReadDepDocument(PmiDepGraphMap& map, PxXmlNode root, const std::wstring& projectPath, uint32_t checksum)
{
    ReadDepDocumentOf(map, root, projectPath, checksum);
}

namespace {

// A file's bytes mapped into memory, read in as one piece: the database of a large project is
// read on every make. The engine replaces the file by renaming a new one over it, so the
// mapped bytes never change under the reader.
class MappedFile {
public:
    explicit MappedFile(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
            size_ = size_t(status.st_size);
            // mmap refuses a length of zero, so an empty file gets no mapping but still counts as
            // open, with an empty text.
            void* data = size_ == 0 ? nullptr : ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (data != MAP_FAILED) {
                data_ = static_cast<const char*>(data);
                open_ = true;
            }
        }
        ::close(fd);
    }
    // The mapping outlives the descriptor closed in the constructor and ends here, and with it
    // every view that Text has given out.
    ~MappedFile()
    {
        if (data_ != nullptr)
            ::munmap(const_cast<char*>(data_), size_);
    }
    // Not copyable, since two owners would unmap the same range.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    explicit operator bool() const { return open_; }
    std::string_view Text() const { return data_ ? std::string_view(data_, size_) : std::string_view(); }

private:
    const char* data_ = nullptr;
    size_t size_ = 0;
    bool open_ = false;
};

}  // namespace

// The engine's own files go through the compact element tree; a file that tree does not take
// goes to the general XML reader, which reads it or refuses it.
bool LoadDepFile(PmiDepGraphMap& map, const std::wstring& path, const std::wstring& projectPath, uint32_t checksum)
{
    // Declared before the document and so destroyed after it, because the document's names and
    // texts are views into these bytes.
    MappedFile file(NativePath(path));
    if (!file) {
        // The empty set means that nothing was read: every graph that has a configuration is
        // marked for a full rebuild.
        RebuildUnread(map, {});
        return false;
    }
    PmiDepDocument document;
    if (document.Parse(file.Text())) {
        ReadDepDocumentOf(map, document.Root(), projectPath, checksum);
        // True says that the file could be parsed. A version refused on the way is reported by a
        // message and by the rebuild marks, not by this result.
        return true;
    }
    PxXmlTree tree;
    if (!tree.Parse(file.Text())) {
        RebuildUnread(map, {});
        return false;
    }
    ReadDepDocumentOf(map, tree.Root(), projectPath, checksum);
    return true;
}

// The common CRC-32: started with all ones, lowest bit first, and inverted at the end, so the nine
// bytes "123456789" give 0xCBF43926. A file that cannot be opened gives 0, and so does an empty
// one.
uint32_t FileChecksum(const std::wstring& path)
{
    // Each entry is the effect of one byte value on the checksum, worked out bit by bit. The table
    // is built on the first call and then shared by later ones.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in)
        return 0;
    uint32_t crc = 0xFFFFFFFFu;
    char buffer[1024];
    // The last read is usually short and sets the stream's fail state, so its bytes are caught by
    // the gcount test: 1500 bytes come as 1024 and 476, and the next read gives none and ends the
    // loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i)
            crc = table[(crc ^ static_cast<unsigned char>(buffer[i])) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

PxXmlNode FindSibling(PxXmlNode element, const std::wstring& name) { return FindSiblingOf(element, U2M(name)); }

bool NormalizePathOrWarn(const std::wstring& path, std::wstring& out, bool warn)
{
    if (NormalizePath(path, out))
        return true;
    // The result is false in either case; `warn` decides only whether the path is reported.
    if (warn)
        LogWarning(PmFormat(kPmDepBadPath, U2M(path)));
    return false;
}
