// The target-control queries of the type model: the general answers of a target without rules
// of its own, the SAM8 answers over its memory description, and the pointer-conversion query
// the front-end set-up installs for the type model.
#include "core/compiler_core/test/PaTypeTestSupport.h"

#include <array>
#include <set>
#include <string>

#include "core/compiler_core/src/parser/edg_specific/PaInitImpl.h"
#include "core/compiler_core/src/parser/edg_specific/PaSetupAll.h"
#include "core/compiler_core/src/ir/PaTargetControl.h"
#include "core/compiler_core/src/target/support/TBeTargetControl.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/support/TaInitFrontEndTypes.h"
#include "core/compiler_core/src/target/support/TaIntrinsicNames.h"
#include "ToolUtil/cmdline/ClAny.h"

using namespace quillc;

namespace {

using patest::Memory;
using patest::TypeModelTest;
using fe::IntegerKind;

// A target that answers only what every target must.
class PlainTarget : public PaTargetControl {
public:
    bool ParstEquivalent(std::uint16_t, std::uint16_t) const override { return false; }
    std::uint16_t DefaultDataMemory() const override { return 255; }
};

class PaTargetControlQueries : public TypeModelTest {
protected:
    PaPointerType* PointerTo(const fe::TypeRecord* pointee) { return H(r_.Pointer(pointee))->AsPointerType(); }
    bool Converts(const PaTargetControl& target, const fe::TypeRecord* from, const fe::TypeRecord* to) {
        std::uint32_t flags = 0;
        return target.ConvertsPointer(*PointerTo(from), *H(to), flags);
    }
};

TEST_F(PaTargetControlQueries, WithoutRulesAPointerConvertsOnlyIntoItsOwnMemory) {
    const fe::TypeRecord* i = r_.Int(IntegerKind::Int, 2, 2);
    const fe::TypeRecord* i2 = r_.Ref(i, Memory(2));
    const fe::TypeRecord* i5 = r_.Ref(i, Memory(5));
    const PlainTarget target;
    EXPECT_TRUE(Converts(target, i2, r_.Pointer(r_.Ref(i, Memory(2) | fe::kQualConst))));
    EXPECT_TRUE(Converts(target, i, r_.Pointer(i)));
    EXPECT_FALSE(Converts(target, i2, r_.Pointer(i5)));
    EXPECT_FALSE(Converts(target, i2, r_.Pointer(i)));
    EXPECT_FALSE(Converts(target, i2, i));  // not a pointer
    EXPECT_EQ(target.ObjectAlignment(*H(i)->AsDataType()), 2u);
    EXPECT_EQ(target.ObjectAlignment(*H(r_.Int(IntegerKind::Char, 1, 1))->AsDataType()), 1u);
}

TEST_F(PaTargetControlQueries, SamPointersConvertIntoTheMemoriesThatContainTheirs) {
    TaMemoryDescription memories;
    for (const auto& [inner, outer] : std::initializer_list<std::pair<int, int>>{{2, 4}, {2, 40}, {4, 40}, {38, 40}})
        memories.containedIn.emplace(inner, outer);
    memories.roles[15] = {1, 4};  // data without a memory of its own lies in 4
    memories.roles[8] = {1, 0};   // functions in 0
    const TBeTargetControl target(memories, 1);
    PaTypeAttributeRegistry::SetDataBit(17, 17);

    const fe::TypeRecord* i = r_.Int(IntegerKind::Int, 2, 2);
    const auto in = [&](int memory) { return r_.Ref(i, Memory(static_cast<std::uint8_t>(memory))); };
    const fe::TypeRecord* function = r_.Routine(i, {});
    const fe::TypeRecord* restricted =
        r_.Ref(i, Memory(2) | fe::kQualTypeAttributes | (std::uint64_t{1} << (fe::kQualAttributeShift + 17)));
    const struct {
        const fe::TypeRecord* from;
        const fe::TypeRecord* to;
        bool converts;
    } cases[] = {
        {in(2), r_.Pointer(in(2)), true},
        {in(2), r_.Pointer(in(4)), true},
        {in(2), r_.Pointer(in(40)), true},    // through 4 as well as directly
        {in(40), r_.Pointer(in(2)), false},
        {in(38), r_.Pointer(in(2)), false},
        {in(38), r_.Pointer(in(4)), false},
        {i, r_.Pointer(in(40)), true},        // the default data memory 4 lies in 40
        {i, r_.Pointer(in(2)), false},
        {in(2), r_.Pointer(function), false}, // data to code
        {function, r_.Pointer(r_.Ref(function, Memory(0))), true},
        {restricted, r_.Pointer(in(40)), false},  // a type attribute may not be dropped
        {restricted, r_.Pointer(r_.Ref(i, Memory(40) | fe::kQualTypeAttributes |
                                             (std::uint64_t{1} << (fe::kQualAttributeShift + 17)))), true},
        {in(2), i, false},
    };
    for (const auto& c : cases) {
        std::ostringstream text;
        H(c.from)->ToString(text);
        EXPECT_EQ(Converts(target, c.from, c.to), c.converts) << text.str();
    }
    EXPECT_EQ(target.DefaultDataMemory(), 4);
}

// After the SAM8 set-up the type model asks the SAM8 control whether a pointer converts, so a
// pointer into __tiny promotes to a pointer into the default data memory that contains it; and
// type texts name the memories by their keywords.
TEST_F(PaTargetControlQueries, TheSamSetUpReachesTheTypeModel) {
    TaGlobalState::Instance().Reset();
    ClAny parser;
    PaSetupAll setup(parser, std::array<ClParser*, 4>{}, false);
    TaInitFrontEndTypes(setup);
    setup.SetTid(0x0800);
    setup.SetVer(230);
    setup.Initialize();
    PaEDGOptions options;
    options.sourceFile = "m.c";
    setup.SetEDGVariables(options);
    setup.CompleteEDGSetup();

    const fe::TypeRecord* i = fe::IntegerType(IntegerKind::Int);
    PaPointerType* tiny = PointerTo(r_.Ref(i, Memory(2)));
    PaPointerType* generic = PointerTo(r_.Ref(i, Memory(40)));
    PaPointerType* nearPointer = PointerTo(r_.Ref(i, Memory(38)));
    EXPECT_TRUE(PaAllTypesEDG::PointerConverts(*tiny, *generic));
    EXPECT_FALSE(PaAllTypesEDG::PointerConverts(*generic, *tiny));
    EXPECT_FALSE(PaAllTypesEDG::PointerConverts(*nearPointer, *tiny));

    // Small data model: the default data memory is __tinyp (4), which holds __tiny.
    PaPointerType* promoted = tiny->PromotedType()->AsPointerType();
    ASSERT_NE(promoted, nullptr);
    ASSERT_TRUE(promoted->Ref()->HasMemoryAttribute());
    EXPECT_EQ(promoted->Ref()->MemoryAttribute(), 4);
    EXPECT_EQ(nearPointer->PromotedType(), nearPointer);  // __near lies in no default memory

    const fe::TypeRecord* c = fe::IntegerType(IntegerKind::Char);
    const struct {
        const fe::TypeRecord* type;
        const char* text;
        const char* declaration;
    } texts[] = {
        {r_.Pointer(r_.Ref(c, Memory(39) | fe::kQualConst)), "const char __code *", "const char __code *p"},
        {r_.Ref(r_.Pointer(i), Memory(36)), "int *__bank0", "int *__bank0 p"},
        {fe::MakeQualifiedType(r_.Array(i, 4), Memory(2)), "int __tiny [4]", "int __tiny p[4]"},
        {r_.Pointer(r_.Ref(r_.Routine(i, {}), Memory(1))), "int __tiny_func (*)(void)", "int __tiny_func (*p)(void)"},
    };
    for (const auto& t : texts) {
        std::ostringstream text, declaration;
        H(t.type)->ToString(text);
        H(t.type)->Declare(declaration, "p");
        EXPECT_EQ(text.str(), t.text);
        EXPECT_EQ(declaration.str(), t.declaration);
    }
}

TEST(TaIntrinsicNames, TheTableAndTheCoreClasses) {
    ASSERT_EQ(TaIntrinsicNames::End() - TaIntrinsicNames::Begin(), 13);
    std::set<std::string> names;
    std::uint32_t expectedId = 1;
    for (const TaIntrinsicNames::Entry* e = TaIntrinsicNames::Begin(); e != TaIntrinsicNames::End(); ++e) {
        EXPECT_EQ(e->id, expectedId++);
        names.insert(e->name);
    }
    EXPECT_EQ(names.size(), 13u);
    const struct {
        const char* name;
        std::uint32_t coreClass;
        std::uint32_t id;  // 0: no intrinsic
    } cases[] = {
        {"__disable_interrupt", 0, 1}, {"__wait_for_interrupt", 1, 6}, {"__wait_for_interrupt", 2, 0},
        {"__require", 2, 7},           {"fabs", 0, 11},                 {"__daddexp", 0, 13},
        {"fabsf", 0, 0},               {"", 0, 0},                      {"__DISABLE_INTERRUPT", 0, 0},
    };
    for (const auto& c : cases) {
        const auto id = TaIntrinsicNames::Find(c.name, c.coreClass);
        EXPECT_EQ(id.value_or(0), c.id) << c.name << " " << c.coreClass;
    }
}

}  // namespace
