#pragma once
#include <cstdint>
#include <vector>

class EbkFrameOffsetRemap;
class EbkGraph;
class EbkGraphOrder;
class EbkLocationMaker;
class EbkSyncDebugInfo;
class OgSegmentPart;

// Brings a graph's debug information into the function's segment part while the graph is
// written: which statement is in effect before each instruction, which step can follow which,
// which steps can leave the function, and each sync node's own steps and variable locations.
class EbkDebugInfoUpdater {
public:
    // Brings the sync nodes of a module's graphs into line with the code after factoring: new
    // outlines where code runs on behalf of other graphs, with their call and return points and
    // continued statements; pairs of call and return points with nothing between them that
    // ends the flow go, as do sync nodes no outline reaches; the return labels of called
    // subroutines are named and the outline points get their gates. `graphs`: those to update,
    // in layout order.
    static void UpdateAfterFactoring(const std::vector<EbkGraph*>& graphs, const EbkGraphOrder& order);
    // Inserts continuation statements so that, read in layout order, the last statement before
    // each instruction is one control can really come from.
    static void LinearizeStatements(EbkGraph& graph);
    // Tells the part which step can follow which and which steps can leave the function.
    static void ExportStatementFlow(EbkGraph& graph, OgSegmentPart& part);
    // Writes one sync node's steps and variable locations into the part as the node is written,
    // and the flow between its consecutive steps. Without `locations` no variable is written.
    static void ReportSyncNode(OgSegmentPart& part, const EbkSyncDebugInfo& info, EbkLocationMaker* locations,
                               const void* baseLocation, const void* frameObject, std::int32_t outline,
                               const EbkFrameOffsetRemap& remap);
    // The maker of the object writer's locations for the variables of sync nodes: registers, frame
    // offsets and "not available". A static variable is described where it is defined, so its
    // records add nothing.
    static EbkLocationMaker& VariableLocations();
};
