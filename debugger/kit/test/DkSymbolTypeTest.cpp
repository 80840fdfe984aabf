// The kit's symbol and type classes over the real kernel: a program built by gcc (its DWARF
// checked against gdb and nm) and a program assembled by quilla and linked by joinex.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "debugger/kernel/elf/test/GccProgram.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkRegister.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/kit/DkSymbolResolver.h"
#include "debugger/kit/DkType.h"
#include "debugger/kit/DkTypeDescription.h"
#include "debugger/kit/DkUle.h"
#include "debugger/kit/DkValue.h"
#include "tests/e2e/ToolRun.h"

namespace {

constexpr const char* kProgram =
    "typedef unsigned short word;\n"
    "enum colour { red, green = 5, blue };\n"
    "struct point { short x; long y; char tag[3]; };\n"
    "union both { int i; char c; };\n"
    "volatile int ticks;\n"
    "int counter = 5;\n"
    "static int twin = 11;\n"
    "struct point origin = {1, 2, \"ab\"};\n"
    "union both mixed;\n"
    "word words[4] = {1, 2, 3, 4};\n"
    "enum colour shade = green;\n"
    "int *where = &counter;\n"
    "float ratio = 1.5f;\n"
    "int other_twin(void);\n"
    "int add(int a, char b) { return a + b + twin; }\n"
    "void _start(void) {\n"
    "    static int calls;\n"
    "    int local = counter;\n"
    "    calls += add(local, 1) + other_twin();\n"
    "    ticks++;\n"
    "    for (;;) ;\n"
    "}\n";
// A second unit with a file-scope variable of the same name.
constexpr const char* kOther = "static int twin = 22;\nint other_twin(void) { return twin; }\n";

// A session of the kernel with the SAM8 descriptor and the fake driver, which the tests load
// their programs into.
class KernelSession : public testing::Test {
protected:
    void Start() {
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver(FAKE_DRIVER_PATH), 0);
        const char* args[] = {"--core", "sam8", "-d", "sim"};
        ASSERT_EQ(DkStartSession(4, args, nullptr), 0);
        DkSessionStarted();
        started_ = true;
    }
    void TearDown() override {
        if (!started_) return;
        DkExit();
        DkUnloadKernel();
    }
    bool started_ = false;
};

class GccSymbols : public KernelSession {
protected:
    void SetUp() override {
        if (!gcc_test::Have("gcc")) GTEST_SKIP() << "gcc is not installed";
        folder_ = std::make_unique<gcc_test::GccFolder>("kit-symbols", kProgram);
        std::ofstream(*folder_ / "other.c") << kOther;
        const std::string dir = folder_->Path().string();
        if (!gcc_test::Succeeds("cd " + dir + " && gcc " + gcc_test::kFlags +
                                " -gdwarf-2 -O0 -Wl,--build-id=none -Wl,-N -Wl,-Ttext=0x1000 -o app.elf prog.c other.c"))
            GTEST_SKIP() << "gcc -m32 cannot build here (install gcc-multilib)";
        Start();
        early_ = DkUle::FromText("counter", true);
        ASSERT_EQ(DkLoadApplication((*folder_ / "app.elf").c_str(), nullptr), 0);
    }
    void TearDown() override {
        early_ = DkUle();
        KernelSession::TearDown();
    }

    // What gdb prints for an expression on the program: the text after "= ".
    std::string Gdb(const std::string& expression) const {
        if (!gcc_test::Have("gdb")) return std::string();
        std::string out = gcc_test::Output("cd '" + folder_->Path().string() + "' && gdb -batch -nx -ex 'print " +
                                           expression + "' app.elf 2>/dev/null");
        const std::size_t equals = out.find("= ");
        if (equals == std::string::npos) return std::string();
        out = out.substr(equals + 2);
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }
    std::uint64_t GdbNumber(const std::string& expression) const { return std::strtoull(Gdb(expression).c_str(), nullptr, 0); }

    // nm's address of each defined symbol of the program.
    std::map<std::string, std::uint64_t> Nm() const {
        std::map<std::string, std::uint64_t> addresses;
        std::istringstream lines(gcc_test::Output("nm --defined-only '" + (*folder_ / "app.elf").string() + "'"));
        std::string address, kind, name;
        while (lines >> address >> kind >> name) addresses[name] = std::strtoull(address.c_str(), nullptr, 16);
        return addresses;
    }

    std::unique_ptr<gcc_test::GccFolder> folder_;
    DkUle early_;
};

// The kind views of a symbol answer its own handle for each of its kinds and no handle for the
// others; a name of any kind denotes what an expression takes it for, though the object file
// names each C object by a label too.
TEST_F(GccSymbols, KindViewsAndLookUpsByName) {
    const DkContext global = DkContext::GetGlobalContext();
    struct Case {
        const char* name;
        bool cVariable, function, typedefName, enumTag, structTag, enumerator;
    };
    const Case cases[] = {
        {"counter", true, false, false, false, false, false}, {"add", false, true, false, false, false, false},
        {"word", false, false, true, false, false, false},    {"colour", false, false, false, true, false, false},
        {"point", false, false, false, false, true, false},   {"green", false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        const DkSymbol symbol(c.name, global);
        ASSERT_NE(symbol.GetHandle(), nullptr) << c.name;
        EXPECT_EQ(symbol.GetName(), c.name);
        const auto same = [&](DkSymbolHandle* view, bool expected) {
            return view == (expected ? symbol.GetHandle() : nullptr);
        };
        EXPECT_TRUE(same(symbol.AsCVariableSymbol().GetHandle(), c.cVariable)) << c.name;
        EXPECT_TRUE(same(symbol.AsVariableSymbol().GetHandle(), c.cVariable)) << c.name;
        EXPECT_TRUE(same(symbol.AsFunctionSymbol().GetHandle(), c.function)) << c.name;
        EXPECT_TRUE(same(symbol.AsConstantSymbol().GetHandle(), c.function || c.enumerator)) << c.name;
        EXPECT_TRUE(same(symbol.AsTypedefSymbol().GetHandle(), c.typedefName)) << c.name;
        EXPECT_TRUE(same(symbol.AsEnumTagSymbol().GetHandle(), c.enumTag)) << c.name;
        EXPECT_TRUE(same(symbol.AsStructUnionTagSymbol().GetHandle(), c.structTag)) << c.name;
        EXPECT_TRUE(same(symbol.AsEnumSymbol().GetHandle(), c.enumerator)) << c.name;
        EXPECT_EQ(symbol.AsAsmLabelSymbol().GetHandle(), nullptr) << c.name;
        EXPECT_EQ(symbol.AsAsmVariableSymbol().GetHandle(), nullptr) << c.name;
        // Only labels of the module of absolute entries are valid for the trace.
        EXPECT_FALSE(symbol.IsValid()) << c.name;
    }
    // A class looks up its own kind only.
    EXPECT_EQ(DkFunctionSymbol("counter", global).GetHandle(), nullptr);
    EXPECT_EQ(DkCVariableSymbol("add", global).GetHandle(), nullptr);
    EXPECT_EQ(DkCVariableSymbol("counter", global).GetHandle(), DkSymbol("counter", global).GetHandle());
    EXPECT_EQ(DkSymbol("nowhere", global).GetHandle(), nullptr);
    // Each unit is a module of its own.
    EXPECT_EQ(DkSymbol("counter", global).GetModuleName(), "prog");
    EXPECT_EQ(DkSymbol("other_twin", global).GetModuleName(), "other");
    const DkSymbol none;
    EXPECT_EQ(none.AsFunctionSymbol().GetHandle(), nullptr);
    EXPECT_EQ(none.GetName(), "");
    EXPECT_EQ(none.GetType().GetHandle(), nullptr);
}

TEST_F(GccSymbols, LocationsValuesAndStaticStorage) {
    if (!gcc_test::Have("nm")) GTEST_SKIP() << "binutils are not installed";
    const DkContext global = DkContext::GetGlobalContext();
    const auto addresses = Nm();
    for (const char* name : {"add", "_start", "other_twin"}) {
        DcLocation at;
        ASSERT_TRUE(DkFunctionSymbol(name, global).GetLocation(at)) << name;
        EXPECT_EQ(at.GetAddress(), addresses.at(name)) << name;
        EXPECT_EQ(at.GetZone().GetName(), "Code") << name;
    }
    // Enumerators have the values the source gives them, in any context.
    for (const auto& [name, expected] : {std::pair<const char*, std::uint64_t>{"green", 5}, {"blue", 6}, {"red", 0}}) {
        const DkEnumSymbol enumerator(name, global);
        DkValue value, inContext;
        std::uint64_t number = 0, again = 0;
        ASSERT_EQ(enumerator.GetValue(value), 0) << name;
        ASSERT_TRUE(value.GetInteger(&number)) << name;
        EXPECT_EQ(number, expected) << name;
        ASSERT_EQ(enumerator.GetValueIn(inContext, global), 0) << name;
        ASSERT_TRUE(inContext.GetInteger(&again)) << name;
        EXPECT_EQ(again, expected) << name;
    }
    // A variable's value has the variable's type; without a symbol there is none.
    for (const char* name : {"counter", "origin", "ratio"}) {
        const DkCVariableSymbol variable(name, global);
        DkValue value;
        ASSERT_EQ(variable.GetValue(value), 0) << name;
        std::string valueType, symbolType;
        DkCType(value.GetType().first).GetName(valueType);
        variable.GetType().GetName(symbolType);
        EXPECT_EQ(valueType, symbolType) << name;
    }
    DkValue none;
    EXPECT_NE(DkVariableSymbol().GetValue(none), 0);

    // Static storage: file-scope and static locals have it, automatic variables do not.
    for (const char* name : {"counter", "calls"}) {
        const DkCVariableSymbol variable(name, global);
        DcLocation storage, at;
        EXPECT_TRUE(variable.GetStaticLocation(nullptr)) << name;
        ASSERT_TRUE(variable.GetStaticLocation(&storage)) << name;
        ASSERT_TRUE(variable.GetLocation(at)) << name;
        EXPECT_EQ(storage.GetAddress(), at.GetAddress()) << name;
    }
    std::vector<DkCVariableSymbol> locals;
    ASSERT_EQ(DkCVariableSymbol::FindByName("local", locals), 1u);
    DcLocation untouched(3u, 0x77);
    EXPECT_FALSE(locals[0].GetStaticLocation(nullptr));
    EXPECT_FALSE(locals[0].GetStaticLocation(&untouched));
    EXPECT_FALSE(locals[0].GetLocation(untouched));
    EXPECT_EQ(untouched.GetAddress(), 0x77u);
    // A symbol of another kind has no static storage of a variable.
    EXPECT_FALSE(DkCVariableSymbol(DkFunctionSymbol("add", global).GetHandle()).GetStaticLocation(nullptr));
    EXPECT_TRUE(DkCVariableSymbol("ticks", global).IsVolatile());
    EXPECT_FALSE(DkCVariableSymbol("counter", global).IsVolatile());
}

// The functions that gcc described in DWARF, as readelf reads them.
std::set<std::string> DwarfFunctions(const std::string& elf) {
    std::set<std::string> names;
    std::istringstream lines(gcc_test::Output("readelf --debug-dump=info '" + elf + "'"));
    bool inFunction = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("(DW_TAG_") != std::string::npos) inFunction = line.find("(DW_TAG_subprogram)") != std::string::npos;
        if (inFunction && line.find("DW_AT_name") != std::string::npos) {
            names.insert(line.substr(line.rfind(": ") + 2));
            inFunction = false;
        }
    }
    return names;
}

TEST_F(GccSymbols, SearchesByKindNameAndLocation) {
    if (!gcc_test::Have("readelf") || !gcc_test::Have("nm")) GTEST_SKIP() << "binutils are not installed";
    std::vector<DkFunctionSymbol> functions(3);
    const std::uint32_t count = DkFunctionSymbol::GetAll(functions);
    ASSERT_EQ(count, functions.size());
    std::set<std::string> names;
    for (const DkFunctionSymbol& function : functions) {
        EXPECT_EQ(function.AsFunctionSymbol().GetHandle(), function.GetHandle());
        names.insert(function.GetName());
    }
    EXPECT_EQ(names, DwarfFunctions((*folder_ / "app.elf").string()));
    // A static variable of each unit, and the label the object file gives each.
    std::vector<DkCVariableSymbol> twins;
    EXPECT_EQ(DkCVariableSymbol::FindByName("twin", twins), 2u);
    std::vector<DkAsmLabelSymbol> labels;
    const std::string nmTwins = gcc_test::Output("nm '" + (*folder_ / "app.elf").string() + "' | grep -c ' twin$'");
    EXPECT_EQ(DkAsmLabelSymbol::FindByName("twin", labels), std::strtoul(nmTwins.c_str(), nullptr, 10));
    std::vector<DkSymbol> any;
    EXPECT_EQ(DkSymbol::FindByName("twin", any), twins.size() + labels.size());
    EXPECT_EQ(DkSymbol::FindByName("nowhere", any), 0u);
    EXPECT_TRUE(any.empty());

    // The symbols at a function's entry, and the walk by which the trace finds the function that
    // holds a location: back to the nearest location with symbols, then on from there.
    const auto addresses = Nm();
    const DkContext global = DkContext::GetGlobalContext();
    DcLocation add, start;
    ASSERT_TRUE(DkFunctionSymbol("add", global).GetLocation(add));
    ASSERT_TRUE(DkFunctionSymbol("_start", global).GetLocation(start));
    std::vector<DkSymbol> here;
    ASSERT_GE(DkSymbol::FindAtLocation(here, start), 1u);
    EXPECT_TRUE(std::any_of(here.begin(), here.end(),
                            [](const DkSymbol& s) { return s.AsFunctionSymbol().GetName() == "_start"; }));
    DcLocation found;
    ASSERT_TRUE(DkSymbol::FindNearbySymbolLocation(start + 4, true, false, found));
    EXPECT_EQ(found.GetAddress(), addresses.at("_start"));
    ASSERT_TRUE(DkSymbol::FindNearbySymbolLocation(found, true, false, found));
    EXPECT_EQ(found.GetAddress(), addresses.at("_start"));
    ASSERT_TRUE(DkSymbol::FindNearbySymbolLocation(found, true, true, found));
    EXPECT_EQ(found.GetAddress(), addresses.at("add"));
    // Nothing lies before the first function in its zone; the answer is left alone.
    EXPECT_FALSE(DkSymbol::FindNearbySymbolLocation(found, true, true, found));
    EXPECT_EQ(found.GetAddress(), addresses.at("add"));
    ASSERT_TRUE(DkSymbol::FindNearbySymbolLocation(add, false, true, found));
    EXPECT_EQ(found.GetAddress(), addresses.at("_start"));
}

// A client's resolver chooses among the static variables of the same name in two units.
class TwinResolver : public DkSymbolResolver {
public:
    int Resolve(const std::string& name, const std::vector<DkSymbol>& candidates) override {
        asked.push_back(name);
        seen = candidates;
        return answer;
    }
    int answer = -1;
    std::vector<std::string> asked;
    std::vector<DkSymbol> seen;
};

TEST_F(GccSymbols, AResolverChoosesAmongSymbolsOfOneName) {
    const DkContext global = DkContext::GetGlobalContext();
    {
        TwinResolver resolver;
        resolver.answer = 1;
        const DkCVariableSymbol chosen("twin", global);
        ASSERT_EQ(resolver.asked, std::vector<std::string>{"twin"});
        ASSERT_EQ(resolver.seen.size(), 2u);
        EXPECT_EQ(chosen.GetHandle(), resolver.seen[1].GetHandle());
        std::set<std::string> modules{resolver.seen[0].GetModuleName(), resolver.seen[1].GetModuleName()};
        EXPECT_EQ(modules, (std::set<std::string>{"prog", "other"}));
        DcLocation chosenAt, otherAt;
        ASSERT_TRUE(chosen.GetLocation(chosenAt));
        ASSERT_TRUE(resolver.seen[0].GetLocation(otherAt));
        EXPECT_NE(chosenAt.GetAddress(), otherAt.GetAddress());
        // A negative answer takes none of them.
        resolver.answer = -1;
        EXPECT_EQ(DkCVariableSymbol("twin", global).GetHandle(), nullptr);
        resolver.answer = 7;
        EXPECT_EQ(DkCVariableSymbol("twin", global).GetHandle(), nullptr);
        EXPECT_EQ(resolver.asked.size(), 3u);
    }
    // Without a resolver no one chooses.
    EXPECT_EQ(DkCVariableSymbol("twin", global).GetHandle(), nullptr);
}

TEST_F(GccSymbols, TypesOfTheProgramAgreeWithGdb) {
    if (!gcc_test::Have("gdb")) GTEST_SKIP() << "gdb is not installed";
    const DkCType point("struct point");
    ASSERT_NE(point.GetHandle(), nullptr);
    const DkStructureType structure = point.AsStructureType();
    ASSERT_NE(structure.GetHandle(), nullptr);
    EXPECT_NE(point.AsStructType().GetHandle(), nullptr);
    EXPECT_EQ(point.AsUnionType().GetHandle(), nullptr);
    EXPECT_NE(point.AsAggregateType().GetHandle(), nullptr);
    EXPECT_EQ(point.AsScalarType().GetHandle(), nullptr);
    EXPECT_EQ(structure.GetSize(), GdbNumber("sizeof(struct point)"));
    std::string text;
    structure.GetTagName(text);
    EXPECT_EQ(text, "point");
    ASSERT_EQ(structure.GetMemberCount(), 3u);
    const char* members[] = {"x", "y", "tag"};
    for (std::uint32_t i = 0; i < 3; ++i) {
        structure.GetMemberName(text, i);
        EXPECT_EQ(text, members[i]);
        EXPECT_EQ(structure.GetMemberOffset(i), GdbNumber(std::string("(int)&((struct point*)0)->") + members[i])) << members[i];
        EXPECT_EQ(structure.GetMemberType(i).AsDataType().GetSize(),
                  GdbNumber(std::string("sizeof(((struct point*)0)->") + members[i] + ")"))
            << members[i];
    }
    const DkArrayType tag = structure.GetMemberType(2).AsArrayType();
    EXPECT_EQ(tag.GetElementCount(), 3u);
    tag.GetElementType().GetName(text);
    EXPECT_EQ(text, "char");
    structure.GetMemberName(text, 3);
    EXPECT_EQ(text, "");
    EXPECT_EQ(structure.GetMemberType(3).GetHandle(), nullptr);

    const DkCType both("union both");
    EXPECT_NE(both.AsUnionType().GetHandle(), nullptr);
    EXPECT_EQ(both.AsStructType().GetHandle(), nullptr);
    EXPECT_EQ(both.AsDataType().GetSize(), GdbNumber("sizeof(union both)"));

    // A pointer points to its target; the pointer to a type points back to it.
    const DkPointerType pointer = DkCType("int *").AsPointerType();
    ASSERT_NE(pointer.GetHandle(), nullptr);
    pointer.GetTargetType().GetName(text);
    EXPECT_EQ(text, "int");
    const DkPointerType toPoint = point.GetPointerType();
    ASSERT_NE(toPoint.AsPointerType().GetHandle(), nullptr);
    toPoint.GetTargetType().GetName(text);
    EXPECT_EQ(text, "struct point");

    // Scalars: width in bits and kind.
    const DkCType shortType("short");
    EXPECT_EQ(shortType.AsPointerType().GetHandle(), nullptr);
    EXPECT_NE(shortType.AsIntegerType().GetHandle(), nullptr);
    EXPECT_EQ(shortType.AsScalarType().GetAttribute25(), 8 * GdbNumber("sizeof(short)"));
    EXPECT_LE(shortType.AsScalarType().GetAttribute26(), 22u);
    EXPECT_NE(shortType.AsScalarType().GetAttribute26(), DkCType("long").AsScalarType().GetAttribute26());
    EXPECT_NE(DkCType("float").AsFloatType().GetHandle(), nullptr);
    EXPECT_EQ(DkCType("float").AsIntegerType().GetHandle(), nullptr);
    const DkCType shade = DkCVariableSymbol("shade", DkContext::GetGlobalContext()).GetType();
    EXPECT_NE(shade.AsEnumType().GetHandle(), nullptr);
    EXPECT_NE(shade.AsIntegerType().GetHandle(), nullptr);
    EXPECT_EQ(DkCType("int").AsEnumType().GetHandle(), nullptr);
    EXPECT_NE(DkCType("void").AsVoidType().GetHandle(), nullptr);

    // Types of symbols: an array of a typedef, a function's signature.
    const DkArrayType words = DkCVariableSymbol("words", DkContext::GetGlobalContext()).GetType().AsArrayType();
    EXPECT_EQ(words.GetElementCount(), GdbNumber("sizeof(words) / sizeof(words[0])"));
    words.GetElementType().GetName(text);
    EXPECT_EQ(text, "word");
    const DkFunctionType add = DkFunctionSymbol("add", DkContext::GetGlobalContext()).GetType().AsFunctionType();
    ASSERT_NE(add.GetHandle(), nullptr);
    EXPECT_EQ(add.AsDataType().GetHandle(), nullptr);
    add.GetReturnType().GetName(text);
    EXPECT_EQ(text, "int");
    ASSERT_EQ(add.GetParameterCount(), 2u);
    add.GetParameterType(1).GetName(text);
    EXPECT_EQ(text, "char");
    EXPECT_EQ(add.GetParameterType(2).GetHandle(), nullptr);

    EXPECT_EQ(DkCType("no_such_type").GetHandle(), nullptr);
    DkType().GetName(text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(DkType().GetHandle(), nullptr);
}

TEST_F(GccSymbols, TheMacroLanguagesOwnTypes) {
    DkValue text;
    ASSERT_EQ(text.SetText("abc"), 0);
    const auto [cType, hostType] = text.GetType();
    const DkType type(cType, hostType);
    ASSERT_NE(type.GetHandle(), nullptr);
    EXPECT_EQ(type.AsCType().GetHandle(), nullptr);
    EXPECT_EQ(type.AsDataType().GetHandle(), nullptr);
    EXPECT_EQ(type.AsHostType().GetHandle(), hostType);
    EXPECT_EQ(type.AsHostStringType().GetHandle(), hostType);
    EXPECT_EQ(type.AsHostFileType().GetHandle(), nullptr);
    EXPECT_EQ(type.AsHostFunctionType().GetHandle(), nullptr);
    std::string name;
    type.GetName(name);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(type.GetDescription().GetHandle(), nullptr);
}

TEST_F(GccSymbols, ADisplayDescriptionWalksAContainer) {
    const auto file = *folder_ / "point.display";
    std::ofstream(file) << "type:struct point\n"
                        << "begin:{ return 0; }\nend:{ return _i >= 3; }\n"
                        << "deref:{ return &_i; }\ninc:{ return _i + 1; }\n";
    // The elements are the positions of the walk.
    const auto place = [](const DkValue& element) {
        std::uint64_t number = 0;
        return element.GetInteger(&number) ? number : ~std::uint64_t{0};
    };
    const std::uint64_t tag = 0;
    ASSERT_EQ(DkKernelTable()->LoadTypeDisplayFile(file.c_str(), 1), 0u);
    const DkCVariableSymbol origin("origin", DkContext::GetGlobalContext());
    DkExpression expression;
    ASSERT_EQ(expression.Compile("origin", false), 0);
    DkValue value;
    ASSERT_EQ(expression.Evaluate(value, false), 0);
    const DkTypeDescription description = origin.GetType().GetDescription();
    ASSERT_NE(description.GetHandle(), nullptr);
    const DkTypeDescription copy = description, again = copy;
    EXPECT_EQ(again.GetHandle(), description.GetHandle());

    DkMacroIterator walk = description.NewIterator(value);
    std::vector<std::uint64_t> seen;
    DkMacroIterator second;
    for (int guard = 0; walk.HasElement() && guard < 10; ++guard) {
        DkValue element;
        ASSERT_EQ(walk.Deref(element), 0);
        seen.push_back(place(element));
        walk.Next();
        if (guard == 0) second = walk;
    }
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{tag, tag + 1, tag + 2}));
    // A copy moves on its own: the one taken after the first step is still at the second element.
    ASSERT_TRUE(second.HasElement());
    const DkMacroIterator third(second);
    second.Next();
    EXPECT_NE(third.GetHandle(), second.GetHandle());
    DkValue element;
    ASSERT_EQ(third.Deref(element), 0);
    EXPECT_EQ(place(element), tag + 1);
    ASSERT_EQ(second.Deref(element), 0);
    EXPECT_EQ(place(element), tag + 2);

    // A type without iteration macros has no description, and so no iterator.
    const DkTypeDescription none = DkCType("int").GetDescription();
    EXPECT_EQ(none.GetHandle(), nullptr);
    EXPECT_FALSE(none.NewIterator(value).HasElement());
}

// A source expression restricted to a function names the function's symbol.
TEST_F(GccSymbols, ASourceExpressionsFunctionIsTheSymbolOfItsName) {
    const DkContext global = DkContext::GetGlobalContext();
    DkSourceUle ule(DkSourcePosition((*folder_ / "prog.c").string(), 15, 1));
    ASSERT_NE(ule.GetHandle(), nullptr);
    EXPECT_EQ(ule.GetFunction().GetHandle(), nullptr);
    ASSERT_TRUE(ule.SetFunction(DkFunctionSymbol("add", global)));
    EXPECT_EQ(ule.GetFunction().GetHandle(), DkFunctionSymbol("add", global).GetHandle());
    ASSERT_TRUE(ule.SetFunctionName("nowhere"));
    EXPECT_EQ(ule.GetFunction().GetHandle(), nullptr);
    EXPECT_EQ(DkSourceUle().GetFunction().GetHandle(), nullptr);
}

// The size of the place an expression-kind location expression designates, as gdb sizes it;
// an expression that designates nothing now counts as one unit.
TEST_F(GccSymbols, TheSizeOfAnExpressionIsThatOfTheObjectItDesignates) {
    if (!gcc_test::Have("gdb")) GTEST_SKIP() << "gdb is not installed";
    struct Case {
        const char* text;
        const char* gdbSize;  // null: not an object of the program
        std::uint32_t size, update;
    };
    const Case cases[] = {
        {"origin", "sizeof(origin)", 0, 0},      {"origin.tag", "sizeof(origin.tag)", 0, 0},
        {"words[1]", "sizeof(words[1])", 0, 0},  {"counter", "sizeof(counter)", 0, 0},
        {"nowhere", nullptr, 1, 0},
    };
    for (const Case& c : cases) {
        const DkUle ule = DkUle::FromText(c.text, true);
        ASSERT_EQ(ule.GetKind(), DkUle::kExpression) << c.text;
        const std::uint32_t size = c.gdbSize ? static_cast<std::uint32_t>(GdbNumber(c.gdbSize)) : c.size;
        EXPECT_TRUE(ule.NeedsResolving()) << c.text;
        EXPECT_EQ(ule.Resolve(), size) << c.text;
        EXPECT_EQ(ule.Update(), c.gdbSize ? size : c.update) << c.text;
        EXPECT_EQ(ule.GetLongText(), c.text);
    }
    // A size set overrides it and shows in the long text.
    const DkUle sized = DkUle::FromText("origin@2", true);
    EXPECT_FALSE(sized.NeedsResolving());
    EXPECT_EQ(sized.Resolve(), 2u);
    EXPECT_EQ(sized.GetText(), "origin");
    EXPECT_EQ(sized.GetLongText(), "origin@2");
    DkUle automatic = sized;
    automatic.Invalidate();
    EXPECT_EQ(automatic.Resolve(), GdbNumber("sizeof(origin)"));
    EXPECT_EQ(sized.Resolve(), 2u);
    // A word that named nothing when it was parsed designates its object once the program is
    // loaded.
    ASSERT_EQ(early_.GetKind(), DkUle::kExpression);
    EXPECT_EQ(early_.Resolve(), GdbNumber("sizeof(counter)"));
    EXPECT_EQ(early_.GetLocations(false).size(), 1u);
}

class TavroSymbols : public KernelSession {
protected:
    void SetUp() override {
        box_.Write("main.msa",
                   "        NAME    main\n"
                   "        PUBLIC  main\n"
                   "        EXTERN  helper\n"
                   "answer  EQU     42\n"
                   "        RSEG    CODE\n"
                   "main:   LD      R0,#answer\n"
                   "loop:   CALL    helper\n"
                   "        JR      loop\n"
                   "        END     main\n");
        box_.Write("helper.msa",
                   "        NAME    ?ABS_ENTRY_MOD\n"
                   "        PUBLIC  helper\n"
                   "        RSEG    CODE\n"
                   "helper: XOR     R0,#1\n"
                   "        RET\n"
                   "        END\n");
        box_.Write("lnk.xcl", "-Z(CODE)CODE=1000-1FFF\n");
        for (const char* name : {"main", "helper"}) {
            const auto r = e2e::Run({.argv = {e2e::ToolPath("quilla"), std::string(name) + ".msa", "-r"}, .dir = box_.Dir()});
            ASSERT_EQ(r.code, 0) << r.out;
        }
        const auto r = e2e::Run({.argv = {e2e::ToolPath("joinex"), "main.r18", "helper.r18", "-f", "lnk.xcl", "-r", "-o", "app.d18"},
                                 .dir = box_.Dir()});
        ASSERT_EQ(r.code, 0) << r.out;
        Start();
        ASSERT_EQ(DkLoadApplication(box_.Path("app.d18").c_str(), nullptr), 0);
    }
    // Evaluates an assignment: the kernel's status.
    static std::uint16_t Write(const std::string& assignment) {
        DkExpression expression;
        DkValue ignored;
        const std::uint16_t status = expression.Compile(assignment, false);
        return status ? status : expression.Evaluate(ignored, false);
    }
    e2e::Folder box_{"kit-symbols"};
};

TEST_F(TavroSymbols, LabelsOfAnAssembledProgramAndTheAbsoluteEntryModule) {
    const DkContext global = DkContext::GetGlobalContext();
    const DkAsmLabelSymbol main("main", global), loop("loop", global), helper("helper", global);
    ASSERT_NE(main.GetHandle(), nullptr);
    ASSERT_NE(loop.GetHandle(), nullptr);
    ASSERT_NE(helper.GetHandle(), nullptr);
    EXPECT_EQ(DkSymbol("main", global).GetHandle(), main.GetHandle());
    EXPECT_EQ(main.AsVariableSymbol().GetHandle(), main.GetHandle());
    EXPECT_EQ(main.AsCVariableSymbol().GetHandle(), nullptr);
    EXPECT_EQ(main.AsFunctionSymbol().GetHandle(), nullptr);
    EXPECT_EQ(main.GetModuleName(), "main");
    EXPECT_EQ(helper.GetModuleName(), "?ABS_ENTRY_MOD");
    EXPECT_FALSE(main.IsValid());
    EXPECT_TRUE(helper.IsValid());
    // The linker placed the code at the start of CODE: main's load instruction takes two bytes,
    // the call three, the relative jump two; the module of helper follows.
    DcLocation atMain, atLoop, atHelper;
    ASSERT_TRUE(main.GetLocation(atMain));
    ASSERT_TRUE(loop.GetLocation(atLoop));
    ASSERT_TRUE(helper.GetLocation(atHelper));
    EXPECT_EQ(atMain.GetAddress(), 0x1000u);
    EXPECT_EQ(atLoop.GetAddress(), 0x1002u);
    EXPECT_EQ(atHelper.GetAddress(), 0x1007u);
    DcLocation found;
    ASSERT_TRUE(DkSymbol::FindNearbySymbolLocation(atLoop + 1, true, false, found));
    EXPECT_EQ(found.GetAddress(), 0x1002u);
    ASSERT_TRUE(DkSymbol::FindNearbySymbolLocation(found, true, true, found));
    EXPECT_EQ(found.GetAddress(), 0x1000u);
    std::vector<DkSymbol> here;
    DkSymbol::FindAtLocation(here, atLoop);
    ASSERT_EQ(here.size(), 1u);
    EXPECT_EQ(here[0].GetHandle(), loop.GetHandle());
    // An assembled program has no type names; the vector is emptied all the same.
    std::vector<DkTypeNameSymbol> names(2);
    EXPECT_EQ(DkTypeNameSymbol::GetAll(names), 0u);
    EXPECT_TRUE(names.empty());
}

// The processor's registers are assembler variables; the symbol reads the descriptor's record of
// each, as the register list gives it.
TEST_F(TavroSymbols, RegistersAreAssemblerVariablesDescribedByTheProcessor) {
    std::vector<DkAsmVariableSymbol> registers;
    ASSERT_EQ(DkAsmVariableSymbol::GetAll(registers), DkRegister::Count());
    for (std::uint32_t i = 0; i < registers.size(); ++i) {
        DkRegisterInfo info;
        ASSERT_TRUE(DkRegister::GetByIndex(i, info));
        const DkAsmVariableSymbol& symbol = registers[i];
        SCOPED_TRACE(info.name);
        EXPECT_EQ(symbol.GetName(), info.name);
        EXPECT_EQ(symbol.GetRegisterDisplayText(), info.displayText);
        EXPECT_EQ(symbol.GetRegisterStart().GetZone().GetId(), info.location.zone);
        EXPECT_EQ(symbol.GetRegisterStart().GetAddress(), info.location.address);
        EXPECT_EQ(symbol.GetRegisterEnd().GetZone().GetId(), info.memoryLocation.zone);
        EXPECT_EQ(symbol.GetRegisterEnd().GetAddress(), info.memoryLocation.address);
        EXPECT_EQ(symbol.GetRegisterBitCount(), info.bitCount);
        EXPECT_EQ(symbol.GetRegisterSizeInBits(), info.sizeInBits);
        EXPECT_EQ(symbol.GetRegisterDisplayBase(), info.displayBase);
        EXPECT_EQ(symbol.IsRegisterReadOnly(), info.readOnly != 0);
        EXPECT_EQ(symbol.IsRegisterWriteOnly(), info.writeOnly != 0);
        EXPECT_EQ(symbol.RegisterHasBitMask(), info.hasBitMask != 0);
        EXPECT_EQ(symbol.GetRegisterResetValue(), info.bitMask);
    }
    // A label names no register.
    const DkAsmVariableSymbol notRegister(DkSymbol("main", DkContext::GetGlobalContext()).GetHandle());
    EXPECT_EQ(notRegister.GetRegisterBitCount(), 0u);
    EXPECT_EQ(notRegister.GetRegisterDisplayText(), "");
    // A register's value is what the target holds there.
    const DkAsmVariableSymbol r14("R14", DkContext::GetGlobalContext());
    ASSERT_NE(r14.GetHandle(), nullptr);
    ASSERT_EQ(Write("R14 = 0x5A"), 0);
    DkValue value;
    ASSERT_EQ(r14.GetValue(value), 0);
    std::uint64_t number = 0;
    ASSERT_TRUE(value.GetInteger(&number));
    EXPECT_EQ(number, 0x5Au);
}

// An expression's value is evaluated when it is asked for, not kept from an earlier evaluation.
TEST_F(TavroSymbols, AnExpressionsValueIsEvaluatedWhenAsked) {
    const DkExpressionUle ule = DkUle::FromText("R14", true).AsExpressionUle();
    ASSERT_NE(ule.GetHandle(), nullptr);
    for (std::uint64_t expected : {0x11u, 0x22u}) {
        ASSERT_EQ(Write("R14 = " + std::to_string(expected)), 0);
        DkValue value;
        std::uint64_t number = 0;
        ASSERT_EQ(ule.GetValue(value), 0);
        ASSERT_TRUE(value.GetInteger(&number));
        EXPECT_EQ(number, expected);
    }
    // A failure leaves the value as it was.
    const DkExpressionUle nowhere = DkUle::FromText("nowhere", true).AsExpressionUle();
    DkValue value;
    const DkValueHandle* before = value.GetHandle();
    EXPECT_NE(nowhere.GetValue(value), 0);
    EXPECT_EQ(value.GetHandle(), before);
}

// A kernel table of the test's own, which answers a basic-type code the test sets and counts
// what the kit frees: what the kit makes of answers the real kernel never gives.
namespace fake {
int frees = 0;
std::int32_t basicType = 0;
int object = 0;
}  // namespace fake

TEST(DkTypeOverATable, BasicTypeCodesAndTheSharedDescription) {
    DkKernelFunctions_1 table{};
    table.RegisterClient = [](const DkClientFunctions_1*, std::uint32_t* id) {
        *id = 1;
        return std::uint32_t{0};
    };
    table.GetScalarSignedness = [](const DkTypeHandle*) { return fake::basicType; };
    table.GetTypeDescription = [](const DkTypeHandle*) { return reinterpret_cast<DkTypeDisplayHandle*>(&fake::object); };
    table.Free = [](void*) { ++fake::frees; };
    ASSERT_EQ(DkInitWithTable(&table), 0);
    const DkScalarType scalar(reinterpret_cast<const DkTypeHandle*>(&fake::object));
    for (const auto& [answer, reported] : {std::pair<std::int32_t, std::uint32_t>{0, 0}, {7, 7}, {22, 22}, {23, 23},
                                           {40, 23}, {-1, 23}}) {
        fake::basicType = answer;
        EXPECT_EQ(scalar.GetAttribute26(), reported) << answer;
    }
    EXPECT_EQ(DkScalarType().GetAttribute26(), 23u);
    // Copies share the kernel's description, which the last of them frees, once.
    fake::frees = 0;
    {
        const DkTypeDescription first = scalar.GetDescription();
        {
            const DkTypeDescription second = first;
            const DkTypeDescription third = second;
            EXPECT_EQ(third.GetHandle(), first.GetHandle());
        }
        EXPECT_EQ(fake::frees, 0);
    }
    EXPECT_EQ(fake::frees, 1);
    EXPECT_EQ(DkType().GetDescription().GetHandle(), nullptr);
    EXPECT_EQ(fake::frees, 1);
    DkUnloadKernel();
}

}  // namespace
