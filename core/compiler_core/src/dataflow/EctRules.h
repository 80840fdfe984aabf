#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/compiler_core/src/dataflow/EctBasicBlock.h"
#include "core/compiler_core/src/dataflow/EctValueNumber.h"
#include "core/compiler_core/src/regset/EctBitSet.h"

class EbkGraph;
class EbkNode;
class EctContext;

// What the analyses of one function ask of the target: its resources (registers, pairs, flags)
// and their widths, which resources only name a combination of others, what each block element
// uses and defines, which elements must stay, and how much analysis to run. The generic answers
// cover the pseudo elements; the target's rules describe the registers in their constructor and
// answer for instructions.
class EctRules {
public:
    using Position = EctBasicBlock::Position;

    EctRules(EbkGraph& code) : code_(code) {}
    virtual ~EctRules();
    EctRules(const EctRules&) = delete;
    EctRules& operator=(const EctRules&) = delete;

    // Resources are numbered from 0 below the count; a virtual one's number lies above the real
    // ones it is made of.
    virtual int ResourceCount() const;
    virtual bool IsVirtual(std::uint32_t resource) const;
    // Replaces virtual resources by their real parts.
    virtual void ExpandVirtual(EctBitSet& set) const;
    virtual int Width(std::uint32_t resource) const;
    // The mask of the resource's width, one value number per width.
    EctValueNumberPtr Mask(std::uint32_t resource);
    // A virtual resource's value composed from its parts read through the context (the low part
    // holds the low bits), and split into them.
    EctValueNumberPtr GetVirtualResource(std::uint32_t resource, const EctContext& context);
    void SetVirtualResource(std::uint32_t resource, const EctValueNumberPtr& value, const EctContext& context);
    // The effect of an element on the values; false when the rules do not model it (the element
    // then defines values nothing is known of). The generic rules give the entry's values, the
    // phi nodes' merges and the labels'.
    virtual bool Evaluate(const EctContext& input, const EctContext& output, const Position& position);
    // False for labels, true for every other element.
    virtual bool MustKeep(const Position& position) const;
    // True only for the function's entry.
    virtual bool HasMemoryEffect(const Position& position) const;
    // Fills what the element uses and defines; false when the rules cannot tell (the caller then
    // takes every resource as used and defined).
    virtual bool GetUsesDefs(const Position& position, EctBitSet& used, EctBitSet& defined) const;
    // 0 only the flow graph and loops, 1 the chains, 2 dead code, 3 value numbers, 4 memory.
    virtual int Level() const { return 3; }
    // A note on a node the analyses changed (the dead-code removal says "DEAD").
    virtual void Comment(EbkNode*, const char*) {}

    EbkGraph& Code() const { return code_; }

protected:
    void SetDefaultWidth(int width);
    void SetWidth(std::uint32_t resource, int width);
    // The low part holds the low bits.
    void DefineVirtual(std::uint32_t resource, int high, int low);

private:
    struct VirtualResource {
        int width = 0;
        std::vector<int> parts;  // lowest bits first; a negative part is a gap
        std::vector<int> widths;
    };
    struct Impl {
        EctBitSet virtuals;
        int defaultWidth = 0;
        std::map<std::uint32_t, VirtualResource> virtualMap;
        std::vector<int> widths;
        std::map<int, EctValueNumberPtr> masks;
    };
    Impl& Record();
    const VirtualResource& Virtual(std::uint32_t resource) const;

    EbkGraph& code_;
    std::unique_ptr<Impl> impl_;
};
