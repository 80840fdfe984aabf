// Qualifiers, memory attributes and target type attributes of the type model, their propagation
// to structure members and the structure's member queries.
#include "core/compiler_core/test/PaTypeTestSupport.h"

using namespace quillc;

namespace {

using patest::Memory;
using patest::TypeModelTest;
using fe::IntegerKind;
using fe::TypeKind;

class PaTypeQualifiers : public TypeModelTest {
protected:
    void SetUp() override {
        TypeModelTest::SetUp();
        // __interrupt, __monitor, __trap and __task on functions; two general function attributes
        // (one of them with a bit beyond the word); data attributes 17 and 31.
        PaTypeAttributeRegistry::Set(0, -1, 0);
        PaTypeAttributeRegistry::Set(1, -1, 1);
        PaTypeAttributeRegistry::Set(2, -1, 2);
        PaTypeAttributeRegistry::Set(3, -1, 3);
        PaTypeAttributeRegistry::Set(4, -1, 9);
        PaTypeAttributeRegistry::Set(5, -1, 40);
        PaTypeAttributeRegistry::Set(17, 17, -1);
        PaTypeAttributeRegistry::Set(20, 31, -1);
        int_ = r_.Int(IntegerKind::Int, 2, 2);
    }
    PaDataType* Int() { return H(int_)->AsDataType(); }

    const fe::TypeRecord* int_ = nullptr;
};

TEST_F(PaTypeQualifiers, MemoryAttributesComeAndGo) {
    PaDataType* plain = Int();
    EXPECT_FALSE(plain->HasMemoryAttribute());
    EXPECT_EQ(InternalError([&] { plain->MemoryAttribute(); }), "[PaType - MemoryAttribute]: no memory attribute set\n");

    PaType* near = plain->WithMemoryAttribute(38);
    ASSERT_NE(near, nullptr);
    EXPECT_TRUE(near->HasMemoryAttribute());
    EXPECT_EQ(near->MemoryAttribute(), 38);
    EXPECT_EQ(plain->WithMemoryAttribute(38), near);  // the front end interns the qualified type
    EXPECT_FALSE(near->Equals(*plain));

    // Another memory replaces the first; const stays through the change.
    PaType* constNear = near->AsDataType()->WithConst();
    PaType* constTiny = constNear->WithMemoryAttribute(2);
    EXPECT_EQ(constTiny->MemoryAttribute(), 2);
    EXPECT_TRUE(constTiny->AsDataType()->IsConst());

    PaType* none = constTiny->WithoutMemoryAttribute();
    EXPECT_FALSE(none->HasMemoryAttribute());
    EXPECT_TRUE(none->AsDataType()->IsConst());
    EXPECT_TRUE(none->Equals(*plain->WithConst()));
    EXPECT_EQ(near->WithoutMemoryAttribute(), plain);
    EXPECT_EQ(near->Underlying(), plain);
}

TEST_F(PaTypeQualifiers, ConstVolatileRestrictAndRequalified) {
    PaDataType* plain = Int();
    PaDataType* cv = plain->WithConst()->WithVolatile();
    EXPECT_TRUE(cv->IsConst());
    EXPECT_TRUE(cv->IsVolatile());
    EXPECT_FALSE(cv->IsRestrict());
    EXPECT_EQ(plain->WithConst()->WithConst(), plain->WithConst());

    PaDataType* v = cv->WithoutConst();
    EXPECT_FALSE(v->IsConst());
    EXPECT_TRUE(v->IsVolatile());
    EXPECT_TRUE(v->Equals(*plain->WithVolatile()));
    EXPECT_EQ(cv->WithoutVolatile()->WithoutConst(), plain);

    PaDataType* p = H(r_.Pointer(int_))->AsDataType()->WithRestrict();
    EXPECT_TRUE(p->IsRestrict());
    EXPECT_NE(p->AsPointerType(), nullptr);

    // A typedef of a const type: the typedef's handle is requalified to an equal type.
    PaDataType* named = H(r_.Ref(r_.Ref(int_, fe::kQualConst | Memory(4)), 0, "CI"))->AsDataType();
    PaDataType* again = named->Requalified();
    EXPECT_TRUE(again->Equals(*named));
    EXPECT_EQ(again->MemoryAttribute(), 4);
    EXPECT_EQ(named->Underlying(), plain);
}

TEST_F(PaTypeQualifiers, QualifiersOfAnArrayGoToItsElements) {
    PaArrayType* array = H(r_.Array(int_, 4))->AsArrayType();
    PaDataType* constArray = array->WithConst();
    ASSERT_NE(constArray->AsArrayType(), nullptr);
    EXPECT_TRUE(constArray->IsConst());
    EXPECT_TRUE(constArray->AsArrayType()->Element()->AsDataType()->IsConst());
    EXPECT_EQ(constArray->AsArrayType()->NumberOfElements(), 4u);
    EXPECT_EQ(constArray->Size(), 8u);
    EXPECT_TRUE(constArray->Underlying()->Equals(*array));
    EXPECT_FALSE(constArray->Underlying()->AsDataType()->IsConst());
}

TEST_F(PaTypeQualifiers, DataTypeAttributesUseTheirRegistryBits) {
    PaDataType* plain = Int();
    EXPECT_EQ(PaDataType::MaxTargetDataTypeAttribute(), 31);
    PaDataType* restricted = plain->WithTargetDataTypeAttribute(17);
    EXPECT_TRUE(restricted->HasTargetDataTypeAttribute(17));
    EXPECT_FALSE(restricted->HasTargetDataTypeAttribute(20));
    EXPECT_FALSE(plain->HasTargetDataTypeAttribute(17));
    PaDataType* both = restricted->WithTargetDataTypeAttribute(20);
    EXPECT_TRUE(both->HasTargetDataTypeAttribute(17));
    EXPECT_TRUE(both->HasTargetDataTypeAttribute(20));  // bit 31, the last of the word

    // Clearing one bit keeps the other; clearing the last clears the attribute flag, so the
    // result is the plain type again.
    PaDataType* only20 = both->WithoutTargetDataTypeAttribute(17);
    EXPECT_FALSE(only20->HasTargetDataTypeAttribute(17));
    EXPECT_TRUE(only20->HasTargetDataTypeAttribute(20));
    PaDataType* cleared = restricted->WithoutTargetDataTypeAttribute(17);
    EXPECT_TRUE(cleared->Equals(*plain));
    EXPECT_EQ(cleared, plain);

    // A keyword with both meanings keeps one column when the other is set.
    PaTypeAttributeRegistry::SetFunctionBit(17, 12);
    PaTypeAttributeRegistry::SetDataBit(30, 5);
    EXPECT_EQ(PaTypeAttributeRegistry::DataBit(17), 17);
    EXPECT_EQ(PaTypeAttributeRegistry::FunctionBit(17), 12);
    EXPECT_EQ(PaTypeAttributeRegistry::DataBit(30), 5);
    EXPECT_EQ(PaTypeAttributeRegistry::FunctionBit(30), -1);
    EXPECT_EQ(PaTypeAttributeRegistry::FunctionBit(29), -1);

    // Entries without a data meaning (-1 in the registry, indices outside it) do nothing.
    for (int index : {0, 4, 99, -3}) {
        EXPECT_FALSE(both->HasTargetDataTypeAttribute(index)) << index;
        EXPECT_EQ(plain->WithTargetDataTypeAttribute(index), plain) << index;
    }
    // A bit beyond the 32-bit word is a mistake of the set-up.
    PaTypeAttributeRegistry::Set(21, 33, -1);
    EXPECT_NE(InternalError([&] { plain->WithTargetDataTypeAttribute(21); }).find("parser/edg_specific/PaTypeEDG"),
              std::string::npos);
    EXPECT_NE(InternalError([&] { plain->HasTargetDataTypeAttribute(21); }).find("parser/edg_specific/PaTypeEDG"),
              std::string::npos);
}

TEST_F(PaTypeQualifiers, FunctionKindsAndFunctionTypeAttributes) {
    PaFunctionType* f = H(r_.Routine(int_, {}))->AsFunctionType();
    struct Kind {
        const char* name;
        bool (PaFunctionType::*is)() const;
        PaFunctionType* (PaFunctionType::*with)() const;
        PaFunctionType* (PaFunctionType::*without)() const;
    };
    const Kind kinds[] = {
        {"interrupt", &PaFunctionType::IsInterrupt, &PaFunctionType::WithInterrupt, &PaFunctionType::WithoutInterrupt},
        {"monitor", &PaFunctionType::IsMonitor, &PaFunctionType::WithMonitor, &PaFunctionType::WithoutMonitor},
        {"trap", &PaFunctionType::IsTrap, &PaFunctionType::WithTrap, &PaFunctionType::WithoutTrap},
        {"task", &PaFunctionType::IsTask, &PaFunctionType::WithTask, &PaFunctionType::WithoutTask},
    };
    for (const Kind& k : kinds) {
        PaFunctionType* marked = (f->*k.with)();
        ASSERT_NE(marked, nullptr) << k.name;
        for (const Kind& other : kinds)
            EXPECT_EQ((marked->*other.is)(), &other == &k) << k.name << " " << other.name;
        EXPECT_EQ((marked->*k.without)(), f) << k.name;
        EXPECT_EQ(marked->ReturnType(), H(int_));
    }
    // General attribute 0 is registry entry 4 (bit 9); attribute 1 has a bit beyond the word.
    EXPECT_EQ(PaFunctionType::MaxTargetFunctionTypeAttribute(), 31);
    PaFunctionType* general = f->WithTargetFunctionTypeAttribute(0);
    EXPECT_TRUE(general->HasTargetFunctionTypeAttribute(0));
    EXPECT_FALSE(general->IsInterrupt());
    EXPECT_EQ(general->WithInterrupt()->WithoutTargetFunctionTypeAttribute(0), f->WithInterrupt());
    EXPECT_FALSE(f->HasTargetFunctionTypeAttribute(7));
    EXPECT_NE(InternalError([&] { f->WithTargetFunctionTypeAttribute(1); }).find("parser/edg_specific/PaTypeEDG"),
              std::string::npos);
}

TEST_F(PaTypeQualifiers, MembersOfAQualifiedStructureAreQualifiedLikeIt) {
    const fe::TypeRecord* c = r_.Int(IntegerKind::Char, 1, 1);
    const fe::TypeRecord* volatileChar = r_.Ref(c, fe::kQualVolatile);
    const fe::TypeRecord* s =
        r_.Struct("S", {r_.Field("a", int_, 0), r_.Field("b", volatileChar, 2), r_.Field("f", r_.Routine(int_, {}), 3)},
                  4, 2);
    PaStructureType* plain = H(s)->AsStructureType();
    EXPECT_EQ(plain->Field(0), H(int_));  // an unqualified structure keeps its members' handles
    EXPECT_EQ(plain->Field(1), H(volatileChar));

    PaStructureType* qualified =
        H(s)->AsDataType()->WithConst()->WithTargetDataTypeAttribute(17)->WithMemoryAttribute(38)->AsStructureType();
    ASSERT_NE(qualified, nullptr);
    PaDataType* a = qualified->Field(0)->AsDataType();
    EXPECT_TRUE(a->IsConst());
    EXPECT_FALSE(a->IsVolatile());
    EXPECT_EQ(a->MemoryAttribute(), 38);
    EXPECT_TRUE(a->HasTargetDataTypeAttribute(17));
    PaDataType* b = qualified->Field(1)->AsDataType();
    EXPECT_TRUE(b->IsConst());
    EXPECT_TRUE(b->IsVolatile());
    EXPECT_EQ(b->MemoryAttribute(), 38);
    // A member that has a memory of its own keeps it.
    const fe::TypeRecord* inCode = r_.Ref(c, Memory(39));
    PaStructureType* t = H(r_.Struct("T", {r_.Field("k", inCode, 0)}, 1, 1))->WithMemoryAttribute(38)->AsStructureType();
    EXPECT_EQ(t->Field(0)->MemoryAttribute(), 39);
    // A function member is no data type: it only gets the memory.
    EXPECT_NE(qualified->Field(2)->AsFunctionType(), nullptr);
}

TEST_F(PaTypeQualifiers, MemberQueriesAndTheirLimits) {
    fe::FieldRecord* a = r_.Field("a", int_, 0);
    fe::FieldRecord* bits = r_.Field("bits", int_, 3);
    bits->flags = fe::kFieldBitField;
    bits->byteOffset = 2;  // the storage unit starts a byte before the member
    bits->bitOffset = 5;
    bits->bitWidth = 3;
    fe::TypeRecord* s = r_.Struct("S", {a, bits}, 4, 2);
    PaStructureType* st = H(s)->AsStructureType();
    EXPECT_EQ(st->Tag(), "S");
    EXPECT_EQ(st->NumberOfFields(), 2u);
    EXPECT_EQ(st->FieldName(1), "bits");
    EXPECT_FALSE(st->IsBitfield(0));
    EXPECT_TRUE(st->IsBitfield(1));
    EXPECT_EQ(st->ByteOffset(1), 2u);
    EXPECT_EQ(st->BitOffset(1), 13u);
    EXPECT_EQ(st->BitWidth(1), 3u);
    EXPECT_EQ(InternalError([&] { st->Field(2); }), "[PaStructureType]: Field index too large: 2\n");

    s->classFlags = fe::kClassGeneratedTag;
    s->generatedTag = "__S1";
    EXPECT_EQ(st->Tag(), "__S1");

    const std::pair<std::uint8_t, unsigned> packing[] = {{0, 0}, {1, 1}, {2, 2}, {4, 3}, {8, 4}, {16, 5}};
    for (const auto& [value, power] : packing) {
        s->packing = value;
        EXPECT_EQ(st->PackedAlignment(), power) << int(value);
    }
    s->packing = 3;
    EXPECT_EQ(InternalError([&] { st->PackedAlignment(); }), "[PaStructureType]: Unknown packed struct max alignment\n");
}

// The handle of a forward-declared structure is made before the front end completes the record;
// the member queries see the completed list.
TEST_F(PaTypeQualifiers, TheFieldListIsReadAgainWhenTheRecordChanges) {
    fe::TypeRecord* s = r_.Struct("S", {}, 0, 1);
    PaStructureType* st = H(s)->AsStructureType();
    EXPECT_EQ(st->NumberOfFields(), 0u);

    s->fields = r_.Field("x", int_, 0);
    s->size = 2;
    EXPECT_EQ(st->NumberOfFields(), 1u);
    EXPECT_EQ(st->FieldName(0), "x");

    // A change the three facts do not show is not seen until one of them changes.
    s->fields->next = r_.Field("y", int_, 2);
    EXPECT_EQ(st->NumberOfFields(), 1u);
    s->recordFlags = 0x04;
    EXPECT_EQ(st->NumberOfFields(), 2u);
    EXPECT_EQ(st->FieldName(1), "y");

    s->fields = nullptr;
    EXPECT_EQ(st->NumberOfFields(), 0u);
}

TEST_F(PaTypeQualifiers, PointersGetTheDefaultMemory) {
    PaDataType* plain = Int();
    PaPointerType* bare = plain->PointerTo();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->Ref(), plain);
    // Without a default memory both pointers are the same.
    EXPECT_EQ(plain->PointerToDefault(), bare);

    PaAllTypesEDG::SetDefaultDataMemory(4);
    EXPECT_EQ(PaDefaultDataMemory(), 4);
    PaPointerType* byDefault = plain->PointerToDefault();
    EXPECT_EQ(byDefault->Ref()->MemoryAttribute(), 4);
    EXPECT_EQ(plain->PointerTo(), bare);
    // A type in a memory keeps it; a function gets none.
    EXPECT_EQ(plain->WithMemoryAttribute(39)->PointerToDefault()->Ref()->MemoryAttribute(), 39);
    PaType* f = H(r_.Routine(int_, {}));
    EXPECT_FALSE(f->PointerToDefault()->Ref()->HasMemoryAttribute());
}

}  // namespace
