#pragma once
#include <cstdint>
#include <map>
#include <set>

class GoBasicBlock;
class GoExprCvm;
class GoFunctionOptimizer;
class GoJumpCvm;
class GoRootCvm;
class GoVar;

namespace quillc {
class PaType;
}

// Simplifies the conditional branches that the translation of &&, || and ! leaves behind:
// block-ending tests are brought into one form (not equal, against 0), consecutive single-bit
// tests of one word become one masked test, chains of tests whose conditions are boolean
// values become one test of their bitwise and or or, and a test that only chooses between
// storing 1 and 0 into a variable becomes one store of the test's value.
class GoBranchCombiner {
public:
    // One round over the function; true when the driver should rebuild and call again.
    static bool Run(GoFunctionOptimizer& function);

private:
    struct FlagRecord {
        GoVar* variable = nullptr;
        std::int32_t value = -1;
        GoExprCvm* store = nullptr;
    };
    struct TestRecord {
        GoBasicBlock* block = nullptr;
        GoJumpCvm* test = nullptr;
        GoBasicBlock* thenBlock = nullptr;
        GoBasicBlock* elseBlock = nullptr;
        bool pure = false;
        bool singleBit = false;
        bool nonConstant = false;
    };

    explicit GoBranchCombiner(GoFunctionOptimizer& function);
    bool RunOnce();

    void ClassifyBlocks();
    bool RecordFlagBlock(GoBasicBlock* block);
    void RecordTest(GoBasicBlock* block);
    void DropNonConstantTests();
    void MergeAdjacentBitTests();
    bool MergeBitTests(TestRecord& r, TestRecord& o, bool negateFirst, bool negateSecond);
    bool CombineTests();
    GoBasicBlock* CombineChain(TestRecord& r, TestRecord& s, int operation, bool negateSecond);
    bool FlagDiamond(const TestRecord& r, const FlagRecord*& then, const FlagRecord*& otherwise);
    void MaterializeFlags();
    void StoreTestValue(const FlagRecord& flag, GoExprCvm* value);

    GoExprCvm* TestAsBoolean(GoJumpCvm* test, bool negate);
    GoExprCvm* ToBoolean(GoExprCvm* e, bool arithmetic);
    GoExprCvm* AsBool(GoExprCvm* e);
    bool IsBooleanValued(GoExprCvm* e);
    bool IsZeroOne(GoExprCvm* e);

    TestRecord* Test(GoBasicBlock* block);
    const FlagRecord* Flag(GoBasicBlock* block);
    void Changed();

    GoFunctionOptimizer& function_;
    quillc::PaType* boolType_;
    bool skipSyncs_;
    bool changed_ = false;
    // Keyed by block index and variable index: walks go in block order, never in address order.
    std::set<std::uint32_t> readVariables_;
    std::set<std::uint32_t> materialized_;
    std::map<std::int32_t, FlagRecord> flags_;
    std::map<std::int32_t, TestRecord> tests_;
};
