#pragma once
// What the target's code-generation tests share: the instruction model's test console and
// link, a sink that collects what the routines emit, and the assembler engine as the judge of
// every emitted line.
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/sam8/TaInstr.h"
#include "core/compiler_core/src/sam8/TaSupport.h"
#include "core/compiler_core/src/sam8/test/Sam8TestSupport.h"
#include "core/compiler_core/src/target/TaGlobalState.h"

namespace targettest {

// The emitted code of one run: each instruction's operation code and assembler lines with
// their declared sizes (an instruction may write two lines); comment nodes as "; text" lines
// of size 0.
struct Emitted {
    std::vector<std::int32_t> codes;
    std::vector<std::string> lines;
    std::vector<int> sizes;

    std::string Text() const {
        std::string text;
        for (const auto& line : lines) text += line + "\n";
        return text;
    }
    // The lines without comments, each trimmed of trailing blanks.
    std::vector<std::string> Code() const {
        std::vector<std::string> code;
        for (const auto& line : lines)
            if (line.rfind(";", 0) != 0) code.push_back(Trim(line));
        return code;
    }
    static std::string Trim(std::string line) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line;
    }
};

class TargetTest : public sam8test::Sam8Test {
protected:
    void SetUp() override {
        Sam8Test::SetUp();
        TaGlobalState::Instance().Reset();
    }

    // Runs `body` with a fresh sink as the current container and answers what it emitted.
    Emitted Capture(const std::function<void()>& body) {
        EbkNodeContainer sink(nullptr);
        TaSupport::SetCurrentContainer(&sink);
        body();
        TaSupport::SetCurrentContainer(nullptr);
        Emitted emitted;
        sam8test::RecordingPart part(link_);
        for (EbkNode* node = sink.FirstNode(); node != nullptr; node = node->Next()) {
            if (EbkCodeNode* code = node->AsCodeNode()) {
                auto* instruction = static_cast<TaInstr*>(code->Instruction());
                emitted.codes.push_back(instruction->Code());
                instruction->Output(part, nullptr, code);
            } else if (EbkCommentNode* comment = node->AsCommentNode()) {
                part.AddInstructionLine("; " + comment->Text(), 0);
            } else if (EbkLabelNode* label = node->AsLabelNode()) {
                part.AddInstructionLine("L" + std::to_string(reinterpret_cast<std::uintptr_t>(label) % 100000) + ":", 0);
            }
        }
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
            if (emitted.lines[k].rfind(";", 0) == 0) continue;
            lines.push_back(emitted.lines[k]);
            declared.push_back(emitted.sizes[k]);
        }
        std::vector<int> sizes;
        std::string console;
        ASSERT_TRUE(link_.Assemble(lines, sizes, &console)) << console;
        ASSERT_EQ(sizes.size(), declared.size());
        for (std::size_t k = 0; k < sizes.size(); ++k) EXPECT_EQ(sizes[k], declared[k]) << lines[k];
    }
};

}  // namespace targettest
