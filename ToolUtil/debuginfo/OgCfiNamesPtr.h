#pragma once
#include <cstdint>
#include <string>

#include "ToolUtil/debuginfo/OgCfiFrameRef.h"
#include "ToolUtil/debuginfo/OgCfiResourceRef.h"

class OgCfiNames;

// Counted handle on a call-frame-information names block. Copying adds a reference; the last
// handle to go frees the block and its reference to the block it extends. A null handle stands for
// no names block. The Add operations fill a block under construction; a block is complete before
// any row or expression refers to it.
class OgCfiNamesPtr {
public:
    OgCfiNamesPtr() = default;
    explicit OgCfiNamesPtr(OgCfiNames* block);
    OgCfiNamesPtr(const OgCfiNamesPtr& other);
    OgCfiNamesPtr& operator=(OgCfiNamesPtr other);
    ~OgCfiNamesPtr();
    void swap(OgCfiNamesPtr& other) noexcept { std::swap(block_, other.block_); }

    // A new, empty base block held by this handle.
    void MakeNew();
    void Release();

    OgCfiResourceRef AddResource(const std::string& name, std::int32_t size, bool isVirtual = false);
    OgCfiResourceRef AddVirtualResource(const std::string& name, std::int32_t size);
    void AddResourcePart(const OgCfiResourceRef& parted, const OgCfiResourceRef& part);
    OgCfiFrameRef AddStackFrame(const OgCfiResourceRef& resource, std::int32_t memoryType);
    OgCfiFrameRef AddStaticOverlayFrame(const std::string& segmentName);
    OgCfiFrameRef AddBaseAddress(std::int32_t memoryType);
    OgCfiResourceRef AddFrameCell(const OgCfiFrameRef& frame, std::int32_t offset, std::int32_t size);

    bool IsSet() const { return block_ != nullptr; }
    const OgCfiNames* Get() const { return block_; }
    const OgCfiNames* operator->() const { return block_; }

    // Totals of the whole chain (the extended blocks' entries and this block's own).
    std::uint32_t ResourceCount() const;
    std::uint32_t FrameCount() const;
    // The entry with a global index below the count.
    OgCfiResourceRef Resource(std::uint32_t index) const;
    OgCfiFrameRef Frame(std::uint32_t index) const;
    std::uint32_t PartCount(const OgCfiResourceRef& resource) const;
    OgCfiResourceRef Part(const OgCfiResourceRef& resource, std::uint32_t j) const;

    // Same block, or blocks of equal content (own entries, parts and extended chain).
    friend bool operator==(const OgCfiNamesPtr& a, const OgCfiNamesPtr& b);
    friend bool operator!=(const OgCfiNamesPtr& a, const OgCfiNamesPtr& b) { return !(a == b); }
    // A strict order consistent with that equality; a null handle orders first.
    friend bool operator<(const OgCfiNamesPtr& a, const OgCfiNamesPtr& b);

private:
    OgCfiNames* block_ = nullptr;
};
