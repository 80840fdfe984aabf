// The adaptor's hooks on whole units: the extended keywords and the pragmas before a
// declaration reach its variable or routine record, with the messages the hooks give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/compiler_core/src/message/MsConsoleFactory.h"
#include "core/compiler_core/src/ir/PaAccessors.h"
#include "core/compiler_core/src/ir/PaDiagnosticsBridge.h"
#include "core/compiler_core/src/ir/PaEDG.h"
#include "core/compiler_core/src/ir/PaEDGHooks.h"
#include "core/compiler_core/src/ir/PaPragmas.h"
#include "core/compiler_core/src/ir/PaSourceLineSequenceEDG.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/ir/PaTargetControl.h"
#include "core/compiler_core/src/parser/frontend/FeFrontEndState.h"
#include "core/compiler_core/test/MessageCapture.h"
#include "ToolUtil/console/MsConsole.h"

namespace {

// The console's numbers of the messages a unit gave, with their lines.
class NumberCapture : public MsMessageHandler {
public:
    void Handle(const MsMessage& message) override {
        // The line is worked out here and not later, because the position holds only a sequence
        // number and the next Parse releases the source files it is looked up in.
        const fe::Position where = PaFrontEndPosition(message.Range().Start());
        const fe::SequenceInfo info = fe::SourceFileForSeq(where.sequence);
        // The adaptor's own messages are "Pa" n for the front end's number 1054 + n.
        const bool adaptor = message.Id().TagKey() == MsMessageId("Pa", 1).TagKey();
        const int number = message.Id().Number() + (adaptor ? 1054 : 0);
        numbers.push_back(std::to_string(number) + "@" + std::to_string(info.line));
    }
    std::vector<std::string> numbers;
};

// A target that keeps the memory given to temporaries and refuses located automatic objects.
class RecordingTarget : public quillc::PaTargetControl {
public:
    // 255 means that no memory was given, as in MemoryOf, so an automatic object without a memory
    // keyword is moved to 2, the number registered for __tiny. The false answer for a located
    // automatic object is what leads to the 1058 expected for "int a @ 0x10" inside a function.
    bool CheckVariableDeclaration(quillc::PaDeclarationFacts& facts) const override {
        ++variableChecks;
        if (facts.automatic && facts.memory == 255)
            facts.memory = 2;
        return !(facts.automatic && facts.located);
    }
    bool ParstEquivalent(std::uint16_t, std::uint16_t) const override { return false; }
    // 38 is the number registered for __near. The default is not written into a variable's type: a
    // plain "int b;" still answers 255 from MemoryOf.
    std::uint16_t DefaultDataMemory() const override { return 38; }
    mutable int variableChecks = 0;
};

// Walks the scope's linked list and answers the first variable whose name has the same text, or
// null. Most callers use the result without a check, so the name they ask for must be declared in
// the unit just parsed.
const fe::Variable* FindVariable(const fe::Scope* scope, std::string_view name) {
    for (const fe::Variable* v = scope->variables; v != nullptr; v = v->next) {
        if (name == v->name)
            return v;
    }
    return nullptr;
}

// Routines hang in a list of their own, so a function is not found through FindVariable and needs
// this walk.
const fe::Routine* FindRoutine(const fe::Scope* scope, std::string_view name) {
    for (const fe::Routine* r = scope->routines; r != nullptr; r = r->next) {
        if (name == r->name)
            return r;
    }
    return nullptr;
}

// The kQualMemory test tells whether a memory is set at all, and the number itself is read from
// kQualMemoryShift upwards, cut to eight bits. The two are kept apart because 0 is a real memory,
// that of __func, so "none" needs the separate answer 255.
std::uint8_t MemoryOf(const fe::TypeRecord* type) {
    const std::uint64_t q = fe::QualifiersOf(type);
    return (q & fe::kQualMemory) != 0 ? static_cast<std::uint8_t>(q >> fe::kQualMemoryShift) : 255;
}

class PaHooks : public testing::Test {
protected:
    // These registrations are made once for the whole suite. Neither SetUp, TearDown nor Parse
    // repeats them, so they have to outlast the configuration and unit resets between the tests.
    static void SetUpTestSuite() {
        MsInstallConsoleFactory();
        PaEDG::RegisterMessages();
        fe::InitializeOnce();
        PaRegisterPragmas();
        // The SAM8 set-up's keywords, in the order the set-up registers them.
        PaEDG::RegisterAttributeKeyword(106, "__tiny", 2, -1, true, 1, "");
        // The third argument is the keyword's number on data and the fourth its number on
        // functions, with -1 where it does not apply. __near therefore gives memory 38 on a
        // variable, and __monitor attribute bit 1 on a function.
        PaEDG::RegisterAttributeKeyword(106, "__near", 38, -1, true, 1, "");
        // With -1 for data and 0 for functions, __func on a variable is reported as 1096, and on a
        // function it gives memory 0.
        PaEDG::RegisterAttributeKeyword(106, "__func", -1, 0, true, 1, "");
        PaEDG::RegisterAttributeKeyword(105, "__restricted", 17, -1, true, 1, "");
        PaEDG::RegisterAttributeKeyword(105, "interrupt", -1, 0, true, 1, "");
        PaEDG::RegisterAttributeKeyword(105, "__monitor", -1, 1, true, 1, "");
        // Keywords of kind 107 set bits in the record's attributes[0], whereas those of kind 105
        // set bits in the type's qualifiers.
        PaEDG::RegisterAttributeKeyword(107, "__no_init", 0, -1, true, 1, "");
        PaEDG::RegisterAttributeKeyword(107, "__root", 1, 1, true, 1, "");
        // __intrinsic shares number 0 with __no_init. That is no clash, since one applies to
        // functions and the other to data, but bit 0 can only be read together with the kind of
        // record.
        PaEDG::RegisterAttributeKeyword(107, "__intrinsic", -1, 0, true, 0, "");
        PaEDG::RegisterAttributeKeyword(107, "__fast", -1, 20, true, 1, "");
        // The second argument is the size of a pointer into the memory and the last the size of
        // its largest object. For __tiny that means one-byte pointers and at most 127 bytes, so
        // char[127] fits and char[128] gives 395.
        PaEDG::RegisterMemory(2, 1, 1, false, 127);
        PaEDG::RegisterMemory(38, 2, 1, false, 32767);
        PaEDG::RegisterMemory(0, 2, 1, true, -1);
    }
    void SetUp() override {
        MsConsole::Instance().SetHandler(&capture_);
        PaEDG::SetTargetControl(&target_);
        PaEDG::SetPragmaFlags(true, true);
    }
    // The target is a member of the fixture, which gtest destroys after each test, so the global
    // pointer to it is taken back here. The empty table likewise removes the adaptor's hooks.
    void TearDown() override {
        fe::ReleaseSourceFiles();
        fe::InstallHooks(fe::HookTable());
        PaEDG::SetTargetControl(nullptr);
    }
    // Parses `text` (extended language unless told otherwise) and answers the messages.
    const std::vector<std::string>& Parse(const std::string& text, bool extended = true) {
        fe::ReleaseSourceFiles();
        // The reset has to come before the settings below, which it would otherwise undo.
        fe::ResetConfiguration();
        fe::Configuration& c = fe::Config();
        const fe::TypeLayout sizes[11] = {{1, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}, {2, 1},
                                          {2, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}};
        std::copy(std::begin(sizes), std::end(sizes), c.integers);
        for (fe::TypeLayout& f : c.floats)
            f = {4, 1};
        // Plain data pointers take two bytes, which lets a test tell them from the one-byte
        // pointers into __tiny.
        c.dataPointer = {2, 1};
        c.extendedLanguage = extended;
        PaPragmas() = PaPragmaState();
        fe::HookTable hooks;
        // The bridge takes the front end's own diagnostics to the console, where capture_ receives
        // them. Without it, numbers such as 177 or 395 would not show up.
        hooks.diagnostics = &PaDiagnosticsBridge::Instance();
        PaEDG::InstallDeclarationHooks(hooks);
        PaEDG::ResetUnitState();
        // The table is installed only when it is filled and the adaptor's unit state is cleared,
        // and before any text is read, so that the first declaration already meets the hooks.
        fe::InstallHooks(hooks);
        capture_.numbers.clear();
        fe::StartCompilationFromText("h.c", text);
        fe::TranslateUnit();
        // This is a reference to the capture's own vector, which the next Parse clears. A result
        // needed for longer has to be copied.
        return capture_.numbers;
    }
    // Reads the current unit, so records found through it belong to the text parsed last.
    const fe::Scope* File() { return fe::Unit().fileScope; }

    NumberCapture capture_;
    RecordingTarget target_;
};

using Numbers = std::vector<std::string>;

TEST_F(PaHooks, KeywordsReachTheirRecordsWithTheirMeaning) {
    EXPECT_EQ(Parse("__near int n;\n"
                    "__no_init __root char buffer[4];\n"
                    "interrupt void isr(void) {}\n"
                    "__monitor __intrinsic __fast void m(void);\n"
                    "__func void far(void);\n"
                    "__restricted int r;\n"
                    "char __tiny *tp;\n"),
              Numbers{});
    // 38 is the data number that __near was registered with.
    EXPECT_EQ(MemoryOf(FindVariable(File(), "n")->type), 38);
    const fe::Variable* buffer = FindVariable(File(), "buffer");
    EXPECT_EQ(buffer->attributes[0], 3u);   // no_init and root
    const fe::Routine* isr = FindRoutine(File(), "isr");
    // interrupt has function number 0, so its bit is the first one at kQualAttributeShift.
    EXPECT_NE(fe::QualifiersOf(isr->type) & (std::uint64_t{1} << fe::kQualAttributeShift), 0u);
    const fe::Routine* m = FindRoutine(File(), "m");
    // __monitor has function number 1, hence the bit one above that of interrupt.
    EXPECT_NE(fe::QualifiersOf(m->type) & (std::uint64_t{1} << (fe::kQualAttributeShift + 1)), 0u);
    // The value is 1 + 0x100000 = 0x100001. __monitor adds nothing to it, although it stands in
    // the same declaration, because its bit is in the type.
    EXPECT_EQ(m->attributes[0], (1u << 0) | (1u << 20));   // intrinsic and fast
    // 0 is the number of the __func memory here; a function without a memory would answer 255.
    EXPECT_EQ(MemoryOf(FindRoutine(File(), "far")->type), 0);
    // __restricted was registered with data number 17, so its bit lies 17 above the shift.
    EXPECT_NE(fe::QualifiersOf(FindVariable(File(), "r")->type) & (std::uint64_t{1} << (fe::kQualAttributeShift + 17)), 0u);
    // A pointer into the tiny memory has the tiny memory's pointer size.
    EXPECT_EQ(fe::SkipTypeRefs(FindVariable(File(), "tp")->type)->size, 1u);
    // The memory of temporaries is asked once, when the first body is read.
    EXPECT_EQ(isr->temporaryMemory, 2);
}

TEST_F(PaHooks, DeclarationsThatDoNotFitTheirKindAreReported) {
    struct Case {
        const char* text;
        Numbers numbers;
    };
    const Case cases[] = {
        // An initialized __no_init variable loses the attribute (a warning).
        {"__no_init int x = 1;\n", {"1088@1"}},
        {"interrupt int notAFunction;\n", {"1056@1"}},
        {"__func int data;\n", {"1096@1"}},
        {"__no_init void f(void);\n", {"1058@1"}},
        {"__near __tiny int two;\n", {"1065@1"}},
        // Larger than the largest object of its memory.
        {"__tiny char big[128];\n__tiny char fits[127];\n", {"395@1"}},
        {"struct s { char c[200]; };\n__tiny struct s t;\n", {"103@2"}},
        // The target refuses a located automatic object.
        {"void f(void) { __no_init int a @ 0x10; a = 1; }\n", {"1058@1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parse(c.text), c.numbers);
    }
    // The loop has left another unit behind, so the first text is parsed again to look at its
    // record. The message alone would not show that the __no_init bit, number 0, is really gone.
    Parse("__no_init int x = 1;\n");
    EXPECT_EQ(FindVariable(File(), "x")->attributes[0], 0u);
}

TEST_F(PaHooks, KeywordsWithoutTheExtendedLanguage) {
    // A name with "__" names the extension; the bare form is an ordinary identifier then.
    EXPECT_EQ(Parse("__near int n;\n", false), Numbers{"1085@1"});
    // "interrupt" is registered as a keyword, yet here it must come through as the name of a
    // variable without a message.
    EXPECT_EQ(Parse("int interrupt;\n", false), Numbers{});
    EXPECT_EQ(Parse("__intrinsic void f(void);\n", false), Numbers{"1089@1"});
}

TEST_F(PaHooks, DeclarationPragmasApplyToTheNextDeclaration) {
    EXPECT_EQ(Parse("#pragma type_attribute=__near\n"
                    "int a;\n"
                    "int b;\n"
                    "#pragma object_attribute=__no_init\n"
                    "char c;\n"
                    "#pragma location=0x40\n"
                    "__no_init char port;\n"
                    "#pragma location=\"SEG\"\n"
                    "const char table[2] = {1, 2};\n"
                    "__no_init char placed @ 0x50;\n"
                    "#pragma data_alignment=4\n"
                    "int aligned;\n"
                    "#pragma required=b\n"
                    "int keeper;\n"
                    "#pragma vector=3, 4\n"
                    "interrupt void isr(void) {}\n"
                    "#pragma inline=forced\n"
                    "int twice(int x) { return 2 * x; }\n"
                    "#pragma optimize=s 9\n"
                    "void tuned(void) {}\n"),
              Numbers{});
    EXPECT_EQ(MemoryOf(FindVariable(File(), "a")->type), 38);
    EXPECT_EQ(MemoryOf(FindVariable(File(), "b")->type), 255);
    EXPECT_EQ(FindVariable(File(), "c")->attributes[0], 1u);
    const fe::Variable* port = FindVariable(File(), "port");
    // The flag is checked besides the address because a location can also be a segment name, which
    // is kept in locationString instead.
    EXPECT_TRUE(port->located);
    EXPECT_EQ(port->address, 0x40u);
    EXPECT_STREQ(FindVariable(File(), "table")->locationString, "SEG");
    EXPECT_EQ(FindVariable(File(), "placed")->address, 0x50u);
    EXPECT_EQ(FindVariable(File(), "aligned")->alignment, 4u);
    // The count is asserted first, so that a missing entry ends the test before element 0 is read.
    ASSERT_EQ(FindVariable(File(), "keeper")->required.size(), 1u);
    EXPECT_STREQ(FindVariable(File(), "keeper")->required[0], "b");
    EXPECT_EQ(FindRoutine(File(), "isr")->vectors, (std::vector<std::uint64_t>{3, 4}));
    EXPECT_EQ(FindRoutine(File(), "twice")->forcedInline, 1);
    const fe::Routine* tuned = FindRoutine(File(), "tuned");
    ASSERT_EQ(tuned->pragmas.size(), 1u);
    EXPECT_EQ(tuned->pragmas[0]->text, "optimize=s 9");
}

TEST_F(PaHooks, PragmaConflictsAreReported) {
    struct Case {
        const char* text;
        Numbers numbers;
    };
    const Case cases[] = {
        {"#pragma location=0x20\n__no_init char p @ 0x10;\n", {"1079@2"}},
        {"#pragma location=0x10\n__no_init char p @ 0x10;\n", {}},
        {"#pragma location=1\n#pragma location=2\nint x;\n", {"1076@2"}},
        {"#pragma type_attribute=__near\n#pragma type_attribute=__tiny\nint x;\n", {"1074@2"}},
        {"#pragma object_attribute=__fast\nint x;\n", {"1081@2"}},
        {"#pragma object_attribute=__no_init\nvoid f(void);\n", {"1082@2"}},
        {"#pragma type_attribute=__tiny\n__near int x;\n", {"1065@2"}},
        {"#pragma data_alignment=2\n#pragma data_alignment=4\nint x;\n", {"1114@2"}},
        {"#pragma function=[5]\n#pragma vector=6\ninterrupt void f(void) {}\n", {"1080@3"}},
        {"#pragma module_name=\"m\"\n#pragma module_name=\"n\"\n", {"1114@2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parse(c.text), c.numbers);
    }
    Parse("#pragma function=[5]\n#pragma vector=6\ninterrupt void f(void) {}\n");
    EXPECT_EQ(FindRoutine(File(), "f")->vectors, (std::vector<std::uint64_t>{6}));
}

TEST_F(PaHooks, HandledPragmasActWhereTheyStand) {
    EXPECT_EQ(Parse("#pragma memory=dataseg(MYSEG):__near\n"
                    "int x;\n"
                    "const int k = 1;\n"
                    "#pragma memory=default\n"
                    "int y;\n"
                    "#pragma memory=__tiny\n"
                    "int t;\n"
                    "void f(void) { int local; local = 0; }\n"
                    "#pragma memory=default\n"
                    "#pragma function=__monitor\n"
                    "void g(void);\n"
                    "#pragma function=default\n"
                    "void h(void);\n"
                    "#pragma constseg=CONSTS\n"
                    "const char c = 1;\n"
                    "char notConst;\n"
                    "#pragma constseg=default\n"),
              Numbers{});
    const fe::Variable* x = FindVariable(File(), "x");
    EXPECT_STREQ(x->locationString, "MYSEG");
    EXPECT_EQ(MemoryOf(x->type), 38);
    EXPECT_EQ(FindVariable(File(), "k")->locationString, nullptr);
    EXPECT_EQ(MemoryOf(FindVariable(File(), "y")->type), 255);
    EXPECT_EQ(MemoryOf(FindVariable(File(), "t")->type), 2);
    EXPECT_NE(fe::QualifiersOf(FindRoutine(File(), "g")->type) & (std::uint64_t{1} << (fe::kQualAttributeShift + 1)), 0u);
    // h follows function=default, so none of the type attribute bits may be left over from g.
    EXPECT_EQ(fe::QualifiersOf(FindRoutine(File(), "h")->type) & fe::kQualTypeAttributes, 0u);
    EXPECT_STREQ(FindVariable(File(), "c")->locationString, "CONSTS");
    EXPECT_EQ(FindVariable(File(), "notConst")->locationString, nullptr);
}

TEST_F(PaHooks, DiagnosticPragmasChangeLevelsFromTheirLine) {
    EXPECT_EQ(Parse("#pragma diag_suppress=Pe177\n"
                    "void f(void) { int unused; }\n"
                    "#pragma diag_default=Pe177\n"
                    "void g(void) { int unused; }\n"),
              Numbers{"177@4"});
}

// The limit is 256 characters. That length passes, and 257 gives 397 whether the name is a bare
// word, a quoted string or the location after "@".
TEST_F(PaHooks, SegmentNamesAreBounded) {
    const std::string longest(256, 's');
    EXPECT_EQ(Parse("#pragma constseg=" + longest + "\nconst char c = 1;\n"), Numbers{});
    EXPECT_EQ(Parse("#pragma constseg=" + longest + "s\n#pragma dataseg=\"" + longest + "x\"\n"),
              (Numbers{"397@1", "397@2"}));
    EXPECT_EQ(Parse("__no_init char p @ \"" + longest + "x\";\n"), Numbers{"397@1"});
}

TEST_F(PaHooks, OnlyCModeNeedsTheFileScope) {
    EXPECT_EQ(Parse("#pragma language=only_C_mode\nint x;\n"), Numbers{});
    EXPECT_EQ(Parse("void f(void) {\n#pragma language=only_C_mode\n}\n"), Numbers{"1119@2"});
}

// The typedef names of a scope's type list, in order.
std::vector<std::string> TypedefNames(const fe::Scope* scope) {
    std::vector<std::string> names;
    for (const fe::TypeRecord* type : scope->types) {
        // Both tests are needed before the name is read: the list can hold records of other kinds,
        // and typedefName may be null.
        if (type->kind == fe::TypeKind::TypeRef && type->typedefName != nullptr)
            names.push_back(type->typedefName->name);
    }
    return names;
}

TEST_F(PaHooks, ImportantTypedefsStayInTheTypeListsAndOthersOnlyWhenNamed) {
    EXPECT_EQ(Parse("typedef int unused_t;\n"
                    "typedef int used_t;\n"
                    "#pragma important_typedef\n"
                    "typedef unsigned char reg_t, *reg_p;\n"
                    "used_t v;\n"
                    "void f(void) {\n"
                    "#pragma important_typedef\n"
                    "    typedef long local_t;\n"
                    "    typedef long dropped_t;\n"
                    "}\n"),
              Numbers{});
    EXPECT_EQ(TypedefNames(File()), (std::vector<std::string>{"used_t", "reg_t", "reg_p"}));
    // Typedefs of a block are listed in the block's own scope, which is reached through the
    // routine's body region as an index into regionScopes.
    const fe::Scope* body = fe::Unit().regionScopes[FindRoutine(File(), "f")->bodyRegion];
    EXPECT_EQ(TypedefNames(body), std::vector<std::string>{"local_t"});
    for (const fe::TypeRecord* type : File()->types)
        EXPECT_EQ((type->recordFlags & fe::kTypeKept) != 0, std::string(type->typedefName->name) != "used_t");
}

TEST_F(PaHooks, ImportantTypedefBeforeAnythingButATypedefIsMisplaced) {
    struct Case {
        const char* text;
        Numbers numbers;
    };
    const Case cases[] = {
        {"#pragma important_typedef\nint x;\n", {"1119@1"}},
        {"#pragma important_typedef\nvoid f(void) {}\n", {"1119@1"}},
        {"#pragma important_typedef\nstruct s { int a; };\n", {"1119@1"}},
        {"void f(int a) {\n#pragma important_typedef\n  a++;\n  { typedef int t; }\n}\n", {"1119@2"}},
        {"int x;\n#pragma important_typedef\n", {"1119@2"}},
        // One pragma serves the typedef that follows it only.
        {"#pragma important_typedef\ntypedef int a_t;\nint y;\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.numbers) << c.text;
}

TEST_F(PaHooks, RecordsLeadToTheirSymbolsAndTypes) {
    EXPECT_EQ(Parse("int g;\nint f(int a) { int b = a; return b; }\n"), Numbers{});
    const fe::Variable* g = FindVariable(File(), "g");
    quillc::PaSymbol* symbol = PaSymbolForVariable(g);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(PaSymbolForEntry(g->entry), symbol);
    // A second lookup must answer the same object, so symbols can be compared by pointer.
    EXPECT_EQ(PaSymbolForVariable(g), symbol);
    EXPECT_EQ(PaSymbolForRoutine(FindRoutine(File(), "f"))->Name(), std::string("f"));
    // A null record is answered with null by the variable and the type lookup.
    EXPECT_EQ(PaSymbolForVariable(nullptr), nullptr);
    EXPECT_EQ(PaTypeForRecord(nullptr), nullptr);
    EXPECT_NE(PaVoidTypeHandle(), nullptr);
    // A block-local object's declaration has a range: its scope starts there.
    const fe::Scope* body = fe::Unit().regionScopes[FindRoutine(File(), "f")->bodyRegion];
    // Objects of a block are in localVariables, not in the variables list that FindVariable walks.
    const fe::Variable* b = body->localVariables;
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->range, nullptr);
    // Column 20 is the b in "int b = a;" on the second line; the type before it starts at column
    // 16. The range thus begins at the declared name.
    EXPECT_EQ(b->range->start.column, 20);
    EXPECT_LT(b->range->start.column, b->range->end.column);
    ASSERT_NE(body->parameters->range, nullptr);
}

// Writes down each call as one string, so a single comparison checks the calls, their arguments
// and their order.
class Receiver : public PaEDG::ModuleDataReceiver {
public:
    void AddRuntimeModel(const std::string& key, const std::string& value) override {
        calls.push_back("rtmodel " + key + "=" + value);
    }
    void MarkDebuggerSupport() override { calls.push_back("debugger"); }
    void AddPublicEquate(const std::string& name, std::int64_t value) override {
        calls.push_back("equ " + name + "=" + std::to_string(value));
    }
    void SetModuleName(int mode, const std::string& name) override {
        calls.push_back("module " + std::to_string(mode) + " " + name);
    }
    void DeclareSegment(const std::string& name, std::uint8_t memory, std::uint64_t alignment) override {
        // std::to_string turns the eight-bit memory into an int, so 38 appears as digits and not
        // as a character.
        calls.push_back("segment " + name + " " + std::to_string(memory) + " " + std::to_string(alignment));
    }
    std::vector<std::string> calls;
};

TEST_F(PaHooks, TheModuleDataIsHandedOverInOrder) {
    EXPECT_EQ(Parse("#pragma public_equ=\"limit\", 32\n"
                    "#pragma rtmodel=\"__core\", \"sam8\"\n"
                    "#pragma probix_support=io\n"
                    "#pragma module_name=library_build\n"
                    "#pragma segment=\"MINE\" __near 4\n"
                    "int x;\n"),
              Numbers{});
    Receiver receiver;
    PaEDG::HandOverModuleData(receiver);
    // The order is that of the handover and not of the source: public_equ is written first, yet
    // limit comes after the runtime model and the debugger calls. The bare word library_build
    // gives mode 1 with an empty name, hence the space at the end of "module 1 ". The segment's 38
    // is the number of __near.
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"rtmodel __core=sam8", "debugger", "equ ?DBG_0T=0",
                                                        "equ limit=32", "module 1 ", "segment MINE 38 4"}));
}

}  // namespace
