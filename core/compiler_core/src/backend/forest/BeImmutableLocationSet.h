#pragma once
#include <cstdint>
#include <vector>

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"

// A shared, immutable set of location numbers that call nodes carry: a chain of arrays, the
// newest first. Extending a set makes a new link in front of it; no link ever changes, so
// copies of a set share all their links.
class BeImmutableLocationSet {
public:
    class Impl : public GeRcObjectShare {
    public:
        Impl(GeRcPtr<Impl> next, std::vector<std::uint32_t> numbers) : next_(std::move(next)), numbers_(std::move(numbers)) {}
        const GeRcPtr<Impl>& Next() const { return next_; }
        const std::vector<std::uint32_t>& Numbers() const { return numbers_; }

    private:
        GeRcPtr<Impl> next_;
        std::vector<std::uint32_t> numbers_;
    };

    class Iterator {
    public:
        Iterator() = default;
        explicit Iterator(const Impl* link) : link_(link) { SkipEmpty(); }
        std::uint32_t operator*() const { return link_->Numbers()[index_]; }
        Iterator& operator++() {
            ++index_;
            SkipEmpty();
            return *this;
        }
        // Equal at the end, or at the same position of the same link.
        bool operator==(const Iterator& other) const { return link_ == other.link_ && index_ == other.index_; }

    private:
        void SkipEmpty() {
            while (link_ && index_ >= link_->Numbers().size()) {
                link_ = link_->Next().Get();
                index_ = 0;
            }
        }
        const Impl* link_ = nullptr;
        std::size_t index_ = 0;
    };

    BeImmutableLocationSet() = default;

    // This set extended by the numbers; an empty array gives back this same set.
    BeImmutableLocationSet Extended(const std::vector<std::uint32_t>& numbers) const {
        if (numbers.empty()) return *this;
        BeImmutableLocationSet out;
        out.head_ = GeRcPtr<Impl>(new Impl(head_, numbers));
        return out;
    }

    Iterator begin() const { return Iterator(head_.Get()); }
    Iterator end() const { return Iterator(); }
    bool SameAs(const BeImmutableLocationSet& other) const { return head_ == other.head_; }

private:
    GeRcPtr<Impl> head_;
};
