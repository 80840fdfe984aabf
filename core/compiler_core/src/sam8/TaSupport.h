#pragma once

class EbkGraph;
class EbkNode;
class EbkNodeContainer;
class TaInstr;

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
};
