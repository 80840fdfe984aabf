#pragma once
#include <cstdint>

class GoBasicBlock;
class GoLoop;
class GoLoopScanInfo;
class GoPhiCvm;
class GoRootCvm;

// What the loop scan learns of one loop-header phi: the one definition that reaches the loop
// from outside (none once two differ) and the constant amount every round adds to the
// variable. A phi whose value on a back edge is no such step is invalid, and so is every form
// built on it. The sequence numbers order the records by creation, never by address.
class GoInductionStep {
public:
    GoInductionStep(GoPhiCvm* phi, GoRootCvm* definition, GoBasicBlock* block);

    // The loop optimizer starts every function's records from 1.
    static void ResetNumbering();

    GoPhiCvm* Phi() const { return phi_; }
    // The header block that holds the phi, and its loop: the loop of every form built on it.
    GoBasicBlock* Block() const { return block_; }
    GoLoop* Loop() const;
    GoRootCvm* Definition() const { return definition_; }
    // The step per round, in the phi variable's type (the signed amount that adding it wraps to).
    std::int64_t Step() const { return step_; }
    bool IsValid() const { return valid_; }
    bool StepSeen() const { return stepSeen_; }
    int SequenceNumber() const { return sequence_; }

    void Invalidate() { valid_ = false; }
    void NoteDefinition(GoRootCvm* definition);
    // A back edge's value, as an induction form: valid only while it is the phi itself plus one
    // constant, the same on every back edge.
    void Update(const GoLoopScanInfo& form);

private:
    GoPhiCvm* phi_;
    GoRootCvm* definition_;
    GoBasicBlock* block_;
    std::int64_t step_ = 0;
    bool valid_ = true;
    bool stepSeen_ = false;
    int sequence_;
};
