/*
 * Takes a module of two functions from start to end and compares the text and the byte count of
 * the parts it leaves, then checks the stack segment, the frame rules and the interrupt vector
 * line by themselves. The order is fixed: start the module, begin a function, emit its code, end
 * it, and end the module before the parts are read. The per-function fields of the global state
 * are spoiled on purpose to show that they are reset.
 */
#include "core/compiler_core/src/target/codegen/TBeFunctions.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/target/codegen/TEbkCrossCallHandler.h"
#include "core/compiler_core/src/target/codegen/TEbkInstructionHandler.h"
#include "core/compiler_core/src/target/codegen/TEbkOptimizationHandler.h"
#include "core/compiler_core/src/target/codegen/test/TargetTestSupport.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"

namespace targettest {
namespace {

using TBeFunctionsTest = TargetTest;

// `__low_level_init` requires its caller at the start of its code; a name that only begins
// with it does not. Every function's code is written into a part of its segment at the
// module's end, and the assembler makes of it the bytes declared.
TEST_F(TBeFunctionsTest, ModuleOfFunctionsWithTheStartUpHook) {
    // Set before StartModule, since the label checked below carries this name.
    TaGlobalState::SetRuntimeModelSymbol("?CLSAM8_2_30_L00");
    TBeFunctions functions;
    functions.StartModule();
    ASSERT_NE(functions.Handler(), nullptr);
    // The casts show that the graph handler works with the target's own handlers and not just with
    // some handler of the base type.
    EXPECT_NE(dynamic_cast<TEbkInstructionHandler*>(&functions.Handler()->InstructionHandler()), nullptr);
    EXPECT_NE(dynamic_cast<TEbkCrossCallHandler*>(&functions.Handler()->CrossCallHandler()), nullptr);
    // The module's mask, unless the environment turns the graph passes off.
    EXPECT_EQ(functions.Handler()->Mask(), TEbkOptimizationHandler::DisabledByEnvironment() ? 0u : 0x129Fu);
    ASSERT_NE(functions.RuntimeModelLabel(), nullptr);
    EXPECT_EQ(link_.LabelName(functions.RuntimeModelLabel()), "?CLSAM8_2_30_L00");

    sam8test::Variable hook("__low_level_init", 0, false), other("__low_level_init2", 0, false);
    for (const sam8test::Variable* f : {&hook, &other}) {
        // A value other than -1, so that the check after BeginFunction proves a reset, for the
        // second function as well as for the first.
        TaGlobalState::Instance().returnRegister = 16;
        functions.BeginFunction(f, TBeFunctions::CodeSegmentName());
        EXPECT_EQ(TaGlobalState::Instance().returnRegister, -1);
        TaSupport::Emit(new TaInstrSet::RET());
        // Switched on here so that the check after EndFunction can see it being cleared.
        TaGlobalState::Instance().finalSimplification = true;
        functions.EndFunction();
        EXPECT_FALSE(TaGlobalState::Instance().finalSimplification);
    }
    functions.EndModule();
    ASSERT_EQ(link_.parts.size(), 2u);
    std::vector<std::string> first, second;
    for (const auto& line : link_.parts[0]->lines) first.push_back(Emitted::Trim(line));
    for (const auto& line : link_.parts[1]->lines) second.push_back(Emitted::Trim(line));
    EXPECT_EQ(first, (std::vector<std::string>{"__low_level_init:", "REQUIRE   __CALL_LOW", "RET"}));
    EXPECT_EQ(second, (std::vector<std::string>{"__low_level_init2:", "RET"}));
    for (const auto& part : link_.parts) {
        std::vector<int> sizes;
        std::string console;
        std::vector<std::string> lines;
        // Label lines end in a colon and are left out, so only the remaining lines reach the
        // assembler. The sizes it reports must add up to the bytes the part declares.
        for (const auto& line : part->lines)
            if (line.back() != ':') lines.push_back(line);
        ASSERT_TRUE(link_.Assemble(lines, sizes, &console)) << console;
        EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), 0u), part->bytes);
    }
}

TEST_F(TBeFunctionsTest, StackSegmentsAndFrameRules) {
    // With code model 0 the core decides: families 0 and 1 get CSTACK2 and family 2 gets CSTACK.
    // With code model 1 families 0 and 2 both get CSTACKN.
    const struct {
        std::uint32_t core;
        std::int32_t codeModel;
        const char* segment;
    } stacks[] = {{0, 0, "CSTACK2"}, {1, 0, "CSTACK2"}, {2, 0, "CSTACK"}, {0, 1, "CSTACKN"}, {2, 1, "CSTACKN"}};
    for (const auto& c : stacks) {
        // A local state is enough, because StackSegment reads the one it is given; the global one
        // stays untouched.
        TaGlobalState state;
        state.coreFamily = c.core;
        state.codeModel = c.codeModel;
        EXPECT_STREQ(TBeFunctions::StackSegment(state), c.segment) << c.core << "/" << c.codeModel;
    }
    // An ordinary function keeps R10 to R15, so R9 is undefined and R10 has the same value; an
    // interrupt function keeps all sixteen from R0. The fast flag changes nothing unless the
    // function is an interrupt function, and only both together put the return address in IP.
    const struct {
        bool interrupt, fast;
        std::int32_t mode;
        int firstKept;
        bool inIp;
    } rows[] = {{false, false, 2, 10, false}, {false, true, 2, 10, false}, {true, false, 3, 0, false}, {true, true, 0, 0, true}};
    for (const auto& c : rows) {
        const TaFrameRules rules = TBeFunctions::FrameRules(c.interrupt, c.fast);
        EXPECT_EQ(rules.cfaMode, c.mode);
        for (int r = 0; r < 16; ++r)
            EXPECT_EQ(rules.registers[r], r >= c.firstKept ? TaFrameRules::kSameValue : TaFrameRules::kUndefined) << "R" << r;
        EXPECT_EQ(rules.returnAddressInIp, c.inIp);
        EXPECT_EQ(rules.returnAddressOffset, -2);
        EXPECT_EQ(rules.returnAddressBits, 16);
    }
}

TEST_F(TBeFunctionsTest, InterruptVectorLine) {
    const std::vector<std::string> lines = {TBeFunctionsInterrupt::VectorLine("timer")};
    EXPECT_EQ(lines, std::vector<std::string>{"DW       timer"});
    // Makes the name known to the assembler, which has to resolve it in the DW line.
    link_.ExternalLabel("timer");
    std::vector<int> sizes;
    std::string console;
    ASSERT_TRUE(link_.Assemble(lines, sizes, &console)) << console;
    EXPECT_EQ(sizes, std::vector<int>{2});
}

}  // namespace
}  // namespace targettest
