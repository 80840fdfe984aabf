/*
 * Checks that type handles classify themselves correctly and get their other answers from the
 * implementation behind them. Each test sets up one or more fakes, builds handles on them and
 * compares addresses, so a result shows which object it came from. Several fakes are given
 * misleading pointers on purpose, so that a wrong route through the handle gives a different
 * answer. Fakes are declared before the handles built on them, because locals are destroyed in
 * reverse order and a handle still uses its fake while it is destroyed.
 */
#include "debugger/kernel/typemodel/PaType.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "debugger/kernel/typemodel/PaTypeTranslation.h"
#include "debugger/kernel/typemodel/PaTypeVisitor.h"
#include "debugger/kernel/typemodel/test/FakeTypeImpl.h"

using namespace dbginfo;

namespace {

// Records which visit operation a handle chose.
struct RecordingVisitor : PaTypeVisitor {
    // Names are appended, each with a trailing space, so a second visit would show up as extra
    // text instead of overwriting the first.
    std::string seen;
    void VisitInteger(const PaIntegerType&) override { seen += "integer "; }
    void VisitEnum(const PaEnumType&) override { seen += "enum "; }
    void VisitFloat(const PaFloatType&) override { seen += "float "; }
    void VisitFixedPoint(const PaFixedPointType&) override { seen += "fixed "; }
    void VisitPointer(const PaPointerType&) override { seen += "pointer "; }
    void VisitArray(const PaArrayType&) override { seen += "array "; }
    void VisitStruct(const PaStructType&) override { seen += "struct "; }
    void VisitUnion(const PaUnionType&) override { seen += "union "; }
    void VisitFunction(const PaFunctionType&) override { seen += "function "; }
    void VisitVoid(const PaVoidType&) override { seen += "void "; }
    void VisitPtrToMember(const PaPtrToMemberType&) override { seen += "ptrtomember "; }
};

// Lists the casts that answer the handle itself, in the fixed order of the calls below; expected
// strings must follow that order. An integer type gives "integer data scalar".
std::string CastsOf(const PaType& t) {
    std::string casts;
    auto add = [&](bool answered, const char* name) {
        if (answered) casts += std::string(casts.empty() ? "" : " ") + name;
    };
    // Comparing as untyped addresses lets one test serve casts of different result types. A null
    // answer is simply left out of the list.
    add(t.AsIntegerType() == static_cast<const void*>(&t), "integer");
    add(t.AsFloatType() == static_cast<const void*>(&t), "float");
    add(t.AsFixedPointType() == static_cast<const void*>(&t), "fixed");
    add(t.AsPointerType() == static_cast<const void*>(&t), "pointer");
    add(t.AsDataType() == static_cast<const void*>(&t), "data");
    add(t.AsScalarType() == static_cast<const void*>(&t), "scalar");
    add(t.AsArrayType() == static_cast<const void*>(&t), "array");
    add(t.AsStructType() == static_cast<const void*>(&t), "struct");
    add(t.AsUnionType() == static_cast<const void*>(&t), "union");
    add(t.AsStructureType() == static_cast<const void*>(&t), "structure");
    add(t.AsAggregateType() == static_cast<const void*>(&t), "aggregate");
    add(t.AsFunctionType() == static_cast<const void*>(&t), "function");
    add(t.AsVoidType() == static_cast<const void*>(&t), "void");
    // Every cast either answers the handle itself or null.
    const void* answers[] = {t.AsIntegerType(), t.AsFloatType(),  t.AsFixedPointType(), t.AsPointerType(),
                             t.AsDataType(),    t.AsScalarType(), t.AsArrayType(),      t.AsStructType(),
                             t.AsUnionType(),   t.AsStructureType(), t.AsAggregateType(), t.AsFunctionType(),
                             t.AsVoidType()};
    // Needed besides the list: a cast that returned some other non-null pointer would merely be
    // missing from the text.
    for (const void* a : answers) EXPECT_TRUE(a == nullptr || a == static_cast<const void*>(&t));
    return casts;
}

TEST(PaType, CastsAndVisitsByClass) {
    FakeTypeImpl impl;
    struct Case {
        // Owned through the base class, so clearing the vector destroys each handle and thereby
        // releases the shared fake.
        std::unique_ptr<PaType> type;
        const char* casts;
        const char* visit;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<PaIntegerType>(&impl), "integer data scalar", "integer "});
    // An enumeration has the same casts as an integer; what tells them apart here is the visit.
    cases.push_back({std::make_unique<PaEnumType>(&impl), "integer data scalar", "enum "});
    cases.push_back({std::make_unique<PaFloatType>(&impl), "float data scalar", "float "});
    cases.push_back({std::make_unique<PaFixedPointType>(&impl), "fixed data scalar", "fixed "});
    cases.push_back({std::make_unique<PaPointerType>(&impl), "pointer data scalar", "pointer "});
    cases.push_back({std::make_unique<PaArrayType>(&impl), "data array aggregate", "array "});
    cases.push_back({std::make_unique<PaStructType>(&impl), "data struct structure aggregate", "struct "});
    cases.push_back({std::make_unique<PaUnionType>(&impl), "data union structure aggregate", "union "});
    cases.push_back({std::make_unique<PaVoidType>(&impl), "data void", "void "});
    cases.push_back({std::make_unique<PaPtrToMemberType>(&impl), "data", "ptrtomember "});
    cases.push_back({std::make_unique<PaFunctionType>(&impl), "function", "function "});
    // Answers none of the casts and calls no visit operation, so both strings stay empty.
    cases.push_back({std::make_unique<PaUnsupportedType>(&impl), "", ""});
    for (const Case& c : cases) {
        EXPECT_EQ(CastsOf(*c.type), c.casts) << c.visit;
        RecordingVisitor visitor;
        c.type->Accept(visitor);
        EXPECT_EQ(visitor.seen, c.visit);
        // The list of casts has no entry for pointers to members, so this free function is checked
        // separately: it must answer for that one class and give null for the others.
        EXPECT_EQ(PaPtrToMemberOf(*c.type) != nullptr, std::string(c.visit) == "ptrtomember ");
    }
    // The handles have to be gone before the count is read. Moving them while the vector grew
    // released nothing, so twelve cases give exactly twelve releases.
    cases.clear();
    EXPECT_EQ(impl.releases, 12);  // each handle let go of its implementation once
}

TEST(PaType, EnumerationIsAnIntegerWithAnUnderlyingType) {
    FakeTypeImpl intImpl, enumImpl;
    PaIntegerType plain(&intImpl);
    // The enumeration's integer type comes from its implementation. The fake of plain has a null
    // basicType, so plain has to answer itself below.
    enumImpl.basicType = &plain;
    PaEnumType colour(&enumImpl);

    EXPECT_EQ(colour.AsIntegerType(), &colour);
    EXPECT_EQ(colour.AsIntegerType()->AsEnumType(), &colour);
    EXPECT_EQ(colour.IntegerType(), &plain);
    EXPECT_EQ(plain.IntegerType(), &plain);
    EXPECT_EQ(plain.AsEnumType(), nullptr);
}

TEST(PaType, PtrToMemberOfLooksAtTheTypeItselfOnly) {
    FakeTypeImpl memberImpl, pointerImpl;
    PaPtrToMemberType member(&memberImpl);
    // The pointer refers to a pointer to member, which would be found if the function looked
    // through the pointer.
    pointerImpl.ref = &member;
    PaPointerType pointer(&pointerImpl);
    EXPECT_EQ(PaPtrToMemberOf(member), &member);
    EXPECT_EQ(PaPtrToMemberOf(pointer), nullptr);
    EXPECT_EQ(pointer.Ref(), &member);
}

TEST(PaType, EqualsAsksTheImplementationOnlyForOtherHandles) {
    FakeTypeImpl a, b;
    PaIntegerType x(&a), y(&b);
    // True although a.equals is still false, so the same handle is recognised without the fake's
    // answer.
    EXPECT_TRUE(x.Equals(x));
    EXPECT_FALSE(x.Equals(y));
    // b.equals stays false, so the answer comes from the implementation of the left operand.
    a.equals = true;
    EXPECT_TRUE(x.Equals(y));
}

TEST(PaType, PointerToDefaultMemory) {
    FakeTypeImpl pointerImpl;
    PaPointerType pointer(&pointerImpl);
    FakeTypeImpl qualifiedImpl;
    qualifiedImpl.pointerTo = &pointer;
    PaIntegerType qualified(&qualifiedImpl);

    // A data type without attribute gets the default data attribute first.
    FakeTypeImpl dataImpl;
    dataImpl.defaultData = 3;
    dataImpl.defaultCode = 7;
    // The fake of data has no pointerTo of its own. The expected pointer can be reached only by
    // asking for attribute 3, getting qualified, and then asking that for its pointer.
    dataImpl.withMemory = &qualified;
    PaIntegerType data(&dataImpl);
    EXPECT_EQ(data.PointerToDefaultMemory(), &pointer);
    EXPECT_EQ(dataImpl.askedAttribute, 3);

    // A function type takes the default code attribute.
    FakeTypeImpl functionImpl = dataImpl;
    PaFunctionType function(&functionImpl);
    EXPECT_EQ(function.PointerToDefaultMemory(), &pointer);
    EXPECT_EQ(functionImpl.askedAttribute, 7);

    // No default (255): the type is pointed to as it is.
    FakeTypeImpl plainImpl;
    plainImpl.pointerTo = &pointer;
    // A decoy: going through withMemory would lead to data, whose fake has a null pointerTo. The 0
    // in askedAttribute confirms that no attribute was requested.
    plainImpl.withMemory = &data;
    PaIntegerType plain(&plainImpl);
    EXPECT_EQ(plain.PointerToDefaultMemory(), &pointer);
    EXPECT_EQ(plainImpl.askedAttribute, 0);

    // A type that has its own attribute keeps it.
    qualifiedImpl.memoryAttribute = 5;
    qualifiedImpl.defaultData = 3;
    qualifiedImpl.withMemory = &data;
    EXPECT_EQ(qualified.PointerToDefaultMemory(), &pointer);
    EXPECT_EQ(qualifiedImpl.askedAttribute, 0);
}

TEST(PaType, ValueTypeAndBitCountComeFromTheTranslation) {
    struct Translation : PaTypeTranslation {
        SsIntegralType type{16, true};
        // Mutable because SsType is const, yet has to record which handle it was asked about.
        mutable const PaType* asked = nullptr;
        const SsAbstractType* SsType(const PaType& t) const override {
            asked = &t;
            return &type;
        }
        const SsAbstractType* SsTypeOfSize(std::uint64_t, bool) const override { return &type; }
    } translation;
    FakeTypeImpl impl;
    impl.translation = &translation;
    PaIntegerType integer(&impl);
    EXPECT_EQ(integer.SsType(), &translation.type);
    EXPECT_EQ(translation.asked, &integer);
    // The fake's size is 0, so the 16 can come only from the translation's value type.
    EXPECT_EQ(integer.BitCount(), 16);
}

TEST(PaType, FieldIteratorsCompareAndCopyTheirPosition) {
    FakeTypeImpl impl;
    impl.fieldCount = 2;
    PaStructType record(&impl);

    PaStructureType::FieldIterator it = record.FieldsBegin();
    EXPECT_FALSE(it == record.FieldsEnd());
    // The copy needs its own position: after one step it stands at 1 while the original is still
    // at 0.
    PaStructureType::FieldIterator copy = it;
    ++copy;
    EXPECT_FALSE(copy == it);  // the original stayed at the first field
    EXPECT_EQ(it->Name(), "f");
    ++copy;
    EXPECT_TRUE(copy == record.FieldsEnd());  // at its end, with an implementation
    // The comparison with the end is tried both ways round, because either operand may be the end
    // iterator.
    EXPECT_TRUE(record.FieldsEnd() == copy);
    ++it;
    ++it;
    EXPECT_TRUE(it == copy);

    // The iterators above keep their count of 2; only those created from here on see the new
    // value.
    impl.fieldCount = 0;
    EXPECT_TRUE(record.FieldsBegin() == record.FieldsEnd());
    int visited = 0;
    impl.fieldCount = 3;
    for (auto f = record.FieldsBegin(); f != record.FieldsEnd(); ++f) ++visited;
    EXPECT_EQ(visited, 3);
}

}  // namespace
