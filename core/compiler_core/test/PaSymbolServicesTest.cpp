// The symbol services of code generation and object output, the pragma iterator, source and
// scope ranges, block scopes and declarations as the symbols print them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>

#include "core/compiler_core/src/ir/PaBlockScopes.h"
#include "core/compiler_core/src/ir/PaPragmas.h"
#include "core/compiler_core/src/ir/PaSourceLineSequenceEDG.h"
#include "core/compiler_core/src/ir/PaSymbolServices.h"
#include "core/compiler_core/src/ir/PaSymbolTableEDG.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"
#include "core/compiler_core/test/PaSymbolTestSupport.h"

using namespace quillc;

using namespace symtest;

namespace {

// Each test builds front-end records by hand, fills in the fields under test, asks this shared
// table for the symbol of a record's address, and checks what the services report about it. Some
// tests change a record after its symbol was first requested and expect the next query to see the
// change, as FunctionFacts does with compilerGenerated.
PaSymbolTableEDG& Table() { return PaSymbolTableEDG::Instance(); }

class PaSymbolServices : public Fixture {
protected:
    static void SetUpTestSuite() {
        Fixture::SetUpTestSuite();
        static bool registered = false;
        if (!registered) {
            fe::InitializeOnce();
            PaRegisterPragmas();
            registered = true;
        }
    }
};

// Builds a raw front-end position from an entry number. Raw positions count from Base() of the
// line sequence, so adding it here lets a test read back the number it passed: At(22, 3) comes out
// as entry 22, column 3.
fe::Position At(std::uint32_t sequence, std::uint16_t column) {
    fe::Position position;
    position.sequence = sequence + PaSourceLineSequenceEDG::Instance().Base();
    position.column = column;
    return position;
}

TEST_F(PaSymbolServices, CLinkage) {
    struct Case {
        const char* what;
        // When false, the type loses its routine supplement and the linkage of the entity decides;
        // supplementLinkage is then unused.
        bool supplement;
        std::uint8_t supplementLinkage, entityLinkage;
        bool cplusplus, cLinkage;
    };
    // The rows separate the inputs. Without a supplement, C++ external bits on the entity give
    // false even in a C unit, so the unit's language alone does not decide. In the last two rows
    // supplement and entity disagree, and the expected answer follows the supplement.
    const Case cases[] = {
        {"C unit, any function", false, 0, fe::kLinkageCExternal, false, true},
        {"C unit, internal", false, 0, fe::kLinkageInternal, false, true},
        {"C unit, C++ bits on the entity", false, 0, fe::kLinkageCppExternal, false, false},
        {"C++ unit, C-linkage block", false, 0, fe::kLinkageCExternal, true, true},
        {"C++ unit, ordinary function", false, 0, fe::kLinkageCppExternal, true, false},
        {"type supplement with C linkage", true, 0x02, fe::kLinkageCppExternal, false, true},
        {"type supplement with C++ linkage", true, fe::kRoutineLinkageCpp, fe::kLinkageCExternal, false, false},
    };
    // The configuration is global to the process, so the old value is put back after the loop. The
    // checks inside are EXPECT and not ASSERT: a failing ASSERT would leave the test before the
    // value is restored.
    const bool cplusplus = fe::Config().cplusplus;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The helper hands out a const reference, but the case without a supplement has to clear a
        // field of the record.
        fe::TypeRecord& type = const_cast<fe::TypeRecord&>(FunctionType(c.supplementLinkage));
        if (!c.supplement)
            type.routine = nullptr;
        fe::Routine& routine = Routine("f", fe::StorageClass::None, &type);
        routine.linkage = c.entityLinkage;
        fe::Config().cplusplus = c.cplusplus;
        EXPECT_EQ(PaRoutineHasCLinkage(routine), c.cLinkage);
        // The query on the record and the query on its symbol have to agree in every case.
        EXPECT_EQ(PaSymbolHasCLinkage(Table().ForRoutine(&routine)), c.cLinkage);
    }
    fe::Config().cplusplus = cplusplus;
    EXPECT_FALSE(PaSymbolHasCLinkage(Table().ForVariable(&Variable("v"))));
}

TEST_F(PaSymbolServices, FunctionFacts) {
    // Front-end kinds 3 and 4 change places: 3 becomes 4 and 4 becomes 3. A plain cast would pass
    // the first three rows and fail on the last two.
    const struct {
        std::uint8_t frontEnd;
        int special;
    } kinds[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 3}};
    for (const auto& k : kinds) {
        fe::Routine& routine = Routine("f");
        routine.specialKind = k.frontEnd;
        EXPECT_EQ(PaFunctionSpecialKind(Table().ForRoutine(&routine)), k.special) << int(k.frontEnd);
    }
    // A symbol that is no function yields 0, the same answer as a function of kind 0, so 0 does
    // not prove that the symbol is a function.
    EXPECT_EQ(PaFunctionSpecialKind(Table().ForVariable(&Variable("v"))), 0);

    fe::Routine& generated = Routine("g");
    EXPECT_FALSE(PaFunctionIsCompilerGenerated(Table().ForRoutine(&generated)));
    generated.compilerGenerated = true;
    EXPECT_TRUE(PaFunctionIsCompilerGenerated(Table().ForRoutine(&generated)));
    EXPECT_FALSE(PaFunctionIsNonStaticMember(Table().ForRoutine(&generated)));

    // The special call flag needs both the old-style definition and flag 8 of the supplement.
    const struct {
        bool oldStyle;
        std::uint8_t flags;
        // The third row has the old-style definition with flag 2 in place of 8, so a nonzero flag
        // byte is not enough.
        bool special;
    } calls[] = {{true, 0x08, true}, {false, 0x08, false}, {true, 0x02, false}};
    for (const auto& c : calls) {
        fe::Routine& routine = Routine("k", fe::StorageClass::None, &FunctionType(0, c.flags));
        routine.oldStyleDefinition = c.oldStyle;
        EXPECT_EQ(PaFunctionSpecialCallFlag(Table().ForRoutine(&routine)), c.special);
    }
}

// A C unit has neither class members nor template instances.
TEST_F(PaSymbolServices, ClassAndTemplateFactsOfACUnit) {
    fe::Routine& routine = Routine("f");
    // The virtual index and the special kind are set on purpose: in a C unit the services must
    // still answer no to the virtual and class questions.
    routine.virtualIndex = 3;
    routine.specialKind = 1;
    fe::SymbolEntry& entry = Make<fe::SymbolEntry>();
    entry.kind = fe::SymbolKind::Routine;
    routine.entry = &entry;
    fe::Variable& variable = Variable("v");
    // The list needs its element type spelled out, because ForRoutine and ForVariable return
    // pointers to different symbol classes and no common type would be deduced.
    for (PaSymbol* symbol : std::initializer_list<PaSymbol*>{Table().ForRoutine(&routine), Table().ForVariable(&variable)}) {
        EXPECT_EQ(PaEnclosingClassOf(symbol), nullptr);
        EXPECT_TRUE(PaSymbolOutsideInstanceClass(symbol));
        EXPECT_FALSE(PaSymbolIsExplicitSpecialization(symbol));
        EXPECT_FALSE(PaFunctionSpecifierFlag(symbol));
        EXPECT_FALSE(PaFunctionIsVirtual(symbol));
        EXPECT_FALSE(PaFunctionHasTemplateArguments(symbol));
        EXPECT_FALSE(PaTemplateSpecifierFlag(symbol));
        EXPECT_EQ(PaTemplateOf(symbol), nullptr);
    }
}

TEST_F(PaSymbolServices, GeneralFacts) {
    fe::Variable& local = Variable("i", fe::StorageClass::Automatic);
    // The block-local mark is a field of its own, set in addition to the automatic storage class.
    local.blockLocal = true;
    fe::Variable& global = Variable("g");
    EXPECT_TRUE(PaSymbolIsBlockLocal(Table().ForVariable(&local)));
    EXPECT_FALSE(PaSymbolIsBlockLocal(Table().ForVariable(&global)));

    // C declares everything at file scope: no namespaces.
    fe::SymbolEntry& entry = Make<fe::SymbolEntry>();
    global.entry = &entry;
    EXPECT_FALSE(PaSymbolIsNamespaceMember(Table().ForVariable(&global)));
    EXPECT_EQ(PaSymbolNamespace(Table().ForVariable(&global)), nullptr);
    EXPECT_EQ(PaSymbolEntryOf(Table().ForVariable(&global)), &entry);
    EXPECT_EQ(PaSymbolEntryOf(nullptr), nullptr);

    std::string link;
    // The link name comes from externalName, so the expected text is _g and not the source name g.
    global.externalName = "_g";
    PaSymbolLinkName(Table().ForVariable(&global), link);
    EXPECT_EQ(link, "_g");

    // Either bit alone makes a variable artificial: 0x01 in the first byte or 0x08 in the second.
    // The last row sets other bits in both bytes and must stay false.
    const struct {
        std::uint8_t flagsA, flagsB;
        bool artificial;
    } variables[] = {{0, 0, false}, {0x01, 0, true}, {0, 0x08, true}, {0x06, 0x20, false}};
    for (const auto& v : variables) {
        fe::Variable& record = Variable("a");
        record.flagsA = v.flagsA;
        record.flagsB = v.flagsB;
        EXPECT_EQ(PaVariableIsArtificial(Table().ForVariable(&record)), v.artificial);
    }
    // Constants also get variable symbols, but they have no variable record with these flags; the
    // query must accept them and answer false.
    EXPECT_FALSE(PaVariableIsArtificial(Table().ForConstant(&StringConstant("c"))));

    EXPECT_STREQ(PaVariableAttributeName(3), "__dattr");
    EXPECT_STREQ(PaFunctionAttributeName(18), "__fast");
    // A number without a function attribute gives a null pointer, so callers have to test the
    // result before using it as text.
    EXPECT_EQ(PaFunctionAttributeName(17), nullptr);
    // The second argument selects the function column when true and the variable column when
    // false. The result is the bit number, or -1 where that column has no such attribute.
    EXPECT_EQ(PaRegisteredAttributeBit(0, false), 0);   // __no_init
    EXPECT_EQ(PaRegisteredAttributeBit(1, true), 1);    // __root of functions
    EXPECT_EQ(PaRegisteredAttributeBit(20, false), -1);

    // An object attribute is a bit of a 128-bit set: a larger number is refused and never
    // reaches the table.
    const std::string error =
        InternalError([] { PaEDG::RegisterAttributeKeyword(107, "__big", -1, 128, true, 1, ""); });
    EXPECT_NE(error.find("parser/edg_specific/PaEDG"), std::string::npos) << error;
    EXPECT_EQ(PaRegisteredAttributeBit(128, true), -1);
    EXPECT_EQ(fe::FindKeyword("__big"), nullptr);
}

TEST_F(PaSymbolServices, SegmentOperatorSymbols) {
    // The reported kind is the operator number plus one: 0 gives 1, 1 gives 2 and 2 gives 3.
    const struct {
        std::uint8_t op;
        int kind;
    } operators[] = {{0, 1}, {1, 2}, {2, 3}};
    for (const auto& o : operators) {
        fe::Constant& constant = SegmentConstant("NEAR_I", o.op);
        PaVariableSymbolEDG* symbol = Table().ForConstant(&constant);
        EXPECT_TRUE(PaIsSegmentSymbol(symbol));
        EXPECT_EQ(PaSegmentSymbolName(symbol), "NEAR_I");
        EXPECT_EQ(PaSymbolAdvanced::GetSegmentSymbolKind(symbol), o.kind);
        // The symbol stands for the segment: the pointed-to type, and no definition here.
        EXPECT_EQ(symbol->Type(), PaAllTypesEDG::Create(&CharType()));
        EXPECT_FALSE(symbol->IsDefinition());
    }
    // This literal has the same text as the segment constants above, which shows that the form of
    // the constant decides and not its spelling.
    PaSymbol* literal = Table().ForConstant(&StringConstant("NEAR_I"));
    EXPECT_FALSE(PaIsSegmentSymbol(literal));
    EXPECT_EQ(PaSegmentSymbolName(literal), "");
    EXPECT_TRUE(Table().ForConstant(&StringConstant("x"))->IsDefinition());

    // Operator 3 is one past the known ones. Creating the symbol still works; the internal error
    // comes only when its kind is asked for.
    PaSymbol* odd = Table().ForConstant(&SegmentConstant("CODE", 3));
    EXPECT_EQ(InternalError([&] { PaSymbolAdvanced::GetSegmentSymbolKind(odd); }),
              "[PaSymbolAdvanced]: PaSymbolAdvanced::GetSegmentSymbolKind - unknown segment symbol kind\n");
}

TEST_F(PaSymbolServices, PragmaIterator) {
    fe::PragmaRecord& optimize = Make<fe::PragmaRecord>();
    optimize.kind = static_cast<std::uint8_t>(fe::PragmaKind::Optimize);
    optimize.text = "optimize=s 9";
    optimize.position = At(3, 1);
    fe::PragmaRecord& inlined = Make<fe::PragmaRecord>();
    inlined.kind = static_cast<std::uint8_t>(fe::PragmaKind::Inline);
    inlined.text = "inline=forced";
    inlined.position = At(4, 1);
    // The kind is not assigned here. The iterator reports such a record as none but still delivers
    // its text and position, so it is not skipped.
    fe::PragmaRecord& unknown = Make<fe::PragmaRecord>();
    unknown.text = "mystery";
    unknown.position = At(5, 1);

    fe::Routine& routine = Routine("f");
    // The record holds the flag and the list separately, so the test fills in both.
    routine.hasPragmas = true;
    routine.pragmas = {&optimize, &inlined, &unknown};
    PaSymbol* f = Table().ForRoutine(&routine);
    ASSERT_TRUE(f->HasAssociatedPragmas());

    PaPragmaIterator it = f->AssociatedPragmas();
    std::vector<std::string> seen;
    for (; !it.Done(); it.Next()) {
        seen.push_back(it.Type() + "|" + it.Content());
        // The entry was already pushed, so the size is 1 on the first pass: 3 + 1 - 1 = 3, then 4
        // and 5, matching the positions set above.
        EXPECT_EQ(it.SourceRange().Start().Entry(), 3 + seen.size() - 1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"optimize|optimize=s 9", "inline|inline=forced", "none|mystery"}));
    it.Next();  // stays done
    EXPECT_TRUE(it.Done());
    // Past the end, only Done() and Next() may still be called; each of the three accessors raises
    // an internal error with its own message.
    EXPECT_EQ(InternalError([&] { it.Type(); }), "[CoreUtil/General]: Type() called on done pragma iterator\n");
    EXPECT_EQ(InternalError([&] { it.Content(); }), "[CoreUtil/General]: Content() called on done pragma iterator\n");
    EXPECT_EQ(InternalError([&] { it.SourceRange(); }),
              "[CoreUtil/General]: SourceRange() called on done pragma iterator\n");

    PaSymbol* plain = Table().ForVariable(&Variable("v"));
    EXPECT_FALSE(plain->HasAssociatedPragmas());
    EXPECT_EQ(InternalError([&] { plain->AssociatedPragmas(); }),
              "[CoreUtil/General]: Must check if has associated pragmas before calling here\n");
}

// A stand-in for the debug model's blocks: the tests only need distinct addresses.
const DiBlock* BlockAt(const int& storage) { return reinterpret_cast<const DiBlock*>(&storage); }
// Only the addresses matter. Two separate variables are needed because BlockRange tells the blocks
// apart by address.
int outerStorage = 0, innerStorage = 0;

// Plays the debug model's part in giving the extent of a block. The outer block covers entries 10
// to 40 and the inner one 20 to 30, so they nest; an address other than the outer one gets the
// inner range.
DiSourceRange BlockRange(const DiBlock& block) {
    PaSourceLineSequenceEDG& sequence = PaSourceLineSequenceEDG::Instance();
    if (&block == BlockAt(outerStorage))
        return DiSourceRange(DiSourcePosition(10, 1, &sequence), DiSourcePosition(40, 1, &sequence));
    return DiSourceRange(DiSourcePosition(20, 5, &sequence), DiSourcePosition(30, 2, &sequence));
}

TEST_F(PaSymbolServices, SourceAndScopeRanges) {
    // The query has to be installed before the scope ranges of block-local symbols are read, since
    // their block limits come from it.
    PaBlockScopes::SetRangeQuery(BlockRange);
    DiBlock* outer = const_cast<DiBlock*>(BlockAt(outerStorage));
    DiBlock* inner = const_cast<DiBlock*>(BlockAt(innerStorage));

    fe::Variable& global = Variable("g");
    global.position = At(2, 5);
    PaSymbol* g = Table().ForVariable(&global);
    // With a position but no range record, the source range begins and ends at the same entry.
    EXPECT_EQ(g->SourceRange().Start().Entry(), 2u);
    EXPECT_EQ(g->SourceRange().End().Entry(), 2u);
    EXPECT_EQ(g->ScopeRange().Start().Entry(), 2u);
    // A file-scope symbol is visible from its declaration on, without a closing entry: its end is
    // the special end position.
    EXPECT_TRUE(g->ScopeRange().End().IsEnd());

    fe::Range& range = Make<fe::Range>();
    range.start = At(22, 3);
    range.end = At(22, 9);
    fe::Variable& local = Variable("i", fe::StorageClass::Automatic);
    local.blockLocal = true;
    local.range = &range;
    PaSymbol* i = Table().ForVariable(&local);
    EXPECT_EQ(i->SourceRange().Start().Column(), 3u);
    EXPECT_EQ(i->SourceRange().End().Column(), 9u);
    PaBlockScopes::SetForSymbol(i, inner);
    EXPECT_EQ(PaBlockScopes::FindForSymbol(i), inner);
    // The declaration at 22 lies inside the inner block (20 to 30), so the scope starts at the
    // declaration and ends with the block.
    EXPECT_EQ(i->ScopeRange().Start().Entry(), 22u);
    EXPECT_EQ(i->ScopeRange().End().Entry(), 30u);

    // A symbol without position, or declared before its block starts, is visible from the start
    // of the block.
    fe::Variable& parameter = Variable("p", fe::StorageClass::Automatic);
    parameter.blockLocal = true;
    PaSymbol* p = Table().ForVariable(&parameter);
    PaBlockScopes::SetForSymbol(p, outer);
    EXPECT_EQ(p->ScopeRange().Start().Entry(), 10u);
    EXPECT_EQ(p->ScopeRange().End().Entry(), 40u);
    fe::Variable& early = Variable("e", fe::StorageClass::Automatic);
    early.blockLocal = true;
    // Entry 15 lies before the inner block's start, so the scope start moves up to 20, and the
    // column becomes the block's 5 in place of 1.
    early.position = At(15, 1);
    PaSymbol* e = Table().ForVariable(&early);
    PaBlockScopes::SetForSymbol(e, inner);
    EXPECT_EQ(e->ScopeRange().Start().Entry(), 20u);
    EXPECT_EQ(e->ScopeRange().Start().Column(), 5u);

    // A symbol's block can be set only once; a second call is an internal error.
    EXPECT_EQ(InternalError([&] { PaBlockScopes::SetForSymbol(i, outer); }),
              "[CoreUtil/General]: PaBlockScopes - Setting scope more than once\n");
    EXPECT_EQ(PaBlockScopes::FindForSymbol(g), nullptr);

    // Scopes follow the same rules as symbols: null until a block is set, then that block, and an
    // error on a second attempt.
    fe::Scope& scope = Make<fe::Scope>();
    EXPECT_EQ(PaBlockScopes::FindForScope(&scope), nullptr);
    PaBlockScopes::SetForScope(&scope, outer);
    EXPECT_EQ(PaBlockScopes::FindForScope(&scope), outer);
    EXPECT_EQ(InternalError([&] { PaBlockScopes::SetForScope(&scope, inner); }),
              "[CoreUtil/General]: PaBlockScopes - Setting scope more than once\n");
}

TEST_F(PaSymbolServices, PrintDeclaration) {
    const auto print = [](const PaSymbol* symbol) {
        std::ostringstream text;
        symbol->PrintDeclaration(text);
        return text.str();
    };
    // Lets the type itself write the declarator, so the expectations fix only what
    // PrintDeclaration adds in front and which name it passes on.
    const auto declare = [](const fe::TypeRecord* type, const char* name) {
        std::ostringstream text;
        PaAllTypesEDG::Create(type)->Declare(text, name);
        return text.str();
    };

    fe::Variable& defined = Variable("count");
    EXPECT_EQ(print(Table().ForVariable(&defined)), declare(&IntType(), "count"));
    fe::Variable& declared = Variable("count", fe::StorageClass::Extern);
    EXPECT_EQ(print(Table().ForVariable(&declared)), "extern " + declare(&IntType(), "count"));
    fe::Variable& internal = Variable("table", fe::StorageClass::Static, &ArrayOf(CharType(), 4));
    PaVariableSymbolEDG* t = Table().ForVariable(&internal);
    t->SetAttribute(3);
    t->SetAttribute(18);  // not in the variable column: neither set nor printed
    t->SetAttributeNoInit();  // fixed attributes are not printed
    // The order is storage class, then attribute names, then the declarator.
    EXPECT_EQ(print(t), "static __dattr " + declare(&ArrayOf(CharType(), 4), "table"));

    fe::Routine& routine = Routine("tick", fe::StorageClass::Static);
    routine.defined = true;
    PaFunctionSymbolEDG* f = Table().ForRoutine(&routine);
    f->SetAttribute(18);
    // Unlike the no-init mark on the variable above, the intrinsic mark of a function does appear
    // in the text, after the named attribute.
    f->SetAttributeIntrinsic();
    EXPECT_EQ(print(f), "static __fast __intrinsic " + declare(routine.type, "tick"));

    // The entry's name is the printed one when there is an entry.
    fe::SymbolEntry& entry = Make<fe::SymbolEntry>();
    // The routine record is called r, so the expected text shows that the entry's name takes
    // precedence.
    entry.name = "renamed";
    fe::Routine& declaredOnly = Routine("r", fe::StorageClass::Extern);
    declaredOnly.entry = &entry;
    EXPECT_EQ(print(Table().ForRoutine(&declaredOnly)), "extern " + declare(declaredOnly.type, "renamed"));
}

}  // namespace
