#pragma once
#include <array>
#include <cstdint>

#include "assembler/AsmTypes.h"
#include "assembler/Sam8Table.h"

namespace quilla {

// Chooses the form of an instruction: the first form in its mnemonic's table that the
// instruction set allows and whose operand kinds the statement's operands have. The answer
// depends on the mnemonic, the set and the operands' kinds only, and programs repeat their
// instruction shapes, so the last answer for each shape is kept in a small table.
class Sam8FormMatcher {
public:
    class Host {
    public:
        [[noreturn]] virtual void ReportInternalError(const char* function, const char* diagnostic, long p0, long p1) = 0;

    protected:
        ~Host() = default;
    };

    explicit Sam8FormMatcher(Host& host) : host_(host) {}

    // The form for the statement's operands, or null when none fits. `fullSet`: the processor
    // has the full instruction set (processor options 0 to 2).
    const Form* Find(const Mnemonic* m, const Stmt& s, bool fullSet);

private:
    static constexpr int kReducedSet = SET_BOTH & ~SET_FULL;  // the set bit of forms every processor has
    const Form* Match(const Mnemonic* m, const Stmt& s, int set) const;

    struct Choice {
        const Mnemonic* mnemonic = nullptr;
        int set = 0;
        int nops = 0;
        std::array<int, 3> kinds = {};
        const Form* form = nullptr;
    };
    Host& host_;
    std::array<Choice, 64> choices_{};
};

}  // namespace quilla
