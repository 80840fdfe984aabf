#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class EbkInstruction;
class EbkNode;
class EctBasicBlock;
class EctDataFlowNode;
class EctDUChain;
class EctFlowGraph;
template <class T>
class EctTree;
class EctLoopInfo;

// What a block element stands for. The numbers are compared throughout the analyses (1 is not
// used).
enum class EctBlockElementKind : std::uint32_t {
    Instruction = 2,
    Label = 3,
    Entry = 4,             // defines every resource the function mentions
    UnreachableEntry = 5,  // the same, at the start of a block the entry cannot reach
    PhiLabel = 6,          // the head of a block that carries phi definitions
    Exit = 7,              // what the function leaves behind is used here
};

// One element of a block's list: a node of the instruction graph or a pseudo element.
struct EctBlockElement {
    EctBlockElement* next = nullptr;
    EctBlockElement* previous = nullptr;
    EctBlockElementKind kind = EctBlockElementKind::Instruction;
    // Strictly increasing along the list, so two positions of one block compare by one integer.
    std::uint32_t order = 0;
    EbkNode* node = nullptr;
    EctDataFlowNode* dataFlowNode = nullptr;  // not owned
    EctBasicBlock* block = nullptr;
};

// The dominator-tree node and the innermost loop of a block the entry reaches.
struct EctBlockTreeEntry {
    EctTree<EctBasicBlock*>* node = nullptr;
    EctLoopInfo* loop = nullptr;
};

// The chains a block's definitions leave behind: per resource, the chain of the block's last
// definition and the chain whose value reaches the block's end. The record names the chains and
// does not own them; reading beyond a table gives null, writing beyond it grows it.
class EctBlockDataFlow {
public:
    explicit EctBlockDataFlow(EctBasicBlock* block) : block_(block) {}
    EctBasicBlock* Block() const { return block_; }
    EctDUChain* GetDefChain(std::uint32_t resource) const { return Get(defs_, resource); }
    void SetDefChain(std::uint32_t resource, EctDUChain* chain) { Set(defs_, resource, chain); }
    EctDUChain* GetOutChain(std::uint32_t resource) const { return Get(outs_, resource); }
    void SetOutChain(std::uint32_t resource, EctDUChain* chain) { Set(outs_, resource, chain); }

private:
    static EctDUChain* Get(const std::vector<EctDUChain*>& table, std::uint32_t resource) {
        return resource < table.size() ? table[resource] : nullptr;
    }
    static void Set(std::vector<EctDUChain*>& table, std::uint32_t resource, EctDUChain* chain) {
        if (resource >= table.size()) table.resize(resource + 1, nullptr);
        table[resource] = chain;
    }
    EctBasicBlock* block_;
    std::vector<EctDUChain*> defs_;
    std::vector<EctDUChain*> outs_;
};

// One basic block of a flow graph: its own ordered list of elements, whose positions name every
// definition, use, context and dead instruction of the analyses. Edits of the code go through the
// block, which changes the instruction graph and the list together and tells the flow graph, so
// every registered analysis stays current.
class EctBasicBlock {
public:
    // A place in a block: an element, or the block's end (no element).
    class Position {
    public:
        Position() = default;
        Position(EctBlockElement* element, const EctBasicBlock* block) : element_(element), block_(block) {}
        EctBlockElement* Element() const { return element_; }
        const EctBasicBlock* Block() const { return block_; }
        bool IsEnd() const { return element_ == nullptr; }
        // The end position stays where it is.
        Position& operator++() {
            if (element_ != nullptr) element_ = element_->next;
            return *this;
        }
        // From the end position: the block's last element.
        Position& operator--();
        bool operator==(const Position& other) const { return element_ == other.element_ && block_ == other.block_; }
        bool operator!=(const Position& other) const { return !(*this == other); }
        // An end position is greater than every element position; elements of one block compare
        // by order number, of two blocks by block number.
        bool operator<(const Position& other) const;

    private:
        EctBlockElement* element_ = nullptr;
        const EctBasicBlock* block_ = nullptr;
    };
    using Iterator = Position;

    EctBasicBlock(EctFlowGraph& graph, std::uint32_t number) : graph_(graph), number_(number) {}
    ~EctBasicBlock();
    EctBasicBlock(const EctBasicBlock&) = delete;
    EctBasicBlock& operator=(const EctBasicBlock&) = delete;

    EctFlowGraph& Graph() const { return graph_; }
    std::uint32_t Number() const { return number_; }
    Position Begin() const { return Position(first_, this); }
    Position End() const { return Position(nullptr, this); }
    EctBlockElement* First() const { return first_; }
    EctBlockElement* Last() const { return last_; }
    bool IsEmpty() const { return first_ == nullptr; }
    // The node of the last element; null for an empty block.
    EbkNode* LastNode() const { return last_ != nullptr ? last_->node : nullptr; }

    // Adds an element before the position (at the end for the end position).
    Position Insert(const Position& at, EbkNode* node, EctBlockElementKind kind);
    // Puts a new instruction into the code before the position.
    Position InsertBefore(const Position& at, EbkInstruction* instruction);
    // Puts a new instruction in the place of the one at the position, which is removed.
    Position Replace(const Position& at, EbkInstruction* instruction);
    // Removes the element (and its node from the code); answers the position after it.
    Position Erase(const Position& at);

    EctBasicBlock* NextInList() const { return nextInList_; }
    EctBasicBlock* NextForward() const { return nextForward_; }
    EctBasicBlock* NextBackward() const { return nextBackward_; }
    EctBlockDataFlow* DataFlow() const { return dataFlow_.get(); }
    void SetDataFlow(std::unique_ptr<EctBlockDataFlow> record) { dataFlow_ = std::move(record); }
    EctBlockTreeEntry* TreeEntry() const { return treeEntry_.get(); }
    void SetTreeEntry(std::unique_ptr<EctBlockTreeEntry> entry) { treeEntry_ = std::move(entry); }

private:
    friend class EctFlowGraph;
    void Link(EctBlockElement* element, EctBlockElement* before);
    void Unlink(EctBlockElement* element);
    void Renumber(EctBlockElement* element);

    EctFlowGraph& graph_;
    std::uint32_t number_;
    EctBasicBlock* nextInList_ = nullptr;
    EctBasicBlock* nextForward_ = nullptr;
    EctBasicBlock* nextBackward_ = nullptr;
    std::unique_ptr<EctBlockDataFlow> dataFlow_;
    std::unique_ptr<EctBlockTreeEntry> treeEntry_;
    EctBlockElement* first_ = nullptr;
    EctBlockElement* last_ = nullptr;
};
