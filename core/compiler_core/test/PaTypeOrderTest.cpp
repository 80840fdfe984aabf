// The order of types used for map keys: a table of pairs, and the laws of a strict weak order
// over a mixed set of types.
#include "core/compiler_core/test/PaTypeTestSupport.h"

#include <functional>
#include <map>

using namespace quillc;

namespace {

using patest::Memory;
using patest::TypeModelTest;
using fe::IntegerKind;
using fe::TypeKind;

// Holds the integer records that the tests share. int_ and int2_ are built from the same arguments
// as two separate records, so a comparison that finds them equal must have looked at their content
// and not at their addresses.
class PaTypeOrderTest : public TypeModelTest {
protected:
    const fe::TypeRecord* int_ = r_.Int(IntegerKind::Int, 2, 2);
    const fe::TypeRecord* int2_ = r_.Int(IntegerKind::Int, 2, 2);
    const fe::TypeRecord* long_ = r_.Int(IntegerKind::Long, 4, 2);
};

// The expected outcome of comparing a pair in both directions. Equal means that neither type is
// less than the other, not that both are one record; ByAddress means that exactly one direction
// holds and the record addresses decide which.
enum class Expect { Less, Greater, Equal, ByAddress };

TEST_F(PaTypeOrderTest, PairsOrderAsTheRulesSay) {
    const fe::TypeRecord* ushort = r_.Int(IntegerKind::UnsignedShort, 2, 2);
    const fe::TypeRecord* wchar = r_.Int(IntegerKind::UnsignedShort, 2, 2, fe::kIntegerWchar);
    const fe::TypeRecord* enumA = r_.Int(IntegerKind::Int, 2, 2, fe::kIntegerEnum);
    const fe::TypeRecord* enumB = r_.Int(IntegerKind::Int, 2, 2, fe::kIntegerEnum);
    // Not const, because the flag is set after the record is made. The referenced type stays int_,
    // so the flag is what tells it from the plain pointer in its row.
    fe::TypeRecord* flaggedPointer = r_.Pointer(int_);
    flaggedPointer->pointerFlags = 1;
    fe::TypeRecord* variableArray = r_.Array(int_, 3);
    variableArray->variableLength = true;
    fe::TypeRecord* paramAsArray = r_.Routine(int_, {int_});
    // The parameter was declared as an array.
    const_cast<fe::Parameter*>(paramAsArray->routine->parameters)->flags = 0x02;
    // No qualifiers, only a name, so the rows against int_ show what the name alone does to the
    // order.
    const fe::TypeRecord* typedefT = r_.Ref(int_, 0, "T");
    const struct {
        const char* name;
        const fe::TypeRecord* a;
        const fe::TypeRecord* b;
        // Passed on as the third argument of type_less. When it is false some differences stop
        // counting: the typedef T is greater than int in the strict order but equal to it in the
        // other, and a variable-length array of 3 elements equals a fixed one of 3.
        bool strict;
        Expect expect;
    } cases[] = {
        {"same record", int_, int_, true, Expect::Equal},
        {"two int records", int_, int2_, true, Expect::Equal},
        {"two int records, non-strict", int_, int2_, false, Expect::Equal},
        {"integer kinds", int_, long_, true, Expect::Less},
        {"kind numbers", long_, r_.Float(fe::FloatKind::Float), true, Expect::Less},
        {"plain before enumeration", int_, enumA, true, Expect::Less},
        {"two enumerations", enumA, enumB, true, Expect::ByAddress},
        {"wchar_t after its kind", ushort, wchar, true, Expect::Less},
        {"structures", r_.Struct("S", {}, 2, 2), r_.Struct("S", {}, 2, 2), true, Expect::ByAddress},
        {"float kinds", r_.Float(fe::FloatKind::Double), r_.Float(fe::FloatKind::Float), true, Expect::Greater},
        {"pointed-to types", r_.Pointer(int_), r_.Pointer(long_), true, Expect::Less},
        {"pointers to equal types", r_.Pointer(int_), r_.Pointer(int2_), true, Expect::Equal},
        {"pointer flags first", flaggedPointer, r_.Pointer(int_), true, Expect::Greater},
        {"return types", r_.Routine(long_, {}), r_.Routine(int_, {}), true, Expect::Greater},
        {"variable arguments first", r_.Routine(int_, {}, fe::kRoutinePrototyped | fe::kRoutineVarArgs),
         r_.Routine(int_, {}), true, Expect::Less},
        {"unprototyped first", r_.Routine(int_, {}, 0), r_.Routine(int_, {}), true, Expect::Less},
        {"shorter parameter list first", r_.Routine(int_, {int_}), r_.Routine(int_, {int_, int_}), true, Expect::Less},
        {"parameter types", r_.Routine(int_, {long_}), r_.Routine(int_, {int_}), true, Expect::Greater},
        {"parameter flags", paramAsArray, r_.Routine(int_, {int_}), true, Expect::Greater},
        {"element counts", r_.Array(int_, 3), r_.Array(int_, 4), true, Expect::Less},
        {"element types", r_.Array(long_, 3), r_.Array(int_, 3), true, Expect::Greater},
        {"variable length, strict", variableArray, r_.Array(int_, 3), true, Expect::Greater},
        {"variable length, non-strict", variableArray, r_.Array(int2_, 3), false, Expect::Equal},
        {"typedef against its type, strict", typedefT, int_, true, Expect::Greater},
        {"typedef against its type, non-strict", typedefT, int_, false, Expect::Equal},
        {"two typedefs", typedefT, r_.Ref(int_, 0, "U"), true, Expect::ByAddress},
        {"named after unnamed", typedefT, r_.Ref(int_, fe::kQualConst), true, Expect::Greater},
        {"const before volatile", r_.Ref(int_, fe::kQualConst), r_.Ref(int_, fe::kQualVolatile), true, Expect::Less},
        {"memories", r_.Ref(int_, Memory(38)), r_.Ref(int_, Memory(2)), true, Expect::Greater},
        {"attribute words", r_.Ref(int_, fe::kQualTypeAttributes | (std::uint64_t{1} << 33)),
         r_.Ref(int_, fe::kQualTypeAttributes | (std::uint64_t{1} << 40)), true, Expect::Less},
        {"same qualifiers: referenced types", r_.Ref(long_, fe::kQualConst), r_.Ref(int_, fe::kQualConst), true,
         Expect::Greater},
        {"pointers to members", r_.Add([&] {
             // Filled by hand and passed to r_.Add. This record and the one below differ in the
             // referenced type, int against long, which is what puts this one first.
             fe::TypeRecord m;
             m.kind = TypeKind::PtrToMember;
             m.referenced = int_;
             return m;
         }()),
         r_.Add([&] {
             fe::TypeRecord m;
             m.kind = TypeKind::PtrToMember;
             m.referenced = long_;
             return m;
         }()),
         true, Expect::Less},
    };
    for (const auto& c : cases) {
        // Each row is asked both ways round, so an order that gives the same answer in both
        // directions cannot pass as Less or Greater.
        const bool ab = type_less(c.a, c.b, c.strict);
        const bool ba = type_less(c.b, c.a, c.strict);
        switch (c.expect) {
        case Expect::Less:
            EXPECT_TRUE(ab && !ba) << c.name;
            break;
        case Expect::Greater:
            EXPECT_TRUE(!ab && ba) << c.name;
            break;
        case Expect::Equal:
            EXPECT_TRUE(!ab && !ba) << c.name;
            break;
        case Expect::ByAddress:
            // The built-in < on pointers to unrelated objects has no specified result, while
            // std::less gives a total order.
            EXPECT_EQ(ab, std::less<const void*>()(c.a, c.b)) << c.name;
            // Two distinct records must not tie here: if both directions were false, a map would
            // merge two different structures or enumerations into one key.
            EXPECT_NE(ab, ba) << c.name;
            break;
        }
    }
}

TEST_F(PaTypeOrderTest, TypesTheRulesDoNotCoverAreInternalErrors) {
    const fe::TypeRecord* v1 = r_.Of(TypeKind::Void);
    const fe::TypeRecord* v2 = r_.Of(TypeKind::Void);
    EXPECT_EQ(InternalError([&] { type_less(v1, v2, true); }), "[type_less]: unexpected type\n");
}

// Irreflexive, asymmetric and transitive, with transitive equivalence, over every pair and
// triple of a mixed set: what std::map needs of its comparator.
TEST_F(PaTypeOrderTest, StrictWeakOrderOverAMixedSet) {
    const fe::TypeRecord* s = r_.Struct("S", {}, 2, 2);
    // Several entries repeat a type in a second record: int_ and int2_, the pointers to them,
    // their const forms and the routines that return them. Without such pairs the strict pass
    // would find a type equivalent only to itself. The 19 entries give 6,859 triples for each
    // setting of strict.
    const std::vector<const fe::TypeRecord*> types = {
        int_, int2_, long_, r_.Int(IntegerKind::Int, 2, 2, fe::kIntegerEnum), r_.Float(fe::FloatKind::Float),
        r_.Pointer(int_), r_.Pointer(int2_), r_.Pointer(long_), r_.Ref(int_, fe::kQualConst),
        r_.Ref(int2_, fe::kQualConst), r_.Ref(int_, Memory(2)), r_.Ref(int_, 0, "T"), r_.Array(int_, 2),
        r_.Array(long_, 2), s, r_.Pointer(s), r_.Routine(int_, {}), r_.Routine(int_, {long_}),
        r_.Routine(int2_, {long_}),
    };
    for (bool strict : {true, false}) {
        const auto less = [&](const fe::TypeRecord* a, const fe::TypeRecord* b) { return type_less(a, b, strict); };
        const auto equal = [&](const fe::TypeRecord* a, const fe::TypeRecord* b) { return !less(a, b) && !less(b, a); };
        for (const fe::TypeRecord* a : types) {
            EXPECT_FALSE(less(a, a));
            for (const fe::TypeRecord* b : types) {
                EXPECT_FALSE(less(a, b) && less(b, a));
                for (const fe::TypeRecord* c : types) {
                    if (less(a, b) && less(b, c)) {
                        EXPECT_TRUE(less(a, c));
                    }
                    // In the non-strict pass int2_, int_ and the typedef T form such a triple: the
                    // first two are equal, int_ equals T, so int2_ and T must be equal as well.
                    if (equal(a, b) && equal(b, c)) {
                        EXPECT_TRUE(equal(a, c));
                    }
                }
            }
        }
    }
}

TEST_F(PaTypeOrderTest, MapKeysUseTheStrictOrder) {
    std::map<const PaType*, int, PaTypeOrder> keys;
    keys[H(int_)] = 1;
    keys[H(int2_)] = 2;  // the same key: two records of int
    keys[H(long_)] = 3;
    // The strict order puts the typedef after int, so it gets a key of its own; the non-strict one
    // would merge it with int and leave two keys.
    keys[H(r_.Ref(int_, 0, "T"))] = 4;
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[H(int_)], 2);
    EXPECT_TRUE(PaTypeOrder::Less(H(int_), H(long_)));
    const PaTypeOrder order;
    // A null key sorts before a type, and the operator must decide this without reading through
    // the pointer.
    EXPECT_TRUE(order(nullptr, H(int_)));
    EXPECT_FALSE(order(H(int_), nullptr));
    EXPECT_TRUE(H(int_)->Equals(*H(int2_)));
    EXPECT_FALSE(H(int_)->Equals(*H(long_)));
}

}  // namespace
