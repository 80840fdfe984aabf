/*
 * Checks the lookup of statements by address and by source position, and what a statement can tell
 * about itself. Each test installs a model by handing a function to the fixture, which loads a
 * dummy file whose reader runs that function. The function adds programs, each a code range with
 * rows of steps at offsets from its base, and the reader then finishes and registers them. Queries
 * therefore come after the install and read the current model. Programs belong to that model, so
 * pointers to them are good only until the debug info is freed.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSourceLocation.h"
#include "debugger/kernel/model/DuStatement.h"
#include "debugger/kernel/model/test/FakeModel.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/kernel/model/test/TestSequence.h"

using namespace dbginfo;

namespace {

// Kept outside the fixture because the reader factory is a plain function without captures. It
// must be set before each load, since calling an empty std::function throws.
std::function<void(FakeModel&)> filler;

std::unique_ptr<DuDebugInfo> FillingReader(std::uint8_t) {
    return std::make_unique<FakeModel>([](FakeModel& model, std::uint8_t, DuReader&) -> std::int16_t {
        filler(model);
        // Finish runs only after the filler has added its programs, and registration with the
        // source information follows it; adding a program later would miss both steps.
        model.StatInfo().Finish();
        model.StatInfo().RegisterWithSource(model.SrcInfo());
        return 0;
    });
}

// Function symbols are only compared by identity here.
const PaSymbol* Symbol(int n) { return reinterpret_cast<const PaSymbol*>(static_cast<std::uintptr_t>(0x1000 + n * 16)); }

struct DuStatements : ::testing::Test {
    void SetUp() override {
        target.AddZone({1, "CODE", 0, 0xFFFF, 8, true});
        target.memoryTypeZone[1] = 1;
        previousFactory = DuSetReaderFactory(&FillingReader);
        previousHandler = GeSetInternalErrorHandler([](const char*) {});
        InitDebugInfo();
    }
    void TearDown() override {
        // Ends the session, and with it the installed model, before the earlier factory and
        // handler come back.
        FreeDebugInfo();
        DuSetReaderFactory(previousFactory);
        GeSetInternalErrorHandler(previousHandler);
    }
    void Install(std::function<void(FakeModel&)> fill) {
        filler = std::move(fill);
        // The reader looks at neither this byte nor anything after it; the stream only must not be
        // empty.
        std::istringstream file("F");
        ASSERT_EQ(LoadDebugInfo("app.out", file, 0), 0);
    }
    static std::unique_ptr<OgStatementInfo> Program(std::uint32_t size, const PaSymbol* function = nullptr,
                                                    std::int32_t overlay = 0) {
        return std::make_unique<OgStatementInfo>(size, 1, function, false, true, overlay);
    }
    // Drops the returned status, so an address without code shows up simply as an empty list.
    std::vector<const DuStatInfo::Program*> At(std::uint64_t address) {
        std::vector<const DuStatInfo::Program*> programs;
        DuCurrentModel().StatementsAtLocation(DcLocation(1, address), programs);
        return programs;
    }

    FakeTarget target;
    // Stands for a source file of 50 lines. The tests take their ranges from it as start line and
    // column, end line and column.
    TestSequence lines{"src\\main.c", 50};
    DuReaderFactory previousFactory = nullptr;
    GeInternalErrorHandler previousHandler = nullptr;
};

TEST_F(DuStatements, IntervalIndexSplitsOverlappingPrograms) {
    Install([&](FakeModel& model) {
        model.StatInfo().AddProgram(DcLocation(1, 0x100), Program(0x20));  // A [100, 120)
        model.StatInfo().AddProgram(DcLocation(1, 0x110), Program(0x04));  // B [110, 114) inside A
        model.StatInfo().AddProgram(DcLocation(1, 0x100), Program(0x20));  // C same range as A
        model.StatInfo().AddProgram(DcLocation(1, 0x130), Program(0x10));  // D after a gap
    });
    // Programs are kept in the order they were added, not by address: B at 0x110 comes before C at
    // 0x100. The indexes below rely on this.
    const auto& all = DuCurrentModel().StatInfo().Programs();
    const DuStatInfo::Program* a = all[0].get();
    const DuStatInfo::Program* b = all[1].get();
    const DuStatInfo::Program* c = all[2].get();
    const DuStatInfo::Program* d = all[3].get();
    using List = std::vector<const DuStatInfo::Program*>;
    EXPECT_EQ(At(0x100), (List{a, c}));
    // B ends at 0x114 and so comes before A and C, which both end at 0x120 and keep the order in
    // which they were added.
    EXPECT_EQ(At(0x112), (List{b, a, c}));  // by increasing end
    EXPECT_EQ(At(0x114), (List{a, c}));     // B's end is outside B
    EXPECT_EQ(At(0x120), List{});            // the gap
    EXPECT_EQ(At(0x13F), (List{d}));
    // D covers 0x130 to 0x13F; as with the other programs, its end address no longer belongs to
    // it.
    EXPECT_EQ(At(0x140), List{});
    EXPECT_EQ(At(0xFF), List{});
}

TEST_F(DuStatements, StatementsAtALocationAndTheirHandles) {
    Install([&](FakeModel& model) {
        auto program = Program(0x10, Symbol(1));
        // Rows are numbered in the order they are added. Here row 0 is the function's start, row 1
        // a statement, row 2 a call on the same line and row 3 the return, at offsets 0, 2, 4 and
        // 8.
        program->AddStep(0, OgStatementStep(OgStatementStep::kFuncBegin, lines.Range(3, 0, 3, 0)));
        program->AddStep(2, OgStatementStep(OgStatementStep::kStatement, lines.Range(4, 0, 4, 0)));
        program->AddStep(4, OgStatementStep(OgStatementStep::kDirectCall, lines.Range(4, 0, 4, 0), Symbol(2)));
        // The return has no source range, so it cannot stand for a position in the source.
        program->AddStep(8, OgStatementStep(OgStatementStep::kReturn, DiSourceRange()));
        program->AddExit(3);
        // The default successor of the last row: the end of the code, where no statement is.
        program->AddSuccessor(3, 4);
        model.StatInfo().AddProgram(DcLocation(1, 0x200), std::move(program));
        auto callee = Program(4, Symbol(2));
        callee->AddStep(0, OgStatementStep(OgStatementStep::kFuncBegin, lines.Range(10, 0, 10, 0)));
        model.StatInfo().AddProgram(DcLocation(1, 0x300), std::move(callee));
        // Target needs this entry to get from the call's symbol to an address.
        model.symbolLocations[Symbol(2)] = DcLocation(1, 0x300);
    });
    std::vector<DuStatementLocationPtr> found;
    // 0x209 is offset 9, which lies in row 3, the return at offset 8. Neither it nor the call
    // before it is a statement of its own, so the result is row 1 at 0x202.
    ASSERT_EQ(StatementsAt(DcLocation(1, 0x209), found), 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->entry, 1u);  // back over the return and the call
    EXPECT_EQ(found[0]->location.address, 0x202u);
    // No program covers 0x400, which gives -1 rather than an empty success.
    EXPECT_EQ(StatementsAt(DcLocation(1, 0x400), found), -1);

    // Built by hand because the lookup by address would step back from the call to its statement;
    // row 2 has offset 4, hence 0x204.
    const DuStatementPtr call = MakeStatement({found[0]->program, found[0]->base, 2, DcLocation(1, 0x204)});
    EXPECT_EQ(call->Kind(), OgStatementStep::kDirectCall);
    // The call belongs to the statement on row 1, so its statement location below is 0x202 and not
    // its own 0x204.
    EXPECT_EQ(call->RepresentativeIndex(), 1u);
    EXPECT_EQ(call->FunctionSymbol(), Symbol(1));
    EXPECT_EQ(call->CallTarget(), Symbol(2));
    EXPECT_TRUE(call->IsBlockKind());
    EXPECT_EQ(call->StatementLocation()->location.address, 0x202u);

    DcLocation where;
    // Follows the call's symbol to its location, 0x300, and returns the statement that starts
    // there, in the callee's program.
    const DuStatementPtr target = call->Target(where);
    ASSERT_TRUE(target);
    EXPECT_EQ(where.address, 0x300u);
    EXPECT_EQ(target->FunctionSymbol(), Symbol(2));

    // Next moves one row on within the program, from the call to the return, and yields an empty
    // holder after the last row.
    const DuStatementPtr ret = call->Next();
    ASSERT_TRUE(ret);
    EXPECT_TRUE(ret->IsExit());
    EXPECT_FALSE(ret->Next());  // the last entry
    std::vector<DuStatementPtr> successors;
    EXPECT_TRUE(ret->SuccessorsIfAny(successors));  // an exit marks the program as changed
    EXPECT_TRUE(successors.empty());                // nothing past the end

    // Holders copy deeply; a null holder copies to a null holder.
    DuStatementPtr copy = call;
    // The holders compare equal by what they point to, although each owns a statement of its own.
    EXPECT_EQ(copy, call);
    EXPECT_NE(copy.Get(), call.Get());
    // Self-assignment has to leave the holder intact; releasing the old statement before copying
    // would copy from freed memory.
    copy = copy;
    EXPECT_EQ(copy, call);
    const DuStatementPtr none;
    DuStatementPtr noneCopy = none;
    EXPECT_FALSE(noneCopy);
}

TEST_F(DuStatements, StepInfoDropsRangesWithoutStart) {
    Install([&](FakeModel& model) {
        auto program = Program(4);
        program->AddStep(0, OgStatementStep(OgStatementStep::kStatement, DiSourceRange(), {lines.Range(5, 0, 5, 0)}, nullptr));
        program->AddStep(2, OgStatementStep(OgStatementStep::kStatement, lines.Range(6, 0, 6, 0),
                                            {DiSourceRange(), lines.Range(7, 0, 7, 0)}, nullptr));
        model.StatInfo().AddProgram(DcLocation(1, 0x10), std::move(program));
    });
    const auto* program = DuCurrentModel().StatInfo().Programs()[0].get();
    std::vector<DiSourceRange> ranges;
    MakeStatement({program, program->base, 0, program->base})->StepInfo(ranges);
    EXPECT_TRUE(ranges.empty());
    MakeStatement({program, program->base, 1, program->base})->StepInfo(ranges);
    EXPECT_EQ(ranges, (std::vector<DiSourceRange>{lines.Range(6, 0, 6, 0), lines.Range(7, 0, 7, 0)}));
}

TEST_F(DuStatements, StatementsStartingWhereOneProgramEndsAndTheNextBegins) {
    Install([&](FakeModel& model) {
        auto first = Program(0x10);
        first->AddStep(0, OgStatementStep(OgStatementStep::kStatement, lines.Range(1, 0, 1, 0)));
        model.StatInfo().AddProgram(DcLocation(1, 0x100), std::move(first));
        auto second = Program(0x10);
        second->AddStep(0, OgStatementStep(OgStatementStep::kStatement, lines.Range(2, 0, 2, 0)));
        second->AddStep(4, OgStatementStep(OgStatementStep::kStatement, lines.Range(3, 0, 3, 0)));
        model.StatInfo().AddProgram(DcLocation(1, 0x110), std::move(second));
    });
    std::vector<DuStatementPtr> found;
    ASSERT_EQ(StatementsStartingAt(DcLocation(1, 0x110), found), 0);
    // 0x110 is the end of the first program and the base of the second. Ends are exclusive, so
    // only the second program's row 0 starts there.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->EntryIndex(), 0u);
    EXPECT_EQ(found[0]->Location().address, 0x110u);
    ASSERT_EQ(StatementsStartingAt(DcLocation(1, 0x114), found), 0);
    EXPECT_EQ(found.back()->EntryIndex(), 1u);
    // 0x112 is inside the second program but between its rows at 0x110 and 0x114, and this lookup
    // does not step back to an earlier row.
    EXPECT_EQ(StatementsStartingAt(DcLocation(1, 0x112), found), -1);
}

TEST_F(DuStatements, OverlayGateTargetsTheProgramWithTheGatesOverlay) {
    Install([&](FakeModel& model) {
        auto gate = Program(4);
        gate->AddStep(0, OgStatementStep(OgStatementStep::kStatement, lines.Range(1, 0, 1, 0)));
        // A gate names an address and an overlay, here 0x500 in overlay 7.
        gate->AddStep(2, OgStatementStep(TvLabel(TvLabel::kAbs, 1, 0x500), 7));
        model.StatInfo().AddProgram(DcLocation(1, 0x10), std::move(gate));
        // Overlay 7's code ends at 0x500; overlay 3 starts there.
        auto overlay7 = Program(0x100, nullptr, 7);
        overlay7->AddStep(0, OgStatementStep(OgStatementStep::kStatement, lines.Range(20, 0, 20, 0)));
        // Offset 0xFF is the last byte of the program, so this row is still in force at its end.
        overlay7->AddStep(0xFF, OgStatementStep(OgStatementStep::kStatement, lines.Range(21, 0, 21, 0)));
        model.StatInfo().AddProgram(DcLocation(1, 0x400), std::move(overlay7));
        auto overlay3 = Program(0x100, nullptr, 3);
        overlay3->AddStep(0, OgStatementStep(OgStatementStep::kStatement, lines.Range(30, 0, 30, 0)));
        model.StatInfo().AddProgram(DcLocation(1, 0x500), std::move(overlay3));
    });
    const auto* program = DuCurrentModel().StatInfo().Programs()[0].get();
    DcLocation untouched(9, 9);
    const DuStatementPtr target = MakeStatement({program, program->base, 1, DcLocation(1, 0x12)})->Target(untouched);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->Program()->info->Overlay(), 7);
    // The gate's 0x500 is offset 0x100 from overlay 7's base at 0x400. The last row at or before
    // that offset is row 1, at 0xFF. Going by address alone would have led to overlay 3.
    EXPECT_EQ(target->EntryIndex(), 1u);  // the step in force at the gate's offset
    EXPECT_EQ(untouched.zone, 9u);        // only direct calls write the location
}

TEST_F(DuStatements, SourcePositionsFindStatements) {
    const std::uint32_t other = lines.Append("lib\\MAIN.C", 1, 10);  // same short name, another file
    Install([&](FakeModel& model) {
        auto program = Program(0x20, Symbol(1));
        program->AddStep(0, OgStatementStep(OgStatementStep::kFuncBegin, lines.Range(2, 0, 2, 0)));
        program->AddStep(2, OgStatementStep(OgStatementStep::kStatement, lines.Range(3, 5, 3, 9)));
        program->AddStep(4, OgStatementStep(OgStatementStep::kStatement, lines.Range(6, 1, 8, 3)));
        program->AddStep(6, OgStatementStep(OgStatementStep::kStatement, lines.Range(7, 2, 7, 4)));  // inside 6-8
        program->AddStep(8, OgStatementStep(OgStatementStep::kStatement, lines.Range(9, 7, 9, 2)));  // end before start
        program->AddStep(10, OgStatementStep(OgStatementStep::kStatement, lines.Range(other + 4, 1, other + 4, 3)));
        program->AddStep(12, OgStatementStep(OgStatementStep::kReturn, lines.Range(12, 0, 12, 0)));
        model.StatInfo().AddProgram(DcLocation(1, 0x100), std::move(program));
    });
    std::string found;
    // The match ignores case, but the name that comes back is spelled as in the model.
    EXPECT_TRUE(DuCurrentModel().FindSourceFile("SRC\\MAIN.c", found));
    EXPECT_EQ(found, "src\\main.c");
    EXPECT_TRUE(DuCurrentModel().FindSourceFile("main.c", found));  // the first file of that short name
    EXPECT_EQ(found, "src\\main.c");
    // With a folder in the name the folder has to match too, which picks the second file despite
    // the equal short names.
    EXPECT_TRUE(DuCurrentModel().FindSourceFile("lib\\main.c", found));
    EXPECT_EQ(found, "lib\\MAIN.C");
    EXPECT_FALSE(DuCurrentModel().FindSourceFile("other.c", found));

    // Reduces statements to their row numbers, which follow the AddStep calls above and start with
    // 0 for the function's start.
    auto entries = [](const std::vector<DuStatementPtr>& statements) {
        std::vector<std::uint32_t> result;
        for (const auto& s : statements) result.push_back(s->EntryIndex());
        return result;
    };
    std::vector<DuStatementPtr> statements;
    using Entries = std::vector<std::uint32_t>;
    // Column 6 lies within 3:5 to 3:9, the range of row 1.
    ASSERT_EQ(StatementsAtSource(DuSourceLocation("src\\main.c", 3, 6), statements), 0);
    EXPECT_EQ(entries(statements), Entries{1});
    // Line 7 column 3 lies in both 6:1-8:3 and 7:2-7:4: the narrower range wins.
    ASSERT_EQ(StatementsAtSource(DuSourceLocation("src\\main.c", 7, 3), statements), 0);
    EXPECT_EQ(entries(statements), Entries{3});
    // Line 5 has no code: the statement on the following line (the one before ended on line 3).
    ASSERT_EQ(StatementsAtSource(DuSourceLocation("src\\main.c", 5, 0), statements), 0);
    EXPECT_EQ(entries(statements), Entries{2});
    // Line 9 holds only a range that ends before it starts, which is not indexed; the nearest
    // statement after it is the return on line 12, which a position never names.
    EXPECT_EQ(StatementsAtSource(DuSourceLocation("src\\main.c", 9, 7), statements), -1);
    ASSERT_EQ(StatementsAtSource(DuSourceLocation("lib\\MAIN.C", 5, 2), statements), 0);
    EXPECT_EQ(entries(statements), Entries{5});
    // A file the model does not know gives -1, the same status as a position without a statement.
    EXPECT_EQ(StatementsAtSource(DuSourceLocation("nowhere.c", 1, 0), statements), -1);
}

TEST(DuSourceLocation, EqualityAndRanges) {
    TestSequence lines("a.c", 20);
    EXPECT_EQ(DuSourceLocation().FileName(), "<noname>");
    EXPECT_EQ(DuSourceLocation("a.c", 3, 4), DuSourceLocation("a.c", 3, 4));
    // Comparing two locations is case-sensitive, unlike FindSourceFile.
    EXPECT_NE(DuSourceLocation("a.c", 3, 4), DuSourceLocation("A.c", 3, 4));
    const DiSourceRange range = lines.Range(3, 5, 6, 2);
    // Both ends of the range are included: 3:5 and 6:2 are inside, 3:4 and 6:3 are not.
    EXPECT_TRUE(DuSourceLocation::IsInRange(range, DuSourceLocation("a.c", 3, 5)));
    EXPECT_TRUE(DuSourceLocation::IsInRange(range, DuSourceLocation("a.c", 6, 2)));
    EXPECT_TRUE(DuSourceLocation::IsInRange(range, DuSourceLocation("a.c", 4, 0)));
    EXPECT_FALSE(DuSourceLocation::IsInRange(range, DuSourceLocation("a.c", 3, 4)));
    EXPECT_FALSE(DuSourceLocation::IsInRange(range, DuSourceLocation("a.c", 6, 3)));
    // The line fits, but the file differs, so the position is outside.
    EXPECT_FALSE(DuSourceLocation::IsInRange(range, DuSourceLocation("b.c", 4, 0)));
}

}  // namespace
