/*
 * Records in the dependency graph what tools produced and read, and answers queries about it.
 * Functions that add or remove outputs and dependencies wrap the change in a RecordChange, which
 * raises an event, takes the records' lock, and on leaving the scope unlocks before raising the
 * second event. The queries and MarkBuilt forward to the graph and raise no events. The
 * configuration must already have a dependency graph, as it is used without a null test.
 */
#include "ide/projectmanager/engine/build/PmiBuildRecords.h"

#include "ide/projectmanager/engine/build/PmiDepGraph.h"
#include "ide/projectmanager/engine/project/PmBuildEvent.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"

namespace {

// Node events around one change of the records, and the records' lock inside them: subscribers
// take locks of their own at the first event and read the records under them, so the records'
// lock always comes second.
class RecordChange {
public:
    // The value of after goes into the closing event: 1 where records are added, 2 where they are
    // removed. The opening event carries 0.
    RecordChange(PmiConfiguration& configuration, PmiNode* node, int after)
        : configuration_(configuration), node_(node), after_(after)
    {
        RaiseNodeEvent(PmiNodeEvent{node_, &configuration_, 0});
        configuration_.RecordsLock().lock();
    }
    ~RecordChange()
    {
        // Unlocking has to come first, or subscribers to the second event would run with the
        // records' lock held.
        configuration_.RecordsLock().unlock();
        RaiseNodeEvent(PmiNodeEvent{node_, &configuration_, after_});
    }

private:
    PmiConfiguration& configuration_;
    PmiNode* node_;
    int after_;
};

}  // namespace

void AddOutputFile(PmiConfiguration& configuration, PmiNode* node, PmiTool* tool, PmiFile* output)
{
    PmiDepGraph& graph = *configuration.DepGraph();
    RecordChange change(configuration, node, 1);
    if (tool->AsMultiTool()) {
        PmiNode* root = configuration.RootNode();
        graph.AddOutput(root, tool, output);
        // Skipping the output keeps a file from being recorded as made from itself, and skipping
        // the root avoids adding the same record twice.
        if (node != output && node != root)
            graph.AddOutput(node, tool, output);
    } else {
        graph.AddOutput(node, tool, output);
    }
}

void AddDependency(PmiConfiguration& configuration, PmiNode* node, PmiTool* tool, PmiFile* file)
{
    RecordChange change(configuration, node, 1);
    configuration.DepGraph()->AddDependency(node, tool, file);
}

int RecordedOutputs(PmiConfiguration& configuration, PmiNode* node, PmiTool* tool, PmiFileList& list)
{
    return configuration.DepGraph()->GetOutputFiles(node, tool, list);
}

int QueryDependencies(PmiConfiguration& configuration, PmiNode* node, PmiTool* tool, PmiFileList& list)
{
    return configuration.DepGraph()->GetDependencyFiles(node, tool, list);
}

PmiNode* ProducerOf(PmiConfiguration& configuration, PmiNode* file)
{
    return configuration.DepGraph()->ProducerOf(file);
}

PmiTool* ProducingTool(PmiConfiguration& configuration, PmiNode* file)
{
    return configuration.DepGraph()->ProducingTool(file);
}

void ForgetToolRecords(PmiConfiguration& configuration, PmiNode* node, PmiTool* tool)
{
    PmiDepGraph& graph = *configuration.DepGraph();
    // For a multi-file tool the events carry a null node, because records under the root change as
    // well as those under the node.
    RecordChange change(configuration, tool->AsMultiTool() ? nullptr : node, 2);
    if (tool->AsMultiTool())
        graph.RemoveOutputs(configuration.RootNode(), tool);
    // Runs for both kinds of tool: a multi-file tool may have outputs under the node too, as
    // AddOutputFile stores them in both places.
    graph.RemoveOutputs(node, tool);
    graph.ClearDependencies(node, tool);
}

bool IsForcedRebuild(PmiConfiguration& configuration, PmiNode* node, PmiTool* tool)
{
    return configuration.DepGraph()->IsForced(node, tool);
}

void MarkBuilt(PmiConfiguration& configuration, PmiFile* file, PmiTool* tool)
{
    configuration.DepGraph()->ClearForced(file, tool);
}

PmiFile* FileNodeForPath(PmiConfiguration& configuration, const std::wstring& path)
{
    return configuration.FileNode(path);
}
