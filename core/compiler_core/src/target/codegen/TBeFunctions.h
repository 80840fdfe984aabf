#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/compiler_core/src/backend/codegen/BeFunctions.h"
#include "core/compiler_core/src/backend/codegen/BeFunctionsInterrupt.h"
#include "core/compiler_core/src/target/codegen/TaFunctionFrame.h"

namespace quillc {
class PaSymbol;
}
class EbkGraph;
class EbkHandler;
class EbkPartWriter;
class OgAsmLabel;
class OgFrameKind;
class SegmentRegistry;
class TaPagingLink;
class TBeFunctionsInterrupt;
struct TaGlobalState;

// The rules a function's call-frame description starts from: the canonical frame address on
// SP in a mode, what a call does to each of R0 to R15, and where the return address lies.
struct TaFrameRules {
    enum Rule : std::uint8_t { kUndefined, kSameValue };
    std::int32_t cfaMode = 2;
    std::array<Rule, 16> registers{};  // R0 to R15
    bool returnAddressInIp = false;    // else on the stack
    std::int32_t returnAddressOffset = -2;
    std::int32_t returnAddressBits = 16;
};

// The SAM8 side of emitting a module's functions: the module's graph handler with the target's
// handlers, each function's instruction graph and frame, the start-up hook of
// `__low_level_init`, the code generation of the function's forest, and the module's code
// written at its end. While a module is open the instruction graphs write through the output
// generator the back end was given (when it has one).
class TBeFunctions : public BeFunctions {
public:
    // `segments` is the back end's registry of the target's segments; `paging` the target link
    // whose facts follow the function being generated (either may be null in tests).
    explicit TBeFunctions(SegmentRegistry* segments = nullptr, TaPagingLink* paging = nullptr);
    ~TBeFunctions() override;

    void SetOutputGenerator(OgOutput* output) override;
    void BeginModule() override { StartModule(); }
    void EndModule() override;
    void GenerateFunction(CgFunctionInfo& info, Segment* segment, const std::vector<quillc::PaSymbol*>& extra) override;
    Segment* GetFunctionSegment(const quillc::PaFunctionSymbol* function, const void* frameLocation) override;

    // A new graph handler with the SAM8 handlers installed; the runtime-model symbol's label is
    // requested once per compilation.
    void StartModule();
    EbkHandler* Handler() const { return handler_.get(); }
    OgAsmLabel* RuntimeModelLabel() const { return runtimeModelLabel_; }

    // The function's instruction graph in its code segment, made current for the instruction
    // selection; `__low_level_init` starts with the requirement of its caller.
    EbkGraph* BeginFunction(const quillc::PaSymbol* function, const std::string& segment);
    // The function's variables in its stack frame, for the debug information.
    static void AddFrameVariables(CgFunctionInfo& info, EbkGraph& graph);
    // After the body: the operands no instruction took are freed, the closing simplification
    // flag is cleared for the next function and the graph handler is told the graph is complete.
    void EndFunction();
    // The data-flow passes over the function's completed graph, as far as its level asks.
    void OptimiseGraph(EbkGraph& graph);

    // Every function's code lies in CODE.
    static std::string CodeSegmentName() { return "CODE"; }
    // The stack segment of the frames: CSTACKN with the large code model, else CSTACK on the
    // cores without banks and CSTACK2 on the others.
    static const char* StackSegment(const TaGlobalState& state);
    // The module's frame kind of that stack, registered with the output generator (with a part
    // of the stack segment, which the frame records name) for the module's first function;
    // null without an open module.
    const OgFrameKind* StackFrameKind();
    static TaFrameRules FrameRules(bool interrupt, bool fast);

private:
    class OutputConnection;

    // Registers an interrupt function under each of its vectors (their values are the byte
    // offsets in the table); the table is written at the module's end.
    void AddInterruptVectors(const quillc::PaSymbol* function);

    SegmentRegistry* segments_;
    TaPagingLink* paging_;
    std::unique_ptr<EbkHandler> handler_;
    std::unique_ptr<TaTransferSink> transfers_;  // null without call-frame information
    std::unique_ptr<OutputConnection> connection_;
    OgAsmLabel* runtimeModelLabel_ = nullptr;
    const OgFrameKind* stackFrameKind_ = nullptr;
    std::unique_ptr<TBeFunctionsInterrupt> interrupts_;
};

// The SAM8's interrupt vector table: two-byte vector words in INTVEC, each line "DW" and seven
// blanks before the function's name.
class TBeFunctionsInterrupt final : public BeFunctionsInterrupt {
public:
    static constexpr std::uint32_t kEntrySize = 2;
    explicit TBeFunctionsInterrupt(const SegmentRegistry::Segment* vectorSegment)
        : BeFunctionsInterrupt(vectorSegment, kEntrySize) {}
    void WriteVectorLine(OgAsmLabel& label, OgSegmentPart& part) override;
    static std::string VectorLine(const std::string& function) { return "DW       " + function; }
};
