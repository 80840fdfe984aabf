/*
 * Keeps an append-only table of pairs and one of counted objects, and hands out references made of
 * a signed index and a counted pointer to the table. A reference therefore keeps its table alive,
 * and its accessors check the index against the current sizes before using it. Find searches a
 * separate sorted list of indices, so the pairs themselves stay where their references expect
 * them.
 */
#include "debugger/kernel/model/DiVariableContext.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <ostream>

namespace {

std::atomic<std::int32_t> liveContexts{0};

}  // namespace

const DiVariableObject* DiVariableRef::Object() const {
    // A default reference has index 0 but no context, so the context must be tested before the
    // index.
    if (!context || index < 0 || index >= context->PairCount()) return nullptr;
    return context->pairs_[static_cast<std::size_t>(index)].object;
}

std::int32_t DiVariableRef::Number() const {
    if (!context || index < 0 || index >= context->PairCount()) return 0;
    return context->pairs_[static_cast<std::size_t>(index)].number;
}

GeRcObjectShare* DiVariableRef::CountedObject() const {
    if (!context || index >= 0 || -index > context->ObjectCount()) return nullptr;
    // Index -1 is slot 0 and -3 is slot 2; the shift by one is needed because 0 already names a
    // pair.
    return context->objects_[static_cast<std::size_t>(-index - 1)].Get();
}

std::ostream& operator<<(std::ostream& stream, const DiVariableRef& reference) {
    if (const DiVariableObject* object = reference.Object()) {
        if (object->PrintsItself()) object->Print(stream);
        else object->WriteName(stream);
        if (object->SecondFlag()) stream << " P";
    } else {
        // Index -1 prints as ?4294967295. A pair stored with a null object also ends up here.
        stream << '?' << static_cast<std::uint32_t>(reference.index);
    }
    if (const std::int32_t number = reference.Number()) stream << " i" << static_cast<std::uint32_t>(number);
    return stream;
}

GeRcPtr<DiVariableContext> DiVariableContext::Create() { return GeRcPtr<DiVariableContext>(new DiVariableContext); }

DiVariableContext::DiVariableContext() { ++liveContexts; }

DiVariableContext::~DiVariableContext() { --liveContexts; }

std::int32_t DiVariableContext::LiveCount() { return liveContexts; }

DiVariableRef DiVariableContext::Extend(const DiVariableObject* object, std::int32_t number) {
    pairs_.push_back({object, number});
    return {PairCount() - 1, GeRcPtr<DiVariableContext>(this)};
}

DiVariableRef DiVariableContext::AddObject(const GeRcPtr<GeRcObjectShare>& object) {
    objects_.push_back(object);
    // The count is taken after the push, so the first object gets -1 and the second -2.
    return {-ObjectCount(), GeRcPtr<DiVariableContext>(this)};
}

DiVariableRef DiVariableContext::Find(const DiVariableObject* object, std::int32_t number) {
    auto pairLess = [this](std::int32_t a, std::int32_t b) {
        const Pair& x = pairs_[static_cast<std::size_t>(a)];
        const Pair& y = pairs_[static_cast<std::size_t>(b)];
        // std::less gives a total order even for pointers to unrelated objects, which the built-in
        // < does not promise.
        if (x.object != y.object) return std::less<const DiVariableObject*>()(x.object, y.object);
        return x.number < y.number;
    };
    // Pairs are only ever appended, so equal sizes mean that the order is current. The first Find
    // after an Extend sorts all indices again.
    if (lookupOrder_.size() != pairs_.size()) {
        lookupOrder_.resize(pairs_.size());
        for (std::size_t i = 0; i < pairs_.size(); ++i) lookupOrder_[i] = static_cast<std::int32_t>(i);
        // Extend accepts duplicates; the stable sort keeps equal pairs in index order, so Find
        // returns the lowest index.
        std::stable_sort(lookupOrder_.begin(), lookupOrder_.end(), pairLess);
    }
    const auto found = std::lower_bound(lookupOrder_.begin(), lookupOrder_.end(), Pair{object, number},
                                        [this](std::int32_t index, const Pair& key) {
                                            // This comparison must order pairs exactly as pairLess
                                            // does, or the binary search misses entries.
                                            const Pair& x = pairs_[static_cast<std::size_t>(index)];
                                            if (x.object != key.object)
                                                return std::less<const DiVariableObject*>()(x.object, key.object);
                                            return x.number < key.number;
                                        });
    if (found == lookupOrder_.end()) return {};
    const Pair& pair = pairs_[static_cast<std::size_t>(*found)];
    // The search yields the first pair not below the key, which may be a different one.
    if (pair.object != object || pair.number != number) return {};
    return {*found, GeRcPtr<DiVariableContext>(this)};
}

std::vector<DiVariableRef> DiVariableContext::References() {
    std::vector<DiVariableRef> result;
    for (std::int32_t index = -ObjectCount(); index < PairCount(); ++index)
        result.push_back({index, GeRcPtr<DiVariableContext>(this)});
    return result;
}
