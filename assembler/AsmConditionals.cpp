/*
 * Follows the nesting of IF blocks by keeping the innermost block's state in state_ and the
 * enclosing ones in outer_, while blocks_ also holds macro definitions and repeats, so that a
 * mismatched end can be told by kind. If, Else and EndIf act on lines taken as statements; Skip
 * looks at the lines of a branch not taken. When Skip answers true, the same line must still be
 * run as a statement, since Skip has left the state and the stacks as they were.
 */
#include "assembler/AsmConditionals.h"

#include <cctype>

namespace quilla {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The word of a line's operation field, upper-cased, or empty when the field holds no plain
// word ("IF(1)" and "ENDIF:" are not the conditional words).
std::string_view OperationWord(std::string_view line, char (&buffer)[8]) {
    size_t p = 0;
    // Text that starts in the first column is a label and is passed over, so an IF written there
    // is not seen as a conditional word.
    if (p < line.size() && !IsBlank(line[p]))
        while (p < line.size() && !IsSpace(line[p])) ++p;
    while (p < line.size() && IsBlank(line[p])) ++p;
    size_t q = p;
    while (q < line.size() && (std::isalnum(static_cast<unsigned char>(line[q])) || line[q] == '_')) ++q;
    if (q < line.size() && !IsSpace(line[q]) && line[q] != ';') return {};
    // No conditional word is longer than the buffer.
    if (q - p > sizeof buffer) return {};
    for (size_t i = p; i < q; ++i) buffer[i - p] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
    return {buffer, q - p};
}

}  // namespace

void AsmConditionals::StartModule() {
    state_ = kOutside;
    outer_.clear();
    skippedIfs_ = 0;
    reread_ = false;
    blocks_.clear();
}

void AsmConditionals::Open(State state, int line) {
    outer_.push_back(state_);
    state_ = state;
    OpenBlock(kIfBlock, line);
}

void AsmConditionals::If(bool holds, int line) { Open(holds ? kTaken : kSeekBranch, line); }

int AsmConditionals::Else() {
    switch (state_) {
    case kTaken: state_ = kSkipToEnd; return 0;
    case kSeekBranch: state_ = kElseTaken; return 0;
    default: return kNoIf;
    }
}

int AsmConditionals::EndIf() {
    if (state_ == kOutside) return kEndIfWithoutIf;
    state_ = outer_.back();
    outer_.pop_back();
    if (!blocks_.empty() && blocks_.back().kind == kIfBlock) {
        blocks_.pop_back();
        return 0;
    }
    // Reached when the innermost block is no IF. It is dropped all the same and its kind picks the
    // error: an open repeat gives 79.
    return CloseBlock(kIfBlock);
}

void AsmConditionals::AbandonTo(int depth) {
    while (Depth() > depth) {
        state_ = outer_.back();
        outer_.pop_back();
        if (!blocks_.empty() && blocks_.back().kind == kIfBlock) blocks_.pop_back();
    }
}

int AsmConditionals::CloseBlock(int kind) {
    static const int kMissingStart[] = {0, 37, 68, kEndIfWithoutIf};
    static const int kOpenBlock[] = {0, 78, 79, 80};
    const int top = Innermost().kind;
    if (!blocks_.empty()) blocks_.pop_back();
    if (top == kind) return 0;
    return top == kNoBlock ? kMissingStart[kind] : kOpenBlock[top];
}

bool AsmConditionals::Skip(std::string_view line, int lineNo) {
    char buffer[8];
    const std::string_view word = OperationWord(line, buffer);
    if (word == "IF") {
        // The condition of a skipped IF is not evaluated. Opening it as kSkipToEnd keeps its own
        // ELSE from starting a taken branch.
        Open(kSkipToEnd, lineNo);
        ++skippedIfs_;
        return false;
    }
    const bool nested = skippedIfs_ > 0;
    if (word == "ENDIF") {
        if (nested) {
            --skippedIfs_;
            state_ = outer_.back();
            outer_.pop_back();
            if (!blocks_.empty()) blocks_.pop_back();
            return false;
        }
    } else if (!((word == "ELSE" || word == "ELSEIF") && state_ == kSeekBranch && !nested)) {
        return false;
    }
    reread_ = true;
    return true;
}

}  // namespace quilla
