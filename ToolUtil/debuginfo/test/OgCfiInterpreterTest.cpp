#include <gtest/gtest.h>

#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgCfiRawBlock.h"
#include "ToolUtil/debuginfo/OgCfiRowData.h"
#include "ToolUtil/debuginfo/test/CfiFixture.h"
#include "ToolUtil/debuginfo/test/CfiRecordingBuilder.h"
#include "ToolUtil/tavroformat/test/TvTestSupport.h"

namespace {

// R0-R3, SP, PC of the fixture, and a register pair RR0 made of R0 and R1.
struct PairFixture {
    PairFixture() {
        names = OgCfiNames::Create();
        for (int i = 0; i < 4; ++i)
            r.push_back(names.AddResource("R" + std::to_string(i), 8));
        sp = names.AddResource("SP", 16);
        pc = names.AddResource("PC", 16);
        pair = names.AddResource("RR0", 16);
        names.AddResourcePart(pair, r[0]);
        names.AddResourcePart(pair, r[1]);
        cfa = names.AddStackFrame(sp, 3);
        names = OgCfiNames::Finish(names);
        OgCallFrameInfoData initial(names);
        initial.CfaResourceOffset(cfa, sp, 2);
        initial.SameValue(pair);
        initial.Undefined(r[0]);
        initial.Undefined(r[1]);
        initial.SameValue(r[2]);
        initial.AtFrame(pc, cfa, -2);
        common = MakeBaseCommon(names, 1, -1, pc, 1, initial);
    }

    // The operations the instructions issue, interpreted with the common (daf -1, so the
    // offsets of the object format's factored operands read back as written).
    std::string Run(std::initializer_list<int> instructions, bool withCommon = true, std::int32_t daf = -1,
                    bool factored = true) const {
        OgCfiRawBlock block;
        if (withCommon)
            block.common = common;
        block.factoredOffsets = factored;
        block.instructions = Bytes(instructions);
        CfiRecordingBuilder log;
        block.Interpret(log, 1, names, daf);
        return log.Log();
    }

    OgCfiNamesPtr names;
    std::vector<OgCfiResourceRef> r;
    OgCfiResourceRef sp, pc, pair;
    OgCfiFrameRef cfa;
    OgCallFrameInfo::CommonPtr common;
};

TEST(OgCfiInterpreter, InstructionsBecomeRowOperations) {
    PairFixture f;
    struct Case { std::initializer_list<int> code; const char* log; };
    const Case cases[] = {
        {{}, ""},
        {{0x40}, "AdvanceTo 0\n"},  // a zero delta still advances
        {{0x42, 0x02, 0x05, 0x01, 0x00, 0x00, 0x00, 0x20},
         "AdvanceTo 2\nAdvanceTo 7\nAdvanceTo 32\n"},  // advance_loc, advance_loc1, set_loc
        {{0x0D, 0x03}, "CfaResourceOffset 0 R3 2\n"},
        {{0x0C, 0x03, 0x05}, "CfaResourceOffset 0 R3 -5\n"},
        {{0x0E, 0x05}, "CfaResourceOffset 0 SP -5\n"},
        {{0x82, 0x02}, "AtFrame R2 0 2\n"},  // -(2 x daf)
        {{0x07, 0x03, 0x08, 0x03, 0x09, 0x03, 0x02}, "Undefined R3\nSameValue R3\nInResource R3 R2\n"},
        {{0x16, 0x02, 0x03, 0x01, 0x02, 0x03}, "Invalid\n"},  // val_expression: 1 + 1 + 3 bytes
        {{0x21, 0x22}, "Valid\nInvalid\n"},
        {{0x11, 0x02, 0x7E}, "AtFrame R2 0 -2\n"},  // offset_extended_sf
        {{0x0A, 0x0C, 0x04, 0x09, 0x0B, 0x0D, 0x02},
         "RememberState\nCfaResourceOffset 0 SP -9\nRestoreState\nCfaResourceOffset 0 R2 2\n"},
        {{0xC2}, "SameValue R2\n"},  // restore from the initial row
        {{0xC3}, "Undefined R3\n"},  // no initial rule: undefined, as before any rule
        {{0x24, 0x02, 0x03, 0x53, 0x31, 0x22}, "ResourceExpression R2 R3 + 1\n"},
        {{0x23, 0x00, 0x02, 0x91, 0x7C}, "CfaExpression 0 CFA + -4\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.Run(c.code), c.log) << Hex(Bytes(c.code));
}

TEST(OgCfiInterpreter, OffsetExtendedIsFactoredAndDefCfaAsTheFlagSays) {
    PairFixture f;
    EXPECT_EQ(f.Run({0x05, 0x02, 0x02}, true, -1, true), "AtFrame R2 0 2\n");
    EXPECT_EQ(f.Run({0x05, 0x02, 0x02}, true, 2, true), "AtFrame R2 0 -4\n");
    EXPECT_EQ(f.Run({0x05, 0x02, 0x02}, true, 2, false), "AtFrame R2 0 -4\n");
    EXPECT_EQ(f.Run({0x0C, 0x04, 0x03}, true, 2, true), "CfaResourceOffset 0 SP 6\n");
    EXPECT_EQ(f.Run({0x0C, 0x04, 0x03}, true, 2, false), "CfaResourceOffset 0 SP 3\n");
}

TEST(OgCfiInterpreter, PartsAndWholesStayConsistent) {
    PairFixture f;
    // A rule for a part makes the pair a concatenation once; the second part passes alone.
    EXPECT_EQ(f.Run({0x80, 0x02, 0x81, 0x03}),
              "AtFrame R0 0 2\nConcat RR0\nAtFrame R1 0 3\n");
    // A rule for the pair makes both parts undefined; they are undefined already, so nothing
    // more reaches the target, and a later Undefined of a part is left out too.
    EXPECT_EQ(f.Run({0x82, 0x02, 0x07, 0x00}), "AtFrame R2 0 2\n");
    EXPECT_EQ(f.Run({0x80, 0x02, 0x08, 0x06, 0x07, 0x00}),
              "AtFrame R0 0 2\nConcat RR0\nSameValue RR0\nUndefined R0\n");
}

TEST(OgCfiInterpreter, MalformedStreamsAreFormatErrors) {
    PairFixture f;
    TvThrowingChecks checks;
    struct Case { std::initializer_list<int> code; bool withCommon; const char* message; };
    const Case cases[] = {
        {{0x17}, true, "illegal CFI instruction"},
        {{0x26}, true, "illegal CFI instruction"},
        {{0xC2}, false, "Need common to use restore"},
        {{0x0B}, true, "CFI restore_state without remember_state"},
        {{0x07, 0x20}, true, "CFI instruction names an unknown resource: 32"},
        {{0x1F, 0x04}, true, "CFI instruction names an unknown frame: 4"},
        {{0x03, 0x01}, true, "CFI instruction runs past the end of its block"},
        {{0x16, 0x02, 0x09}, true, "CFI instruction runs past the end of its block"},
        {{0x24, 0x02, 0x01, 0x07}, true, "CFI expression: Unknown DW operator"},
    };
    for (const Case& c : cases) {
        try {
            f.Run(c.code, c.withCommon);
            ADD_FAILURE() << "accepted " << Hex(Bytes(c.code));
        } catch (const TvInternalError& error) {
            EXPECT_STREQ(error.what(), c.message) << Hex(Bytes(c.code));
        }
    }
    // Without a CFA register there is no offset to change.
    OgCfiRawBlock block;
    block.instructions = Bytes({0x0E, 0x04});
    OgCfiRowData row(f.names);
    EXPECT_THROW(block.Interpret(row, 1, f.names, 1), TvInternalError);
}

}  // namespace
