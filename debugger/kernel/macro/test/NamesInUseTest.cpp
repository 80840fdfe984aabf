// The names a statement's source text uses, with their values: parsed once per code location,
// the statement before kept while execution stays in one function.
#include <string>
#include <vector>

#include "debugger/kernel/macro/DeNamesInUse.h"
#include "debugger/kernel/macro/test/MacroFixture.h"
#include "debugger/kernel/model/DuContext.h"

namespace {

using namespace macro_test;

class NamesInUse : public MacroFixture {
protected:
    NamesInUse() {
        DeNamesInUse::Instance().Clear();
        DeDefineMacroSymbol("x", DeContents(DeIntDatum(1)));
        DeDefineMacroSymbol("y", DeContents(DeIntDatum(2)));
        DeDefineMacroSymbol("z", DeContents(DeIntDatum(3)));
    }
    ~NamesInUse() override { DeNamesInUse::Instance().Clear(); }

    std::vector<std::string> Names(std::uint64_t address, const void* function, const std::vector<std::string>& texts,
                                   std::vector<std::int64_t>* numbers = nullptr) {
        std::vector<std::string> names;
        std::vector<DeValue> values;
        const std::uint32_t count = DeNamesInUse::Instance().CollectFromTexts(
            DuContext::Global(), DcLocation(1, address), function, texts, names, values);
        EXPECT_EQ(count, names.size());
        EXPECT_EQ(values.size(), names.size());
        if (numbers)
            for (const DeValue& v : values) numbers->push_back(Signed(v));
        return names;
    }
    const int f = 0, g = 0;  // two functions, by address
};

TEST_F(NamesInUse, NamesThatEvaluateOnceEachInTheirOrder) {
    std::vector<std::int64_t> numbers;
    // "nosuch" names nothing; a text that is no statement is passed over.
    EXPECT_EQ(Names(0x10, &f, {"x = y + nosuch * x;", "", "not a statement ((", "z;"}, &numbers),
              (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(NamesInUse, TheStatementBeforeCountsWhileTheFunctionStays) {
    struct Case {
        std::uint64_t address;
        const void* function;
        std::vector<std::string> texts;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {0x10, &f, {"x;"}, {"x"}},
        {0x12, &f, {"y;"}, {"x", "y"}},  // the one before, then this one
        {0x12, &f, {"z;"}, {"x", "y"}},  // the same location: the cached trees, not the texts
        {0x14, &g, {"z;"}, {"z"}},       // another function: this statement only
        {0x16, &g, {"return y;"}, {"z", "y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Names(c.address, c.function, c.texts), c.names) << c.address;
}

}  // namespace
