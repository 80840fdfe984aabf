#pragma once
#include <cstdint>
#include <memory>

#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"
#include "core/compiler_core/src/graph/EbkGraphOrder.h"
#include "core/compiler_core/src/graph/EbkInstructionHandler.h"

class EbkGraph;
class EbkLocationMaker;
class EbkPartWriter;
struct EbkGraphSetup;

// The root of the instruction-graph optimizer for one compilation: the target's handlers, the
// graphs of the module being compiled in their layout order, and the optimisation mask. Per
// function the back end asks it for a graph; at the end of each module GenerateModule writes
// every graph as code and deletes them.
class EbkHandler {
public:
    // Mask bits read by the module end.
    static constexpr std::uint32_t kModuleCleanUp = 0x0001;
    static constexpr std::uint32_t kJumpOptimisation = 0x1000;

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

    std::uint32_t Mask() const { return mask_; }
    void SetMask(std::uint32_t mask) { mask_ = mask; }
    EbkPartWriter* CurrentPart() const { return currentPart_; }
    void SetCurrentPart(EbkPartWriter* part) { currentPart_ = part; }
    // What makes the object writer's variable locations; without it sync nodes write their
    // steps but no variable.
    EbkLocationMaker* LocationMaker() const { return locationMaker_; }
    void SetLocationMaker(EbkLocationMaker* maker) { locationMaker_ = maker; }

private:
    std::unique_ptr<EbkInstructionHandler> instructionHandler_;
    std::unique_ptr<EbkCrossCallHandler> crossCallHandler_;
    EbkGraphOrder graphOrder_;
    EbkPartWriter* currentPart_ = nullptr;
    EbkLocationMaker* locationMaker_ = nullptr;
    std::uint32_t mask_ = 0;
};
