#include "core/compiler_core/src/target/codegen/TBeFunctions.h"

#include "core/compiler_core/src/graph/EbkDebugInfoUpdater.h"

#include "core/compiler_core/src/target/codegen/TaBacktrace.h"

#include "core/compiler_core/src/backend/forest/BeStack.h"
#include "core/compiler_core/src/backend/forest/CgFunctionInfo.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkOgOutputLink.h"
#include "core/compiler_core/src/graph/EbkOutputLink.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/optimizer/GoOptimizationLevel.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgModuleFunctions.h"
#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"
#include "core/compiler_core/src/target/codegen/TBeFunctionFrame.h"
#include "core/compiler_core/src/target/codegen/TEbkCrossCallHandler.h"
#include "core/compiler_core/src/target/codegen/TEbkInstructionHandler.h"
#include "core/compiler_core/src/target/codegen/TEbkOptimizationHandler.h"
#include "core/compiler_core/src/target/codegen/TaFuncSupport.h"
#include "core/compiler_core/src/target/codegen/TaPagingLink.h"
#include "core/compiler_core/src/target/context/TaContextOptimize.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOp.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/regalloc/Sam8RegisterAllocatorLink.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/support/TaSegmentNames.h"

#include "core/compiler_core/src/target/ops/TaSwitchGenerators.h"

namespace {

constexpr const char* kLowLevelInit = "__low_level_init";
constexpr const char* kLowLevelInitCaller = "__CALL_LOW";
// Registers R10 to R15 keep their values across a call; R0 to R9 are the callee's to use.
constexpr int kFirstKept = 10;
// Frame address modes: a fast interrupt, another interrupt, a plain function.
constexpr std::int32_t kFastInterruptMode = 0;
constexpr std::int32_t kInterruptMode = 3;
constexpr std::int32_t kFunctionMode = 2;

// The allocator's side of the register locations keeps no state of its own.
Sam8RegisterAllocatorLink& Allocator() {
    static Sam8RegisterAllocatorLink allocator;
    return allocator;
}

// The stack segments' memory (IDATA) where no segment registry gives it.
constexpr std::intptr_t kStackSegmentType = 14;

// What the function's code had on its stack, as the module's function table takes it: the
// arguments its callers push, the bytes there at its entry, and the deepest it went.
EbkFunctionFrames MeasuredFrames(TBeFunctionFrame& frame) {
    EbkFunctionFrames frames;
    frames.argumentFrame = frame.StackFrame(static_cast<std::uint32_t>(frame.ParameterSize()));
    if (const BeStackUsage* usage = TaFuncSupport::StackUsage(); usage != nullptr && usage->Key() != nullptr) {
        const int stack = usage->Key()->Index();
        frames.enter = frame.StackFrame(usage->Entry(stack));
        frames.localMaximum = frame.StackFrame(usage->Maximum(stack));
    }
    return frames;
}

// The grammar's tables give every rule that rightly emits nothing an empty action of its own,
// so an absent action is always a fault.
const CgCodegenPhase::EmptyActionTest kNoEmptyRules{};

}  // namespace

// The instruction graphs' link to the output generator of the back end, connected from the
// module's start to its end.
class TBeFunctions::OutputConnection {
public:
    explicit OutputConnection(OgOutputConcrete& output)
        : link_(output), previous_(EbkOutputLink::Connect(&link_)) {}
    ~OutputConnection() { EbkOutputLink::Connect(previous_); }
    OutputConnection(const OutputConnection&) = delete;
    OutputConnection& operator=(const OutputConnection&) = delete;

private:
    EbkOgOutputLink link_;
    EbkOutputLink* previous_;
};

TBeFunctions::TBeFunctions(SegmentRegistry* segments, TaPagingLink* paging)
    : BeFunctions(Allocator(), kNoEmptyRules), segments_(segments), paging_(paging),
      interrupts_(std::make_unique<TBeFunctionsInterrupt>(
          segments != nullptr ? TaSegmentFor(TaMemoryCode::kIntVec, TaPlacement::kNone) : nullptr)) {}

TBeFunctions::~TBeFunctions() = default;

void TBeFunctions::SetOutputGenerator(OgOutput* output) {
    BeFunctions::SetOutputGenerator(output);
    connection_.reset();
}

void TBeFunctions::StartModule() {
    connection_.reset();
    stackFrameKind_ = nullptr;
    if (auto* output = dynamic_cast<OgOutputConcrete*>(Output()))
        connection_ = std::make_unique<OutputConnection>(*output);
    handler_ = std::make_unique<EbkHandler>();
    // Call-frame information goes with the debug information.
    if (auto* output = dynamic_cast<OgOutputConcrete*>(Output()); output != nullptr && output->Settings().debugInfo) {
        handler_->SetConvention(
            TaCallingConvention(TaGlobalState::Instance().codeModel != 0, handler_->BacktraceValues()));
        transfers_ = std::make_unique<TaBacktraceTransfers>(*handler_->Convention());
        handler_->SetLocationMaker(&EbkDebugInfoUpdater::VariableLocations());
    } else {
        transfers_.reset();
    }
    handler_->SetInstructionHandler(std::make_unique<TEbkInstructionHandler>());
    handler_->SetCrossCallHandler(std::make_unique<TEbkCrossCallHandler>());
    TEbkOptimizationHandler().ModuleSetup(*handler_);
    if (runtimeModelLabel_ == nullptr && !TaGlobalState::RuntimeModelSymbol().empty())
        if (EbkOutputLink* link = EbkOutputLink::Get())
            runtimeModelLabel_ = link->ExternalLabel(TaGlobalState::RuntimeModelSymbol());
}

void TBeFunctions::EndModule() {
    if (handler_) {
        // The passes across graphs: shared tails, repeated sequences called, and the tails the
        // calls left alike.
        EbkCrossCallHandler& passes = handler_->CrossCallHandler();
        passes.InterProceduralCrossJump();
        if (passes.InterProceduralCrossCall()) passes.InterProceduralCrossJump();
        handler_->GenerateModule();
        TaSupport::SetCurrentContainer(nullptr);
        handler_.reset();
    }
    if (Output() != nullptr)
        interrupts_->Generate(*Output());
    // The labels and frame kinds of this module's output die with it; the next module asks
    // again.
    runtimeModelLabel_ = nullptr;
    stackFrameKind_ = nullptr;
    connection_.reset();
}

BeFunctions::Segment* TBeFunctions::GetFunctionSegment(const quillc::PaFunctionSymbol*, const void*) {
    if (segments_ != nullptr)
        if (Segment* code = TaSegmentFor(TaMemoryCode::kCode, TaPlacement::kNone); code != nullptr)
            return code;
    return BeFunctions::GetFunctionSegment(nullptr, nullptr);
}

void TBeFunctions::GenerateFunction(CgFunctionInfo& info, Segment* segment, const std::vector<quillc::PaSymbol*>&) {
    if (!handler_)
        StartModule();
    TBeFunctionFrame frame(info, StackFrameKind());
    TaFuncSupport::BeginFunction(&frame, transfers_.get());
    if (paging_ != nullptr)
        paging_->SetFunctionFacts(false, frame.IsInterrupt());
    BeginFunction(info.FunctionObject(), segment != nullptr ? segment->name : CodeSegmentName());
    // The frame lives on this stack: the target support must not keep it past the function,
    // also when an internal error ends the generation.
    try {
        GenerateForest();
    } catch (...) {
        TaFuncSupport::EndFunction();
        throw;
    }
    if (EbkGraph* graph = TaSupport::CurrentGraph()) {
        graph->SetFunctionFrames(MeasuredFrames(frame));
        if (transfers_) AddFrameVariables(info, *graph);
    }
    EndFunction();
    TaFuncSupport::EndFunction();
}

// A variable's frame word is its offset from the canonical frame address: the frame pointer
// stands below the return address (and an interrupt's flags) and its own saved bytes, and a
// frame access adds exactly those bytes to the word (TaFrameOffsetOf).
void TBeFunctions::AddFrameVariables(CgFunctionInfo& info, EbkGraph& graph) {
    for (const CgFrameLocation* location : info.Locations().FrameLocations()) {
        int word = 0;
        if (location->Variable() != nullptr && location->Offset() == 0 && location->FrameWord1(word))
            graph.AddFrameVariable(location->Variable(), word);
    }
}

EbkGraph* TBeFunctions::BeginFunction(const quillc::PaSymbol* function, const std::string& segment) {
    if (!handler_)
        StartModule();
    TaGlobalState::Instance().returnRegister = -1;
    TaSwitchGeneratorMap::Clear();
    EbkGraphSetup setup;
    setup.functionSymbol = function;
    setup.segment = segment;
    EbkGraph* graph = handler_->NewGraph(setup);
    handler_->GraphOrder().InsertGraph(graph);
    TaSupport::SetCurrentContainer(graph);
    AddInterruptVectors(function);
    if (function != nullptr && function->Name() == kLowLevelInit) {
        if (EbkOutputLink* link = EbkOutputLink::Get())
            link->ExternalLabel(kLowLevelInitCaller);
        TaSupport::Emit(new TaInstrSet::INLINE(std::string("REQUIRE   ") + kLowLevelInitCaller));
    }
    return graph;
}

void TBeFunctions::AddInterruptVectors(const quillc::PaSymbol* function) {
    const quillc::PaFunctionSymbol* routine = function != nullptr ? function->AsFunctionSymbol() : nullptr;
    if (routine != nullptr && routine->IsVectorized())
        interrupts_->AddVectors(routine->Vector(), function, 1);
}

void TBeFunctions::EndFunction() {
    EbkGraph* graph = TaSupport::CurrentGraph();
    TaGlobalState::Instance().finalSimplification = false;
    TaContextFinalSweep = false;
    if (graph != nullptr) {
        graph->SetDone();
        if (handler_) {
            OptimiseGraph(*graph);
            // Every branch starts in its shortest form and grows until its target is in reach;
            // the clean-up threads and removes branches by those spans, and what it changed is
            // resolved again.
            EbkCrossCallHandler& passes = handler_->CrossCallHandler();
            passes.ResolveBranchSpans(*graph);
            if ((graph->OptimisationFlags() & EbkCrossCallHandler::kBranchCleanUp) != 0) {
                passes.CleanUpFunction(*graph);
                passes.ResolveBranchSpans(*graph);
            }
        }
    }
    TaGCRegistry::CollectAll();
    if (graph != nullptr && handler_)
        handler_->FinishGraph(*graph);
}

void TBeFunctions::OptimiseGraph(EbkGraph& graph) {
    const std::int32_t level = GoOptimizationLevel();
    TEbkFunctionInfo info;
    info.level = info.secondLevel = static_cast<std::uint8_t>(level);
    // The function's passes by its level; branch clean-up and cross jumping need label merging,
    // and the clean-up removes unreachable code on its own. The sweeps remove what became
    // redundant where the passes include hoisting.
    // The function's level sets its flags; the module's mask they were made with is not theirs.
    std::uint32_t flags =
        TEbkOptimizationHandler::FunctionMask(&info, TEbkOptimizationHandler::DisabledByEnvironment());
    if ((flags & (EbkCrossCallHandler::kBranchCleanUp | EbkCrossCallHandler::kIntraCrossJump)) != 0)
        flags |= EbkCrossCallHandler::kLabelMerging;
    if ((flags & EbkCrossCallHandler::kBranchCleanUp) != 0) flags |= EbkCrossCallHandler::kRemoveUnreachable;
    graph.SetOptimisationFlags(flags);
    while (TaContextOptimize(graph, level, nullptr)) {
    }
}

const char* TBeFunctions::StackSegment(const TaGlobalState& state) {
    if (state.codeModel != 0)
        return "CSTACKN";
    return state.coreFamily == 2 ? "CSTACK" : "CSTACK2";
}

const OgFrameKind* TBeFunctions::StackFrameKind() {
    if (stackFrameKind_ != nullptr || !connection_)
        return stackFrameKind_;
    const TaGlobalState& state = TaGlobalState::Instance();
    const std::string name = StackSegment(state);
    const std::uint32_t memory = state.codeModel != 0      ? TaMemoryCode::kStackNear
                                 : state.coreFamily == 2 ? TaMemoryCode::kStack
                                                         : TaMemoryCode::kStack2;
    const SegmentRegistry::Segment* segment = segments_ != nullptr ? TaSegmentFor(memory, TaPlacement::kNone) : nullptr;
    const auto type = static_cast<std::uint8_t>(segment != nullptr ? segment->type : kStackSegmentType);
    Output()->CreateSegmentPart(name, 1, type, 0, OgSegmentPart::kPlain, 0);
    stackFrameKind_ = Output()->AddStackFrameKind({name, type}, 0);
    return stackFrameKind_;
}

TaFrameRules TBeFunctions::FrameRules(bool interrupt, bool fast) {
    TaFrameRules rules;
    const bool fastInterrupt = interrupt && fast;
    rules.cfaMode = interrupt ? (fastInterrupt ? kFastInterruptMode : kInterruptMode) : kFunctionMode;
    for (int r = 0; r < 16; ++r)
        rules.registers[r] = interrupt || r >= kFirstKept ? TaFrameRules::kSameValue : TaFrameRules::kUndefined;
    rules.returnAddressInIp = fastInterrupt;
    return rules;
}

void TBeFunctionsInterrupt::WriteVectorLine(OgAsmLabel& label, OgSegmentPart& part) {
    part.AddLine(VectorLine(label.AsmName()), kEntrySize);
}
