// User location expressions: the text forms, the size suffix and the kinds they parse into.
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/macro/DkUleImpl.h"
#include "debugger/kernel/macro/test/MacroFixture.h"
#include "debugger/kernel/model/DuZones.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/procdesc/TdProcessor.h"

namespace {

using namespace macro_test;

constexpr std::uint32_t kData = TdProcessor::kXram;
constexpr std::uint32_t kCode = TdProcessor::kCode;

// Gives the expressions a fake target with two zones of 16-bit addresses and replaces the two
// processor functions that decide validity and the zone of a bare number.
class UleTest : public MacroFixture {
protected:
    UleTest() {
        target.AddZone({kData, "DATA", 0, 0xFFFF, 8, true});
        target.AddZone({kCode, "CODE", 0, 0xFFFF, 8, true});
        LoadZones();
        // Addresses above 0xFFFF are invalid, which is why 0x10000 is refused below.
        processor.IsValidLocation = [](const DkLocationRecord* l) {
            return std::uint32_t{(l->zone == kData || l->zone == kCode) && l->address <= 0xFFFF};
        };
        // Pointer kind 0 lies in DATA, any other in CODE.
        processor.GetPointerZone = [](std::uint32_t* zone, std::uint32_t code) {
            *zone = code ? kCode : kData;
            return *zone;
        };
    }
    // Hides the fixture's Parse, which builds a plain expression tree. The log is cleared first,
    // so a test sees the messages of its latest text only. The default kind 1 puts bare numbers in
    // CODE.
    std::unique_ptr<DkUleImpl> Parse(const std::string& text, bool zoneGiven = false, std::uint32_t zone = 0,
                                     std::uint32_t kind = 1) {
        log.clear();
        return DkUleImpl::Parse(text, DuContext::Global(), zoneGiven, zone, kind);
    }

    FakeTarget target;
};

TEST_F(UleTest, TextsParseIntoTheirKinds) {
    struct Case {
        const char* text;
        int kind;  // -1: refused
        std::uint32_t zone;
        std::uint64_t address;
        std::uint32_t size;
        const char* longText;
    };
    // Outer blanks are dropped from the text, but the spelling of a number stays: 010 is octal 8
    // and still reads "010". A prefix that names no zone, as in NOPE:0x10, turns the text into an
    // expression, and unknown names are accepted at this stage.
    const Case cases[] = {
        {"DATA:0x1234", DkUleImpl::kAbsolute, kData, 0x1234, 0, "DATA:0x1234"},
        {"CODE:0x20@4 ", DkUleImpl::kAbsolute, kCode, 0x20, 4, "CODE:0x20@4"},
        {"0x100", DkUleImpl::kAbsolute, kCode, 0x100, 0, "0x100"},
        {"010", DkUleImpl::kAbsolute, kCode, 8, 0, "010"},
        {"NOPE:0x10", DkUleImpl::kExpression, 0, 0, 0, "NOPE:0x10"},
        {"v + 1@2", DkUleImpl::kExpression, 0, 0, 2, "v + 1@2"},
        {"{main.c}.12", DkUleImpl::kSource, 0, 0, 0, "{main.c}.12"},
        {"  {{f}main.c}.3.4@1", DkUleImpl::kSource, 0, 0, 1, "{{f}main.c}.3.4@1"},
        {"notyetknown", DkUleImpl::kExpression, 0, 0, 0, "notyetknown"},
        {"two words", -1, 0, 0, 0, ""},
        {"v@x", -1, 0, 0, 0, ""},
        {"v@4 x", -1, 0, 0, 0, ""},
        {"{main.c.3", -1, 0, 0, 0, ""},
        {"{main.c}.3.x", -1, 0, 0, 0, ""},
        {"{{f main.c}.3", -1, 0, 0, 0, ""},
        {"0x10000", -1, 0, 0, 0, ""},
    };
    DeDefineMacroSymbol("v", DeContents(DeIntDatum(0)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto ule = Parse(c.text);
        if (c.kind < 0) {
            EXPECT_EQ(ule, nullptr);
            continue;
        }
        ASSERT_NE(ule, nullptr);
        EXPECT_EQ(ule->GetKind(), static_cast<std::uint32_t>(c.kind));
        // The stored size is the @ suffix alone, 0 without one; Size() gives 1 for a bare number.
        EXPECT_EQ(ule->StoredSize(), c.size);
        EXPECT_EQ(ule->LongText(), c.longText);
        EXPECT_EQ(ule->Clone()->LongText(), c.longText);
        // Zone and address are compared for absolute rows only; the other rows leave them 0.
        if (c.kind == DkUleImpl::kAbsolute) {
            const auto& absolute = static_cast<const DkAbsoluteUleImpl&>(*ule);
            EXPECT_EQ(absolute.Location().zone, c.zone);
            EXPECT_EQ(absolute.Location().address, c.address);
        }
    }
}

TEST_F(UleTest, RefusalsSayWhy) {
    EXPECT_EQ(Parse("v@x"), nullptr);
    // Comparing the whole log also proves that a refusal reports once, at severity 3.
    EXPECT_EQ(log, std::vector<std::string>{"3 " + DeText(kDeUleBadSize)});
    EXPECT_EQ(Parse("0x10000"), nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"3 " + DeText(kDeUleInvalidNumber)});
    EXPECT_EQ(Parse("two words"), nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].substr(0, 2), "3 ");
}

TEST_F(UleTest, NumbersLieInTheGivenZoneOrThePointerKindsZone) {
    const auto data = Parse("256", false, 0, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(static_cast<const DkAbsoluteUleImpl&>(*data).Location().zone, kData);
    // A given zone wins over the pointer kind: kind 0 alone would choose DATA.
    const auto given = Parse("256", true, kCode, 0);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(static_cast<const DkAbsoluteUleImpl&>(*given).Location().zone, kCode);
    EXPECT_EQ(given->Size(), 1u);
    given->SetSize(3);
    EXPECT_EQ(given->Size(), 3u);
    // The size does not multiply the places: three units still give one location.
    EXPECT_EQ(given->GetLocations(false).size(), 1u);
}

TEST_F(UleTest, ExpressionsGiveTheirPlaceAndTheSizeOfWhatTheyDesignate) {
    // A number in an expression is a place in the pointer zone of the kind asked for.
    const auto number = Parse("0x40 + 2", false, 0, 0);
    ASSERT_NE(number, nullptr);
    const auto places = number->GetLocations(false);
    ASSERT_EQ(places.size(), 1u);
    // Kind 0 selects DATA, and 0x40 + 2 = 0x42 is the address in it.
    EXPECT_EQ(places[0].zone, kData);
    EXPECT_EQ(places[0].address, 0x42u);
    EXPECT_EQ(number->Evaluate(), 1u);
    const auto& expression = static_cast<const DkExpressionUleImpl&>(*number);
    // Evaluation leaves its value behind for LastValue, next to the place derived from it.
    ASSERT_TRUE(expression.LastValue().has_value());
    EXPECT_EQ(Signed(*expression.LastValue()), 0x42);
    // What does not evaluate gives nothing and says why; a copy shares the tree.
    const auto broken = Parse("1 / 0");
    // Division by zero is valid syntax, so parsing succeeds and the failure comes with evaluation.
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->Clone()->GetLocations(false).empty());
    EXPECT_EQ(broken->Evaluate(), 0u);
    // With no value to take a size from, the size falls back to 1.
    EXPECT_EQ(broken->Size(), 1u);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().substr(0, 2), "3 ");
}

}  // namespace
