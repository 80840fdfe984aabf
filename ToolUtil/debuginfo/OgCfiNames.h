#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiFrameRef.h"
#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"
#include "ToolUtil/debuginfo/OgCfiResourceRef.h"

class OgCfiNames;

struct OgCfiResourceEntry {
    std::string name;           // empty for a frame cell
    std::int32_t size = 0;      // bits, as declared
    bool isVirtual = false;
    bool isFrameCell = false;
    OgCfiFrameRef frame;        // frame cells: the frame holding the cell
    std::int32_t offset = 0;    // frame cells: offset from the frame's address
    std::uint32_t index = 0;    // global index in the chain
    const OgCfiNames* block = nullptr;
};

struct OgCfiFrameEntry {
    std::int32_t kind = OgCfiFrameRef::kStackFrame;
    OgCfiResourceRef resource;  // stack frames
    std::int32_t memoryType = 0;  // stack frames and base addresses
    std::string name;           // static overlay frames: the overlay segment
    std::uint32_t index = 0;
    const OgCfiNames* block = nullptr;
};

// A names block of call-frame information: it declares the resources whose caller values rows
// track and the frames whose addresses they compute, each with a global index in the chain formed
// by the block and the blocks it extends (the extended chain's entries come first). Rows,
// expressions and records speak of resources and frames by those indices.
class OgCfiNames {
public:
    // A new, empty base block under construction.
    static OgCfiNamesPtr Create();
    // A new, empty block whose chain starts with `extended`; it keeps a reference to it.
    static OgCfiNamesPtr CreateExtension(const OgCfiNamesPtr& extended);
    // Ends construction: the block is shared and no longer changed.
    static OgCfiNamesPtr Finish(const OgCfiNamesPtr& block) { return block; }

    const OgCfiNamesPtr& Extended() const { return extended_; }
    std::uint32_t BaseResourceCount() const { return baseResourceCount_; }
    std::uint32_t BaseFrameCount() const { return baseFrameCount_; }
    std::uint32_t OwnResourceCount() const { return static_cast<std::uint32_t>(resources_.size()); }
    std::uint32_t OwnFrameCount() const { return static_cast<std::uint32_t>(frames_.size()); }
    std::uint32_t ResourceCount() const { return baseResourceCount_ + OwnResourceCount(); }
    std::uint32_t FrameCount() const { return baseFrameCount_ + OwnFrameCount(); }
    OgCfiResourceRef Resource(std::uint32_t index) const;
    OgCfiFrameRef Frame(std::uint32_t index) const;
    std::uint32_t PartCount(std::uint32_t resourceIndex) const;
    OgCfiResourceRef Part(std::uint32_t resourceIndex, std::uint32_t j) const;
    // Own resources with parts, by global index, with the parts' global indices.
    const std::map<std::uint32_t, std::vector<std::uint32_t>>& OwnParts() const { return parts_; }
    // Whether another resource of the chain has the same declared name.
    bool NameClashes(std::uint32_t resourceIndex) const;

    static bool Equal(const OgCfiNames& a, const OgCfiNames& b);
    static bool Less(const OgCfiNames& a, const OgCfiNames& b);

private:
    friend class OgCfiNamesPtr;
    OgCfiNames() = default;

    OgCfiResourceRef AppendResource(OgCfiResourceEntry entry);
    OgCfiFrameRef AppendFrame(OgCfiFrameEntry entry);

    int count_ = 0;
    OgCfiNamesPtr extended_;
    std::uint32_t baseResourceCount_ = 0;
    std::uint32_t baseFrameCount_ = 0;
    std::deque<OgCfiResourceEntry> resources_;
    std::deque<OgCfiFrameEntry> frames_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> parts_;
    mutable std::vector<std::uint8_t> clashes_;
    mutable bool clashesComputed_ = false;
};
