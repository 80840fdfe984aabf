// The switch analysis, the choice among the forms and the forms' code and tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgSwitchTable.h"
#include "core/compiler_core/src/target/codegen/TEbkInstructionHandler.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/ops/TaSwitchGenerators.h"
#include "core/compiler_core/src/target/ops/TtSwitch.h"
#include "core/compiler_core/src/target/ops/test/TaOpsTestSupport.h"

namespace opstest {
namespace {

using namespace TaResource;

// A switch node over `type` with the cases given in table order and labels of their own (the
// last one the default's).
struct Switch {
    // Each case k takes labels[k] unless labelOf names another, so {1, 2, 3} with {0, 0, 1} sends
    // 1 and 2 to labels[0] and 3 to labels[1]. The node receives the table's address while the
    // table is still empty; the constructor body fills it afterwards.
    Switch(std::int32_t type, const std::vector<std::int32_t>& values, const std::vector<int>& labelOf = {})
        : node(type, &table, nullptr) {
        // Runs one past the cases, so there is a separate label at the end for the default even
        // when labelOf makes cases share labels or there are no cases.
        for (std::size_t k = 0; k <= values.size(); ++k) {
            owned.push_back(std::make_unique<BeLabel>());
            labels.push_back(owned.back().get());
        }
        for (std::size_t k = 0; k < values.size(); ++k) {
            const int label = labelOf.empty() ? static_cast<int>(k) : labelOf[k];
            // The case value is held as a signed 32-bit number whatever the node's type is, so a
            // test may write -1 for a byte switch and leave the narrowing to the analyzer.
            table.InsertCase(labels[label], SsValue(&valueType, values[k]));
        }
        table.InsertDefault(labels.back());
    }
    BeLabel* Default() { return labels.back(); }

    SsIntegralType valueType{32, true};
    CgSwitchTableInsert table;
    std::vector<std::unique_ptr<BeLabel>> owned;
    // Plain pointers to the labels in `owned`, kept so that tests can still compare labels after
    // ownership has been released to label nodes.
    std::vector<BeLabel*> labels;
    // Declared last so that `table`, whose address it is given, is constructed before it and
    // destroyed after it.
    CgVSwitchCvm node;
};

struct Step {
    std::uint64_t value;
    BeLabel* label;
    std::uint64_t run;
};

// Stops after 300 steps, so an iterator that fails to meet End shows up as a wrong step count and
// not as a hang; the limit still leaves room for the 256 entries of a full byte switch.
std::vector<Step> Walk(const TtSwitchAnalyzer& analyzer, int kind) {
    std::vector<Step> steps;
    const TtSwitchAnalyzer::Iterator end = analyzer.End(kind);
    for (TtSwitchAnalyzer::Iterator it = analyzer.Begin(kind); it != end && steps.size() < 300; it.Advance())
        steps.push_back({it.Value(), it.Label(), it.RunLength()});
    return steps;
}

// As bytes the cases are 0x01, 0xFF, 0x00 and 0xFE. Unsigned they span 0x00 to 0xFF, which is 256
// entries; signed they span -2 to 1, which is only 4. The same analyzer must give both answers,
// depending on SetSignedOrder.
TEST(TtSwitchAnalyzer, SignedAndUnsignedOrderOfASignedByte) {
    Switch s(TaParst::kSignedChar, {1, -1, 0, -2});
    TtSwitchAnalyzer a(s.node);
    EXPECT_EQ(a.SignedMinimum(), 0xFEu);
    EXPECT_EQ(a.SignedMaximum(), 0x01u);
    EXPECT_EQ(a.UnsignedMinimum(), 0x00u);
    EXPECT_EQ(a.UnsignedMaximum(), 0xFFu);
    EXPECT_EQ(a.EntryCount(), 256u);
    EXPECT_EQ(a.StartIndex(), 0u);
    a.SetSignedOrder(true);
    EXPECT_EQ(a.EntryCount(), 4u);
    // The minimum is -2, so its negation is 2; the mask keeps the comparison to the low byte.
    EXPECT_EQ(a.NegatedMinimum() & 0xFF, 2u);
    // The values are held in ascending unsigned order: 0, 1, 0xFE, 0xFF.
    EXPECT_EQ(a.Values()[a.StartIndex()], 0xFEu);
    // In signed order the walk starts at the stored 0xFE, goes on to 0xFF and then wraps round to
    // the front of the array for 0x00 and 0x01.
    std::vector<std::uint64_t> order;
    for (const Step& step : Walk(a, TtSwitchAnalyzer::kPlain)) order.push_back(step.value);
    EXPECT_EQ(order, (std::vector<std::uint64_t>{0xFE, 0xFF, 0x00, 0x01}));
}

// A range step merges neighbouring values that share a label, while a padded step visits each
// value between minimum and maximum and gives the default label to those without a case.
TEST(TtSwitchAnalyzer, RangesAndPaddedEntries) {
    Switch runs(TaParst::kUnsignedChar, {1, 2, 3}, {0, 0, 1});
    TtSwitchAnalyzer a(runs.node);
    const std::vector<Step> ranges = Walk(a, TtSwitchAnalyzer::kRange);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].value, 1u);
    EXPECT_EQ(ranges[0].run, 2u);
    EXPECT_EQ(ranges[0].label, runs.labels[0]);
    EXPECT_EQ(ranges[1].value, 3u);
    EXPECT_EQ(ranges[1].run, 1u);
    EXPECT_EQ(ranges[1].label, runs.labels[1]);

    // The cases are entered as 4, 1, so labels[0] belongs to 4 and labels[1] to 1. The padded walk
    // goes by value, 1, 2, 3, 4, and therefore meets labels[1] first and labels[0] last.
    Switch gap(TaParst::kUnsignedChar, {4, 1});
    TtSwitchAnalyzer b(gap.node);
    const std::vector<Step> padded = Walk(b, TtSwitchAnalyzer::kPadded);
    ASSERT_EQ(padded.size(), 4u);
    EXPECT_EQ(padded[0].label, gap.labels[1]);
    EXPECT_EQ(padded[1].label, gap.Default());
    EXPECT_EQ(padded[2].label, gap.Default());
    EXPECT_EQ(padded[3].label, gap.labels[0]);
    EXPECT_EQ(padded[3].value, 4u);

    // A copy does not move with the iterator it was copied from.
    TtSwitchAnalyzer::Iterator first = b.Begin(TtSwitchAnalyzer::kPlain);
    TtSwitchAnalyzer::Iterator copy = first;
    first.Advance();
    EXPECT_EQ(copy.Value(), 1u);
    EXPECT_EQ(first.Value(), 4u);
    EXPECT_FALSE(first == copy);
    // Iterators of different kinds must differ even when both stand on the first case.
    EXPECT_FALSE(b.Begin(TtSwitchAnalyzer::kPlain) == b.Begin(TtSwitchAnalyzer::kPadded));
    EXPECT_TRUE(b.Begin(3).IsEmpty());
}

// With no cases the minimum has a fixed value of its own, and a plain walk must end before its
// first step.
TEST(TtSwitchAnalyzer, NoCaseAndLabelsReplaced) {
    Switch none(TaParst::kInt, {});
    TtSwitchAnalyzer a(none.node);
    EXPECT_EQ(a.UnsignedMinimum(), std::uint64_t{1} << 63);
    EXPECT_TRUE(a.Begin(TtSwitchAnalyzer::kPlain) == a.End(TtSwitchAnalyzer::kPlain));

    Switch two(TaParst::kInt, {7, 3});
    TtSwitchAnalyzer b(two.node);
    BeLabel other[3];
    BeLabel* labels[3] = {&other[0], &other[1], &other[2]};
    // The count includes the default: two cases need three labels, and the last one replaces the
    // default's.
    b.SetLabels(labels, 3);
    EXPECT_EQ(b.Labels()[0], &other[0]);
    EXPECT_EQ(b.Labels()[1], &other[1]);
    EXPECT_EQ(b.DefaultLabel(), &other[2]);
}

// Counts of the dry runs the judge compares.
struct Costs {
    std::int32_t code = 0, data = 0, best = 0, average = 0, worst = 0;
    bool usable = false;
};

// SpeedCost runs only if SizeCost succeeds, so after a refusal the cycle counts are still 0 and
// only `usable` means anything.
Costs CostsOf(TaSwitchGenerator& generator, TtSwitchAnalyzer& analyzer) {
    Costs c;
    const TtSwitchCookie cookie;
    c.usable = generator.SizeCost(cookie, analyzer, c.code, c.data) &&
               generator.SpeedCost(cookie, analyzer, c.best, c.average, c.worst);
    return c;
}

TEST(TaSwitchGenerators, DryRunCounts) {
    TaIfSwitch chain;
    TaJumpSwitch jump;
    TaValueSwitch value;
    TaSubSwitch subtraction;

    // The expected average, 28, lies midway between the best 12 and the worst 44. A change to the
    // instructions of the compare chain moves these numbers together.
    Switch three(TaParst::kUnsignedChar, {3, 5, 6});
    TtSwitchAnalyzer a(three.node);
    const Costs c = CostsOf(chain, a);
    EXPECT_TRUE(c.usable);
    EXPECT_EQ(c.code, 18);
    EXPECT_EQ(c.best, 12);
    EXPECT_EQ(c.worst, 44);
    EXPECT_EQ(c.average, 28);
    EXPECT_FALSE(CostsOf(subtraction, a).usable);

    Switch scattered(TaParst::kUnsignedChar, {1, 200, 17});
    TtSwitchAnalyzer b(scattered.node);
    const Costs v = CostsOf(value, b);
    EXPECT_TRUE(v.usable);
    EXPECT_EQ(v.code, 28);
    // Three cases take 9 bytes of data: a one-byte value and a two-byte address for each. Best and
    // worst cycles are expected to be equal for this form.
    EXPECT_EQ(v.data, 9);
    EXPECT_EQ(v.best, 86);
    EXPECT_EQ(v.worst, 86);

    // The same three values over an int must be refused, so it is the type of the switch and not
    // its values that rules this form out.
    Switch wide(TaParst::kInt, {1, 200, 17});
    TtSwitchAnalyzer w(wide.node);
    EXPECT_FALSE(CostsOf(value, w).usable);

    // Marks the limit of the jump table from both sides: 0 to 4095 needs 4096 two-byte entries and
    // is accepted, 0 to 4096 needs 4097 and is refused.
    Switch span(TaParst::kInt, {0, 4095});
    TtSwitchAnalyzer s(span.node);
    EXPECT_TRUE(CostsOf(jump, s).usable);
    EXPECT_EQ(CostsOf(jump, s).data, 2 * 4096);
    Switch tooWide(TaParst::kInt, {0, 4096});
    TtSwitchAnalyzer t(tooWide.node);
    EXPECT_FALSE(CostsOf(jump, t).usable);
}

// A form whose counts the test sets, to see how the choice ranks candidates.
class FixedForm : public TaSwitchGenerator {
public:
    FixedForm(int kind, std::int32_t code, std::int32_t worst) : kind_(kind), code_(code), worstCycles_(worst) {}
    // Hands the analyzer to a fresh copy and leaves the prototype as it was, so one registered
    // object can serve several choices.
    std::unique_ptr<TtSwitchGenerator> New(std::unique_ptr<TtSwitchAnalyzer> analyzer,
                                           const TtSwitchCookie&) const override {
        auto copy = std::make_unique<FixedForm>(kind_, code_, worstCycles_);
        copy->analyzer_ = std::move(analyzer);
        return copy;
    }
    int Kind() const override { return kind_; }
    // Accepts both value orders, so the choice has to settle on one of them by itself.
    void Applicable(bool& s, bool& u, const CgVSwitchCvm&) const override { s = u = true; }
    // Emits nothing: it returns the code size and leaves the same number of cycles as best,
    // average and worst, whatever the order of the values.
    std::int32_t Generate(TtSwitchAnalyzer&, bool, TaOp*, TaOp*, TaOp*) override {
        best_ = average_ = worst_ = worstCycles_;
        return code_;
    }

private:
    int kind_;
    std::int32_t code_;
    std::int32_t worstCycles_;
};

TEST(TtSwitchRegistry, TheSmallestWinsThenTheFewestWorstCyclesThenTheFirstRegistered) {
    Switch s(TaParst::kUnsignedChar, {1, 2});
    const TaSwitchJudge judge;
    const TtSwitchCookie cookie;
    {
        TtSwitchRegistry registry;
        // The form with 40 bytes loses although its 10 cycles are the fewest, since size is
        // compared first. The other two tie at 30 bytes, and 20 worst cycles beat 50, so kind 2
        // wins.
        FixedForm big(0, 40, 10), slow(1, 30, 50), fast(2, 30, 20);
        registry.Register(&big);
        registry.Register(&slow);
        registry.Register(&fast);
        // Registering a prototype a second time must not add another entry, hence three prototypes
        // after four calls.
        registry.Register(&slow);
        EXPECT_EQ(registry.Prototypes().size(), 3u);
        EXPECT_EQ(registry.Choose(s.node, cookie, judge)->Kind(), 2);
    }
    {
        TtSwitchRegistry registry;
        FixedForm first(5, 30, 20), second(6, 30, 20);
        registry.Register(&first);
        registry.Register(&second);
        TtSwitchGenerator* chosen = registry.Choose(s.node, cookie, judge);
        EXPECT_EQ(chosen->Kind(), 5);
        ASSERT_NE(chosen->Analyzer(), nullptr);
        // The form costs the same in both orders, so this pins down that the signed order is kept
        // on a tie.
        EXPECT_TRUE(chosen->Analyzer()->SignedOrder());
    }
}

class SwitchCodeTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        handler_->SetInstructionHandler(std::make_unique<TEbkInstructionHandler>());
    }

    // The chosen form's code for the node, written out.
    std::vector<std::string> Code(Switch& s, TaSwitchGenerator& prototype, TaOp* x, TaOp* scratch, TaOp* target) {
        std::unique_ptr<TtSwitchGenerator> made =
            prototype.New(std::make_unique<TtSwitchAnalyzer>(s.node), TtSwitchCookie());
        TaSwitchGeneratorMap::Clear();
        TaSwitchGeneratorMap::Record(s.node, made.get());
        TaSwitchGenerator::GenerateForNode(s.node, x, scratch, target);
        // The label nodes take the labels over.
        for (std::unique_ptr<BeLabel>& label : s.owned) Label(label.release());
        generators_.push_back(std::move(made));
        return Finish();
    }
    static std::vector<std::string> Containing(const std::vector<std::string>& lines, const std::string& text) {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) found.push_back(line);
        return found;
    }

    // Keeps the generators alive until the test ends, because the map was given only plain
    // pointers to them.
    std::vector<std::unique_ptr<TtSwitchGenerator>> generators_;
};

// Adding 246 to a byte is subtracting 10 modulo 256: 10, 11, 12 become 0, 1, 2 and 9 becomes 255.
// One unsigned compare with 3 thus rejects values on both sides. With 256 cases no byte can fall
// outside the table, so no compare is expected.
TEST_F(SwitchCodeTest, AByteJumpTableChecksTheRangeExceptOverAll256Values) {
    TaJumpSwitch jump;
    Switch dense(TaParst::kUnsignedChar, {12, 10, 11});
    const std::vector<std::string> lines = Code(dense, jump, Reg(R(15)), Reg(RR(12)), Reg(RR(10)));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "ADD       R15,#246");
    EXPECT_EQ(lines[1], "CP        R15,#3");
    EXPECT_EQ(lines[2].rfind("JR        UGE,", 0), 0u) << lines[2];
    EXPECT_EQ(Containing(lines, "DW").size(), 3u);

    NewFunction();
    handler_->SetInstructionHandler(std::make_unique<TEbkInstructionHandler>());
    std::vector<std::int32_t> all;
    for (int v = 0; v < 256; ++v) all.push_back(v);
    Switch full(TaParst::kUnsignedChar, all);
    const std::vector<std::string> table = Code(full, jump, Reg(R(15)), Reg(RR(12)), Reg(RR(10)));
    EXPECT_TRUE(Containing(table, "CP ").empty()) << table[0];
    EXPECT_EQ(Containing(table, "DW").size(), 256u);
}

// The table covers 1 to 4. The entries for 2 and 3 must name the same label, the default's, and
// those for 1 and 4 must differ from it.
TEST_F(SwitchCodeTest, AJumpTableNamesTheDefaultForValuesWithoutACase) {
    TaJumpSwitch jump;
    Switch gap(TaParst::kInt, {1, 4});
    const std::vector<std::string> lines = Code(gap, jump, Reg(RR(14)), nullptr, Reg(RR(10)));
    const std::vector<std::string> entries = Containing(lines, "DW");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1], entries[2]);
    EXPECT_NE(entries[0], entries[1]);
    EXPECT_NE(entries[3], entries[1]);
}

// Masked to a byte, -56 is 200 and -1 is 255, so the ascending unsigned order is 1, 17, 200, 255.
// Stdout is captured because generating this form must not print anything.
TEST_F(SwitchCodeTest, TheValueTableHoldsEachCaseMaskedToAByte) {
    TaValueSwitch value;
    Switch cases(TaParst::kSignedChar, {1, -56, 17, -1});
    testing::internal::CaptureStdout();
    const std::vector<std::string> lines = Code(cases, value, Reg(R(15)), Reg(RR(12)), Reg(RR(10)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Containing(lines, "DB"),
              (std::vector<std::string>{"DB        1", "DB        17", "DB        200", "DB        255"}));
    EXPECT_EQ(Containing(lines, "DW").size(), 4u);
    EXPECT_EQ(Containing(lines, "LD        R11,#4").size(), 1u);
}

// Lookup enters a node it does not know, with no generator; generating such a node is an
// internal error, not a switch without code.
TEST_F(SwitchCodeTest, ANodeWithoutAChosenFormIsAnInternalError) {
    Switch s(TaParst::kUnsignedChar, {1});
    TaSwitchGeneratorMap::Clear();
    // Has to be asked before GenerateForNode, whose lookup enters the node.
    EXPECT_FALSE(TaSwitchGeneratorMap::Contains(s.node));
    EXPECT_EQ(Diagnostic([&] { TaSwitchGenerator::GenerateForNode(s.node, Reg(R(15)), nullptr, nullptr); }),
              "No switch generator for the node");
    EXPECT_TRUE(TaSwitchGeneratorMap::Contains(s.node));
    EXPECT_EQ(TaSwitchGeneratorMap::Lookup(s.node), nullptr);
}

}  // namespace
}  // namespace opstest
