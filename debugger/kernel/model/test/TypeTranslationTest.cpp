#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "debugger/kernel/internalerror/DuInternalError.h"
#include "debugger/kernel/model/DuTypeTranslation.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

// A target whose short and int are both 16 bits; the proxies are the processor's own value
// types here, one per basic-type code.
std::map<std::int32_t, SsIntegralType>& Types() {
    // Static, so the entry addresses stay the same throughout the run. Codes 4 and 6 describe
    // equal types but are separate entries.
    static std::map<std::int32_t, SsIntegralType> types = {
        {2, SsIntegralType(8, true)},   {3, SsIntegralType(8, false)},  {4, SsIntegralType(16, true)},
        {5, SsIntegralType(16, false)}, {6, SsIntegralType(16, true)},  {7, SsIntegralType(16, false)},
        {8, SsIntegralType(32, true)},  {9, SsIntegralType(32, false)}, {10, SsIntegralType(64, true)},
        {11, SsIntegralType(64, false)}};
    return types;
}

// The target type is only an entry's address in disguise: Proxy casts it back, and nothing here
// reads it as a DbTargetType. An unknown code throws from at().
DbTargetType* BasicType(std::int32_t code) { return reinterpret_cast<DbTargetType*>(&Types().at(code)); }
const SsAbstractType* Proxy(DbTargetType* type) { return reinterpret_cast<const SsAbstractType*>(type); }
const SsAbstractType* ValueTypeOf(const PaType&) { return &Types().at(8); }

struct DuTranslation : ::testing::Test {
    void SetUp() override {
        target.processor.GetBasicType = &BasicType;
        target.kernel.ProxyType = &Proxy;
        target.kernel.SymbolValueType = &ValueTypeOf;
    }
    FakeTarget target;
    DuTypeTranslation translation;
};

TEST_F(DuTranslation, TypeOfSizeTakesTheFirstBasicTypeOfThatSize) {
    EXPECT_EQ(translation.SsTypeOfSize(2, true), &Types().at(4));   // short before int
    EXPECT_EQ(translation.SsTypeOfSize(2, false), &Types().at(5));
    EXPECT_EQ(translation.SsTypeOfSize(1, true), &Types().at(2));
    EXPECT_EQ(translation.SsTypeOfSize(8, false), &Types().at(11));
    // Size 3 matches no entry, and the fallback is the signed int of code 6 even though an
    // unsigned type was asked for.
    EXPECT_EQ(translation.SsTypeOfSize(3, false), &Types().at(6));  // none: int
    // Cut to 32 bits this size would be 2 and give code 4, so the expected fallback shows that the
    // whole size is compared.
    EXPECT_EQ(translation.SsTypeOfSize(0x100000002ull, true), &Types().at(6));
}

TEST_F(DuTranslation, OnlyScalarTypesHaveValueTypes) {
    const PaIntegerType integer(nullptr);
    EXPECT_EQ(translation.SsType(integer), &Types().at(8));
    const PaStructType structure(nullptr);
    const GeInternalErrorHandler previous = GeSetInternalErrorHandler([](const char*) {});
    try {
        translation.SsType(structure);
        // Reached only if no exception was thrown.
        FAIL();
    } catch (const DuInternalErrorException& error) {
        EXPECT_STREQ(error.what(), "Attempted to get SsType from non-scalar PaType.");
    }
    GeSetInternalErrorHandler(previous);
}

TEST_F(DuTranslation, UnboundSlotsAbandonTheOperation) {
    const GeInternalErrorHandler previous = GeSetInternalErrorHandler([](const char*) {});
    const PaIntegerType integer(nullptr);
    struct Case {
        const char* unbound;
        std::function<void()> unbind;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"GetBasicType", [&] { target.processor.GetBasicType = nullptr; },
         [&] { translation.SsTypeOfSize(2, true); }},
        {"ProxyType", [&] { target.kernel.ProxyType = nullptr; }, [&] { translation.SsTypeOfSize(4, false); }},
        {"SymbolValueType", [&] { target.kernel.SymbolValueType = nullptr; }, [&] { translation.SsType(integer); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unbound);
        // Binds all slots again, so each case runs with just its own slot unbound.
        SetUp();
        c.unbind();
        EXPECT_THROW(c.call(), DuInternalErrorException);
    }
    GeSetInternalErrorHandler(previous);
}

}  // namespace
