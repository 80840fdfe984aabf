#pragma once
#include "ToolUtil/debuginfo/OgRegisterListPtr.h"
#include <cstdint>
#include <memory>

#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgCvm.h"

class EbkSyncDebugInfo;
class TaOp;

// The SAM8 answers to the generic code generator: the grammar terminal of every tree node, how
// a register is spilled and restored, which variables may live in registers, and how a type
// conversion is split into steps. The operand order is the grammar's, as the generic interface
// reads it.
class TCgInterface : public CgInterface {
public:
    // On the SAM8 grammar and register file; every function uses the one calling convention.
    explicit TCgInterface(BeCallingConvention* convention);
    ~TCgInterface() override;

    BeCallingConvention* GetCallingConvention(const quillc::PaFunctionType* type) override;
    // The grammar terminal (0 to 269) of the node, or -1 after an internal error.
    std::int32_t Terminal(const CgCvm& node) override;
    std::int32_t RegisterTerminalOf(std::int32_t typeId, const void* variable) override;
    // The spill code is the handle: 0 pushed, 1 copied. The value word holds the operand that
    // names the register.
    std::intptr_t SpillRegister(int registerClass, int spilled, int target, int reload) override;
    void UnSpillRegister(int registerClass, std::intptr_t handle, int spilled, int savedIn, int reload,
                         std::intptr_t* valueWord) override;
    void TakeOverRecorder(VariableLocationRecorder* recorder) override;
    std::int32_t ConversionStep(std::int32_t current, std::int32_t proposed, std::int32_t final,
                                bool& needsNode) override;
    // The second function-level decision: no, on this target.
    int DecideAlternative() override { return 0; }

    // 267, 268 or 269 (a register variable of 1, 2 or 4 bytes), or 0 when the variable must
    // stay in memory: aggregates, variables that ask to, and `__bank0`/`__bank1` ones.
    std::int32_t RegisterVariableTerminal(std::int32_t typeCode, bool mustStayInMemory, bool inBankMemory) const;
    // Pushes the register (answer 0) or copies it into `target` (answer 1).
    std::int32_t SpillRegister(std::int32_t registerClass, std::int32_t reg, std::int32_t target);
    // Restores a spilled register into `newRegister`, rewriting the operand in `slot` when the
    // register changed: from `savedIn` (spill code 1) or from the stack (spill code 0).
    void UnSpillRegister(std::int32_t registerClass, std::int32_t spillCode, std::int32_t oldRegister,
                         std::int32_t savedIn, std::int32_t newRegister, TaOp*& slot);
    // The intermediate type of one step of a conversion from `from` to `final`; sets `emit`
    // when the step needs a conversion node of its own.
    std::int32_t CastStep(std::int32_t from, std::int32_t step, std::int32_t final, bool& emit) const;
    // A source statement begins: its synchronisation node goes into the current graph, and the
    // calls of its code mark their call and return points with it.
    void StatementSync(std::unique_ptr<EbkSyncDebugInfo> statement);

    // The register file's composition: bytes, pairs (high, low) and four-byte registers.
    static const CgRegisterTuples& RegisterTuples();

    // The pointer class of a type code: 1 tiny, 2 near, 4 code, 8 tinyp, 16 generic, 32 a
    // numbered page; 0 after an internal error.
    static std::int32_t ClassifyPointer(std::int32_t typeCode);

private:
    BeCallingConvention* convention_;
    // The register lists the debug records of the function's variables share.
    OgRegisterPool registerLists_;
};
