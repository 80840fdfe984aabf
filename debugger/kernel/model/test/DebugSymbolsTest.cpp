/*
 * Tests the debugger's symbols and their table using fake object-format symbols, so no real
 * program file is needed. The first test runs every filter kind against four sorts of symbol. The
 * second loads a fake model to check names, the module and the lookup from an object-format symbol
 * back to its debugger symbol. The last one checks how name searches and full listings fill the
 * caller's vector.
 */
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debugger/kernel/model/DuEnumTagSymbol.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuStructUnionTagSymbol.h"
#include "debugger/kernel/model/DuSymbolTable.h"
#include "debugger/kernel/model/DuTypedefSymbol.h"
#include "debugger/kernel/model/test/FakeModel.h"
#include "debugger/kernel/model/test/FakePaSymbol.h"
#include "debugger/kernel/model/test/FakeTarget.h"

using namespace dbginfo;

namespace {

// The model names the module of every object-format symbol "m1".
class ModuleModel : public FakeModel {
public:
    // The answer ignores the symbol, so seeing "m1" in a test shows that the loaded model was
    // asked.
    std::string ModuleName(const PaSymbol*) override { return "m1"; }
};

std::vector<std::string> Names(const std::vector<const DuSymbol*>& symbols) {
    std::vector<std::string> names;
    for (const DuSymbol* symbol : symbols) names.push_back(symbol->GetName());
    return names;
}

TEST(DuSymbol, CastsAndFiltersByKind) {
    const FakeTypedef paTypedef("size_t", "size_t");
    const DuTypedefSymbol typedefSymbol(&paTypedef);
    const DuEnumTagSymbol enumTag(nullptr, "color");
    const DuStructUnionTagSymbol structTag(nullptr, "point");
    const DuSymbol plain;
    struct Case {
        const DuSymbol* symbol;
        std::vector<int> kinds;  // the kinds 0 to 12 whose filter passes the symbol
    };
    // A plain symbol passes filter 0 alone. The others also pass filter 1 and one filter of their
    // own, such as 3 for the enum tag.
    const Case cases[] = {
        {&plain, {0}},
        {&typedefSymbol, {0, 1, 2}},
        {&enumTag, {0, 1, 3}},
        {&structTag, {0, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol->GetName());
        std::vector<int> passed;
        for (int kind = 0; kind <= 12; ++kind) {
            const DuSymbol::Filter& filter = DuSymbolFilterForKind(kind);
            EXPECT_EQ(filter.Kind(), kind);
            if (filter.Cast(c.symbol)) {
                // A successful cast must give back the same object, not merely something non-null.
                EXPECT_EQ(filter.Cast(c.symbol), c.symbol);
                passed.push_back(kind);
            }
        }
        EXPECT_EQ(passed, c.kinds);
    }
    EXPECT_EQ(enumTag.AsTypeNameSymbol(), &enumTag);
    EXPECT_EQ(enumTag.AsStructUnionTagSymbol(), nullptr);
    // Kinds beyond the table select every symbol; instances are shared.
    EXPECT_EQ(&DuSymbolFilterForKind(13), &DuSymbolFilterForKind(0));
    // A negative kind falls back to the shared filter 0 just as one above the table does.
    EXPECT_EQ(&DuSymbolFilterForKind(-1), &DuSymbolFilterForKind(0));
    EXPECT_EQ(DuSymbolFilterForKind(3).Cast(nullptr), nullptr);
}

TEST(DuSymbol, NamesModulesAndTheRegistry) {
    FakeTarget target;
    InitDebugInfo();
    // The factory ignores its argument and supplies ModuleModel for the load below; the previous
    // factory is kept so that it can be put back.
    const DuReaderFactory old = DuSetReaderFactory([](std::uint8_t) -> std::unique_ptr<DuDebugInfo> {
        return std::make_unique<ModuleModel>();
    });
    std::istringstream file("x");
    ASSERT_EQ(LoadDebugInfo("a.out", file, 0), 0);
    const FakeTypedef paTypedef("word", "ns::word");
    {
        // The inner scope destroys the symbol before the lookup is repeated, which must then
        // answer null.
        const DuTypedefSymbol symbol(&paTypedef);
        EXPECT_EQ(symbol.GetName(), "word");
        EXPECT_EQ(symbol.GetQualifiedName(), "ns::word");
        EXPECT_EQ(symbol.GetModuleName(), "m1");
        EXPECT_EQ(symbol.GetPaSymbol(), &paTypedef);
        EXPECT_EQ(DuSymbol::FromPaSymbol(&paTypedef), &symbol);
        // Starting from a non-default location shows that the failing call resets it instead of
        // leaving 3 and 7 behind.
        DcLocation location(3, 7);
        EXPECT_FALSE(symbol.GetLocation(location));
        EXPECT_EQ(location, DcLocation());
    }
    // A destroyed symbol is never answered.
    EXPECT_EQ(DuSymbol::FromPaSymbol(&paTypedef), nullptr);
    // A tag without an object-format symbol has no module to ask for, and its qualified name is
    // the plain one.
    const DuEnumTagSymbol tag(nullptr, "color");
    EXPECT_EQ(tag.GetModuleName(), "<no module>");
    EXPECT_EQ(tag.GetQualifiedName(), "color");
    DuSetReaderFactory(old);
    FreeDebugInfo();
}

TEST(DuSymbolTable, FindsByNameAndQualifiedName) {
    const FakeTypedef a("word", "ns::word"), b("word", "word"), c("byte", "byte");
    DuSymbolTable table;
    table.Reserve(5);
    table.Add(std::make_unique<DuTypedefSymbol>(&a));
    table.Add(std::make_unique<DuStructUnionTagSymbol>(nullptr, "zeta"));
    table.Add(std::make_unique<DuTypedefSymbol>(&b));
    table.Add(std::make_unique<DuEnumTagSymbol>(nullptr, "word"));
    table.Add(std::make_unique<DuTypedefSymbol>(&c));
    table.Sort();
    // The null entry must vanish: a search replaces the vector's contents, while All appends to
    // them.
    std::vector<const DuSymbol*> found{nullptr};
    // Both typedefs and the enum tag are called "word", which gives 3. Filter 2 drops the tag and
    // leaves 2, and the qualified name fits just the first typedef.
    EXPECT_EQ(table.FindByName("word", DuSymbolFilterForKind(0), found), 3);
    EXPECT_EQ(table.FindByName("word", DuSymbolFilterForKind(2), found), 2);
    EXPECT_EQ(table.FindByName("ns::word", DuSymbolFilterForKind(0), found), 1);
    EXPECT_EQ(found[0]->GetQualifiedName(), "ns::word");
    // A mere prefix of a name does not match, and the empty result also clears what the previous
    // search left.
    EXPECT_EQ(table.FindByName("wor", DuSymbolFilterForKind(0), found), 0);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(table.FindByName("word", DuSymbolFilterForKind(4), found), 0);
    // All: insertion order, appended.
    std::vector<const DuSymbol*> all;
    EXPECT_EQ(table.All(DuSymbolFilterForKind(1), all), 5);
    EXPECT_EQ(Names(all), std::vector<std::string>({"word", "zeta", "word", "word", "byte"}));
    // The result is the vector's new size, not the number added: five entries from before plus the
    // one enum tag make 6.
    EXPECT_EQ(table.All(DuSymbolFilterForKind(3), all), 6);
}

}  // namespace
