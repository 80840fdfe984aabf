#pragma once
// What the tests of the instruction model share: a console that turns internal errors into
// exceptions whose text the tests read, program symbols of a given memory, and an output link
// that names labels after their symbols and measures lines with the assembler engine itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/console/MsConsoleException.h"
#include "assembler/AsmMemoryRun.h"
#include "core/compiler_core/src/graph/EbkOutputLink.h"
#include "core/compiler_core/src/message/MsConsoleFactory.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/target/instr/TaOp.h"
#include "core/compiler_core/test/MessageCapture.h"
#include "core/compiler_core/test/NamedSymbolFake.h"
#include "core/compiler_core/test/QuillaListing.h"

namespace sam8test {

// A type that carries only a memory attribute (index 0: none).
class MemoryType : public quillc::PaType {
public:
    explicit MemoryType(std::uint8_t attribute, bool present = true)
        : PaType(nullptr), attribute_(attribute), present_(present) {}
    bool HasMemoryAttribute() const override { return present_; }
    std::uint8_t MemoryAttribute() const override { return present_ ? attribute_ : 0; }
    void Accept(quillc::PaTypeVisitor&) override {}

private:
    std::uint8_t attribute_;
    bool present_;
};

// A variable of a name and memory.
class Variable : public NamedSymbolFake {
public:
    Variable(std::string name, std::uint8_t attribute, bool present = true)
        : NamedSymbolFake(std::move(name), false), type_(attribute, present) {}
    quillc::PaType* Type() const override { return const_cast<MemoryType*>(&type_); }

private:
    MemoryType type_;
};

// A code part that keeps its lines with the sizes declared for them; a label definition is
// the line "name:" of size 0.
class RecordingPart : public EbkPartWriter {
public:
    explicit RecordingPart(EbkOutputLink& link) : link_(link) {}
    void AddInstructionLine(const std::string& text, std::uint32_t size) override {
        lines.push_back(text);
        sizes.push_back(static_cast<int>(size));
        bytes += size;
    }
    void AddInlineText(const void*, const std::string& text) override { AddInstructionLine(text, 0); }
    void AddComment(const std::string& text) override { AddInstructionLine(text, 0); }
    void DefineLabel(OgAsmLabel* label) override { AddInstructionLine(link_.LabelName(label) + ":", 0); }
    void ReferenceLabel(OgAsmLabel*) override {}
    std::uint32_t ByteCount() const override { return bytes; }

    std::vector<std::string> lines;
    std::vector<int> sizes;
    std::uint32_t bytes = 0;

private:
    EbkOutputLink& link_;
};

// Labels are their names (a local label made twice gets a number); lines are measured by
// assembling them with the assembler engine in a module that declares every label the link
// has handed out and the lines do not define.
class QuillaLink : public EbkOutputLink {
public:
    std::uint32_t InstructionSize(const std::string& line) override {
        ++measured;
        std::vector<int> sizes;
        if (!Assemble({line}, sizes)) return 0;
        return static_cast<std::uint32_t>(sizes.front());
    }
    OgAsmLabel* ExternalLabel(const std::string& name) override {
        ++externalRequests;
        return Intern(name);
    }
    OgAsmLabel* SymbolLabel(const quillc::PaSymbol* symbol) override { return Intern(symbol->Name()); }
    OgAsmLabel* LocalLabel(const std::string& name) override {
        std::string unique = name;
        for (int n = 2; Known(unique); ++n) unique = name + "_" + std::to_string(n);
        return Intern(unique);
    }
    std::string LabelName(const OgAsmLabel* label) override { return *reinterpret_cast<const std::string*>(label); }
    EbkPartWriter* NewCodePart(const std::string&, std::uint16_t, int, bool) override {
        parts.push_back(std::make_unique<RecordingPart>(*this));
        return parts.back().get();
    }
    std::vector<std::unique_ptr<RecordingPart>> parts;

    // Assembles the lines in one module after a code label "here" and with every other label
    // external; answers the bytes of each line, or false (and the assembler's text) on errors.
    bool Assemble(const std::vector<std::string>& lines, std::vector<int>& sizes, std::string* console = nullptr) {
        std::set<std::string> defined{"here"};
        for (const auto& line : lines)
            if (!line.empty() && line.back() == ':') defined.insert(line.substr(0, line.size() - 1));
        std::string source = "        NAME    sizes\n";
        int externs = 0;
        for (const auto& name : names_)
            if (defined.count(name) == 0) {
                source += "        EXTERN  " + name + "\n";
                ++externs;
            }
        source += "        RSEG    CODE\nhere:\n";
        // The compiler's lines start with the mnemonic; a source file needs the label field.
        for (const auto& line : lines) source += (!line.empty() && line.back() == ':' ? "" : "\t") + line + "\n";
        source += "        END\n";
        quilla::MemoryRun run = quilla::AssembleInMemory({{"s.msa", source}}, {"s.msa", "-S", "-l", "s.lst"});
        if (console != nullptr) *console = run.console + source;
        if (run.code != 0) return false;
        // The list shows each source line's number, address and code: NAME, the EXTERN lines,
        // RSEG and "here:" come before the first line.
        const std::string& list = run.written["s.lst"];
        const int first = 4 + externs;
        std::map<int, int> bytes = QuillaBytesPerLine(list);
        sizes.clear();
        for (std::size_t k = 0; k < lines.size(); ++k) sizes.push_back(bytes[first + static_cast<int>(k)]);
        return true;
    }

    int measured = 0;
    int externalRequests = 0;

private:
    bool Known(const std::string& name) const {
        for (const auto& n : names_)
            if (n == name) return true;
        return false;
    }
    OgAsmLabel* Intern(const std::string& name) {
        for (auto& n : names_)
            if (n == name) return reinterpret_cast<OgAsmLabel*>(&n);
        names_.push_back(name);
        return reinterpret_cast<OgAsmLabel*>(&names_.back());
    }
    std::deque<std::string> names_;
};

// Every test starts with an empty operand collector and the console and link of the tests.
class Sam8Test : public testing::Test {
protected:
    static void SetUpTestSuite() {
        MsInstallConsoleFactory();
        GeSetInternalErrorHandler(MsGeInternalError);
    }
    void SetUp() override {
        MsConsole::Instance().SetHandler(&capture_);
        previous_ = EbkOutputLink::Connect(&link_);
        TaGCRegistry::CollectAll();
    }
    void TearDown() override {
        TaGCRegistry::CollectAll();
        EbkOutputLink::Connect(previous_);
    }

    // Runs `call`, which must end with an internal error, and answers the error's text.
    template <class Call>
    std::string InternalError(Call call) { return InternalErrorText(capture_, call); }

    MessageCapture capture_;
    QuillaLink link_;
    EbkOutputLink* previous_ = nullptr;
};

}  // namespace sam8test
