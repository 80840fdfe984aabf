#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ToolUtil/tavroformat/TvChecksum.h"
#include "ToolUtil/tavroformat/TvRecordReader.h"
#include "ToolUtil/tavroformat/TvRecordWriter.h"
#include "ToolUtil/tavroformat/test/TvTestSupport.h"

namespace {

TEST(TvRecordWriter, FramesBodiesWithTheirLength) {
    const TvBuffer body = Bytes({1, 2, 3});
    TvBuffer out;
    TvPutRecord32(205, body, out);
    TvPutRecordLeb(213, body, out);
    EXPECT_EQ(Hex(out), "cd 00 00 00 03 01 02 03 d5 03 01 02 03");
    TvBuffer empty;
    TvPutRecordLeb(214, {}, empty);
    EXPECT_EQ(Hex(empty), "d6 00");
}

// The check value covers the module from its first byte, not what came before it in the buffer,
// and the reader's own computation over the same bytes agrees.
TEST(TvRecordWriter, AppendsTheModulesCheckValue) {
    TvBuffer out = Bytes({0xAA, 0xBB});
    const std::string digits = "123456789";
    out.insert(out.end(), digits.begin(), digits.end());
    EXPECT_EQ(TvPutCheckValue(2, out), 0xBCDD);
    TvRecordReader in(out, out.size() - 2);
    EXPECT_EQ(in.U16(), TvChecksum(0, out.data() + 2, digits.size()));
}

}  // namespace
