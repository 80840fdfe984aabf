// The front-end set-up object's checks, the predefined macros it computes and the SAM8 type
// set-up that fills it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "core/compiler_core/src/message/MsConsoleFactory.h"
#include "core/compiler_core/src/ir/PaEDG.h"
#include "core/compiler_core/src/parser/edg_specific/PaInitImpl.h"
#include "core/compiler_core/src/parser/edg_specific/PaPredefinedMacros.h"
#include "core/compiler_core/src/parser/edg_specific/PaSetupAll.h"
#include "core/compiler_core/src/parser/edg_specific/PaSubSystem.h"
#include "core/compiler_core/src/ir/PaSymbolServices.h"
#include "core/compiler_core/src/ir/PaTargetControl.h"
#include "core/compiler_core/src/ir/PaTypeToOther.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/support/TaInitFrontEndTypes.h"
#include "core/compiler_core/src/target/support/TaMemoryDescription.h"
#include "core/compiler_core/test/MessageCapture.h"
#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/cmdline/ClAny.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/ssvalue/SsFloatType.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsPlainPointerType.h"

using namespace quillc;

namespace {

// Fixture that gives each test a fresh PaSetupAll and sends console output to capture_, so that
// InternalError can compare a message to the last character.
class PaSetup : public testing::Test {
protected:
    // Runs once, before the first test. The console factory has to be in place before SetUp asks
    // for MsConsole::Instance(), and the handler turns internal errors into messages the capture
    // can hold.
    static void SetUpTestSuite() {
        MsInstallConsoleFactory();
        GeSetInternalErrorHandler(MsGeInternalError);
    }
    // PaTypeToOther is one object for the whole process, so it is cleared here; otherwise a test
    // would start with what an earlier one left in it. Only then is the new set-up object built.
    void SetUp() override {
        MsConsole::Instance().SetHandler(&capture_);
        PaTypeToOther::Instance().Clear();
        setup_ = std::make_unique<PaSetupAll>(parser_, std::array<ClParser*, 4>{}, false);
    }

    // Runs `call`, which must end with an internal error, and answers the error's text.
    template <class Call>
    std::string InternalError(Call call) { return InternalErrorText(capture_, call); }

    // Members are destroyed in reverse order, so setup_ goes first, while the parser it was built
    // with and the message capture still exist.
    MessageCapture capture_;
    ClAny parser_;
    std::unique_ptr<PaSetupAll> setup_;
};

// Signed and unsigned pairs by width in bits. The set-up calls take their addresses, so they are
// namespace constants rather than locals. The 24-bit and 72-bit pairs exist for the width macro
// test, which needs widths that fall between and beyond the usual ones.
const SsIntegralType s8(8, true), u8(8, false), s16(16, true), u16(16, false), s24(24, true), u24(24, false),
    s32(32, true), u32(32, false), s72(72, true), u72(72, false);
const SsFloatType f32(32, 8);
const SsPlainPointerType p16(16, &s16, false);

// A complete small target: char, short, int, long, three floats.
void DescribeSmallTarget(PaTypeInit& t) {
    // The two numbers after the types are the signed and the unsigned type number, then come size,
    // alignment and the speed rank that the fast-type macros compare. Later calls refer to a type
    // by its number, for example 1 for signed char.
    t.InitChar("char", &s8, &u8, 1, 2, 1, 1, 10, false);
    // short int and int share the numbers 3 and 4, so looking up a number has to choose between
    // two names; the tests expect "int" for 3 and "unsigned int" for 4.
    t.InitInteger("short int", &s16, &u16, 3, 4, 2, 2, 40);
    t.InitInteger("int", &s16, &u16, 3, 4, 2, 2, 40);
    t.InitInteger("long int", &s32, &u32, 5, 6, 4, 2, 30);
    // One 4-byte type serves all three names. Its size must be a multiple of the alignment, and 4
    // over 2 is; the mistakes test passes 3 over 2 to get the error.
    for (const char* name : {"float", "double", "long double"})
        t.InitFloat(name, &f32, 7, 4, 2);
    t.InitVoid(51);
    t.InitUnion(52);
    t.InitStruct(53);
    t.InitFunction(49);
    t.InitArray(54);
    // The cast picks the overload that takes a type number; another takes the type's name, as the
    // mistakes test does with "signed char".
    t.InitShiftCount(static_cast<std::uint16_t>(2));
    // Number 3 is the signed int. Initialize refuses an unsigned type here, so 4 would end in an
    // internal error.
    t.InitPtrdiffT(3);
    t.InitSizeT(4);
    t.InitIntPtrT(static_cast<std::uint16_t>(5));
    t.InitJmpBuf(static_cast<std::uint16_t>(1), 14);
    t.VaArgUsesIncrement(true);
}

// Tells the set-up that no two type numbers are interchangeable, so each memory's pointer counts
// as a type of its own.
class NoEquivalence : public PaTargetControl {
public:
    bool ParstEquivalent(std::uint16_t, std::uint16_t) const override { return false; }
    std::uint16_t DefaultDataMemory() const override { return 255; }
};
// The opposite answer: all pointer types are interchangeable, so a second memory brings no new
// pointer type.
class AllEquivalent : public PaTargetControl {
public:
    bool ParstEquivalent(std::uint16_t, std::uint16_t) const override { return true; }
    std::uint16_t DefaultDataMemory() const override { return 255; }
};

// Answers the first macro of that name. A macro that is absent gives "<undefined>" and not an
// empty string, because some macros, such as an empty memory list, are defined as nothing and the
// tests must tell the two apart.
std::string Value(const std::vector<std::pair<std::string, std::string>>& macros, const std::string& name) {
    const auto found = std::find_if(macros.begin(), macros.end(), [&](const auto& m) { return m.first == name; });
    return found == macros.end() ? "<undefined>" : found->second;
}

}  // namespace

// All cases run in order against one set-up object, so a refused call must leave it usable for the
// next one. The three calls before the loop provide the state that the "Already" cases collide
// with.
TEST_F(PaSetup, TheTargetsMistakesAreInternalErrors) {
    struct Case {
        const char* text;
        std::function<void(PaSetupAll&)> call;
    };
    // The limit cases use the first refused number: 33 where 32 is accepted, 29 where 28 is. Two
    // cases use "short int"; neither is accepted, and the second must still report its own
    // mistake. The first of them fails because its signed type has 32 bits and its unsigned one
    // 16.
    const Case cases[] = {
        {"[PaInit - InitChar]: Already initialized char",
         [](PaSetupAll& s) { s.InitChar("char", &s8, &u8, 1, 2, 1, 1, 1, false); }},
        {"[PaInit - InitInteger]: Already initialized long long",
         [](PaSetupAll& s) { s.InitInteger("long long int", &s32, &u32, 8, 9, 4, 2, 1); }},
        {"[PaInit - InitInteger]: Initializing char here ?",
         [](PaSetupAll& s) { s.InitInteger("char", &s8, &u8, 1, 2, 1, 1, 1); }},
        {"[PaInit - InitIntegerValue]: short int - not OK attributes",
         [](PaSetupAll& s) { s.InitInteger("short int", &s32, &u16, 3, 4, 4, 2, 1); }},
        {"[CoreUtil/General]: float: size (3) must be an even multiple of alignment (2)",
         [](PaSetupAll& s) { s.InitFloat("float", &f32, 7, 3, 2); }},
        {"[PaInit - InitDataTypeAttr]: Too large attribute number",
         [](PaSetupAll& s) { s.InitDataTypeAttr("__a", 33, true, nullptr); }},
        {"[PaInit - InitFunctionTypeAttr]: Too large attribute number",
         [](PaSetupAll& s) { s.InitFunctionTypeAttr("__a", 29, true, nullptr); }},
        {"[PaInit - InitDataMemoryAttr]: Bad index-type",
         [](PaSetupAll& s) { s.InitDataMemoryAttr("__m", &p16, 12, 2, 2, 38, "unsigned int", true, nullptr); }},
        {"[CoreUtil/General]: InitShiftCount: Cannot set internal types to 'char' - use 'signed char' or "
         "'unsigned char' instead.",
         [](PaSetupAll& s) { s.InitShiftCount("char"); }},
        {"[PaInit - InitPredefinedMacros]: Already inserted this macro __M__",
         [](PaSetupAll& s) { s.InitPredefinedMacros("__M__", "2"); }},
        {"[PaInit - InitInteger]: sparst not OK",
         [](PaSetupAll& s) { s.InitInteger("short int", &s16, &u16, 0xFFFF, 4, 2, 2, 1); }},
    };
    // Without these three calls the cases for char, long long and __M__ would be first
    // initializations and raise no error.
    setup_->InitChar("char", &s8, &u8, 1, 2, 1, 1, 10, false);
    setup_->InitInteger("long long int", &s32, &u32, 8, 9, 4, 2, 1);
    setup_->InitPredefinedMacros("__M__", "1");
    // The expected texts are kept without the line end that the message carries, so it is added
    // here.
    for (const Case& c : cases)
        EXPECT_EQ(InternalError([&] { c.call(*setup_); }), std::string(c.text) + "\n");
    // The accepted limits.
    capture_.texts.clear();
    // The texts collected by the loop are dropped first, so an empty capture afterwards proves
    // that these three calls raised nothing.
    setup_->InitDataTypeAttr("__d", 32, true, nullptr);
    setup_->InitFunctionTypeAttr("__f", 28, true, nullptr);
    setup_->InitShiftCount("signed char");
    EXPECT_TRUE(capture_.texts.empty());
    // Function type attributes are stored four places higher than they are given: 28 becomes 32,
    // which is why their limit is four below the limit of 32 for data attributes.
    EXPECT_EQ(setup_->State().functionTypeAttributes.back().number, 32);
}

// Initialize reports one omission per call, in a fixed order: char, then the target control, then
// the __TID__ value. Each failure leaves the object uninitialized, so the test supplies what was
// named and calls it again.
TEST_F(PaSetup, InitializeChecksWhatTheTargetLeftOut) {
    EXPECT_EQ(InternalError([&] { setup_->Initialize(); }), "[PaInit - Initialize]: Char not initialized\n");
    DescribeSmallTarget(*setup_);
    EXPECT_EQ(InternalError([&] { setup_->Initialize(); }),
              "[PaInit - Initialize]: No PaTargetControl object\n");
    NoEquivalence control;
    setup_->SetTargetControl(&control);
    EXPECT_EQ(InternalError([&] { setup_->Initialize(); }),
              "[PaInit - Initialize]: __TID__ macro value not set\n");
    // Only the low 16 bits are kept: 0x12345 is stored as the text "0x2345".
    setup_->SetTid(0x12345);
    setup_->SetVer(230);
    setup_->Initialize();  // a target without long long is complete
    EXPECT_TRUE(setup_->State().initialized);
    EXPECT_EQ(setup_->State().tid, "0x2345");
    // Number 3 belongs to both short int and int; the name chosen is "int".
    EXPECT_EQ(setup_->State().ptrdiffTypeName, "int");
    EXPECT_EQ(setup_->State().sizeTypeName, "unsigned int");

    // A second object is needed because the first is now initialized, and this check has to fail
    // inside Initialize.
    auto other = std::make_unique<PaSetupAll>(parser_, std::array<ClParser*, 4>{}, false);
    DescribeSmallTarget(*other);
    other->SetTargetControl(&control);
    other->SetTid(1);
    other->SetVer(1);
    // Replaces the 3 given by DescribeSmallTarget. Number 4 is unsigned int, and the error comes
    // from Initialize rather than from this call.
    other->InitPtrdiffT(4);
    EXPECT_EQ(InternalError([&] { other->Initialize(); }),
              "[PaInit]: ptrdiff_t must be a signed type\n");
}

// The macro list is computed from the state alone, so no target control and no Initialize are
// needed here.
TEST_F(PaSetup, WidthMacrosWalkTheWidthsAndTheSpeedRanks) {
    // Widths 8, 24, 32 and a 72-bit type: least 16 is the 24-bit type, then 24 and 32 of their
    // own, and the 72-bit one after the 64-bit macros.
    auto& t = *setup_;
    t.InitChar("char", &s8, &u8, 1, 2, 1, 1, 10, false);
    // The last argument is the speed rank. The ranks are 10, 50, 20 and 5 from char to long int,
    // so the 24-bit short int is the fastest type.
    t.InitInteger("short int", &s24, &u24, 3, 4, 3, 1, 50);
    t.InitInteger("int", &s32, &u32, 5, 6, 4, 1, 20);
    t.InitInteger("long int", &s72, &u72, 7, 8, 9, 1, 5);
    const auto macros = PaPredefinedMacroList(t.State());
    EXPECT_EQ(Value(macros, "__INT_LEAST16_T_TYPE__"), "signed short int");
    EXPECT_EQ(Value(macros, "__INT_LEAST24_T_TYPE__"), "signed short int");
    EXPECT_EQ(Value(macros, "__INT_LEAST32_T_TYPE__"), "signed int");
    // No type has exactly 64 bits, so the smallest one that is wide enough, the 72-bit long int,
    // is taken.
    EXPECT_EQ(Value(macros, "__INT_LEAST64_T_TYPE__"), "signed long int");
    EXPECT_EQ(Value(macros, "__INT_LEAST72_T_TYPE__"), "signed long int");
    // The fast type is the one with the highest rank among those wide enough. For 8 bits all four
    // qualify and rank 50 wins, the short int; for 32 bits only ranks 20 and 5 remain, so int
    // wins.
    EXPECT_EQ(Value(macros, "__INT_FAST8_T_TYPE__"), "signed short int");
    EXPECT_EQ(Value(macros, "__INT_FAST32_T_TYPE__"), "signed int");
    EXPECT_EQ(Value(macros, "__INT72_T_TYPE__"), "signed long int");
    // The exact-width macros exist only where a type has that very width: there is one of 72 bits
    // but none of 16.
    EXPECT_EQ(Value(macros, "__INT16_T_TYPE__"), "<undefined>");
    EXPECT_EQ(Value(macros, "__UINTMAX_C_SUFFIX__"), "UL");
    // The minimum is written from the maximum because its magnitude is one more than the signed
    // type can hold.
    EXPECT_EQ(Value(macros, "__SIGNED_SHORT_MIN__"), "(-__SIGNED_SHORT_MAX__-1)");
    // Follows from the 24 bits given to short int here: 2 to the power 24, less 1.
    EXPECT_EQ(Value(macros, "__UNSIGNED_SHORT_MAX__"), "0xffffff");
}

// The same three memories are listed under two controls, which shows that the equivalence answer
// alone decides whether __b keeps a pointer entry of its own.
TEST_F(PaSetup, MemoryListsNameOnlyMemoriesWithAPointerOfTheirOwn) {
    auto& t = *setup_;
    DescribeSmallTarget(t);
    t.InitDataMemoryAttr("__a", &p16, 12, 2, 2, 38, "int", true, nullptr);
    t.InitDataMemoryAttr("__b", &p16, 13, 2, 2, 39, "int", true, nullptr);
    // The false marks a memory that is not a keyword of the extended language; it gets no place in
    // the lists below.
    t.InitDataMemoryAttr("__base", &p16, 14, 2, 2, 40, "int", false, nullptr);
    NoEquivalence distinct;
    t.SetTargetControl(&distinct);
    auto macros = PaPredefinedMacroList(t.State());
    // The parameter list is part of the macro's name in the table. The numbers 0 and 1 are
    // positions in the list, not the memory numbers 38 and 39.
    EXPECT_EQ(Value(macros, "__DATA_MEMORY_LIST2__(_P1)"),
              "__DATA_MEM_HELPER2__(__a, 0, _P1) __DATA_MEM_HELPER2__(__b, 1, _P1)");
    // No function memory was registered, so the list is defined but empty.
    EXPECT_EQ(Value(macros, "__CODE_MEMORY_LIST1__()"), "");
    EXPECT_EQ(Value(macros, "__DATA_MEM1_UNIQUE_POINTER__"), "1");
    EXPECT_EQ(Value(macros, "__DATA_MEM2__"), "<undefined>");  // not of the extended language

    AllEquivalent same;
    // The control is consulted when the list is computed, so changing it and computing again is
    // enough; the memories are not registered anew.
    t.SetTargetControl(&same);
    macros = PaPredefinedMacroList(t.State());
    // __b now shares its pointer type with __a: it is no longer unique, loses its index type macro
    // and drops out of the pointer memory list, which keeps only __a.
    EXPECT_EQ(Value(macros, "__DATA_MEM1_UNIQUE_POINTER__"), "0");
    EXPECT_EQ(Value(macros, "__DATA_MEM1_INDEX_TYPE__"), "<undefined>");
    EXPECT_EQ(Value(macros, "__DATA_PTR_MEMORY_LIST1__()"), "__DATA_PTR_MEM_HELPER1__(__a, 0)");
}

// Runs the SAM8 set-up twice with different options. The global state and the memory description
// are shared by the process, so the state is reset before each run and at the end.
TEST_F(PaSetup, SamTypeSetUpFollowsTheOptions) {
    TaGlobalState& state = TaGlobalState::Instance();
    state.Reset();
    state.dataModel = 1;
    TaInitFrontEndTypes(*setup_);
    // A reference to the shared description, so the checks after the second set-up see its new
    // contents through the same name.
    const TaMemoryDescription& memories = TaMemories();
    for (int entry : {0, 7, 14, 15})
        EXPECT_EQ(memories.roles[entry].memory, 38) << entry;
    EXPECT_TRUE(memories.Contains(40, 6));   // page 1 of __tinyp lies in __tinyp, in __generic
    EXPECT_FALSE(memories.Contains(38, 2));
    // Kept to show that a second set-up rebuilds the containment pairs instead of appending to
    // them.
    const std::size_t pairs = memories.containedIn.size();

    state.Reset();
    // With the data model back at its default and constants in ROM, roles 7 and 14 move from
    // memory 38 to 39, role 15 goes to memory 4, and role 2 is absent.
    state.constantsInRom = true;
    // The types are already registered in setup_, and registering them twice is an internal error,
    // so the second run needs an object of its own.
    auto second = std::make_unique<PaSetupAll>(parser_, std::array<ClParser*, 4>{}, false);
    TaInitFrontEndTypes(*second);
    EXPECT_EQ(memories.containedIn.size(), pairs);
    EXPECT_EQ(memories.roles[7].memory, 39);
    EXPECT_EQ(memories.roles[14].memory, 39);
    EXPECT_EQ(memories.roles[15].memory, 4);
    EXPECT_FALSE(memories.roles[2].present);

    const PaInit::Impl& s = second->State();
    // An assertion, because the lines below index the vector as far as 38.
    ASSERT_EQ(s.memories.size(), 41u);
    EXPECT_EQ(s.memories[6].name, "__tinyp1");
    EXPECT_EQ(s.memories[7].name, "__tiny2p1");
    EXPECT_EQ(s.memories[35].memory, 35);
    EXPECT_EQ(s.memories[38].name, "__generic");
    EXPECT_EQ(s.floats[2].type, s.floats[0].type);
    EXPECT_EQ(s.intptrTypeName, "long int");
    EXPECT_EQ(s.jmpBufElementTypeName, "signed char");
    EXPECT_EQ(s.shiftCountTypeName, "unsigned char");
    state.Reset();
}

// Follows the values all the way: type set-up, Initialize, then SetEDGVariables and
// CompleteEDGSetup, which write the front end's global configuration.
TEST_F(PaSetup, ConfigurationTransferGivesTheFrontEndTheSamLayout) {
    TaGlobalState::Instance().Reset();
    TaInitFrontEndTypes(*setup_);
    // Initialize ends in an internal error when no __TID__ value has been set.
    setup_->SetTid(0x0800);
    setup_->SetVer(230);
    setup_->Initialize();
    PaEDGOptions options;
    options.sourceFile = "m.c";
    options.defines = {"A#1", "B=2#3", "C"};
    setup_->SetEDGVariables(options);
    const fe::Configuration& config = fe::Config();
    // The first '#' stands for '=' only when no '=' comes before it: "A#1" becomes "A=1", while in
    // "B=2#3" the '#' belongs to the value and stays.
    EXPECT_EQ(config.defines, (std::vector<std::string>{"A=1", "B=2#3", "C"}));
    EXPECT_EQ(config.ptrdiffKind, fe::IntegerKind::Int);
    EXPECT_EQ(config.sizeKind, fe::IntegerKind::UnsignedInt);
    EXPECT_EQ(config.integers[static_cast<int>(fe::IntegerKind::Int)].size, 2u);
    // Both limits follow from the 2-byte int: 16 unsigned bits reach 0xFFFF, and the signed
    // minimum is -32768.
    EXPECT_EQ(config.sizeMax, 0xFFFFu);
    EXPECT_EQ(config.ptrdiffMin, -32768);
    EXPECT_EQ(config.wcharKind, fe::IntegerKind::UnsignedShort);
    EXPECT_EQ(config.integers[static_cast<int>(fe::IntegerKind::UnsignedShort)].size, 2u);
    EXPECT_EQ(config.boolKind, fe::IntegerKind::UnsignedChar);
    EXPECT_EQ(config.jmpBufElementKind, static_cast<std::uint8_t>(fe::IntegerKind::SignedChar));
    EXPECT_EQ(config.jmpBufElementCount, 14u);
    EXPECT_FALSE(config.plainCharSigned);
    EXPECT_FALSE(config.longLongAvailable);
    // The long long entry still gets a size of 4 bytes although the type is not available, so its
    // slot in the table is not left at zero.
    EXPECT_EQ(config.integers[static_cast<int>(fe::IntegerKind::LongLong)].size, 4u);

    // A pointer to void points into __tinyp with the small data model, into __near with the
    // large one; both are 2 bytes.
    setup_->CompleteEDGSetup();
    EXPECT_EQ(fe::Config().dataPointer.size, 2u);
    // The index type is narrower than the pointer: a signed char beside 2 bytes.
    EXPECT_EQ(fe::Config().pointerIndexKind, fe::IntegerKind::SignedChar);

    // Calling SetEDGVariables again overwrites the earlier transfer, so the plain char option
    // takes effect without a new set-up object.
    options.plainChar = 1;
    setup_->SetEDGVariables(options);
    EXPECT_TRUE(fe::Config().plainCharSigned);
}

TEST_F(PaSetup, ADefaultPointerMemoryGivesPtrdiffAndSizeFromItsIndexType) {
    DescribeSmallTarget(*setup_);
    // The index type "int" is what both results come from: ptrdiff_t takes it as it stands and
    // size_t takes its unsigned counterpart.
    setup_->InitDataMemoryAttr("__m", &p16, 12, 2, 2, 38, "int", true, nullptr);
    setup_->SetDefaultPointerMemory(38);
    // An unsigned type would be refused here if it were used, so the successful Initialize also
    // shows that the value is passed over.
    setup_->InitPtrdiffT(6);  // "unsigned long int": ignored with a default memory
    setup_->InitSizeT(5);
    NoEquivalence control;
    setup_->SetTargetControl(&control);
    setup_->SetTid(1);
    setup_->SetVer(1);
    setup_->Initialize();
    setup_->SetEDGVariables(PaEDGOptions());
    EXPECT_EQ(setup_->State().ptrdiffTypeName, "int");
    EXPECT_EQ(setup_->State().sizeTypeName, "unsigned int");
    EXPECT_EQ(fe::Config().ptrdiffKind, fe::IntegerKind::Int);
    EXPECT_EQ(fe::Config().sizeKind, fe::IntegerKind::UnsignedInt);
}

// Checks the same registrations by keyword in the front end, by registry index in PaEDG and by
// attribute number for the symbols, so that the three numberings stay in step.
TEST_F(PaSetup, KeywordsAreRegisteredWithTheirNumbersAndMessages) {
    TaGlobalState::Instance().Reset();
    TaInitFrontEndTypes(*setup_);
    setup_->SetTid(0x0800);
    setup_->SetVer(230);
    setup_->Initialize();
    setup_->SetEDGVariables(PaEDGOptions());
    setup_->CompleteEDGSetup();
    struct Case {
        const char* name;
        fe::AttributeClass tokenClass;
        // A number of -1 means that the keyword has no meaning on that side. __root has both
        // meanings, __fast only the one for functions.
        int dataNumber, functionNumber;
    };
    const Case cases[] = {
        {"__near", fe::AttributeClass::MemoryAttribute, 38, -1},
        {"__tiny2p15", fe::AttributeClass::MemoryAttribute, 35, -1},
        {"__tiny_func", fe::AttributeClass::MemoryAttribute, -1, 1},
        {"__restricted", fe::AttributeClass::TypeAttribute, 17, -1},
        {"__interrupt", fe::AttributeClass::TypeAttribute, -1, 0},
        {"__monitor", fe::AttributeClass::TypeAttribute, -1, 1},
        {"__task", fe::AttributeClass::TypeAttribute, -1, 3},
        {"__no_init", fe::AttributeClass::ObjectAttribute, 0, -1},
        {"__root", fe::AttributeClass::ObjectAttribute, 1, 1},
        {"__intrinsic", fe::AttributeClass::ObjectAttribute, -1, 0},
        {"__fast", fe::AttributeClass::ObjectAttribute, -1, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fe::AttributeKeyword* keyword = fe::FindKeyword(c.name);
        // An assertion, since the pointer is dereferenced on the next lines; a failure ends the
        // whole test, not just this case.
        ASSERT_NE(keyword, nullptr);
        EXPECT_EQ(keyword->tokenClass, c.tokenClass);
        EXPECT_EQ(keyword->dataNumber, c.dataNumber);
        EXPECT_EQ(keyword->functionNumber, c.functionNumber);
        EXPECT_TRUE(keyword->notInBaseLanguage);
    }
    EXPECT_EQ(fe::FindKeyword("__trap"), nullptr);
    EXPECT_EQ(fe::FindKeyword("__near")->disabledMessage, 1085u);
    EXPECT_EQ(fe::FindKeyword("__intrinsic")->disabledMessage, 1089u);

    // The driver's names by registry index keep the data and the function meaning apart, and
    // the symbols' numbered attributes read the same names.
    struct Name {
        // In the rows below, class 107 holds the object attributes, 106 the memories and 105 the
        // type attributes. The index is the registry number, which may mean one thing for data and
        // another for functions.
        int tokenClass, index;
        bool function;
        const char* name;
    };
    // Index 0 of class 107 is __no_init for data and __intrinsic for functions, so the flag is
    // needed to choose. An index without a meaning, a negative one or an unknown class gives an
    // empty name.
    const Name names[] = {
        {107, 0, false, "__no_init"}, {107, 0, true, "__intrinsic"}, {107, 1, false, "__root"},
        {107, 1, true, "__root"},     {107, 20, true, "__fast"},     {107, 20, false, ""},
        {106, 38, false, "__near"},   {106, 1, true, "__tiny_func"}, {106, 1, false, ""},
        {105, 17, false, "__restricted"}, {105, 0, true, "__interrupt"}, {105, 2, true, ""},
        {105, -1, false, ""},         {104, 0, false, ""},
    };
    for (const Name& n : names)
        EXPECT_EQ(PaEDG::KeywordName(n.tokenClass, n.index, n.function), n.name)
            << n.tokenClass << " " << n.index << " " << n.function;
    // Numbered attributes lie two below the registry index, so __fast, index 20, is number 18
    // here. These functions answer null where there is no name, while KeywordName answers an empty
    // string.
    EXPECT_STREQ(PaEDG::ObjectAttributeName(18, true), "__fast");
    EXPECT_STREQ(PaFunctionAttributeName(18), "__fast");
    EXPECT_EQ(PaVariableAttributeName(18), nullptr);
    EXPECT_EQ(PaEDG::FunctionTypeAttributeName(0), nullptr);  // the SAM8 has only the function kinds
    EXPECT_EQ(PaRegisteredAttributeBit(0, false), 0);
    EXPECT_EQ(PaRegisteredAttributeBit(0, true), 0);
    // Index 20 is __fast, which has no data meaning, so there is no bit for it; index 0 has one on
    // both sides.
    EXPECT_EQ(PaRegisteredAttributeBit(20, false), -1);
}

// Empty pieces would otherwise become search directories: ";c;;d;" splits into five pieces, of
// which only c and d remain, behind a and b from the command line.
TEST(PaIncludeDirectories, CommandLineFirstThenTheEnvironmentWithoutEmptyPieces) {
    EXPECT_EQ(PaIncludeDirectories({"a", "b"}, ";c;;d;"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(PaIncludeDirectories({}, ""), std::vector<std::string>{});
}
