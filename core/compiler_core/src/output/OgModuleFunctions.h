#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ToolUtil/general/DiSourcePosition.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgFrameTable.h"

class OgSegmentPart;

// The segment that holds a frame kind's area: its name heads the frame columns of the list
// files, its memory type goes into the object module.
struct OgFrameSegment {
    std::string name;
    std::uint8_t memoryType = 0;
};

// One stack or static frame area of the target. Frame measurements are tables indexed by
// Index(), the number of frame kinds registered before it in its module.
class OgFrameKind {
public:
    OgFrameKind(bool isStatic, OgFrameSegment segment, std::uint32_t index, std::uint32_t info)
        : static_(isStatic), segment_(std::move(segment)), index_(index), info_(info) {}
    const OgFrameSegment& Segment() const { return segment_; }
    bool IsStatic() const { return static_; }
    std::uint32_t Info() const { return info_; }
    std::uint32_t Index() const { return index_; }

private:
    bool static_;
    OgFrameSegment segment_;
    std::uint32_t index_;
    std::uint32_t info_;
};

// The function table of one module, in two faces: the builder, fed while the module's segment
// parts publish their functions and calls, and the query, read by the outputs once the table
// is closed. Closing propagates every call's argument frame into its callee, one level: the
// linker sums frames along call chains, across modules.
class OgModuleFunctions {
public:
    // Call flag bits.
    static constexpr std::uint8_t kDirectCall = 1;
    static constexpr std::uint8_t kIndirectCall = 2;
    static constexpr std::uint8_t kInlineAsm = 4;

    struct CallInfo {
        OgAsmLabel* caller = nullptr;
        OgFrameTable callerFrame;
        OgAsmLabel* callee = nullptr;  // null: an indirect call
        OgFrameTable calleeFrame;
        DiSourcePosition position;
        OgSegmentPart* part = nullptr;
        std::uint32_t offset = 0;
    };

    // A function as its segment part defines it.
    struct Definition {
        OgAsmLabel* label = nullptr;
        OgFrameTable argFrame;
        OgFrameTable enter;
        OgFrameTable localMax;
        std::uint8_t attributes = 0;  // three bits the code generator gives meaning to
        std::uint8_t callFlags = 0;
        std::int32_t fdef = 0;
    };

    struct FunctionInfo {
        Definition definition;
        std::vector<CallInfo> calls;
        OgSegmentPart* part = nullptr;
        std::uint32_t offset = 0;
    };

    virtual ~OgModuleFunctions() = default;
    virtual void Close() = 0;

    OgFrameKind* AddStackFrameKind(const OgFrameSegment& segment, std::uint32_t info);
    OgFrameKind* AddStaticFrameKind(const OgFrameSegment& segment, std::uint32_t info);
    void DefineFunction(const Definition& definition, OgSegmentPart* part, std::uint32_t offset);
    void AddCall(const CallInfo& call, OgSegmentPart* part, std::uint32_t offset);
    void SetHasInlineAsm(OgAsmLabel* label);
    void DeclareFunction(OgAsmLabel* label);
    void SetFdef(OgAsmLabel* label, std::int32_t value);

protected:
    void MergeCalls();
    FunctionInfo* Lookup(const OgAsmLabel* label) const;

    std::map<const OgAsmLabel*, FunctionInfo, OgLabelSerialLess> functions_;
    std::map<const OgAsmLabel*, std::uint32_t> indices_;
    std::vector<std::unique_ptr<OgFrameKind>> frameKinds_;
    std::uint8_t attributes_ = 0;

private:
    OgFrameKind* AddFrameKind(bool isStatic, const OgFrameSegment& segment, std::uint32_t info);
    FunctionInfo& Entry(OgAsmLabel* label);
    void AssignIndex(const OgAsmLabel* label);

    std::uint32_t nextIndex_ = 0;
};

class OgModuleFunctionsQuery : public OgModuleFunctions {
public:
    using CallRange = std::pair<std::vector<CallInfo>::const_iterator, std::vector<CallInfo>::const_iterator>;

    // Null past the last frame kind.
    OgFrameKind* FrameKind(std::size_t i) const;
    bool IsFrameSegment(const std::string& segmentName) const;
    bool IsKnown(const OgAsmLabel* label) const { return Lookup(label) != nullptr; }
    std::uint32_t FunctionIndex(const OgAsmLabel* label) const;
    // An empty table for a label the module does not know.
    const OgFrameTable& ArgFrame(const OgAsmLabel* label) const;
    const OgFrameTable& LocMax(const OgAsmLabel* label) const;
    const OgFrameTable& Enter(const OgAsmLabel* label) const;
    std::int32_t Fdef(const OgAsmLabel* label) const;
    CallRange Calls(const OgAsmLabel* label) const;
    bool HasDirectCall(const OgAsmLabel* label) const { return HasFlag(label, kDirectCall); }
    bool HasIndirectCall(const OgAsmLabel* label) const { return HasFlag(label, kIndirectCall); }
    bool HasInlineAsm(const OgAsmLabel* label) const { return HasFlag(label, kInlineAsm); }
    std::uint8_t Attributes() const { return attributes_; }
    // The largest entry of every function's and every call's frame tables.
    std::uint32_t LargestFrame() const;
    // The attribute word the object module and the assembler file give a function: its Fdef
    // word with the bits of its calls and of its inline assembler.
    std::uint32_t AttributeWord(const OgAsmLabel* label) const;

private:
    bool HasFlag(const OgAsmLabel* label, std::uint8_t flag) const;
    const FunctionInfo& Known(const OgAsmLabel* label, const char* what) const;
};

// The table as the output generator owns it: the builder face until Close, the query face after.
class OgModuleFunctionsConcrete final : public OgModuleFunctionsQuery {
public:
    OgModuleFunctions& Builder();
    const OgModuleFunctionsQuery& Query() const;
    void Close() override;
    bool IsDone() const { return done_; }

private:
    bool done_ = false;
};
