/*
 * Supplies the answers the generic code generator gets where a target replaces nothing. Many are
 * constants; the table-driven ones read the grammar and the register tuples given to the
 * constructor, and fall back to zero or an empty result when an entry is missing. The
 * register-terminal queries forward to one another, and the tree cost is summed recursively over a
 * node's operands. Grammar and tuples are held as plain pointers, so they must outlive the
 * interface.
 */
#include "core/compiler_core/src/backend/forest/CgInterface.h"

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/CgLocation.h"

CgInterface::CgInterface(const TaGrammar* grammar, GeRcPtr<BeRegisterSet> registers, const CgRegisterTuples* tuples)
    : grammar_(grammar), registers_(std::move(registers)), tuples_(tuples) {}

CgInterface::~CgInterface() = default;

void CgInterface::MustOverride(const char* operation) {
    MsConsole::Instance().InternalError(operation, "Must override this method");
}

// A target has to supply this one; null is what the caller gets if the report returns.
BeCallingConvention* CgInterface::GetCallingConvention(const quillc::PaFunctionType*) {
    MustOverride("CgInterface::GetCallingConvention");
    return nullptr;
}

bool CgInterface::AcceptsFunction(const quillc::PaFunctionSymbol*) { return true; }

void CgInterface::ReservedRegisters(std::vector<int>& out) { out.clear(); }

int CgInterface::ChooseRegister(std::intptr_t, std::intptr_t, std::intptr_t) { return 0; }

bool CgInterface::AllowsEmptyClass() { return false; }

double CgInterface::Weight(std::intptr_t, std::intptr_t) { return 0.0; }

// End of the chain from RegisterTerminal through RegisterTerminalForUse, so a target that replaces
// only this one changes the answer of all three.
std::int32_t CgInterface::RegisterTerminalOf(std::int32_t, const void*) { return 0; }

std::int32_t CgInterface::RegisterTerminalForUse(std::int32_t typeId, const void* variable, bool) {
    return RegisterTerminalOf(typeId, variable);
}

std::int32_t CgInterface::RegisterTerminal(std::int32_t typeId, const void* variable, bool lastUse, std::intptr_t) {
    return RegisterTerminalForUse(typeId, variable, lastUse);
}

// Decides by the parent's kind and, for some kinds, by which operand the node is. A node without a
// parent is refused.
bool CgInterface::AllowsRegisterUse(const CgCvm& node) {
    const CgCvm* parent = node.Parent();
    if (parent == nullptr) return false;
    switch (parent->Kind()) {
        case 18: case 19: case 20: case 21: case 22: case 25: case 26: case 30: case 31: case 32:
        case 40: case 48: case 54: case 55:
            // Read-modify-write and stores: only the address operand may be a register.
            return parent->Op1() == &node;
        case 41: case 47: case 49: case 50: case 51: case 52:
            return true;
        default:
            return false;
    }
}

void CgInterface::RegisterTuple(std::vector<int>& result, int reg) {
    const std::vector<int>* tuple = tuples_ != nullptr ? tuples_->Find(reg) : nullptr;
    GeAssert(tuple != nullptr, "A CgPhysicalRegister hasn't a tuple");
    // Repeats the asserted condition, so that a null tuple is not copied if execution goes on past
    // the check.
    if (tuple == nullptr) {
        result.clear();
        return;
    }
    result = *tuple;
}

int CgInterface::RegisterClass(int index) {
    GeAssert(grammar_ != nullptr && grammar_->classBytes != nullptr && index >= 0 && index < grammar_->classCount,
             "Register class %d outside the grammar's classes", index);
    if (grammar_ == nullptr || grammar_->classBytes == nullptr || index < 0 || index >= grammar_->classCount) return 0;
    return static_cast<std::int16_t>(grammar_->classBytes[index]);
}

int CgInterface::OperandOrder(std::int32_t terminal, const CgCvm&) {
    GeAssert(grammar_ != nullptr && grammar_->evaluationOrder != nullptr && terminal >= 0 &&
                 terminal < grammar_->terminalCount,
             "Terminal %d outside the grammar's terminals", terminal);
    if (grammar_ == nullptr || grammar_->evaluationOrder == nullptr || terminal < 0 ||
        terminal >= grammar_->terminalCount)
        return 0;
    // The entry is read as a signed byte, so 0xFF counts as -1 and not as 255.
    return static_cast<std::int8_t>(grammar_->evaluationOrder[terminal]);
}

std::int32_t CgInterface::ConversionStep(std::int32_t, std::int32_t proposed, std::int32_t, bool&) { return proposed; }

bool CgInterface::NeedsParameterConversion(std::int32_t) { return true; }

std::int32_t CgInterface::ParameterOffset(std::int64_t, std::int64_t) { return 0; }

bool CgInterface::SplitVariables() { return true; }

bool CgInterface::FrameFlag() { return true; }

bool CgInterface::FoldRegisterMoves() { return false; }

void CgInterface::BeforeOperands(CgCvm&) {}

void CgInterface::BetweenOperands(CgCvm&) {}

// 1 is an outright yes, so the tree cost and its limits matter only when a target answers
// something other than 0 or 1.
int CgInterface::Decide() { return 1; }

int CgInterface::DecideAlternative() { return 1; }

// Charges the node itself, then adds the costs of both operands. A load (0) of a variable address
// outside a register (1) costs {1, 1}; with the variable in a register it costs {0, 0}. Both
// halves get the same count here, and each wraps at 65536.
CgTreeCost CgInterface::TreeCost(const CgCvm& node) {
    CgTreeCost cost{1, 1};
    const std::int32_t kind = node.Kind();
    if (kind == BeCvmConstants::kLoad || kind == BeCvmConstants::kStore) {
        cost = {0, 0};
    } else if (kind == BeCvmConstants::kObjectAddress || kind == BeCvmConstants::kVariableAddress) {
        // A reference to a location the forest keeps in a register or in the frame costs nothing.
        const CgLocation* location = node.Location();
        if (location != nullptr && location->IsInRegister()) cost = {0, 0};
    }
    if (node.Op1() != nullptr) cost += TreeCost(*node.Op1());
    if (node.Op2() != nullptr) cost += TreeCost(*node.Op2());
    return cost;
}

CgTreeCost CgInterface::CostLimit() { return {2, 2}; }

CgTreeCost CgInterface::CostLimitAlternative() { return {2, 2}; }
