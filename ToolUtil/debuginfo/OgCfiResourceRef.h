#pragma once
#include <cstdint>
#include <string>

#include "ToolUtil/debuginfo/OgCfiFrameRef.h"

struct OgCfiResourceEntry;

// Handle on one resource of a call-frame-information names block: a register, a virtual resource
// or a frame cell (storage at an offset from a frame's address). Valid while the block lives; a
// default handle refers to no resource.
class OgCfiResourceRef {
public:
    OgCfiResourceRef() = default;
    explicit OgCfiResourceRef(const OgCfiResourceEntry* entry) : entry_(entry) {}

    bool IsSet() const { return entry_ != nullptr; }
    // The printed name: "FCC_<cfa>_<offset>_<size>" for a frame cell, "<name>:<size>" when another
    // resource of the chain has the same declared name, else the declared name.
    std::string Name() const;
    const std::string& RawName() const;
    std::int32_t Size() const;  // bits
    bool IsVirtual() const;
    // Marks the resources that the call-frame writer lists apart from the others: the virtual ones.
    bool HasFlag() const { return IsVirtual(); }
    bool IsFrameCell() const;
    OgCfiFrameRef Frame() const;        // frame cells only
    std::int32_t FrameOffset() const;   // frame cells only
    // Global index in the names chain: the number written into row programs, location
    // expressions and register lists.
    std::uint32_t Index() const;
    // Parts of a parted resource, in recording order; 0 parts otherwise.
    std::uint32_t PartCount() const;
    OgCfiResourceRef Part(std::uint32_t j) const;

    const OgCfiResourceEntry* Entry() const { return entry_; }

    // Same entry, or entries with equal size, offset, name and frame (the virtual flag takes no
    // part).
    friend bool operator==(const OgCfiResourceRef& a, const OgCfiResourceRef& b);
    // By size, then offset, then name (byte-wise), then frame; a default handle orders first.
    static bool Less(const OgCfiResourceRef& a, const OgCfiResourceRef& b);
    friend bool operator<(const OgCfiResourceRef& a, const OgCfiResourceRef& b) { return Less(a, b); }

private:
    const OgCfiResourceEntry* entry_ = nullptr;
};
