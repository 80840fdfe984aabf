/*
 * Checks what happens to types once modules are finished in one universe: equal types share a
 * canonical record, references are resolved or reported, and attributes are converted and
 * completed. Most tests feed one or more modules to a ReadUniverse and compare record pointers,
 * since pointer identity is how sharing shows. Strict and loose comparison, hashing and the
 * functions that derive new types are checked against those same canonical records.
 */
#include <gtest/gtest.h>

#include "debugger/kernel/tavro/TvTypeUniverse.h"
#include "debugger/kernel/tavro/test/TavroRecordWriter.h"
#include "debugger/kernel/tavro/test/TavroTestSupport.h"

namespace {

// Stands in a name field for "no name".
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// struct S { int a; } with names S (0) and a (1), the member at `offset`.
TvBuffer StructS(std::uint32_t offset) {
    TavroRecordWriter w;
    w.PlainName("S");
    w.PlainName("a");
    // The inline name stays empty because the member is named by index 1; its type is code 6.
    w.Struct(100, 0, 1, 4, {{offset, "", 1, 6, 0}});
    return w.Bytes();
}

TEST(TvTypeUniverse, EqualTypesOfTwoModulesShareOneRecord) {
    ReadUniverse u;
    type_record* first = u.Module(StructS(0))[0];
    type_record* second = u.Module(StructS(0))[0];
    EXPECT_EQ(first, second);
    // A record that has become canonical is no longer transient.
    EXPECT_EQ(first->transient, 0);
    type_record* moved = u.Module(StructS(2))[0];
    EXPECT_NE(first, moved);
    // The hash leaves out the member offset, so structures differing only there collide and strict
    // equality has to separate them.
    EXPECT_EQ(type_hash(u.universe, TanOf(first)), type_hash(u.universe, TanOf(moved)));
    EXPECT_FALSE(type_equal(u.universe, TanOf(first), TanOf(moved), false));
    // Loosely, structures compare by union-ness and name.
    EXPECT_TRUE(type_equal(u.universe, TanOf(first), TanOf(moved), true));
    // The type table holds each canonical record once.
    int count = 0;
    // Three modules were read, but only the structures with offsets 0 and 2 remain. The member
    // type is a bare code and has no record to count.
    for (type_iterator it(u.universe); !it.at_end(); it.advance()) ++count;
    EXPECT_EQ(count, 2);
}

TEST(TvTypeUniverse, TypedefsPointersAndReferences) {
    TavroRecordWriter w;
    w.PlainName("T");
    w.Typedef(100, 6, 0);
    w.Pointer(101, 6);
    w.Pointer(102, 6, true);
    ReadUniverse u;
    std::vector<type_record*> t = u.Module(w.Bytes());
    const type_TAN intType{nullptr, 6};
    // A typedef hashes like its target, which it must do because the two are equal under loose
    // comparison.
    EXPECT_EQ(type_hash(u.universe, TanOf(t[0])), type_hash(u.universe, intType));
    EXPECT_FALSE(type_equal(u.universe, TanOf(t[0]), intType, false));
    EXPECT_TRUE(type_equal(u.universe, TanOf(t[0]), intType, true));
    // A reference hashes as the pointer to the same type plus 17.
    EXPECT_EQ(type_hash(u.universe, TanOf(t[2])) - type_hash(u.universe, TanOf(t[1])), 17u);
    // Both directions are checked, because an ordering in which each came before the other would
    // be unusable for sorting.
    EXPECT_TRUE(type_less(u.universe, TanOf(t[1]), TanOf(t[2]), false));
    EXPECT_FALSE(type_less(u.universe, TanOf(t[2]), TanOf(t[1]), false));
    // Asking for a pointer to the type finds the record that the module brought in and creates no
    // second one.
    EXPECT_EQ(make_pointer_type(u.universe, intType).record, t[1]);
}

TEST(TvTypeUniverse, SelfReferringStructuresMergeAcrossModules) {
    // struct S { struct S *next; int v; }: the pointer record comes first and names S.
    auto module = [] {
        TavroRecordWriter w;
        w.PlainName("S");
        w.PlainName("next");
        w.PlainName("v");
        // Type 101 is not yet defined at this point, so the reference can only be resolved after
        // the whole module has been read.
        w.Pointer(100, 101);
        w.Struct(101, 0, 1, 4, {{0, "", 1, 100, 0}, {2, "", 2, 6, 0}});
        return w.Bytes();
    };
    ReadUniverse u;
    std::vector<type_record*> a = u.Module(module());
    std::vector<type_record*> b = u.Module(module());
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(a[0], b[0]);
    // The cycle closes on the canonical records themselves: the member leads to the shared
    // pointer, and that leads back to the shared structure.
    EXPECT_EQ(a[1]->members[0].type.record, a[0]);
    EXPECT_EQ(a[0]->base.record, a[1]);

    // Unnamed structures that refer to themselves hash through their members; it terminates.
    TavroRecordWriter w;
    w.Pointer(100, 101);
    // With no name to hash, the members have to be followed, and they lead back to this structure
    // through type 100.
    w.Struct(101, kNone, 1, 2, {{0, "", kNone, 100, 0}});
    std::vector<type_record*> c = u.Module(w.Bytes());
    std::vector<type_record*> d = u.Module(w.Bytes());
    EXPECT_EQ(c[1], d[1]);
}

TEST(TvTypeUniverse, BrokenReferencesAreReported) {
    InternalErrors errors;
    struct Case {
        TvBuffer bytes;
        const char* error;
    };
    TavroRecordWriter undefined;
    // The member refers to type 105, for which no record exists.
    undefined.Struct(100, kNone, 1, 2, {{0, "", kNone, 105, 0}});
    TavroRecordWriter loop;
    loop.Typedef(100, 101, kNone);
    loop.Typedef(101, 100, kNone);
    TavroRecordWriter chain;
    // Types 100 to 2099 each point to the next one and 2100 ends at type 6. Every reference is
    // valid, yet the chain is refused for its depth with the same text as the endless typedef
    // loop.
    for (std::uint32_t i = 0; i < 2000; ++i) chain.Pointer(100 + i, 101 + i);
    chain.Pointer(2100, 6);
    TavroRecordWriter strange;
    // A function attribute without a memory (255) over type 6, which is not a function.
    strange.Qualified(100, true, 255, 6, 0);
    const Case cases[] = {
        {undefined.Bytes(), "gimme_mod_type: nr don't exist (105, 0)"},
        {loop.Bytes(), "Type references nest too deeply"},
        {chain.Bytes(), "Type references nest too deeply"},
        {strange.Bytes(), "Inconsistency: strange overload type\n"},
    };
    for (const Case& c : cases) {
        ReadUniverse u;
        EXPECT_THROW(u.Module(c.bytes), TvAbandoned);
        EXPECT_EQ(errors.Last(), c.error);
    }
    // A bad parent index in a name counts as malformed input, so it throws TvFormatError where the
    // bad type references above are internal errors.
    ReadUniverse u;
    TvBuffer name = {0xCD, 0, 0, 0, 9, 1, 0, 0, 0, 1, 'x', 0, 0, 0, 7};  // parent name 7 of 1
    EXPECT_THROW(u.Module(name), TvFormatError);
}

TEST(TvTypeUniverse, AttributesAreConvertedAndCompleted) {
    TavroRecordWriter w;
    w.MemoryAttribute(2, 2, 5, 0x1, "SPECIAL");
    w.Function(100, 6, 1, {});
    w.RawType(101, 21, {0x02, 100});     // const over a function
    // The word 0x126 splits into memory value 0x120, const 0x2 and volatile 0x4. Conversion turns
    // these into memory index 1 and flag word 0x01 | 0x02 = 0x03.
    w.RawType(102, 36, {0, 0, 0x01, 0x26, 6});  // ATTRIBUTE1: memory 0x120 (DATA1), const, volatile
    w.Qualified(103, true, 2, 100, 0x05);  // __trap __interrupt in memory 2
    w.Qualified(104, false, 2, 6, 0x02);   // volatile in memory 2
    // The same bytes are read both ways: without conversion the attribute record keeps its old
    // kind, with it the kind depends on what the attribute qualifies.
    for (bool convert : {false, true}) {
        ReadUniverse u;
        std::vector<type_record*> t = u.Module(w.Bytes(), 10, convert);
        if (!convert) {
            EXPECT_EQ(t[1]->kind, TV_ATTRIBUTE);
            continue;
        }
        EXPECT_EQ(t[1]->kind, TV_FUNC_ATTRIBUTE);
        EXPECT_EQ(t[2]->kind, TV_DATA_ATTRIBUTE);
        EXPECT_EQ(t[2]->memory, 1);
        EXPECT_EQ(t[2]->flag_word, 0x03u);
        EXPECT_EQ(t[2]->from_attribute_word, 1);
        // Completion: memory value, the space's SFR bit, and a companion function with the flags.
        type_record* f = t[3];
        // Memory 2 has the value 0x130, and flag 0x1 of its MemoryAttribute record adds 0x8000.
        EXPECT_EQ(f->attr_word, 0x130u | 0x8000u);
        // Asserted rather than expected, because the next lines follow the record pointer.
        ASSERT_EQ(f->plain_type.code, kTanRecord);
        EXPECT_EQ(f->plain_type.record->kind, TV_FUNCTION1);
        EXPECT_EQ(f->plain_type.record->func_flags, 0x01 | 0x10 | 0x04);
        // The companion function carries the memory value but not the 0x8000 bit.
        EXPECT_EQ(f->plain_type.record->attr_word, 0x130u);
        // Volatile is 0x02 in the flag word and 0x4 in the attribute word.
        EXPECT_EQ(t[4]->attr_word, 0x130u | 0x8000u | 0x4u);
    }
}

TEST(TvTypeUniverse, DerivedTypesAreCanonical) {
    TavroRecordWriter w;
    w.Qualified(100, false, 3, 6, 0x01);
    ReadUniverse u;
    std::vector<type_record*> t = u.Module(w.Bytes());
    const type_TAN constInt = TanOf(t[0]);
    const type_TAN plain = without_memory(u.universe, constInt);
    attr_summary_t s;
    attr_summary(plain, s);
    // 255 says that no memory is left, while the const flag survives.
    EXPECT_EQ(s.memory, 255);
    EXPECT_EQ(s.flag_word, 1u);
    EXPECT_EQ(without_memory(u.universe, constInt).record, plain.record);
    // The type has flag 0x01 alone and no memory, so taking that flag off would leave an empty
    // attribute.
    const type_TAN bare = without_flags(u.universe, plain, 0x01, TvAttrKind::Data);
    EXPECT_EQ(bare.record, plain.record);  // nothing would remain: the type stays as given
    const type_TAN volatileInt = with_flags(u.universe, type_TAN{nullptr, 6}, 0x02, TvAttrKind::Data);
    // The flags are united, 0x02 | 0x01 = 0x03, and memory 3 comes from the one operand that has a
    // memory. The result sits directly on code 6.
    const type_TAN merged = merge_attributes(u.universe, volatileInt, constInt);
    attr_summary_t m;
    attr_summary(merged, m);
    EXPECT_EQ(m.flag_word, 0x03u);
    EXPECT_EQ(m.memory, 3);
    EXPECT_EQ(m.last_base.code, 6u);
    // Derived types and interned names are made once and found again, so callers may compare them
    // by pointer.
    EXPECT_EQ(make_void_function_type(u.universe).record, make_void_function_type(u.universe).record);
    EXPECT_EQ(intern_name(u.universe, "n", nullptr), intern_name(u.universe, "n", nullptr));
}

}  // namespace
