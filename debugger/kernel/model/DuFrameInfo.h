#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ToolUtil/general/GeRcPtr.h"
#include "debugger/kernel/model/DcLocation.h"
#include "debugger/kernel/model/DuIntervalIndex.h"

class DuRemapper;
class OgCallFrameInfo;
class OgCfiRawBlock;
class OgCfiSegmentResolver;
namespace dbginfo { class PaSymbol; }

// The frame part of a debug-information model: unwinds the stack by the call-frame information
// of the code at a frame's program counter, and computes frame addresses. The call-frame blocks
// (one per function or code range) are indexed by code address like the statement programs;
// where blocks overlap (overlays, banked code) the caller chain tells them apart.
class DuFrameInfo {
public:
    class Block;

    DuFrameInfo();
    DuFrameInfo(const DuFrameInfo&) = delete;
    DuFrameInfo& operator=(const DuFrameInfo&) = delete;
    virtual ~DuFrameInfo();

    // The caller's frame, or null for the outermost frame (or a frame no block covers).
    virtual GeRcPtr<DuRemapper> Unwind(DuRemapper* remapper);
    virtual const dbginfo::PaSymbol* FunctionOfFrame(DuRemapper* remapper);
    // Where blocks overlap at the frame's location: the caller chain, and the caller lists of the
    // other candidate blocks.
    virtual bool OverlayCandidates(DuRemapper* remapper, std::vector<DcLocation>& chain,
                                   std::vector<std::vector<DcLocation>>& candidates);
    // Throws the sub-expression error 12 when no block covers the frame.
    virtual DcLocation& FrameLocation(DcLocation& out, DuRemapper* remapper, int selector);

    // Adds the call-frame information of the code at `base` (nothing for an empty code range);
    // `function` is the symbol of the function it belongs to, or null.
    void AddBlock(const DcLocation& base, std::shared_ptr<const OgCallFrameInfo> info, const dbginfo::PaSymbol* function);
    // The same for a block as the call-frame readers read it (null for none), its segment
    // indices resolved by the reader's translator.
    void AddBlock(const DcLocation& base, const OgCfiRawBlock* block, const OgCfiSegmentResolver& translator,
                  const dbginfo::PaSymbol* function);
    void Finish();
    const Block* FindBlock(DuRemapper* remapper);

private:
    const std::vector<const Block*>* BlocksAt(const DcLocation& location) const;
    // Unwinds through the candidates that carry the unwind flag, collecting caller locations;
    // false when an unwind fails.
    bool WalkOutwards(DuRemapper* remapper, std::vector<const Block*> candidates, std::vector<DcLocation>& chain);

    std::vector<std::unique_ptr<Block>> blocks_;
    DuIntervalIndex<const Block*> index_;
};
