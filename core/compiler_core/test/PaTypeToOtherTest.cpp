// The mapping of types to target value types and parse-tree types: the SAM8 set-up end to end,
// fixed-point classes, structure classes, the single-field rule and the canonical parsts.
#include "core/compiler_core/test/PaTypeTestSupport.h"

#include <array>

#include "core/compiler_core/src/parser/edg_specific/PaInitImpl.h"
#include "core/compiler_core/src/parser/edg_specific/PaSetupAll.h"
#include "core/compiler_core/src/ir/PaTargetControl.h"
#include "core/compiler_core/src/parser/edg_specific/PaTypeRegistration.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/support/TaInitFrontEndTypes.h"
#include "ToolUtil/cmdline/ClAny.h"
#include "ToolUtil/ssvalue/SsFloatType.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsPlainPointerType.h"

using namespace quillc;

namespace {

using patest::Memory;
using patest::TypeModelTest;
using fe::IntegerKind;
using fe::TypeKind;

// The mapping is given the addresses of these and the tests compare by address, so they need
// static lifetime. p16 refers to s16, which stands before it and is therefore constructed first.
const SsIntegralType s8(8, true), u8(8, false), s16(16, true), u16(16, false), s32(32, true);
const SsFloatType f32(32, 8);
const SsPlainPointerType p16(16, &s16, false);

class PaTypeMapping : public TypeModelTest {
protected:
    PaTypeToOther& Mapping() { return PaTypeToOther::Instance(); }
};

TEST_F(PaTypeMapping, SamTypesMapToTheirValueTypesAndParsts) {
    // Reset here and again at the end, so that the global state neither comes from an earlier test
    // nor leaks into a later one.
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

    // char 8 bits (plain char unsigned), short and int 16, long 32.
    const struct {
        IntegerKind kind;
        unsigned bits;
        bool isSigned;
        std::uint16_t parst;
    } integers[] = {
        {IntegerKind::Char, 8, false, 2},         {IntegerKind::SignedChar, 8, true, 1},
        {IntegerKind::UnsignedChar, 8, false, 2}, {IntegerKind::Short, 16, true, 3},
        {IntegerKind::UnsignedShort, 16, false, 4}, {IntegerKind::Int, 16, true, 3},
        {IntegerKind::UnsignedInt, 16, false, 4},   {IntegerKind::Long, 32, true, 5},
        {IntegerKind::UnsignedLong, 32, false, 6},
    };
    // fe::IntegerType and fe::FloatType supply the records that the set-up above configured; the
    // other tests build theirs through r_ and fill the mapping by hand.
    for (const auto& i : integers) {
        PaIntegerType* t = H(fe::IntegerType(i.kind))->AsIntegerType();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->BitCount(), i.bits) << int(i.kind);
        EXPECT_EQ(t->SsType()->IsSigned(), i.isSigned) << int(i.kind);
        EXPECT_EQ(t->IsSigned(), i.isSigned) << int(i.kind);
        EXPECT_EQ(t->ParstType(), i.parst) << int(i.kind);
        EXPECT_EQ(t->Size() * 8, i.bits) << int(i.kind);
    }
    // float, double and long double are all 32 bits.
    for (fe::FloatKind kind : {fe::FloatKind::Float, fe::FloatKind::Double, fe::FloatKind::LongDouble}) {
        PaFloatType* f = H(fe::FloatType(kind))->AsFloatType();
        EXPECT_EQ(f->BitCount(), 32u);
        EXPECT_EQ(f->ParstType(), 7);
        EXPECT_EQ(f->Size(), 4u);
    }
    const fe::TypeRecord* i = fe::IntegerType(IntegerKind::Int);
    PaType* nearPointer = H(r_.Pointer(r_.Ref(i, Memory(38))));
    EXPECT_EQ(nearPointer->ParstType(), 12);
    EXPECT_EQ(nearPointer->AsScalarType()->BitCount(), 16u);
    // The memory number sits on the pointed-to type, not on the pointer. Both pointer records
    // carry the default size of 2 bytes, yet memory 2 gives 8 bits: the width follows the memory
    // and not the record.
    PaType* tinyPointer = H(r_.Pointer(r_.Ref(i, Memory(2))));
    EXPECT_EQ(tinyPointer->ParstType(), 10);
    EXPECT_EQ(tinyPointer->AsScalarType()->BitCount(), 8u);
    EXPECT_EQ(Mapping().ParstName(12), "__near pointer");

    EXPECT_EQ(PaVoidType::Instance()->ParstType(), 51);
    EXPECT_EQ(H(r_.Routine(i, {}))->ParstType(), 49);
    EXPECT_EQ(H(r_.Array(i, 2))->ParstType(), 54);
    // Structures of 1, 2 and 4 bytes have classes of their own; others are plain structures.
    EXPECT_EQ(H(r_.Struct("A", {}, 1, 1))->ParstType(), 2);
    // The numbers are those of the unsigned integers of the same width above: 2 for 8 bits, 4 for
    // 16, 6 for 32.
    EXPECT_EQ(H(r_.Struct("B", {}, 2, 2))->ParstType(), 4);
    EXPECT_EQ(H(r_.Struct("C", {}, 4, 2))->ParstType(), 6);
    EXPECT_EQ(H(r_.Struct("D", {}, 3, 1))->ParstType(), 53);
    // Without a class of the right size, unions fall back to 52 and structures to 53. The 4-byte
    // union below shares 6 with structure C.
    EXPECT_EQ(H(r_.Struct("E", {}, 3, 1, TypeKind::Union))->ParstType(), 52);
    EXPECT_EQ(H(r_.Struct("F", {}, 4, 2, TypeKind::Union))->ParstType(), 6);

    // The model's registrations: relations, index types, the special integers, the shift count.
    PaRegisterFrontEndTypes(setup.State());
    const auto integer = [](IntegerKind kind) { return H(fe::IntegerType(kind))->AsIntegerType(); };
    PaIntegerType* signedChar = integer(IntegerKind::SignedChar);
    PaIntegerType* shortType = integer(IntegerKind::Short);
    PaIntegerType* intType = integer(IntegerKind::Int);
    PaIntegerType* longType = integer(IntegerKind::Long);
    // Short and int both have 16 bits. The step up from signed char lands on short, and the one
    // from int skips its equal and goes to long.
    EXPECT_EQ(signedChar->NextLarger(), shortType);
    EXPECT_EQ(intType->NextLarger(), longType);
    EXPECT_EQ(longType->NextLarger(), nullptr);
    EXPECT_EQ(integer(IntegerKind::UnsignedInt)->Signed(), intType);
    EXPECT_EQ(integer(IntegerKind::Char)->Unsigned(), integer(IntegerKind::UnsignedChar));
    EXPECT_EQ(PaIntegerType::SmallestSignedOfSize(3), longType);
    PaIntegerType* boolType = H(fe::BoolType())->AsIntegerType();
    EXPECT_EQ(boolType->BitCount(), 1u);
    EXPECT_EQ(boolType->CType(), 15);
    EXPECT_EQ(boolType->Signed(), boolType);
    PaIntegerType* wchar = H(fe::WcharType())->AsIntegerType();
    EXPECT_EQ(wchar->CType(), 16);
    EXPECT_EQ(wchar->BitCount(), 16u);
    EXPECT_EQ(wchar->Signed(), shortType);
    EXPECT_EQ(PaShiftCountType(), integer(IntegerKind::UnsignedChar));
    // __near pointers index with int, __tiny pointers with signed char.
    EXPECT_EQ(H(r_.Pointer(r_.Ref(i, Memory(38))))->AsPointerType()->Index(), intType);
    // The pointer records are new, so the index type must be found by memory number and not on a
    // handle made earlier.
    EXPECT_EQ(H(r_.Pointer(r_.Ref(i, Memory(2))))->AsPointerType()->Index(), signedChar);
    EXPECT_EQ(Mapping().TypeOfParst(5), longType);
    EXPECT_EQ(PaTypeAttributeRegistry::DataBit(17), 17);  // __restricted
    EXPECT_EQ(PaTypeAttributeRegistry::FunctionBit(0), 0);  // __interrupt
    EXPECT_EQ(PaTypeAttributeRegistry::FunctionBit(3), 3);  // __task
    EXPECT_EQ(PaTypeAttributeRegistry::FunctionBit(2), -1);  // no __trap on this target
    PaFunctionType* f = H(r_.Routine(i, {}))->AsFunctionType();
    EXPECT_TRUE(f->WithInterrupt()->IsInterrupt());
    EXPECT_FALSE(f->WithTrap()->IsTrap());
    // A second compilation in the same process registers again without complaint.
    PaRegisterFrontEndTypes(setup.State());
    EXPECT_EQ(intType->NextLarger(), longType);
    TaGlobalState::Instance().Reset();
}

TEST_F(PaTypeMapping, FixedPointClassesRegisterUnderTheirNames) {
    const char* const names[] = {"__fract", "__ufract", "__lfract", "__ulfract", "__accum", "__uaccum", "__extra"};
    std::uint16_t parst = 60;
    for (const char* name : names)
        Mapping().InsertFixedPointName(name, parst++, &s16);
    // Codes run in the order of the list above: 17 for the first name, 21 for the fifth, __accum,
    // and 22 for the sixth. Zero means no code, for a surplus name as well as for an unknown one.
    EXPECT_EQ(Mapping().FixedPointCode("__fract"), 17);
    EXPECT_EQ(Mapping().FixedPointCode("__uaccum"), 22);
    EXPECT_EQ(Mapping().FixedPointCode("__extra"), 0);  // a seventh name finds no code
    EXPECT_EQ(Mapping().FixedPointCode("__frac"), 0);

    fe::TypeRecord* fract = r_.Struct("__fract", {}, 2, 2);
    fract->classFlags = fe::kClassFixedPoint;
    // A parst that was never inserted answers null. 60 is known by name but has no class record
    // yet, and asking for its type is an internal error.
    EXPECT_EQ(Mapping().TypeOfParst(99), nullptr);
    EXPECT_EQ(InternalError([&] { Mapping().TypeOfParst(60); }),
              "[PaTypeToOther - BasicType]: FixedPoint type non-existant\n");
    // Creating the handle is what ties the class to its name: from here TypeOfParst(60) answers
    // it, and its value type is the s16 given at insertion.
    PaFixedPointType* handle = H(fract)->AsFixedPointType();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->CType(), 17);
    EXPECT_EQ(Mapping().TypeOfParst(60), handle);
    EXPECT_EQ(handle->ParstType(), 60);
    EXPECT_EQ(handle->SsType(), &s16);
    EXPECT_EQ(handle->BitCount(), 16u);

    // A second class of the name does not replace the first.
    fe::TypeRecord* again = r_.Struct("__fract", {}, 2, 2);
    again->classFlags = fe::kClassFixedPoint;
    EXPECT_NE(H(again), handle);
    EXPECT_EQ(Mapping().TypeOfParst(60), handle);

    fe::TypeRecord* accum = r_.Struct(nullptr, {}, 4, 2);
    accum->classFlags = fe::kClassFixedPoint | fe::kClassGeneratedTag;
    accum->generatedTag = "__accum";
    EXPECT_EQ(H(accum)->AsScalarType()->CType(), 21);

    std::vector<PaScalarType*> visited;
    Mapping().VisitScalarTypes([&](PaScalarType& t) { visited.push_back(&t); });
    // Missing here are the names without a class and the second __fract, which got a handle but no
    // place in the mapping.
    EXPECT_EQ(visited, (std::vector<PaScalarType*>{handle, H(accum)->AsScalarType()}));

    fe::TypeRecord* anonymous = r_.Struct(nullptr, {}, 2, 2);
    anonymous->classFlags = fe::kClassFixedPoint;
    // With neither a tag nor a generated one there is no name to look up, so already creating the
    // handle fails.
    EXPECT_EQ(InternalError([&] { H(anonymous); }), "[PaType - InsertFixedPointType]: name of class not found\n");
}

TEST_F(PaTypeMapping, StructureClassesTakeTheLargestAlignmentThatFits) {
    Mapping().SetStructParst(53);
    Mapping().SetUnionParst(52);
    // A class fits when its size equals the structure's and its alignment is not larger. For size
    // 4 and alignment 2, class 20 fits and class 21, aligned to 4, does not; with alignment 4 both
    // fit and the larger, 21, wins.
    Mapping().InsertStructureClass(20, 4, 1, "s4a1");
    Mapping().InsertStructureClass(21, 4, 4, nullptr);
    Mapping().InsertStructureClass(22, 6, 2, nullptr);
    Mapping().InsertStructureClass(23, 6, 2, nullptr);
    EXPECT_EQ(H(r_.Struct("S", {}, 4, 2))->ParstType(), 20);
    EXPECT_EQ(H(r_.Struct("T", {}, 4, 4))->ParstType(), 21);
    EXPECT_EQ(H(r_.Struct("U", {}, 6, 2))->ParstType(), 22);  // the first of equal alignments
    EXPECT_EQ(H(r_.Struct("V", {}, 6, 1))->ParstType(), 53);
    // The low 16 bits of this size are 4, so a size cut to 16 bits would wrongly find class 21.
    EXPECT_EQ(H(r_.Struct("W", {}, 0x10004, 4))->ParstType(), 53);
    EXPECT_EQ(Mapping().ParstName(20), "s4a1");
    EXPECT_EQ(Mapping().ParstName(42), "Parst42");
}

TEST_F(PaTypeMapping, TheSingleFieldRuleLooksThroughWrappersOfScalars) {
    const fe::TypeRecord* l = r_.Int(IntegerKind::Long, 4, 2);
    const fe::TypeRecord* c = r_.Int(IntegerKind::Char, 1, 1);
    Mapping().InsertInteger(H(l)->AsIntegerType(), 5, &s32);
    Mapping().InsertInteger(H(c)->AsIntegerType(), 2, &u8);
    Mapping().SetStructParst(53);
    Mapping().InsertStructureClass(6, 4, 2, nullptr);
    const fe::TypeRecord* wrapped = r_.Struct("W", {r_.Field("x", l, 0)}, 4, 2);
    const fe::TypeRecord* twice = r_.Struct("X", {r_.Field("w", wrapped, 0)}, 4, 2);
    const fe::TypeRecord* bytes = r_.Struct("Y", {r_.Field("b", r_.Array(c, 4), 0)}, 4, 2);
    // The one field fills 1 byte of 4, so the structure cannot stand for a char and keeps its
    // class.
    const fe::TypeRecord* padded = r_.Struct("Z", {r_.Field("c", c, 0)}, 4, 2);
    const fe::TypeRecord* two = r_.Struct("P", {r_.Field("a", c, 0), r_.Field("b", c, 1)}, 4, 2);
    EXPECT_EQ(H(wrapped)->ParstType(), 6);
    // The handle of `wrapped` exists already and has answered 6, so its parst must be worked out
    // afresh after the switch.
    Mapping().UseSingleFieldStructRule(true);
    EXPECT_EQ(H(wrapped)->ParstType(), 5);
    // The rule goes through both levels: `twice` holds `wrapped`, which holds the long with parst
    // 5. An array is not a scalar, so `bytes` stays at 6 although the array fills its structure.
    EXPECT_EQ(H(twice)->ParstType(), 5);
    EXPECT_EQ(H(bytes)->ParstType(), 6);
    EXPECT_EQ(H(padded)->ParstType(), 6);
    EXPECT_EQ(H(two)->ParstType(), 6);
    EXPECT_EQ(H(twice)->SsType(), &s32);
}

TEST_F(PaTypeMapping, WhatTheMappingDoesNotKnowIsAnInternalError) {
    const fe::TypeRecord* i = r_.Int(IntegerKind::Int, 2, 2);
    Mapping().InsertInteger(H(i)->AsIntegerType(), 3, &s16);
    Mapping().InsertPointer(38, 12, &p16, 13, 1);
    EXPECT_EQ(H(r_.Pointer(r_.Ref(i, Memory(38))))->ParstType(), 12);
    EXPECT_EQ(InternalError([&] { H(r_.Pointer(r_.Ref(i, Memory(39))))->ParstType(); }),
              "[PaTypeToOther - Find]: Don't find Mattr\n");
    EXPECT_EQ(InternalError([&] { H(r_.Int(IntegerKind::Long, 4, 2))->SsType(); }),
              "[PaTypeToOther - Find]: Don't find integer\n");
    EXPECT_EQ(InternalError([&] { H(r_.Float(fe::FloatKind::Float))->ParstType(); }),
              "[PaTypeToOther - Find]: Don't find float\n");
    EXPECT_EQ(InternalError([&] { H(r_.Of(TypeKind::Error))->ParstType(); }),
              "[PaTypeToOther - Parst]: Don't find the parst\n");
    Mapping().SetStructParst(53);
    // A fallback parst alone brings no value type: ParstType would answer 53 here, but SsType has
    // nothing to return.
    EXPECT_EQ(InternalError([&] { H(r_.Struct("S", {}, 3, 1))->SsType(); }), "[PaTypeToOther - Type]: No SsType found\n");

    // A pointer to a type without a memory of its own is a pointer into the default memory.
    PaAllTypesEDG::SetDefaultDataMemory(38);
    EXPECT_EQ(H(r_.Pointer(i))->ParstType(), 12);

    std::uint16_t first = 0, second = 0;
    EXPECT_TRUE(Mapping().PointerParsts(38, first, second));
    EXPECT_EQ(first, 12);
    EXPECT_EQ(second, 13);
    EXPECT_EQ(Mapping().PointerFlag(38), 1);
    // These queries answer false or 0 for an unknown memory, where ParstType raises an error.
    // Since 0 can also be an inserted flag, HasPointerParst tells the two apart.
    EXPECT_FALSE(Mapping().PointerParsts(7, first, second));
    EXPECT_EQ(Mapping().PointerFlag(7), 0);
    EXPECT_TRUE(Mapping().HasPointerParst(38));
    EXPECT_FALSE(Mapping().HasPointerParst(7));
}

// Parsts of the same parity are one representation for this target control.
class ParityControl : public PaTargetControl {
public:
    bool ParstEquivalent(std::uint16_t a, std::uint16_t b) const override {
        // Refuses 13 on either side, so the mapping must cope with an exception from the control
        // whichever way round it asks.
        if (a == 13 || b == 13)
            throw Failure();
        return a % 2 == b % 2;
    }
    std::uint16_t DefaultDataMemory() const override { return 255; }
};

TEST_F(PaTypeMapping, CanonicalParstsAreTheFirstEquivalentOnes) {
    EXPECT_EQ(Mapping().CanonicalParst(3), 3);  // without a target control
    // The first pair fixes the element type, whose second member is an int, hence the cast below.
    // The records share size and value type, so just the control can tell which parsts belong
    // together.
    for (auto [kind, parst] : {std::pair{IntegerKind::SignedChar, 1}, {IntegerKind::UnsignedChar, 2},
                               {IntegerKind::Int, 3}, {IntegerKind::UnsignedInt, 4}})
        Mapping().InsertInteger(H(r_.Int(kind, 2, 2))->AsIntegerType(), static_cast<std::uint16_t>(parst), &s16);
    Mapping().InsertPointer(38, 12, &p16, 0, 0);
    Mapping().InsertPointer(39, 13, &p16, 0, 0);
    ParityControl control;
    Mapping().SetTargetControl(&control);
    EXPECT_EQ(Mapping().CanonicalParst(1), 1);
    EXPECT_EQ(Mapping().CanonicalParst(3), 1);
    EXPECT_EQ(Mapping().CanonicalParst(4), 2);
    // Even, so it joins 2, the first even parst inserted, although one is a pointer's and the
    // other an integer's.
    EXPECT_EQ(Mapping().CanonicalParst(12), 2);
    EXPECT_EQ(Mapping().CanonicalParst(13), 13);  // the control refuses: its own representative
    // Not inserted, so it stands for itself; parity alone would have led to 1.
    EXPECT_EQ(Mapping().CanonicalParst(99), 99);
    // The mapping holds the address of a local, which must be withdrawn before the test returns.
    Mapping().SetTargetControl(nullptr);
}

}  // namespace
