/*
 * Turns the runs a configuration's tool chain plans into a graph of files, then walks it depth
 * first to find, build or delete what the tools make. Rebuild fills invocations_, which owns the
 * runs; nodes_ and background_ hold plain pointers into it and root_ points into nodes_, so a new
 * plan replaces them together. Make plans, scans with MarkOutOfDate, clears the scan's marks and
 * builds with BuildNode. An abort travels through the recursion as a PmiBuildError, which the
 * build, clean and refresh calls turn into a result, while FindToolOutputs lets it through.
 * CompileNodes plans its files one by one, without the tree.
 */
#include "ide/projectmanager/engine/build/PmiBuildTree.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>
#include <unordered_set>

#include "ide/projectmanager/engine/PmStrings.h"
#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiDebugger.h"
#include "ide/projectmanager/engine/build/PmiInvocation.h"
#include "ide/projectmanager/engine/build/PmiToolChain.h"
#include "ide/projectmanager/engine/project/PmGeneralSettingsProvider.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "ide/projectmanager/engine/project/PmiProject.h"

namespace {

void Always(const std::string& text) { LogBuildAlways(M2U(text)); }

}  // namespace

PmiBuildTree::PmiBuildTree(PmiConfiguration& configuration) : configuration_(configuration) {}

PmiBuildTree::~PmiBuildTree()
{
    // Nodes point at runs without owning them, so they go before invocations_ does.
    nodes_.clear();
    root_.reset();
    invocations_.clear();
}

PmiBuildTree::Node* PmiBuildTree::NodeFor(PmiFile* file)
{
    // The node is made on first use and lives on the heap, so the plain pointers in parent and
    // children stay valid while the map grows.
    std::unique_ptr<Node>& slot = nodes_[file];
    if (!slot) {
        slot = std::make_unique<Node>();
        slot->file = file;
    }
    return slot.get();
}

PmiFileList PmiBuildTree::PlanningInputs()
{
    std::vector<PmiFile*> members;
    configuration_.Project()->GetMemberFiles(members);
    PmiFileList inputs;
    for (PmiFile* file : members) {
        if (!configuration_.IsExcluded(file))
            inputs.push_back(file);
    }
    return inputs;
}

void PmiBuildTree::Rebuild(bool force)
{
    // A plan that threw leaves root_ null, so the next call plans again even if dirty_ was already
    // false.
    if (!force && !dirty_ && root_)
        return;
    nodes_.clear();
    root_.reset();
    background_.clear();
    invocations_.clear();

    PmiToolChain* chain = configuration_.GetToolChain();
    if (chain != nullptr) {
        PmiFileList inputs = PlanningInputs();
        // Planning goes in rounds, since the output of one tool can be the input of the next. If
        // a.y makes a.c, which makes a.o, round one starts from a.y, round two from a.c and round
        // three from a.c and a.o. Outputs are offered again each time, so planned shows the chain
        // which runs exist already. A round that creates nothing ends the loop.
        for (;;) {
            PmiInvocationList planned;
            for (const auto& invocation : invocations_)
                planned.push_back(invocation.get());
            PmiInvocationList created;
            try {
                chain->AddInvocations(inputs, planned, created, configuration_, *this, false);
            } catch (...) {
                // The runs of a failed round have not reached invocations_ yet, so nothing else
                // would delete them.
                for (PmiInvocation* invocation : created)
                    delete invocation;
                throw;
            }
            if (created.empty())
                break;
            for (PmiInvocation* invocation : created)
                invocations_.emplace_back(invocation);
            PmiFileSet outputs;
            for (const auto& invocation : invocations_) {
                for (PmiFile* output : invocation->GetOutputs())
                    outputs.insert(outputs.end(), output);  // most come in path order
            }
            inputs.assign(outputs.begin(), outputs.end());
        }
    }

    for (const auto& owned : invocations_) {
        PmiInvocation* invocation = owned.get();
        // Background runs get no node, so BuildNode does not reach them; RefreshBackground runs
        // them from this list. They stay in invocations_, so Clean deletes their outputs too.
        if (invocation->Tool()->IsBackgroundTool()) {
            background_.push_back(invocation);
            continue;
        }
        // A run whose inputs are made from its own output closes a circle: no order could build
        // it, and a clean or a build would lose the user's file. Nothing is planned.
        if (PmiFile* output = invocation->OutputItReads()) {
            if (!IsBackground())
                LogBuildError(
                    M2U(PmFormat(kPmOutputIsBuildInput, U2M(output->Path()), U2M(invocation->Tool()->Description()))));
            throw PmiBuildError();
        }
        PmiFileList inputs = invocation->GetAllInputs();
        for (PmiFile* output : invocation->GetOutputs()) {
            Node* node = NodeFor(output);
            // A node has room for one run, so a second producer of the same file ends a foreground
            // plan. In a background plan the later run takes the node.
            if (node->invocation && !IsBackground()) {
                PmiInvocation* first = node->invocation;
                auto primary = [](PmiInvocation* i) {
                    return i->PrimaryInput() ? U2M(i->PrimaryInput()->Path()) : std::string();
                };
                LogBuildError(M2U(PmFormat(kPmTwoProducers, U2M(output->Path()), U2M(first->Tool()->DisplayName()),
                                           primary(first), U2M(invocation->Tool()->DisplayName()),
                                           primary(invocation))));
                throw PmiBuildError();
            }
            node->invocation = invocation;
            // A link reads every object: past a few children a set answers what the list holds,
            // where a search of the list per input would take the square of their number.
            std::unordered_set<Node*> present;
            // The sum counts duplicates as well: 2 children and 30 inputs make 32 and are searched
            // in the list, while 31 inputs make 33 and use the set.
            const bool many = node->children.size() + inputs.size() > 32;
            if (many)
                present.insert(node->children.begin(), node->children.end());
            for (PmiFile* input : inputs) {
                Node* child = NodeFor(input);
                // A file read for several outputs becomes a child of each, but parent keeps only
                // the last one. That is enough, as parent serves only to tell which nodes are
                // top-level.
                child->parent = node;
                const bool added =
                    many ? present.insert(child).second
                         : std::find(node->children.begin(), node->children.end(), child) == node->children.end();
                if (added)
                    node->children.push_back(child);
            }
        }
    }

    root_ = std::make_unique<Node>();
    // Top-level nodes in path order, so that builds run in the same order every time.
    for (auto& [file, node] : nodes_) {
        if (node->parent == nullptr) {
            node->parent = root_.get();
            root_->children.push_back(node.get());
        }
    }
    std::sort(root_->children.begin(), root_->children.end(),
              [](Node* a, Node* b) { return a->file->Path() < b->file->Path(); });
    dirty_ = false;
}

// The states are 0 up to date, 1 out of date and 2 being built, kept per primary input and tool.
// Nodes without a run, such as the root and source files, record nothing.
int PmiBuildTree::RecordState(Node& node, int state)
{
    if (node.invocation == nullptr || node.invocation->PrimaryInput() == nullptr)
        return state;
    return configuration_.SetDirtyState(node.invocation->PrimaryInput(), node.invocation->Tool(), state);
}

// Scans depth first and returns 1 when the node or anything below it must be built. A node is out
// of date if a child is, or else if its own run says so; one without children counts as up to
// date. Source a.c, object a.o and program p: if a.o is stale, p returns 1 without its run being
// asked.
int PmiBuildTree::MarkOutOfDate(Node& node, bool slow)
{
    if (IsAborted())
        throw PmiBuildError();
    node.done = true;
    if (node.children.empty())
        return RecordState(node, 0);
    // The background scan pauses at each visit to a node with children, so 500 such visits take at
    // least half a second.
    if (slow)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool childOutOfDate = false;
    // The loop does not stop at the first stale child, because each one needs its state recorded.
    for (Node* child : node.children) {
        if (MarkOutOfDate(*child, slow) == 1)
            childOutOfDate = true;
    }
    if (!childOutOfDate && (node.invocation == nullptr || node.invocation->IsUpToDate(*this, false)))
        return RecordState(node, 0);
    node.done = false;
    RecordState(node, 1);
    return 1;
}

// Builds children before the node itself and returns false if any of them failed. A node shared by
// several parents is built on the first visit; later visits see done and return at once.
bool PmiBuildTree::BuildNode(Node& node)
{
    if (IsAborted())
        throw PmiBuildError();
    if (node.done)
        return true;
    if (node.children.empty()) {
        node.done = true;
        return true;
    }
    bool failed = false;
    // The siblings of a failed child are still built, so one pass gets as far as it can. Only this
    // node's own run is held back.
    for (Node* child : node.children) {
        if (!BuildNode(*child))
            failed = true;
    }
    if (failed) {
        node.done = false;
        return false;
    }
    if (node.invocation && !node.invocation->IsUpToDate(*this, false)) {
        RecordState(node, 2);
        try {
            node.done = node.invocation->Build(*this);
        } catch (...) {
            // After an exception done is still false, so the state goes back from 2 to 1 and the
            // file does not stay marked as being built.
            RecordState(node, node.done ? 0 : 1);
            throw;
        }
        RecordState(node, node.done ? 0 : 1);
        return node.done;
    }
    node.done = true;
    return true;
}

void PmiBuildTree::ClearDone()
{
    for (auto& [file, node] : nodes_) {
        if (IsAborted())
            throw PmiBuildError();
        node->done = false;
    }
    if (root_)
        root_->done = false;
}

bool PmiBuildTree::RunBuildAction(int which, PmGeneralSettingsProvider*)
{
    PmiToolChain* chain = configuration_.GetToolChain();
    // A chain without a build action tool, or no chain at all, counts as success. Here which is 0
    // before the build and 1 after it.
    auto* tool = chain ? dynamic_cast<PmiBuildActionTool*>(chain->GetBuildActionTool()) : nullptr;
    return tool == nullptr || tool->RunBuildAction(which, configuration_, *this);
}

int PmiBuildTree::Make(PmGeneralSettingsProvider* provider)
{
    // Without a provider, or with another value than these two, neither warnings nor errors stop
    // the build.
    int mode = kNeverStop;
    if (provider) {
        std::string stop = provider->GetValue(PmGeneralSettingsProvider::kStopWhenKey);
        if (stop == PmGeneralSettingsProvider::kStopWhenValue_Warnings)
            mode = kStopAtWarnings;
        else if (stop == PmGeneralSettingsProvider::kStopWhenValue_Errors)
            mode = kStopAtErrors;
    }
    SetStopMode(mode);
    Reset();
    SetBackground(false);
    Always(PmString(kPmTreeStart));

    int result = 0;
    bool needed = false;
    bool aborted = false;
    try {
        Rebuild(true);
        {
            // The cache lives for the scan alone and is gone before the pre-build action and the
            // tools change files.
            PmiInvocation::TimeCache times;
            needed = MarkOutOfDate(*root_, false) == 1;
        }
        if (needed) {
            if (!RunBuildAction(0, provider)) {
                result = 1;
            } else {
                // The scan left done set on nodes that were up to date. The pre-build action may
                // have changed their inputs, so BuildNode has to check them afresh.
                ClearDone();
                for (const auto& invocation : invocations_)
                    invocation->SetAttempted(false);
                if (!BuildNode(*root_))
                    result = 1;
                else if (!RunBuildAction(1, provider))
                    result = 1;
            }
        }
    } catch (...) {
        // Whatever is thrown, by planning, an action or a tool, ends here as 2 and is reported as
        // aborted, also when nothing was found to build.
        result = 2;
        aborted = true;
    }
    if (aborted)
        Always(PmString(kPmAborted));
    else if (!needed)
        Always(PmString(kPmUpToDate));
    else
        Always(PmFormat(kPmMakeSummary, ErrorCount(), WarningCount()));
    return result;
}

int PmiBuildTree::Clean()
{
    Reset();
    SetBackground(false);
    Always(PmString(kPmTreeStart));
    int result = 0;
    int deleted = 0;
    try {
        // The plan is complete before the first file is deleted, so a planning error leaves the
        // files as they were and gives 1.
        Rebuild(true);
        for (const auto& invocation : invocations_) {
            for (PmiFile* output : invocation->GetOutputs()) {
                std::string path = NativePath(output->Path());
                if (::unlink(path.c_str()) == 0) {
                    ++deleted;
                    LogBuildUser(output->Path());
                } else if (errno == EACCES || errno == EPERM) {
                    // Missing permission gives a warning but leaves the result at 0. A file that
                    // does not exist is passed over and not counted.
                    LogBuildWarning(M2U(PmFormat(kPmCannotDelete, U2M(output->Path()))));
                }
            }
        }
    } catch (...) {
        result = 1;
    }
    Always(PmFormat(kPmCleanSummary, deleted));
    return result;
}

int PmiBuildTree::CompileNodes(const PmiFileList& files)
{
    Reset();
    SetBackground(false);
    int result = 0;
    PmiToolChain* chain = configuration_.GetToolChain();
    for (PmiFile* file : files) {
        // Declared outside the try block because the handler and the cleanup below both need it;
        // these runs belong to this function, not to invocations_.
        PmiInvocationList planned;
        try {
            if (chain)
                chain->AddInvocations({file}, {}, planned, configuration_, *this, true);
            for (PmiInvocation* invocation : planned) {
                configuration_.SetDirtyState(file, invocation->Tool(), 2);
                // Run is called without asking IsUpToDate first, so a file that is up to date is
                // compiled as well.
                bool ok = invocation->Run(*this);
                configuration_.SetDirtyState(file, invocation->Tool(), ok ? 0 : 1);
                if (!ok)
                    result = 1;
            }
        } catch (...) {
            // Marks all runs of this file out of date, including those that had already succeeded.
            for (PmiInvocation* invocation : planned)
                configuration_.SetDirtyState(file, invocation->Tool(), 1);
            result = 2;
        }
        for (PmiInvocation* invocation : planned)
            delete invocation;
        // A tool failure (1) lets the remaining files go on; an abort or exception (2) ends the
        // loop, even if this file compiled.
        if (result == 2 || IsAborted()) {
            result = 2;
            break;
        }
    }
    if (result == 2)
        Always(PmString(kPmAborted));
    else
        Always(PmFormat(kPmCompileSummary, ErrorCount(), WarningCount()));
    return result;
}

int PmiBuildTree::RefreshState()
{
    Reset();
    SetBackground(true);
    try {
        // Uses the existing plan unless MarkDirty was called or there is none, so a repeated
        // refresh costs just the scan.
        Rebuild(false);
        MarkOutOfDate(*root_, true);
    } catch (...) {
        return 0;
    }
    return 1;
}

void PmiBuildTree::RefreshBackground()
{
    if (RefreshState() == 0)
        return;
    try {
        for (PmiInvocation* invocation : background_)
            invocation->SetAttempted(false);
        PmiInvocation* held = nullptr;
        for (PmiInvocation* invocation : background_) {
            if (IsAborted())
                return;
            // Runs of single tools are built as they come. Another kind of run waits in held until
            // the loop is through, and a later one replaces it.
            if (invocation->Tool()->AsSingleTool()) {
                if (!invocation->IsUpToDate(*this, true))
                    invocation->Build(*this);
            } else {
                held = invocation;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (held && !held->IsUpToDate(*this, true))
            held->Build(*this);
    } catch (...) {
    }
}

bool PmiBuildTree::FindToolOutputs(PmiTool* tool, PmiFileList& outputs, bool force)
{
    Rebuild(force);
    bool any = false;
    std::vector<Node*> stack{root_.get()};
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        // The search does not go below a match, but goes on through the other branches.
        if (node->invocation && node->invocation->Tool() == tool) {
            any = true;
            continue;
        }
        stack.insert(stack.end(), node->children.begin(), node->children.end());
    }
    if (any) {
        // Only a multi tool can name its one output here; for a tool of another kind the answer is
        // false, although it was found in the plan.
        PmiMultiTool* multi = tool->AsMultiTool();
        PmiFile* output = multi ? multi->Output(configuration_, *this) : nullptr;
        if (output == nullptr)
            return false;
        outputs.push_back(output);
        return true;
    }
    std::vector<PmiNode*> children;
    configuration_.RootNode()->GetChildren(&children);
    PmiFile* only = nullptr;
    int files = 0;
    for (PmiNode* child : children) {
        if (PmiFile* file = child->AsFile()) {
            only = file;
            ++files;
        }
    }
    // If no node uses the tool, a file directly under the root node can stand in, but only when it
    // is the sole one; with none or two the choice would be open.
    if (files != 1)
        return false;
    outputs.push_back(only);
    return true;
}
