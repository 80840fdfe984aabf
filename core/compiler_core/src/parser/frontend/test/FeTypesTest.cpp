// The front end's operations on type records: skipping references, gathering and applying
// qualifiers, stripping them, identity, promotion and the basic types of the configuration.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/parser/frontend/FeDiagnosticRecorder.h"

namespace fe {
namespace {

// Keeps the number, severity and first string of every diagnostic part.
class PartRecorder : public DiagnosticSink {
public:
    // The text is copied, so it can be read after the delivered part is gone, while type1 stays a
    // pointer and is compared by address.
    struct Part {
        std::uint32_t number;
        Severity severity;
        std::string string1;
        const TypeRecord* type1;
    };
    void Deliver(const DiagnosticPart& part) override {
        // A null first string is stored as "", because a std::string must not be built from null.
        parts.push_back({part.number, part.severity, part.string1 != nullptr ? part.string1 : "", part.type1});
    }
    std::vector<Part> parts;
};

// One recorder serves the whole program, so the parts of one test would be seen by the next if
// SetUp did not clear them.
PartRecorder& Recorder() {
    static PartRecorder recorder;
    return recorder;
}

// The texts of the failed internal checks reported so far.
std::vector<std::string> Checks() {
    // Picks the parts of severity InternalCheck only, so ordinary errors such as number 103 do not
    // appear here. An empty result means that no check has failed since the parts were last
    // cleared.
    std::vector<std::string> checks;
    for (const PartRecorder::Part& part : Recorder().parts) {
        if (part.severity == Severity::InternalCheck)
            checks.push_back(part.string1);
    }
    return checks;
}

// Sets both the kQualMemory flag and the number in its field. The number is widened to 64 bits
// before the shift, so that none of its bits are lost in a narrower type.
constexpr std::uint64_t InMemory(std::uint8_t memory) {
    return kQualMemory | (std::uint64_t{memory} << kQualMemoryShift);
}
// The memory field of a type without a memory: it holds kNoMemory and the kQualMemory flag is
// clear. QualifiersOf is expected to return this rather than 0, so expected values without a
// memory have to include it.
constexpr std::uint64_t kNone = std::uint64_t{kNoMemory} << kQualMemoryShift;

// Gives each test a fresh configuration, an empty recorder and helpers that build type records by
// hand. Hand-built records bypass interning, so a test can have two equal types at different
// addresses, or a broken chain.
class FeTypes : public ::testing::Test {
protected:
    // The configuration comes first because tests change Config(), for example plainCharSigned or
    // cplusplus, and a later test must not inherit that.
    void SetUp() override {
        ResetConfiguration();
        Recorder().parts.clear();
        HookTable hooks;
        hooks.diagnostics = &Recorder();
        InstallHooks(hooks);
    }
    // A test may have installed hooks that refer to its own locals, which no longer exist once its
    // body has returned. The empty table drops them.
    void TearDown() override { InstallHooks(HookTable()); }

    // Records stay for the whole test program: the front end keeps pointers to them in the
    // types it interns.
    static TypeRecord* Add(const TypeRecord& r) {
        // A deque does not move its elements when it grows at the end, so addresses handed out
        // earlier stay valid. A vector would move them.
        static std::deque<TypeRecord> records;
        return &records.emplace_back(r);
    }
    // Two calls with the same arguments yield two records, which is what lets IdenticalTypes be
    // tested on equal types at different addresses.
    static TypeRecord* Int(IntegerKind kind, std::uint64_t size, std::uint8_t flags = 0) {
        TypeRecord r;
        r.kind = TypeKind::Integer;
        r.integerKind = kind;
        r.size = size;
        // The alignment equals the size, so a 4-byte long is aligned to 4. The cast keeps sizes up
        // to 255 only.
        r.alignment = static_cast<std::uint8_t>(size);
        r.integerFlags = flags;
        return Add(r);
    }
    // With a name the record stands for a typedef, without one for a plain qualified reference.
    // Passing null for the target builds the broken chain that SkipTypeRefs has to report.
    static TypeRecord* Ref(const TypeRecord* to, std::uint64_t qualifiers, const Entity* name = nullptr) {
        TypeRecord r;
        r.kind = TypeKind::TypeRef;
        r.referenced = to;
        r.qualifiers = qualifiers;
        r.typedefName = name;
        return Add(r);
    }
    // The referenced type is the pointee, the array element or the return type, depending on the
    // kind. Size and element count keep their defaults, so a test that needs them must set them.
    static TypeRecord* Of(TypeKind kind, const TypeRecord* referenced) {
        TypeRecord r;
        r.kind = kind;
        r.referenced = referenced;
        return Add(r);
    }

    // Only its address matters: it marks a reference as a typedef.
    Entity typedefName_;
};

TEST_F(FeTypes, SkippingReferencesReportsABrokenChain) {
    const TypeRecord* i = Int(IntegerKind::Int, 2);
    // Two links are followed here, the typedef and then the const reference, without any check
    // failing.
    EXPECT_EQ(SkipTypeRefs(Ref(Ref(i, kQualConst), 0, &typedefName_)), i);
    EXPECT_TRUE(Checks().empty());
    EXPECT_EQ(SkipTypeRefs(Ref(nullptr, kQualConst)), ErrorType());
    EXPECT_EQ(SkipTypeRefs(nullptr), ErrorType());
    // Both calls above, the chain ending in null and the null argument itself, report the same
    // check once each, hence two equal texts.
    EXPECT_EQ(Checks(), (std::vector<std::string>(2, "f_skip_typerefs: NULL referenced type")));
    // The recorder of the front end's tools keeps the check's text.
    FeDiagnosticRecorder recorder;
    // From here on checks go to the local recorder, so its single entry comes from the one call
    // below.
    HookTable hooks;
    hooks.diagnostics = &recorder;
    InstallHooks(hooks);
    SkipTypeRefs(nullptr);
    ASSERT_EQ(recorder.Entries().size(), 1u);
    EXPECT_EQ(recorder.Entries()[0].severity, Severity::InternalCheck);
    EXPECT_EQ(recorder.Entries()[0].text, "f_skip_typerefs: NULL referenced type");
    // Typedef references go, qualified ones stay.
    const TypeRecord* constI = Ref(i, kQualConst);
    // The unnamed outer link has no qualifiers and is skipped like the typedef below it. The walk
    // stops at the const reference and does not reach i.
    EXPECT_EQ(SkipTypedefRefs(Ref(Ref(constI, 0, &typedefName_), 0)), constI);
}

TEST_F(FeTypes, QualifiersAreGatheredOverTheChain) {
    const TypeRecord* i = Int(IntegerKind::Int, 2);
    EXPECT_EQ(QualifiersOf(i), kNone);
    // From the inside out: volatile in memory 2, a typedef, then const in memory 38. The flags
    // const and volatile add up, whereas a type has just one memory.
    const TypeRecord* t = Ref(Ref(Ref(i, kQualVolatile | InMemory(2)), 0, &typedefName_), kQualConst | InMemory(38));
    EXPECT_EQ(QualifiersOf(t), kQualConst | kQualVolatile | InMemory(38));  // the outer memory wins
    const TypeRecord* array = Of(TypeKind::Array, Ref(i, kQualConst));
    // An array has no qualifiers of its own here, so the const comes from its element type.
    // Passing false, as in the next line, leaves the elements out.
    EXPECT_EQ(QualifiersOf(array), kQualConst | kNone);
    EXPECT_EQ(QualifiersOf(array, false), kNone);
    // Attribute words are joined, and ignored without their flag.
    const std::uint64_t bit3 = std::uint64_t{1} << (kQualAttributeShift + 3);
    const std::uint64_t bit5 = std::uint64_t{1} << (kQualAttributeShift + 5);
    const TypeRecord* attributed = Ref(Ref(i, kQualTypeAttributes | bit3), kQualTypeAttributes | bit5);
    EXPECT_EQ(QualifiersOf(attributed), kQualTypeAttributes | bit3 | bit5 | kNone);
    // bit3 is set without kQualTypeAttributes, so it is dropped and only const remains.
    EXPECT_EQ(QualifiersOf(Ref(i, kQualConst | bit3)), kQualConst | kNone);
}

TEST_F(FeTypes, QualifyingInternsItsResults) {
    const TypeRecord* i = Int(IntegerKind::Int, 2);
    // Interned results can be compared by address: the same type with the same qualifiers must
    // give the same record again, and adding nothing returns the argument itself.
    const TypeRecord* c = MakeQualifiedType(i, kQualConst);
    ASSERT_NE(c, i);
    EXPECT_EQ(c->kind, TypeKind::TypeRef);
    EXPECT_EQ(c->size, 2u);
    EXPECT_EQ(MakeQualifiedType(i, kQualConst), c);
    EXPECT_EQ(MakeQualifiedType(c, kQualConst), c);  // already const
    EXPECT_EQ(MakeQualifiedType(i, 0), i);
    const TypeRecord* near = MakeQualifiedType(c, InMemory(38));
    EXPECT_EQ(QualifiersOf(near), kQualConst | InMemory(38));
    // A new memory replaces the old one, 38 giving way to 2, while const is kept.
    EXPECT_EQ(QualifiersOf(MakeQualifiedType(near, InMemory(2))), kQualConst | InMemory(2));

    // An array is qualified through its elements.
    const TypeRecord* array = ArrayType(i, 5);
    EXPECT_EQ(array->size, 10u);
    // The result is a new array of 5 whose element type is c, the very record interned above for
    // const int, rather than a reference wrapped around the array.
    const TypeRecord* constArray = MakeQualifiedType(array, kQualConst);
    EXPECT_EQ(constArray->kind, TypeKind::Array);
    EXPECT_EQ(constArray->elementCount, 5u);
    EXPECT_EQ(constArray->referenced, c);
    EXPECT_EQ(ArrayType(i, 5), array);
}

TEST_F(FeTypes, UnqualifiedFormsKeepPlainTypedefNames) {
    const TypeRecord* i = Int(IntegerKind::Int, 2);
    const TypeRecord* named = Ref(i, 0, &typedefName_);
    EXPECT_EQ(UnqualifiedType(named), named);
    // Only the outer link with const and memory 4 is removed. The typedef beneath adds no
    // qualifiers, so its name survives.
    EXPECT_EQ(UnqualifiedType(Ref(named, kQualConst | InMemory(4))), named);
    // A typedef of a qualified type is not plain: its name goes with the qualifiers.
    EXPECT_EQ(UnqualifiedType(Ref(Ref(i, kQualVolatile), 0, &typedefName_)), i);
    const TypeRecord* array = Of(TypeKind::Array, Ref(i, kQualConst));
    // Writing through the cast is allowed because the record itself is a non-const element of the
    // deque.
    const_cast<TypeRecord*>(array)->elementCount = 3;
    const TypeRecord* plain = UnqualifiedType(array);
    // The const sits on the element type, so stripping it needs another array type. This is the
    // interned one, which can therefore be compared by address.
    EXPECT_EQ(plain, ArrayType(i, 3));
    EXPECT_EQ(UnqualifiedType(plain), plain);
}

TEST_F(FeTypes, IdenticalTypes) {
    const TypeRecord* i = Int(IntegerKind::Int, 2);
    const TypeRecord* i2 = Int(IntegerKind::Int, 2);
    const TypeRecord* l = Int(IntegerKind::Long, 4);
    TypeRecord routine;
    routine.kind = TypeKind::Routine;
    routine.referenced = i;
    // The two parameter lists are int, long each, but built on different int records, so routines
    // match only if their parameters are compared by structure.
    Parameter p1{i}, p2{l}, q1{i2}, q2{l};
    p1.next = &p2;
    q1.next = &q2;
    // rs and qs carry equal flags, whereas vs has the list of qs with other flags. That alone must
    // make h differ from f.
    RoutineSupplement rs{&p1, kRoutinePrototyped}, qs{&q1, kRoutinePrototyped}, vs{&q1, kRoutineVarArgs};
    TypeRecord f = routine, g = routine, h = routine;
    f.routine = &rs;
    g.routine = &qs;
    h.routine = &vs;
    TypeRecord s1, s2;
    s1.kind = s2.kind = TypeKind::Struct;
    // Typedef names do not matter, but qualifiers, memories and element counts do. Two structs or
    // two enum types are different types even when their records have equal contents.
    const struct {
        const TypeRecord* a;
        const TypeRecord* b;
        bool identical;
    } cases[] = {
        {i, i2, true},
        {i, l, false},
        {i, Ref(i, kQualConst), false},
        {Ref(i, kQualConst), Ref(i2, kQualConst), true},
        {Ref(i, InMemory(2)), Ref(i, InMemory(4)), false},
        {Ref(i, 0, &typedefName_), i2, true},
        {Of(TypeKind::Pointer, i), Of(TypeKind::Pointer, i2), true},
        {Of(TypeKind::Pointer, i), Of(TypeKind::Pointer, l), false},
        {ArrayType(i, 2), ArrayType(i2, 2), true},
        {ArrayType(i, 2), ArrayType(i, 3), false},
        {&f, &g, true},
        {&f, &h, false},
        {&s1, &s2, false},
        {Int(IntegerKind::Int, 2, kIntegerEnum), Int(IntegerKind::Int, 2, kIntegerEnum), false},
        {Int(IntegerKind::UnsignedShort, 2, kIntegerWchar), Int(IntegerKind::UnsignedShort, 2), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IdenticalTypes(c.a, c.b), c.identical);
        // The relation must hold in both directions, so each pair is also tried swapped.
        EXPECT_EQ(IdenticalTypes(c.b, c.a), c.identical);
    }
}

TEST_F(FeTypes, BasicTypesFollowTheConfiguration) {
    Configuration& config = Config();
    // The first number of each pair is the size, read back below: 2 for int, 4 for double and 3
    // for a data pointer. These must be set before the types are first requested.
    config.integers[static_cast<int>(IntegerKind::Int)] = {2, 2};
    config.integers[static_cast<int>(IntegerKind::UnsignedChar)] = {1, 1};
    config.floats[static_cast<int>(FloatKind::Double)] = {4, 2};
    config.dataPointer = {3, 1};
    const TypeRecord* i = IntegerType(IntegerKind::Int);
    EXPECT_EQ(i, IntegerType(IntegerKind::Int));
    EXPECT_EQ(i->size, 2u);
    EXPECT_EQ(FloatType(FloatKind::Double)->size, 4u);
    EXPECT_EQ(BoolType()->integerFlags, kIntegerBool);
    EXPECT_EQ(BoolType()->integerKind, IntegerKind::UnsignedChar);
    EXPECT_EQ(BoolType()->size, 1u);
    EXPECT_EQ(WcharType()->integerFlags, kIntegerWchar);
    EXPECT_EQ(PlainCharType(), IntegerType(IntegerKind::Char));
    EXPECT_EQ(VoidType()->kind, TypeKind::Void);
    // A number outside the known kinds yields the error type instead of an index beyond the table.
    EXPECT_EQ(IntegerType(static_cast<IntegerKind>(40)), ErrorType());
    const TypeRecord* p = PointerType(i);
    EXPECT_EQ(p, PointerType(i));
    EXPECT_EQ(p->size, 3u);
    EXPECT_EQ(p->referenced, i);
    const TypeRecord* r = RoutineTypeReturning(i);
    EXPECT_EQ(r, RoutineTypeReturning(i));
    EXPECT_EQ(r->kind, TypeKind::Routine);
    EXPECT_EQ(r->referenced, i);
    // Checked with ASSERT, since the next line dereferences it. A routine type made from its
    // return type alone has a supplement with an empty parameter list.
    ASSERT_NE(r->routine, nullptr);
    EXPECT_EQ(r->routine->parameters, nullptr);
}

TEST_F(FeTypes, IntegralPromotion) {
    Configuration& config = Config();
    // Kinds 0 to 2 get one byte, 3 to 6 two and 7 to 10 four. A 2-byte int ends at 32767, below
    // the 65535 of a 2-byte unsigned short, which therefore promotes to unsigned int.
    for (int k = 0; k < 11; ++k)
        config.integers[k] = {k < 3 ? 1u : k < 7 ? 2u : 4u, 1};
    const TypeRecord* intType = IntegerType(IntegerKind::Int);
    const TypeRecord* unsignedInt = IntegerType(IntegerKind::UnsignedInt);
    const TypeRecord* l = Int(IntegerKind::Long, 4);
    const TypeRecord* f = Of(TypeKind::Float, nullptr);
    const struct {
        const TypeRecord* type;
        const TypeRecord* promoted;
    } cases[] = {
        {Int(IntegerKind::Char, 1), intType},
        {Int(IntegerKind::UnsignedChar, 1), intType},
        {Int(IntegerKind::Short, 2), intType},
        {Int(IntegerKind::UnsignedShort, 2), unsignedInt},  // int cannot hold it
        {Int(IntegerKind::UnsignedChar, 1, kIntegerBool), intType},
        {Int(IntegerKind::UnsignedShort, 2, kIntegerWchar), unsignedInt},
        {Int(IntegerKind::Int, 2, kIntegerEnum), intType},
        {Ref(Int(IntegerKind::Char, 1), kQualConst), intType},
        {l, l},
        {f, f},
    };
    // Compared by address: promotion must return the basic type itself, or the unchanged argument
    // for long and float.
    for (const auto& c : cases)
        EXPECT_EQ(PromotedType(c.type), c.promoted);
    EXPECT_TRUE(IsIntegralType(Ref(l, kQualConst)));
    EXPECT_FALSE(IsIntegralType(f));
    EXPECT_FALSE(IntegerKindIsSigned(IntegerKind::Char));
    // Plain char follows this setting and is read anew at each call, so the answer changes within
    // the test.
    config.plainCharSigned = true;
    EXPECT_TRUE(IntegerKindIsSigned(IntegerKind::Char));
    EXPECT_TRUE(IntegerKindIsSigned(IntegerKind::LongLong));
    EXPECT_FALSE(IntegerKindIsSigned(IntegerKind::UnsignedLong));
}

// The memory keywords of these tests: data memories 2 and 38, and a code memory 1 registered
// under two names, of which the first counts.
void RegisterMemoryKeywords() {
    // The value -1 means that the keyword names no memory of that sort: __fe_near is for data
    // only, __fe_func for functions only.
    const struct {
        const char* name;
        std::int16_t data, function;
    } keywords[] = {{"__fe_tiny", 2, -1}, {"__fe_near", 38, -1}, {"__fe_func", -1, 1}, {"__fe_func2", -1, 1}};
    for (const auto& k : keywords) {
        AttributeKeyword keyword;
        keyword.name = k.name;
        keyword.tokenClass = AttributeClass::MemoryAttribute;
        keyword.dataNumber = k.data;
        keyword.functionNumber = k.function;
        RegisterKeyword(keyword);
    }
}

TEST_F(FeTypes, TypeTextsNameTheMemories) {
    RegisterMemoryKeywords();
    EXPECT_EQ(MemoryKeywordName(38), "__fe_near");
    EXPECT_EQ(MemoryKeywordName(1), "__fe_func");
    // No keyword has the number 77, so the name is empty, and the text of a type in that memory
    // below is just "int".
    EXPECT_EQ(MemoryKeywordName(77), "");
    const TypeRecord* i = Int(IntegerKind::Int, 2);
    const TypeRecord* c = Int(IntegerKind::Char, 1);
    const TypeRecord* p = Of(TypeKind::Pointer, i);
    const TypeRecord* f = Of(TypeKind::Routine, i);
    const struct {
        const TypeRecord* type;
        const char* text;
    } cases[] = {
        {Ref(i, InMemory(38)), "int __fe_near"},
        {Of(TypeKind::Pointer, Ref(c, kQualConst | InMemory(2))), "const char __fe_tiny *"},
        {Ref(p, InMemory(38)), "int *__fe_near"},
        {Ref(p, kQualConst | InMemory(38)), "int *const __fe_near"},
        {Of(TypeKind::Pointer, Ref(Ref(i, InMemory(2)), InMemory(38))), "int __fe_near *"},  // the outer memory
        {Ref(i, InMemory(77)), "int"},  // a memory without a keyword
        {Ref(f, InMemory(1)), "int __fe_func()"},
        {Of(TypeKind::Pointer, Ref(f, InMemory(1))), "int __fe_func (*)()"},
    };
    for (const auto& k : cases) {
        // The text comes in two parts, which are joined here with nothing between them.
        const TypeText text = TypeToText(k.type);
        EXPECT_EQ(text.before + text.after, k.text);
    }
}

// A struct or union put into a memory that cannot hold it is reported, and still qualified.
TEST_F(FeTypes, ObjectsTooLargeForTheirMemoryAreReported) {
    RegisterMemoryKeywords();
    // Shifts the memory number down and keeps its eight bits, dropping the other qualifiers.
    const auto memoryOf = [](const TypeRecord* type) {
        return static_cast<int>((QualifiersOf(type) >> kQualMemoryShift) & 0xff);
    };
    HookTable hooks;
    hooks.diagnostics = &Recorder();
    // Gives the size limit by memory, with -1 for no limit. The 20-byte struct exceeds the 16 of
    // memory 2 but fits the 1000 of memory 38, and in memory 77 nothing is reported.
    hooks.largestObjectOfMemory = [&](const TypeRecord* type) -> std::int64_t {
        switch (memoryOf(type)) {
        case 2: return 16;
        case 38: return 1000;
        default: return -1;
        }
    };
    InstallHooks(hooks);
    TypeRecord big;
    big.kind = TypeKind::Struct;
    big.size = 20;
    TypeRecord small = big;
    small.size = 10;
    TypeRecord bigUnion = big;
    bigUnion.kind = TypeKind::Union;
    // As large as the struct, but an integer, so the check must pass over it.
    const TypeRecord* bigArray = Int(IntegerKind::Long, 20);  // not a class object

    // The last case is an array of 4 * 10 = 40 bytes, above the limit of 16, yet unreported
    // because the 10-byte element is what counts.
    const struct {
        const TypeRecord* type;
        std::uint64_t qualifiers;
        std::uint32_t reported;  // 0: nothing
    } cases[] = {
        {&big, InMemory(2), 103},      {&big, InMemory(2), 103},  // every request is checked
        {&bigUnion, InMemory(2), 103}, {&big, InMemory(38), 0},   {&small, InMemory(2), 0},
        {&big, InMemory(77), 0},       {&big, kQualConst, 0},     {bigArray, InMemory(2), 0},
        {ArrayType(&small, 4), InMemory(2), 0},  // each element fits
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the repeated first case proves a second report although
        // the qualified type already exists.
        Recorder().parts.clear();
        const TypeRecord* qualified = MakeQualifiedType(c.type, c.qualifiers);
        // Normalizing brings the request into the form QualifiersOf returns, which matters for the
        // case with const alone and no memory.
        EXPECT_EQ(QualifiersOf(qualified), NormalizeQualifiers(c.qualifiers)) << c.type->size;
        if (c.reported == 0) {
            EXPECT_TRUE(Recorder().parts.empty()) << c.type->size;
            continue;
        }
        // ASSERT ends the test here, since parts[0] must not be read from an empty list.
        ASSERT_EQ(Recorder().parts.size(), 1u);
        const PartRecorder::Part& part = Recorder().parts[0];
        EXPECT_EQ(part.number, c.reported);
        EXPECT_EQ(part.severity, Severity::Error);
        EXPECT_EQ(part.string1, "__fe_tiny");
        EXPECT_EQ(part.type1, qualified);
    }
    Recorder().parts.clear();
    // In C++ mode the same request is reported under number 104 instead of 103.
    Config().cplusplus = true;
    MakeQualifiedType(&big, InMemory(2));
    ASSERT_EQ(Recorder().parts.size(), 1u);
    EXPECT_EQ(Recorder().parts[0].number, 104u);
    EXPECT_STREQ(MessageText(104), "class object is too large for memory %sq");
}

TEST_F(FeTypes, ClassNamesAndTheirGeneratedTags) {
    TypeRecord s;
    s.kind = TypeKind::Struct;
    // A struct without a tag has the empty name.
    EXPECT_EQ(ClassName(&s), "");
    s.tag = "point";
    EXPECT_EQ(ClassName(Ref(&s, kQualConst)), "point");
    s.generatedTag = "__T3";
    // With this flag set the generated tag takes precedence, although the tag "point" is still
    // there.
    s.classFlags = kClassGeneratedTag;
    EXPECT_EQ(ClassName(&s), "__T3");
}

}  // namespace
}  // namespace fe
