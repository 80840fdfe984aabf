#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/compiler_core/src/backend/backtrace/BtCallingConvention.h"
#include "core/compiler_core/src/backend/backtrace/BtValue.h"
#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"
#include "core/compiler_core/src/graph/EbkGraphOrder.h"
#include "core/compiler_core/src/graph/EbkInstructionHandler.h"

class EbkGraph;
class EbkLocationMaker;
class EbkPartWriter;
struct EbkGraphSetup;

// The root of the instruction-graph optimizer for one compilation: the target's handlers, the
// graphs of the module being compiled in their layout order, and the optimisation mask. Per
// function the back end asks it for a graph and tells it when the graph is complete; at the end
// of each module GenerateModule writes every graph not yet written as code, puts the code parts
// in placement order and deletes the graphs.
class EbkHandler {
public:
    // Mask bits read by the module end.
    static constexpr std::uint32_t kModuleCleanUp = 0x0001;
    static constexpr std::uint32_t kJumpOptimisation = 0x1000;
    // The bits of the passes that work across the graphs of a group at the module's end.
    static constexpr std::uint32_t kModulePasses = 0x0007;

    EbkHandler();
    virtual ~EbkHandler();

    void SetInstructionHandler(std::unique_ptr<EbkInstructionHandler> handler) { instructionHandler_ = std::move(handler); }
    void SetCrossCallHandler(std::unique_ptr<EbkCrossCallHandler> handler);
    EbkInstructionHandler& InstructionHandler() { return *instructionHandler_; }
    EbkCrossCallHandler& CrossCallHandler() { return *crossCallHandler_; }
    EbkGraphOrder& GraphOrder() { return graphOrder_; }

    // A new function graph owned by this handler; the caller enters it in the graph order.
    EbkGraph* NewGraph(const EbkGraphSetup& setup);
    // The module-end sequence: places the graphs, writes each into a code part and deletes them.
    void GenerateModule();
    // The back end has completed the graph (entered in the graph order). While no pass works
    // across graphs (mask 0), the graph is laid out and written at once and its nodes are
    // freed, so the next function reuses their memory; its part is put in its place at the
    // module's end. A graph that falls through into the one after it waits for the module's end,
    // where that graph is known; one that reads another graph keeps every graph from then on.
    void FinishGraph(EbkGraph& graph);

    // Whether the graph was laid out as it was completed (its offsets are final).
    bool WasLaidOut(const EbkGraph& graph) const { return laidOut_.count(&graph) != 0; }

    std::uint32_t Mask() const { return mask_; }
    void SetMask(std::uint32_t mask) { mask_ = mask; }
    EbkPartWriter* CurrentPart() const { return currentPart_; }
    void SetCurrentPart(EbkPartWriter* part) { currentPart_ = part; }
    // What makes the object writer's variable locations; without it sync nodes write their
    // steps but no variable.
    EbkLocationMaker* LocationMaker() const { return locationMaker_; }
    void SetLocationMaker(EbkLocationMaker* maker) { locationMaker_ = maker; }
    // The module's backtrace values, and the calling convention of its functions when the target
    // describes their call frames (null: no call-frame information is written).
    BtValueFactory& BacktraceValues() { return backtraceValues_; }
    const BtCallingConvention* Convention() const { return convention_.get(); }
    void SetConvention(std::unique_ptr<BtCallingConvention> convention) { convention_ = std::move(convention); }
    // The convention of the subroutines the cross call makes, as the target states it: entered by
    // a call like a function, and keeping every register when the target says so (made once per
    // module). Null without call-frame information.
    const BtCallingConvention* CalledSubroutineConvention(const EbkGraph& subroutine);

private:
    // Removes the graph's unreachable code, places its nodes from `start` and makes its
    // paddings; answers where the next member of its group starts.
    std::int32_t LayOut(EbkGraph& graph, std::int32_t start);
    // The cross call over a completed public function's group, with the graph and the
    // subroutines it made written at once; answers whether it wrote them.
    bool CrossCallAtOnce(EbkGraph& graph, EbkGraphOrder::Group& group);
    // Labels entered from other graphs are named after their subroutine graph.
    static void NameEntryLabels(EbkGraph& graph);

    std::unique_ptr<EbkInstructionHandler> instructionHandler_;
    std::unique_ptr<EbkCrossCallHandler> crossCallHandler_;
    EbkGraphOrder graphOrder_;
    EbkPartWriter* currentPart_ = nullptr;
    EbkLocationMaker* locationMaker_ = nullptr;
    BtValueFactory backtraceValues_;
    std::unique_ptr<BtCallingConvention> convention_;
    std::unique_ptr<BtCallingConvention> calledConvention_;
    std::uint32_t mask_ = 0;
    // The end offset, in its group, of each graph laid out as it was completed.
    std::unordered_map<const EbkGraph*, std::int32_t> laidOut_;
    bool writtenEarly_ = false;
    bool keepGraphs_ = false;
};
