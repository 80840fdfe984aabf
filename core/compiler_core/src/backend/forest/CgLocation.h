#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quillc {
class PaType;
class PaFunctionType;
}  // namespace quillc

class CgCvm;
class CgLocation;
class CgRegisterLocation;
class CgFrameLocation;
class CgStaticLocation;
class CgVariableLocation;
class CgRegisterAllocatorLink;
struct regal_node;

// Opaque handles of neighbours: the front end's symbols and the back end's labels are only
// carried and compared here.
class PaSymbol;
class BeLabel;

// What the output side reads of a location to describe it in debug records.
struct BeLocationDescription {
    const void* object = nullptr;  // variable, symbol or label; null when there is none
    const quillc::PaType* type = nullptr;
    std::int32_t offset = 0;
    bool flagA = false;
    bool isStatic = false;
    std::uint32_t number = 0;
    std::int32_t constant = 0;  // the value of a constant location
};

// Where a value of the code generator lives: a register after allocation, the frame, static
// memory, a constant, a function or a label. Everything that asks where a value is asks
// through this one interface.
class BeLocation {
public:
    BeLocation() = default;
    BeLocation(const BeLocation&) = delete;
    BeLocation& operator=(const BeLocation&) = delete;
    virtual ~BeLocation() = default;

    virtual bool IsInRegister() const;
    virtual bool InRegister(int& reg) const;
    virtual bool IsInFrame() const;
    virtual bool FrameWord1(int& word) const;
    virtual bool FrameWord2(int& word) const;
    virtual bool IsStatic() const { return false; }
    virtual bool IsLabel() const;
    virtual bool Label(const BeLabel*& label) const;
    virtual const quillc::PaType* Type() const = 0;
    virtual bool FlagA() const = 0;
    virtual BeLocationDescription Describe() const = 0;
    // The code generator's own location behind the interface, or null: location sets number
    // their members by it on every query, where a cast would search the class hierarchy.
    virtual const CgLocation* AsCgLocation() const { return nullptr; }
};

// A location with its number. Numbers come from one counter for the whole compiler run: they
// are never reset nor reused, so a number names one location across functions.
class CgLocation : public BeLocation {
public:
    std::uint32_t Number() const { return number_; }
    const CgLocation* AsCgLocation() const override { return this; }
    virtual const void* Variable() const = 0;
    virtual std::int32_t Offset() const = 0;
    virtual CgVariableLocation* AsVariableLocation() { return nullptr; }
    virtual const CgVariableLocation* AsVariableLocation() const { return nullptr; }

    // The next number of the counter. A wrapped counter is an internal check.
    static std::uint32_t TakeNumber();
    // Lets a test start from a known counter; the compiler never calls it.
    static void ResetCounterForTest(std::uint32_t next);

protected:
    CgLocation() : number_(TakeNumber()) {}
    explicit CgLocation(std::uint32_t number) : number_(number) {}

private:
    std::uint32_t number_;
};

// A location that holds (part of) a variable or a compiler temporary.
class CgVariableLocation : public CgLocation {
public:
    CgVariableLocation(const quillc::PaType* type, const void* variable, std::int32_t offset)
        : type_(type), variable_(variable), offset_(offset) {}

    const quillc::PaType* Type() const override { return type_; }
    bool FlagA() const override { return flagA_; }
    void SetFlagA(bool on) { flagA_ = on; }
    BeLocationDescription Describe() const override;
    const void* Variable() const override { return variable_; }
    std::int32_t Offset() const override { return variable_ ? offset_ : 0; }
    CgVariableLocation* AsVariableLocation() override { return this; }
    const CgVariableLocation* AsVariableLocation() const override { return this; }

    bool IsParameter() const { return parameter_; }
    void SetParameter(bool on) { parameter_ = on; }
    int TableIndex() const { return tableIndex_; }
    void SetTableIndex(int index) { tableIndex_ = index; }
    // The span of source scopes in which the variable lives, when the front of the compiler
    // knows it ends with its block: a variable in the frame whose span does not meet another's
    // may share its bytes. Without one the variable keeps its own slot. A candidate that moves
    // to memory hands its span on.
    void SetLifetime(std::uint32_t first, std::uint32_t last) {
        firstUse_ = first;
        lastUse_ = last;
        hasLifetime_ = true;
    }
    bool HasLifetime() const { return hasLifetime_; }
    std::uint32_t FirstUse() const { return firstUse_; }
    std::uint32_t LastUse() const { return lastUse_; }

    virtual void AddUse(CgCvm* node) = 0;
    virtual CgVariableLocation* Representative() { return this; }
    virtual void RecordPosition(std::uint32_t) {}
    virtual CgRegisterLocation* AsRegisterCandidate() { return nullptr; }
    virtual CgFrameLocation* AsFrame() { return nullptr; }
    virtual CgStaticLocation* AsStatic() { return nullptr; }
    virtual CgRegisterLocation* AsRegister() { return nullptr; }

private:
    const quillc::PaType* type_;
    const void* variable_;
    std::int32_t offset_;
    bool flagA_ = false;
    bool parameter_ = false;
    int tableIndex_ = -1;
    std::uint32_t firstUse_ = 0;
    std::uint32_t lastUse_ = 0;
    bool hasLifetime_ = false;
};

// What a register location needs of the register allocator: nodes of the interference graph
// and, after colouring, their registers. The target's allocator implements it, so that the
// generic locations do not depend on one target's allocator.
class CgRegisterAllocatorLink {
public:
    virtual ~CgRegisterAllocatorLink() = default;
    virtual regal_node* NewFixedRegisterNode(int reg, bool liveAtEntry) = 0;
    virtual regal_node* NewVariableNode(int registerClass) = 0;
    // The register the node was given, or -1.
    virtual int RegisterOf(const regal_node* node) const = 0;
};

// A value that lives in a register: an incoming register parameter, or a candidate that the
// allocator places in a register or moves to memory.
class CgRegisterLocation : public CgVariableLocation {
public:
    CgRegisterLocation(const quillc::PaType* type, const void* variable, std::int32_t offset, int registerOrClass,
                       bool keep)
        : CgVariableLocation(type, variable, offset), registerOrClass_(registerOrClass), keep_(keep) {}

    bool IsInRegister() const override { return true; }
    bool InRegister(int& reg) const override;
    void AddUse(CgCvm* node) override { nodes_.push_back(node); }
    CgVariableLocation* Representative() override { return mergedInto_ ? mergedInto_ : this; }
    CgRegisterLocation* AsRegisterCandidate() override { return mergedInto_ ? nullptr : this; }
    CgRegisterLocation* AsRegister() override { return this; }

    regal_node* AllocatorNode() const { return allocatorNode_; }
    void CreateRegisterNode(CgRegisterAllocatorLink& allocator, bool liveAtEntry);
    void CreateVariableNode(CgRegisterAllocatorLink& allocator);
    // Forgets the node of an allocation attempt that is over.
    void DropAllocatorNode() { allocatorNode_ = nullptr; allocator_ = nullptr; }
    int RegisterOrClass() const { return registerOrClass_; }
    void SetRegisterClass(int registerClass) { registerOrClass_ = registerClass; }
    CgVariableLocation* MergedInto() const { return mergedInto_; }

    // Moves every node that uses this candidate to the memory location. `reassign` gives each
    // node its terminal again before it is pointed elsewhere.
    template <class Reassign>
    void Retarget(CgVariableLocation* memory, Reassign&& reassign);
    CgVariableLocation* Reclaim();
    void RemoveUse(const CgCvm* node);
    bool HasUses() const { return keep_ || !nodes_.empty(); }
    void SetOperators(int terminal, int lastUseTerminal);
    const std::vector<CgCvm*>& Nodes() const { return nodes_; }

private:
    void PointNodesAt(CgVariableLocation* location);

    regal_node* allocatorNode_ = nullptr;
    CgRegisterAllocatorLink* allocator_ = nullptr;
    CgVariableLocation* mergedInto_ = nullptr;
    std::vector<CgCvm*> nodes_;
    int registerOrClass_;
    bool keep_;
};

// A value in the stack frame; the frame layout gives its two frame words, the register
// allocation phase records the range of positions in which it is live.
class CgFrameLocation : public CgVariableLocation {
public:
    using CgVariableLocation::CgVariableLocation;
    bool IsInFrame() const override { return true; }
    bool FrameWord1(int& word) const override { word = word1_; return true; }
    bool FrameWord2(int& word) const override { word = word2_; return true; }
    void AddUse(CgCvm*) override { ++useCount_; }
    void RecordPosition(std::uint32_t position) override;
    CgFrameLocation* AsFrame() override { return this; }

    void SetFrameWords(int first, int second) { word1_ = first; word2_ = second; }
    void ResetPositions() { lowest_ = ~0u; highest_ = 0; }
    int UseCount() const { return useCount_; }
    std::uint32_t LowestPosition() const { return lowest_; }
    std::uint32_t HighestPosition() const { return highest_; }

private:
    int word1_ = 0;
    int word2_ = 0;
    int useCount_ = 0;
    std::uint32_t lowest_ = ~0u;
    std::uint32_t highest_ = 0;
};

// A value in static memory.
class CgStaticLocation : public CgVariableLocation {
public:
    using CgVariableLocation::CgVariableLocation;
    bool IsStatic() const override { return true; }
    void AddUse(CgCvm*) override {}
    CgStaticLocation* AsStatic() override { return this; }
};

// A constant that a target keeps as a location of its own.
class CgConstantLocation : public CgStaticLocation {
public:
    CgConstantLocation(const quillc::PaType* type, std::int32_t value) : CgStaticLocation(type, nullptr, 0), value_(value) {}
    std::int32_t Value() const { return value_; }
    BeLocationDescription Describe() const override;

private:
    std::int32_t value_;
};

// The location of a function named by a function or call node. A clone of the node keeps the
// number of its source, so both name one function location.
class CgFunctionLocation : public CgLocation {
public:
    explicit CgFunctionLocation(const void* symbol, const quillc::PaType* type = nullptr) : symbol_(symbol), type_(type) {}
    CgFunctionLocation(const CgFunctionLocation& source)
        : CgLocation(source.Number()), symbol_(source.symbol_), type_(source.type_) {}
    bool IsStatic() const override { return true; }
    const quillc::PaType* Type() const override { return type_; }
    bool FlagA() const override { return false; }
    BeLocationDescription Describe() const override;
    const void* Variable() const override { return symbol_; }
    std::int32_t Offset() const override { return 0; }

private:
    const void* symbol_;
    const quillc::PaType* type_;
};

// The location of a label node, carrying the back end's label.
class CgLabelLocation : public CgLocation {
public:
    explicit CgLabelLocation(const BeLabel* label) : label_(label) {}
    bool Label(const BeLabel*& label) const override { label = label_; return true; }
    const quillc::PaType* Type() const override { return nullptr; }
    bool FlagA() const override { return false; }
    BeLocationDescription Describe() const override;
    const void* Variable() const override { return nullptr; }
    std::int32_t Offset() const override { return 0; }

private:
    const BeLabel* label_;
};

template <class Reassign>
void CgRegisterLocation::Retarget(CgVariableLocation* memory, Reassign&& reassign) {
    for (CgCvm* node : nodes_) reassign(node);
    PointNodesAt(memory);
    for (CgCvm* node : nodes_) memory->AddUse(node);
    mergedInto_ = memory;
}
