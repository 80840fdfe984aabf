/*
 * Keeps a set of variable locations as bits over their table indexes, storing words only from
 * firstWord_ onwards. Location arguments are turned into numbers by NumberOf, and iteration turns
 * numbers back into locations through the lookup. Beside the bits, count_ and single_ cache the
 * size and the sole member; a negative count_ means unknown, which bulk changes leave behind and
 * IsSingle repairs.
 */
#include "core/compiler_core/src/backend/forest/CgLocationSet.h"

#include <algorithm>
#include <bit>

#include "core/compiler_core/src/backend/forest/CgLocation.h"

int CgLocationSet::NumberOf(const BeLocation* location) {
    const CgLocation* cg = location ? location->AsCgLocation() : nullptr;
    if (!cg) return -1;
    auto* variable = const_cast<CgLocation*>(cg)->AsVariableLocation();
    if (!variable) return -1;
    // A merged register candidate counts as the location it was merged into. Without a table index
    // this is -1, which insertion ignores and lookup never finds.
    return variable->Representative()->TableIndex();
}

bool CgLocationSet::ContainsNumber(int number) const {
    if (number < 0 || number < firstWord_ * 32 || number >= EndNumber()) return false;
    // With firstWord_ 2, number 70 is bit 6 of bits_[0].
    return (bits_[number / 32 - firstWord_] >> (number % 32)) & 1u;
}

void CgLocationSet::InsertNumber(int number) {
    if (number < 0) return;
    const int word = number / 32;
    if (bits_.empty()) {
        firstWord_ = word;
        bits_.assign(1, 0);
    } else if (word < firstWord_) {
        // New words go in front so that stored bits keep their numbers: adding 5 to a set that
        // starts at word 2 inserts two words.
        bits_.insert(bits_.begin(), static_cast<std::size_t>(firstWord_ - word), 0);
        firstWord_ = word;
    } else if (number >= EndNumber()) {
        bits_.resize(static_cast<std::size_t>(word - firstWord_ + 1), 0);
    }
    std::uint32_t& bits = bits_[word - firstWord_];
    const std::uint32_t bit = 1u << (number % 32);
    // A duplicate must leave before the count is raised.
    if (bits & bit) return;
    bits |= bit;
    if (count_ >= 0) {
        if (count_ == 0) single_ = number;
        ++count_;
    }
}

void CgLocationSet::RemoveNumber(int number) {
    if (!ContainsNumber(number)) return;
    bits_[number / 32 - firstWord_] &= ~(1u << (number % 32));
    if (count_ >= 0) {
        --count_;
        // After dropping from two members to one, the survivor is not known, so Begin has to scan
        // for it.
        single_ = -1;
    }
}

bool CgLocationSet::Contains(const BeLocation* location) const { return ContainsNumber(NumberOf(location)); }
void CgLocationSet::Insert(const BeLocation* location) { InsertNumber(NumberOf(location)); }
void CgLocationSet::Remove(const BeLocation* location) { RemoveNumber(NumberOf(location)); }

void CgLocationSet::UnionWith(const BeLocationSet& other) {
    // Only our own kind of set can be merged bit by bit; no other kind exists in the compiler.
    auto* set = dynamic_cast<const CgLocationSet*>(&other);
    if (!set || set->bits_.empty()) return;
    if (bits_.empty()) {
        bits_ = set->bits_;
        firstWord_ = set->firstWord_;
    } else {
        const int first = std::min(firstWord_, set->firstWord_);
        // Taken before firstWord_ and bits_ change, since EndNumber() depends on them. It covers
        // both sets, so the resize below cannot cut off words.
        const int end = std::max(EndNumber(), set->EndNumber()) / 32;
        if (first < firstWord_) bits_.insert(bits_.begin(), static_cast<std::size_t>(firstWord_ - first), 0);
        firstWord_ = first;
        bits_.resize(static_cast<std::size_t>(end - first), 0);
        const std::size_t shift = static_cast<std::size_t>(set->firstWord_ - first);
        for (std::size_t i = 0; i < set->bits_.size(); ++i) bits_[shift + i] |= set->bits_[i];
    }
    // Members may overlap, so the sizes cannot simply be added.
    count_ = -1;
}

void CgLocationSet::AssignBits(const std::vector<std::uint32_t>& bits) {
    bits_ = bits;
    // The given words must start at number 0, as location table bits do.
    firstWord_ = 0;
    count_ = -1;
}

bool CgLocationSet::IsSingle() const {
    if (count_ < 0) {
        count_ = 0;
        single_ = -1;
        for (std::size_t i = 0; i < bits_.size(); ++i) {
            if (!bits_[i]) continue;
            count_ += std::popcount(bits_[i]);
            // Highest bit of the word, meaningful only when the count ends at one: word 0x40 with
            // firstWord_ 2 gives 64 + 31 - 25 = 70.
            single_ = (firstWord_ + static_cast<int>(i)) * 32 + 31 - std::countl_zero(bits_[i]);
        }
    }
    return count_ == 1;
}

bool CgLocationSet::IsEmpty() const {
    if (count_ >= 0) return count_ == 0;
    for (std::uint32_t word : bits_)
        if (word) return false;
    return true;
}

CgLocationSet::Iterator CgLocationSet::Begin() const {
    // A known sole member is reached without scanning; otherwise the walk starts at the first
    // stored word and steps to the first set bit.
    if (count_ == 1 && single_ >= 0) return Iterator(this, single_, true);
    Iterator it(this, firstWord_ * 32, false);
    if (!it.AtEnd() && !ContainsNumber(it.number_)) ++it;
    return it;
}

bool CgLocationSet::Iterator::AtEnd() const { return !set_ || number_ >= set_->EndNumber(); }

CgLocationSet::Iterator& CgLocationSet::Iterator::operator++() {
    if (single_) {
        *this = Iterator();
        return *this;
    }
    do {
        ++number_;
    } while (number_ < set_->EndNumber() && !set_->ContainsNumber(number_));
    return *this;
}

CgLocation* CgLocationSet::Iterator::operator*() const {
    return set_ && set_->lookup_ ? set_->lookup_->LocationAt(number_) : nullptr;
}

bool CgLocationSet::Iterator::operator==(const Iterator& other) const {
    const bool end = AtEnd();
    const bool otherEnd = other.AtEnd();
    // Any two finished iterators are equal, even from different sets, so a default iterator can
    // serve as the end.
    if (end || otherEnd) return end && otherEnd;
    return set_ == other.set_ && number_ == other.number_;
}
