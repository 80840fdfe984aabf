#pragma once
#include <cstdint>

class CgCvm;
class EbkGraph;
class EbkNode;
class EbkNodeContainer;
class TaInstr;
class TaOp;
class TaOpRegister;

// The code generator's emission state: the node container that receives the instructions of
// the function being selected.
class TaSupport {
public:
    // Appends the instruction to the current container as a code node, which owns it from then
    // on; answers the node.
    static EbkNode* Emit(TaInstr* instruction);
    static void SetCurrentContainer(EbkNodeContainer* container);
    static EbkNodeContainer* CurrentContainer();
    // The current container as a graph, or null.
    static EbkGraph* CurrentGraph();

    // The target operations on nodes and operands (target/ops): they build operands and emit
    // instructions through Emit, and report their faults as internal errors.

    // Bytes of a value of a register class of the rule tables; other classes are an error.
    static std::int32_t SizeOfClass(std::int32_t registerClass);
    // The node's memory-access flag byte; 0 for a long argument.
    static std::uint8_t AccessFlag(const CgCvm& node);
    // The direct address a constant node stands for, or null for any other node.
    static TaOp* GetDirect(const CgCvm& node);
    static TaOpRegister* Reg(std::int32_t number);
    // 0 add, 1 subtract, 2 and, 3 or, 4 exclusive or, of an operation or assignment node.
    static std::int32_t BinOpType(const CgCvm& node);
    // destination := destination op source, over 1, 2 or 4 bytes.
    static void BinOp(std::int32_t type, std::int32_t size, TaOp* destination, TaOp* source);
    // The classes of a block move's pointers (classify_ptr, numbered pages told apart):
    // destination + 64 × source.
    static std::int32_t GetMoveLongClass(const CgCvm& node);
    // One step of an access to the one-bit field of a bit node in the operand's byte 0: mode 0
    // reads the field's value (0 or 1, 0 or -1 for a signed field), mode -1 only brings the
    // field's bit to bit 0, mode 1 keeps bit 0 of a value and moves it to the field's place.
    static void HandleBit(std::int32_t mode, TaOp* operand, const CgCvm& node);
    // The bit operand of the node's field bit in a symbol, a constant address or a register.
    static TaOp* GetBitOp(const CgCvm& node, TaOp* operand);
    // MULT of the operand by 1 << bit.
    static void GenMultPow2(TaOp* operand, std::int32_t bit);
};
