#pragma once
#include <cstdint>

class EbkGraph;
class EbkHandler;

// Owner of the whole-graph services that the clean-up and factoring passes run over and over:
// removing code no flow reaches and choosing for every branch the shortest span that reaches
// its target. The target derives from it for the hooks of the factoring passes.
class EbkCrossCallHandler {
public:
    // Graph optimisation flags read here.
    static constexpr std::uint32_t kBranchCleanUp = 0x80;
    static constexpr std::uint32_t kRemoveUnreachable = 0x100;

    virtual ~EbkCrossCallHandler() = default;

    // Deletes the object nodes no flow reaches and the branches to the label right behind them
    // (bit branches excepted); without `force` only when the graph's flags ask for it. Answers
    // whether anything was deleted.
    bool RemoveUnreachableCode(EbkGraph& graph, bool force);
    // Starts every branch in its shortest span and grows the spans until all targets are in
    // reach; leaves the offsets valid.
    void ResolveBranchSpans(EbkGraph& graph);

    EbkHandler* PassHandler() const { return passHandler_; }
    void SetPassHandler(EbkHandler* handler) { passHandler_ = handler; }

private:
    EbkHandler* passHandler_ = nullptr;
};
