/*
 * Checks how a stream of type records turns into type_record and scoped-name objects: forms
 * normalised while reading, index widths by version, size and memory tables, and the refusal of
 * bad input. The bytes come from TavroRecordWriter or are spelled out by hand. Tests that look at
 * records as read use ReadModule or drive a context themselves, and there references are still
 * file indices. Tests that need resolved types use ReadUniverse, whose Module call hands back the
 * type records in the order they were written.
 */
#include <gtest/gtest.h>

#include "debugger/kernel/tavro/TvTypeRecord.h"
#include "debugger/kernel/tavro/test/TavroRecordWriter.h"
#include "debugger/kernel/tavro/test/TavroTestSupport.h"

namespace {

// A module read but not finished, for looking at the records as read.
struct ReadModule {
    // Must stay declared before ctx: members are initialised in declaration order, and the
    // initialiser of ctx already uses the universe.
    type_universe* universe = create_type_universe(nullptr);
    type_module_ctx* ctx;
    explicit ReadModule(const TvBuffer& bytes, int version = 10, const char* name = "")
        : ctx(create_module_ctx(universe, static_cast<std::uint8_t>(version), name)) {
        FeedRecords(ctx, bytes);
    }
    ~ReadModule() {
        // The context was created in the universe, so it goes first and the universe after it.
        destroy_module_ctx(ctx);
        destroy_type_universe(universe);
    }
    type_record* At(std::uint32_t index) { return ctx->index_table.at(index).record; }
};

TEST(TvTypeRecord, RecordFormsAreNormalisedAsRead) {
    TavroRecordWriter w;
    w.Pointer(100, 6, true);
    w.Array(101, 6, 6, 3);
    // The inline names that reach the names list are colour, red and green from here and u, a and
    // b from the union below, which makes the six counted at the end.
    w.EnumInline(102, 6, "colour", {{"red", 0, 0}, {"green", 0, 1}});
    w.Function(103, 6, 1, {6, 4});
    w.StructInline(104, true, "u", 2, {{0, "a", 0, 6, 0}, {0, "b", 0, 4, 0}});
    // The one-byte qualifier is widened while reading: 0x42 becomes 0x4002 and 0x53 becomes
    // 0x8003. The low bits stay in place, while 0x40 turns into 0x4000 and 0x50 into 0x8000.
    w.RawType(105, 21, {0x42, 6});
    w.RawType(106, 21, {0x53, 6});
    w.PointerToMember(107, 104, 6, 5);
    ReadModule m(w.Bytes());

    EXPECT_EQ(m.At(100)->kind, TV_POINTER);
    EXPECT_EQ(m.At(100)->is_reference, 1);
    EXPECT_EQ(m.At(101)->kind, TV_ARRAY);
    EXPECT_EQ(m.At(101)->element_count, 3u);
    EXPECT_EQ(m.At(101)->byte_size, 6u);
    type_record* e = m.At(102);
    EXPECT_EQ(e->kind, TV_ENUM1);
    ASSERT_EQ(e->constants.size(), 2u);
    EXPECT_STREQ(scoped_ref_record(e->name)->identifier, "colour");
    // An inline constant name carries no parent of its own and is placed in the global scope.
    EXPECT_EQ(scoped_ref_record(e->constants[1].name)->parent, kGlobalScope);
    EXPECT_EQ(e->constants[1].value, 1);
    EXPECT_EQ(m.At(103)->kind, TV_FUNCTION1);
    EXPECT_EQ(m.At(103)->attr_word, 0u);
    EXPECT_EQ(m.At(103)->params.size(), 2u);
    type_record* u = m.At(104);
    EXPECT_EQ(u->kind, TV_STRUCT_UNION);
    EXPECT_EQ(u->struct_flags, 2u);
    ASSERT_EQ(u->members.size(), 2u);
    EXPECT_EQ(u->members[1].offset, 0u);
    EXPECT_EQ(u->members[1].type.code, 4u);
    EXPECT_EQ(m.At(105)->attr_word, 0x4002u);
    EXPECT_EQ(m.At(106)->attr_word, 0x8003u);
    // Index 104 is still a plain code here, because nothing has resolved the references of an
    // unfinished module.
    EXPECT_EQ(m.At(107)->class_type.code, 104u);
    EXPECT_EQ(m.At(107)->base.code, 6u);
    EXPECT_EQ(m.At(107)->repr_type.code, 5u);
    // Six inline names went to the names list, as scoped-name records would.
    EXPECT_EQ(m.ctx->names.size(), 6u);
}

TEST(TvTypeRecord, TypeIndexWidthFollowsTheVersion) {
    // In version 9 an index takes two bytes: 0x01 0x2C is type 300, 15 is the sub tag, and 0x00
    // 0x06 is base type 6.
    TvBuffer bytes = {0x4A, 0x01, 0x2C, 15, 0x00, 0x06};
    ReadModule v9(bytes, 9);
    EXPECT_EQ(v9.At(300)->base.code, 6u);

    // The same first bytes in version 10: index 1, sub tag 0x2C (ENUM) with underlying type 15.
    TvBuffer v10bytes = {0x4A, 0x01, 0x2C, 15, 0, 0, 0, 0, 0};
    ReadModule v10(v10bytes, 10);
    EXPECT_EQ(v10.At(1)->kind, TV_ENUM1);
    EXPECT_EQ(v10.At(1)->base.code, 15u);
}

TEST(TvTypeRecord, SizeRecordsAndMemorySpaces) {
    TavroRecordWriter w;
    // The 0x80 bit is not part of the size: 0x81 is stored as size 1, and char_is_signed holds
    // after the merge below.
    w.BasicTypeSize(54, 0x81);
    w.BasicTypeSize(26, 2);
    w.BasicTypeSize(38, 3);
    w.BasicTypeSize(200, 4);  // no size-table entry for such a code
    w.MemoryAttribute(5, 2, 3, 0x1, "NEAR");
    w.MemoryAttribute(30, 2, 3, 0x1, "FAR");
    w.MemoryKeyword(2, 7, "__root");
    ReadModule m(w.Bytes());
    const memory_info& mem = m.ctx->memory;
    EXPECT_EQ(mem.sizes[54], 1);
    EXPECT_EQ(mem.char_flags, 3);
    // Spaces 3 and 13 have no record in this module, so they show the built-in names and pointer
    // size; space 5 shows that a record replaces the built-in name.
    EXPECT_STREQ(mem.spaces[3].name, "DATA3");
    EXPECT_EQ(mem.spaces[3].pointer_size, 2);
    EXPECT_STREQ(mem.spaces[13].name, "CODE5");
    EXPECT_STREQ(mem.spaces[5].name, "NEAR");
    EXPECT_EQ(index_type_code(mem, 5), 3);
    EXPECT_EQ(memory_space_flags(mem, 5), 1u);
    EXPECT_STREQ(attribute_name(mem, 2, 7), "__root");
    // Only number 7 of group 2 was given a keyword; a number without one yields null, not an
    // error.
    EXPECT_EQ(attribute_name(mem, 2, 6), nullptr);

    // ReadModule does not finish the module, so its memory information has to be merged by hand
    // before the universe is asked for sizes.
    merge_memory_info(m.universe, m.ctx);
    EXPECT_TRUE(char_is_signed(m.universe));
    EXPECT_EQ(type_size(m.universe, type_TAN{nullptr, 54}), 1u);
    EXPECT_EQ(type_size(m.universe, type_TAN{nullptr, 6}), 2u);
    // No size is known for code 47, and the answer is then 0.
    EXPECT_EQ(type_size(m.universe, type_TAN{nullptr, 47}), 0u);
}

// A compiler that numbers its memories beyond the attribute word's 25 (the SAM8's __near is 38,
// __generic 40): the descriptions are kept, and a pointer into such a memory has its size.
TEST(TvTypeRecord, MemoriesBeyondTheAttributeWordAreKept) {
    TavroRecordWriter w;
    w.MemoryAttribute(38, 2, 6, 0, "__near");
    w.MemoryAttribute(40, 3, 6, 0, "__generic");
    w.Qualified(100, false, 38, 6, 0, {});
    w.Pointer(101, 100);
    w.Qualified(102, false, 40, 6, 0x01, {});
    w.Pointer(103, 102);
    ReadUniverse u;
    std::vector<type_record*> t = u.Module(w.Bytes());
    // The pointer takes its size from the memory of the type it points to: t[1] points into memory
    // 38, described with pointer size 2, and t[3] into memory 40 with size 3.
    EXPECT_EQ(type_size(u.universe, TanOf(t[1])), 2u);
    EXPECT_EQ(type_size(u.universe, TanOf(t[3])), 3u);
    EXPECT_STREQ(memory_name(u.universe, 38), "__near");
    EXPECT_EQ(index_type_code(universe_memory_info(u.universe), 40), 6);
    attr_summary_t s;
    EXPECT_TRUE(attr_summary(TanOf(t[2]), s));
    EXPECT_EQ(s.memory, 40);
    // The attribute word has no value for such a memory: it keeps the qualifiers alone.
    EXPECT_EQ(t[2]->attr_word, 0x2u);
    // 0 stands for "no value in the attribute word", so a caller has to take such a memory from
    // the summary or the record instead.
    EXPECT_EQ(memory_value_of_index(38), 0u);
}

// Names are numbered from 0 in the order written, so "x" has the unnamed namespace as its parent
// and the block name refers to "x". Since 0 is a real name index, the global scope needs a value
// of its own.
TEST(TvTypeRecord, ScopedNamesAndNamespaces) {
    TavroRecordWriter w;
    w.PlainName("<unnamed>");
    w.PlainName("<internal>");
    w.PlainName("x", 0);
    w.PlainName("");
    w.BlockName(2, 7);
    type_universe* universe = create_type_universe(nullptr);
    // Creating a context is enough to use up a module number, even when it is destroyed without
    // reading anything.
    destroy_module_ctx(create_module_ctx(universe, 10, ""));  // a first module: this one is module 2
    type_module_ctx* ctx = create_module_ctx(universe, 10, "");
    FeedRecords(ctx, w.Bytes());
    ASSERT_EQ(ctx->names.size(), 5u);
    EXPECT_STREQ(ctx->names[0]->identifier, "<unnamed namespace 2>");
    EXPECT_EQ(ctx->names[0]->ns_flags, 1u);
    EXPECT_EQ(ctx->names[1]->ns_flags, 2u);
    EXPECT_EQ(ctx->names[2]->parent, 0u);  // unresolved reference to name 0
    EXPECT_TRUE(scoped_is_global(ctx->names[3]->parent));
    // Finishing replaces the parent index by the name record: the parent of "x" was the number 0
    // above and is names[0] below.
    finish_module_types(ctx, false);
    EXPECT_EQ(scoped_parent(ctx->names[2]), ctx->names[0]);
    EXPECT_TRUE(scoped_is_global(scoped_ref_of(ctx->names[3])));
    EXPECT_FALSE(scoped_is_global(scoped_ref_of(ctx->names[2])));
    EXPECT_STREQ(scoped_identifier(ctx->names[4]), "x");
    // Walking up zero levels gives the name itself.
    EXPECT_EQ(scoped_walk_up(ctx->names[4], 0), ctx->names[4]);
    destroy_module_ctx(ctx);
    destroy_type_universe(universe);

    type_universe* named = create_type_universe(nullptr);
    type_module_ctx* first = create_module_ctx(named, 10, "main");
    // The second argument selects the kind: 0 for the unnamed namespace, 1 for the internal one. A
    // module name, when there is one, follows the number in brackets.
    EXPECT_STREQ(module_namespace_name(first, 0), "<unnamed namespace 1 (main)>");
    EXPECT_STREQ(module_namespace_name(first, 1), "<internal namespace 1 (main)>");
    destroy_module_ctx(first);
    destroy_type_universe(named);
}

// Two kinds of refusal are told apart: an unknown tag reports an internal error and throws
// TvAbandoned, while truncated or inconsistent data throws TvFormatError.
TEST(TvTypeRecord, MalformedRecordsAreRefused) {
    InternalErrors errors;
    struct Case {
        TvBuffer bytes;
        const char* internalError;  // null: refused as malformed input
    };
    // The first three cases carry the unknown sub tags 99 and 22 and the unknown scoped kind 9.
    // The fourth stops after its sub tag, and the last ends in 0xFFFFFFFF with no data behind it.
    const Case cases[] = {
        {{0x4A, 100, 99, 6}, "Unknown Sub_tag (1)"},
        {{0x4A, 100, 22, 6}, "Unknown Sub_tag (1)"},
        {{0xCD, 0, 0, 0, 5, 9}, "Unknown Scoped (1)"},
        {{0x4A, 100, 15}, nullptr},
        {{0x4A, 100, 15, 99}, nullptr},  // index 99 names no record
        {{0xCD, 0, 0, 0, 9, 1, 0xFF, 0xFF, 0xFF, 0xF0, 'a'}, nullptr},  // a name longer than the input
        {{0x4A, 100, 52, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF}, nullptr},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh universe, so nothing left by a refused module can influence the
        // next one.
        ReadUniverse u;
        // Without this, the text of the previous case could satisfy the comparison below.
        errors.Last().clear();
        if (c.internalError) {
            EXPECT_THROW(u.Module(c.bytes), TvAbandoned);
            EXPECT_EQ(errors.Last(), c.internalError);
        } else {
            EXPECT_THROW(u.Module(c.bytes), TvFormatError);
        }
    }
}

TEST(TvTypeRecord, SizesAndAttributeSummaries) {
    TavroRecordWriter w;
    w.MemoryAttribute(3, 2, 5, 0, "NEAR");
    w.Array(100, 6, 7, 3);  // the stored size counts, not 3 x 2
    w.Qualified(101, false, 3, 6, 0x01, {1, 0, 1});
    w.Typedef(102, 101, 0xFFFFFFFF);
    w.Pointer(103, 102);
    w.Pointer(104, 6);
    ReadUniverse u;
    std::vector<type_record*> t = u.Module(w.Bytes());
    EXPECT_EQ(type_size(u.universe, TanOf(t[0])), 7u);
    EXPECT_EQ(type_size(u.universe, TanOf(t[2])), 2u);
    // Pointer 103 reaches memory 3 through the typedef and the qualifier, and that memory gives it
    // size 2. Pointer 104 points to a bare type without a memory, so its size is 0.
    EXPECT_EQ(type_size(u.universe, TanOf(t[3])), 2u);
    EXPECT_EQ(type_size(u.universe, TanOf(t[4])), 0u);
    attr_summary_t s;
    // The summary gathers memory, flags and target bits across the typedef and the qualifier;
    // last_base is the first type beyond them, here code 6.
    EXPECT_TRUE(attr_summary(TanOf(t[2]), s));
    EXPECT_EQ(s.memory, 3);
    EXPECT_EQ(s.flag_word, 1u);
    EXPECT_TRUE(target_bit(s.target_bits, 0));
    EXPECT_FALSE(target_bit(s.target_bits, 1));
    EXPECT_TRUE(target_bit(s.target_bits, 2));
    // Only three target bits were written; asking for one beyond them gives false.
    EXPECT_FALSE(target_bit(s.target_bits, 40));
    EXPECT_EQ(s.last_base.code, 6u);
    EXPECT_EQ(t[1]->attr_word, 0x140u | 0x2u);  // memory 3 and const
    EXPECT_EQ(strip_aliases(TanOf(t[2])).code, 6u);
    EXPECT_STREQ(memory_name(u.universe, 3), "NEAR");
    EXPECT_STREQ(memory_name(u.universe, 18), "XDATA");
    EXPECT_STREQ(memory_value_name(u.universe, 0x060), "CODE");
    // Value 0 means no memory and yields null, whereas the unknown value 0x0A0 below is an
    // internal error.
    EXPECT_EQ(memory_value_name(u.universe, 0), nullptr);
    EXPECT_EQ(memory_index_of_subtag(38), 13);
    // 255 is the index that means "no memory".
    EXPECT_EQ(memory_index_of_subtag(15), 255);
    InternalErrors errors;
    EXPECT_THROW(memory_name(u.universe, 23), TvAbandoned);
    EXPECT_EQ(errors.Last(), "Unknown Attr (4)");
    EXPECT_THROW(memory_value_name(u.universe, 0x0A0), TvAbandoned);
    EXPECT_EQ(errors.Last(), "Unknown memory attr (1)");
}

}  // namespace
