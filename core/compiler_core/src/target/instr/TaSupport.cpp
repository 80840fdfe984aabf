/*
 * Holds the one container that receives new instructions, so it must be set before the first Emit
 * and changed when another function is selected.
 */
#include "core/compiler_core/src/target/instr/TaSupport.h"

#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/target/instr/TaInstr.h"

namespace {
EbkNodeContainer* current = nullptr;
}

EbkNode* TaSupport::Emit(TaInstr* instruction) {
    // With no container nothing would own the instruction, so it is deleted here and the caller
    // must not use it again.
    if (current == nullptr) {
        delete instruction;
        return nullptr;
    }
    return current->NewCodeNode(instruction);
}

void TaSupport::SetCurrentContainer(EbkNodeContainer* container) { current = container; }

EbkNodeContainer* TaSupport::CurrentContainer() { return current; }

EbkGraph* TaSupport::CurrentGraph() { return current != nullptr ? current->AsGraph() : nullptr; }
