#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/compiler_core/src/dataflow/EctBasicBlock.h"
#include "core/compiler_core/src/regset/EctBitSet.h"

class EctDUChain;

// What one block element uses and defines, and the chains it uses and defines per resource. A
// resource is in the used (defined) set exactly when the element has an incoming (outgoing)
// chain for it; the node owns the chains it defines.
class EctDataFlowNode {
public:
    using Position = EctBasicBlock::Position;

    EctDataFlowNode(const Position& position, EctBitSet used, EctBitSet defined, bool keep)
        : position_(position), used_(std::move(used)), defined_(std::move(defined)), keep_(keep) {}
    // Deletes the chains it defines, not the ones it uses.
    ~EctDataFlowNode();
    EctDataFlowNode(const EctDataFlowNode&) = delete;
    EctDataFlowNode& operator=(const EctDataFlowNode&) = delete;

    const Position& GetPosition() const { return position_; }
    EctDUChain* GetUseChain(std::uint32_t resource) const { return Get(in_, resource); }
    EctDUChain* GetDefChain(std::uint32_t resource) const { return Get(out_, resource); }
    void SetUseChain(std::uint32_t resource, EctDUChain* chain) { Set(in_, used_, resource, chain); }
    void SetDefChain(std::uint32_t resource, EctDUChain* chain) { Set(out_, defined_, resource, chain); }
    const EctBitSet& UsedSet() const { return used_; }
    const EctBitSet& DefinedSet() const { return defined_; }
    void AddToDefinedSet(const EctBitSet& resources) { defined_ |= resources; }
    // Each resource of the set takes the given chain as the one it uses here.
    void AddUses(const EctBitSet& resources, const std::vector<EctDUChain*>& chains);
    // A new chain defined here (or the given one).
    EctDUChain* CreateDefChain(std::uint32_t resource, EctDUChain* chain = nullptr);
    void CreateDefChains(const EctBitSet& resources);
    bool IsKeep() const { return keep_; }
    void MarkKeep() { keep_ = true; }
    EctBlockDataFlow* BlockDataFlow() const { return position_.Element()->block->DataFlow(); }

private:
    static EctDUChain* Get(const std::vector<EctDUChain*>& table, std::uint32_t resource) {
        return resource < table.size() ? table[resource] : nullptr;
    }
    static void Set(std::vector<EctDUChain*>& table, EctBitSet& set, std::uint32_t resource, EctDUChain* chain);

    Position position_;
    EctBitSet used_;
    std::vector<EctDUChain*> in_;
    EctBitSet defined_;
    std::vector<EctDUChain*> out_;
    bool keep_;
};
