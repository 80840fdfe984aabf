#include "core/compiler_core/src/backend/forest/CgLocationSet.h"

#include <bit>

#include "core/compiler_core/src/backend/forest/CgLocation.h"

int CgLocationSet::NumberOf(const BeLocation* location) {
    auto* cg = dynamic_cast<const CgLocation*>(location);
    if (!cg) return -1;
    auto* variable = const_cast<CgLocation*>(cg)->AsVariableLocation();
    if (!variable) return -1;
    return variable->Representative()->TableIndex();
}

bool CgLocationSet::ContainsNumber(int number) const {
    if (number < 0 || number >= BitCount()) return false;
    return (bits_[number / 32] >> (number % 32)) & 1u;
}

void CgLocationSet::InsertNumber(int number) {
    if (number < 0) return;
    if (number >= BitCount()) bits_.resize(number / 32 + 1, 0);
    std::uint32_t& word = bits_[number / 32];
    const std::uint32_t bit = 1u << (number % 32);
    if (word & bit) return;
    word |= bit;
    if (count_ >= 0) {
        if (count_ == 0) single_ = number;
        ++count_;
    }
}

void CgLocationSet::RemoveNumber(int number) {
    if (!ContainsNumber(number)) return;
    bits_[number / 32] &= ~(1u << (number % 32));
    if (count_ >= 0) {
        --count_;
        single_ = -1;
    }
}

bool CgLocationSet::Contains(const BeLocation* location) const { return ContainsNumber(NumberOf(location)); }
void CgLocationSet::Insert(const BeLocation* location) { InsertNumber(NumberOf(location)); }
void CgLocationSet::Remove(const BeLocation* location) { RemoveNumber(NumberOf(location)); }

void CgLocationSet::UnionWith(const BeLocationSet& other) {
    // Only our own kind of set can be merged bit by bit; no other kind exists in the compiler.
    auto* set = dynamic_cast<const CgLocationSet*>(&other);
    if (!set) return;
    if (set->bits_.size() > bits_.size()) bits_.resize(set->bits_.size(), 0);
    for (std::size_t i = 0; i < set->bits_.size(); ++i) bits_[i] |= set->bits_[i];
    count_ = -1;
}

void CgLocationSet::AssignBits(const std::vector<std::uint32_t>& bits) {
    bits_ = bits;
    count_ = -1;
}

bool CgLocationSet::IsSingle() const {
    if (count_ < 0) {
        count_ = 0;
        single_ = -1;
        for (std::size_t i = 0; i < bits_.size(); ++i) {
            if (!bits_[i]) continue;
            count_ += std::popcount(bits_[i]);
            single_ = static_cast<int>(i) * 32 + 31 - std::countl_zero(bits_[i]);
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
    if (count_ == 1 && single_ >= 0) return Iterator(this, single_, true);
    Iterator it(this, 0, false);
    if (!it.AtEnd() && !ContainsNumber(0)) ++it;
    return it;
}

bool CgLocationSet::Iterator::AtEnd() const { return !set_ || number_ >= set_->BitCount(); }

CgLocationSet::Iterator& CgLocationSet::Iterator::operator++() {
    if (single_) {
        *this = Iterator();
        return *this;
    }
    do {
        ++number_;
    } while (number_ < set_->BitCount() && !set_->ContainsNumber(number_));
    return *this;
}

CgLocation* CgLocationSet::Iterator::operator*() const {
    return set_ && set_->lookup_ ? set_->lookup_->LocationAt(number_) : nullptr;
}

bool CgLocationSet::Iterator::operator==(const Iterator& other) const {
    const bool end = AtEnd();
    const bool otherEnd = other.AtEnd();
    if (end || otherEnd) return end && otherEnd;
    return set_ == other.set_ && number_ == other.number_;
}
