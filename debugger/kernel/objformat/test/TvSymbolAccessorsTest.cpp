/*
 * Checks that a symbol accessor object gives back what it was constructed with, that its scoped
 * names come from the supplied lookup with a fixed fallback text, and that an unsupported query is
 * reported through the internal error handler before it throws.
 */
#include "debugger/kernel/objformat/TvSymbolAccessors.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/objformat/TvVariableInfoOld.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "debugger/kernel/typemodel/test/FakeSymbols.h"

using namespace dbginfo;

namespace {

// Index 4 exists under both kinds with different texts, so a query that passes the wrong kind is
// noticed. The returned pointer refers into the map and is valid only while this object and the
// entry exist.
struct Names : TvScopedNames {
    std::map<std::pair<int, std::uint32_t>, std::string> entries{{{2, 4}, "outer"}, {{3, 4}, "block"}};
    const std::string* ScopedName(int kind, std::uint32_t index) const override {
        auto it = entries.find({kind, index});
        return it == entries.end() ? nullptr : &it->second;
    }
};

TEST(TvSymbolAccessors, AnswersFromTheCreationValues) {
    Names names;
    FakeTypedefSymbol type("t");
    for (std::uint8_t storageClass : {1, 3}) {
        // The flag byte carries the public flag of the storage class in bit 0.
        TvSymbolAccessors symbol(&type, DiSourceRange(), DiSourceRange(),
                                 TvVariableInfoOld::IsPublicClass(storageClass) ? 1 : 0, &names);
        EXPECT_EQ(symbol.IsPublicSymbol(), storageClass == 1);
        EXPECT_EQ(symbol.IsNonPublicSymbol(), storageClass == 3);
        EXPECT_EQ(symbol.TypeSymbolOf(), &type);
    }
    TvSymbolAccessors symbol(nullptr, DiSourceRange(), DiSourceRange(), 0, &names);
    EXPECT_EQ(symbol.NameOfKind2(4), "outer");
    EXPECT_EQ(symbol.NameOfKind3(4), "block");
    EXPECT_EQ(symbol.NameOfKind2(5), "__unknown__");
    // A null lookup gives the same fallback text as a missing entry.
    EXPECT_EQ(TvSymbolAccessors(nullptr, {}, {}, 0, nullptr).NameOfKind3(4), "__unknown__");
    symbol.SetScopeValue(77);
    EXPECT_EQ(symbol.ScopeValue(), 77u);
}

TEST(TvSymbolAccessors, UnsupportedQueriesReportAndGoNoFurther) {
    // Being static, the vector can be used by the lambda without a capture; it is cleared because
    // its contents would survive a repeated run in the same process.
    static std::vector<std::string> texts;
    texts.clear();
    GeInternalErrorHandler previous = GeSetInternalErrorHandler([](const char* t) { texts.push_back(t); });
    EXPECT_THROW(PaSymbolNotSupported("PaSymbolTv::Initializer()"), PaNotSupported);
    // EXPECT_THROW catches a wrong exception too and does not leave the test, so the previous
    // handler is restored even on failure.
    GeSetInternalErrorHandler(previous);
    EXPECT_EQ(texts, std::vector<std::string>{"Not supported - PaSymbolTv::Initializer()"});
}

}  // namespace
