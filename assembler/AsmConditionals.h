#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

// The assembler's own conditional blocks (IF, ELSE, ELSEIF, ENDIF), and the stack of open
// blocks — macro definitions, repeats and IF blocks — that a mismatched end is reported against.
// While a branch is skipped its lines are no statements: only the conditional words in their
// operation fields count, and the line that ends the skipped region is read again as a
// statement. Each method answers the number of the error to report, or 0, and leaves the
// reporting to its caller.

namespace quilla {

class AsmConditionals {
public:
    // Where the reading stands in the innermost IF block.
    enum State : int {
        kOutside = 0,     // in no IF block
        kTaken = 2,       // in the branch whose condition held
        kElseTaken = 3,   // in the ELSE branch after no condition held
        kSeekBranch = 4,  // skipping, looking for an ELSE or ELSEIF that may hold
        kSkipToEnd = 5,   // skipping to the ENDIF: a branch was taken, or an enclosing block is skipped
    };
    enum BlockKind : int { kNoBlock = 0, kMacroBlock = 1, kRepeatBlock = 2, kIfBlock = 3 };
    struct Block {
        int kind = kNoBlock;
        int line = 0;  // of the line that opened it
    };

    // A module starts with no block open.
    void StartModule();

    State Current() const { return state_; }
    int Depth() const { return static_cast<int>(outer_.size()); }  // IF blocks open
    // Whether the current line is skipped (not when it ends a skipped region and is read again).
    bool SkipsLine() const { return (state_ == kSeekBranch || state_ == kSkipToEnd) && !reread_; }
    // The line read again has been taken as a statement.
    void LineTaken() { reread_ = false; }

    // IF with its condition's value, on line `line`.
    void If(bool holds, int line);
    int Else();
    // ELSEIF: the condition is evaluated only when the block still looks for its branch.
    template <typename Condition>
    int ElseIf(Condition&& holds) {
        switch (state_) {
        case kSeekBranch: state_ = holds() ? kTaken : kSeekBranch; return 0;
        case kTaken: state_ = kSkipToEnd; return 0;
        default: return kNoIf;
        }
    }
    int EndIf();
    // Closes the IF blocks above `depth` (leaving a macro expansion early).
    void AbandonTo(int depth);

    // A skipped line (its text with the newline): true when it ends the skipped region and is
    // to be read again as a statement.
    bool Skip(std::string_view line, int lineNo);

    // Macro definitions and repeats.
    void OpenBlock(int kind, int line) { blocks_.push_back({kind, line}); }
    int CloseBlock(int kind);
    // The innermost open block; kind kNoBlock when none is.
    Block Innermost() const { return blocks_.empty() ? Block{} : blocks_.back(); }

private:
    static constexpr int kNoIf = 58, kEndIfWithoutIf = 59;
    void Open(State state, int line);
    void Close();

    State state_ = kOutside;
    std::vector<State> outer_;  // the states of the enclosing IF blocks
    size_t skippedIfs_ = 0;     // IF blocks opened inside the skipped region
    bool reread_ = false;       // the current line ends a skipped region
    std::vector<Block> blocks_;
};

}  // namespace quilla
