/*
 * Checks how TvTypeCache turns finished type records into PaType objects: the kind each record
 * gets, that a repeated request returns the same object, and which structure is registered for a
 * tag. The Cached fixture reads the bytes into its own universe and puts a cache over it. A
 * bit-field record gives null, and a record of an unsupported kind ends in TvAbandoned.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "debugger/kernel/tavro/PaTypeImplTavro.h"
#include "debugger/kernel/tavro/TvTypeCache.h"
#include "debugger/kernel/tavro/test/TavroRecordWriter.h"
#include "debugger/kernel/tavro/test/TavroTestSupport.h"

using namespace dbginfo;

namespace {

// Stands where a record has no name. Zero cannot do so, as it is the index of the first name.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

struct Cached {
    // The order of the members matters: types is read through read, and cache is destroyed before
    // the universe it works on.
    ReadUniverse read;
    std::vector<type_record*> types;
    std::unique_ptr<TvTypeCache> cache;
    explicit Cached(const TvBuffer& bytes) : types(read.Module(bytes)) {
        cache = std::make_unique<TvTypeCache>(read.universe, nullptr);
    }
    // The records were written from 100 upwards without gaps, so index 102 is types[2]. Predefined
    // types, below 100, must be asked of the cache itself.
    const PaType* Type(std::uint32_t index) { return cache->TypeForRecord(types[index - 100]); }
};

TEST(TvTypeCache, HandlesByKindAndIdentity) {
    TavroRecordWriter w;
    w.PlainName("T");
    w.Typedef(100, 6, 0);
    w.Pointer(101, 6);
    w.Array(102, 6, 6, 3);
    w.Function(103, 6, 1, {6});
    w.Bitfield(104, 3, 0, 5);
    w.RawType(105, 23, {6});
    w.Qualified(106, false, 3, 6, 0x01);
    w.Array(107, 106, 6, 3);
    w.BasicTypeSize(54, 0x81);
    Cached c(w.Bytes());
    const PaType* t = c.Type(100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(c.Type(100), t);
    // Record 100 is a typedef of int, and the conversion sees through it to type 6.
    ASSERT_NE(t->AsIntegerType(), nullptr);
    EXPECT_EQ(t->AsIntegerType()->CType(), 6);
    EXPECT_NE(c.Type(101)->AsPointerType(), nullptr);
    EXPECT_NE(c.Type(102)->AsArrayType(), nullptr);
    EXPECT_EQ(c.Type(102)->AsArrayType()->NumberOfElements(), 3u);
    EXPECT_NE(c.Type(103)->AsFunctionType(), nullptr);
    EXPECT_TRUE(c.Type(103)->AsFunctionType()->IsPrototyped());
    // A bit-field is no type of its own; it has meaning only as a member, as FieldsAndBases shows.
    EXPECT_EQ(c.Type(104), nullptr);
    EXPECT_TRUE(c.Type(106)->IsConst());
    // The array has no memory of its own and answers with that of its element type 106, which lies
    // in memory 3.
    EXPECT_EQ(c.Type(107)->MemoryAttribute(), 3);
    EXPECT_EQ(c.cache->PredefinedType(12)->AsVoidType(), c.cache->PredefinedType(12));
    EXPECT_EQ(c.cache->PredefinedType(47), nullptr);
    EXPECT_TRUE(c.cache->PredefinedType(54)->AsIntegerType()->IsSigned());
    // The same basic type that PredefinedType answers with null, for want of a size, is still made
    // when asked for through TypeFor.
    EXPECT_FALSE(c.cache->TypeFor(type_TAN{nullptr, 47})->AsIntegerType()->IsSigned());
    std::ostringstream text;
    c.Type(101)->Print(text, 0);
    EXPECT_EQ(text.str(), "int *");
    const PaType* constInt = c.Type(106);
    EXPECT_FALSE(constInt->NonConstVariant()->IsConst());
    EXPECT_TRUE(c.cache->TypeFor(type_TAN{nullptr, 6})->ConstVariant()->IsConst());

    InternalErrors errors;
    EXPECT_THROW(c.Type(105), TvAbandoned);
    EXPECT_EQ(errors.Last(), "Unexpected complex type");
    // Asking a type without a memory attribute is an internal error and gives no default value.
    EXPECT_THROW(c.cache->TypeFor(type_TAN{nullptr, 6})->MemoryAttribute(), TvAbandoned);
    EXPECT_EQ(errors.Last(), "No memory attribute");
}

TEST(TvTypeCache, TagsRegisterTheCompleteStructure) {
    TavroRecordWriter w;
    w.PlainName("S");
    // Both records are named S: this one has size 0 and no members, the next has size 4 and one
    // member.
    w.Struct(100, 0, 1, 0, {});
    w.Struct(101, 0, 1, 4, {{0, "", kNone, 6, 0}});
    ReadUniverse read;
    std::vector<type_record*> t = read.Module(w.Bytes());
    {
        TvTypeCache cache(read.universe, nullptr);
        const PaType* incomplete = cache.TypeForRecord(t[0]);
        const PaType* complete = cache.TypeForRecord(t[1]);
        // The incomplete S was seen first, yet the complete one takes its place, and only one
        // entry remains.
        EXPECT_EQ(cache.RegisteredStructure(scoped_ref_record(t[0]->name)), complete);
        ASSERT_EQ(cache.Registered().size(), 1u);
        EXPECT_EQ(*cache.Registered().begin(), complete);
        EXPECT_NE(incomplete, complete);
    }
    // A second cache starts with nothing registered, which allows the opposite order: an
    // incomplete S that comes later must not push out the complete one.
    TvTypeCache cache(read.universe, nullptr);
    const PaType* complete = cache.TypeForRecord(t[1]);
    cache.TypeForRecord(t[0]);
    EXPECT_EQ(cache.RegisteredStructure(scoped_ref_record(t[0]->name)), complete);
    EXPECT_EQ(cache.Registered().size(), 1u);
}

TEST(TvTypeCache, FieldsAndBases) {
    TavroRecordWriter w;
    w.PlainName("B");  // 0
    w.PlainName("D");  // 1
    w.PlainName("x");  // 2
    w.PlainName("y");  // 3
    w.Struct(100, 0, 1, 2, {{0, "", 2, 6, 0}});
    // The first member is the base B, the other two are x and the bit-field y. Member numbers
    // count the base, so y is number 2 in the checks below.
    w.Struct(101, 1, 3, 6, {{0, "", 0, 100, 12 | 1}, {2, "", 2, 6, 2}, {4, "", 3, 102, 0}});
    w.Bitfield(102, 3, 1, 5);
    Cached c(w.Bytes());
    const PaStructureType* d = c.Type(101)->AsStructureType();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->DeclaredWithClassKeyword());
    EXPECT_EQ(d->Tag(), "D");
    int all = 0;
    for (auto it = d->FieldsBegin(); !it.AtEnd(); ++it) ++all;
    int data = 0;
    std::vector<std::string> names;
    for (auto it = d->UnloweredFieldsBegin(); !it.AtEnd(); ++it, ++data) names.push_back(it->Name());
    // The plain walk includes the base and gives three; the unlowered walk leaves it out and gives
    // x and y.
    EXPECT_EQ(all, 3);
    EXPECT_EQ(data, 2);
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));
    PaTypeExpanded::BaseIterator bases;
    d->Bases(bases);
    ASSERT_FALSE(bases.AtEnd());
    EXPECT_EQ(*bases, c.Type(100));
    ++bases;
    EXPECT_TRUE(bases.AtEnd());
    EXPECT_TRUE(d->IsBitfield(2));
    EXPECT_EQ(d->BitWidth(2), 3u);
    // Width 3 and offset 1 come from record 102, while the byte offset 4 comes from the member.
    EXPECT_EQ(d->BitOffset(2), 1u);
    EXPECT_EQ(d->Field(2)->AsIntegerType()->CType(), 7);
    EXPECT_EQ(d->ByteOffset(2), 4u);
    auto first = d->FieldsBegin();
    // Both start with values other than the expected ones, so the checks prove that AsBase sets
    // them.
    bool isVirtual = true;
    int access = -1;
    EXPECT_EQ(first->AsBase(isVirtual, access), c.Type(100));
    EXPECT_FALSE(isVirtual);
    EXPECT_EQ(access, 1);
}

}  // namespace
