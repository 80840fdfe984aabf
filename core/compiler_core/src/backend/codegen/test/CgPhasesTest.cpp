/*
 * Drives the register-allocation and code-emission phases by hand, sending the block, definition,
 * use and statement events that a walk over a forest would send, and checks the state they leave
 * behind: positions in frame locations, flags on allocator nodes, spill records and the recorders
 * handed to the target. The allocator is reached through free functions without a handle, so a
 * test that uses it calls begin_regal_C01 before it makes any node and free_nodes_C01 at its end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgLocationTable.h"
#include "core/compiler_core/src/backend/codegen/CgCodegenPhase.h"
#include "core/compiler_core/src/backend/codegen/CgRegalPhase.h"
#include "core/compiler_core/src/backend/codegen/VariableLocationRecorder.h"
#include "core/compiler_core/src/backend/codegen/test/CodegenTestSupport.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/test/ForestTestSupport.h"
#include "core/compiler_core/src/backend/test/FakeTypeServices.h"
#include "core/compiler_core/src/target/grammar/Sam8Grammar.h"
#include "core/compiler_core/src/target/regalloc/RegalC01.h"
#include "core/compiler_core/src/target/regalloc/Sam8RegisterAllocatorLink.h"

namespace {

using Function = CodegenFunction;

TEST(CgRegalPhase, FrameLocationsRecordTheirLivePositions) {
    Function f;
    CgVariableLocation* a = f.table.MemoryLocation(f.types.sint, &f.variables[0], 0);
    CgVariableLocation* b = f.table.MemoryLocation(f.types.sint, &f.variables[1], 0);
    auto* frameA = a->AsFrame();
    auto* frameB = b->AsFrame();
    ASSERT_TRUE(frameA && frameB);
    begin_regal_C01(4);
    CgRegalPhase phase(Sam8Grammar(), f.interface, f.allocator, f.table, &f.lookup);
    // Start comes before the first block and Finish after the last. In between, each block opens
    // with BeginBlock and each root closes with RootDone, and the position grows from 1 to 5 along
    // the way.
    phase.Start();
    // Block 1 (position 1): b live at entry; a defined (2), then read for the last time.
    CgLocationSet entry = f.Set({b});
    phase.BeginBlock(&entry);
    CgVariableCvm defineA(BeCvmConstants::kVariableAddress, f.types.TypeId(f.types.sint), a, false);
    phase.Defined(&defineA);
    EXPECT_EQ(phase.Position(), 2);
    // The read falls on the same position as the definition, so the range of a is the single
    // position 2.
    phase.Used(&defineA);
    phase.RootDone(nullptr);
    CgVariableCvm defineB(BeCvmConstants::kVariableAddress, f.types.TypeId(f.types.sint), b, false);
    phase.Defined(&defineB);  // position 3
    phase.RootDone(nullptr);
    // Block 2 (position 4): nothing live.
    CgLocationSet none = f.Set({});
    phase.BeginBlock(&none);
    phase.Finish();  // position 5
    EXPECT_EQ(frameA->LowestPosition(), 2u);
    EXPECT_EQ(frameA->HighestPosition(), 2u);
    // Although b is in the entry set at position 1, its range starts at its definition at 3. The
    // block at 4, where it is no longer live, does not extend it.
    EXPECT_EQ(frameB->LowestPosition(), 3u);
    EXPECT_EQ(frameB->HighestPosition(), 3u);
    EXPECT_EQ(phase.Position(), 5);
    free_nodes_C01();
}

TEST(CgRegalPhase, CandidatesLiveAtABlockStayActiveAndTheOthersDie) {
    Function f;
    CgRegisterLocation* live = f.table.RegisterCandidate(f.types.schar, &f.variables[0], 0);
    CgRegisterLocation* dead = f.table.RegisterCandidate(f.types.schar, &f.variables[1], 0);
    live->SetRegisterClass(0);
    dead->SetRegisterClass(0);
    begin_regal_C01(4);
    live->CreateVariableNode(f.allocator);
    dead->CreateVariableNode(f.allocator);
    CgRegalPhase phase(Sam8Grammar(), f.interface, f.allocator, f.table, &f.lookup);
    CgLocationSet set = f.Set({live});
    // The live set decides for every candidate: one that is missing from it loses its active flag
    // here, even if no event ever named it.
    phase.BeginBlock(&set);
    EXPECT_TRUE(live->AllocatorNode()->flags & kRegalActive);
    EXPECT_FALSE(dead->AllocatorNode()->flags & kRegalActive);
    // A reference to a candidate hands its node to the actions and counts a use.
    CgVariableCvm reference(BeCvmConstants::kVariableAddress, 1, live, false);
    CgDerivation d{nullptr, nullptr, 0};
    // The node pointer travels as an integer in the derivation's value, which is where an action
    // looks for its operand. The use count is 1 afterwards, so entering the block counted none.
    phase.PreAction(&reference, &d);
    EXPECT_EQ(reinterpret_cast<regal_node*>(d.value), live->AllocatorNode());
    EXPECT_EQ(live->AllocatorNode()->uses, 1);
    free_nodes_C01();
}

// The location events the rewriter sends for a variable reference that ends the value: the
// pre-action, Defined when the reference is a complete definition, then Used.
TEST(CgRegalPhase, ADefinitionNothingReadsFreesTheCandidatesRegisterALastReadWaitsForItsRelease) {
    for (bool definition : {true, false}) {
        SCOPED_TRACE(definition ? "definition nothing reads" : "last read");
        Function f;
        CgRegisterLocation* candidate = f.table.RegisterCandidate(f.types.schar, &f.variables[0], 0);
        candidate->SetRegisterClass(0);
        begin_regal_C01(4);
        candidate->CreateVariableNode(f.allocator);
        regal_node* node = candidate->AllocatorNode();
        CgRegalPhase phase(Sam8Grammar(), f.interface, f.allocator, f.table, &f.lookup);
        CgLocationSet live = f.Set({candidate});
        phase.BeginBlock(&live);
        ASSERT_TRUE(node->flags & kRegalActive);
        CgVariableCvm reference(BeCvmConstants::kVariableAddress, 1, candidate, false);
        // Flag B makes the reference a complete definition and flag A says that the value ends
        // here. With both set nobody will read the register, so Used can free it at once; with A
        // alone the action that reads it has yet to release it.
        reference.SetFlagB(definition);
        reference.SetFlagA(true);
        CgDerivation d{nullptr, nullptr, 0};
        phase.PreAction(&reference, &d);
        if (definition) phase.Defined(&reference);
        phase.Used(&reference);
        if (definition) {
            EXPECT_FALSE(node->flags & kRegalActive);
        } else {
            // The read's action still holds the register: the release ends it.
            EXPECT_TRUE(node->flags & kRegalActive);
            release_C01(node);
            EXPECT_FALSE(node->flags & kRegalActive);
        }
        free_nodes_C01();
    }
}

TEST(CgRegalPhase, SpillWalkKeepsPathsOfLiveTemporariesOnly) {
    Function f;
    begin_regal_C01(8);
    regal_node* held = new_reg_C01(0, true);
    regal_node* alsoHeld = new_reg_C01(0, true);
    regal_node* released = new_reg_C01(0, true);
    // Released before the walk, so its place at the left of the left, path 4 (100), must not show
    // up among the records.
    release_C01(released);
    regal_node* variable = new_regvar_C01(0);
    // The variable is made active, so it is not left out for being dead: the walk skips it, at
    // path 2, because it is a variable and not a temporary.
    unkill_regvar_C01(variable);
    CgDerivation leftLeaf{nullptr, nullptr, reinterpret_cast<std::intptr_t>(released)};
    CgDerivation rightOfLeft{nullptr, nullptr, reinterpret_cast<std::intptr_t>(alsoHeld)};
    CgDerivation left{&leftLeaf, &rightOfLeft, reinterpret_cast<std::intptr_t>(variable)};
    CgDerivation top{&left, nullptr, reinterpret_cast<std::intptr_t>(held)};
    spill_record* records = CgRegalPhase::SpillWalk(f.allocator, &top);
    // Walk order: the top, then the right subtree before the left; the list is newest first.
    std::vector<std::pair<regal_node*, std::uint32_t>> got;
    for (spill_record* r = records; r; r = r->next) got.emplace_back(r->home, r->path);
    EXPECT_EQ(got, (std::vector<std::pair<regal_node*, std::uint32_t>>{{alsoHeld, 6}, {held, 1}}));
    // The record points at the value inside the derivation, not at a copy, so a node written
    // through it reaches the tree. The derivations must therefore outlive the records.
    EXPECT_EQ(records->list, reinterpret_cast<regal_node**>(&rightOfLeft.value));
    free_nodes_C01();
}

TEST(CgCodegenPhase, RecordsWhereVariablesLiveAcrossBlocks) {
    Function f;
    f.tuples.Insert(5, 5);
    CgRegisterLocation* inRegister = f.table.RegisterCandidate(f.types.schar, &f.variables[0], 0);
    inRegister->SetRegisterClass(0);
    CgVariableLocation* inFrame = f.table.MemoryLocation(f.types.sint, &f.variables[1], 2);
    inFrame->AsFrame()->SetFrameWords(2, 6);
    // Marked static before the location is made, since the table settles the kind of a location
    // when it creates it.
    f.types.SetStatic(&f.variables[2]);
    CgVariableLocation* global = f.table.MemoryLocation(f.types.sint, &f.variables[2], 0);
    ASSERT_TRUE(global->IsStatic());
    begin_regal_C01(2);
    inRegister->CreateVariableNode(f.allocator);
    // No allocation runs in this test, so the colour is set by hand; the register list {5}
    // expected below comes from it.
    inRegister->AllocatorNode()->colour = 5;

    CgCodegenPhase phase(Sam8Grammar(), f.interface, f.allocator, &f.lookup, {});
    CgLocationSet first = f.Set({inRegister, inFrame, global});
    phase.BeginBlock(&first);
    // BeginBlock records the homes of the live variables and StatementDone hands the recorder
    // over, so all three entries arrive in one recorder.
    phase.StatementDone();
    ASSERT_EQ(f.interface.recorders.size(), 1u);
    const VariableLocationRecorder& r1 = *f.interface.recorders[0];
    ASSERT_EQ(r1.Entries().size(), 3u);
    const auto* reg = r1.Find(&f.variables[0], 0);
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->kind, VariableLocationRecorder::kRegister);
    EXPECT_EQ(reg->registers, std::vector<int>({5}));
    const auto* frame = r1.Find(&f.variables[1], 2);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->kind, VariableLocationRecorder::kFrame);
    EXPECT_EQ(frame->word1, 6);
    EXPECT_EQ(frame->word2, 4);
    EXPECT_EQ(r1.Find(&f.variables[2], 0)->kind, VariableLocationRecorder::kStatic);

    // The next block keeps nothing live: the frame and register homes end, the static stays.
    CgLocationSet second = f.Set({});
    phase.BeginBlock(&second);
    phase.StatementDone();
    ASSERT_EQ(f.interface.recorders.size(), 2u);
    const VariableLocationRecorder& r2 = *f.interface.recorders[1];
    // A recorder holds changes only: two homes ended, and the static variable, still in the
    // emitted set, gets no new entry.
    EXPECT_EQ(r2.Entries().size(), 2u);
    EXPECT_EQ(r2.Find(&f.variables[0], 0)->kind, VariableLocationRecorder::kGone);
    EXPECT_EQ(r2.Find(&f.variables[1], 2)->kind, VariableLocationRecorder::kGone);
    EXPECT_TRUE(phase.Emitted().Contains(global));
    EXPECT_FALSE(phase.Emitted().Contains(inFrame));
    // Without anything recorded, no recorder is handed over.
    phase.StatementDone();
    EXPECT_EQ(f.interface.recorders.size(), 2u);
    free_nodes_C01();
}

TEST(CgCodegenPhase, AMissingCodeActionIsAnInternalErrorNamingTheRule) {
    CheckCapture capture;
    Function f;
    CgDerivation below{nullptr, nullptr, 0}, result{nullptr, nullptr, 0};
    // The grammar as it stands before any code action is wired.
    TaGrammar unwired = Sam8Grammar();
    unwired.codegenActions = nullptr;
    {
        // The last argument tells which rules have an empty action. Only rule 7 does here, so it
        // passes without an action table, while rule 61 has to be reported.
        CgCodegenPhase phase(unwired, f.interface, f.allocator, &f.lookup, [](std::int32_t rule) { return rule == 7; });
        try {
            phase.Action(7, &below, &result);  // nothing to emit: fine
            EXPECT_TRUE(CheckCapture::Texts().empty());
            // The report may leave by exception, so this call comes last in the block and its text
            // is checked after the phase is gone.
            phase.Action(61, &below, &result);
        } catch (const MsConsoleException&) {
        }
    }
    EXPECT_TRUE(CheckCapture::Saw("No code action for rule 61"));
}

}  // namespace
