// The parser and semantic analysis on small units read from memory: the IL records of valid
// programs, and a table of invalid programs with the message, line and column each gives.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/parser/frontend/FeDiagnosticRecorder.h"
#include "core/compiler_core/src/parser/frontend/FeFrontEndState.h"
#include "core/compiler_core/src/parser/frontend/FeIlDump.h"

namespace fe {
namespace {

// The target's sizes: char 8 bits, short and int 16, long 32, the floats 32, pointers 16.
void ConfigureTarget(bool extended, bool requirePrototypes = false) {
    ResetConfiguration();
    Configuration& c = Config();
    // The first member is the size in bytes: three types of 1, four of 2 and four of 4. They are
    // copied by position, so their order has to match that of the integers array.
    const TypeLayout sizes[11] = {{1, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}, {2, 1},
                                  {2, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}};
    std::copy(std::begin(sizes), std::end(sizes), c.integers);
    for (TypeLayout& f : c.floats)
        f = {4, 1};
    c.dataPointer = {2, 1};
    // Both are 16-bit types, in keeping with the 2-byte data pointer.
    c.sizeKind = IntegerKind::UnsignedInt;
    c.ptrdiffKind = IntegerKind::Int;
    c.extendedLanguage = extended;
    c.requirePrototypes = requirePrototypes;
}

class FeParser : public ::testing::Test {
protected:
    void SetUp() override { InitializeOnce(); }
    // The hook table points at recorder_, so it is emptied before the fixture destroys the
    // recorder.
    void TearDown() override {
        ReleaseSourceFiles();
        InstallHooks(HookTable());
    }
    // Parses `text` and answers the recorded diagnostics.
    const FeDiagnosticRecorder& Parse(const std::string& text, bool extended = false, bool requirePrototypes = false) {
        // The previous unit is released here and not at the end of the call, so that Unit() can
        // still be examined after Parse returns. Records taken from an earlier unit must not be
        // used past this point.
        ReleaseSourceFiles();
        // Each call has a new recorder, so a reference returned by an earlier call ends here. A
        // test that parses twice has to finish with the first result before the second call.
        recorder_ = std::make_unique<FeDiagnosticRecorder>(SourceFileForSeq);
        ConfigureTarget(extended, requirePrototypes);
        HookTable hooks;
        hooks.diagnostics = recorder_.get();
        // The hooks are in place before the text is started, so that diagnostics from the first
        // token on reach the recorder.
        InstallHooks(hooks);
        StartCompilationFromText("t.c", text);
        TranslateUnit();
        return *recorder_;
    }
    std::unique_ptr<FeDiagnosticRecorder> recorder_;
};

TEST_F(FeParser, AcceptsC90WithKAndRDefinitionsAndBuildsTheRecords) {
    const std::string unit =
        "typedef struct node { int v; struct node *next; } node_t;\n"
        "static int counts[4] = {1, 2, 3};\n"
        "char msg[] = \"hi\";\n"
        "enum color { RED, GREEN = 5, BLUE };\n"
        "int sum(node_t *n) { int s = 0; while (n) { s += n->v; n = n->next; } return s; }\n"
        "int old(a, b) int a; char *b; { return a + *b; }\n"
        "int main(void) {\n"
        "    int i, x = sizeof(node_t);\n"
        "    unsigned long big = 4000000000UL;\n"
        "    switch (x) { case 1: break; case RED: x++; default: ; }\n"
        "    for (i = 0; i < 4; i++) counts[i] <<= 1;\n"
        "    if (x > 3 && big) goto out;\n"
        "    x = old(1, msg) + sum(0) + (x ? 1 : 2) + BLUE;\n"
        "out:\n"
        "    return x;\n"
        "}\n";
    const FeDiagnosticRecorder& r = Parse(unit);
    // The text holds warnings as well as errors, so an empty one means that the unit passed
    // without either.
    EXPECT_EQ(r.Text(), "");
    const std::string dump = DumpUnit(Unit());
    // Sizes folded in the target's types: a node is two 16-bit words.
    EXPECT_NE(dump.find("local x: int auto"), std::string::npos) << dump;
    // The size 4 comes from the 2-byte int and the 2-byte pointer of the node. It appears as an
    // int because x is one.
    EXPECT_NE(dump.find("init 4:int x kind 3"), std::string::npos) << dump;
    EXPECT_NE(dump.find("variable counts: int [4] static = {...}"), std::string::npos) << dump;
    // The array takes its length from the string: two letters and the closing zero make 3.
    EXPECT_NE(dump.find("variable msg: char [3] none = \"hi\""), std::string::npos) << dump;
    // A K&R definition gives its routine a type without parameter information, hence the empty
    // parentheses, although the parameters themselves are recorded with their types.
    EXPECT_NE(dump.find("routine old: int () extern defined k&r"), std::string::npos) << dump;
    EXPECT_NE(dump.find("parameter b: char * auto"), std::string::npos) << dump;
    // The labels stand in the order of the source with their values folded: 1, then RED as 0. The
    // default label is listed apart from them.
    EXPECT_NE(dump.find("switch x:int cases 1 0 default"), std::string::npos) << dump;
    // BLUE is 6; the call's operands: the routine, then its arguments.
    EXPECT_NE(dump.find("6:int"), std::string::npos) << dump;
    // The array msg doesn't reach the call as it is: operator 5 first turns it into a char
    // pointer. The routine is likewise an operand of pointer type.
    EXPECT_NE(dump.find("(op118 &old:int (*)() 1:int (op5 msg:char [3]):char *):int"), std::string::npos) << dump;
    EXPECT_NE(dump.find("label out"), std::string::npos) << dump;
}

TEST_F(FeParser, BlocksHaveScopesOfTheirOwnAndOffsetsAreConstants) {
    const FeDiagnosticRecorder& r = Parse(
        "struct s { char c; int i; } v;\n"
        "static int offset = (char *)&v.i - (char *)&v;\n"
        "static unsigned long o2 = (unsigned long)((unsigned char *)&((struct s *)0)->i - (unsigned char *)0);\n"
        "int f(void) { int x = 1; { int x = 2; { int x = 3; return x; } } }\n"
        "int g(void) { int i; for (i = 0; i < 2; i++) { int y = i; { int y = 0; i += y; } } return i + offset + (int)o2; }\n");
    // The shadowed locals that nothing reads are only worth a warning each.
    EXPECT_EQ(r.Errors(), 0u) << r.Text();
    // Three locals are set but not read: x = 1 and x = 2 in f, and the outer y in g, which the
    // inner y hides from i += y.
    ASSERT_EQ(r.Entries().size(), 3u) << r.Text();
    EXPECT_EQ(r.Entries()[0].number, 177u);
    EXPECT_EQ(r.Entries()[0].line, 4u);
    // Column 32 is the x of the second block, not the outer one at column 19: a local is reported
    // when its scope ends, and inner scopes end first.
    EXPECT_EQ(r.Entries()[0].column, 32u);
}

TEST_F(FeParser, FoldsConstantsInTheTargetsIntegerTypes) {
    // int is 16 bits: 32767 + 1 overflows, 40000 is a long, 0xFFFF an unsigned int.
    const FeDiagnosticRecorder& r = Parse(
        "int a = 32767 + 1;\nlong b = 40000;\nunsigned c = 0xFFFF;\nint d[sizeof(long) == 4 ? 1 : -1];\n"
        "int e = 32767 * 2;\nchar f[(unsigned)-1 / 2 == 32767];\nlong g = 100000 * 2;\n");
    // The two reports are for 32767 + 1 and 32767 * 2, whose operands are ints. 100000 * 2 gives
    // none, because 100000 is already a long. The array sizes check two more results: a long has 4
    // bytes, and (unsigned)-1 / 2 is 65535 / 2 = 32767. If either were wrong, the size would not
    // be positive and would add an entry.
    ASSERT_EQ(r.Entries().size(), 2u) << r.Text();
    EXPECT_EQ(r.Entries()[0].number, 381u);
    EXPECT_EQ(r.Entries()[0].line, 1u);
    EXPECT_EQ(r.Entries()[1].number, 381u);
    EXPECT_EQ(r.Entries()[1].line, 5u);
    const std::string dump = DumpUnit(Unit());
    EXPECT_NE(dump.find("variable b: long none = 40000"), std::string::npos) << dump;
    EXPECT_NE(dump.find("variable c: unsigned int none = 65535"), std::string::npos) << dump;
    EXPECT_NE(dump.find("variable g: long none = 200000"), std::string::npos) << dump;
}

TEST_F(FeParser, IntegerConstantsTakeTheFirstTypeOfTheirListThatHoldsThem) {
    // int 16 bits, long 32: the type shows in the constant's size and in whether (c) - (c) - 1
    // is negative. avr-gcc, with the same sizes, agrees with every row.
    struct Case {
        const char* constant;
        int size;
        bool isSigned;
    };
    // The base matters: a decimal constant without suffix passes over unsigned int, so 32768
    // becomes a long, while 0x8000 with the same value is an unsigned int. 2147483648 no longer
    // fits a long and ends up as unsigned long.
    const Case cases[] = {
        {"0", 2, true}, {"32767", 2, true}, {"32768", 4, true}, {"2147483647", 4, true},
        {"2147483648", 4, false}, {"4294967295", 4, false}, {"0x7FFF", 2, true}, {"0x8000", 2, false},
        {"0xFFFF", 2, false}, {"0x10000", 4, true}, {"0x7FFFFFFF", 4, true}, {"0x80000000", 4, false},
        {"0177777", 2, false}, {"0200000", 4, true}, {"65535u", 2, false}, {"65536U", 4, false},
        {"1l", 4, true}, {"2147483648L", 4, false}, {"0x80000000l", 4, false}, {"1ul", 4, false},
        {"1LU", 4, false},
    };
    for (const Case& c : cases) {
        // Each constant is tried with the right signedness and with the wrong one. The wrong one
        // has to fail, which keeps the test from passing merely because the condition isn't
        // evaluated.
        for (const bool isSigned : {c.isSigned, !c.isSigned}) {
            const std::string k = c.constant;
            // The array has size 1 if the claim holds and -1, an error, if it doesn't. For 32768
            // the difference minus 1 is -1, which is below 0, so it counts as signed. For 0x8000
            // it wraps round to 65535 and counts as unsigned.
            const std::string unit = "char t[sizeof(" + k + ") == " + std::to_string(c.size) + " && ((" + k + ") - (" +
                                     k + ") - 1 < 0) == " + (isSigned ? "1" : "0") + " ? 1 : -1];\n";
            const FeDiagnosticRecorder& r = Parse(unit);
            EXPECT_EQ(r.Errors(), isSigned == c.isSigned ? 0u : 1u) << c.constant << "\n" << r.Text();
        }
    }
}

TEST_F(FeParser, FileScopeDefinitionsWithoutInitializerAreInitializedImplicitly) {
    const FeDiagnosticRecorder& r = Parse(
        "int tentative;\nstatic int internal;\nextern int declared;\nint given = 1;\n"
        "int later;\nint later = 2;\nextern int defined_after;\nint defined_after;\n"
        "int twice;\nint twice;\n"
        "int f(void) { static int local; int automatic = 0; return local + automatic + declared; }\n");
    EXPECT_EQ(r.Errors(), 0u) << r.Text();
    struct Case {
        const char* name;
        InitKind kind;
        bool definition;
    };
    // What counts is the state at the end of the unit, after all declarations of a name are
    // joined. "later" is given its value by the second declaration, "defined_after" becomes a
    // definition although it began as extern, and "declared" stays a mere declaration.
    const Case cases[] = {
        {"tentative", InitKind::Implicit, true},  {"internal", InitKind::Implicit, true},
        {"declared", InitKind::None, false},      {"given", InitKind::ConstantInit, true},
        {"later", InitKind::ConstantInit, true},  {"defined_after", InitKind::Implicit, true},
        {"twice", InitKind::Implicit, true},
    };
    for (const Case& c : cases) {
        // The variables of a scope form a list linked through `next`. A name that isn't found ends
        // the search at null, which the assertion below reports with the name.
        const Variable* v = Unit().fileScope->variables;
        while (v != nullptr && std::string(v->name) != c.name)
            v = v->next;
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->initKind, c.kind) << c.name;
        ASSERT_NE(v->entry, nullptr) << c.name;
        EXPECT_EQ(v->entry->definition, c.definition) << c.name;
    }
    // A block-scope static without an initializer is no file-scope definition.
    const Routine* f = Unit().fileScope->routines;
    // A routine refers to its body by region number, and regionScopes leads from that number to
    // the scope. `local` is declared first, so it is expected at the head of the body's list.
    const Scope* body = Unit().regionScopes[f->bodyRegion];
    ASSERT_NE(body->variables, nullptr);
    EXPECT_EQ(body->variables->initKind, InitKind::None);
}

TEST_F(FeParser, BoundsNestingWithAnErrorInsteadOfTheStack) {
    // Three kinds of nesting are taken to 100000 levels: parentheses in an expression, blocks, and
    // parentheses in a declarator, for which "*" is the key. A parser that recursed without a
    // limit would run out of stack here.
    for (const std::string& open : {std::string("("), std::string("{"), std::string("*")}) {
        std::string text;
        if (open == "(")
            text = "int x = " + std::string(100000, '(') + "1;\n";
        else if (open == "{")
            text = "void f(void) " + std::string(100000, '{') + "\n";
        else
            text = "int " + std::string(100000, '(') + "p;\n";
        const FeDiagnosticRecorder& r = Parse(text);
        bool nesting = false;
        // The unclosed brackets may cause further errors, so 313 is looked for anywhere among the
        // entries and not only in first place.
        for (const auto& e : r.Entries())
            nesting |= e.number == 313;
        EXPECT_TRUE(nesting) << open << ": " << r.Text();
    }
}

TEST_F(FeParser, RecoversAtTheNextDeclarationAndStatement) {
    const FeDiagnosticRecorder& r = Parse(
        "int f(int a) { return a }\n"
        "int g(void) { int y = z; return y; }\n"
        "int h(void) { int q = 1; q = ; return q; }\n"
        "int k(int a, int b) { return a + b; }\n"
        "int main(void) { return k(1); }\n");
    // Four of the five functions hold one mistake each and give one message each, so no error
    // causes others further on. The last message, too few arguments for k, also shows that k was
    // declared properly after three faulty functions.
    ASSERT_EQ(r.Entries().size(), 4u) << r.Text();
    EXPECT_EQ(r.Entries()[0].number, 300u);
    EXPECT_EQ(r.Entries()[1].number, 20u);
    EXPECT_EQ(r.Entries()[2].number, 50u);
    EXPECT_EQ(r.Entries()[3].number, 325u);
    EXPECT_EQ(r.Entries()[3].line, 5u);
}

// Lines and columns count from 1: in "int x = y;" the unknown y is at column 9. Where something is
// missing, the place is that of the next token, or the end of the text if none follows. In "int
// f(void) { return 1 }" the missing semicolon is reported at the brace, column 24.
struct Invalid {
    const char* text;
    std::uint32_t number;
    std::uint32_t line;
    std::uint32_t column;
};

// Each unit is invalid C90 (a constraint violation or a syntax error); the first error is
// the one given.
const Invalid kInvalid[] = {
    {"int x = y;\n", 20, 1, 9},
    {"int f(void) { return q + 1; }\n", 20, 1, 22},
    {"int f(void) { return 1 }\n", 300, 1, 24},
    {"int x\n", 300, 1, 6},
    {"int f(void) { int a; a = 1 return a; }\n", 300, 1, 28},
    {"int x = (1 + 2;\n", 18, 1, 15},
    {"int a[3;\n", 17, 1, 8},
    {"int f(void) { if 1) return 0; return 1; }\n", 301, 1, 18},
    {"int f(void) { return 0;\n", 303, 1, 24},
    {"int f(void) { while (1) }\n", 305, 1, 25},
    {"signed unsigned x;\n", 307, 1, 8},
    {"short long x;\n", 307, 1, 7},
    {"long char c;\n", 307, 1, 6},
    {"double int d;\n", 307, 1, 8},
    {"static extern int x;\n", 308, 1, 8},
    {"typedef static int t;\n", 308, 1, 9},
    {"int x = 1; int x = 2;\n", 310, 1, 16},
    {"int f(void) { return 0; } int f(void) { return 1; }\n", 310, 1, 31},
    {"int x; char x;\n", 311, 1, 13},
    {"int f(int); int f(char *);\n", 311, 1, 17},
    {"int f(void) { int a; int a; return 0; }\n", 312, 1, 26},
    {"int f(void) { int a; char a; return 0; }\n", 312, 1, 27},
    {"typedef int t; typedef char t;\n", 383, 1, 29},
    {"int x = 100000000000;\n", 314, 1, 9},
    {"int x = 12uu;\n", 315, 1, 9},
    {"int x = 0x;\n", 315, 1, 9},
    {"int x = 09;\n", 315, 1, 9},
    {"double d = 1.0e;\n", 316, 1, 12},
    {"double d = 1.5q;\n", 316, 1, 12},
    {"int f(void) { 1 = 2; return 0; }\n", 318, 1, 17},
    {"int f(void) { int a; (a + 1) = 2; return 0; }\n", 318, 1, 30},
    {"int f(void) { int a; &(a + 1); return 0; }\n", 318, 1, 22},
    {"int f(void) { int a; a + 1 ++; return 0; }\n", 318, 1, 28},
    {"struct s { int a; } v; int f(void) { return -v; }\n", 319, 1, 45},
    {"struct s { int a; } v; int f(void) { return v * 2; }\n", 319, 1, 45},
    {"int f(void) { double d = 1.0; return d % 2; }\n", 320, 1, 38},
    {"int f(void) { double d = 1.0; return ~d; }\n", 320, 1, 38},
    {"int f(void) { double d = 1.0; return d << 1; }\n", 320, 1, 38},
    {"struct s { int a; } v; int f(void) { if (v) return 1; return 0; }\n", 321, 1, 42},
    {"struct s { int a; } v; int f(void) { return !v; }\n", 321, 1, 45},
    {"struct s { int a; } v; int f(void) { while (v) ; return 0; }\n", 321, 1, 45},
    {"int f(void) { int a; return *a; }\n", 322, 1, 29},
    {"int f(void) { int a; return a[0]; }\n", 322, 1, 30},
    {"int f(void) { int a; return a->b; }\n", 322, 1, 30},
    {"struct s { int a; } v; int f(void) { return v == 1; }\n", 323, 1, 47},
    {"struct s { int a; } v; int f(void) { return 1 ? v : 2; }\n", 323, 1, 47},
    {"struct s { int a; } v; int f(void) { int x; x = v; return x; }\n", 324, 1, 47},
    {"struct s { int a; } v; struct t { int a; } w; void f(void) { v = w; }\n", 324, 1, 64},
    {"int g(int a, int b); int f(void) { return g(1); }\n", 325, 1, 47},
    {"int g(void); int f(void) { return g(1); }\n", 326, 1, 37},
    {"int g(int a); int f(void) { return g(1, 2); }\n", 326, 1, 41},
    {"int f(void) { int a; return a(); }\n", 327, 1, 30},
    {"struct s { int a; } v; int f(void) { return v.b; }\n", 328, 1, 47},
    {"struct s { int a; } *p; int f(void) { return p->c; }\n", 328, 1, 49},
    {"int f(void) { int a; return a.b; }\n", 329, 1, 30},
    {"void f(void) { struct s; struct s v; }\n", 393, 1, 35},
    {"struct s; int f(struct s *p) { return p->a; }\n", 330, 1, 40},
    {"struct s; int x = sizeof(struct s);\n", 330, 1, 19},
    {"void f(void) { break; }\n", 331, 1, 16},
    {"void f(void) { continue; }\n", 332, 1, 16},
    {"void f(void) { switch (1) { case 1: continue; } }\n", 332, 1, 37},
    {"void f(void) { case 1: ; }\n", 333, 1, 16},
    {"void f(void) { default: ; }\n", 334, 1, 16},
    {"void f(int x) { switch (x) { case 1: case 1: ; } }\n", 335, 1, 43},
    {"void f(int x) { switch (x) { case 1+1: case 2: ; } }\n", 335, 1, 45},
    {"void f(int x) { switch (x) { default: default: ; } }\n", 336, 1, 39},
    {"void f(void) { goto nowhere; }\n", 337, 1, 21},
    {"void f(void) { a: ; a: ; }\n", 338, 1, 21},
    {"struct s { int a; } v; int f(void) { return v; }\n", 339, 1, 45},
    {"void f(void) { return 1; }\n", 341, 1, 23},
    {"int a[0];\n", 342, 1, 7},
    {"int a[-1];\n", 394, 1, 7},
    {"int n; int a[n];\n", 343, 1, 14},
    {"int f(int x) { switch (x) { case x: ; } return 0; }\n", 343, 1, 34},
    {"enum e { A = 1.5 };\n", 661, 1, 14},
    {"int a[2.0];\n", 661, 1, 7},
    {"int f[3](void);\n", 345, 1, 6},
    {"int f(void)[3];\n", 346, 1, 6},
    {"int f(void)(void);\n", 346, 1, 6},
    {"int f(static int a);\n", 347, 1, 7},
    {"int f(a) int b; { return 0; }\n", 348, 1, 14},
    {"int a[2] = {1, 2, 3};\n", 349, 1, 19},
    {"struct s { int a; } v = {1, 2};\n", 349, 1, 29},
    {"char c[2] = \"abc\";\n", 349, 1, 13},
    {"int f(a, b);\n", 350, 1, 6},
    {"int f(void, int);\n", 351, 1, 7},
    {"int f(int, void);\n", 351, 1, 12},
    {"void f(void) { int g(void) { return 0; } }\n", 352, 1, 28},
    {"struct s { int a; } v; int f(void) { return (int)v; }\n", 353, 1, 45},
    {"struct s { int a; } v; int f(void) { return ((struct s)1).a; }\n", 353, 1, 46},
    {"int f(void) { int *p; return (float)p; }\n", 353, 1, 30},
    {"struct s { int a; } v; int x = v;\n", 354, 1, 32},
    {"struct s { int a; }; struct s { int b; };\n", 355, 1, 29},
    {"enum e { A }; enum e { B };\n", 355, 1, 20},
    {"struct s { int a; }; union s u;\n", 356, 1, 28},
    {"enum e { A = 40000 };\n", 357, 1, 14},
    {"struct s { int a : 17; };\n", 358, 1, 20},
    {"struct s { int a : -1; };\n", 358, 1, 20},
    {"struct s { double d : 3; };\n", 359, 1, 23},
    {"typedef int t = 1;\n", 360, 1, 15},
    {"auto int x;\n", 361, 1, 1},
    {"register int x;\n", 361, 1, 1},
    {"void f(void) { int a; a = 1; int b; }\n", 362, 1, 30},
    {"void v;\n", 363, 1, 6},
    {"void f(void) { void v; }\n", 363, 1, 21},
    {"int f(void); int x = sizeof(f);\n", 364, 1, 22},
    {"struct s { int a : 3; } v; int x = sizeof(v.a);\n", 364, 1, 36},
    {"struct s { int a : 3; } v; int *p = &v.a;\n", 365, 1, 37},
    {"void f(void) { register int r; int *p = &r; }\n", 366, 1, 41},
    {"void f(void) { const int c = 1; c = 2; }\n", 368, 1, 35},
    {"void f(void) { const int c = 1; c++; }\n", 368, 1, 34},
    {"void f(void) { int a[2]; a++; }\n", 368, 1, 27},
    {"struct s { int a; } v; int g(int x); int f(void) { return g(v); }\n", 369, 1, 61},
    {"struct s { int a; int a; };\n", 372, 1, 23},
    {"int f(int a, int a);\n", 374, 1, 18},
    {"int f(a, a) { return 0; }\n", 374, 1, 10},
    {"int f(void) = 0;\n", 375, 1, 5},
    {"void f(void) { extern int x = 1; }\n", 376, 1, 27},
    {"int g(void); int x = g();\n", 377, 1, 22},
    {"int y; int *p = &y + y;\n", 377, 1, 17},
    {"void f(void) { static int g(void); }\n", 384, 1, 16},
    {"void f(void) { int a; a = 1 ? (void)0 : 1; }\n", 323, 1, 29},
    {"int f(int);\nint x = f 1;\n", 300, 2, 11},
    {"+ x;\n", 304, 1, 1},
    {"int x = 1 +;\n", 50, 1, 12},
    {"int f(void) { return sizeof(void); }\n", 330, 1, 22},
    {"int f(void) { return (1 ? 2); }\n", 65, 1, 28},
    {"void f(void) { l: }\n", 392, 1, 19},
    {"int f(void) { int a = 1 / 0; return a; } int x = 1 / 0;\n", 377, 1, 50},
    {"struct { int a; } *p; int f(void) { return p.a; }\n", 329, 1, 45},
    {"int (*p)(int); int f(void) { return p(1, 2); }\n", 326, 1, 42},
    {"char c = 'ab'; int f(void) { return ''; }\n", 60, 1, 37},
    {"near int x;\n", 300, 1, 6},
    {"__asm(\"nop\");\n", 304, 1, 1},
    {"struct s x;\n", 393, 1, 10},
    {"void f(void) { void *p = 0; p++; }\n", 388, 1, 30},
    {"void f(void) { void *p = 0; --p; }\n", 388, 1, 29},
};

TEST_F(FeParser, InvalidProgramsGiveTheirMessageAtTheirPlace) {
    // Guards the table itself: a loop over too few rows would prove little.
    EXPECT_GE(std::size(kInvalid), 100u);
    for (const Invalid& c : kInvalid) {
        const FeDiagnosticRecorder& r = Parse(c.text);
        const FeDiagnosticRecorder::Entry* first = nullptr;
        for (const auto& e : r.Entries()) {
            // Warnings may come before the error and are passed over. In the row with two
            // divisions by zero, the one inside f is no error, but the one that initializes the
            // file-scope x is, at column 50.
            if (e.severity >= Severity::Error) {
                first = &e;
                break;
            }
        }
        if (first == nullptr) {
            // Records the failure and goes on with the next row, since there is no entry to
            // compare.
            ADD_FAILURE() << "no error: " << c.text;
            continue;
        }
        // The three values are checked without ending the test, so one run lists all rows that
        // differ, each with its diagnostics.
        EXPECT_EQ(first->number, c.number) << c.text << r.Text();
        EXPECT_EQ(first->line, c.line) << c.text << r.Text();
        EXPECT_EQ(first->column, c.column) << c.text << r.Text();
    }
}

// avr-gcc (the target's sizes) in strict C90 is the oracle that the table holds invalid
// programs only. It compiles to assembler text, as -fsyntax-only leaves out the end-of-unit
// checks of tentative definitions. The unit it accepts is listed: GNU syntax in the reserved
// namespace, which gcc takes even then and which is no C90.
TEST_F(FeParser, TheOracleRejectsEveryInvalidProgram) {
    // The shell answers with a nonzero status if the compiler can't be found, and the test is then
    // skipped.
    if (std::system("avr-gcc --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "avr-gcc is not installed";
    const std::set<std::string> acceptedByGcc = {"__asm(\"nop\");\n"};
    // The process id keeps two runs on one machine from sharing the folder.
    const std::string dir = testing::TempDir() + "fe_oracle_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    // The row's index becomes part of the file name, u0.c, u1.c and so on, which is how an
    // accepted file is traced back to its row.
    for (std::size_t i = 0; i < std::size(kInvalid); ++i)
        std::ofstream(dir + "/u" + std::to_string(i) + ".c") << kInvalid[i].text;
    // One shell runs the compilations three at a time and names the files gcc accepts.
    const std::string command = "cd " + dir + " && ls u*.c | xargs -P 3 -I{} sh -c "
                                "'avr-gcc -std=c90 -pedantic-errors -S -o /dev/null {} >/dev/null 2>&1 && echo {}'";
    std::set<std::string> accepted;
    // If no pipe can be opened, `accepted` stays empty and the comparison at the end fails, as one
    // accepted unit is expected.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[64];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            // Skips the "u" and reads the digits up to the dot, so "u17.c" gives row 17.
            const std::size_t index = std::strtoul(line + 1, nullptr, 10);
            if (index < std::size(kInvalid))
                accepted.insert(kInvalid[index].text);
        }
        ::pclose(pipe);
    }
    // The folder goes before the comparison, so it is removed whether or not the sets agree.
    std::filesystem::remove_all(dir);
    // Comparing the whole sets works both ways: a valid program in the table fails the test, and
    // so does a refusal of the one unit that gcc is expected to accept.
    EXPECT_EQ(accepted, acceptedByGcc);
}

// A name given to several parameters is reported at each repetition, once for every earlier
// parameter of that name, in a prototype as in an identifier list.
TEST_F(FeParser, RepeatedParameterNamesAreReportedOncePerEarlierParameter) {
    const char* const texts[] = {"int f(int a, int b, int a, int a);\n", "int f(a, b, a, a) { return 0; }\n"};
    // In the prototype `a` stands at columns 11, 25 and 32. The one at 25 has one earlier namesake
    // and is reported once; the one at 32 has two and is reported twice. The identifier list gives
    // 13 once and 16 twice in the same way.
    const std::vector<std::vector<int>> columns = {{25, 32, 32}, {13, 16, 16}};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const FeDiagnosticRecorder& r = Parse(texts[i]);
        std::vector<int> found;
        for (const auto& e : r.Entries())
            if (e.number == 374) found.push_back(static_cast<int>(e.column));
        EXPECT_EQ(found, columns[i]) << texts[i] << r.Text();
    }
}

// The declarations of a K&R definition give each named parameter its type, whatever their
// order; a name outside the identifier list and a second declaration of one are reported, and
// a parameter left undeclared is an int.
TEST_F(FeParser, KAndRDeclarationsTypeTheParametersTheyName) {
    // The declarations come in another order than the names, and b has none. Assigning the types
    // by position would mix up a and c.
    EXPECT_EQ(Parse("int f(a, b, c) char *c; long a; { return (int)a + *c + b; }\n").Text(), "");
    const std::string dump = DumpUnit(Unit());
    EXPECT_NE(dump.find("parameter a: long auto"), std::string::npos) << dump;
    EXPECT_NE(dump.find("parameter b: int auto"), std::string::npos) << dump;
    EXPECT_NE(dump.find("parameter c: char * auto"), std::string::npos) << dump;

    std::vector<std::string> found;
    // Parse returns a reference to the recorder the fixture owns, so its entries outlive the call
    // expression and can be walked here.
    for (const auto& e : Parse("int f(a, b) int b, x; char a; int b; { return a; }\n").Entries())
        found.push_back(std::to_string(e.number) + "@" + std::to_string(e.line) + ":" + std::to_string(e.column));
    // 348 is for x, which isn't in the identifier list, and 374 for the second declaration of b.
    // The declaration of a between them gives no message.
    EXPECT_EQ(found, (std::vector<std::string>{"348@1:20", "374@1:35"}));

    // Declared last to first: each declaration finds its own parameter among thousands.
    std::string names, declarations;
    for (int i = 0; i < 3000; ++i) names += (i ? ", p" : "p") + std::to_string(i);
    // Odd numbers are declared char and even ones long, so a declaration matched to a neighbouring
    // parameter would show in the types checked below.
    for (int i = 2999; i >= 0; --i) declarations += (i % 2 ? "char p" : "long p") + std::to_string(i) + ";";
    EXPECT_EQ(Parse("int f(" + names + ") " + declarations + " { return p2999 + (int)p2998; }\n").Text(), "");
    const std::string many = DumpUnit(Unit());
    EXPECT_NE(many.find("parameter p0: long auto"), std::string::npos);
    EXPECT_NE(many.find("parameter p2999: char auto"), std::string::npos);
}

// Programs of gcc's torture suite the front end once refused.
TEST_F(FeParser, AcceptsBlockExternsAndStructuresInitializedByExpressions) {
    // The inner declaration of i leaves out the size and has to take over the 10 of the outer one;
    // otherwise x would have size -1 and an error would follow. In h, one structure is initialized
    // through a pointer and the other from a call's result.
    const FeDiagnosticRecorder& r =
        Parse("void f(void) { extern char i[10]; { extern char i[]; char x[sizeof(i) == 10 ? 1 : -1]; x[0] = 0; } }\n"
              "struct A { char c, d; };\n"
              "struct A g(void);\n"
              "int h(struct A *p) { struct A a = *p; struct A b = g(); return a.c + b.d; }\n");
    EXPECT_EQ(r.Text(), "");
    // The inner declaration may complete the type but not change it: an int array in place of the
    // char array is still reported.
    EXPECT_NE(Parse("int f(void) { extern char i[10]; { extern int i[]; } return 0; }\n").Text(), "");
}

TEST_F(FeParser, ASwitchTakesAnyNumberOfLabelsInARow) {
    std::string unit = "int f(int i) { switch (i) {";
    // In the grammar the statement after a label may itself begin with a label, so this row is
    // 5000 statements deep. Handling it by recursion would need stack for each label.
    for (int n = 0; n < 5000; ++n)
        unit += " case " + std::to_string(n) + ":";
    unit += " return 1; } return 0; }\n";
    EXPECT_EQ(Parse(unit).Text(), "");
    // The repeated 1 isn't next to the first one, so a comparison with the previous label alone
    // would miss it. It is reported once.
    const FeDiagnosticRecorder& r = Parse("int f(int i) { switch (i) { case 1: case 2: case 1: return 1; } return 0; }\n");
    ASSERT_EQ(r.Entries().size(), 1u) << r.Text();
    EXPECT_EQ(r.Entries()[0].number, 335u);
}

TEST_F(FeParser, WarnsOfImplicitDeclarationsAndUnusedLocals) {
    const FeDiagnosticRecorder& r = Parse("int f(void) { int unused; return g(1); }\n");
    // The undeclared g is reported where it is called, at column 34. That `unused` isn't read is
    // known only once its scope ends, so its warning comes second although its declaration comes
    // first.
    ASSERT_EQ(r.Entries().size(), 2u) << r.Text();
    EXPECT_EQ(r.Entries()[0].number, 223u);
    EXPECT_EQ(r.Entries()[0].column, 34u);
    EXPECT_EQ(r.Entries()[1].number, 177u);
    EXPECT_EQ(r.Entries()[0].severity, Severity::Warning);
}

// Asked to, every call and every public definition needs a prototype in scope: one before a
// K&R definition counts, static functions need none.
TEST_F(FeParser, PrototypesCanBeRequiredForCallsAndPublicDefinitions) {
    // The unit mixes calls that satisfy the rule with calls that don't. f and the pointer fp are
    // declared without parameter types, h isn't declared at all, and p has a prototype.
    const std::string unit =
        "int f();\nint p(int);\nint (*fp)();\n"
        "int g(void) { return f() + h() + p(1) + fp(); }\n"
        "int k(a) int a; { return a; }\nint p(a) int a; { return a; }\nstatic int s() { return 0; }\n";
    std::vector<std::string> found;
    for (const auto& e : Parse(unit, false, true).Entries())
        found.push_back(std::to_string(e.number) + "@" + std::to_string(e.line) + ":" + std::to_string(e.column));
    // The call of h gives two messages, 223 for the implicit declaration and 399 for the lacking
    // prototype. The call of p gives none, nor does its later K&R definition. k is public and has
    // no prototype, hence 400, while the static s is left alone.
    EXPECT_EQ(found, (std::vector<std::string>{"399@4:22", "223@4:28", "399@4:28", "399@4:41", "400@5:5"}));
    // With the switch off, the same unit holds no error.
    EXPECT_EQ(Parse(unit).Errors(), 0u);
}

TEST_F(FeParser, TheExtendedLanguageReadsInlineAssemblerAndSegmentOperators) {
    // The third argument turns the extended language on. Without it, an assembler line at file
    // scope is among the table's invalid programs. The segment operator is covered by the absence
    // of diagnostics, the assembler text by the dump.
    const FeDiagnosticRecorder& r =
        Parse("void f(void) { asm(\"nop\"); }\nvoid *b = __segment_begin(\"DATA\");\n", true);
    EXPECT_EQ(r.Text(), "");
    const std::string dump = DumpUnit(Unit());
    EXPECT_NE(dump.find("asm \"nop\""), std::string::npos) << dump;
}

}  // namespace
}  // namespace fe
