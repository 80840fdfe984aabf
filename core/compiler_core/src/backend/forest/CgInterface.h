#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"
#include "core/compiler_core/src/backend/forest/CgRuleTables.h"

namespace quillc {
class PaFunctionSymbol;
class PaFunctionType;
}  // namespace quillc

class BeCallingConvention;
class BeLocation;
class CgCvm;
class VariableLocationRecorder;

// The target's description of its register file, shared by the code-generator interface and
// every function's information; the target derives its own from it.
class BeRegisterSet : public GeRcObjectShare {
public:
    ~BeRegisterSet() override = default;
};

// Physical register number -> its components (one, two or four registers), as the target
// fills it before it makes its code-generator interface. A later insertion for a number
// replaces the earlier tuple.
class CgRegisterTuples {
public:
    void Insert(int reg, int only) { tuples_[reg] = {only}; }
    void Insert(int reg, int high, int low) { tuples_[reg] = {high, low}; }
    void Insert(int reg, int r0, int r1, int r2, int r3) { tuples_[reg] = {r0, r1, r2, r3}; }
    // Null when the register has no tuple.
    const std::vector<int>* Find(int reg) const {
        auto it = tuples_.find(reg);
        return it == tuples_.end() ? nullptr : &it->second;
    }

private:
    std::map<int, std::vector<int>> tuples_;
};

// Two 16-bit counters kept as the low and the high half of one word: the size of a tree as the
// access-group decision of the forest weighs it (one half per optimization goal).
struct CgTreeCost {
    std::uint16_t low = 0;
    std::uint16_t high = 0;

    CgTreeCost& operator+=(const CgTreeCost& other) {
        low = static_cast<std::uint16_t>(low + other.low);
        high = static_cast<std::uint16_t>(high + other.high);
        return *this;
    }
    friend bool operator==(const CgTreeCost& a, const CgTreeCost& b) { return a.low == b.low && a.high == b.high; }
};

// What the generic code generator asks of the target: the terminal of every tree node, the
// register terminals of variables and parameters, how a register is spilled and restored, the
// steps of a conversion, and a few decisions of the forest. A target derives from it and
// replaces what differs; an operation the target must supply reports "Must override this
// method" in the base. One interface serves a whole compilation; the CVM factory asks it which
// functions it serves.
class CgInterface {
public:
    CgInterface(const TaGrammar* grammar, GeRcPtr<BeRegisterSet> registers, const CgRegisterTuples* tuples);
    CgInterface(const CgInterface&) = delete;
    CgInterface& operator=(const CgInterface&) = delete;
    virtual ~CgInterface();

    // The calling convention of a function type, asked when the factory's pair has none.
    virtual BeCallingConvention* GetCallingConvention(const quillc::PaFunctionType* type);
    // Whether this interface generates the function; the factory takes the last that accepts.
    virtual bool AcceptsFunction(const quillc::PaFunctionSymbol* function);

    // The four target hooks the generic code generator leaves open get their roles here:
    // registers the target keeps out of allocation (none), a register chooser consulted before
    // colouring (0: no choice), whether a register class may be empty (no), and a weight of the
    // tree at hand (0.0). The generic code asks them; a target that has an opinion replaces them.
    virtual void ReservedRegisters(std::vector<int>& out);
    virtual int ChooseRegister(std::intptr_t node, std::intptr_t registerClass, std::intptr_t preferred);
    virtual bool AllowsEmptyClass();
    virtual double Weight(std::intptr_t first, std::intptr_t second);

    // The node's terminal of the grammar; -1 after a report.
    virtual std::int32_t Terminal(const CgCvm& node) = 0;

    // The register terminal of a value of the type in a register (0: it stays in memory). The
    // last-use flag asks for the terminal of its last use; what `context` carries (a location,
    // or a location's type id) depends on the caller and is the target's to read.
    virtual std::int32_t RegisterTerminalOf(std::int32_t typeId, const void* variable);
    virtual std::int32_t RegisterTerminalForUse(std::int32_t typeId, const void* variable, bool lastUse);
    virtual std::int32_t RegisterTerminal(std::int32_t typeId, const void* variable, bool lastUse,
                                          std::intptr_t context);
    // Whether a variable node may stay in a register where its parent uses it.
    virtual bool AllowsRegisterUse(const CgCvm& node);

    // Code emission around a value that must survive the evaluation of the other operand:
    // SpillRegister saves register `spilled` (into `target`, or pushed when it is -1) and
    // answers a handle that UnSpillRegister gets back when the value returns to `reload`;
    // `valueWord` is the derivation's value word that names the register.
    virtual std::intptr_t SpillRegister(int registerClass, int spilled, int target, int reload) = 0;
    virtual void UnSpillRegister(int registerClass, std::intptr_t handle, int spilled, int savedIn, int reload,
                                 std::intptr_t* valueWord) = 0;
    // Receives, and from then on owns, the variable-location recorder of a finished statement.
    virtual void TakeOverRecorder(VariableLocationRecorder* recorder) = 0;

    // The tuple of a physical register; a register without one fails the check "A
    // CgPhysicalRegister hasn't a tuple" and the result is left empty.
    virtual void RegisterTuple(std::vector<int>& result, int reg);
    // The unspill weight of a register class: the grammar's byte size of the class.
    virtual int RegisterClass(int index);
    // 1 when the node's second operand is reduced first; the operands swap then.
    virtual int OperandOrder(std::int32_t terminal, const CgCvm& node);

    // One step of a conversion: the type id to convert to next, given the one the generic walk
    // proposes; clearing `needsNode` makes the step a change of view without a node.
    virtual std::int32_t ConversionStep(std::int32_t current, std::int32_t proposed, std::int32_t final,
                                        bool& needsNode);
    virtual bool NeedsParameterConversion(std::int32_t declaredTypeId);
    // Where a declared parameter sits inside the value passed for it.
    virtual std::int32_t ParameterOffset(std::int64_t declaredSize, std::int64_t passedSize);

    // Function-level answers for the function information and the forest.
    virtual bool SplitVariables();
    virtual bool FrameFlag();
    virtual bool FoldRegisterMoves();

    // Called by code emission before and between the operands of a kind-60 node.
    virtual void BeforeOperands(CgCvm& node);
    virtual void BetweenOperands(CgCvm& node);

    // The access-group decision of the forest: 0 no, 1 yes, anything else weighs the tree's
    // cost against the limit (the alternative forms serve the other optimization goal).
    virtual int Decide();
    virtual int DecideAlternative();
    virtual CgTreeCost TreeCost(const CgCvm& node);
    virtual CgTreeCost CostLimit();
    virtual CgTreeCost CostLimitAlternative();

    const TaGrammar* GetGrammar() const { return grammar_; }
    const GeRcPtr<BeRegisterSet>& RegisterSet() const { return registers_; }

protected:
    // Reports "Must override this method" under the operation's name.
    static void MustOverride(const char* operation);

private:
    const TaGrammar* grammar_;
    GeRcPtr<BeRegisterSet> registers_;
    const CgRegisterTuples* tuples_;
};
