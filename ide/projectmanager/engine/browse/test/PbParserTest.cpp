/*
 * Browses small sources through PbDatabase and compares the resulting index with expected lines.
 * The text is written to a file, Browse scans and parses it into the database, and an operation
 * passed to ForEach turns every entry into text. Entries arrive sorted by key, with upper case
 * before lower case, so the expected lists do not follow the source order. Further tests cover
 * recovery after syntax errors, limits of nesting, positions, options, and what a failed run
 * leaves for the next one on the same database.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "BrowseTestFiles.h"
#include "ide/projectmanager/engine/browse/PbDatabase.h"
#include "ide/projectmanager/engine/browse/PbInfo.h"

namespace {

// Turns a kind into a word so that a failed comparison can be read; a kind without a case shows up
// as "other" instead of vanishing.
const char* KindTag(int kind)
{
    switch (kind) {
    case kPbClass: return "class";
    case kPbEnum: return "enum";
    case kPbUnion: return "union";
    case kPbTypedef: return "typedef";
    case kPbFunction: return "function";
    case kPbField: return "field";
    case kPbEnumConstant: return "constant";
    case kPbNamespace: return "namespace";
    case kPbVariable: return "variable";
    case kPbMacro: return "macro";
    case kPbFunctionTemplate: return "function-template";
    case kPbClassTemplate: return "class-template";
    default: return "other";
    }
}

// Every index entry as "kind key", with " in PARENT" and " : TYPE" when it has them.
class Listing : public PbOperation {
public:
    void Apply(const std::string& key, PbInfo* entity) override
    {
        std::string line = std::string(KindTag(entity->Kind())) + " " + key;
        // The key is the bare name, while the index name may add parameters: int f(int a) { } has
        // the key f and the index name f(int), which gives "function f as f(int)".
        if (entity->IndexName() != key)
            line += " as " + entity->IndexName();
        if (entity->Parent() != nullptr)
            line += " in " + entity->Parent()->FullName();
        if (!entity->TypeName().empty())
            line += " : " + entity->TypeName();
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

struct Browsed {
    Lines entities;
    Lines diagnostics;
};

// Uses a new database for each text, so no case sees entries of another. The hook has to be set
// before Browse, because the messages come while the file is parsed. The result holds only strings
// and stays valid after the database is gone.
Browsed BrowseText(const std::string& text, const std::vector<std::string>& options = {})
{
    BrowseTestFiles files;
    PbDatabase database;
    Browsed result;
    database.SetDiagnosticHook([&](const std::string& message) { result.diagnostics.push_back(message); });
    database.Browse(files.Write("t.c", text), nullptr, {}, options);
    Listing listing;
    database.ForEach(listing);
    result.entities = listing.lines;
    return result;
}

Lines EntitiesOf(const std::string& text) { return BrowseText(text).entities; }

TEST(PbParser, RecordsDefinitionsAndPassesOverDeclarations)
{
    struct Case {
        const char* text;
        Lines entities;
    };
    // Only what is defined gets an entry: extern int z and int f(int) leave none, yet extern "C"
    // int q does. An empty parameter list is shown as (void), and an array parameter as a pointer,
    // so int m[2][3] becomes int**. Where a construct is not recorded, such as the unnamed
    // namespace, the static inline function or X<int> v, a variable placed after it shows that the
    // parser went on correctly.
    const Case cases[] = {
        {"", {}},
        {"int x, *y;", {"variable x", "variable y"}},
        {"extern int z; int f(int);", {}},
        {"int f(int a) { return a; }", {"function f as f(int)"}},
        {"static int s; register int r; auto int a;", {"variable a", "variable r", "variable s"}},
        {"int g(void) { } char *h() { } long k(int a, char *b, ...) { }",
         {"function g as g(void)", "function h as h(void)", "function k as k(int, char*, ...)"}},
        {"main() { }", {"function main as main(void)"}},
        {"typedef int T;", {"typedef T"}},
        {"typedef int (*P)(int);", {"typedef P"}},
        {"typedef int F(int);", {"typedef F"}},
        {"enum E { A, B = 2 };", {"constant A in E", "constant B in E", "enum E"}},
        {"enum { C };", {"enum <unnamed>", "constant C in <unnamed>"}},
        {"enum E { A, };", {"constant A in E", "enum E"}},
        {"namespace N { int v; }", {"namespace N", "variable v in N"}},
        {"namespace { int w; } int after;", {"variable after"}},
        {"extern \"C\" { int w; } extern \"C\" int q;", {"variable q", "variable w"}},
        {"int a[] = { 1, { 2, 3 } };", {"variable a"}},
        {"static inline int f() { } int ok;", {"variable ok"}},
        {"unsigned short int a; unsigned long long b; signed char c;", {"variable a", "variable b", "variable c"}},
        // A broken declarator list still records the declarator before the break.
        {"long long int a; long unsigned int b; int c;", {"variable a", "variable b", "variable c"}},
        {"int a[2][3]; int b;", {"variable a", "variable b"}},
        {"void f(int m[2][3]) { }", {"function f as f(int**)"}},
        {"int a = (int)3; int b = 1 && 2; int c = a < b > c; int d = a + b * c - d & e == f;",
         {"variable a", "variable b", "variable c", "variable d"}},
        {"int sfr @ 0x10; char buf[N] @ 0x20;", {"variable buf", "variable sfr"}},
        {"int x : 3;", {"variable x"}},
        {"X<int> v; int w;", {"variable w"}},
        {"A::template B<int>::c d; int w;", {"variable d", "variable w"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntitiesOf(c.text), c.entities) << c.text;
}

TEST(PbParser, RecordsClassesTheirMembersAndBases)
{
    struct Case {
        const char* text;
        Lines entities;
    };
    // Member functions are recorded only with a body, and a destructor has a blank after its tilde
    // in the key. S::S without a known S gets no parent, while N::g finds the namespace N. In the
    // row with "public {" the broken base list loses a and leaves D open, so the later b becomes a
    // field of D. The type of a variable is the name of its class without the pointer, so both
    // origin and p show P.
    const Case cases[] = {
        {"struct S { int a; void g() { } void h(); S(); ~S() { } };",
         {"class S", "field a in S", "function g as g(void) in S", "function ~ S as ~ S(void) in S"}},
        {"S::S(int v) : a(v) { }", {"function S as S(int)"}},
        {"struct S { }; class D : public S { int a; };", {"class D", "class S", "field a in D"}},
        {"class D : public Missing { };", {"class D"}},
        {"class D : public { int a; }; int b;", {"class D", "field b in D"}},
        {"struct S { friend class F; int m; };", {"class S", "field m in S"}},
        {"struct S { virtual int f() = 0; int m; };", {"class S", "field m in S"}},
        {"union U { int i; float f; };", {"union U", "field f in U", "field i in U"}},
        {"struct P { int x; }; struct P origin; P *p;",
         {"class P", "variable origin : P", "variable p : P", "field x in P"}},
        {"typedef struct { int a; } T;", {"class <unnamed>", "typedef T : <unnamed>", "field a in <unnamed>"}},
        {"typedef struct T { int a; } T;", {"class T", "field a in T"}},
        {"struct S { int a; }; typedef struct S T; typedef int I;",
         {"typedef I", "class S", "typedef T : S", "field a in S"}},
        {"struct O { struct I { int x; } i; };", {"class I in O", "class O", "field i in O : O::I", "field x in O::I"}},
        {"namespace N { int f(int a) { } } int N::g() { }",
         {"namespace N", "function f as f(int) in N", "function g as g(void) in N"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntitiesOf(c.text), c.entities) << c.text;
}

TEST(PbParser, RecordsTemplatesWithTheirParameters)
{
    struct Case {
        const char* text;
        Lines entities;
    };
    // The index name shows the first template parameter only, so P with T and U becomes P<T>. The
    // parent of a member is the plain name C, not C<T>. Specializations, forward declarations and
    // the template with a base class leave no entry.
    const Case cases[] = {
        {"template<class T> class C { T m; };", {"class-template C as C<T>", "field m in C"}},
        {"template<class T> class C2 : public B { };", {}},
        {"template<class T> T max(T a, T b) { return a; }", {"function-template max as max<T>"}},
        {"template<> class C<int> { };", {}},
        {"template<class T, class U> class P { };", {"class-template P as P<T>"}},
        {"template<template<class U> class TT> class Q { };", {"class-template Q as Q<TT<U>>"}},
        {"template<class T> class C;", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntitiesOf(c.text), c.entities) << c.text;
}

TEST(PbParser, RecordsMacrosWhereTheyAreDefined)
{
    // A definition without a name, or with a parameter list that is not closed on its line, makes
    // no macro and does not disturb the others.
    EXPECT_EQ(EntitiesOf("#define A 1\n#define F(x) x\n#define (x)\n#define G(a\n"), (Lines{"macro A", "macro F"}));
}

TEST(PbParser, ABrokenDeclarationLosesOnlyItself)
{
    // The variable b survives because its declarator was complete before the error. The function f
    // is lost inside its parameter list, and e because the text ends before its semicolon.
    EXPECT_EQ(EntitiesOf("int a; int b = ; int c; void f( { } int d; int e"),
              (Lines{"variable a", "variable b", "variable c", "variable d"}));
    const Browsed browsed = BrowseText("int a; = = ; int b;");
    EXPECT_EQ(browsed.entities, (Lines{"variable a", "variable b"}));
    // Two stray tokens in a row give one message, since the parser recovers at the semicolon
    // before it reports again.
    EXPECT_EQ(browsed.diagnostics, (Lines{"syntax error"}));
}

TEST(PbParser, AnAmbiguousMemberEndsTheParse)
{
    // X(y); can declare a constructor with a parameter of type y or a member y of type X. The
    // parser does not choose but stops, so m and after are missing, while before and X had already
    // been entered.
    const Browsed browsed = BrowseText("int before; class X { X(y); int m; }; int after;");
    EXPECT_EQ(browsed.entities, (Lines{"class X", "variable before"}));
    EXPECT_EQ(browsed.diagnostics, (Lines{"syntax is ambiguous"}));
}

TEST(PbParser, BracesNestedAHundredDeepExhaustTheStack)
{
    // The limit lies between 90 and 100 nested braces. Beyond it the whole parse ends, so neither
    // f nor after is recorded; only the variable entered earlier remains.
    const std::string deep = "int before; void f() " + std::string(100, '{') + std::string(100, '}') + " int after;";
    const Browsed browsed = BrowseText(deep);
    EXPECT_EQ(browsed.entities, (Lines{"variable before"}));
    EXPECT_EQ(browsed.diagnostics, (Lines{"memory exhausted"}));
    const std::string fits = "void f() " + std::string(90, '{') + std::string(90, '}') + " int after;";
    EXPECT_EQ(EntitiesOf(fits), (Lines{"variable after", "function f as f(void)"}));
}

TEST(PbParser, AClassBodyMayNotEndInAnotherFile)
{
    BrowseTestFiles files;
    files.Write("open.h", "struct S { int a;\n");
    // The field a is complete before the header ends and is therefore kept. The brace in m.c still
    // closes S, which is why c has no parent.
    const std::string main = files.Write("m.c", "#include \"open.h\"\nint b; };\nint c;\n");
    PbDatabase database;
    database.Browse(main, nullptr, {}, {});
    Listing listing;
    database.ForEach(listing);
    // The end of the header is an error in the body: the member around it is lost.
    EXPECT_EQ(listing.lines, (Lines{"class S", "field a in S", "variable c"}));
}

TEST(PbParser, AScopeMetAgainInsideItselfDoesNotEnterItself)
{
    BrowseTestFiles files;
    // The file includes itself inside the open union, so U is met again while it is its own
    // current scope. There must be one U without a parent, and copying the database must give the
    // same entries.
    const std::string self = files.Write("self.h", "union U { int i;\n#include \"self.h\"\n};\n");
    PbDatabase database;
    database.Browse(self, nullptr, {}, {});
    Listing listing;
    database.ForEach(listing);
    EXPECT_EQ(listing.lines, (Lines{"union U", "field i in U"}));
    const PbDatabase copy(database);
    Listing copied;
    copy.ForEach(copied);
    EXPECT_EQ(copied.lines, listing.lines);
}

TEST(PbParser, ScopesLeftOpenNestAsDeepAsTheSourceMakesThem)
{
    std::string text;
    // Each broken base list leaves its class open, so every class lands inside the one before it,
    // and last ends up 10000 scopes deep. Copying the database and building the full name must
    // both cope with that depth.
    for (int i = 0; i < 10000; ++i)
        text += "class D" + std::to_string(i) + " : public { };\n";
    text += "int last;\n";
    BrowseTestFiles files;
    PbDatabase database;
    database.Browse(files.Write("deep.c", text), nullptr, {}, {});
    struct Last : PbOperation {
        void Apply(const std::string& key, PbInfo* entity) override
        {
            if (key == "last")
                name = entity->FullName();
        }
        std::string name;
    } last;
    const PbDatabase copy(database);
    copy.ForEach(last);
    // rfind with position 0 tests for a prefix. The 11 characters taken below are the length of
    // "D9999::last".
    EXPECT_EQ(last.name.rfind("D0::D1::", 0), 0u);
    EXPECT_EQ(last.name.substr(last.name.size() - 11), "D9999::last");
}

TEST(PbParser, EntitiesCarryTheirFileLineAndColumn)
{
    BrowseTestFiles files;
    const std::string header = files.Write("h.h", "\n  struct P { int x; };\n");
    const std::string main = files.Write("m.c", "#include \"h.h\"\nint\n  v;\n");
    PbDatabase database;
    database.Browse(main, nullptr, {}, {});
    struct Where : PbOperation {
        void Apply(const std::string& key, PbInfo* entity) override
        {
            seen.push_back(key + "@" + entity->File() + ":" + std::to_string(entity->Line()) + ":" +
                           std::to_string(entity->Column()));
        }
        Lines seen;
    } where;
    database.ForEach(where);
    // Lines and columns count from 1 and point at the name, not at the start of the declaration:
    // in "  struct P" the name stands in column 10. An entity from a header carries the path of
    // the header.
    EXPECT_EQ(where.seen, (Lines{"P@" + header + ":2:10", "v@" + main + ":3:3", "x@" + header + ":2:18"}));
}

TEST(PbParser, ARunFailingOnItsOptionsKeepsTheFileAndLeavesNothingToTheNext)
{
    BrowseTestFiles files;
    files.Write("inc/h.h", "int from_header;");
    const std::string main = files.Write("m.c", "#include <h.h>\nint A;\n");
    PbDatabase database;
    database.Browse(main, nullptr, {}, {});
    try {
        // The last -I has no value, so the run fails after valid options came before it. The entry
        // A of the first run has to survive.
        database.Browse(main, nullptr, {{"A", "renamed"}}, {"-I", files.Path("inc"), "-D", "A=x", "-I"});
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unexpected end of options list!");
    }
    Listing kept;
    database.ForEach(kept);
    EXPECT_EQ(kept.lines, (Lines{"variable A"}));
    // Had the include folder or a definition of A stayed behind, this run would list from_header,
    // or x or renamed in place of A.
    database.Browse(main, nullptr, {}, {});
    Listing after;
    database.ForEach(after);
    EXPECT_EQ(after.lines, (Lines{"variable A"}));
}

TEST(PbParser, DefinitionsAndIncludeFoldersComeFromTheOptions)
{
    BrowseTestFiles files;
    files.Write("inc/h.h", "int from_header;");
    const std::string main = files.Write("m.c", "#include <h.h>\nint A; int B; int C;\n");
    PbDatabase database;
    // A is defined twice, and the predefined list wins over -D, so int A declares a variable named
    // predefined.
    database.Browse(main, nullptr, {{"A", "predefined"}},
                    {"-D", "A=x", "-D", "B=y=z", "-D", "C", "-I", files.Path("inc"), "-Ifoo"});
    Listing listing;
    database.ForEach(listing);
    // B=y=z makes B "y=z" (a declarator y with an initializer); C becomes 1, no declarator.
    EXPECT_EQ(listing.lines, (Lines{"variable from_header", "variable predefined", "variable y"}));
}

TEST(PbParser, AFatalScannerErrorFailsTheRunAndLeavesTheNextClean)
{
    BrowseTestFiles files;
    // The long comment makes the scanner fail while S is still open. Entries made before that
    // point stay, and b in the next run must not become a member of S.
    const std::string main = files.Write("m.c", "int a;\nstruct S {\n//" + std::string(140000, 'x') + "\n");
    PbDatabase database;
    EXPECT_THROW(database.Browse(main, nullptr, {}, {}), std::runtime_error);
    Listing listing;
    database.ForEach(listing);
    EXPECT_EQ(listing.lines, (Lines{"class S", "variable a"}));
    database.Browse(files.Write("n.c", "int b;"), nullptr, {}, {});
    Listing after;
    database.ForEach(after);
    EXPECT_EQ(after.lines, (Lines{"class S", "variable a", "variable b"}));
}

}  // namespace
