#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "platform/xmlkit/PxXmlNode.h"

class PmiConfiguration;
class PmiFile;
class PmiGroup;
class PmiNode;
class PmiTool;

// The dependency database of one configuration: which files each tool made from a source (or,
// for the link step, from the project's root node), which further files a node depended on,
// which files must be rebuilt by force, and whether everything must be rebuilt. The tools fill
// it through the configuration; the build tree reads it to decide what is out of date.
//
// Records are keyed by node and tool identity. Wherever the records leave the database (the
// ".dep" file, the lists of all tools) they are put in the order of paths and tool names, so the
// same database always writes the same bytes. The database counts its changes, so that an
// unchanged one need not be written again.
class PLANENGINE_API PmiDepGraph {
public:
    using NodeList = std::vector<PmiNode*>;
    using FileList = std::vector<PmiFile*>;

    PmiDepGraph();
    ~PmiDepGraph();
    PmiDepGraph(const PmiDepGraph&) = delete;
    PmiDepGraph& operator=(const PmiDepGraph&) = delete;

    void SetConfiguration(PmiConfiguration* configuration) { configuration_ = configuration; }
    PmiConfiguration* Configuration() const { return configuration_; }
    void SetRebuildAll(bool rebuild)
    {
        changes_ += rebuild != rebuildAll_;
        rebuildAll_ = rebuild;
    }
    bool RebuildAll() const { return rebuildAll_; }

    // The node's "Output" group, made on demand; owned by the database.
    PmiGroup* OutputGroup(PmiNode* node, bool create);
    void AddOutput(PmiNode* node, PmiTool* tool, PmiNode* file);
    void AddDependency(PmiNode* node, PmiTool* tool, PmiNode* file);
    // AddDependency for each of `files` in turn.
    void AddDependencies(PmiNode* node, PmiTool* tool, const std::vector<PmiFile*>& files);
    PmiNode* ProducerOf(PmiNode* file) const;
    // Whether `input` is `file` or is made, at any remove, from it: from the file its producer
    // ran on or from anything that run read (an included header, a library).
    bool IsMadeFrom(PmiNode* input, const PmiNode* file) const;
    // Whether any of `inputs` is made from `file`: one walk from all of them.
    bool IsMadeFromAny(std::vector<PmiNode*> inputs, const PmiNode* file) const;
    PmiTool* ProducingTool(PmiNode* file) const;
    // The output group, then every dependency of every tool.
    int GetDependencies(PmiNode* node, NodeList& list) const;
    int GetDependencyFiles(PmiNode* node, PmiTool* tool, FileList& list) const;
    int GetOutputFiles(PmiNode* node, PmiTool* tool, FileList& list) const;
    void GetAllOutputFiles(PmiNode* node, FileList& list) const;
    // Removes the outputs, and the outputs made from them by the same tool.
    void RemoveOutputs(PmiNode* node, PmiTool* tool);
    int ClearDependencies(PmiNode* node, PmiTool* tool);
    void DeleteOutputGroups();
    // Forgets every record and forced rebuild; the rebuild-all flag stays.
    void Clear();
    // A null file stands for the tool's multi-file step.
    void ForceRebuild(PmiNode* file, PmiTool* tool);
    bool IsForced(PmiNode* file, PmiTool* tool) const;
    int ClearForced(PmiNode* file, PmiTool* tool);

    // The database as a "configuration" element of the ".dep" file, and back.
    void Write(PxXmlNode configuration);
    void ReadVersion1(PxXmlNode configuration);
    void ReadVersion2(PxXmlNode configuration);
    // The same over either element tree of the file: the general XML tree or PmiDepDocument.
    template <class Node>
    void ReadVersion1Of(Node configuration);
    template <class Node>
    void ReadVersion2Of(Node configuration);

    // Grows with every change of the records.
    uint64_t Changes() const { return changes_; }

private:
    using ToolLists = std::map<PmiTool*, NodeList>;
    // The lists in the order of their tools' names.
    static std::vector<std::pair<PmiTool*, const NodeList*>> ByToolName(const ToolLists& lists);
    // `known` holds files already read, by their stored text.
    template <class Node>
    void ReadFileElements(Node element, bool& warn, const std::function<std::vector<PmiFile*>(Node, bool&)>& toolFiles,
                          const std::unordered_map<std::string, PmiFile*>& known = {});
    struct Record {
        PmiNode* producer = nullptr;
        std::unique_ptr<PmiGroup> outputGroup;
        ToolLists lists;
    };

    Record* Find(PmiNode* node) const;
    Record& Get(PmiNode* node);
    void WriteLists(PxXmlNode parent, const char* name, const ToolLists& lists);
    bool ReadPath(const std::string& text, bool& warn, PmiFile*& file);
    bool ExpandStoredPath(const std::string& text, std::wstring& expanded);
    template <class Node>
    void ReadForced(Node configuration, bool& warn);

    PmiConfiguration* configuration_ = nullptr;
    std::unordered_map<PmiNode*, Record> records_;
    std::map<PmiTool*, std::set<PmiNode*>> forced_;
    bool rebuildAll_ = false;
    uint64_t changes_ = 0;
    // The values of the leading variables of stored paths, during one read.
    struct PrefixValue {
        bool known = false;
        std::wstring value;
    };
    std::unordered_map<std::string, PrefixValue> prefixes_;
};

// The project's databases by configuration name.
using PmiDepGraphMap = std::map<std::wstring, std::unique_ptr<PmiDepGraph>>;

// The dependency databases of one project, saved together in the ".dep" file beside it.
class PLANENGINE_API PmiDepDatabase {
public:
    // The configuration's database, made empty when it has none yet.
    PmiDepGraph* GetGraph(const std::wstring& configuration);
    void RemoveGraph(const std::wstring& configuration);
    // False, nothing reported, when the file cannot be read; `projectPath` names the project
    // in messages.
    bool Load(const std::wstring& path, uint32_t checksum, const std::wstring& projectPath = {});
    bool Save(const std::wstring& path, uint32_t checksum);
    PmiDepGraphMap& Graphs() { return graphs_; }

private:
    // The state of the file as last read or written: no need to write it again unchanged.
    std::vector<std::pair<std::wstring, uint64_t>> State() const;
    PmiDepGraphMap graphs_;
    std::wstring storedPath_;
    uint32_t storedChecksum_ = 0;
    std::vector<std::pair<std::wstring, uint64_t>> storedState_;
};

PLANENGINE_API std::unique_ptr<PmiDepGraphMap> CreateDepGraphMap();
PLANENGINE_API PmiDepGraph* AddDepGraph(PmiDepGraphMap& map, const std::wstring& name);
PLANENGINE_API void RemoveDepGraph(PmiDepGraphMap& map, const std::wstring& name);
PLANENGINE_API bool SaveDepFile(const PmiDepGraphMap& map, const std::wstring& path, uint32_t checksum);
PLANENGINE_API bool LoadDepFile(PmiDepGraphMap& map, const std::wstring& path, const std::wstring& projectPath,
                                uint32_t checksum);
PLANENGINE_API void ReadDepDocument(PmiDepGraphMap& map, PxXmlNode root, const std::wstring& projectPath,
                                    uint32_t checksum);
// CRC-32 of a file's bytes (the checksum zlib computes); 0 when it cannot be read.
PLANENGINE_API uint32_t FileChecksum(const std::wstring& path);
// The first element at or after `element` with that name.
PLANENGINE_API PxXmlNode FindSibling(PxXmlNode element, const std::wstring& name);
PLANENGINE_API bool NormalizePathOrWarn(const std::wstring& path, std::wstring& out, bool warn);
