/*
 * Creates symbols through TvSymbolSet and checks how they are found, reused and described. Each
 * test starts from a new Symbols fixture, in which the set and the table hang on one
 * TvNamesAndTypes object. Names are interned there, so asking for the same text again finds the
 * same symbol. Questions that these symbols do not support report a text and throw TvAbandoned.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "debugger/kernel/tavro/TvModuleTable.h"
#include "debugger/kernel/tavro/TvNamesAndTypes.h"
#include "debugger/kernel/tavro/TvSymbolSet.h"
#include "debugger/kernel/tavro/TvTypeCache.h"
#include "debugger/kernel/tavro/test/TavroTestSupport.h"
#include "debugger/kernel/typemodel/DuScopeMembers.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

struct Symbols {
    // Must stay the first member: table takes its address and set is obtained from it, and members
    // are initialized in declaration order.
    TvNamesAndTypes names{nullptr};
    TvModuleTable table{&names};
    TvSymbolSet& set = names.SymbolSet();
    const scoped_name_rec* Name(const char* text) { return intern_name(names.Universe(), text, nullptr); }
    const PaType* Int() { return names.PredefinedType(6); }
};

TEST(TvSymbolSet, CreateFindAndReuse) {
    Symbols s;
    DuScopeMembers* scope = s.set.AddScope(s.Name("f"), DiSourceRange(), nullptr);
    PaVariableSymbol* a = s.set.CreateAutoVariable(&s.table, s.Name("a"), s.Int(), {}, {}, scope, 1, {true}, {});
    // The second call leaves out the parameter flag, yet gives back the existing symbol unchanged:
    // it is still a parameter and the scope still counts one.
    EXPECT_EQ(s.set.CreateAutoVariable(&s.table, s.Name("a"), s.Int(), {}, {}, scope, 1, {}, {}), a);
    EXPECT_TRUE(a->IsParameter());
    EXPECT_EQ(scope->ParameterCount(), 1u);
    EXPECT_EQ(s.set.Find(s.Name("a"), scope, 1), a);
    // The scope is part of the search, so a local is not found when no scope is given.
    EXPECT_EQ(s.set.Find(s.Name("a"), nullptr, 1), nullptr);

    PaVariableSymbol* g = s.set.CreateGlobalVariable(&s.table, s.Name("g"), s.Int(), {}, {}, 3, true, 0, {}, {});
    EXPECT_EQ(s.set.FindAny(s.Name("g"), nullptr, 7), g);  // external: found whatever the number
    // Being external is not enough: g was created outside any scope, so asking within f finds
    // nothing.
    EXPECT_EQ(s.set.FindExternal(s.Name("g"), scope), nullptr);

    const PaType* intType = s.Int();
    const PaType* charType = s.names.PredefinedType(54);
    PaTypedefSymbol* t1 = s.set.CreateTypedef(&s.table, s.Name("T"), intType, {}, {}, nullptr, 1, 0);
    EXPECT_TRUE(t1->IsExternal());
    EXPECT_EQ(s.set.CreateTypedef(&s.table, s.Name("T"), intType, {}, {}, nullptr, 1, 0), t1);
    // Same name, scope and number as t1 but another type, so t1 cannot be reused. The new symbol
    // is not external, as T already stands for int there.
    PaTypedefSymbol* t2 = s.set.CreateTypedef(&s.table, s.Name("T"), charType, {}, {}, nullptr, 1, 0);
    EXPECT_NE(t2, t1);
    EXPECT_FALSE(t2->IsExternal());
    EXPECT_EQ(TvSymbolSet::ModuleNumber(*g), 3u);
    // Four distinct symbols were created, a, g, t1 and t2, but Symbols holds three, so its size is
    // not the number of creations.
    EXPECT_EQ(s.set.Symbols().size(), 3u);
}

TEST(TvSymbolSet, SymbolQuestions) {
    Symbols s;
    DuScopeMembers* scope = s.set.AddScope(s.Name("f"), DiSourceRange(), nullptr);
    PaVariableSymbol* unnamed = s.set.CreateAutoVariable(&s.table, nullptr, s.Int(), {}, {}, scope, 1, {}, {});
    char expected[64];
    // The text shows the address of the PaSymbol part, which may differ from that of the derived
    // object, so the pointer is converted to that base before it becomes void.
    std::snprintf(expected, sizeof expected, "<Unnamed %p>", static_cast<const void*>(static_cast<const PaSymbol*>(unnamed)));
    EXPECT_EQ(unnamed->QualifiedName(), expected);
    EXPECT_TRUE(unnamed->IsUnnamed());
    EXPECT_TRUE(unnamed->IsLocal());
    EXPECT_FALSE(unnamed->IsGlobal());

    PaVariableSymbol* staticLocal =
        s.set.CreateStaticLocal(&s.table, s.Name("sl"), s.Int(), {}, {}, scope, 1, true, {}, {});
    // The two questions differ: a static local has static storage but does not answer to IsStatic.
    EXPECT_FALSE(staticLocal->IsStatic());
    EXPECT_TRUE(staticLocal->HasStaticStorage());

    PaFunctionSymbol* f = s.set.CreateFunction(&s.table, s.Name("f"), s.Int(), {}, 1, false, 0, {}, {});
    EXPECT_TRUE(f->IsStatic());
    PaFunctionSymbol* h = s.set.CreateFunction(&s.table, s.Name("h"), s.Int(), {}, 1, true, 0, {}, {});
    std::ostringstream declared;
    h->Declare(declared);
    // No parentheses follow, because the symbol was given plain int as its type and not a function
    // type.
    EXPECT_EQ(declared.str(), "int h");
    EXPECT_TRUE(h->FunctionExpanded()->HasNoSignature());

    PaVariableSymbol* v = s.set.CreateGlobalVariable(&s.table, s.Name("v"), s.Int(), {}, {}, 1, true, 0, {}, {});
    v->SetAttribute(0);
    v->SetAttribute(2);
    EXPECT_TRUE(v->HasAttribute(2));
    EXPECT_FALSE(v->HasAttribute(1));
    EXPECT_FALSE(v->HasAttribute(40));
    std::ostringstream withAttributes;
    v->Declare(withAttributes);
    // The table has no names for attributes 0 and 2, so each of the two prints as "__unknown__".
    EXPECT_EQ(withAttributes.str(), "__unknown__ __unknown__ int v");

    PaVariableSymbol* self =
        s.set.CreateAutoVariable(&s.table, s.Name("this"), s.Int(), {}, {}, scope, 2, {true, false, false}, {});
    // The name "this" alone does not decide it. Both variables are parameters with that name, and
    // only the one whose third flag is set is the real this parameter.
    EXPECT_FALSE(self->VariableExpanded()->IsThisParameter());
    PaVariableSymbol* artificial =
        s.set.CreateAutoVariable(&s.table, s.Name("this"), s.Int(), {}, {}, scope, 3, {true, false, true}, {});
    EXPECT_TRUE(artificial->VariableExpanded()->IsThisParameter());

    InternalErrors errors;
    EXPECT_THROW(v->Size(), TvAbandoned);
    EXPECT_EQ(errors.Last(), "Not supported - PaVariableSymbolTv::Size() const");
    EXPECT_THROW(f->IsInline(), TvAbandoned);
    EXPECT_EQ(errors.Last(), "Not supported - PaFunctionSymbolTv::IsInline() const");
    EXPECT_THROW(f->AssociatedPragmas(), TvAbandoned);
    EXPECT_EQ(errors.Last(), "Must check if has associated pragmas before calling here");
}

}  // namespace
