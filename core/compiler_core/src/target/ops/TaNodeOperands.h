#pragma once
#include <cstdint>

class CgCvm;
class TaOp;

// Operands and facts the selection actions and the code-generator interface read off tree
// nodes. The TaSupport members of the same family are declared with TaSupport.

// The immediate of an integer-constant or address-constant node.
TaOp* GetImm(const CgCvm& node);
// The immediate (address) form of a direct constant address or direct symbol.
TaOp* GetImm(const TaOp& op);
// The register-file indirect form of a direct symbol or direct constant address.
TaOp* GetAbsInd8(const TaOp& op);
// A node of system-register memory (bank 0 or bank 1).
bool TaIsBankRegister(const CgCvm& node);
// The address of a variable placed at a fixed address: the value a constant address node
// carries, or the location of a variable reference whose variable is located; false for other
// nodes.
bool TaFixedAddress(const CgCvm& node, std::uint32_t& address);
// A node that an and-, or- or exclusive-or-assignment writes and whose object's type carries
// the target attribute of bank-register bits.
bool TaIsMarkedLogicAssignTarget(const CgCvm& node);
