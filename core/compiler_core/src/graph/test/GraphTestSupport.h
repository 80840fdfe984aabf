/*
 * Lets graph tests run without the real instruction set or output generator. GraphTest connects a
 * NameLink as the output link for the length of each test; code that asks the link for a code part
 * gets a RecordingPart, into which TestInstr writes its text and current size. A test then reads
 * the lines, references and byte count from link_.parts. TearDown empties the graphs before it
 * destroys them, and reconnects the earlier link last.
 */
#pragma once
// What the graph tests share: instructions of a given size and branch nature, function symbols,
// an output link that names labels and a console that turns internal errors into exceptions.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/console/MsConsoleException.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkOutputLink.h"
#include "core/compiler_core/src/message/MsConsoleFactory.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/test/MessageCapture.h"
#include "core/compiler_core/test/NamedSymbolFake.h"

namespace graphtest {

// An instruction of a size; a branch (conditional or not) to a label, with two spans: `size`
// and `size + 1`, the short one reaching `reach` bytes either way; or a function exit.
class TestInstr : public EbkInstruction {
public:
    enum Kind { kPlain, kCond, kJump, kExit };
    TestInstr(Kind kind, std::int32_t size, BeLabel* target = nullptr, std::int32_t reach = 125, bool bit = false)
        : kind_(kind), shortSize_(size), size_(size), target_(target), reach_(reach), bit_(bit) {}
    // Size, reach and the bit flag are not compared: Op(1) and Op(4) are the same, both being
    // plain and without a target.
    bool IsSame(const EbkInstruction& other) const override {
        auto* o = dynamic_cast<const TestInstr*>(&other);
        return o != nullptr && o->kind_ == kind_ && o->target_ == target_;
    }
    // The copy starts at the short span, even if this instruction is at its long one.
    EbkInstruction* Clone() const override { return new TestInstr(kind_, shortSize_, target_, reach_, bit_); }
    std::int32_t Size() override { return size_; }
    // The span calls change the current size as well as returning it, so Size and Output follow
    // the last span chosen. NextSpan goes to the long span whatever its argument is, as there are
    // only two.
    std::int32_t ShortestSpan() override { return size_ = shortSize_; }
    std::int32_t NextSpan(std::int32_t) override { return size_ = shortSize_ + 1; }
    std::int32_t LongestSpan() override { return size_ = shortSize_ + 1; }
    // Only the short span has a limit, and the limit itself is within reach: with a reach of 125,
    // distances 125 and -125 fit and 126 does not. At the long span no distance is out of range.
    bool IsOutOfRange(std::int32_t distance, std::int32_t span) override {
        return span == shortSize_ && (distance > reach_ || distance < -reach_);
    }
    bool IsConditionalBranch() const override { return kind_ == kCond; }
    bool IsUnconditionalJump() const override { return kind_ == kJump; }
    bool IsReturn(bool) const override { return kind_ == kExit; }
    bool IsBitBranch() const override { return bit_; }
    // Conditional branches of one size are of a kind; the opposite branch is one size larger,
    // so a test sees that it was made.
    bool IsSameKindOfBranch(const EbkInstruction& other) const override {
        auto* o = dynamic_cast<const TestInstr*>(&other);
        return o != nullptr && o->kind_ == kCond && kind_ == kCond && o->shortSize_ == shortSize_;
    }
    // Only a conditional branch that is not a bit branch can be inverted; the rest give null. A
    // branch of short size 2 yields a new one of short size 4 with the same target and reach, so
    // the two are not of the same kind. Inverting again gives 6, not 2.
    EbkInstruction* Inverted() const override {
        return kind_ == kCond && !bit_ ? new TestInstr(kCond, shortSize_ + 2, target_, reach_) : nullptr;
    }
    BeLabel* Destination() const override { return target_; }
    void SetDestination(BeLabel* label) override { target_ = label; }
    // The text shows only the size, so a plain instruction and a branch can look alike: one made
    // by Branch comes out as OP2 at its short span and OP3 at its long one.
    void Output(EbkPartWriter& part, EbkGraph*, EbkCodeNode*) override {
        part.AddInstructionLine(kind_ == kExit ? "RET" : "OP" + std::to_string(size_), static_cast<std::uint32_t>(size_));
    }
    void Print(std::ostream& stream) const override { stream << "op"; }

private:
    Kind kind_;
    std::int32_t shortSize_;
    std::int32_t size_;
    BeLabel* target_;
    std::int32_t reach_;
    bool bit_;
};

inline TestInstr* Op(std::int32_t size) { return new TestInstr(TestInstr::kPlain, size); }
// Takes two bytes at the short span and three at the long one. A small `reach` forces the long
// span with little code in between.
inline TestInstr* Branch(BeLabel* to, bool conditional, std::int32_t reach = 125) {
    return new TestInstr(conditional ? TestInstr::kCond : TestInstr::kJump, 2, to, reach);
}
inline TestInstr* Exit() { return new TestInstr(TestInstr::kExit, 1); }
// A conditional branch without an opposite, as Inverted returns null for it. Its spans are 3 and 4
// bytes.
inline TestInstr* BitBranch(BeLabel* to) { return new TestInstr(TestInstr::kCond, 3, to, 124, true); }

// A code part that keeps its lines: "name:" for a label, the text for the rest.
class RecordingPart : public EbkPartWriter {
public:
    explicit RecordingPart(EbkOutputLink& link) : link_(link) {}
    // Only instruction lines add to `bytes`; inline text, comments and labels leave the count
    // alone.
    void AddInstructionLine(const std::string& text, std::uint32_t size) override {
        lines.push_back(text);
        bytes += size;
    }
    void AddInlineText(const void*, const std::string& text) override { lines.push_back(text); }
    void AddComment(const std::string& text) override { lines.push_back(text); }
    void DefineLabel(OgAsmLabel* label) override { lines.push_back(link_.LabelName(label) + ":"); }
    void ReferenceLabel(OgAsmLabel* label) override { references.push_back(link_.LabelName(label)); }
    std::uint32_t ByteCount() const override { return bytes; }

    std::vector<std::string> lines;
    std::vector<std::string> references;
    std::uint32_t bytes = 0;
    // The segment and linkage are filled in by NameLink::NewCodePart, not by the constructor.
    std::string segment;
    int linkage = 0;

private:
    EbkOutputLink& link_;
};

// A function of a name.
class FunctionSymbol : public NamedSymbolFake {
public:
    explicit FunctionSymbol(std::string name) : NamedSymbolFake(std::move(name), true) {}
};

// Labels are their names; code parts record what is written into them.
class NameLink : public EbkOutputLink {
public:
    std::uint32_t InstructionSize(const std::string&) override { return 0; }
    OgAsmLabel* ExternalLabel(const std::string& name) override { return Intern(name); }
    OgAsmLabel* SymbolLabel(const quillc::PaSymbol* symbol) override { return Intern(symbol->Name()); }
    OgAsmLabel* LocalLabel(const std::string& name) override { return Intern(name); }
    // Valid only for labels made by Intern, which are really pointers to strings and must not be
    // used as OgAsmLabel objects.
    std::string LabelName(const OgAsmLabel* label) override { return *reinterpret_cast<const std::string*>(label); }
    // The link keeps ownership. Holding the parts by unique_ptr keeps the returned pointer valid
    // when the vector grows.
    EbkPartWriter* NewCodePart(const std::string& segment, std::uint16_t, int linkage, bool) override {
        parts.push_back(std::make_unique<RecordingPart>(*this));
        parts.back()->segment = segment;
        parts.back()->linkage = linkage;
        return parts.back().get();
    }
    std::vector<std::unique_ptr<RecordingPart>> parts;

private:
    // Adds a new string on every call, so asking twice for one name gives two different pointers
    // with equal names; compare such labels through LabelName.
    OgAsmLabel* Intern(const std::string& name) {
        names_.push_back(name);
        return reinterpret_cast<OgAsmLabel*>(&names_.back());
    }
    // A deque, because push_back leaves earlier elements where they are; in a vector, growth would
    // move the strings and break labels already handed out.
    std::deque<std::string> names_;
};

class GraphTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        MsInstallConsoleFactory();
        GeSetInternalErrorHandler(MsGeInternalError);
    }
    void SetUp() override {
        MsConsole::Instance().SetHandler(&capture_);
        previous_ = EbkOutputLink::Connect(&link_);
    }
    void TearDown() override {
        for (auto& g : graphs_) Clear(*g);
        graphs_.clear();
        EbkOutputLink::Connect(previous_);
    }

    // Gives the same symbol for the same name, at an address that stays put; the graph setup
    // relies on this, as it stores a pointer.
    const FunctionSymbol& Function(const std::string& name) {
        auto it = functions_.find(name);
        if (it == functions_.end()) it = functions_.emplace(name, std::make_unique<FunctionSymbol>(name)).first;
        return *it->second;
    }
    // Replaces the function symbol in any case, but puts in CODE only where the caller gave no
    // segment.
    EbkGraphSetup Setup(const std::string& name, EbkGraphSetup setup = EbkGraphSetup()) {
        setup.functionSymbol = &Function(name);
        if (setup.segment.empty()) setup.segment = "CODE";
        return setup;
    }
    // The fixture owns the graph, and the reference stays valid as more graphs are added.
    EbkGraph& NewGraph(const std::string& name, EbkGraphSetup setup = EbkGraphSetup()) {
        graphs_.push_back(std::make_unique<EbkGraph>(nullptr, Setup(name, setup)));
        return *graphs_.back();
    }
    // Deletes every node, so the graph may be destroyed.
    static void Clear(EbkGraph& g) {
        while (g.FirstNode() != nullptr) g.RemoveFlowsAndDelete(g.FirstNode());
    }

    template <class Call>
    std::string InternalError(Call call) { return InternalErrorText(capture_, call); }

    MessageCapture capture_;
    NameLink link_;
    EbkOutputLink* previous_ = nullptr;
    std::map<std::string, std::unique_ptr<FunctionSymbol>> functions_;
    std::vector<std::unique_ptr<EbkGraph>> graphs_;
};

}  // namespace graphtest
