#pragma once
#include <cstdint>

#include "ToolUtil/debuginfo/OgCfiFrameRef.h"
#include "ToolUtil/debuginfo/OgCfiResourceRef.h"
#include "ToolUtil/debuginfo/OgLocationExpr.h"

// How an expression reaches a stopped target: the debug-information model implements it for
// one frame of the program.
class OgLocationExpr::Loader {
public:
    virtual ~Loader() = default;
    // The content of a register or frame cell in the frame.
    virtual std::uint64_t RegisterValue(const OgCfiResourceRef& resource) = 0;
    // The canonical address of a frame.
    virtual std::uint64_t FrameAddress(const OgCfiFrameRef& frame) = 0;
    // `size` bytes of memory of a segment memory type, zero-extended.
    virtual std::uint64_t Load(std::uint64_t address, std::uint8_t size, std::int32_t memoryType) = 0;
};

// Receives where a value is stored, piece by piece in order. The return values are the
// receiver's own and pass back to the caller of VisitLocations unchanged.
class OgLocationExpr::LocationVisitor {
public:
    virtual ~LocationVisitor() = default;
    virtual std::int32_t RegisterLocation(const OgCfiResourceRef& resource, std::uint32_t sizeInBits) = 0;
    virtual std::int32_t MemoryLocation(std::uint64_t address, std::int32_t memoryType, std::uint64_t sizeInBytes) = 0;
};

// Computes the 64-bit value of a tree; all arithmetic wraps at 64 bits. An operator outside the
// tables is an internal error and gives no value (the evaluation throws std::runtime_error after
// the report, so that no made-up value reaches the target).
class OgLocationExpr::Evaluator : public OgLocationExprVisitor {
public:
    explicit Evaluator(Loader& loader) : loader_(loader) {}
    std::uint64_t Result() const { return result_; }

    void Visit(const OgLocationCode& node) override;
    void Visit(const OgLocationLoad& node) override;
    void Visit(const OgLocationTrinaryOp& node) override;
    void Visit(const OgLocationBinaryOp& node) override;
    void Visit(const OgLocationUnaryOp& node) override;
    void Visit(const OgLocationFrameAddress& node) override;
    void Visit(const OgLocationLiteral& node) override;
    void Visit(const OgLocationRegister& node) override;

private:
    std::uint64_t Sub(const OgLocationExprPtr& operand);
    Loader& loader_;
    std::uint64_t result_ = 0;
};

// Tells where the value a tree locates is stored: a register node names the register, a code
// node its pieces, and every other node the memory at the address it computes.
class OgLocationExpr::VisitLocationsVisitor : public OgLocationExprVisitor {
public:
    VisitLocationsVisitor(Loader& loader, LocationVisitor& visitor, std::uint32_t sizeLow, std::uint32_t sizeHigh,
                          std::int32_t memoryType)
        : loader_(loader), visitor_(visitor), sizeLow_(sizeLow), sizeHigh_(sizeHigh), memoryType_(memoryType) {}
    std::int32_t Result() const { return result_; }

    void Visit(const OgLocationCode& node) override;
    void Visit(const OgLocationLoad& node) override;
    void Visit(const OgLocationTrinaryOp& node) override;
    void Visit(const OgLocationBinaryOp& node) override;
    void Visit(const OgLocationUnaryOp& node) override;
    void Visit(const OgLocationFrameAddress& node) override;
    void Visit(const OgLocationLiteral& node) override;
    void Visit(const OgLocationRegister& node) override;

private:
    void Computed(const OgLocationExpr& node);
    std::uint64_t Size() const { return static_cast<std::uint64_t>(sizeHigh_) << 32 | sizeLow_; }

    Loader& loader_;
    LocationVisitor& visitor_;
    std::uint32_t sizeLow_;
    std::uint32_t sizeHigh_;
    std::int32_t memoryType_;
    std::int32_t result_ = 0;
};

std::uint64_t Evaluate(const OgLocationExprPtr& expression, OgLocationExpr::Loader& loader);
std::int32_t VisitLocations(const OgLocationExprPtr& expression, OgLocationExpr::Loader& loader,
                            OgLocationExpr::LocationVisitor& visitor, std::uint32_t sizeLow, std::uint32_t sizeHigh,
                            std::int32_t memoryType);
