#pragma once
#include <cstdint>
#include <set>
#include <vector>

class GoBasicBlock;
class GoExprCvm;
class GoFunctionOptimizer;
class GoRootCvm;
class GoTargetControl;
class GoVar;

// Just before lowering, folds a statement that adds a constant to a pointer or a counter into
// the reads of it around it, where the target can step the variable as it uses it: reads
// before the step become post-increments (a = p[0]; b = p[1]; p += 2 reads *p++ twice), the
// read after it an add-assignment whose value is the new one, and a copy of the old value read
// after the step a post-increment of the variable itself.
class GoAutoIncrement {
public:
    static bool Run(GoFunctionOptimizer& function, const GoTargetControl& target);

    // A byte range of one of the function's variables.
    struct Range {
        GoVar* variable = nullptr;
        std::int64_t offset = 0;
        std::int64_t size = 0;
        bool operator==(const Range& other) const {
            return variable == other.variable && offset == other.offset && size == other.size;
        }
        bool Overlaps(const Range& other) const {
            return variable == other.variable && offset < other.offset + other.size && other.offset < offset + size;
        }
    };
    // What one statement reads and writes of the function's variables. A barrier (a call, an
    // assembler statement, an update in place) may change anything; an access through a
    // pointer reads or writes memory that only variables whose address is known can be.
    struct Effect {
        std::vector<Range> reads;
        std::vector<Range> writes;
        std::vector<std::pair<GoExprCvm*, Range>> loads;
        bool barrier = false;
        bool unknownRead = false;
        bool unknownWrite = false;
    };

private:
    struct Use {
        GoExprCvm* load;
        GoRootCvm* statement;
    };
    enum class Kind { kNextUse, kEarlierUses, kCopiedValue };
    struct Record {
        GoRootCvm* increment = nullptr;
        GoRootCvm* copy = nullptr;
        std::int32_t step = 0;
        Kind kind = Kind::kNextUse;
        std::vector<Use> uses;
    };

    GoAutoIncrement(GoFunctionOptimizer& function, const GoTargetControl& target)
        : function_(function), target_(target) {}
    void ProcessBlock(GoBasicBlock* block);
    void Examine(GoBasicBlock* block, GoRootCvm* statement);
    bool EarlierUses(GoRootCvm* increment, const Range& x, std::int32_t step);
    void NextUse(GoRootCvm* increment, const Range& x, std::int32_t step);
    void CopiedValue(GoBasicBlock* block, GoRootCvm* increment, const Range& x, const Range& y);
    void Apply(const Record& record);
    bool Asks(GoExprCvm* use, int operation, std::int64_t amount, std::int64_t displacement) const;
    const Effect& EffectOf(GoRootCvm* root);

    GoFunctionOptimizer& function_;
    const GoTargetControl& target_;
    std::vector<std::pair<GoRootCvm*, Effect>> effects_;
    std::vector<Record> records_;
    std::set<GoExprCvm*> claimed_;
    bool changed_ = false;
};
