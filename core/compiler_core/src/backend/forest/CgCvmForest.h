#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"
#include "core/compiler_core/src/backend/forest/CgLocationSet.h"

class BeFunctionInfo;
class CgCvm;
class CgCvmFactory;
class CgLabelCvm;
class CgInterface;
class CgTreeRewriter;
class BeSwitchTable;
class DiStatement;

// One root of a block with the debug statements entered before it. A function without debug
// statements pays one pointer per list.
struct CgRootEntry {
    CgCvm* root = nullptr;
    std::unique_ptr<std::vector<DiStatement*>> statements;
    std::unique_ptr<std::vector<GeRcPtr<GeRcObjectShare>>> holders;

    // A kind-46 root without operand only carries statements.
    bool IsEmptyMarker() const;
    DiStatement* LastStatement() const { return statements && !statements->empty() ? statements->back() : nullptr; }
};

// A straight run of roots; edges come from the jump, switch and block-end roots.
struct CgForestBlock {
    explicit CgForestBlock(const CgLocationSetLookup* lookup = nullptr) : live(lookup) {}
    int index = 0;
    // Locations live at the block's entry; the live-location driver fills it.
    CgLocationSet live;
    std::vector<CgRootEntry> roots;
    std::vector<CgForestBlock*> successors;
    std::vector<CgForestBlock*> predecessors;
};

// The code-generator trees of one function, in source order, grouped into blocks. The factory
// fills it while the lowering runs; generation then labels, allocates and emits it. The
// forest owns its blocks and their root entries, and the roots' trees.
class CgCvmForest {
public:
    explicit CgCvmForest(const CgLocationSetLookup* lookup = nullptr);
    CgCvmForest(const CgCvmForest&) = delete;
    CgCvmForest& operator=(const CgCvmForest&) = delete;
    ~CgCvmForest();

    void Enter(DiStatement* statement, GeRcPtr<GeRcObjectShare> holder);
    void AddRoot(CgCvm* root);
    // A root that copies an incoming value at function entry.
    void AddEntryCopy(CgCvm* root);
    void EndBlock() { blockOpen_ = false; }
    // A set the forest keeps until it goes: a copy of `copy`, or an empty one.
    CgLocationSet* CreateLocationSet(const CgLocationSet* copy = nullptr);
    // Where the numbers of the forest's sets are looked up: the function's location table.
    const CgLocationSetLookup* LocationLookup() const { return lookup_; }

    // What generation needs besides the function's information: the target's interface and
    // the factory that filled the forest (it makes the replacements of access groups).
    void SetTarget(CgInterface* interface, CgCvmFactory* factory);
    CgInterface* Interface() const { return interface_; }
    CgCvmFactory* Factory() const { return factory_; }
    void SetLocationLookup(const CgLocationSetLookup* lookup);

    // The description of the function the forest is of; the forest owns it.
    void SetFunctionInfo(std::unique_ptr<BeFunctionInfo> info);
    BeFunctionInfo* FunctionInfo() const { return functionInfo_.get(); }

    const std::vector<std::unique_ptr<CgForestBlock>>& Blocks() const { return blocks_; }
    const std::vector<CgForestBlock*>& Postorder() const { return postorder_; }
    const std::vector<CgForestBlock*>& FlowOrder() const { return flowOrder_; }
    int EntryCopyCount() const { return entryCopyCount_; }
    // Nodes taken out of access chains; the forest deletes them.
    const std::vector<CgCvm*>& AccessChains() const { return accessChains_; }

    // The steps of generation that the forest does itself.
    void CollapseAccessChains();
    void BuildControlFlow();
    void AssignTerminals(CgInterface& terminals);
    // Labels every tree; a tree without a state is an internal check. Answers how many failed.
    int LabelTrees(const CgTreeRewriter& rewriter);
    // Brings the entry copies into the order that lets register parameters be read before
    // they are overwritten. `inRegister` says whether a location node stands in a register.
    void SortEntryCopies(const std::function<bool(const CgCvm*)>& inRegister);
    // Takes out the entry copies into register candidates whose value nothing reads (an unused
    // parameter): the candidate keeps no use, gets no register and no code. Needs the last-use
    // and complete-definition flags of the live-location pass. Answers how many went.
    int DropDeadEntryCopies();
    void RunPhase(CgTreeRewriter& phase);

private:
    void AddEdge(CgForestBlock* from, CgForestBlock* to);

    std::unique_ptr<BeFunctionInfo> functionInfo_;
    int entryCopyCount_ = 0;
    std::vector<std::unique_ptr<CgForestBlock>> blocks_;
    std::vector<CgForestBlock*> postorder_;
    std::vector<CgForestBlock*> flowOrder_;
    bool blockOpen_ = false;
    std::vector<DiStatement*> pendingStatements_;
    std::vector<GeRcPtr<GeRcObjectShare>> pendingHolders_;
    std::vector<CgCvm*> accessChains_;
    const CgLocationSetLookup* lookup_;
    std::vector<std::unique_ptr<CgLocationSet>> locationSets_;
    CgInterface* interface_ = nullptr;
    CgCvmFactory* factory_ = nullptr;
};
