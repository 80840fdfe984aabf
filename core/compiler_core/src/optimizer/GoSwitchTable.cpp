/*
 * Keeps a switch's cases in two orders at once: a ring of links sorted by value, closed by the
 * table itself, and a chain through nextCase_ in the order of addition. Lookups walk the ring,
 * while deletion, conversion and destruction walk the chain. Code that adds or removes a case has
 * to keep both in step, and code that changes values has to restore the ring's order.
 */
#include "core/compiler_core/src/optimizer/GoSwitchTable.h"

#include <algorithm>
#include <vector>

#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/ir/PaType.h"

GoSwitchTable::GoSwitchTable(GoCvm* switchCvm, GoLabelCvm* defaultLabel, quillc::PaType* caseType)
    : defaultRef_(switchCvm), switchCvm_(switchCvm), caseType_(caseType) {
    defaultRef_.SetTarget(defaultLabel);
}

GoSwitchTable::~GoSwitchTable() {
    for (GoCaseLabel* label = firstCase_; label != nullptr;) {
        GoCaseLabel* next = label->nextCase_;
        delete label;
        label = next;
    }
    defaultRef_.Leave();
}

GoCaseLabel* GoSwitchTable::FirstCase() const {
    return IsEmpty() ? nullptr : static_cast<GoCaseLabel*>(NextLink());
}

// Coming back to the table marks the end of the ring, so it must be tested before the cast: the
// table is no case.
GoCaseLabel* GoSwitchTable::NextCase(const GoCaseLabel* current) const {
    GoLink* next = current->NextLink();
    return next == this ? nullptr : static_cast<GoCaseLabel*>(next);
}

void GoSwitchTable::AddCase(const SsValue& value, GoLabelCvm* label) {
    SsValue v(caseType_->SsType());
    // The value takes the table's type first, so that it is compared with the stored cases in that
    // type.
    v.CastAssign(value);
    GoLink* stop = PreviousLink();
    // Searches backwards from the largest value, so cases added in ascending order find their
    // place at once. Adding 7 to 1, 5, 9 passes 9 and stops at 5. An equal value goes behind the
    // existing one; duplicates are not rejected.
    while (stop != this && !(static_cast<GoCaseLabel*>(stop)->Value() <= v))
        stop = stop->PreviousLink();
    auto* entry = new GoCaseLabel(switchCvm_, label, v);
    if (lastCase_ != nullptr)
        lastCase_->nextCase_ = entry;
    else
        firstCase_ = entry;
    lastCase_ = entry;
    entry->InsertAfter(*stop);
}

// The previous case is the neighbour in the chain, not in the ring, and null for the first one.
// Deleting the only case sets both chain ends to null, which AddCase relies on.
void GoSwitchTable::Delete(GoCaseLabel* label, GoCaseLabel* previous) {
    if (previous == nullptr)
        firstCase_ = label->nextCase_;
    else
        previous->nextCase_ = label->nextCase_;
    if (lastCase_ == label)
        lastCase_ = previous;
    label->LabelRef().Unlink();
    delete label;
}

bool GoSwitchTable::RemoveCasesToDefault() {
    bool removed = false;
    GoCaseLabel* previous = nullptr;
    for (GoCaseLabel* label = firstCase_; label != nullptr;) {
        GoCaseLabel* next = label->nextCase_;
        // A value without a case goes to the default label anyway, so such a case decides nothing.
        if (label->Label() == DefaultLabel()) {
            Delete(label, previous);
            removed = true;
        } else {
            previous = label;
        }
        label = next;
    }
    return removed;
}

void GoSwitchTable::ChangeType(quillc::PaType* type) {
    if (firstCase_ == nullptr)
        return;
    const SsAbstractType* valueType = firstCase_->Value().Type();
    const unsigned oldWidth = static_cast<unsigned>(caseType_->AsScalarType()->BitCount());
    const unsigned newWidth = static_cast<unsigned>(type->AsScalarType()->BitCount());
    const SsValue one(valueType, 1);
    // The value with the low `width` bits set; bits beyond the value type's own width drop out.
    auto maskOf = [&](unsigned width) {
        const unsigned bits = std::min<unsigned>(width, valueType->BitCount());
        if (bits <= 64) {
            // Shifting a 64-bit value by 64 is undefined, so the full mask is a case of its own.
            const std::uint64_t mask = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
            return SsValue(valueType, static_cast<SsWord>(mask), static_cast<SsWord>(mask >> 32));
        }
        SsValue mask(valueType, 0);
        for (unsigned bit = 0; bit < bits; ++bit)
            mask = mask | (one << SsValue(valueType, static_cast<std::int32_t>(bit)));
        return mask;
    };
    const SsValue oldMask = maskOf(oldWidth);
    const SsValue newMask = maskOf(newWidth);
    const bool isSigned = type->AsIntegerType() != nullptr && type->AsIntegerType()->IsSigned();
    // A zero sign mask for an unsigned type keeps the extension step below from applying.
    const SsValue sign = isSigned ? one << SsValue(valueType, static_cast<std::int32_t>(newWidth - 1))
                                  : SsValue(valueType, 0);
    GoCaseLabel* previous = nullptr;
    for (GoCaseLabel* label = firstCase_; label != nullptr;) {
        GoCaseLabel* next = label->nextCase_;
        const SsValue x = label->Value();
        // Cuts the value to the new width and extends it back; a case that changes on the way
        // cannot be expressed in the new type and is deleted. From 32 bits to signed 8 bits, 200
        // comes back as -56 and goes, while -1 comes back unchanged and stays.
        SsValue t = x & newMask;
        if ((t & sign).IsNonZero())
            t = (t | newMask.Complement()) & oldMask;
        if (t != x) {
            Delete(label, previous);
        } else {
            if ((x & newMask.Complement()).IsNonZero())
                label->SetValue(x & newMask);
            previous = label;
        }
        label = next;
    }
    caseType_ = type;
    ConvertCaseValues(type);
    // A signed table made unsigned keeps its values but not their order: negative values
    // become the largest. Lookups walk the ring in ascending order, so it is sorted again.
    SortCases();
}

// Only the ring is rebuilt, starting behind the table itself; the chain keeps its order. Equal
// values stay in chain order because the sort is stable.
void GoSwitchTable::SortCases() {
    std::vector<GoCaseLabel*> cases;
    for (GoCaseLabel* label = firstCase_; label != nullptr; label = label->nextCase_)
        cases.push_back(label);
    std::stable_sort(cases.begin(), cases.end(),
                     [](const GoCaseLabel* a, const GoCaseLabel* b) { return a->Value() < b->Value(); });
    GoLink* position = this;
    for (GoCaseLabel* label : cases) {
        label->InsertAfter(*position);
        position = label;
    }
}

// Leaves the ring's order alone, so a caller whose new type compares differently must sort
// afterwards.
void GoSwitchTable::ConvertCaseValues(quillc::PaType* type) {
    for (GoCaseLabel* label = firstCase_; label != nullptr; label = label->nextCase_) {
        SsValue v(type->SsType());
        v.CastAssign(label->Value());
        label->SetValue(v);
    }
}
