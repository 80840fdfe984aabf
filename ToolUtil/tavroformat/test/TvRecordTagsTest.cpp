#include "ToolUtil/tavroformat/TvRecordTags.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The list is written once and read by every writer and reader: its counts and a row of each
// kind are checked against the record schema's own table.
TEST(TvRecordTags, CountsAndSampleRows) {
    int records = 0;
    std::set<std::string> names;
    for (int tag = 0; tag < 256; ++tag)
        if (const char* name = tavro::TvRecordName(tag)) {
            ++records;
            names.insert(name);
        }
    EXPECT_EQ(records, 199);
    EXPECT_EQ(names.size(), 199u);  // no name is given twice

    EXPECT_STREQ(tavro::TvRecordName(0), "t_beg_lib");
    EXPECT_STREQ(tavro::TvRecordName(206), "t_symbol_def2");
    EXPECT_STREQ(tavro::TvRecordName(223), "t_beg_basemap");
    EXPECT_EQ(tavro::TvRecordName(64), nullptr);
    EXPECT_EQ(tavro::TvRecordName(-1), nullptr);
    EXPECT_EQ(tavro::TvRecordName(256), nullptr);

    EXPECT_EQ(tavro::t_abs_8, 54);
    EXPECT_EQ(tavro::t_count, 196);
    EXPECT_EQ(tavro::t_resource_tuple, 0xD9);
    EXPECT_EQ(tavro::Sub_tag_ATTRIBUTE1, 0x24);
    EXPECT_EQ(tavro::Scoped_TEMPLATE_PARAMETER_LIST, 7);
    EXPECT_EQ(tavro::TvFileTag::kFileHeader, 0xA5);
    EXPECT_EQ(tavro::TvSymbolKind::kPublicWeak, 24);
}

// A reader builds its own tables from the list: the sub-tags of the type record number 34 and
// those of the scoped-name record 7, as the schema has them.
TEST(TvRecordTags, SubTagCounts) {
    int types = 0, scoped = 0;
#define TV_TYPE_SUBTAG(code, name) ++types;
#define TV_SCOPED_SUBTAG(code, name) ++scoped;
#include "ToolUtil/tavroformat/TvRecordTags.def"
    EXPECT_EQ(types, 34);
    EXPECT_EQ(scoped, 7);
}
