#pragma once
#include <cstdint>
#include <string>

class EbkGraph;
class EbkLabelNode;
class OgAsmLabel;

// The back end's code label. Instructions branch to it, a label node of an instruction graph
// defines it, and its name symbol (an output-generator label) is made only when the label is
// first printed or defined. The code generator makes one per label node of a forest; the
// instruction graph binds it to its label node and names it after the graph's function, so the
// class is compiled with the graph library.
class BeLabel {
public:
    // Flag bits.
    static constexpr std::uint16_t kInterproceduralEntry = 0x04;  // entered from outside its graph
    static constexpr std::uint16_t kFixed = 0x20;                 // never merged or removed
    static constexpr std::uint16_t kStopWalkerSkips = 0x40;
    static constexpr std::uint16_t kJumpTable = 0x80;

    BeLabel() = default;
    BeLabel(const BeLabel&) = delete;
    BeLabel& operator=(const BeLabel&) = delete;

    // Clears the flags, the graph node and the owning graph.
    void Clear();

    std::uint16_t Flags() const { return flags_; }
    void SetFlags(std::uint16_t flags) { flags_ = flags; }
    bool HasFlag(std::uint16_t flag) const { return (flags_ & flag) != 0; }

    OgAsmLabel* NameSymbol() const { return symbol_; }
    void SetNameSymbol(OgAsmLabel* symbol) { symbol_ = symbol; }
    // The name symbol, made on first use as a local label of the given name.
    OgAsmLabel* Symbol(const std::string& name);

    // The label's name; a label without a symbol gets one named after the graph's function
    // ("<Jumptable for " f ">" for a jump-table label). Without symbol and graph the check
    // "Can't find label name." fails; an unnamed jump-table label without a graph answers
    // "***<Unnamed jumptable>***".
    std::string Name(const EbkGraph* graph);
    // Name with the graph of the label's node.
    std::string GraphName();
    void MarkJumpTable(EbkLabelNode* node);

    // A word the label carries for its user; 0 when made.
    std::intptr_t Word() const { return word_; }
    void SetWord(std::intptr_t word) { word_ = word; }

    EbkLabelNode* GraphNode() const { return graphNode_; }
    void SetGraphNode(EbkLabelNode* node) { graphNode_ = node; }
    // Set only for a function's entry label.
    EbkGraph* OwningGraph() const { return owningGraph_; }
    void SetOwningGraph(EbkGraph* graph) { owningGraph_ = graph; }

private:
    std::uint16_t flags_ = 0;
    OgAsmLabel* symbol_ = nullptr;
    std::intptr_t word_ = 0;
    EbkLabelNode* graphNode_ = nullptr;
    EbkGraph* owningGraph_ = nullptr;
};
