/*
 * Builds DWARF symbols by hand and checks how the symbol table merges, scopes, names and prints
 * them. The fixture supplies a type table with a ready "int" and short helpers for adding
 * functions and variables under chosen keys. Tests about merging add their symbols first and then
 * call Finish, which settles which symbol each key stands for. Others read names, declarations and
 * attributes straight from the symbols added.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/dwarf/DwarfTypeTable.h"
#include "debugger/kernel/dwarf/PaSymbolDw.h"
#include "debugger/kernel/dwarf/PaSymbolDwarf.h"
#include "debugger/kernel/dwarf/test/DwarfTestSupport.h"
#include "debugger/kernel/internalerror/DuInternalError.h"

using namespace dbginfo;

namespace {

using PaTypeDwarf::TypeRef;

// Types and symbols have separate tables, so the "int" type at key 0x10 does not clash with the
// symbols that tests add under 0x10.
class PaSymbolDwarfTest : public ::testing::Test {
protected:
    PaSymbolDwarfTest() : types(&translation, TestMemory()) { intRef = types.BaseType(0x10, "int", 5, 4); }

    PaFunctionSymbol* Function(std::uint32_t key, const std::string& name, int module, bool external, bool definition,
                               const PaSymbolDwarf::Scope::Impl* scope = nullptr) {
        return symbols.AddFunction(key, name, scope, module, intRef, {}, 0, external, false, false, definition, false,
                                   0);
    }
    PaVariableSymbol* Variable(std::uint32_t key, const std::string& name, const PaSymbolDwarf::Scope::Impl* scope,
                               bool parameter = false, bool artificial = false, bool definition = true) {
        return symbols.AddVariable(key, name, scope, 0, intRef, {}, 0, false, artificial, definition, parameter, false);
    }
    // Keeps the table's own order, because the tests check the order as well as the set of keys.
    std::vector<std::uint32_t> FinalKeys() const {
        std::vector<std::uint32_t> keys;
        for (const auto& entry : symbols.Symbols()) keys.push_back(entry.first);
        return keys;
    }

    // Must precede types, whose constructor takes its address; members are built in declaration
    // order.
    TestTranslation translation;
    DwarfTypeTable types;
    PaSymbolDwarf symbols;
    TypeRef intRef;
};

TEST_F(PaSymbolDwarfTest, MergesDeclarationsWithTheirDefinition) {
    Function(0x10, "f", 0, true, false);
    Function(0x20, "f", 1, true, false);
    const PaSymbol* definition = Function(0x30, "f", 2, true, true)->Expanded();
    Function(0x40, "s", 0, false, true);
    Function(0x50, "s", 1, false, true);
    Function(0x60, "twice", 0, true, true);
    Function(0x70, "twice", 1, true, true);
    symbols.Finish();
    // Both declarations now resolve to the definition, although it was added last and in another
    // module.
    for (std::uint32_t key : {0x10u, 0x20u, 0x30u}) EXPECT_EQ(*symbols.FindSymbol(key), definition);
    // Keys 0x10 and 0x20 are gone from the listing. The two static "s" functions stay apart, as do
    // the two external definitions of "twice"; the externals come before the statics.
    EXPECT_EQ(FinalKeys(), (std::vector<std::uint32_t>{0x30, 0x60, 0x70, 0x40, 0x50}));
}

TEST_F(PaSymbolDwarfTest, DeclarationProxyRepresentsItsDeclaration) {
    // The declaration must be fetched now, since after Finish the key 0x10 leads to the proxy.
    PaSymbol* declaration =
        Function(0x10, "g", 0, true, false)->Expanded() == nullptr ? nullptr : *symbols.FindSymbol(0x10);
    // The proxy gets no name of its own; it takes "g" from the declaration whose cell it is given.
    symbols.AddFunctionProxy(0x20, symbols.SymbolCell(0x10), true);
    PaSymbol* proxy = *symbols.FindSymbol(0x20);
    symbols.Finish();
    EXPECT_EQ(*symbols.FindSymbol(0x10), proxy);
    EXPECT_EQ(proxy->Name(), "g");
    EXPECT_TRUE(proxy->IsDefinition());
    EXPECT_FALSE(declaration->IsDefinition());
    EXPECT_EQ(FinalKeys(), (std::vector<std::uint32_t>{0x20}));
}

TEST_F(PaSymbolDwarfTest, BlocksPrintAndCarryTheirMembers) {
    Function(0x10, "f", 0, true, true);
    auto* outer = symbols.AddFunctionScope(0x10, {});
    Variable(0x11, "b", outer);
    Variable(0x12, "a", outer, true);
    auto* first = symbols.AddBlockScope({}, outer);
    auto* second = symbols.AddBlockScope({}, first);
    Variable(0x13, "i", second);
    // Each number is a block's position among its siblings: the first block in the first block of
    // f is {1}{1}, and the next one beside it is {1}{2}.
    EXPECT_EQ(PaSymbolDwarf::Scope(second).ToString(), "f{1}{1}");
    auto* sibling = symbols.AddBlockScope({}, first);
    EXPECT_EQ(PaSymbolDwarf::Scope(sibling).ToString(), "f{1}{2}");
    symbols.Finish();
    EXPECT_EQ(PaSymbolDwarf::Scope(sibling).ToString(), "f{1}{2}");
    const DuScopeMembers* record = outer->Key();
    // Parameters and locals are listed apart, so "a" leads the parameters though "b" was added
    // before it.
    ASSERT_EQ(record->ParameterCount(), 1u);
    EXPECT_EQ((*record->ParametersBegin())->Name(), "a");
    EXPECT_EQ((*record->LocalsBegin())->Name(), "b");
    EXPECT_EQ(record->Function(), (*symbols.FindSymbol(0x10))->AsFunctionSymbol());
    const PaSymbol* local = *symbols.FindSymbol(0x13);
    EXPECT_EQ(local->Expanded()->EnclosingBlock(), second->Key());
    EXPECT_TRUE(local->Expanded()->IsLocal());
    // Enclosing blocks leave no trace in the qualified name of a local.
    EXPECT_EQ(local->QualifiedName(), "i");
}

TEST_F(PaSymbolDwarfTest, NamesAndScopes) {
    auto* a1 = symbols.AddNamespaceScope("N", nullptr);
    auto* a2 = symbols.AddNamespaceScope("N", nullptr);
    // A namespace reopened under the same name and parent is the same scope and shares one key.
    EXPECT_TRUE(PaSymbolDwarf::Scope(a1) == PaSymbolDwarf::Scope(a2));
    EXPECT_EQ(a1->Key(), a2->Key());

    std::vector<PaTypeDwarf::Field>* fields = nullptr;
    const TypeRef klass = types.StructOrUnion(0x30, 1, "C", a1, 4, &fields);
    auto* classScope = symbols.AddClassScope(klass, a1);
    // The method's const comes from here: its "this" pointer points to a const C, and the
    // qualified name shows that as a trailing "const".
    const TypeRef constClass = types.Modifier(0x31, 0x26, klass, 0);
    const TypeRef thisPointer = types.Modifier(0x32, 0x0f, constClass, 0);
    PaFunctionSymbol* method = Function(0x40, "f", 0, true, true, classScope);
    symbols.SetFunctionType(method, types.Function(0, intRef, {intRef}, false, true, thisPointer));
    EXPECT_EQ(method->QualifiedName(), "N::C::f(int) const");

    PaVariableSymbol* unnamed = Variable(0x50, "", nullptr);
    char expected[40];
    // The cast to void pointer gives the start of the whole object, which can differ from the
    // address of a base part, and the name is built from that address.
    std::snprintf(expected, sizeof expected, "<Unnamed %p>", dynamic_cast<const void*>(unnamed));
    EXPECT_EQ(unnamed->Name(), expected);
    EXPECT_TRUE(unnamed->IsUnnamed());

    // The two functions differ in a single flag, so the "__sti__" name alone does not make a
    // static initializer.
    auto* sti = symbols.AddFunction(0x60, "__sti__init", nullptr, 0, intRef, {}, 0, false, false, true, true, false, 0);
    auto* plain =
        symbols.AddFunction(0x61, "__sti__init", nullptr, 0, intRef, {}, 0, false, false, false, true, false, 0);
    EXPECT_TRUE(sti->IsStaticInitializer());
    EXPECT_FALSE(plain->IsStaticInitializer());
    // Likewise a parameter called "this" counts only when it is also marked artificial.
    EXPECT_TRUE(Variable(0x62, "this", nullptr, true, true)->VariableExpanded()->IsThisParameter());
    EXPECT_FALSE(Variable(0x63, "this", nullptr, true, false)->VariableExpanded()->IsThisParameter());
}

TEST_F(PaSymbolDwarfTest, DeclarationsAttributesAndRefusals) {
    PaVariableSymbol* x = symbols.AddVariable(0x10, "x", nullptr, 0, intRef, {}, 0, true, false, false, false, true);
    std::ostringstream text;
    x->Declare(text);
    EXPECT_EQ(text.str(), "extern int x;");

    // Symbol and type need each other: the symbol takes a reference to type 0x20 before that type
    // is defined, and the Typedef call then defines it with the symbol's cell.
    PaSymbolDwarf::Cell* cell = symbols.AddTypedef(0x20, "T", nullptr, 0, types.Lookup(0x20), {}, 0);
    types.Typedef(0x20, "T", nullptr, intRef, cell);
    std::ostringstream typedefText;
    (*cell)->Declare(typedefText);
    EXPECT_EQ(typedefText.str(), "typedef int T;");

    EXPECT_FALSE(x->HasAttribute(5));
    x->SetAttribute(5);
    EXPECT_TRUE(x->HasAttribute(5));
    // Setting attribute 5 must leave its neighbour 4 untouched.
    EXPECT_FALSE(x->HasAttribute(4));
    x->ClearAttribute(5);
    EXPECT_FALSE(x->HasAttribute(5));
    // Inside the kernel, whose handler abandons the operation with its own exception.
    const GeInternalErrorHandler previous = GeSetInternalErrorHandler(&DuKernelInternalErrorHandler);
    try {
        // A variable symbol does not support Size(), so the call goes to the handler installed
        // above, which throws.
        x->Size();
        ADD_FAILURE() << "no internal error";
    } catch (const DuInternalErrorException& error) {
        EXPECT_STREQ(error.what(), "Not supported - PaVariableSymbolIH::Size() const");
    }
    // Puts the earlier handler back so that later tests do not run with the throwing one.
    GeSetInternalErrorHandler(previous);
}

}  // namespace
