/*
 * Checks how names are resolved to symbols, and how a variable's place is described, against a
 * debug model built in memory. SetUp installs a factory that makes a ScopeModel, loads a dummy
 * file so that this model becomes the current one, then fills its variable information with one
 * function f at code address 0x100. The tests move the fake target's program counter to choose the
 * block that lookups start from, then ask the free Find functions or the model itself. The symbols
 * and blocks belong to the fixture, and results are compared by symbol identity because several
 * symbols share a name.
 */
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgLocationCode.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "ToolUtil/debuginfo/OgRegisterListPtr.h"
#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuAsmLabelSymbol.h"
#include "debugger/kernel/model/DuEnumSymbol.h"
#include "debugger/kernel/model/DuEnumTagSymbol.h"
#include "debugger/kernel/model/DuStructUnionTagSymbol.h"
#include "debugger/kernel/model/DuCVariableSymbol.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSymbolLookup.h"
#include "debugger/kernel/model/DuTypedefSymbol.h"
#include "debugger/kernel/model/DuVarInfo.h"
#include "debugger/kernel/model/test/FakeModel.h"
#include "debugger/kernel/model/test/FakePaSymbol.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/kernel/model/test/FakeVariableSymbol.h"
#include "debugger/kernel/typemodel/DuScopeMembers.h"
#include "debugger/kernel/typemodel/test/FakeSymbols.h"
#include "debugger/kernel/typemodel/test/FakeTypeImpl.h"

using namespace dbginfo;

namespace {

// Zone ids of the fake target. A DcLocation pairs one of them with an address, so registers and
// code get locations of the same form as data.
constexpr std::uint32_t kData = 1;
constexpr std::uint32_t kRegisters = 2;
constexpr std::uint32_t kCode = 3;

// A model whose variable information the test fills; modules are named per symbol ("m0" unless
// the test says otherwise).
class ScopeModel : public FakeModel {
public:
    DuVarInfo* VarInfo() override { return &variables; }
    std::string ModuleName(const PaSymbol* symbol) override {
        const auto found = modules.find(symbol);
        return found == modules.end() ? "m0" : found->second;
    }
    std::map<const PaSymbol*, std::string> modules;
    // Constructed with a reference to the model that contains it, so both live and die together;
    // VarInfo() hands out its address and the caller must not free it.
    DuVarInfo variables{*this};
};

// Function f: 16 bytes of code; its outer block declares parameter a and locals x and gone, the
// block at bytes 4 to 7 another local x.
class FunctionScope : public DuScopeObject {
public:
    // Keeps references only, so both blocks and the function symbol must outlive this object.
    FunctionScope(const DuScopeMembers& outer, const DuScopeMembers& inner, const PaSymbol& function)
        : outer_(outer), inner_(inner), function_(function) {}
    // With the range added at 0x100 the function covers 0x100 to 0x10F, and 0x110 is the first
    // address outside.
    std::uint32_t Size() const override { return 16; }
    // Null means that nothing is recorded for the symbol. The pointer leads into a std::map, whose
    // entries stay in place when others are added, so it holds until the entry itself is erased.
    const DiPieceTable* States(const PaSymbol* symbol) const override {
        const auto found = states.find(symbol);
        return found == states.end() ? nullptr : &found->second;
    }
    // The offset counts from the start of the function: address 0x105 is offset 5 and gives the
    // inner block, 0x101 is offset 1 and gives the outer one. From offset 8 on it is the outer
    // block again.
    const DuScopeMembers* ScopeAt(std::uint64_t offset) const override {
        return offset >= 4 && offset < 8 ? &inner_ : &outer_;
    }
    const PaSymbol* Function() const override { return &function_; }
    DiSourceRange SourceRange() const override { return {}; }

    std::map<const PaSymbol*, DiPieceTable> states;

private:
    const DuScopeMembers& outer_;
    const DuScopeMembers& inner_;
    const PaSymbol& function_;
};

// Wraps one expression in a state of the given kind. In SetUp, kind 1 goes with the variables
// expected to be valid and writable, kind 3 with the one that is valid but read-only, and kind 4
// with the one that has no value.
DiVariableState StateOf(std::int32_t kind, const OgLocationExprPtr& expression) {
    DiVariableState state(kind);
    state.Add(DiVariableExpression::Location(expression));
    return state;
}

struct SymbolLookup : ::testing::Test {
    void SetUp() override {
        target.AddZone({kData, "DATA", 0, 0xFFFF, 8, false});
        target.AddZone({kRegisters, "REG", 0, 0xFF, 8, false});
        target.AddZone({kCode, "CODE", 0, 0xFFFF, 8, false});
        target.memoryTypeZone[1] = kData;
        // Each register is entered twice under one name, as a resource for location expressions
        // and as a location on the target. The names must agree: a is put in resource R1, and the
        // description test expects the target's location for R1, REG:0x1, as its text.
        for (int i = 0; i < 8; ++i) {
            names.AddResource("R" + std::to_string(i), 8);
            target.registers["R" + std::to_string(i)] = DcLocation(kRegisters, i);
        }
        InitDebugInfo();
        InitContexts();
        // Set before the load, because the load creates its model through this factory. The old
        // factory is kept so that TearDown can put it back.
        oldFactory = DuSetReaderFactory([](std::uint8_t) -> std::unique_ptr<DuDebugInfo> {
            return std::make_unique<ScopeModel>();
        });
        std::istringstream file("x");
        // A failed load ends SetUp here, before the cast below could be applied to a model of
        // another type.
        ASSERT_EQ(LoadDebugInfo("a.out", file, 0), 0);
        model = static_cast<ScopeModel*>(&DuCurrentModel());

        outer.AddVariable(&a);
        outer.AddVariable(&xOuter);
        outer.AddVariable(&gone);
        inner.AddVariable(&xInner);
        scope = std::make_shared<FunctionScope>(outer, inner, f);
        // Each table spans the 16 bytes that Size() reports and gets a single state from offset 0
        // on, so the same state holds at 0x101 and at 0x105.
        scope->states.emplace(&xInner, DiPieceTable(16));
        scope->states.at(&xInner).Add(0, StateOf(1, OgLocationLiteral::Create(0x40)));
        scope->states.emplace(&a, DiPieceTable(16));
        scope->states.at(&a).Add(0, StateOf(1, OgLocationRegister::Create(names.Resource(1))));
        scope->states.emplace(&xOuter, DiPieceTable(16));
        // These bytes put xOuter into two registers, which the description test expects under the
        // joined name R2:R3.
        scope->states.at(&xOuter).Add(0, StateOf(3, Code({0x52, 0x93, 0x01, 0x53, 0x93, 0x01})));
        scope->states.emplace(&gone, DiPieceTable(16));
        scope->states.at(&gone).Add(0, StateOf(4, OgLocationLiteral::Create(0x50)));
        // The name index is filled separately from the blocks above. xGlobal goes into the index
        // alone, so no search through the blocks can find it.
        for (const PaSymbol* symbol : {static_cast<const PaSymbol*>(&a), static_cast<const PaSymbol*>(&xOuter),
                                       static_cast<const PaSymbol*>(&gone), static_cast<const PaSymbol*>(&xInner),
                                       static_cast<const PaSymbol*>(&xGlobal)})
            model->variables.AddObjectSymbol(symbol);
        // Offset 0 of the scope becomes code address 0x100. All ranges have to be added before
        // FinishRanges.
        model->variables.AddRange(DcLocation(kCode, 0x100), scope);
        model->variables.FinishRanges();
    }
    // Frees contexts before debug info, the reverse of the order in SetUp. Fixture members are
    // destroyed only after TearDown, so the symbols are still alive while the model goes away;
    // `model` must not be used afterwards.
    void TearDown() override {
        DuSetReaderFactory(oldFactory);
        FreeContexts();
        FreeDebugInfo();
    }

    // Builds a location expression from raw bytes, using the same names object that SetUp filled
    // with R0 to R7.
    OgLocationExprPtr Code(std::initializer_list<int> bytes) const {
        OgLocationCodeDescription description;
        description.littleEndian = true;
        description.names = names;
        description.code.assign(bytes.begin(), bytes.end());
        return OgLocationCode::Create(description);
    }
    // Moves the program counter of the shared fake target before taking the context. The counter
    // stays there after the call, so a test that needs another place calls this again.
    DuContext At(std::uint64_t address) {
        target.pc = DcLocation(kCode, address);
        return DuContext::Global();
    }
    // Gives the DuSymbol that stands for a reader symbol. Tests compare these pointers, since a
    // name alone would not tell xOuter, xInner and xGlobal apart.
    const DuSymbol* Of(const PaSymbol& symbol) const { return DuSymbol::FromPaSymbol(&symbol); }
    // Marks xInner with a trailing quote, because xOuter prints the same name: both blocks
    // together read x, gone, x'.
    std::vector<std::string> Names(const std::vector<const DuSymbol*>& symbols) const {
        std::vector<std::string> out;
        for (const DuSymbol* symbol : symbols) out.push_back(symbol->GetName() + (symbol == Of(xInner) ? "'" : ""));
        return out;
    }

    FakeTarget target;
    OgCfiNamesPtr names = OgCfiNames::Create();
    DuReaderFactory oldFactory = nullptr;
    ScopeModel* model = nullptr;
    FakeFunctionSymbol f{"f"};
    DuScopeMembers outer{DiSourceRange(), &f};
    // The inner block points to the outer one, and that one to f. Through this chain a name such
    // as f::x reaches xInner as well as xOuter.
    DuScopeMembers inner{DiSourceRange(), 1, &outer};
    // Locals pass true, false and their block, globals pass false, true, and the static local
    // sLocal passes true, true. The last flag is set for the parameter a alone.
    FakeVariableSymbol a{"a", true, false, &outer, true};
    FakeVariableSymbol xOuter{"x", true, false, &outer};
    FakeVariableSymbol gone{"gone", true, false, &outer};
    FakeVariableSymbol xInner{"x", true, false, &inner};
    FakeVariableSymbol xGlobal{"x", false, true};
    // Symbols that single tests add; they live here so that they outlive the model, which the
    // tear-down frees.
    FakeVariableSymbol g1{"g", false, true}, g2{"g", false, true}, gLocal{"g", true, false, &outer};
    FakeVariableSymbol sGlobal{"s", false, true}, sLocal{"s", true, true, &outer};
    // Both have the simple name word and differ only in the qualified name, which is what makes
    // one of them preferable.
    const FakeTypedef plain{"word", "word"}, scoped{"word", "ns::word"};
    const FakeAsmSymbol l1{"L", 0x10}, l2{"L", 0x20};
    // Kept here as well as in the model's range, so a test can still change the states after
    // SetUp.
    std::shared_ptr<FunctionScope> scope;
};

// Runs the lookup modes against the same names. kLookupScope searches only the blocks around the
// program counter, kLookupDisambiguate only weighs all symbols of that name, and kLookupBoth turns
// to the second step when the first finds nothing.
TEST_F(SymbolLookup, ScopeThenDisambiguation) {
    struct Case {
        std::uint64_t pc;
        const char* name;
        std::int32_t mode;
        const PaSymbol* expected;
    };
    // Take x with kLookupBoth: at 0x105 the inner block answers with xInner at once. At 0x200
    // there is no block, so three candidates remain; the two locals drop out and xGlobal is left.
    const Case cases[] = {
        {0x105, "x", kLookupBoth, &xInner},          // the innermost scope first
        {0x101, "x", kLookupBoth, &xOuter},          // outside the inner block
        {0x105, "x", kLookupScope, &xInner},
        {0x200, "x", kLookupScope, nullptr},         // no scope at the location
        {0x200, "x", kLookupBoth, &xGlobal},         // locals cannot be named from outside
        {0x105, "x", kLookupDisambiguate, &xGlobal}, // no scope question at all
        {0x200, "a", kLookupBoth, &a},               // a single candidate is taken as it is
        {0x200, "a", kLookupDisambiguate, nullptr},  // ... but not when disambiguating
        {0x105, "y", kLookupBoth, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode) + " pc " + std::to_string(c.pc));
        const DuContext context = At(c.pc);
        // FindVariable is cast to the common base so that its answer can be compared with Of(); a
        // null answer stays null. FindSymbol must agree with it in each case.
        EXPECT_EQ(static_cast<const DuSymbol*>(FindVariable(c.name, context, c.mode, false)), c.expected ? Of(*c.expected) : nullptr);
        EXPECT_EQ(FindSymbol(c.name, context, c.mode, false), c.expected ? Of(*c.expected) : nullptr);
    }
    // Kinds without a scope question go straight to disambiguation.
    EXPECT_EQ(FindAsmVariable("R1", At(0x105), false), nullptr);
}

TEST_F(SymbolLookup, AmbiguousNamesGoToTheResolver) {
    // Two globals g in two modules and a local g: the local drops out, the globals stay tied.
    // A global s and a static local s: the global wins. Typedefs "word" and "ns::word": the one
    // named without a scope wins. Labels L of two modules.
    model->modules[&g1] = "m1";
    model->modules[&g2] = "m2";
    for (const PaSymbol* symbol : std::initializer_list<const PaSymbol*>{&g1, &g2, &gLocal, &sGlobal, &sLocal, &plain,
                                                                        &scoped})
        model->variables.AddObjectSymbol(symbol);
    // Labels are handed over as owned objects, while the object symbols above are passed as plain
    // pointers and stay with the fixture.
    model->variables.AddLabel(std::make_unique<DuAsmLabelSymbol>(&l1, nullptr));
    model->variables.AddLabel(std::make_unique<DuAsmLabelSymbol>(&l2, nullptr));
    // Sort follows the last addition and comes before the first lookup.
    model->variables.Sort();
    const DuContext context = At(0x200);

    // With false as the last argument the resolver may not be asked, so a tie gives null and
    // leaves no question recorded.
    EXPECT_EQ(FindVariable("g", context, kLookupDisambiguate, false), nullptr);
    EXPECT_TRUE(target.resolverQuestions.empty());
    // The choice is an index into the candidates offered: they are g1 and g2, so 1 picks g2.
    target.resolverChoice = 1;
    EXPECT_EQ(static_cast<const DuSymbol*>(FindVariable("g", context, kLookupDisambiguate, true)), Of(g2));
    ASSERT_EQ(target.resolverQuestions.size(), 1u);
    // gLocal is missing from the question, which shows that locals are dropped before the user is
    // asked.
    EXPECT_EQ(target.resolverQuestions[0], (std::vector<const DuSymbol*>{Of(g1), Of(g2)}));

    EXPECT_EQ(static_cast<const DuSymbol*>(FindCVariable("s", context, kLookupDisambiguate, false)), Of(sGlobal));
    EXPECT_EQ(static_cast<const DuSymbol*>(FindTypedef("word", context, kLookupBoth, false)), Of(plain));
    EXPECT_EQ(static_cast<const DuSymbol*>(FindTypeName("word", context, kLookupBoth, false)), Of(plain));

    // Cleared so that the counts below concern the labels alone.
    target.resolverQuestions.clear();
    target.resolverChoice = -1;
    EXPECT_EQ(FindAsmLabel("L", context, false), nullptr);
    EXPECT_TRUE(target.resolverQuestions.empty());
    target.resolverChoice = 0;
    const DuAsmLabelSymbol* chosen = FindAsmLabel("L", context, true);
    ASSERT_NE(chosen, nullptr);
    // Choice 0 is the first label added. The reader symbol is compared because the
    // DuAsmLabelSymbol was created by the test and given away.
    EXPECT_EQ(chosen->GetPaSymbol(), &l1);
    EXPECT_EQ(target.resolverQuestions.size(), 1u);
}

// Looks up names of the form module\scope::name, where the module and the scopes may be left out.
// There is no program counter here: the written name alone decides, and all matches are returned.
TEST_F(SymbolLookup, ScopedNames) {
    model->modules[&g1] = "m1";
    model->modules[&g2] = "m2";
    model->variables.AddObjectSymbol(&g1);
    model->variables.AddObjectSymbol(&g2);
    model->variables.Sort();
    const DuSymbol::Filter& every = DuSymbolFilterForKind(0);
    struct Case {
        const char* name;
        std::vector<const PaSymbol*> expected;
    };
    // In m0\f::x the module fits by default and f encloses both blocks, giving two symbols.
    // Without f, m0\x keeps just xGlobal, since the locals sit in a scope that was not named.
    const Case cases[] = {
        {"x", {&xOuter, &xInner, &xGlobal}},
        {"::x", {&xGlobal}},          // a global name drops locals
        {"f::x", {&xOuter, &xInner}}, // both blocks belong to f
        {"m0\\f::x", {&xOuter, &xInner}},
        {"m0\\x", {&xGlobal}},        // with a module, nothing beyond the matched scopes
        {"g::x", {}},
        {"m2\\g", {&g2}},
        {"m3\\g", {}},
        {"f::", {}},                  // an empty simple name: the whole text is one key
        {"f::x y", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const DuSymbol*> found;
        EXPECT_EQ(model->SymbolsByName(c.name, every, found), static_cast<int>(c.expected.size()));
        std::vector<const DuSymbol*> expected;
        for (const PaSymbol* symbol : c.expected) expected.push_back(Of(*symbol));
        // Both lists are sorted by pointer, so the order in which matches are reported does not
        // matter.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
}

// Lists the symbols visible at an address, the outer block's before the inner one's. ScopeSymbols1
// yields the parameter, ScopeSymbols0 the other locals, and mode 2 both. Each call replaces the
// content of `out`: the second result no longer holds a.
TEST_F(SymbolLookup, ScopeSymbolsFromTheOutermostBlock) {
    std::vector<const DuSymbol*> out;
    EXPECT_EQ(model->ScopeSymbols1(At(0x105), out), 1);
    EXPECT_EQ(Names(out), std::vector<std::string>({"a"}));
    EXPECT_EQ(model->ScopeSymbols0(At(0x105), out), 3);
    EXPECT_EQ(Names(out), std::vector<std::string>({"x", "gone", "x'"}));
    model->variables.ScopeSymbols(At(0x105), 2, out);
    EXPECT_EQ(Names(out), std::vector<std::string>({"a", "x", "gone", "x'"}));
    // Offset 1 lies outside the inner block, so x' is absent.
    model->variables.ScopeSymbols(At(0x101), 2, out);
    EXPECT_EQ(Names(out), std::vector<std::string>({"a", "x", "gone"}));
    EXPECT_EQ(model->ScopeSymbols0(At(0x110), out), 0);  // just past the function
}

// Describes variables by symbol, not by name, so xOuter can be asked about at 0x105 although
// xInner hides it there.
TEST_F(SymbolLookup, DescribeVariableLocation) {
    // The joined name has to be known to the target, or a value spread over R2 and R3 has no
    // single location.
    target.registers["R2:R3"] = DcLocation(kRegisters, 0x23);
    struct Case {
        const PaSymbol* symbol;
        std::uint8_t valid, writable, located;
        const char* text;
    };
    const Case cases[] = {
        {&xInner, 1, 1, 1, "DATA:0x40"},  // one memory place
        {&a, 1, 1, 1, "REG:0x1"},         // one register: its location's text
        {&xOuter, 1, 0, 1, "R2:R3"},      // two registers: the processor's joined name
        {&gone, 0, 0, 0, ""},             // no value here
    };
    const DuContext context = At(0x105);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol->Name());
        DuVariableSymbol::Info info;
        model->DescribeVariableLocation(c.symbol, &context, info);
        EXPECT_EQ(info.valid, c.valid);
        EXPECT_EQ(info.writable, c.writable);
        EXPECT_EQ(info.located, c.located);
        EXPECT_EQ(info.text, c.text);
    }
    // Joined registers the processor cannot name are not one location.
    target.registers.erase("R2:R3");
    DuVariableSymbol::Info info;
    // Losing the joined name takes away the location but not the value, so the result stays valid.
    model->DescribeVariableLocation(&xOuter, &context, info);
    EXPECT_TRUE(info.valid && !info.located);
    // Without a context nothing is known.
    model->DescribeVariableLocation(&xInner, nullptr, info);
    // `info` still says valid from the call before, so this also checks that a null context resets
    // the earlier answer.
    EXPECT_FALSE(info.valid || info.writable || info.located);
    // A variable without a value cannot be read; a read-only one cannot be written.
    std::uint8_t byte = 0;
    // Turns the expected exception into its code, with 0 for an access that went through. An
    // exception of another type is not caught and fails the test.
    auto code = [](const std::function<void()>& access) {
        try {
            access();
        } catch (const DeSubExprException& error) {
            return error.Code();
        }
        return 0;
    };
    // Both refusals carry the same code, whether the value is missing or may not be written.
    EXPECT_EQ(code([&] { model->ReadBytes(&gone, 0, 1, &byte, context); }), 12);
    EXPECT_EQ(code([&] { model->WriteBytes(&xOuter, 0, 1, &byte, context); }), 12);
    // A resource tuple of two registers is described by the processor's joined name.
    target.registers["R2:R3"] = DcLocation(kRegisters, 0x23);
    OgRegisterPool pool;
    DiVariableState tupleState(3);
    tupleState.Add(DiVariableExpression::Tuple(pool.Intern({names.Resource(2), names.Resource(3)}), false));
    // Replaces the table inside its map entry, so States() answers the same address with new
    // content. From here on gone does have a value.
    scope->states.at(&gone) = DiPieceTable(16);
    scope->states.at(&gone).Add(0, tupleState);
    {
        DuVariableSymbol::Info tuple;
        model->DescribeVariableLocation(&gone, &context, tuple);
        EXPECT_TRUE(tuple.valid && tuple.located);
        EXPECT_EQ(tuple.text, "R2:R3");
    }
}

// Checks that a tag or an enum constant is found through the scope of its type, which comes from
// the enclosing types or, for a type declared in a function, from its typedef.
TEST_F(SymbolLookup, TagsAndEnumConstantsByTheirTypesScope) {
    // Class "Outer" encloses class "Inner", which declares enum "mode" with constant E_ON; the
    // global struct "pair" has no scope; enum "local" is declared in a block of function f (known
    // through its typedef, a local of f); enum "lost" in a block whose function
    // its typedef does not tell.
    FakeTypeImpl outerImpl, innerImpl, modeImpl, pairImpl, localImpl, lostImpl;
    outerImpl.tag = "Outer";
    const PaStructType outerType(&outerImpl);
    innerImpl.tag = "Inner";
    // Links Inner to the type around it. Following the links from mode gives Inner and then Outer,
    // so its full name is Outer::Inner::mode.
    innerImpl.namedType = &outerType;
    const PaStructType innerType(&innerImpl);
    modeImpl.namedType = &innerType;
    const PaEnumType modeType(&modeImpl);
    const PaStructType pairType(&pairImpl);
    // Declared in f's outer block, so the typedef leads from the enum to that block and on to f;
    // this is how f::E_LOCAL can match.
    const FakeVariableSymbol localTypedef{"local_t", true, false, &outer};
    localImpl.typedefSymbol = &localTypedef;
    const PaEnumType localType(&localImpl);
    lostImpl.typedefSymbol = &plain;  // a typedef without a scope of its own
    const PaEnumType lostType(&lostImpl);

    model->variables.AddSymbol(std::make_unique<DuEnumTagSymbol>(&modeType, "mode"));
    // Tag and constant share one type and therefore one scope.
    model->variables.AddSymbol(std::make_unique<DuEnumSymbol>(&modeType, "E_ON", 1));
    model->variables.AddSymbol(std::make_unique<DuStructUnionTagSymbol>(&pairType, "pair"));
    model->variables.AddSymbol(std::make_unique<DuEnumSymbol>(&localType, "E_LOCAL", 2));
    model->variables.AddSymbol(std::make_unique<DuEnumTagSymbol>(&lostType, "lost"));
    model->variables.Sort();
    const DuSymbol::Filter& every = DuSymbolFilterForKind(0);
    struct Case {
        const char* name;
        int count;
    };
    // Without a leading :: the written scopes only have to match the innermost ones, in order:
    // Inner::E_ON fits, while Outer::E_ON skips Inner and fails. The enum lost is still found by
    // its bare name, but not through f, because its function is unknown.
    const Case cases[] = {
        {"E_ON", 1},           {"Inner::E_ON", 1},    {"Outer::Inner::E_ON", 1},
        {"Outer::E_ON", 0},    {"Other::E_ON", 0},    {"::Outer::Inner::E_ON", 1},
        {"::Inner::E_ON", 0},  // a global name needs every scope spelled out
        {"m9\\Outer::Inner::mode", 1},  // the module does not restrict types
        {"Inner::mode", 1},    {"Outer::mode", 0},
        {"pair", 1},           {"::pair", 1},         {"m0\\pair", 1},   {"f::pair", 0},
        {"f::E_LOCAL", 1},     {"m0\\f::E_LOCAL", 1}, {"g::E_LOCAL", 0},  {"::E_LOCAL", 0},
        {"lost", 1},           {"f::lost", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const DuSymbol*> found;
        EXPECT_EQ(model->SymbolsByName(c.name, every, found), c.count);
        // Stops the test before found[0] is read from a list of the wrong size.
        ASSERT_EQ(found.size(), static_cast<std::size_t>(c.count));
        if (c.count == 1) {
            const std::string name = c.name;
            // Cuts after the last colon or backslash, so Outer::Inner::mode leaves mode. For pair
            // nothing is found, and adding 1 to npos wraps to 0, which keeps the whole name.
            EXPECT_EQ(found[0]->GetName(), name.substr(name.find_last_of(":\\") + 1));
        }
    }
    // The same scoped spellings must work through the Find functions, here from an address outside
    // f.
    EXPECT_NE(FindEnumConstant("Outer::Inner::E_ON", At(0x200), kLookupBoth, false), nullptr);
    EXPECT_NE(FindEnumTag("Inner::mode", At(0x200), kLookupBoth, false), nullptr);
    EXPECT_NE(FindStructUnionTag("::pair", At(0x200), kLookupBoth, false), nullptr);
}

}  // namespace
