#pragma once
#include <map>
#include <memory>

class EbkGraph;
class EbkHandler;
class EbkNode;
class OgSegmentPart;

// Connects the backtrace analysis to the instruction graphs: when a function's graph is written,
// its call-frame information is made from the transfer lists the target attached to the graph's
// instructions, along every path from the function's entry, and handed to the function's
// segment part at the function's start. A subroutine graph that code factoring made is entered
// by jumps (or by falling in) from the graphs whose copies it replaced, in the frame they had
// there: its block continues the rows of the first graph that enters it at its start.
class BtBacktraceHandler {
public:
    explicit BtBacktraceHandler(EbkHandler& owner) : owner_(owner) {}
    void Write(const EbkGraph& graph, OgSegmentPart& part) const;

private:
    void WriteSubroutine(const EbkGraph& graph, OgSegmentPart& part) const;

    EbkHandler& owner_;
};

// The call-frame rows on entry to each code node of the graphs asked about, for the passes that
// let the code of several graphs share one copy: the copy is described by one set of rows, so
// two places may share it only where their rows agree. Without call-frame information every
// place agrees; a graph whose frame address is not known on all paths agrees with none.
class BtFrameRows {
public:
    explicit BtFrameRows(EbkHandler& owner);
    ~BtFrameRows();
    bool Agree(const EbkNode& a, const EbkNode& b);
    // The graph changed: its rows are made again when next asked for.
    void Forget(const EbkGraph& graph);

private:
    class GraphRows;
    const GraphRows* RowsOf(const EbkGraph& graph);

    EbkHandler& owner_;
    // Looked up by graph only; nothing is ever walked in this map's order.
    std::map<const EbkGraph*, std::unique_ptr<GraphRows>> graphs_;
};
