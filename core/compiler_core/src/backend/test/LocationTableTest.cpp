/*
 * Tests for the table that gives variables, parameters and temporaries a place in a register, in
 * the frame or in static memory. Small subclasses supply the code generator's answers about
 * registers. A register candidate is created and its uses are attached as tree nodes;
 * AssignRegisterParameters then drops it, moves it to memory or gives it a register class, and
 * SpillUnallocated later moves those that got no register. Such changes are announced to a
 * notifier, which here either logs them or updates the live sets of basic blocks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/compiler_core/src/backend/forest/CgBasicBlocksNotifier.h"
#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgLocationTable.h"
#include "core/compiler_core/src/backend/forest/CgSpillNotifier.h"
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgFunctionArgument.h"
#include "core/compiler_core/src/backend/test/FakeTypeServices.h"

namespace {

using betest::FakeTypeServices;

// Register terminals 267 (one byte) and 268 (two bytes) for their normal and 269 for every last
// use; four-byte values and everything under an addition stay in memory.
class RegisterTerminals : public CgInterface {
public:
    // Keeps a reference to types, which therefore must outlive this object.
    explicit RegisterTerminals(const FakeTypeServices& types, const TaGrammar* grammar)
        : CgInterface(grammar, nullptr, nullptr), types_(types) {}
    std::int32_t Terminal(const CgCvm&) override { return 1; }
    std::intptr_t SpillRegister(int, int, int, int) override { return 0; }
    void UnSpillRegister(int, std::intptr_t, int, int, int, std::intptr_t*) override {}
    void TakeOverRecorder(VariableLocationRecorder*) override {}
    // The size test comes first, so a four-byte value gets 0, meaning no terminal, even for its
    // last use.
    std::int32_t RegisterTerminal(std::int32_t typeId, const void*, bool lastUse, std::intptr_t) override {
        const std::int64_t size = types_.Size(types_.TypeOfId(typeId));
        if (size > 2) return 0;
        return lastUse ? 269 : (size == 1 ? 267 : 268);
    }
    // Looks at the direct parent alone, so the parents must have been linked before. A root is
    // allowed, and so is a node two levels below an addition.
    bool AllowsRegisterUse(const CgCvm& node) override {
        return node.Parent() == nullptr || node.Parent()->Kind() != 13;
    }

private:
    const FakeTypeServices& types_;
};

class RecordingNotifier : public CgSpillNotifier {
public:
    void Replaced(CgVariableLocation* old, CgVariableLocation* replacement) override {
        // A null replacement means that the old location went away without a successor.
        log.push_back(std::string(old->AsRegister() ? "register" : "memory") + (replacement ? "->memory" : "->none"));
    }
    std::vector<std::string> log;
};

// Terminal 267 + i goes with classes[i], so terminal 267 leads to class 4. tables points into this
// same object: a copied Grammar would still point at the array of the one it was copied from.
struct Grammar {
    std::int16_t classes[3] = {4, 5, 6};
    TaGrammar tables{};
    Grammar() {
        tables.firstRegvarTerminal = 267;
        tables.lastRegvarTerminal = 269;
        tables.regvarClasses = classes;
    }
};

TEST(CgLocationTable, VariablePartsShareALocationUnlessSplit) {
    FakeTypeServices t;
    int v = 0, w = 0;
    t.SetStatic(&w);
    for (bool split : {false, true}) {
        // A new table for each setting, so the list of static locations starts empty in both
        // rounds.
        CgLocationTable table(t, 0, split, false);
        // With split set, 0 and 4 as last argument lead to two locations; without it, both calls
        // return the same one.
        CgVariableLocation* first = table.MemoryLocation(t.slong, &v, 0);
        CgVariableLocation* second = table.MemoryLocation(t.slong, &v, 4);
        EXPECT_EQ(first == second, !split);
        EXPECT_EQ(table.MemoryLocation(t.slong, &v, 0), first) << "a part is found again";
        EXPECT_TRUE(first->IsInFrame());
        CgVariableLocation* global = table.MemoryLocation(t.sint, &w, 0);
        EXPECT_TRUE(global->IsStatic());
        EXPECT_EQ(table.StaticLocations().size(), 1u);
        // Values without variable get a location each.
        EXPECT_NE(table.MemoryLocation(t.sint, nullptr, 0), table.MemoryLocation(t.sint, nullptr, 0));
        EXPECT_EQ(table.LocationAt(0), table.ArgumentArea());
        EXPECT_EQ(table.LocationAt(first->TableIndex()), first);
    }
}

TEST(CgLocationTable, ParametersArriveInRegistersOrInTheFrame) {
    FakeTypeServices t;
    int a = 0, b = 0;
    CgLocationTable table(t, 2, true, false);
    CgFunctionArgument inRegister(t.sint), inMemory(t.slong);
    inRegister.SetRegister(16);
    inMemory.SetMemory(nullptr, 0);
    // The argument's own setting decides: register 16 puts the first parameter there, while the
    // memory argument gives the second one a frame location. The 3 passed last is what
    // FrameInfoAt(1) returns.
    CgVariableLocation* first = table.ParameterLocation(t.sint, &a, 0, inRegister, 0);
    CgVariableLocation* second = table.ParameterLocation(t.slong, &b, 1, inMemory, 3);
    ASSERT_NE(first->AsRegister(), nullptr);
    EXPECT_EQ(first->AsRegister()->RegisterOrClass(), 16) << "the incoming register";
    EXPECT_TRUE(first->IsParameter());
    EXPECT_TRUE(second->IsInFrame());
    EXPECT_EQ(table.MemoryLocation(t.slong, &b, 0), second) << "the body finds the parameter's frame home";
    EXPECT_EQ(table.FrameInfoAt(1), 3);
    EXPECT_EQ(table.ParameterLocationAt(1), second);
    // The table was made for two parameters, so index 2 lies past the end and yields null.
    EXPECT_EQ(table.ParameterLocationAt(2), nullptr);
    EXPECT_EQ(table.RegisterNodeCount(), 1);
}

TEST(CgLocationTable, PreparationDropsUnusedCandidatesAndMovesThoseThatCannotStay) {
    FakeTypeServices t;
    Grammar grammar;
    RegisterTerminals cg(t, &grammar.tables);
    RecordingNotifier notifier;
    int kept = 0, unused = 0, wide = 0, added = 0;
    CgLocationTable table(t, 0, true, false);
    CgRegisterLocation* stays = table.RegisterCandidate(t.schar, &kept, 0);
    table.RegisterCandidate(t.sint, &unused, 0);
    CgRegisterLocation* tooWide = table.RegisterCandidate(t.slong, &wide, 0);
    CgRegisterLocation* underAdd = table.RegisterCandidate(t.sint, &added, 0);
    tooWide->SetFlagA(true);
    const std::int32_t byte = t.TypeId(t.schar), word = t.TypeId(t.sint);
    // Three uses: stays sits directly under the root, the other two under a node of kind 13, where
    // AllowsRegisterUse refuses them. The tree is declared after the table, so it is destroyed
    // first, while the table still exists.
    std::unique_ptr<CgCvm> uses(new CgCvm(46, byte, new CgVariableCvm(42, byte, stays, false),
                                          new CgCvm(13, word, new CgVariableCvm(42, word, underAdd, false),
                                                    new CgVariableCvm(42, word, tooWide, false))));
    // AllowsRegisterUse reads Parent(), so this has to come before AssignRegisterParameters.
    uses->LinkParents(nullptr);
    // All four candidates count, even the one without a use; the tree has just three variable
    // nodes.
    EXPECT_EQ(table.RegisterNodeCount(), 4);

    table.AssignRegisterParameters(cg, notifier);
    ASSERT_EQ(table.Candidates(), std::vector<CgRegisterLocation*>{stays});
    EXPECT_EQ(stays->RegisterOrClass(), 4) << "the class of terminal 267";
    EXPECT_EQ(stays->Nodes().front()->Terminal(), 267);
    // One entry for each candidate that goes: unused has no node and leaves without a successor,
    // the two under the addition get memory homes. stays keeps its place and causes no entry.
    EXPECT_EQ(notifier.log, (std::vector<std::string>{"register->none", "register->memory", "register->memory"}));
    CgVariableLocation* home = table.MemoryLocation(t.slong, &wide, 0);
    EXPECT_EQ(tooWide->MergedInto(), home);
    EXPECT_TRUE(home->FlagA()) << "the memory home takes over flag A";
    // The use in the tree has been redirected too, so this node no longer points to the merged
    // candidate.
    EXPECT_EQ(uses->Op2()->Op2()->ReferencedLocation(), home);
    EXPECT_EQ(table.RegisterNodeCount(), 1);
}

TEST(CgLocationTable, AfterColouringOnlyCandidatesWithoutRegisterMove) {
    FakeTypeServices t;
    Grammar grammar;
    RegisterTerminals cg(t, &grammar.tables);
    RecordingNotifier notifier;
    int v[4] = {};
    // The last argument is true here, which keeps candidates without uses. In the test before it
    // was false, and the unused candidate was dropped.
    CgLocationTable table(t, 0, true, true);
    std::vector<CgRegisterLocation*> candidates;
    for (int& variable : v) candidates.push_back(table.RegisterCandidate(t.schar, &variable, 0));
    table.AssignRegisterParameters(cg, notifier);
    ASSERT_EQ(table.Candidates().size(), 4u) << "kept variables stay candidates without nodes";

    // One answer for each candidate, in table order; -1 means that it got no register. Candidates
    // 1 and 3 therefore move to memory, 0 and 2 stay, and the result is true because something
    // moved.
    const std::vector<int> queue = {3, -1, 5, -1};
    std::size_t next = 0;
    EXPECT_TRUE(table.SpillUnallocated([&] { return queue[next++]; }, cg, notifier));
    // The callback must be asked exactly once per candidate; a fifth call would read past the end
    // of the vector.
    EXPECT_EQ(next, queue.size());
    EXPECT_EQ(table.Candidates(), (std::vector<CgRegisterLocation*>{candidates[0], candidates[2]}));
    next = 0;
    const std::vector<int> allColoured = {3, 5};
    // The two candidates left both have a register, so nothing moves and the result is false. A
    // caller can use this to see that no further round of colouring is needed.
    EXPECT_FALSE(table.SpillUnallocated([&] { return allColoured[next++]; }, cg, notifier));
}

TEST(CgLocationTable, FoldDestinationsAndDroppedTemporaries) {
    FakeTypeServices t;
    int a = 0;
    CgLocationTable table(t, 1, true, false);
    CgFunctionArgument argument(t.sint);
    argument.SetRegister(17);
    CgVariableLocation* incoming = table.ParameterLocation(t.sint, &a, 0, argument, 0);
    CgVariableLocation* home = table.MemoryLocation(t.sint, &a, 2);
    // The fold is found under the index of the parameter: 0 gives the home, while 1 has no fold
    // and gives null.
    table.RecordFold(incoming, home);
    EXPECT_EQ(table.FoldDestination(0), home);
    EXPECT_EQ(table.FoldDestination(1), nullptr);
    EXPECT_EQ(table.FindFoldDestination(home), home);

    CgVariableLocation* temporary = table.MemoryLocation(t.sint, nullptr, 0);
    const std::size_t frames = table.FrameLocations().size();
    // temporary is still read after this call, so a dropped location leaves the table's lists but
    // must stay allocated. Its old index then yields null, and the other indices need not shift.
    EXPECT_TRUE(table.Drop(temporary));
    EXPECT_EQ(table.LocationAt(temporary->TableIndex()), nullptr);
    EXPECT_EQ(table.FrameLocations().size(), frames - 1);
    EXPECT_FALSE(table.Drop(temporary)) << "a location is dropped once";
}

TEST(CgBasicBlocksNotifier, TheReplacementIsLiveWhereTheOldLocationWas) {
    FakeTypeServices t;
    int v = 0;
    CgLocationTable table(t, 0, true, false);
    CgRegisterLocation* candidate = table.RegisterCandidate(t.sint, &v, 0);
    CgVariableLocation* home = table.MemoryLocation(t.sint, &v, 0);
    CgVariableLocation* other = table.MemoryLocation(t.sint, nullptr, 0);
    CgCvmForest forest(&table);
    forest.AddRoot(new CgCvm(46, 1));
    forest.EndBlock();
    forest.AddRoot(new CgCvm(46, 1));
    // Live sets hold table indices, so a replacement has to take out the old index and put in the
    // new one.
    forest.Blocks()[0]->live.InsertNumber(candidate->TableIndex());
    forest.Blocks()[1]->live.InsertNumber(other->TableIndex());
    CgBasicBlocksNotifier notifier(forest.Blocks());
    notifier.Replaced(candidate, home);
    EXPECT_FALSE(forest.Blocks()[0]->live.ContainsNumber(candidate->TableIndex()));
    EXPECT_TRUE(forest.Blocks()[0]->live.ContainsNumber(home->TableIndex()));
    EXPECT_FALSE(forest.Blocks()[1]->live.ContainsNumber(home->TableIndex())) << "blocks without it stay as they were";
    // Without a replacement the index is just removed. It was the only one in this block, so the
    // set becomes empty.
    notifier.Replaced(other, nullptr);
    EXPECT_TRUE(forest.Blocks()[1]->live.IsEmpty());
}

}  // namespace
