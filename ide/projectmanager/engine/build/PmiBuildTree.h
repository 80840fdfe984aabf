#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/PmiBuildSupervisor.h"
#include "ide/projectmanager/engine/build/PmiTool.h"

class PmGeneralSettingsProvider;

// The plan of a configuration's builds: the invocations its tools plan, linked by the files
// they read and write into one tree, walked in dependency order to find and build what is out
// of date. It is the supervisor of its own runs. The configuration owns it; one thread uses it
// at a time.
class PLANENGINE_API PmiBuildTree : public PmiBuildSupervisor {
public:
    explicit PmiBuildTree(PmiConfiguration& configuration);
    ~PmiBuildTree() override;

    // 0 success, 1 failure, 2 aborted or stopped.
    int Make(PmGeneralSettingsProvider* provider);
    // 0 success, 1 an error occurred.
    int Clean();
    // 0 success, 1 a tool failed, 2 aborted.
    int CompileNodes(const PmiFileList& files);
    // 1, or 0 when an abort ended it.
    int RefreshState();
    void RefreshBackground();
    // The file the tool makes, for the debugger; true when found.
    bool FindToolOutputs(PmiTool* tool, PmiFileList& outputs, bool force);
    void MarkDirty() { dirty_ = true; }
    // The invocations of the last plan, in planning order.
    const std::vector<std::unique_ptr<PmiInvocation>>& Invocations() const { return invocations_; }

private:
    struct Node {
        PmiFile* file = nullptr;
        Node* parent = nullptr;
        std::vector<Node*> children;
        PmiInvocation* invocation = nullptr;
        bool done = false;
    };

    void Rebuild(bool force);
    Node* NodeFor(PmiFile* file);
    int RecordState(Node& node, int state);
    int MarkOutOfDate(Node& node, bool slow);
    bool BuildNode(Node& node);
    bool RunBuildAction(int which, PmGeneralSettingsProvider* provider);
    void ClearDone();
    PmiFileList PlanningInputs();

    PmiConfiguration& configuration_;
    std::unique_ptr<Node> root_;
    // Looked up for every input and output of a build; nothing depends on their order (the
    // top level is sorted by path).
    std::unordered_map<PmiFile*, std::unique_ptr<Node>> nodes_;
    std::vector<std::unique_ptr<PmiInvocation>> invocations_;
    std::vector<PmiInvocation*> background_;
    bool dirty_ = true;
};
