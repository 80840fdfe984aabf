// The factory of type handles: identity, the handle class of every kind, sizes, visiting and
// the text of types.
#include "core/compiler_core/test/PaTypeTestSupport.h"

using namespace quillc;

namespace {

using patest::TypeModelTest;
using fe::IntegerKind;
using fe::TypeKind;

// Adds nothing to the shared fixture. It gives these tests a suite name of their own while they
// use its record builder r_, the handle lookup H and InternalError.
class PaTypeModel : public TypeModelTest {};

// Which down-casts answer the object: D data, S scalar, I integer, E enum, F float, X fixed
// point, P pointer, A aggregate, R array, T struct, U union, C structure, N function, V void.
std::string Casts(const PaType& t) {
    std::string s;
    // The order of this table fixes the order of letters in the result, so an integer reads "DSI"
    // and not "ISD". The enum cast is reached through the integer handle, hence the null test
    // before it. A pointer to member has no letter here and shows up as a bare "D".
    const std::pair<char, bool> casts[] = {
        {'D', t.AsDataType() != nullptr},      {'S', t.AsScalarType() != nullptr},
        {'I', t.AsIntegerType() != nullptr},   {'E', t.AsIntegerType() && t.AsIntegerType()->AsEnumType()},
        {'F', t.AsFloatType() != nullptr},     {'X', t.AsFixedPointType() != nullptr},
        {'P', t.AsPointerType() != nullptr},   {'A', t.AsAggregateType() != nullptr},
        {'R', t.AsArrayType() != nullptr},     {'T', t.AsStructType() != nullptr},
        {'U', t.AsUnionType() != nullptr},     {'C', t.AsStructureType() != nullptr},
        {'N', t.AsFunctionType() != nullptr},  {'V', t.AsVoidType() != nullptr},
    };
    for (const auto& [letter, yes] : casts) {
        if (yes)
            s += letter;
    }
    return s;
}

// Records the visit operation each Accept reaches.
class Recorder : public PaTypeVisitor {
public:
    // Each operation appends its word and a space instead of overwriting, so an Accept that
    // reached two operations, or the same one twice, would also fail the comparison.
    void VisitInteger(PaIntegerType&) override { seen += "integer "; }
    void VisitEnum(PaEnumType&) override { seen += "enum "; }
    void VisitFloat(PaFloatType&) override { seen += "float "; }
    void VisitFixedPoint(PaFixedPointType&) override { seen += "fixed "; }
    void VisitPointer(PaPointerType&) override { seen += "pointer "; }
    void VisitArray(PaArrayType&) override { seen += "array "; }
    void VisitStruct(PaStructType&) override { seen += "struct "; }
    void VisitUnion(PaUnionType&) override { seen += "union "; }
    void VisitFunction(PaFunctionType&) override { seen += "function "; }
    void VisitVoid(PaVoidType&) override { seen += "void "; }
    void VisitPtrToMember(PaPtrToMemberType&) override { seen += "member "; }
    // Grows over the life of the recorder and is never cleared; a check of a single Accept needs a
    // new recorder.
    std::string seen;
};

TEST_F(PaTypeModel, OneRecordHasOneHandle) {
    const fe::TypeRecord* i = r_.Int(IntegerKind::Int, 2, 2);
    PaType* first = H(i);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(H(i), first);
    EXPECT_EQ(first->Record(), i);
    // A missing record is a valid question and gets a null handle, not an internal error.
    EXPECT_EQ(H(nullptr), nullptr);
    // A second record of the same type is another handle, equal under Equals.
    PaType* second = H(r_.Int(IntegerKind::Int, 2, 2));
    // Identity belongs to the record and not to the type, so code that asks whether two types are
    // the same must use Equals and not compare handle addresses.
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->Equals(*first));
}

TEST_F(PaTypeModel, EveryKindGetsTheHandleClassOfItsKind) {
    const fe::TypeRecord* i = r_.Int(IntegerKind::Int, 2, 2);
    const fe::TypeRecord* s = r_.Struct("S", {r_.Field("a", i, 0)}, 2, 2);
    fe::TypeRecord* fixed = r_.Struct("fract", {}, 2, 2);
    // A fixed-point type is a struct record with this class flag. The flag must be set before the
    // first H on the record, because the handle made then is kept in the record and found again
    // later.
    fixed->classFlags = fe::kClassFixedPoint;
    // The less obvious rows: the flagged struct answers as a scalar and not as an aggregate; an
    // enum is also an integer but visits as "enum"; a class visits as a struct; a function is not
    // a data type, while void is. The last row puts const over typedef T over int, and both casts
    // and visit see through the two references to the integer.
    const struct {
        const fe::TypeRecord* record;
        const char* casts;
        const char* visit;
    } cases[] = {
        {r_.Of(TypeKind::Void), "DV", "void "},
        {i, "DSI", "integer "},
        {r_.Int(IntegerKind::Int, 2, 2, fe::kIntegerEnum), "DSIE", "enum "},
        {r_.Float(fe::FloatKind::Double), "DSF", "float "},
        {fixed, "DSX", "fixed "},
        {r_.Pointer(i), "DSP", "pointer "},
        {r_.Array(i, 3), "DAR", "array "},
        {s, "DATC", "struct "},
        {r_.Struct("C", {}, 2, 2, TypeKind::Class), "DATC", "struct "},
        {r_.Struct("U", {}, 2, 2, TypeKind::Union), "DAUC", "union "},
        {r_.Routine(i, {}), "N", "function "},
        {r_.Of(TypeKind::PtrToMember), "D", "member "},
        {r_.Ref(r_.Ref(i, 0, "T"), fe::kQualConst), "DSI", "integer "},
    };
    for (const auto& c : cases) {
        PaType* t = H(c.record);
        ASSERT_NE(t, nullptr) << c.casts;
        EXPECT_EQ(Casts(*t), c.casts);
        Recorder recorder;
        t->Accept(recorder);
        EXPECT_EQ(recorder.seen, c.visit) << c.casts;
    }
    // These kinds do get a handle, but one that answers none of the casts, so callers that test a
    // cast for null pass over it. Visiting it is an internal error and does not reach the visitor.
    for (TypeKind kind : {TypeKind::Error, TypeKind::Other14, TypeKind::Other15}) {
        PaType* error = H(r_.Of(kind));
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(Casts(*error), "");
        Recorder recorder;
        EXPECT_EQ(InternalError([&] { error->Accept(recorder); }), "[Visit types]: Error type\n");
    }
    // Here the error comes from making the handle, before there is anything to visit, unlike the
    // error kinds above.
    EXPECT_EQ(InternalError([&] { H(r_.Of(static_cast<TypeKind>(4))); }),
              "[PaType - PaAllTypesEDG - Create]: Unknown kind\n");
}

TEST_F(PaTypeModel, APointerToMemberIsFoundByTheDetectorOnly) {
    PaType* member = H(r_.Of(TypeKind::PtrToMember));
    EXPECT_EQ(PaPtrToMemberOf(member), member);
    // The detector looks at the type itself and not through a pointer: a pointer to a
    // pointer-to-member is not one.
    EXPECT_EQ(PaPtrToMemberOf(H(r_.Pointer(member->Record()))), nullptr);
    EXPECT_EQ(PaPtrToMemberOf(nullptr), nullptr);
}

TEST_F(PaTypeModel, ATypedefKeepsItsNameAndItsOwnHandle) {
    const fe::TypeRecord* i = r_.Int(IntegerKind::Int, 2, 2);
    const fe::TypeRecord* t = r_.Ref(i, 0, "T");
    const fe::TypeRecord* u = r_.Ref(t, 0, "U");
    // U refers to T, which refers to int. The handle stands for the outermost record, so the text
    // is "U", while the size 2 is that of the int at the end of the chain.
    PaType* handle = H(u);
    EXPECT_EQ(handle->Record(), u);
    EXPECT_NE(handle, H(i));
    EXPECT_EQ(H(u), handle);
    EXPECT_TRUE(handle->Equals(*H(i)));
    std::ostringstream text;
    handle->ToString(text);
    EXPECT_EQ(text.str(), "U");
    EXPECT_EQ(handle->AsDataType()->Size(), 2u);
    // Underlying leaves a typedef handle as it is; it does not lead to the handle of int.
    EXPECT_EQ(handle->Underlying(), handle);
}

// A record whose slot holds a handle made for another record (the record was copied with its
// slot) gets a handle of its own, and the other record's handle stays intact.
TEST_F(PaTypeModel, AHandleOfAnotherRecordIsNotReused) {
    const fe::TypeRecord* i = r_.Int(IntegerKind::Int, 2, 2);
    fe::TypeRecord* original = r_.Ref(i, 0, "T");
    PaType* originalHandle = H(original);
    fe::TypeRecord* copy = r_.Add(*original);
    // Makes sure the copy really carries the foreign handle in its slot; without that the checks
    // below would pass without testing anything.
    ASSERT_EQ(copy->wrapper, originalHandle);
    PaType* copyHandle = H(copy);
    EXPECT_NE(copyHandle, originalHandle);
    EXPECT_EQ(copyHandle->Record(), copy);
    EXPECT_EQ(H(copy), copyHandle);
    EXPECT_EQ(originalHandle->Record(), original);
    EXPECT_EQ(H(original), originalHandle);
    // The same for a record that names no typedef.
    fe::TypeRecord* pointerCopy = r_.Add(*r_.Pointer(i));
    // Plants the handle of the int typedef in a pointer record. Were it reused, the pointer cast
    // would answer null.
    pointerCopy->wrapper = originalHandle;
    EXPECT_NE(H(pointerCopy)->AsPointerType(), nullptr);
}

TEST_F(PaTypeModel, SizesAlignmentsAndElements) {
    const fe::TypeRecord* i = r_.Int(IntegerKind::Int, 2, 2);
    const fe::TypeRecord* array = r_.Array(i, 3);
    // Asks through a typedef, so size (3 elements of 2 bytes make 6), alignment and element must
    // be found behind the reference.
    PaArrayType* a = H(r_.Ref(array, 0, "A3"))->AsArrayType();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Size(), 6u);
    EXPECT_EQ(a->Alignment(), 2u);
    EXPECT_EQ(a->NumberOfElements(), 3u);
    EXPECT_EQ(a->Element(), H(i));
    // The count is 2 to the power 32, which would become 0 if it passed through a 32-bit integer
    // on the way.
    const fe::TypeRecord* big = r_.Array(i, 0x100000000ULL);
    EXPECT_EQ(H(big)->AsArrayType()->NumberOfElements(), 0x100000000ULL);
    // The pointer size 3 differs from the array's size 6 and the element's size 2, so the answer
    // can have come from the pointer record alone.
    PaPointerType* p = H(r_.Pointer(array, 3))->AsPointerType();
    EXPECT_EQ(p->Size(), 3u);
    EXPECT_EQ(p->Ref(), H(array));
    PaVoidType* v = PaVoidType::Instance();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Record(), fe::VoidType());
    EXPECT_EQ(PaVoidType::Instance(), v);
}

TEST_F(PaTypeModel, FunctionsAnswerTheirParametersInAnyOrder) {
    const fe::TypeRecord* i = r_.Int(IntegerKind::Int, 2, 2);
    const fe::TypeRecord* c = r_.Int(IntegerKind::Char, 1, 1);
    const fe::TypeRecord* l = r_.Int(IntegerKind::Long, 4, 2);
    const fe::TypeRecord* p = r_.Pointer(c);
    // The four parameter types are all different, so an answer from a wrong position gives a wrong
    // handle.
    PaFunctionType* f = H(r_.Routine(i, {c, i, l, p}, fe::kRoutinePrototyped | fe::kRoutineVarArgs))->AsFunctionType();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ReturnType(), H(i));
    EXPECT_EQ(f->NumberOfParameters(), 4u);
    EXPECT_TRUE(f->IsVarArgs());
    EXPECT_TRUE(f->IsPrototyped());
    // Forwards continues the walk, backwards restarts it; the answers are the same.
    const std::size_t order[] = {2, 3, 3, 0, 1, 3, 2};
    const fe::TypeRecord* expected[] = {c, i, l, p};
    // The sequence 2, 3, 3, 0, 1, 3, 2 covers a step forward, a repeated index, a return to the
    // start, a skip over index 2 and a single step back.
    for (std::size_t index : order)
        EXPECT_EQ(f->Parameter(index), H(expected[index])) << index;
    // Without flags the function is neither prototyped nor variadic, yet its parameter is still
    // listed.
    PaFunctionType* g = H(r_.Routine(i, {l}, 0))->AsFunctionType();
    EXPECT_EQ(g->Parameter(0), H(l));
    EXPECT_FALSE(g->IsPrototyped());
    EXPECT_FALSE(g->IsVarArgs());
    // The only valid index is 0, so index 1 runs off the end of the parameter list, which is an
    // internal error and not a null answer.
    EXPECT_EQ(InternalError([&] { g->Parameter(1); }), "[PaType - FindParam]: pp zero\n");
    EXPECT_EQ(f->Parameter(3), H(p));

    // A parameter declared as an array: the body sees an array of the pointed-to type.
    fe::TypeRecord* h = r_.Routine(i, {l, p});
    // Marks the second parameter as declared with an array type. The cast is needed because the
    // list is reached through pointers to const. PaParameterType then answers an array of char for
    // it, while Parameter still answers the pointer, and the unmarked first parameter is the same
    // either way.
    const_cast<fe::Parameter*>(h->routine->parameters->next)->flags = 0x02;
    PaFunctionType* withArray = H(h)->AsFunctionType();
    EXPECT_EQ(PaParameterType(*withArray, 0), H(l));
    PaArrayType* asArray = PaParameterType(*withArray, 1)->AsArrayType();
    ASSERT_NE(asArray, nullptr);
    EXPECT_EQ(asArray->Element(), H(c));
    EXPECT_EQ(withArray->Parameter(1), H(p));
}

TEST_F(PaTypeModel, TypesPrintAndDeclareAsInC) {
    const fe::TypeRecord* i = r_.Int(IntegerKind::Int, 2, 2);
    const fe::TypeRecord* c = r_.Int(IntegerKind::Char, 1, 1);
    const fe::TypeRecord* s = r_.Struct("S", {}, 2, 2);
    const fe::TypeRecord* a3 = r_.Array(i, 3);
    // The rows pin down the declarator rules: parentheses appear where a pointer refers to an
    // array or function, the outer array's count comes first (2 of int[3] is "[2][3]"), and a
    // const pointer has its const after the star. An empty prototyped list prints "(void)", an
    // unprototyped one "()". A typedef name replaces "struct S" altogether.
    const struct {
        const fe::TypeRecord* type;
        const char* text;
        const char* declaration;
    } cases[] = {
        {i, "int", "int x"},
        {r_.Ref(i, fe::kQualConst | fe::kQualVolatile), "const volatile int", "const volatile int x"},
        {r_.Pointer(i), "int *", "int *x"},
        {r_.Ref(r_.Pointer(r_.Ref(c, fe::kQualConst)), fe::kQualConst), "const char *const", "const char *const x"},
        {a3, "int [3]", "int x[3]"},
        {r_.Array(a3, 2), "int [2][3]", "int x[2][3]"},
        {r_.Pointer(a3), "int (*)[3]", "int (*x)[3]"},
        {r_.Array(r_.Pointer(i), 4), "int *[4]", "int *x[4]"},
        {r_.Routine(i, {i, c}), "int (int, char)", "int x(int, char)"},
        {r_.Pointer(r_.Routine(i, {i}, fe::kRoutinePrototyped | fe::kRoutineVarArgs)), "int (*)(int, ...)",
         "int (*x)(int, ...)"},
        {r_.Routine(r_.Of(TypeKind::Void), {}), "void (void)", "void x(void)"},
        {r_.Routine(i, {}, 0), "int ()", "int x()"},
        {s, "struct S", "struct S x"},
        {r_.Pointer(r_.Ref(s, 0, "T")), "T *", "T *x"},
    };
    for (const auto& k : cases) {
        std::ostringstream text, declaration;
        H(k.type)->ToString(text);
        H(k.type)->Declare(declaration, "x");
        EXPECT_EQ(text.str(), k.text);
        EXPECT_EQ(declaration.str(), k.declaration);
    }
}

TEST_F(PaTypeModel, ObjectWriterCodesOfTheBasicTypes) {
    // The table is a permutation of 0 to 16, so no two front-end codes share an object code; code
    // 4, for example, becomes 16.
    const int expected[17] = {0, 1, 7, 2, 16, 13, 12, 14, 10, 8, 15, 11, 9, 3, 4, 5, 6};
    for (int code = 0; code < 17; ++code)
        EXPECT_EQ(PaObjectBasicTypeCode(code), expected[code]) << code;
    // Both neighbours of the valid range 0 to 16 answer -1, which is not a code in the table.
    EXPECT_EQ(PaObjectBasicTypeCode(-1), -1);
    EXPECT_EQ(PaObjectBasicTypeCode(17), -1);
}

TEST_F(PaTypeModel, FieldAccessorsAndTheFieldIterator) {
    const fe::TypeRecord* i = r_.Int(IntegerKind::Int, 2, 2);
    fe::FieldRecord* vptr = r_.Field("__vptr", i, 0);
    vptr->flags = fe::kFieldGenerated;
    fe::FieldRecord* a = r_.Field("a", i, 2);
    a->access = 2;
    a->flags = fe::kFieldMember;
    fe::FieldRecord* hidden = r_.Field("__p_B", i, 4);
    hidden->flags = fe::kFieldGenerated;
    hidden->access = 3;
    fe::FieldRecord* b = r_.Field("b", i, 6);
    const fe::TypeRecord* s = r_.Struct("S", {vptr, a, hidden, b}, 8, 2);
    std::vector<std::string> names, all;
    // With false the iterator leaves out generated fields: "__vptr" and "__p_B" go, and "b" stays
    // although it has no flags at all.
    for (PaFieldIterator it(s, false); !it.AtEnd(); it.Next())
        names.push_back(PaFieldName(*it.Current()));
    // With true the generated fields are included, in record order. Starting from a typedef shows
    // that the iterator finds the struct behind the reference.
    for (PaFieldIterator it(r_.Ref(s, 0, "T"), true); !it.AtEnd(); it.Next())
        all.push_back(PaFieldName(*it.Current()));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(all, (std::vector<std::string>{"__vptr", "a", "__p_B", "b"}));
    EXPECT_TRUE(PaFieldIsVirtualTablePointer(*vptr));
    EXPECT_FALSE(PaFieldIsVirtualTablePointer(*a));
    EXPECT_EQ(PaFieldAccess(*a), 2);
    // The record stores access 3, but the answer for this generated field is 0; the stored value
    // is not simply passed on.
    EXPECT_EQ(PaFieldAccess(*hidden), 0);
    EXPECT_TRUE(PaFieldIsMember(*a));
    EXPECT_FALSE(PaFieldIsMember(*b));

    fe::Entity named, generated;
    named.name = "count";
    generated.name = "__T12";
    // This mark outweighs the name: the entity has the text "__T12" but is reported as
    // "<unnamed>".
    generated.generatedName = true;
    EXPECT_EQ(PaEntityName(named), "count");
    EXPECT_EQ(PaEntityName(generated), "<unnamed>");
}

}  // namespace
