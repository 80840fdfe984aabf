#pragma once
#include <cstdint>

#include "core/compiler_core/src/backend/forest/CgTreeRewriter.h"

class CgCvm;
class TaOp;
class TaOpRegister;
class TaOpSymbol;

// What the code-generation actions share. An action gets the record of its pattern (the left
// child's record, the right child's record and the value) and a fresh result record. A node's
// own record holds the tree node; a child's record holds the operand the child's action made,
// or the child's node where the child is a bare terminal. Each action takes exactly as many
// registers from the allocation queue, in the same order, as its allocation action requested.
namespace TaActions {

CgCvm* NodeOf(const CgDerivation* record);
TaOp* OpOf(const CgDerivation* record);
void SetOp(CgDerivation* record, TaOp* op);

// The next register of the allocation queue as a register operand.
TaOpRegister* FreshRegister();
// Where FreshRegister takes its numbers from: the allocator's queue unless a test installs its
// own source; answers the source installed before.
using RegisterSource = int (*)();
RegisterSource SetRegisterSource(RegisterSource source);

// The memory a node reaches through its pointer operand: a copy of the left child's operand
// with the node's access flags, seen with the memory kind of the node's first operand. The
// child's operand itself is not changed.
TaOp* MemoryView(const CgDerivation* record);
// The variable a variable node names, at a byte offset.
TaOpSymbol* SymbolOf(const CgCvm& variable, std::int32_t offset);

}  // namespace TaActions
