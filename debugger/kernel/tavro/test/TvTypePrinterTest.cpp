/*
 * Checks the text the printer makes from type and name records, from single declarators to full
 * dumps. Most tests write records, read them through ReadUniverse and compare the text of the type
 * at its index less 100. One test drives the module context by hand, because the number of the
 * module shows in its texts. Option bits change how a record is written, so some records are
 * printed twice with different options.
 */
#include <gtest/gtest.h>

#include "debugger/kernel/tavro/TvTypePrinter.h"
#include "debugger/kernel/tavro/test/TavroRecordWriter.h"
#include "debugger/kernel/tavro/test/TavroTestSupport.h"
#include "debugger/kernel/typemodel/TanSupport.h"
#include "debugger/kernel/typemodel/strbuf.h"

namespace {

// Given in place of a name index; a structure written with it has no tag, and an instance has no
// signature.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

TEST(TvTypePrinter, DeclaratorsAroundBasicTypes) {
    TavroRecordWriter w;
    w.PlainName("C");                        // 0
    w.Array(100, 6, 6, 3);                   // int [3]
    // Needs parentheses in the text, since without them "int *[3]" would be an array of pointers,
    // which is type 103.
    w.Pointer(101, 100);                     // int (*)[3]
    w.Pointer(102, 6);                       // int *
    w.Array(103, 102, 6, 3);                 // int *[3]
    // The outer array has 2 elements of type 100, so its bound comes first: "int [2][3]".
    w.Array(104, 100, 12, 2);                // int [2][3]
    w.Pointer(105, 6, true);                 // int &
    w.Struct(106, 0, 3, 2, {});              // class C
    w.PointerToMember(107, 106, 6, 5);       // int C::*
    w.Qualified(108, false, 3, 6, 0);        // int in memory 3
    w.Pointer(109, 108);
    w.Function(110, 6, 0, {});               // K&R
    w.Function(111, 6, 1, {});               // prototyped, no parameters
    w.Pointer(112, 111);
    w.Function(113, 6, 1, {6, 13});          // int (int, ...)
    // Memory 255 leaves no memory name in the text, where memory 3 in type 108 gives DATA3.
    w.Qualified(114, false, 255, 54, 0x03);  // const volatile char
    w.Bitfield(115, 3, 2, 5);
    // No elements print as empty brackets and not as "[0]".
    w.Array(116, 6, 0, 0);
    ReadUniverse u;
    std::vector<type_record*> t = u.Module(w.Bytes());
    struct Case {
        int index;
        unsigned options;
        const char* text;
    };
    // Type 111 comes twice: without the bit 0x04 its empty parameter list loses the "void" and
    // reads like the K&R function 110.
    const Case cases[] = {
        {100, 0x46, "int [3]"},          {101, 0x46, "int (*)[3]"},  {103, 0x46, "int *[3]"},
        {104, 0x46, "int [2][3]"},       {105, 0x46, "int &"},       {107, 0x46, "int C::*"},
        {109, 0x46, "int DATA3 *"},      {110, 0x46, "int ()"},      {111, 0x46, "int (void)"},
        {111, 0x42, "int ()"},           {112, 0x46, "int (*)(void)"}, {113, 0x46, "int (int, ...)"},
        {114, 0x46, "char volatile const"}, {115, 0x46, "unsigned int : 3 /* disp: 2 */"},
        {116, 0x46, "int []"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(print_type_text(u.universe, TanOf(t[c.index - 100]), c.options), c.text) << c.index;
    }
}

TEST(TvTypePrinter, DefaultPointerMemoriesAreNotNamed) {
    TavroRecordWriter w;
    // The fourth byte makes memory 3 a default pointer memory, so the pointer below omits it.
    // Without this record the test above prints "DATA3" for the same options.
    w.TargetCounts({0xFF, 0xFF, 0xFF, 3, 9});
    w.Qualified(100, false, 3, 6, 0);
    w.Pointer(101, 100);
    ReadUniverse u;
    std::vector<type_record*> t = u.Module(w.Bytes());
    EXPECT_EQ(print_type_text(u.universe, TanOf(t[1]), 0x46), "int *");
    // 0x56 is 0x46 with the bit 0x10 added, which names the memory even when it is a default.
    EXPECT_EQ(print_type_text(u.universe, TanOf(t[1]), 0x56), "int DATA3 *");
}

TEST(TvTypePrinter, AggregatesTypedefsAndScopedNames) {
    TavroRecordWriter w;
    w.PlainName("N");                   // 0
    w.PlainName("<internal>", 0);       // 1
    w.PlainName("f", 1);                // 2
    w.PlainName("U8");                  // 3
    w.PlainName("a_very_long_typedef_name");  // 4
    // Names the function f together with type 300, a record that is read only later.
    w.TypedName(2, 300);                // 5
    w.BlockName(2, 3);                  // 6
    w.Struct(100, kNone, 1, 4, {});
    w.Typedef(101, 1, 3);
    w.Typedef(102, 6, 4);
    w.Pointer(103, 101);
    w.Function(300, 6, 1, {6, 101});
    type_universe* universe = create_type_universe(nullptr);
    destroy_module_ctx(create_module_ctx(universe, 10, ""));  // a first module: this one is module 2
    type_module_ctx* ctx = create_module_ctx(universe, 10, "");
    FeedRecords(ctx, w.Bytes());
    save_names_list(ctx);
    std::vector<type_record*> t = finish_module_types(ctx, false);
    // Copied, as the context and its list are destroyed on the next line while the name records
    // are still needed.
    const std::vector<scoped_name_rec*> names = ctx->names;
    destroy_module_ctx(ctx);

    // An unnamed structure is called after its module number and type index, here 2 and 100.
    EXPECT_EQ(print_type_text(universe, TanOf(t[0]), 0x46), "struct __Unnamed_2_100");
    EXPECT_EQ(print_type_text(universe, TanOf(t[3]), 0x46), "U8 *");
    // The added bit 0x08 replaces the typedef name by the type it stands for.
    EXPECT_EQ(print_type_text(universe, TanOf(t[3]), 0x4E), "unsigned char *");
    // The long typedef name is not used; the text falls back to the type behind it, while the
    // short U8 above is kept.
    EXPECT_EQ(print_type_text(universe, TanOf(t[2]), 0x46), "int");
    EXPECT_STREQ(scoped_name_text(universe, names[2]), "N::f");
    // The internal scope shows here with the module number, but scoped_name_text drops it and
    // gives "N::f".
    EXPECT_EQ(print_scoped_name_text(universe, names[2], 0x66), "N::<internal namespace 2>::f");
    // Without the bit 0x40 the type is written as its index in hexadecimal: 300 is 012c. With the
    // bit, the parameters are spelled out.
    EXPECT_EQ(print_scoped_name_text(universe, names[5], 0x06), "N::f(012c)");
    EXPECT_EQ(print_scoped_name_text(universe, names[5], 0x46), "N::f(int, U8)");
    EXPECT_EQ(print_scoped_name_text(universe, names[6], 0x46), "N::f{3}");
    EXPECT_STREQ(scoped_name_text(universe, names[3]), "U8");
    EXPECT_STREQ(scoped_name_text(universe, nullptr), "");

    // Into a sink of the type-record code.
    strbuf* sink = strbuf_new(tan_alloc, tan_free);
    print_type(universe, TanOf(t[3]), 0x46, sink);
    // The text belongs to the sink, so it must be read before strbuf_free.
    EXPECT_STREQ(strbuf_text(sink), "U8 *");
    strbuf_free(sink);
    // Has to come last, since the records and names printed above live in the universe.
    destroy_type_universe(universe);
}

TEST(TvTypePrinter, DumpForm) {
    TavroRecordWriter w;
    w.PlainName("P");     // 0
    w.PlainName("a");     // 1
    w.PlainName("b");     // 2
    w.PlainName("K");     // 3
    w.PlainName("U8");    // 4
    w.PlainName("E");     // 5
    w.Struct(100, 0, 1, 3, {{0, "", 1, 54, 0}, {1, "", 2, 6, 0}});
    // The members' last numbers, 0 and 2, come out as the labels public and private. The struct P
    // above prints no labels, as its members are all public.
    w.Struct(101, 3, 3, 3, {{0, "", 1, 54, 0}, {1, "", 2, 6, 2}});
    w.Function(102, 6, 0, {6, 6});
    w.Typedef(103, 1, 4);
    w.Struct(104, 5, 1, 0, {});
    // The first member, with 12, is the base K. It moves to the head of the text and is not
    // counted, so Elements is 1.
    w.Struct(105, 0, 1, 3, {{0, "", 3, 101, 12}, {0, "", 1, 54, 0}});
    ReadUniverse u;
    std::vector<type_record*> t = u.Module(w.Bytes());
    // Dumps without a declared name and without indentation; the two flags at the end ask for the
    // member list and against the typedef line.
    auto dump = [&](int index) { return describe_declaration(u.universe, TanOf(t[index - 100]), nullptr, 0, true, false); };
    EXPECT_EQ(dump(100), "struct P /* Elements: 2, Bytes: 3 */\n{ \n  char a;\n  int b;\n}");
    EXPECT_EQ(dump(101), "class K /* Elements: 2, Bytes: 3 */\n{ \npublic:\n  char a;\nprivate:\n  int b;\n}");
    // The head shows empty parentheses for a K&R function, so its two argument types are listed
    // below it.
    EXPECT_EQ(dump(102), "/* K&R Function, args 2 */\nint ();\n  int;\n  int");
    // With size 0 and no members there is no body, only the keyword and the tag.
    EXPECT_EQ(dump(104), "struct E");
    EXPECT_EQ(dump(105), "struct P : public K  /* Elements: 1, Bytes: 3 */\n{ \n  char a;\n}");

    scoped_name_rec* x = intern_name(u.universe, "x", nullptr);
    // The last flag adds a line telling what U8 stands for. The next call leaves it off and
    // indents by 2.
    EXPECT_EQ(describe_declaration(u.universe, TanOf(t[3]), x, 0, false, true), "U8 x;\n    typedef unsigned char U8;\n");
    EXPECT_EQ(describe_declaration(u.universe, TanOf(t[3]), x, 2, false, false), "  U8 x");
}

TEST(TvTypePrinter, TemplateInstances) {
    TavroRecordWriter w;
    w.PlainName("vector");  // 0
    TvBuffer list;
    TvPut32(1, list);
    TvPutByte(1, list);  // a type parameter
    // Refers to name 2, the T that is written after this record.
    TvPut32(2, list);
    TvPut32(0, list);
    w.RawName(7, list);     // 1
    w.PlainName("T");       // 2
    // Builds the body of an instance with the single argument int, type 6. The first number is the
    // index of the template's name, the second that of its signature, or kNone if it has none.
    auto instance = [](std::uint32_t name, std::uint32_t signature) {
        TvBuffer b;
        for (std::uint32_t v : {name, 0u, 1u, signature, kNone, 1u}) TvPut32(v, b);
        TvPutByte(1, b);  // a type argument, written out
        TvPut16(1, b);
        TvPut32(6, b);
        return b;
    };
    w.RawName(4, instance(0, kNone));  // 3: vector<int>
    w.PlainName("f");                  // 4
    // A pattern for the signature: %0n gives way to the name and %0t to type 6, which leads to
    // "f<int>(int)".
    w.PlainName("%0n(%0t)");           // 5
    TvBuffer signature;
    for (std::uint32_t v : {5u, 0u, 1u}) TvPut32(v, signature);
    TvPutNumber(6, 1, signature);
    TvPut32(0, signature);
    w.RawName(6, signature);           // 6
    w.RawName(4, instance(4, 6));      // 7: f<int>(int)
    ReadUniverse u;
    // The returned types are not needed; the checks use the names that Module leaves in lastNames.
    u.Module(w.Bytes());
    EXPECT_STREQ(scoped_name_text(u.universe, u.lastNames[3]), "vector<int>");
    EXPECT_STREQ(scoped_name_text(u.universe, u.lastNames[7]), "f<T>(int)[with T=int]");
    // Here the arguments are put in directly, while scoped_name_text keeps the parameter T and
    // explains it in a "with" part.
    EXPECT_EQ(print_scoped_name_text(u.universe, u.lastNames[7], 0x146), "f<int>(int)");
    // A signature is only a part of an instance's name, so on its own it prints as a fixed
    // placeholder.
    EXPECT_STREQ(scoped_name_text(u.universe, u.lastNames[6]), "$template signature$");
}

TEST(TvTypePrinter, UnprintableRecordsAreReported) {
    InternalErrors errors;
    TavroRecordWriter w;
    w.RawType(100, 23, {6});  // a DPTR0 pointer prints with its memory
    // Kind 5 is accepted while reading and fails only when printed, which is why Module is called
    // outside the throw check.
    w.Struct(101, kNone, 5, 2, {});
    ReadUniverse u;
    std::vector<type_record*> t = u.Module(w.Bytes());
    EXPECT_EQ(print_type_text(u.universe, TanOf(t[0]), 0x46), "int DATA0 *");
    EXPECT_THROW(print_type_text(u.universe, TanOf(t[1]), 0x46), TvAbandoned);
    EXPECT_EQ(errors.Last(), "Unknown Struct kind (1)");
}

}  // namespace
