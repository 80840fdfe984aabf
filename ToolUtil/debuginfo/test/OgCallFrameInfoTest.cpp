/*
 * Checks how call frame operations are stored and read back, how they build rows, and how common
 * parts and names blocks compare. Operations given to an OgCallFrameInfoData become a byte
 * program, which the tests inspect directly or replay into a builder that writes text;
 * OgCfiRowData takes the same builder calls but folds them into one current row. Each test makes
 * its own fixture or names blocks, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgCfiRowData.h"
#include "ToolUtil/debuginfo/test/CfiFixture.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "ToolUtil/tavroformat/test/TvTestSupport.h"

namespace {

// Records the operations it receives as text, to check replays.
class Recorder : public OgCallFrameInfoBuilder {
public:
    // Grows with each call and is not cleared between replays, so rows read into one recorder end
    // up joined.
    std::string text;
    void Valid() override { text += "Valid;"; }
    void Invalid() override { text += "Invalid;"; }
    void CfaResourceOffset(const OgCfiFrameRef& f, const OgCfiResourceRef& r, std::int32_t o) override {
        text += "Cfa(" + f.CfaName() + "," + r.Name() + "," + std::to_string(o) + ");";
    }
    void CfaUsed(const OgCfiFrameRef& f) override { text += "Used(" + f.CfaName() + ");"; }
    void CfaExpression(const OgCfiFrameRef& f, const OgLocationExprPtr& e) override {
        std::ostringstream out;
        e->Print(out);
        text += "CfaExpr(" + f.CfaName() + "," + out.str() + ");";
    }
    void CfaNotUsed(const OgCfiFrameRef& f) override { text += "NotUsed(" + f.CfaName() + ");"; }
    void Undefined(const OgCfiResourceRef& r) override { text += "Undef(" + r.Name() + ");"; }
    void SameValue(const OgCfiResourceRef& r) override { text += "Same(" + r.Name() + ");"; }
    void AtFrame(const OgCfiResourceRef& r, const OgCfiFrameRef& f, std::int32_t o) override {
        text += "At(" + r.Name() + "," + f.CfaName() + "," + std::to_string(o) + ");";
    }
    void InResource(const OgCfiResourceRef& r, const OgCfiResourceRef& o) override {
        text += "In(" + r.Name() + "," + o.Name() + ");";
    }
    void Concat(const OgCfiResourceRef& r) override { text += "Concat(" + r.Name() + ");"; }
    void ResourceExpression(const OgCfiResourceRef& r, const OgLocationExprPtr& e) override {
        std::ostringstream out;
        e->Print(out);
        text += "Expr(" + r.Name() + "," + out.str() + ");";
    }
    void RememberState() override { text += "Remember;"; }
    void RestoreState() override { text += "Restore;"; }
    void AdvanceTo(std::uint32_t location) override { text += "@" + std::to_string(location) + ";"; }
};

// An operation starts with a code byte, and an advance stores the distance from the last location.
// Valid, AdvanceTo(4), Invalid therefore give 1, then 0 4, then 2.
TEST(OgCallFrameInfoData, EncodesOperations) {
    CfiFixture f;
    OgCallFrameInfoData data(f.names);
    data.Valid();
    data.AdvanceTo(4);
    data.Invalid();
    EXPECT_EQ(data.Program().bytes, Bytes({1, 0, 4, 2}));

    // Going from 10 to 12 stores 2. The offset -4 is stored as the unsigned 32-bit value
    // 0xFFFFFFFC in ULEB128 form, which takes five bytes, FC FF FF FF 0F. A resource kept in
    // itself shrinks to a SameValue (5 2), while R2 in R3 keeps both indices (6 2 3).
    OgCallFrameInfoData advances(f.names);
    advances.AdvanceTo(10);
    advances.AdvanceTo(12);
    advances.AtFrame(f.r[1], f.cfa, -4);
    advances.InResource(f.r[2], f.r[2]);
    advances.InResource(f.r[2], f.r[3]);
    EXPECT_EQ(advances.Program().bytes,
              Bytes({0, 10, 0, 2, 3, 1, 0, 0xFC, 0xFF, 0xFF, 0xFF, 0x0F, 5, 2, 6, 2, 3}));
    // The absolute location, the sum of the stored distances 10 and 2.
    EXPECT_EQ(advances.Program().lastOffset, 12u);

    // Replay adds the distances up again, so the builder sees 10 and 12.
    Recorder recorder;
    advances.ReplayAll(recorder);
    EXPECT_EQ(recorder.text, "@10;@12;At(R1,CFA,-4);Same(R2);In(R2,R3);");
}

// ReadRow passes on the operations up to the next advance and returns that advance's location, or
// -1 when the program ends first. An empty program gives -1 at once, and ReplaySingleRow accepts
// it without issuing anything.
TEST(OgCallFrameInfoData, ReadsRowsBack) {
    CfiFixture f;
    OgCallFrameInfoData empty(f.names);
    Recorder none;
    EXPECT_EQ(empty.NewRowReader()->ReadRow(none), -1);
    empty.ReplaySingleRow(none);
    EXPECT_EQ(none.text, "");

    OgCallFrameInfoData data(f.names);
    data.AdvanceTo(0);
    data.CfaExpression(f.cfa, OgLocationRegister::Create(f.sp) + OgLocationLiteral::Create(3));
    data.RememberState();
    data.ResourceExpression(f.r[0], OgLocationRegister::Create(f.r[1]));
    data.RestoreState();
    // The program opens with the advance, so the first read has nothing to pass on and returns 0;
    // the second passes on the rest and returns -1.
    auto reader = data.StartRows();
    Recorder recorder;
    EXPECT_EQ(reader->ReadRow(recorder), 0);
    EXPECT_EQ(recorder.text, "");
    EXPECT_EQ(reader->ReadRow(recorder), -1);
    EXPECT_EQ(recorder.text, "CfaExpr(CFA,SP + 3);Remember;Expr(R0,R1);Restore;");
    EXPECT_EQ(data.Program().depth, 0);

    // Even the advance to location 0 makes this more than a single row. The checks object lets the
    // internal error arrive as an exception.
    TvThrowingChecks checks;
    try {
        data.ReplaySingleRow(recorder);
        ADD_FAILURE();
    } catch (const TvInternalError& error) {
        EXPECT_STREQ(error.what(), "More than one row in call frame info data");
    }
}

// Programs that differ just in the content of an expression, here the literals 1 and 2 for R0,
// count as equal, so equality must not be taken to mean the same expressions. The resource index
// is part of the bytes and does count.
TEST(OgCallFrameInfoData, ComparesProgramsNotExpressions) {
    CfiFixture f;
    OgCallFrameInfoData a(f.names), b(f.names), c(f.names);
    a.ResourceExpression(f.r[0], OgLocationLiteral::Create(1));
    b.ResourceExpression(f.r[0], OgLocationLiteral::Create(2));
    c.ResourceExpression(f.r[1], OgLocationLiteral::Create(1));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b || b < a);
    EXPECT_TRUE(a < c);  // bytes 8 0 before 8 1
    OgCallFrameInfoData copy = c;
    EXPECT_TRUE(copy == c);
    copy.Valid();
    EXPECT_FALSE(copy == c);
    EXPECT_TRUE(c < copy);  // a proper prefix orders first
}

// Setting the CFA from SP also gives SP a rule in the resource table, kFrameAddress. CfaUsed
// leaves that rule in place; CfaNotUsed takes it back to kNotGiven.
TEST(OgCfiRowData, RowRules) {
    CfiFixture f;
    OgCfiRowData row(f.names);
    EXPECT_TRUE(row.Row().valid);
    row.CfaResourceOffset(f.cfa, f.sp, 2);
    EXPECT_EQ(row.Row().resources[f.sp.Index()].kind, OgCfiResourceRule::kFrameAddress);
    row.CfaUsed(f.cfa);
    EXPECT_EQ(row.Row().resources[f.sp.Index()].kind, OgCfiResourceRule::kFrameAddress);
    row.CfaNotUsed(f.cfa);
    EXPECT_EQ(row.Row().resources[f.sp.Index()].kind, OgCfiResourceRule::kNotGiven);

    // Remembered rows form a stack, and the valid flag is saved with the rules. The first entry
    // has R0 undefined in a valid row, the second R0 unchanged in an invalid one, so the restores
    // bring them back in reverse order.
    row.Undefined(f.r[0]);
    row.RememberState();
    row.Invalid();
    row.SameValue(f.r[0]);
    row.RememberState();
    row.AtFrame(f.r[0], f.cfa, -1);
    row.RestoreState();
    EXPECT_EQ(row.Row().resources[0].kind, OgCfiResourceRule::kSameValue);
    EXPECT_FALSE(row.Row().valid);
    row.RestoreState();
    EXPECT_EQ(row.Row().resources[0].kind, OgCfiResourceRule::kUndefined);
    EXPECT_TRUE(row.Row().valid);
    row.RestoreState();  // nothing remembered: unchanged
    EXPECT_EQ(row.Row().resources[0].kind, OgCfiResourceRule::kUndefined);

    // Rules of kind 7 compare equal whatever their frames.
    OgCfiResourceRule a{OgCfiResourceRule::kFrameAddress, f.cfa, {}, 0, {}};
    OgCfiResourceRule b{OgCfiResourceRule::kFrameAddress, {}, {}, 0, {}};
    EXPECT_TRUE(a == b);
}

// A row holds from its location up to the next advance: the CFA offset is 2 at 0 to 3 and 4 from
// location 4 on. Past the last advance the last row goes on, even at 100.
TEST(OgCfiRowData, RowAtOffsets) {
    CfiFixture f;
    OgCallFrameInfo block(f.common, 20, std::string("main"));
    block.CfaResourceOffset(f.cfa, f.sp, 2);
    block.AdvanceTo(4);
    block.CfaResourceOffset(f.cfa, f.sp, 4);
    for (std::uint32_t offset : {0u, 3u})
        EXPECT_EQ(RowAt(block, offset).cfa[0].offset, 2) << offset;
    for (std::uint32_t offset : {4u, 19u, 100u})
        EXPECT_EQ(RowAt(block, offset).cfa[0].offset, 4) << offset;
    // The initial row comes from the common part.
    EXPECT_EQ(RowAt(block, 0).resources[f.pc.Index()].kind, OgCfiResourceRule::kAtFrame);
    EXPECT_EQ(RowAt(block, 0).resources[f.r[2].Index()].kind, OgCfiResourceRule::kUndefined);
}

// Equality sees more than the ordering does: commons that differ in the fifth argument are
// unequal, yet neither sorts first, so a container sorted by < would treat them as one key.
TEST(OgCallFrameInfoCommon, EqualityAndOrder) {
    CfiFixture f;
    const auto same = MakeBaseCommon(f.names, 1, 1, f.pc, 1, f.InitialRow());
    const auto otherSpace = MakeBaseCommon(f.names, 1, 1, f.pc, 2, f.InitialRow());
    const auto otherAlign = MakeBaseCommon(f.names, 2, 1, f.pc, 1, f.InitialRow());
    EXPECT_TRUE(*same == *f.common);
    EXPECT_FALSE(*otherSpace == *f.common);
    EXPECT_FALSE(*otherSpace < *f.common || *f.common < *otherSpace);
    EXPECT_TRUE(*otherAlign < *f.common || *f.common < *otherAlign);

    // The extended common takes its data alignment and return address from the parent, and sorts
    // before it.
    OgCfiNamesPtr extension = OgCfiNames::CreateExtension(f.names);
    extension.AddBaseAddress(3);
    const auto extended = MakeExtendedCommon(f.common, extension, OgCallFrameInfoData(extension));
    EXPECT_TRUE(*extended < *f.common);
    EXPECT_FALSE(*f.common < *extended);
    EXPECT_EQ(extended->DataAlign(), 1);
    EXPECT_EQ(extended->ReturnAddress().Index(), f.pc.Index());
    EXPECT_EQ(extended->Parent().Get(), f.common.Get());
}

// The width joins a printed name only where two resources share the name: X becomes X:8 and X:16,
// SP stays plain.
TEST(OgCfiNames, IndicesAndPrintedNames) {
    OgCfiNamesPtr base = OgCfiNames::Create();
    const OgCfiResourceRef x8 = base.AddResource("X", 8);
    const OgCfiResourceRef x16 = base.AddResource("X", 16);
    const OgCfiResourceRef sp = base.AddResource("SP", 16);
    const OgCfiFrameRef only = base.AddStaticOverlayFrame("OVL");
    EXPECT_EQ(x8.Name(), "X:8");
    EXPECT_EQ(x16.Name(), "X:16");
    EXPECT_EQ(sp.Name(), "SP");
    EXPECT_EQ(only.CfaName(), "CFA");  // the chain's only frame

    // An extension continues the numbering of its base: resources 0 to 2 and frame 0 come from the
    // base, the new cell is resource 3 and the new frames are 1 and 2. With several frames in the
    // chain, CFA names need a suffix to stay distinct.
    OgCfiNamesPtr extension = OgCfiNames::CreateExtension(base);
    const OgCfiFrameRef stack = extension.AddStackFrame(sp, 3);
    const OgCfiFrameRef based = extension.AddBaseAddress(3);
    const OgCfiResourceRef cell = extension.AddFrameCell(stack, -2, 16);
    EXPECT_EQ(extension.ResourceCount(), 4u);
    EXPECT_EQ(extension.FrameCount(), 3u);
    EXPECT_EQ(cell.Index(), 3u);
    EXPECT_EQ(extension.Resource(3), cell);
    EXPECT_EQ(extension.Resource(0).Entry(), x8.Entry());
    EXPECT_EQ(based.Index(), 2u);
    EXPECT_EQ(stack.CfaName(), "CFA_SP");
    EXPECT_EQ(based.CfaName(), "CBA_2");
    EXPECT_EQ(cell.Name(), "FCC_CFA_SP_-2_16");
    EXPECT_EQ(OgCfiNamesPtr(extension).Frame(0).OverlayName(), "OVL");

    // Parts, and blocks compared by content.
    OgCfiNamesPtr a = OgCfiNames::Create(), b = OgCfiNames::Create();
    for (OgCfiNamesPtr* n : {&a, &b}) {
        const OgCfiResourceRef pair = n->AddResource("RR0", 16);
        n->AddResourcePart(pair, n->AddResource("R0", 8));
        n->AddResourcePart(pair, n->AddResource("R1", 8));
    }
    EXPECT_EQ(a.Resource(0).PartCount(), 2u);
    EXPECT_EQ(a.Resource(0).Part(1).Name(), "R1");
    EXPECT_TRUE(a == b);
    b.AddResource("R2", 8);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a < b || b < a);
}

}  // namespace
