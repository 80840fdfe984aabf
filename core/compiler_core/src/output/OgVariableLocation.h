#pragma once
#include <cstdint>
#include <memory>

#include "ToolUtil/debuginfo/OgRegisterListPtr.h"

namespace quillc {
class PaSymbol;
}

// Where a variable lives for a stretch of code, as the debug-information writer is told it: at a
// static address (its symbol), in a frame at an offset, in a list of registers, or nowhere. A
// value type over one owned implementation; a copy clones it.
class OgVariableLocation {
public:
    enum Kind : std::int32_t { kStatic = 0, kFrame = 1, kRegister = 2, kConstant = 3, kNone = 4 };

    // Answers, for a frame object, the object it stands for: two frame objects that stand for one
    // object are one frame.
    class FrameObject {
    public:
        virtual ~FrameObject() = default;
        virtual const void* StandsFor() const = 0;
    };

    class Impl;

    OgVariableLocation();
    OgVariableLocation(const OgVariableLocation& other);
    OgVariableLocation& operator=(const OgVariableLocation& other);
    OgVariableLocation(OgVariableLocation&&) noexcept;
    OgVariableLocation& operator=(OgVariableLocation&&) noexcept;
    ~OgVariableLocation();

    static OgVariableLocation MakeStatic(const quillc::PaSymbol* symbol);
    // `frameObject` may be null; frames compare by what their objects stand for.
    static OgVariableLocation MakeFrame(const void* frameBase, const FrameObject* frameObject, std::int32_t offset);
    static OgVariableLocation MakeRegister(const OgRegisterListPtr& registers);

    Kind GetKind() const;
    // The parts of the location's own kind; asking for another kind's part is a caller's fault.
    const quillc::PaSymbol* StaticSymbol() const;
    const void* FrameBase() const;
    const FrameObject* GetFrameObject() const;
    std::int32_t FrameOffset() const;
    const OgRegisterListPtr& RegisterList() const;

    friend bool operator==(const OgVariableLocation& a, const OgVariableLocation& b);
    friend bool operator!=(const OgVariableLocation& a, const OgVariableLocation& b) { return !(a == b); }

private:
    explicit OgVariableLocation(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
