#pragma once

class EbkGraph;
class EbkHandler;
class OgSegmentPart;

// Connects the backtrace analysis to the instruction graphs: when a function's graph is written,
// its call-frame information is made from the transfer lists the target attached to the graph's
// instructions, along every path from the function's entry, and handed to the function's
// segment part at the function's start.
class BtBacktraceHandler {
public:
    explicit BtBacktraceHandler(EbkHandler& owner) : owner_(owner) {}
    void Write(const EbkGraph& graph, OgSegmentPart& part) const;

private:
    EbkHandler& owner_;
};
