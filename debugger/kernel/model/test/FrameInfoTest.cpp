/*
 * Checks stack unwinding from hand-built call-frame rules. The fixture puts a stopped program into
 * the fake target, and each test hands Install a function that adds rule blocks to the model while
 * debug information is loaded. The tests then start at the global context, step to callers, and
 * compare functions, frame addresses and register values with numbers worked out from the poked
 * bytes. Later tests cover return addresses split over two registers, values computed by location
 * expressions, and raw blocks as a reader delivers them.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/test/FakeModel.h"
#include "debugger/kernel/model/test/FakeTarget.h"

using namespace dbginfo;

namespace {

constexpr std::uint32_t kData = 1;
constexpr std::uint32_t kCode = 2;

// Carries the test's fill function from Install to the model's script, since FillingReader
// receives only a byte. It must be set before LoadDebugInfo runs the reader.
std::function<void(FakeModel&)> filler;

std::unique_ptr<DuDebugInfo> FillingReader(std::uint8_t) {
    return std::make_unique<FakeModel>([](FakeModel& model, std::uint8_t, DuReader&) -> std::int16_t {
        filler(model);
        // Follows the last AddBlock, so the frame information is finished with every block of the
        // test in it.
        model.FrameInfo().Finish();
        return 0;
    });
}

// Made-up addresses that serve only as identities: Symbol(1) is 0x2010 and Symbol(2) is 0x2020.
// They point at no symbol and must not be dereferenced.
const PaSymbol* Symbol(int n) { return reinterpret_cast<const PaSymbol*>(static_cast<std::uintptr_t>(0x2000 + n * 16)); }

// R0-R3 (8 bits), SP and PC (16 bits) as registers in DATA; a stack frame on SP (memory type 3,
// DATA); return addresses in memory type 1 (CODE). The common row: CFA = SP + 2, R0 and R1
// unchanged, R2 and R3 undefined, PC saved at CFA - 2.
struct DuUnwinding : ::testing::Test {
    void SetUp() override {
        target.AddZone({kData, "DATA", 0, 0xFFFF, 8, true});
        target.AddZone({kCode, "CODE", 0, 0xFFFF, 8, true});
        target.memoryTypeZone = {{3, kData}, {1, kCode}};
        target.registers = {{"R0", {kData, 0}}, {"R1", {kData, 1}}, {"R2", {kData, 2}}, {"R3", {kData, 3}},
                            {"SP", {kData, 0x10}}, {"PC", {kData, 0x20}}};
        names = OgCfiNames::Create();
        for (int i = 0; i < 4; ++i) r.push_back(names.AddResource("R" + std::to_string(i), 8));
        sp = names.AddResource("SP", 16);
        pc = names.AddResource("PC", 16);
        cfa = names.AddStackFrame(sp, 3);
        // Resources and the frame are declared before Finish, and the rows are built on the
        // finished names.
        names = OgCfiNames::Finish(names);
        OgCallFrameInfoData initial(names);
        initial.CfaResourceOffset(cfa, sp, 2);
        initial.SameValue(r[0]);
        initial.SameValue(r[1]);
        initial.Undefined(r[2]);
        initial.Undefined(r[3]);
        initial.AtFrame(pc, cfa, -2);
        common = MakeBaseCommon(names, 1, 1, pc, 1, initial);

        // This setting and the next outlive the fixture, so the earlier values are kept and put
        // back in TearDown.
        previousFactory = DuSetReaderFactory(&FillingReader);
        previousHandler = GeSetInternalErrorHandler([](const char*) {});
        InitDebugInfo();
        InitContexts();
        // The stopped program: pc 0x104 in f, SP 0x80, return address 0x150 at 0x80.
        target.pc = {kCode, 0x104};
        // Stored high byte first, as the zone is big-endian: the SP register at 0x10 reads 0x0080.
        target.Poke({kData, 0x10}, {0x00, 0x80});
        target.Poke({kData, 0x80}, {0x01, 0x50});
        target.Poke({kData, 0x00}, {0x11, 0x22, 0x33, 0x44});
        target.Poke({kData, 0x20}, {0x01, 0x04});
    }
    // Frees contexts before debug information, the reverse of SetUp. The target is a member and is
    // destroyed only afterwards, so its tables are still bound while both are freed.
    void TearDown() override {
        FreeContexts();
        FreeDebugInfo();
        DuSetReaderFactory(previousFactory);
        GeSetInternalErrorHandler(previousHandler);
    }
    // All blocks made here share the fixture's common row and differ only in the rules a test
    // adds. Placed at 0x100 with size 0x20, a block covers 0x100 to 0x11F, which includes the
    // stopped pc 0x104.
    std::shared_ptr<OgCallFrameInfo> Block(std::uint32_t size) {
        return std::make_shared<OgCallFrameInfo>(common, size, std::nullopt);
    }
    void Install(std::function<void(FakeModel&)> fill) {
        filler = std::move(fill);
        std::istringstream file("F");
        // A failed assertion here ends only Install; the test is marked failed but carries on.
        ASSERT_EQ(LoadDebugInfo("app.out", file, 0), 0);
    }

    FakeTarget target;
    OgCfiNamesPtr names;
    std::vector<OgCfiResourceRef> r;
    OgCfiResourceRef sp, pc;
    OgCfiFrameRef cfa;
    OgCallFrameInfo::CommonPtr common;
    DuReaderFactory previousFactory = nullptr;
    GeInternalErrorHandler previousHandler = nullptr;
};

TEST_F(DuUnwinding, CallerFramesSeeSavedRegistersAndLoseUndefinedOnes) {
    Install([&](FakeModel& model) {
        model.FrameInfo().AddBlock({kCode, 0x100}, Block(0x20), Symbol(1));
        auto main = Block(0x20);
        main->Undefined(pc);  // the outermost function
        // Covers 0x140 to 0x15F, so the return address 0x150 falls in it.
        model.FrameInfo().AddBlock({kCode, 0x140}, main, Symbol(2));
    });
    const DuContext& inner = DuContext::Global();
    EXPECT_EQ(inner.GetFunction(), Symbol(1));
    DcLocation frame;
    ASSERT_TRUE(inner.FrameLocation(cfa.Index(), frame));
    EXPECT_EQ(frame, DcLocation(kData, 0x82));

    const DuContext outer = inner.Caller();
    ASSERT_NE(outer.Remapper(), nullptr);
    EXPECT_TRUE(outer.IsUnwound());
    DcLocation callerPc;
    ASSERT_EQ(outer.GetLocation(callerPc), 0);
    // Read from the save slot at CFA - 2 = 0x80, which holds 0x01, 0x50.
    EXPECT_EQ(callerPc, DcLocation(kCode, 0x150));
    EXPECT_EQ(outer.GetFunction(), Symbol(2));

    // R0 and R1 unchanged, R2 lost; the caller's PC comes from its save slot.
    std::uint8_t bytes[4] = {};
    std::uint8_t status[4] = {};
    ASSERT_EQ(outer.Read({kData, 0}, 4, bytes, status), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 2), (std::vector<std::uint8_t>{0x11, 0x22}));
    // With a status array the read succeeds and marks R2 and R3 as lost; without one, a lost byte
    // makes the read fail, as the next check shows.
    EXPECT_EQ(std::vector<std::uint8_t>(status, status + 4), (std::vector<std::uint8_t>{0, 0, 1, 1}));
    EXPECT_EQ(outer.Read({kData, 2}, 1, bytes, nullptr), DuNotRecoverable);
    std::uint16_t savedPc = 0;
    ASSERT_EQ(outer.Read16({kData, 0x20}, 1, &savedPc, 16, nullptr), 0);
    EXPECT_EQ(savedPc, 0x0150);
    // The caller's SP is the frame's address (the CFA), a value no memory holds.
    std::uint16_t callerSp = 0;
    ASSERT_EQ(outer.Read16({kData, 0x10}, 1, &callerSp, 16, nullptr), 0);
    EXPECT_EQ(callerSp, 0x0082);
    EXPECT_EQ(outer.Write16({kData, 0x10}, 1, &callerSp, 16, nullptr), -1);
    // Writing the caller's PC writes its save slot.
    const std::uint16_t newPc = 0x0160;
    ASSERT_EQ(outer.Write16({kData, 0x20}, 1, &newPc, 16, nullptr), 0);
    EXPECT_EQ(target.Peek({kData, 0x80}, 2), (std::vector<std::uint8_t>{0x01, 0x60}));
    // The callee's own PC register keeps 0x0104.
    EXPECT_EQ(target.Peek({kData, 0x20}, 2), (std::vector<std::uint8_t>{0x01, 0x04}));

    // main's return address is undefined: the backtrace ends there without error.
    target.Poke({kData, 0x80}, {0x01, 0x50});
    // The poke above puts 0x150 back because the 0x160 just written lies outside main's block, and
    // the chain would then end for lack of a block rather than through main's undefined PC.
    EXPECT_EQ(inner.Caller().Caller().Remapper(), nullptr);
}

// The rule names a register, not a stack slot, so both reading and writing the caller's R2 land on
// R0, which holds 0x11.
TEST_F(DuUnwinding, RegistersHeldInOtherRegistersAndFrameCells) {
    Install([&](FakeModel& model) {
        auto moved = Block(0x20);
        moved->InResource(r[2], r[0]);  // the caller's R2 is in R0
        model.FrameInfo().AddBlock({kCode, 0x100}, moved, Symbol(1));
    });
    const DuContext outer = DuContext::Global().Caller();
    ASSERT_NE(outer.Remapper(), nullptr);
    std::uint8_t value = 0;
    ASSERT_EQ(outer.Read({kData, 2}, 1, &value, nullptr), 0);
    EXPECT_EQ(value, 0x11);
    const std::uint8_t written = 0x99;
    ASSERT_EQ(outer.Write({kData, 2}, 1, &written, nullptr), 0);
    EXPECT_EQ(target.Peek({kData, 0}, 1)[0], 0x99);  // R0 of the callee holds it
}

TEST_F(DuUnwinding, NoProgressEndsTheBacktrace) {
    Install([&](FakeModel& model) {
        auto stuck = Block(0x20);
        // The caller's PC and SP are the callee's: the same place and the same CFA.
        stuck->SameValue(pc);
        // Needed besides the PC rule: by default the caller's SP is the CFA, 0x82, so the next
        // frame's CFA would be 0x84 and differ.
        stuck->SameValue(sp);
        model.FrameInfo().AddBlock({kCode, 0x100}, stuck, Symbol(1));
    });
    EXPECT_EQ(DuContext::Global().Caller().Remapper(), nullptr);
}

TEST_F(DuUnwinding, FramesWithoutInformation) {
    Install([&](FakeModel&) {});
    EXPECT_EQ(DuContext::Global().Caller().Remapper(), nullptr);
    DcLocation frame;
    EXPECT_FALSE(DuContext::Global().FrameLocation(0, frame));
    // The same question gives false through the context but throws when put to the model directly.
    EXPECT_THROW(DuCurrentModel().FrameLocation(frame, DuContext::Global().Remapper(), 0), DeSubExprException);
}

TEST_F(DuUnwinding, OverlappingBlocksFallBackToThePlainOne) {
    Install([&](FakeModel& model) {
        auto conditional = Block(0x20);
        // The actual caller is at 0x150, so this condition fails and the block without one is
        // chosen.
        conditional->AddCondition(1 << 3, 0x999);  // called from code 0x999 only
        model.FrameInfo().AddBlock({kCode, 0x100}, conditional, Symbol(1));
        model.FrameInfo().AddBlock({kCode, 0x100}, Block(0x20), Symbol(2));
    });
    EXPECT_EQ(DuContext::Global().GetFunction(), Symbol(2));
    std::vector<DcLocation> chain;
    std::vector<std::vector<DcLocation>> candidates;
    EXPECT_FALSE(DuContext::Global().OverlayCandidates(chain, candidates));
    EXPECT_TRUE(chain.empty());
}

TEST_F(DuUnwinding, OverlappingBlocksMatchTheirCallerChain) {
    Install([&](FakeModel& model) {
        auto flagged = Block(0x20);
        flagged->SetPicker();
        model.FrameInfo().AddBlock({kCode, 0x100}, flagged, Symbol(1));
        auto fromElsewhere = Block(0x20);
        fromElsewhere->AddCondition(1 << 3, 0x999);
        model.FrameInfo().AddBlock({kCode, 0x100}, fromElsewhere, Symbol(2));
        auto fromHere = Block(0x20);
        fromHere->AddCondition(1 << 3, 0x150);
        model.FrameInfo().AddBlock({kCode, 0x100}, fromHere, Symbol(3));
    });
    // Only the third block's condition matches the return address 0x150, so it is chosen over the
    // picker block and the one for 0x999.
    EXPECT_EQ(DuContext::Global().GetFunction(), Symbol(3));
    std::vector<DcLocation> chain;
    std::vector<std::vector<DcLocation>> candidates;
    ASSERT_TRUE(DuContext::Global().OverlayCandidates(chain, candidates));
    EXPECT_EQ(chain, std::vector<DcLocation>{DcLocation(kCode, 0x150)});
    ASSERT_EQ(candidates.size(), 1u);
    // Only the chain that did not match is offered: neither the picker block nor the one in use
    // adds a candidate.
    EXPECT_EQ(candidates[0], std::vector<DcLocation>{DcLocation(kCode, 0x999)});
}

}  // namespace

namespace {

// A return address made of two 8-bit registers, saved as one 16-bit value below the CFA.
TEST_F(DuUnwinding, ReturnAddressesMadeOfParts) {
    // Neighbouring cells, so a single two-byte read at 0x30 covers both parts.
    target.registers["RAH"] = {kData, 0x30};
    target.registers["RAL"] = {kData, 0x31};
    OgCfiNamesPtr parted = OgCfiNames::Create();
    const OgCfiResourceRef stack = parted.AddResource("SP", 16);
    const OgCfiResourceRef high = parted.AddResource("RAH", 8);
    const OgCfiResourceRef low = parted.AddResource("RAL", 8);
    const OgCfiResourceRef ra = parted.AddVirtualResource("RA", 16);
    // Parts are added high first: the saved 0x0150 splits into RAH 0x01 and RAL 0x50.
    parted.AddResourcePart(ra, high);
    parted.AddResourcePart(ra, low);
    const OgCfiFrameRef frame = parted.AddStackFrame(stack, 3);
    parted = OgCfiNames::Finish(parted);
    OgCallFrameInfoData initial(parted);
    initial.CfaResourceOffset(frame, stack, 2);
    initial.AtFrame(ra, frame, -2);
    // Built on its own names, since the fixture's common row knows neither RA nor its parts; the
    // block of this test must use it instead of calling Block.
    const OgCallFrameInfo::CommonPtr partedCommon = MakeBaseCommon(parted, 1, 1, ra, 1, initial);
    Install([&](FakeModel& model) {
        model.FrameInfo().AddBlock({kCode, 0x100}, std::make_shared<OgCallFrameInfo>(partedCommon, 0x20, std::nullopt), Symbol(1));
    });
    const DuContext outer = DuContext::Global().Caller();
    ASSERT_NE(outer.Remapper(), nullptr);
    DcLocation callerPc;
    ASSERT_EQ(outer.GetLocation(callerPc), 0);
    EXPECT_EQ(callerPc, DcLocation(kCode, 0x150));
    std::uint8_t halves[2] = {};
    ASSERT_EQ(outer.Read({kData, 0x30}, 2, halves, nullptr), 0);  // each part from its save slot
    EXPECT_EQ(halves[0], 0x01);
    EXPECT_EQ(halves[1], 0x50);
}

}  // namespace

#include "ToolUtil/debuginfo/OgLocationBinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"

namespace {

// Rules computed by location expressions: a frame address of SP + 4, and R3's caller value
// SP + 5.
TEST_F(DuUnwinding, ComputedFrameAddressesAndValues) {
    // The return address slot moves with the frame address: CFA = 0x80 + 4 = 0x84, so PC is saved
    // at 0x82.
    target.Poke({kData, 0x82}, {0x01, 0x70});
    Install([&](FakeModel& model) {
        auto computed = Block(0x20);
        computed->CfaExpression(cfa, OgLocationBinaryOp::Create(OgLocationBinaryOp::kAdd, OgLocationRegister::Create(sp), OgLocationLiteral::Create(4)));
        computed->ResourceExpression(r[3], OgLocationBinaryOp::Create(OgLocationBinaryOp::kAdd, OgLocationRegister::Create(sp), OgLocationLiteral::Create(5)));
        model.FrameInfo().AddBlock({kCode, 0x100}, computed, Symbol(1));
    });
    DcLocation frame;
    ASSERT_TRUE(DuContext::Global().FrameLocation(cfa.Index(), frame));
    EXPECT_EQ(frame, DcLocation(kData, 0x84));
    const DuContext outer = DuContext::Global().Caller();
    ASSERT_NE(outer.Remapper(), nullptr);
    DcLocation callerPc;
    ASSERT_EQ(outer.GetLocation(callerPc), 0);
    EXPECT_EQ(callerPc, DcLocation(kCode, 0x170));  // PC saved at the computed CFA - 2
    std::uint8_t r3 = 0;
    ASSERT_EQ(outer.Read({kData, 3}, 1, &r3, nullptr), 0);
    EXPECT_EQ(r3, 0x85);
    // Starts as 9 so that the 2 below shows the failed write did set it.
    std::uint8_t status = 9;
    EXPECT_EQ(outer.Write({kData, 3}, 1, &r3, &status), -1);
    EXPECT_EQ(status, 2);  // a computed value cannot be written
}

}  // namespace

#include "ToolUtil/debuginfo/OgCfiRawBlock.h"

namespace {

// Answers segment 0 and the name f whatever number it is given.
struct NoSegments : OgCfiSegmentResolver {
    std::uint32_t SegmentNumber(std::uint32_t) const override { return 0; }
    std::string FunctionName(std::uint32_t) const override { return "f"; }
};

// Blocks as the call-frame readers hand them over: absent and empty ones add nothing.
TEST_F(DuUnwinding, BlocksFromTheReaders) {
    OgCfiRawBlock block;
    block.common = common;
    block.length = 0x20;
    OgCfiRawBlock empty = block;
    // Same common row, but a length of 0 covers no address.
    empty.length = 0;
    Install([&](FakeModel& model) {
        const NoSegments translator;
        model.FrameInfo().AddBlock({kCode, 0x100}, &block, translator, Symbol(1));
        model.FrameInfo().AddBlock({kCode, 0x200}, &empty, translator, Symbol(2));
        model.FrameInfo().AddBlock({kCode, 0x300}, nullptr, translator, Symbol(3));
    });
    EXPECT_EQ(DuContext::Global().GetFunction(), Symbol(1));
    DcLocation callerPc;
    ASSERT_EQ(DuContext::Global().Caller().GetLocation(callerPc), 0);
    EXPECT_EQ(callerPc, DcLocation(kCode, 0x150));
    target.pc = {kCode, 0x200};
    // The global context follows the moved pc without a reload. The empty block given for 0x200
    // left nothing there, so no function is found.
    EXPECT_EQ(DuContext::Global().GetFunction(), nullptr);
}

}  // namespace
