#pragma once
#include <cstdint>

#include "ToolUtil/debuginfo/OgLocationExpr.h"
#include "ToolUtil/tavroformat/TvPut.h"

// The object format's byte code of location expressions: a postfix stack program of DWARF 2
// location operations (big-endian branch offsets, a memory-type byte after the cross-memory
// loads, 0xE0 for the address of a frame other than frame 0). The embedding record gives the
// program's length.
class OgTavroLocationExpr1 {
public:
    // Appends the byte code of `expr` to the buffer.
    static void Write(const OgLocationExprPtr& expr, TvBuffer& buffer);

    // The object-format byte of a memory type 0-16; -1 for any other number.
    static std::int32_t EncodeOperator(std::int32_t memoryType);
    // The memory type of an object-format byte; 0 for a byte no memory type maps to.
    static std::int32_t DecodeOperator(std::uint8_t code);

    // The visitor that appends each node's code to a record buffer, its operands' code first.
    class Writer : public OgLocationExprVisitor {
    public:
        explicit Writer(TvBuffer& buffer) : buffer_(buffer) {}
        // Code nodes have no byte code of the object format: an internal error.
        void Visit(const OgLocationCode& node) override;
        void Visit(const OgLocationLoad& node) override;
        void Visit(const OgLocationTrinaryOp& node) override;
        void Visit(const OgLocationBinaryOp& node) override;
        void Visit(const OgLocationUnaryOp& node) override;
        void Visit(const OgLocationFrameAddress& node) override;
        void Visit(const OgLocationLiteral& node) override;
        void Visit(const OgLocationRegister& node) override;

    private:
        void Operand(const OgLocationExprPtr& operand) { operand->Accept(*this); }
        TvBuffer& buffer_;
    };
};
