#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "assembler/AsmExprSolver.h"
#include "assembler/AsmPool.h"
#include "assembler/AsmTypes.h"

namespace quilla {

// The statements of the module being read and the segment parts that hold them. Part 0 holds
// the declarations of external and public symbols, part 1 is the absolute segment (ASEG), and
// each RSEG, STACK or COMMON opens a part of its own. A statement is kept twice: in creation
// order, as the list file shows it, and in its part, as the layout places it. The layout gives
// every statement its location and every label on it its value, pass after pass, as far as the
// sizes known so far allow; the statement records come from a pool that a new module reuses.
class AsmSegments {
public:
    class Host {
    public:
        // A problem of a statement, at a column of its line (1 label, 2 operation, 3 operand).
        virtual void SegmentError(Stmt* s, int number, int column, const std::string& name) = 0;
        // A label placed beyond the addresses the processor has: the run ends.
        [[noreturn]] virtual void LocationOverflow(Stmt* s, uint32_t limit) = 0;
        // The module has more statements than any real program: the run ends as when memory runs out.
        [[noreturn]] virtual void TooManyStatements() = 0;
        [[noreturn]] virtual void ReportInternalError(const char* function, const char* diagnostic, long p0, long p1) = 0;

    protected:
        ~Host() = default;
    };

    static constexpr int kExterns = 0, kAbsolute = 1;  // the parts every module has
    static constexpr size_t kMaxStatements = 500000;
    static constexpr uint32_t kLastAddress = 0xFFFF;
    // The layout's passes: 0 the first guess, 1 and 2 with the sizes found since, 3 the final one
    // (which also reports what only the final layout tells).
    static constexpr int kFinalPass = 3;

    AsmSegments(Host& host, AsmExprSolver& solver) : host_(host), solver_(solver) {}
    AsmSegments(const AsmSegments&) = delete;
    AsmSegments& operator=(const AsmSegments&) = delete;

    // A module starts with the two fixed parts, in the absolute one, and no statement.
    void StartModule();
    // Line mode: a compiler's module is read a line at a time, each line a module of its own,
    // while the module has many parts (one for each function and more) of which a line uses
    // one or two. The parts then stay from line to line: a new module makes new again only the
    // parts the last one used, and the layout places only the parts used, so that a line costs
    // what it holds and not what the whole module holds.
    void KeepParts() {
        keepParts_ = true;
        parts_.clear();
        used_.clear();
    }
    // Where a relocatable part's first statement goes.
    void SetStart(int index, uint32_t location);

    // ---- Statements ----
    // A new statement in the current part; its place in the source is the caller's to fill in.
    Stmt* NewStatement();
    const std::vector<Stmt*>& Statements() const { return stmts_; }  // in creation order
    AsmPool<Stmt>& Pool() { return pool_; }
    // The label names the statement's location. Reported when it is defined already (a SET
    // symbol may be again) or external.
    void DefineLabel(Label* l, Stmt* s);

    // ---- Parts ----
    int Create(const std::string& name, int type, int reloc, int alignExp);  // the new part's index
    // Makes a part current. The statement being read, when it is the last of its part, moves
    // with it (the directive that switches is placed in the part it opens).
    void Select(int index, Stmt* reading);
    // Returns to a part without moving any statement (after reading outside every part).
    void SetCurrent(int index) { current_ = index; }
    int Current() const { return current_; }
    const std::vector<Segment>& Parts() const { return parts_; }
    Segment& Part(int index) { return parts_[static_cast<size_t>(index)]; }
    const Segment& Part(int index) const { return parts_[static_cast<size_t>(index)]; }
    int Find(const std::string& key) const;  // the first relocatable part of a name, or -1
    void CountOpening() { ++openings_; }     // a segment directive opened a part
    int Openings() const { return openings_; }

    // ---- What data, storage and alignment directives place ----
    void StartData(Stmt* s);
    void AddData(Stmt* s, DataItem item);
    // Storage of `count` units of `unit` bytes; the count may be known only later. Answers the
    // number of the error to report (a relocatable count), or 0.
    int Storage(Stmt* s, Expr* count, int unit);
    void Align(Stmt* s, int exponent);

    // ---- Layout ----
    // One pass: places every statement of every part and gives their labels their values.
    // Answers whether a repeat count was still unknown (a further pass may place more).
    bool Layout(int pass);
    void SetLabelValue(Label* l, uint32_t loc, bool fixed, int seg);

private:
    // Where a part's statements go while they are placed: the location, whether it is known
    // for certain, and whether a repeat count was still unknown.
    struct Place {
        uint32_t loc = 0;
        bool fixed = true;
        bool unsolvedFill = false;
    };
    // Runs for every statement of every pass: inlined into the loop.
    [[gnu::always_inline]] inline uint32_t PlaceStatement(Stmt* s, int pass, Place& at);
    uint32_t PlaceOrigin(Stmt* s, int pass, Place& at);
    void SizeRepeatedData(Stmt* s, Place& at);
    void CheckAbsoluteOverlap(Stmt* s, uint32_t start);
    void PlacePart(size_t index, int pass, Place& at);
    void Use(int index) {
        if (keepParts_) used_.push_back(index);
    }

    Host& host_;
    AsmExprSolver& solver_;
    AsmPool<Stmt> pool_;
    std::vector<Stmt*> stmts_;
    std::vector<Segment> parts_;
    int current_ = kAbsolute;
    int openings_ = 0;
    std::vector<std::pair<uint32_t, uint32_t>> absoluteRanges_;  // code and data placed in ASEG, by the final pass
    bool keepParts_ = false;
    std::vector<int> used_;  // in line mode, the parts given a statement or a start since the module began
};

}  // namespace quilla
