/*
 * Builds types directly in a DwarfTypeTable, with no DWARF bytes involved, and checks how they
 * print, compare, report their size and merge. The fixture gives each test a fresh table holding
 * an int and a char, and the tests add further entries under numeric keys. Types are handled
 * through TypeRef, which keeps working when its entry is filled in or merged later, so the merging
 * tests take their references first, call MergeDuplicates, and then compare what the references
 * reach.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "debugger/kernel/dwarf/DwarfTypeTable.h"
#include "debugger/kernel/dwarf/test/DwarfTestSupport.h"
#include "debugger/kernel/internalerror/DuInternalError.h"

using namespace dbginfo;

namespace {

using PaTypeDwarf::TypeRef;

// Prints through the implementation object, which also works for a reference without an entry: the
// Lookup(0x999) case yields "<Nonexistent type>".
std::string Text(const TypeRef& ref, PaTypeDwarf::PrintOptions options = {}) { return ref.Impl()->Text(options); }

// Prints through the public type interface, where numeric flags take the place of PrintOptions.
std::string Text(const PaType* type, std::uint32_t flags = 0) {
    std::ostringstream out;
    type->Print(out, flags);
    return out.str();
}

class DwarfTypeTableTest : public ::testing::Test {
protected:
    DwarfTypeTableTest() : table(&translation, TestMemory()) {
        intRef = table.BaseType(0x10, "int", 5, 4);
        charRef = table.BaseType(0x11, "char", 6, 1);
    }

    // Makes an aggregate and then fills in its members through the field list that the table hands
    // back. Kind 0 prints as struct and 2 as union; 1 is used for a class. The size is whatever
    // the caller passes, not a sum over the members, and with no members the field pointer is
    // never followed.
    TypeRef Struct(std::uint32_t key, int kind, const std::string& name,
                   std::vector<std::pair<std::string, TypeRef>> members, std::uint64_t size = 4) {
        std::vector<PaTypeDwarf::Field>* fields = nullptr;
        TypeRef ref = table.StructOrUnion(key, kind, name, nullptr, size, &fields);
        for (auto& [memberName, type] : members) {
            PaTypeDwarf::Field field;
            field.name = memberName;
            field.type = type;
            fields->push_back(field);
        }
        return ref;
    }

    // Must stay ahead of the table, which receives its address: members are constructed in this
    // order and destroyed in reverse.
    TestTranslation translation;
    DwarfTypeTable table;
    TypeRef intRef;
    TypeRef charRef;
};

TEST_F(DwarfTypeTableTest, PrintsDeclarators) {
    // The second argument picks the modifier; by the expected texts below, 0x0f makes a pointer,
    // 0x26 adds const and 0x35 adds volatile.
    const TypeRef pointer = table.Modifier(0x20, 0x0f, intRef, 0);
    const TypeRef constInt = table.Modifier(0x21, 0x26, intRef, 0);
    const TypeRef array = table.Array(0x24, intRef, {3});
    // The two booleans are "takes further arguments" and "has a prototype". Without parameters,
    // false/false prints "()", false/true "(void)" and true/true "(...)".
    const TypeRef function = table.Function(0x27, intRef, {charRef}, false, true, {});
    const TypeRef klass = Struct(0x30, 1, "C", {});
    const TypeRef memory = table.MemoryType(7, intRef);
    struct Case {
        TypeRef type;
        const char* text;
    };
    // The cases pin down declarator binding: a pointer to an array or function needs parentheses,
    // as in "int (*)[3]", while an array of pointers does not. They also require that const
    // applied to an already const type, or to an array of const elements, is printed once.
    const Case cases[] = {
        {intRef, "int"},
        {pointer, "int *"},
        {table.Modifier(0x22, 0x0f, constInt, 0), "const int *"},
        {table.Modifier(0x23, 0x26, pointer, 0), "int * const"},
        {array, "int [3]"},
        {table.Modifier(0x25, 0x0f, array, 0), "int (*)[3]"},
        {table.Array(0x26, pointer, {3}), "int *[3]"},
        {table.Array(0x29, intRef, {2, 3}), "int [2][3]"},
        {function, "int (char)"},
        {table.Modifier(0x28, 0x0f, function, 0), "int (*)(char)"},
        {table.Function(0x2a, intRef, {intRef}, true, true, {}), "int (int, ...)"},
        {table.Function(0x2b, intRef, {}, false, false, {}), "int ()"},
        {table.Function(0x2c, intRef, {}, false, true, {}), "int (void)"},
        {table.Function(0x2d, intRef, {}, true, true, {}), "int (...)"},
        {table.Modifier(0x2e, 0x0f, table.Function(0x2f, pointer, {intRef}, false, true, {}), 0), "int *(*)(int)"},
        {table.PtrToMember(0x31, intRef, klass), "int C::*"},
        {memory, "int __MEM7"},
        {table.Modifier(0, 0x0f, memory, 0), "int __MEM7 *"},
        {table.Modifier(0x32, 0x26, constInt, 0), "const int"},
        {table.Modifier(0x34, 0x26, table.Array(0x35, constInt, {2}), 0), "const int [2]"},
        {table.Modifier(0x36, 0x35, table.Modifier(0x37, 0x26, pointer, 0), 0), "int * const volatile"},
        {table.BaseType(0x38, "long long unsigned int", 7, 8), "unsigned long long"},
        {table.BaseType(0x33, "complex float", 3, 8), "<Unsupported complex float>"},
        {table.Lookup(0x999), "<Nonexistent type>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.type), c.text);

    // Unlike Print, Declare places a name inside the declarator and closes it with a semicolon.
    std::ostringstream declaration;
    pointer.Type()->Declare("p", declaration, 0);
    EXPECT_EQ(declaration.str(), "int *p;");
}

TEST_F(DwarfTypeTableTest, PrintsTypedefsAndAggregates) {
    const TypeRef uchar = table.BaseType(0x12, "unsigned char", 8, 1);
    PaSymbol* noSymbol = nullptr;
    const TypeRef typedefRef = table.Typedef(0x40, "T", nullptr, uchar, &noSymbol);
    EXPECT_EQ(Text(typedefRef.Type()), "T");
    std::ostringstream expanded;
    // PrintAlternative shows what the typedef stands for, where Print gives only its name.
    typedefRef.Type()->PrintAlternative(expanded, 0);
    EXPECT_EQ(expanded.str(), "unsigned char");

    std::vector<PaTypeDwarf::Field>* fields = nullptr;
    // An empty name makes the structure anonymous. Its body is elided as {...} unless flag 1 is
    // given, and a nonzero bitSize adds the width after the member.
    const TypeRef anonymous = table.StructOrUnion(0x41, 0, "", nullptr, 8, &fields);
    fields->resize(2);
    (*fields)[0].name = "a";
    (*fields)[0].type = intRef;
    (*fields)[1].name = "b";
    (*fields)[1].type = charRef;
    (*fields)[1].bitSize = 3;
    EXPECT_EQ(Text(anonymous.Type()), "struct {...}");
    EXPECT_EQ(Text(anonymous.Type(), 1), "struct { int a; char b : 3; }");

    PaTypeDwarf::PrintOptions bodies;
    bodies.expandBodies = true;
    // With expandBodies the body follows the name of a named structure with no space between them.
    EXPECT_EQ(Text(Struct(0x42, 0, "S", {{"x", intRef}}), bodies), "struct S{ int x; }");
    EXPECT_EQ(Text(Struct(0x43, 2, "U", {{"x", intRef}})), "union U");
}

TEST_F(DwarfTypeTableTest, CellsAndReuse) {
    // A reference made before its entry is read reaches the type read later.
    const TypeRef early = table.Lookup(0x120);
    EXPECT_TRUE(early.Missing());
    table.BaseType(0x120, "int", 5, 2);
    EXPECT_EQ(Text(early), "int");
    // The size of 2 tells this int from the four-byte one of the fixture, so the early reference
    // must have reached the entry made under its own key.
    EXPECT_EQ(early.Type()->AsDataType()->Size(), 2u);

    // The const variant is made once and then reused, so its pointer can be compared, and it leads
    // back to the type it came from. A const entry with its own key is a separate object, even
    // over the same int.
    const PaDataType* first = intRef.Type()->ConstVariant();
    EXPECT_EQ(intRef.Type()->ConstVariant(), first);
    EXPECT_NE(table.Modifier(0x50, 0x26, intRef, 0).Type(), first);
    EXPECT_EQ(first->NonConstVariant(), intRef.Type());

    // Removing volatile under a typedef drops the typedef name.
    const TypeRef volatileInt = table.Modifier(0x51, 0x35, intRef, 0);
    PaSymbol* noSymbol = nullptr;
    const TypeRef named = table.Typedef(0x52, "V", nullptr, volatileInt, &noSymbol);
    EXPECT_EQ(Text(named.Type()->NonVolatileVariant()), "int");
    EXPECT_EQ(Text(named.Type()->ConstVariant()), "const V");

    // The name "void" alone does not decide: with size 0 the type is void, with size 1 it is an
    // integer type.
    EXPECT_TRUE(table.BaseType(0x53, "void", 5, 0).Type()->AsVoidType());
    EXPECT_TRUE(table.Unspecified(0x54, "void", 0).Type()->AsVoidType());
    EXPECT_TRUE(table.BaseType(0x55, "void", 5, 1).Type()->AsIntegerType());

    // BasicType takes the same numbers that CType returns: int is 6 in both directions. Numbers 0
    // and 17 have no type and give null.
    EXPECT_EQ(table.BasicType(6), intRef.Type());
    EXPECT_EQ(table.BasicType(0), nullptr);
    EXPECT_EQ(table.BasicType(17), nullptr);
    EXPECT_EQ(intRef.Type()->AsScalarType()->CType(), 6);
    EXPECT_EQ(table.BaseType(0x56, "long long unsigned int", 7, 8).Type()->AsScalarType()->CType(), 11);
}

TEST_F(DwarfTypeTableTest, UnnamedTypesCountInDecimal) {
    // The reader's names of anonymous types show where the origins of types are printed.
    PaTypeDwarf::PrintOptions origins;
    origins.showOrigins = true;
    std::string names[100];
    // Each unnamed type takes the next number, starting from 1 in the fresh table, so names[i]
    // carries i + 1. The checks sit on both sides of 9 to 10 and 99 to 100, where the number gains
    // a digit.
    for (int i = 0; i < 100; ++i) names[i] = table.Enum(0x1000 + i, "", nullptr, 4, {}).Impl()->Text(origins);
    EXPECT_EQ(names[8], "enum <Unnamed 9>");
    EXPECT_EQ(names[9], "enum <Unnamed 10>");
    EXPECT_EQ(names[98], "enum <Unnamed 99>");
    EXPECT_EQ(names[99], "enum <Unnamed 100>");
}

TEST_F(DwarfTypeTableTest, ComparesAndSizes) {
    // A second int entry equals the first by content, yet the rule is not uniform: unspecified
    // types equal only themselves, and two function types differ here although their parameter
    // types, intRef and otherInt, compare equal.
    const TypeRef otherInt = table.BaseType(0x60, "int", 5, 4);
    EXPECT_TRUE(intRef.Type()->Equals(*otherInt.Type()));
    EXPECT_FALSE(intRef.Type()->ConstVariant()->Equals(*intRef.Type()->VolatileVariant()));
    const TypeRef a = table.Unspecified(0x61, "decltype(nullptr)", 4);
    const TypeRef b = table.Unspecified(0x62, "decltype(nullptr)", 4);
    EXPECT_FALSE(a.Type()->Equals(*b.Type()));
    EXPECT_TRUE(a.Type()->Equals(*a.Type()));
    EXPECT_FALSE(table.Function(0x63, intRef, {intRef}, false, true, {})
                     .Type()
                     ->Equals(*table.Function(0x64, intRef, {otherInt}, false, true, {}).Type()));

    const TypeRef shortRef = table.BaseType(0x65, "short", 5, 2);
    const TypeRef function = table.Function(0x66, intRef, {}, false, true, {});
    // An array's size is element size times count, here 2 * 3 = 6. Elements that are functions, or
    // a count of 0, give 0 and no error.
    EXPECT_EQ(table.Array(0x67, shortRef, {3}).Type()->AsDataType()->Size(), 6u);
    EXPECT_EQ(table.Array(0x68, function, {3}).Type()->AsDataType()->Size(), 0u);
    EXPECT_EQ(table.Array(0x69, intRef, {0}).Type()->AsDataType()->Size(), 0u);
    EXPECT_EQ(table.Modifier(0x6a, 0x0f, intRef, 0).Type()->AsDataType()->Size(), 4u);
    EXPECT_EQ(table.Modifier(0x6b, 0x0f, function, 0).Type()->AsDataType()->Size(), 4u);
    // The function pointed to lies in memory 1, which TestMemory sets as the default for code.
    EXPECT_EQ(table.Modifier(0x6b, 0x0f, function, 0).Type()->AsPointerType()->Ref()->MemoryAttribute(), 1u);

    EXPECT_FALSE(table.BaseType(0x6c, "unsigned char", 8, 1).Type()->AsIntegerType()->IsSigned());
    EXPECT_FALSE(table.BaseType(0x6d, "_Bool", 2, 1).Type()->AsIntegerType()->IsSigned());

    const TypeRef onion = Struct(0x6e, 2, "U", {});
    try {
        onion.Type()->AsStructureType()->DeclaredWithClassKeyword();
        // Without this the test would pass silently if the call on a union returned normally.
        FAIL() << "no internal error";
    } catch (const DuInternalErrorException& error) {
        EXPECT_STREQ(error.what(), "PaTypeImplDwarf: DeclaredWithClassKeyword not applicable to this object");
    }
}

TEST_F(DwarfTypeTableTest, MergesOneDeclarationSeenInSeveralUnits) {
    const TypeRef longRef = table.BaseType(0x70, "long", 5, 4);
    const TypeRef s1 = Struct(0x100, 0, "S", {{"x", intRef}});
    // The member type is a different int entry from the one in s1, so the two structures can merge
    // only if members are compared by content and not by identity.
    const TypeRef s2 = Struct(0x200, 0, "S", {{"x", table.BaseType(0x201, "int", 5, 4)}});
    const TypeRef s3 = Struct(0x300, 0, "S", {{"y", longRef}});
    // No members and size 0 make this a mere declaration of S, as for the two D entries below.
    const TypeRef declared = Struct(0x400, 0, "S", {}, 0);
    const TypeRef onlyDeclared1 = Struct(0x500, 0, "D", {}, 0);
    const TypeRef onlyDeclared2 = Struct(0x600, 0, "D", {}, 0);
    table.MergeDuplicates();
    EXPECT_EQ(s1.Impl(), s2.Impl());
    EXPECT_NE(s1.Impl(), s3.Impl());
    EXPECT_EQ(onlyDeclared1.Impl(), onlyDeclared2.Impl());
    // With two different definitions a declaration joins neither of them.
    EXPECT_NE(declared.Impl(), s1.Impl());
    // A merged pair is listed once, a differing definition of the same name keeps its own entry,
    // and a type that is only declared is not listed.
    const auto& named = table.NamedTypes();
    EXPECT_EQ(std::count(named.begin(), named.end(), s1.Type()), 1);
    EXPECT_EQ(std::count(named.begin(), named.end(), s3.Type()), 1);
    EXPECT_EQ(std::count(named.begin(), named.end(), onlyDeclared1.Type()), 0);
}

// Counterpart of the ambiguous case above: with a single definition of S, the declaration has just
// one candidate and ends up sharing its implementation object.
TEST_F(DwarfTypeTableTest, DeclarationJoinsTheOnlyDefinition) {
    const TypeRef s1 = Struct(0x100, 0, "S", {{"x", intRef}});
    const TypeRef declared = Struct(0x400, 0, "S", {}, 0);
    table.MergeDuplicates();
    EXPECT_EQ(declared.Impl(), s1.Impl());
}

}  // namespace
