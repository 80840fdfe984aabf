#pragma once
#include <cstdint>
#include <string>

class OgCfiResourceRef;
struct OgCfiFrameEntry;

// Handle on one frame of a call-frame-information names block: a stack frame, a static overlay
// frame or a base address. Valid while the block lives; a default handle refers to no frame.
class OgCfiFrameRef {
public:
    enum Kind : std::int32_t { kStackFrame = 0, kStaticOverlayFrame = 1, kBaseAddress = 2 };

    OgCfiFrameRef() = default;
    explicit OgCfiFrameRef(const OgCfiFrameEntry* entry) : entry_(entry) {}

    bool IsSet() const { return entry_ != nullptr; }
    std::int32_t FrameKind() const;
    bool IsStackFrame() const { return FrameKind() == kStackFrame; }
    bool IsStaticOverlayFrame() const { return FrameKind() == kStaticOverlayFrame; }
    bool IsBaseAddress() const { return FrameKind() == kBaseAddress; }
    // Stack frames: the resource whose value the frame's address is measured from.
    OgCfiResourceRef Resource() const;
    // Stack frames and base addresses: the memory type of the frame's address.
    std::int32_t Id() const;
    std::int32_t MemoryType() const { return Id(); }
    // Static overlay frames: the overlay segment's name.
    const std::string& OverlayName() const;
    // A copy of the frame's name (the overlay segment's name; empty for other frames).
    std::string Name() const { return OverlayName(); }
    // Global index in the names chain: the number written into row programs and expressions.
    std::uint32_t Index() const;
    // The printed name of the frame's address: "CFA" when the chain has one frame, else
    // "CFA_<stack resource>", "CFA_<overlay segment>" or "CBA_<index>".
    std::string CfaName() const;

    const OgCfiFrameEntry* Entry() const { return entry_; }

    // Same entry, or entries of equal kind and content (stack frames: resource index and memory
    // type; static overlay frames: name; base addresses are all equal).
    friend bool operator==(const OgCfiFrameRef& a, const OgCfiFrameRef& b);
    // By kind, then by the fields equality compares; a default handle orders first.
    static bool Less(const OgCfiFrameRef& a, const OgCfiFrameRef& b);
    friend bool operator<(const OgCfiFrameRef& a, const OgCfiFrameRef& b) { return Less(a, b); }

private:
    const OgCfiFrameEntry* entry_ = nullptr;
};
