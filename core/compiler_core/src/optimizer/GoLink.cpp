/*
 * Keeps the rings that tie a label to the jumps and switches leading to it. A link on its own
 * points to itself in both directions, so the ring operations need no null checks and Leave may be
 * repeated. MoveReferences retargets or detaches a whole ring by splicing its ends, while the
 * targets stored in the references are rewritten one by one.
 */
#include "core/compiler_core/src/optimizer/GoLink.h"

#include "core/compiler_core/src/optimizer/GoCvm.h"

void GoLink::Leave() {
    next_->prev_ = prev_;
    prev_->next_ = next_;
    next_ = prev_ = this;
}

void GoLink::InsertAfter(GoLink& position) {
    Leave();
    next_ = position.next_;
    prev_ = &position;
    position.next_->prev_ = this;
    position.next_ = this;
}

void GoLink::Append(GoLink& head, GoLink& link) { link.InsertAfter(*head.prev_); }

int GoLink::Count() const {
    int count = 0;
    for (const GoLink* link = next_; link != this; link = link->next_)
        ++count;
    return count;
}

void GoLink::MoveReferences(GoLabelCvm* label) {
    for (GoLink* link = next_; link != this; link = link->next_)
        static_cast<GoUseDef*>(link)->SetTargetOnly(label);
    // When `label` owns this very ring, the splice is skipped, as the references are already in
    // place.
    if (label != nullptr && &label->References() != this && !IsEmpty()) {
        GoLink& head = label->References();
        GoLink* first = next_;
        GoLink* last = prev_;
        // Close this ring on its head alone, then splice the run before the other head.
        next_ = prev_ = this;
        GoLink* tail = head.prev_;
        tail->next_ = first;
        first->prev_ = tail;
        last->next_ = &head;
        head.prev_ = last;
        return;
    }
    if (label == nullptr) {
        // The references keep their ring among themselves, all detached.
        GoLink* first = next_;
        GoLink* last = prev_;
        // Joins the ends past the head: head, A, B becomes a ring of A and B, so a later Leave of
        // either does not touch the head.
        if (first != this) {
            first->prev_ = last;
            last->next_ = first;
        }
        next_ = prev_ = this;
        return;
    }
}

void GoLink::ReleaseReferences() {
    MoveReferences(nullptr);
    Leave();
}

void GoUseDef::SetTarget(GoLabelCvm* label) {
    target_ = label;
    if (label != nullptr)
        GoLink::Append(label->References(), *this);
    else
        Leave();
}

void GoUseDef::Unlink() {
    target_ = nullptr;
    Leave();
}
