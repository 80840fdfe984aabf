// The relations between integer types, the index types of pointers, basic-type codes and
// promotions, over a SAM8-like set of integer types.
#include "core/compiler_core/test/PaTypeTestSupport.h"

#include "ToolUtil/ssvalue/SsIntegralType.h"

using namespace quillc;

namespace {

using patest::Memory;
using patest::TypeModelTest;
using fe::IntegerKind;

// Bit counts with signedness. They live at namespace scope because the set-up passes their
// addresses to the type table, so they outlast each test. s24 is not entered in the set-up; one
// test adds it.
const SsIntegralType s8(8, true), u8(8, false), s16(16, true), u16(16, false), s32(32, true), u32(32, false),
    s24(24, true), u1(1, false);

// Builds the set of integer types that the tests ask about. SetUp first ties each type handle to a
// bit count and signedness in PaTypeToOther, then enters the signed and unsigned partners through
// PaIntegerType::InsertRelation.
class PaTypeRelations : public TypeModelTest {
protected:
    void SetUp() override {
        TypeModelTest::SetUp();
        fe::Configuration& config = fe::Config();
        for (int k = 0; k < 11; ++k)
            config.integers[k] = {k < 3 ? 1u : k < 7 ? 2u : 4u, static_cast<std::uint8_t>(k < 3 ? 1 : 2)};
        const auto integer = [&](IntegerKind kind, const SsIntegralType& ss, std::uint16_t parst,
                                 std::uint8_t flags = 0) {
            // The one-bit type needs the special case: 1 / 8 would give a size of 0, while 16 bits
            // give 2 and 32 bits give 4.
            PaIntegerType* t = H(r_.Int(kind, ss.BitCount() <= 8 ? 1 : ss.BitCount() / 8, 1, flags))->AsIntegerType();
            PaTypeToOther::Instance().InsertInteger(t, parst, &ss);
            return t;
        };
        plainChar_ = integer(IntegerKind::Char, u8, 2);
        schar_ = integer(IntegerKind::SignedChar, s8, 1);
        uchar_ = integer(IntegerKind::UnsignedChar, u8, 2);
        short_ = integer(IntegerKind::Short, s16, 3);
        ushort_ = integer(IntegerKind::UnsignedShort, u16, 4);
        // Uses the same 16-bit entry as short. short is entered before int, here and in the pairs
        // below, and the tests rely on that: the neighbour and size queries answer short_ for 16
        // signed bits.
        int_ = integer(IntegerKind::Int, s16, 3);
        uint_ = integer(IntegerKind::UnsignedInt, u16, 4);
        long_ = integer(IntegerKind::Long, s32, 5);
        ulong_ = integer(IntegerKind::UnsignedLong, u32, 6);
        bool_ = integer(IntegerKind::UnsignedChar, u1, 8, fe::kIntegerBool);
        const std::pair<PaIntegerType*, PaIntegerType*> pairs[] = {
            {schar_, uchar_}, {short_, ushort_}, {int_, uint_}, {long_, ulong_}};
        for (const auto& [s, u] : pairs) {
            PaIntegerType::InsertRelation(s, s, u);
            PaIntegerType::InsertRelation(u, s, u);
        }
        PaIntegerType::InsertRelation(plainChar_, schar_, uchar_);
        // bool has no signed partner to enter, and Signed() on it is expected to return bool_
        // itself.
        PaIntegerType::InsertRelation(bool_, nullptr, bool_);
    }

    PaIntegerType *plainChar_, *schar_, *uchar_, *short_, *ushort_, *int_, *uint_, *long_, *ulong_, *bool_;
};

TEST_F(PaTypeRelations, NextLargerAndNextLesserWalkTheBitCounts) {
    // int and short share 16 bits: the list holds the first one entered.
    EXPECT_EQ(schar_->NextLarger(), short_);
    // int_ is not the 16-bit entry of the list but still finds its neighbour, since the step goes
    // by bit count: 16 leads to 32.
    EXPECT_EQ(int_->NextLarger(), long_);
    EXPECT_EQ(long_->NextLarger(), nullptr);
    EXPECT_EQ(long_->NextLesser(), short_);
    EXPECT_EQ(schar_->NextLesser(), nullptr);
    EXPECT_EQ(uchar_->NextLarger(), ushort_);
    EXPECT_EQ(ulong_->NextLesser(), ushort_);
    EXPECT_EQ(plainChar_->NextLarger(), ushort_);  // plain char is unsigned here

    // These two entries go in by number, each before its handle is made. 11 and 10 are also the
    // codes that CType() gives for UnsignedLongLong and LongLong.
    PaTypeToOther::Instance().InsertInteger(11, 9, &s24);
    PaIntegerType* longLong = H(r_.Int(IntegerKind::UnsignedLongLong, 3, 1))->AsIntegerType();
    PaTypeToOther::Instance().InsertInteger(10, 9, &s24);
    PaIntegerType* odd = H(r_.Int(IntegerKind::LongLong, 3, 1))->AsIntegerType();
    // Asking a type that has no relation is an internal error, whereas a null result means the end
    // of the list, as for long_ above.
    EXPECT_EQ(InternalError([&] { odd->NextLarger(); }), "[PaIntegerType - NextLarger]: Not inserted\n");
    EXPECT_EQ(InternalError([&] { odd->NextLesser(); }), "[PaIntegerType - NextLesser]: Not inserted\n");
    EXPECT_EQ(InternalError([&] { longLong->Unsigned(); }), "[PaIntegerType - Unsigned]: Not inserted\n");
}

TEST_F(PaTypeRelations, SignedAndUnsignedCounterparts) {
    const struct {
        PaIntegerType* type;
        PaIntegerType* signedForm;
        PaIntegerType* unsignedForm;
    } cases[] = {
        {plainChar_, schar_, uchar_}, {uchar_, schar_, uchar_}, {ushort_, short_, ushort_},
        {int_, int_, uint_},          {uint_, int_, uint_},     {ulong_, long_, ulong_},
        {bool_, bool_, bool_},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.type->Signed(), c.signedForm) << c.type->CType();
        EXPECT_EQ(c.type->Unsigned(), c.unsignedForm) << c.type->CType();
    }
    EXPECT_EQ(bool_->BitCount(), 1u);
    EXPECT_FALSE(bool_->IsSigned());
    PaIntegerType* wchar = H(r_.Int(IntegerKind::UnsignedShort, 2, 2, fe::kIntegerWchar))->AsIntegerType();
    EXPECT_EQ(InternalError([&] { wchar->Signed(); }), "[PaIntegerType - Signed]: Not inserted\n");
}

TEST_F(PaTypeRelations, RelationsAreEnteredOnce) {
    const char* module = "[PaIntegerType - InsertRelation]: ";
    // Only one partner is passed in each call, so that just the check for that side can fail. int_
    // already has both from the set-up.
    EXPECT_EQ(InternalError([&] { PaIntegerType::InsertRelation(int_, int_, nullptr); }),
              std::string(module) + "Already inserted into signed\n");
    EXPECT_EQ(InternalError([&] { PaIntegerType::InsertRelation(int_, nullptr, uint_); }),
              std::string(module) + "Already inserted into unsigned\n");
    PaIntegerType* wchar = H(r_.Int(IntegerKind::UnsignedShort, 2, 2, fe::kIntegerWchar))->AsIntegerType();
    // wchar has no partners yet, so a repeated entry cannot be the cause of the error; it is the
    // sign of ushort_ that is refused.
    EXPECT_EQ(InternalError([&] { PaIntegerType::InsertRelation(wchar, ushort_, nullptr); }),
              std::string(module) + "Not signed\n");
    EXPECT_EQ(InternalError([&] { PaIntegerType::InsertRelation(wchar, nullptr, short_); }),
              std::string(module) + "Not unsigned\n");
}

TEST_F(PaTypeRelations, SmallestSignedTypeOfASize) {
    EXPECT_EQ(PaIntegerType::SmallestSignedOfSize(0), schar_);
    EXPECT_EQ(PaIntegerType::SmallestSignedOfSize(1), schar_);
    EXPECT_EQ(PaIntegerType::SmallestSignedOfSize(2), short_);
    // The size is in bytes and goes up to the next entered type: 3 bytes are 24 bits, more than
    // the 16 of short, so the 32-bit long is the smallest that fits. 5 bytes exceed them all and
    // give null.
    EXPECT_EQ(PaIntegerType::SmallestSignedOfSize(3), long_);
    EXPECT_EQ(PaIntegerType::SmallestSignedOfSize(5), nullptr);
}

TEST_F(PaTypeRelations, IndexTypesByMemory) {
    PaPointerType::InsertIndexType(38, int_);
    PaPointerType::InsertIndexType(2, schar_);
    const fe::TypeRecord* i = int_->Record();
    EXPECT_EQ(H(r_.Pointer(r_.Ref(i, Memory(38))))->AsPointerType()->Index(), int_);
    EXPECT_EQ(H(r_.Pointer(r_.Ref(i, Memory(2))))->AsPointerType()->Index(), schar_);
    // No index type is entered for memory 39, and the pointee in the next check has no memory at
    // all; both give null and not an internal error.
    EXPECT_EQ(H(r_.Pointer(r_.Ref(i, Memory(39))))->AsPointerType()->Index(), nullptr);
    EXPECT_EQ(H(r_.Pointer(i))->AsPointerType()->Index(), nullptr);
    const char* module = "[PaPointerType - InsertIndexType]: ";
    EXPECT_EQ(InternalError([&] { PaPointerType::InsertIndexType(38, long_); }),
              std::string(module) + "Already inserted type for this Mattr\n");
    EXPECT_EQ(InternalError([&] { PaPointerType::InsertIndexType(39, uint_); }), std::string(module) + "Not signed\n");
}

TEST_F(PaTypeRelations, BasicTypeCodes) {
    // The codes follow the integer kind, not the width: short and int are both 16 bits here but
    // give 4 and 6. An enumeration of kind Int shares the 6 of int, while the bool and wchar_t
    // flags lead to codes of their own and a pointer gives 0.
    const std::pair<PaScalarType*, int> cases[] = {
        {plainChar_, 1}, {schar_, 2}, {uchar_, 3}, {short_, 4}, {ushort_, 5}, {int_, 6}, {uint_, 7}, {long_, 8},
        {ulong_, 9},     {bool_, 15},
        {H(r_.Int(IntegerKind::LongLong, 4, 2))->AsScalarType(), 10},
        {H(r_.Int(IntegerKind::UnsignedLongLong, 4, 2))->AsScalarType(), 11},
        {H(r_.Float(fe::FloatKind::Float))->AsScalarType(), 12},
        {H(r_.Float(fe::FloatKind::Double))->AsScalarType(), 13},
        {H(r_.Float(fe::FloatKind::LongDouble))->AsScalarType(), 14},
        {H(r_.Int(IntegerKind::UnsignedShort, 2, 2, fe::kIntegerWchar))->AsScalarType(), 16},
        {H(r_.Int(IntegerKind::Int, 2, 2, fe::kIntegerEnum))->AsScalarType(), 6},
        {H(r_.Pointer(int_->Record()))->AsScalarType(), 0},
    };
    for (const auto& [type, code] : cases)
        EXPECT_EQ(type->CType(), code) << code;
}

TEST_F(PaTypeRelations, SignednessFollowsTheKindAndThePlainCharSetting) {
    EXPECT_TRUE(schar_->IsSigned());
    EXPECT_FALSE(uchar_->IsSigned());
    EXPECT_FALSE(plainChar_->IsSigned());
    // Changed after the handle was made and first asked, so IsSigned must read the setting again
    // and not remember its answer.
    fe::Config().plainCharSigned = true;
    EXPECT_TRUE(plainChar_->IsSigned());
    // The one-bit kind is unsigned whatever its integer kind says.
    EXPECT_FALSE(H(r_.Int(IntegerKind::Int, 1, 1, fe::kIntegerBool))->AsIntegerType()->IsSigned());
}

TEST_F(PaTypeRelations, PromotionsOfIntegersAndPointers) {
    // Promotion leads to the front end's own int record, not to the int_ of this fixture, so the
    // expected handles are fetched from there.
    PaScalarType* promotedInt = H(fe::IntegerType(IntegerKind::Int))->AsScalarType();
    PaScalarType* promotedUint = H(fe::IntegerType(IntegerKind::UnsignedInt))->AsScalarType();
    EXPECT_EQ(plainChar_->PromotedType(), promotedInt);
    EXPECT_EQ(short_->PromotedType(), promotedInt);
    EXPECT_EQ(bool_->PromotedType(), promotedInt);
    // unsigned short has int's size: int cannot hold all its values.
    EXPECT_EQ(ushort_->PromotedType(), promotedUint);
    EXPECT_EQ(long_->PromotedType(), long_);
    PaIntegerType* e = H(r_.Int(IntegerKind::Int, 2, 2, fe::kIntegerEnum))->AsIntegerType();
    EXPECT_EQ(e->PromotedType(), promotedInt);
    EXPECT_EQ(e->BasicType(), promotedInt);
    EXPECT_EQ(e->AsEnumType()->BasicType(), promotedInt);
    EXPECT_EQ(int_->BasicType(), int_);
    PaScalarType* f = H(r_.Float(fe::FloatKind::Float))->AsScalarType();
    EXPECT_EQ(f->PromotedType(), f);

    // A pointer into a memory promotes to a pointer into the default memory when the target
    // converts it; otherwise it stays.
    PaAllTypesEDG::SetDefaultDataMemory(4);
    PaPointerType* tiny = H(r_.Pointer(r_.Ref(int_->Record(), Memory(2) | fe::kQualConst)))->AsPointerType();
    EXPECT_EQ(tiny->PromotedType(), tiny);
    EXPECT_FALSE(tiny->ConvertsTo(*int_));
    std::vector<std::uint8_t> asked;
    // Agrees to each conversion and notes the memory of the pointer it is offered, so the last
    // check can show that memory 4 was asked for once and no other was.
    PaAllTypesEDG::SetPointerConversionQuery([&](const PaPointerType& from, const PaType& to, std::uint32_t& flags) {
        EXPECT_EQ(flags, 0u);
        EXPECT_EQ(&from, tiny);
        asked.push_back(to.AsPointerType()->Ref()->MemoryAttribute());
        return true;
    });
    PaPointerType* promoted = tiny->PromotedType()->AsPointerType();
    ASSERT_NE(promoted, nullptr);
    EXPECT_EQ(promoted->Ref()->MemoryAttribute(), 4);
    // Only the memory is exchanged, 2 for 4; the const of the pointed-to type must survive the
    // promotion.
    EXPECT_TRUE(promoted->Ref()->AsDataType()->IsConst());
    EXPECT_EQ(asked, (std::vector<std::uint8_t>{4}));
}

}  // namespace
