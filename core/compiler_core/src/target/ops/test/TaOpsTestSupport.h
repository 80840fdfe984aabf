#pragma once
// What the tests of the target operations share: a graph that receives the emitted code with
// the target's page support connected, the lines written out, their bytes from quilla's engine
// and a run of those bytes in the debugger's SAM8 simulator.
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpPrefix.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/instr/test/Sam8TestSupport.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/codegen/TaPagingLink.h"
#include "debugger/simulator/engine/TdCore.h"

namespace opstest {

// Assembles the lines after a code label "here" with every other label external; answers the
// code bytes of each line from the list file, or false with the assembler's text.
inline bool AssembleBytes(const std::vector<std::string>& lines, std::vector<std::vector<std::uint8_t>>& code,
                          std::string& console) {
    std::set<std::string> defined;
    std::set<std::string> used;
    for (const auto& line : lines)
        if (!line.empty() && line.back() == ':') defined.insert(line.substr(0, line.size() - 1));
    std::string source = "        NAME    ops\n        RSEG    CODE\n";
    for (const auto& line : lines) source += (!line.empty() && line.back() == ':' ? "" : "\t") + line + "\n";
    source += "        END\n";
    quilla::MemoryRun run = quilla::AssembleInMemory({{"s.msa", source}}, {"s.msa", "-S", "-l", "s.lst"});
    console = run.console + source;
    if (run.code != 0) return false;
    const std::string& list = run.written["s.lst"];
    std::map<int, std::vector<std::uint8_t>> bytes;
    std::size_t pos = 0;
    while (pos < list.size()) {
        std::size_t end = list.find('\n', pos);
        if (end == std::string::npos) end = list.size();
        const std::string row = list.substr(pos, end - pos);
        pos = end + 1;
        int number = 0;
        unsigned address = 0;
        if (row.size() > 14 && std::sscanf(row.c_str(), "%d %x", &number, &address) == 2) {
            std::string hex;
            for (char c : row.substr(14, 9))
                if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
            for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
                bytes[number].push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(k, 2), nullptr, 16)));
        }
    }
    code.clear();
    for (std::size_t k = 0; k < lines.size(); ++k) code.push_back(bytes[3 + static_cast<int>(k)]);
    return true;
}

// A SAM8 core running code from 0x100 with the working registers at 0C0h.
struct Machine {
    explicit Machine(const std::vector<std::uint8_t>& code) : state(CPU_CORE_SAM8), core(state) {
        state.Reset();
        if (!code.empty())
            state.WriteMemory(TdState::kCode, kStart, static_cast<std::uint32_t>(code.size()), code.data(), nullptr);
        state.SetPc(kStart);
        end = static_cast<std::uint16_t>(kStart + code.size());
    }
    // The working register of a resource number (0 is R15 ... 15 is R0).
    std::uint8_t& Byte(std::int32_t resource) { return state.Set1()[0xC0 + (15 - resource)]; }
    std::uint32_t Get(std::int32_t reg, int size) {
        std::uint32_t v = 0;
        for (int i = 0; i < size; ++i) v |= static_cast<std::uint32_t>(Byte(TaResource::ByteOf(reg, i))) << (8 * i);
        return v;
    }
    void Set(std::int32_t reg, int size, std::uint32_t v) {
        for (int i = 0; i < size; ++i) Byte(TaResource::ByteOf(reg, i)) = static_cast<std::uint8_t>(v >> (8 * i));
    }
    // Runs to the end of the code; false when an instruction fails or the code does not get there.
    bool Run() {
        for (int steps = 0; steps < 10000; ++steps) {
            if (state.GetPc() == end) return true;
            if (core.StepOne() != TdCore::Result::Ok) return false;
        }
        return false;
    }
    static constexpr std::uint16_t kStart = 0x100;
    TdState state;
    TdCore core;
    std::uint16_t end;
};

// Every test emits into a fresh function graph with the paging support connected and the
// target state reset; Finish writes the graph out and answers its lines.
class OpsTest : public sam8test::Sam8Test {
protected:
    void SetUp() override {
        Sam8Test::SetUp();
        previousLink_ = TaTargetLink::Connect(&paging_);
        NewFunction();
    }
    void TearDown() override {
        TaSupport::SetCurrentContainer(nullptr);
        TaTargetLink::Connect(previousLink_);
        handler_.reset();
        Sam8Test::TearDown();
    }

    // Starts again with an empty function, the target state reset and no lines written.
    void NewFunction() {
        TaSupport::SetCurrentContainer(nullptr);
        handler_.reset();
        TaGCRegistry::CollectAll();
        link_.parts.clear();
        TaGlobalState::Instance().Reset();
        paging_.SetFunctionFacts(false, false);
        handler_ = std::make_unique<EbkHandler>();
        EbkGraphSetup setup;
        setup.functionSymbol = &function_;
        setup.segment = "CODE";
        graph_ = handler_->NewGraph(setup);
        handler_->GraphOrder().InsertGraph(graph_);
        TaSupport::SetCurrentContainer(graph_);
    }

    // Writes the function out, closed by a return; the lines without the function's own label
    // and that return.
    std::vector<std::string> Finish() {
        TaSupport::Emit(new TaInstrSet::RET());
        TaSupport::SetCurrentContainer(nullptr);
        TaGCRegistry::CollectAll();
        graph_->SetDone();
        handler_->CrossCallHandler().ResolveBranchSpans(*graph_);
        handler_->GenerateModule();
        std::vector<std::string> lines;
        if (link_.parts.empty()) return lines;
        for (const auto& line : link_.parts.back()->lines)
            if (line != "f:") lines.push_back(line);
        if (!lines.empty() && lines.back().rfind("RET", 0) == 0) lines.pop_back();
        return lines;
    }

    // The mnemonics of the instruction lines (labels left out).
    static std::vector<std::string> Mnemonics(const std::vector<std::string>& lines) {
        std::vector<std::string> m;
        for (const auto& line : lines)
            if (!line.empty() && line.back() != ':')
                m.push_back(line.find_first_not_of(' ') == std::string::npos ? "(marker)" : line.substr(0, line.find(' ')));
        return m;
    }

    // The lines assembled: every line's declared size must be the bytes the engine makes.
    std::vector<std::uint8_t> Bytes(const std::vector<std::string>& lines) {
        std::vector<std::vector<std::uint8_t>> perLine;
        std::string console;
        EXPECT_TRUE(AssembleBytes(lines, perLine, console)) << console;
        std::vector<std::uint8_t> all;
        const sam8test::RecordingPart& part = *link_.parts.back();
        std::size_t k = 0;
        for (std::size_t i = 0; i < part.lines.size(); ++i) {
            if (part.lines[i] == "f:") continue;
            // Markers of the closing simplification print no instruction.
            if (part.lines[i].find_first_not_of(' ') == std::string::npos) {
                ++k;
                continue;
            }
            if (k < perLine.size()) {
                EXPECT_EQ(static_cast<int>(perLine[k].size()), part.sizes[i]) << part.lines[i];
                all.insert(all.end(), perLine[k].begin(), perLine[k].end());
            }
            ++k;
        }
        return all;
    }

    // Runs `call`, which must end with an internal error, and answers the text of its
    // "Diagnostics:" line; `whole` receives the whole report.
    template <class Call>
    std::string Diagnostic(Call call, std::string* whole = nullptr) {
        const std::string text = InternalError(call);
        if (whole != nullptr) *whole = text;
        const std::size_t at = text.find("Diagnostics: ");
        if (at == std::string::npos) return text;
        const std::size_t from = at + 13;
        return text.substr(from, text.find('\n', from) - from);
    }

    void Label(BeLabel* label) { graph_->NewLabelNode(label); }

    static TaOp* Reg(std::int32_t r) { return TaOpRegister::Create(r); }
    static TaOp* Imm(std::uint32_t v, std::int32_t kind = 6) { return new TaOpConstantImm(v, kind); }

    TaPagingLink paging_;
    sam8test::Variable function_{"f", 0, false};
    std::unique_ptr<EbkHandler> handler_;
    EbkGraph* graph_ = nullptr;

private:
    TaTargetLink* previousLink_ = nullptr;
};

}  // namespace opstest
