#pragma once
#include <cstdint>

class EbkFrameOffsetRemap;
class EbkGraph;
class EbkLocationMaker;
class EbkSyncDebugInfo;
class OgSegmentPart;

// Brings a graph's debug information into the function's segment part while the graph is
// written: which statement is in effect before each instruction, which step can follow which,
// which steps can leave the function, and each sync node's own steps and variable locations.
class EbkDebugInfoUpdater {
public:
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
