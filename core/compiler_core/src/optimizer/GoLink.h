#pragma once

class GoCvm;
class GoLabelCvm;

// A link of a circular doubly linked ring. A label holds one as the head of the ring of the
// references (jumps, switch defaults and cases) that lead to it, so that a label knows its
// predecessors and can be retargeted or deleted with all its references at once.
class GoLink {
public:
    GoLink() = default;
    GoLink(const GoLink&) = delete;
    GoLink& operator=(const GoLink&) = delete;
    virtual ~GoLink() { Leave(); }

    GoLink* NextLink() const { return next_; }
    GoLink* PreviousLink() const { return prev_; }
    bool IsEmpty() const { return next_ == this; }
    // One link besides the head, without counting a long ring.
    bool HasOne() const { return next_ != this && next_->next_ == this; }
    // Takes `link` out of its ring and inserts it before `head`, at the ring's end.
    static void Append(GoLink& head, GoLink& link);
    // Inserts this link just after `position`.
    void InsertAfter(GoLink& position);
    void Leave();
    // Every reference on this (label's) ring now targets `label`, spliced into its ring; with
    // no label the references stay in place, detached. The head then leaves.
    void MoveReferences(GoLabelCvm* label);
    void ReleaseReferences();
    int Count() const;

private:
    GoLink* next_ = this;
    GoLink* prev_ = this;
};

// One reference to a label, held by a jump or a switch.
class GoUseDef : public GoLink {
public:
    explicit GoUseDef(GoCvm* owner) : owner_(owner) {}
    GoCvm* Owner() const { return owner_; }
    GoLabelCvm* Target() const { return target_; }
    void SetTarget(GoLabelCvm* label);
    void SetTargetOnly(GoLabelCvm* label) { target_ = label; }
    void Unlink();

private:
    GoCvm* owner_;
    GoLabelCvm* target_ = nullptr;
};
