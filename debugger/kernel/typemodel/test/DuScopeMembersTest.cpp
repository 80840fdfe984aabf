/*
 * Checks how a scope sorts the symbols, types and child functions added to it, and how symbols and
 * statement entries answer basic questions. The scope tests add fakes from the stack by address
 * and then walk the iterator pairs, comparing names or pointers. Each test builds its own objects,
 * so no state passes between them and their order does not matter.
 */
#include "debugger/kernel/typemodel/DuScopeMembers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugger/kernel/typemodel/OgStatementInfoEntry.h"
#include "debugger/kernel/typemodel/PaType.h"
#include "debugger/kernel/typemodel/test/FakeSymbols.h"
#include "debugger/kernel/typemodel/test/FakeTypeImpl.h"

using namespace dbginfo;

namespace {

// Turns an iterator range into names, so one comparison covers both the content and the order of a
// list.
std::vector<std::string> Names(DuScopeMembers::SymbolIterator begin, DuScopeMembers::SymbolIterator end) {
    std::vector<std::string> names;
    for (auto it = begin; it != end; ++it) names.push_back((*it)->Name());
    return names;
}

using Strings = std::vector<std::string>;

// Parameters and locals are added interleaved as a, p1, b, p2 and then t. The scope must split
// them into p1, p2 and a, b, t, with each group keeping its order of addition.
TEST(DuScopeMembers, ParametersGoInFrontInTheirOwnOrder) {
    FakeDataSymbol a("a", false), p1("p1", true), b("b", false), p2("p2", true);
    FakeTypedefSymbol t("t");
    DuScopeMembers scope;
    for (const PaSymbol* s : {static_cast<const PaSymbol*>(&a), static_cast<const PaSymbol*>(&p1),
                              static_cast<const PaSymbol*>(&b), static_cast<const PaSymbol*>(&p2)})
        scope.AddVariable(s);
    // A symbol without a data view is never a parameter.
    scope.AddVariable(&t);

    EXPECT_EQ(scope.ParameterCount(), 2u);
    EXPECT_EQ(Names(scope.ParametersBegin(), scope.ParametersEnd()), (Strings{"p1", "p2"}));
    EXPECT_EQ(Names(scope.LocalsBegin(), scope.LocalsEnd()), (Strings{"a", "b", "t"}));
}

TEST(DuScopeMembers, AbsentListsAreEmpty) {
    DuScopeMembers scope;
    EXPECT_TRUE(scope.ParametersBegin() == scope.ParametersEnd());
    EXPECT_TRUE(scope.LocalsBegin() == scope.LocalsEnd());
    EXPECT_TRUE(scope.TypedefsBegin() == scope.TypedefsEnd());
    EXPECT_TRUE(scope.ChildrenBegin() == scope.ChildrenEnd());
    EXPECT_TRUE(scope.TypesBegin() == scope.TypesEnd());

    // A single local must not show up in the parameter range, even though both kinds enter through
    // AddVariable.
    FakeDataSymbol local("x", false);
    scope.AddVariable(&local);
    EXPECT_TRUE(scope.ParametersBegin() == scope.ParametersEnd());
    EXPECT_EQ(Names(scope.LocalsBegin(), scope.LocalsEnd()), Strings{"x"});
}

TEST(DuScopeMembers, TypedefsChildrenTypesAndOwners) {
    FakeTypedefSymbol t1("t1"), t2("t2");
    FakeFunctionSymbol f("f");
    FakeTypeImpl impl;
    PaStructType s(&impl);

    // The two constructor forms differ in their owner: body is given a function and has no parent,
    // while inner is given an index and a parent and has no function.
    DuScopeMembers body(DiSourceRange(), &f);
    DuScopeMembers inner(DiSourceRange(), 1, &body);
    body.AddTypedef(&t1);
    body.AddTypedef(&t2);
    body.AddChild(&f);
    body.AddType(&s);
    EXPECT_EQ(Names(body.TypedefsBegin(), body.TypedefsEnd()), (Strings{"t1", "t2"}));
    EXPECT_EQ(Names(body.ChildrenBegin(), body.ChildrenEnd()), Strings{"f"});
    ASSERT_EQ(body.TypesEnd() - body.TypesBegin(), 1);
    EXPECT_EQ(*body.TypesBegin(), &s);

    EXPECT_EQ(body.Function(), &f);
    EXPECT_EQ(body.Parent(), nullptr);
    EXPECT_EQ(inner.Function(), nullptr);
    EXPECT_EQ(inner.Parent(), &body);
    EXPECT_EQ(inner.Index(), 1u);
}

TEST(OgStatementInfoEntry, ConstructionClearsTheFurtherWords) {
    OgStatementInfoEntry plain(DiSourceRange(), 0x1234);
    EXPECT_EQ(plain.kind, 0u);
    EXPECT_EQ(plain.address, 0x1234u);
    // With three arguments the middle one is the kind; with two, as above, the kind is 0 and the
    // second argument is the address.
    OgStatementInfoEntry kinded(DiSourceRange(), 5, 0x10);
    EXPECT_EQ(kinded.kind, 5u);
    for (std::uint32_t word : kinded.extra) EXPECT_EQ(word, 0u);
}

TEST(PaSymbol, CastsAndTheFunctionView) {
    FakeDataSymbol v("v", false);
    FakeFunctionSymbol f("f");
    FakeTypedefSymbol t("t");
    EXPECT_EQ(PaSymbolAsFunction(&v), nullptr);
    EXPECT_EQ(PaSymbolAsFunction(&f), &f);
    EXPECT_EQ(v.AsDataSymbol(), &v);
    // Being a data symbol is not enough for the variable view: the fake derives from PaDataSymbol,
    // and the cast answers null.
    EXPECT_EQ(v.AsVariableSymbol(), nullptr);
    EXPECT_EQ(f.AsDataSymbol(), nullptr);
    EXPECT_EQ(t.AsTypedefSymbol(), &t);
    EXPECT_EQ(t.AsLabelSymbol(), nullptr);
}

TEST(PaSymbol, AliasedTypeStopsAtATypeGivenThroughAnotherTypedef) {
    FakeTypeImpl plainImpl, namedImpl;
    PaIntegerType plain(&plainImpl), named(&namedImpl);
    FakeTypedefSymbol inner("inner", &plain);
    // Ties the type named to the typedef inner. This makes outer an alias of a type that already
    // has a typedef of its own, while plain has none.
    namedImpl.typedefSymbol = &inner;
    FakeTypedefSymbol outer("outer", &named);

    EXPECT_EQ(inner.AliasedType(), &plain);
    // The type of outer is named, which belongs to inner, so the answer is null rather than plain.
    // A typedef without a type, as on the next line, gives null too.
    EXPECT_EQ(outer.AliasedType(), nullptr);
    EXPECT_EQ(FakeTypedefSymbol("none").AliasedType(), nullptr);
    EXPECT_EQ(named.Typedef(), &inner);
    EXPECT_TRUE(named.HasTypedef());
    EXPECT_FALSE(plain.HasTypedef());
}

}  // namespace
