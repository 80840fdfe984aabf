#pragma once
// What the target's code-generation tests share: the instruction model's test console and
// link, a sink that collects what the routines emit, and the assembler engine as the judge of
// every emitted line.
#include <functional>
#include <map>
#include <set>
#include <numeric>
#include <string>
#include <vector>

#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/target/instr/TaInstr.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/instr/test/Sam8TestSupport.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/codegen/TaFunctionFrame.h"
#include "core/compiler_core/src/target/codegen/TaPagingLink.h"

namespace targettest {

// The emitted code of one run: each instruction's operation code and assembler lines with
// their declared sizes (an instruction may write two lines); comment nodes as "; text" lines
// of size 0.
struct Emitted {
    std::vector<std::int32_t> codes;
    std::vector<std::string> lines;
    std::vector<int> sizes;
    // The call-frame transfers of each instruction, in the order of `codes`.
    std::vector<TaTransferList> transfers;
    // What each instruction reads and writes (registers as bytes), and whether it has side
    // effects, in the order of `codes`.
    std::vector<EctBitSet> read;
    std::vector<EctBitSet> written;
    std::vector<bool> sideEffects;

    // The sum of the canonical frame address's moves.
    std::int32_t CfaSum() const {
        std::int32_t sum = 0;
        for (const auto& list : transfers)
            for (const auto& t : list)
                if (t.kind == TaTransfer::kCfa) sum += t.value;
        return sum;
    }

    std::string Text() const {
        std::string text;
        for (const auto& line : lines) text += line + "\n";
        return text;
    }
    // The lines without comments and markers, each trimmed of trailing blanks.
    std::vector<std::string> Code() const {
        std::vector<std::string> code;
        for (const auto& line : lines)
            if (line.rfind(";", 0) != 0 && !Trim(line).empty()) code.push_back(Trim(line));
        return code;
    }
    static std::string Trim(std::string line) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line;
    }
};

// A function of a kind, with the registers its allocator used, and a frame layout that logs
// what the prologue asks of it.
class FakeFrame : public TaFunctionFrame {
public:
    bool interrupt = false, monitor = false, task = false, fast = false, main = false;
    std::set<std::int32_t> used;
    std::vector<std::int32_t> parameters;
    std::int32_t parameterSize = 0;
    std::int32_t autoSize = 0;
    std::vector<std::string> layout;

    bool IsInterrupt() const override { return interrupt; }
    bool IsMonitor() const override { return monitor; }
    bool IsTask() const override { return task; }
    bool IsFast() const override { return fast; }
    bool IsMain() const override { return main; }
    std::string Name() const override { return "f"; }
    DiSourceRange Position() const override { return DiSourceRange(); }
    bool RegisterUsed(std::int32_t r) const override { return used.count(r) != 0; }
    std::vector<std::int32_t> ParameterLocations() const override { return parameters; }
    std::int32_t ParameterSize() override { return parameterSize; }
    void MarkParametersEnd() override { layout.push_back("parameters end"); }
    void Allocate(std::int32_t size) override { layout.push_back("allocate " + std::to_string(size)); }
    std::int32_t AllocateAutoArea(std::int32_t alignment) override {
        layout.push_back("auto area aligned " + std::to_string(alignment));
        return autoSize;
    }
    void MarkFrameEnd() override { layout.push_back("frame end"); }
};

class TargetTest : public sam8test::Sam8Test {
protected:
    // Keeps the transfer list of each code node until the capture reads it.
    class RecordingTransfers : public TaTransferSink {
    public:
        void Attach(EbkCodeNode* node, const TaTransferList& list) override { lists[node] = list; }
        std::map<const EbkCodeNode*, TaTransferList> lists;
    };

    void SetUp() override {
        Sam8Test::SetUp();
        transfers_.lists.clear();
        TaGlobalState::Instance().Reset();
        previousLink_ = TaTargetLink::Connect(&paging_);
    }

    // Runs `body` with a fresh function graph as the current container and answers what it
    // emitted.
    Emitted Capture(const std::function<void()>& body) {
        EbkGraphSetup setup;
        setup.functionSymbol = &function_;
        setup.segment = "CODE";
        std::unique_ptr<EbkGraph> graph(handler_.NewGraph(setup));
        TaSupport::SetCurrentContainer(graph.get());
        body();
        Emitted emitted;
        sam8test::RecordingPart part(link_);
        for (EbkNode* node = graph->FirstNode(); node != nullptr; node = node->Next()) {
            if (EbkCodeNode* code = node->AsCodeNode()) {
                auto* instruction = static_cast<TaInstr*>(code->Instruction());
                emitted.codes.push_back(instruction->Code());
                const auto found = transfers_.lists.find(code);
                emitted.transfers.push_back(found != transfers_.lists.end() ? found->second : TaTransferList());
                emitted.read.push_back(instruction->Read());
                emitted.written.push_back(instruction->Written());
                emitted.sideEffects.push_back(instruction->HasSideEffects());
                instruction->Output(part, graph.get(), code);
            } else if (EbkCommentNode* comment = node->AsCommentNode()) {
                part.AddInstructionLine("; " + comment->Text(), 0);
            } else if (EbkLabelNode* label = node->AsLabelNode()) {
                part.AddInstructionLine(label->Label()->GraphName() + ":", 0);
            }
        }
        TaSupport::SetCurrentContainer(nullptr);
        transfers_.lists.clear();
        emitted.lines = part.lines;
        emitted.sizes = part.sizes;
        return emitted;
    }

    // Assembles the emitted code lines with the assembler engine and checks that each line
    // makes the bytes declared for it.
    void ExpectAssembles(const Emitted& emitted) {
        std::vector<std::string> lines;
        std::vector<int> declared;
        for (std::size_t k = 0; k < emitted.lines.size(); ++k) {
            if (emitted.lines[k].rfind(";", 0) == 0 || Emitted::Trim(emitted.lines[k]).empty()) continue;
            lines.push_back(emitted.lines[k]);
            declared.push_back(emitted.sizes[k]);
        }
        std::vector<int> sizes;
        std::string console;
        ASSERT_TRUE(link_.Assemble(lines, sizes, &console)) << console;
        ASSERT_EQ(sizes.size(), declared.size());
        for (std::size_t k = 0; k < sizes.size(); ++k) EXPECT_EQ(sizes[k], declared[k]) << lines[k];
    }

    sam8test::Variable function_{"f", 0, false};
    void TearDown() override {
        TaTargetLink::Connect(previousLink_);
        Sam8Test::TearDown();
    }

    EbkHandler handler_;
    TaPagingLink paging_;
    TaTargetLink* previousLink_ = nullptr;
    RecordingTransfers transfers_;
};

}  // namespace targettest
