/*
 * Maps (module, local id) pairs to ids from one range and takes an id back at its last release.
 * forward_ leads from the id to the pair and its share count, reverse_ from the pair to the id,
 * and the two change together; free_ holds the remaining ids as joined intervals. Acquire and
 * Release notify after the maps are updated, so a listener can already ask Module, Local or
 * Dynamic.
 */
#include "ide/framework/gui/IfIdPool.h"

#include "ide/framework/gui/IfDynamicCmd.h"
#include "platform/Reporter.h"

IfIdPool::IfIdPool(bool notify, uint32_t localLow, uint32_t localHigh, uint32_t dynamicLow, uint32_t dynamicHigh)
    : notify_(notify), localLow_(localLow), localHigh_(localHigh), dynamicLow_(dynamicLow), dynamicHigh_(dynamicHigh)
{
    free_[dynamicHigh] = dynamicLow;
}

uint32_t IfIdPool::Acquire(ResHandle module, uint32_t localId)
{
    if (InDynamicRange(localId))
        return 0;
    if (!InLocalRange(localId))
        return localId;
    if (auto found = reverse_.find({module, localId}); found != reverse_.end()) {
        ++forward_.at(found->second).shares;
        return found->second;
    }
    if (free_.empty()) {
        // The system ended the process here, taking the user's unsaved work with it; the
        // command just goes without an id.
        platform::ShowPrompt({"Out of IDs.", {}, platform::Reporter::Buttons::Ok, platform::Reporter::Icon::Error});
        return 0;
    }
    // Keyed by upper end, the first interval is the lowest, and its lower end is the value, so
    // taking an id needs no new key: with 100 to 109 free, {109: 100} becomes {109: 101} and 100
    // is returned.
    auto lowest = free_.begin();
    const uint32_t id = lowest->second;
    if (lowest->second == lowest->first)
        free_.erase(lowest);
    else
        ++lowest->second;
    forward_[id] = Use{localId, module, 0};
    reverse_[{module, localId}] = id;
    if (notify_)
        IfDynamicCmdEvent(IfDynamicCmdEvent::Acquired, id).Notify();
    return id;
}

void IfIdPool::Release(uint32_t id)
{
    auto use = forward_.find(id);
    if (!InDynamicRange(id) || use == forward_.end())
        return;
    // shares counts the acquisitions beyond the first: after three it is 2, and the third release
    // finds 0 and frees the id.
    if (use->second.shares > 0) {
        --use->second.shares;
        return;
    }
    reverse_.erase({use->second.module, use->second.local});
    forward_.erase(use);

    // With a range of 100 to 109 and 100 to 104 in use, releasing 103 adds {103: 103}; releasing
    // 104 then joins {109: 105} above and {103: 103} below into {109: 103}.
    uint32_t low = id, high = id;
    if (id < dynamicHigh_) {
        // An interval starting right after the id has the smallest upper end above it.
        auto after = free_.upper_bound(id);
        if (after != free_.end() && after->second == id + 1) {
            high = after->first;
            free_.erase(after);
        }
    }
    if (id > dynamicLow_) {
        if (auto before = free_.find(id - 1); before != free_.end()) {
            low = before->second;
            free_.erase(before);
        }
    }
    free_[high] = low;
    if (notify_)
        IfDynamicCmdEvent(IfDynamicCmdEvent::Released, id).Notify();
}

ResHandle IfIdPool::Module(uint32_t id) const
{
    auto use = forward_.find(id);
    return use == forward_.end() ? nullptr : use->second.module;
}

uint32_t IfIdPool::Local(uint32_t id) const
{
    auto use = forward_.find(id);
    return use == forward_.end() ? 0 : use->second.local;
}

uint32_t IfIdPool::Dynamic(ResHandle module, uint32_t localId) const
{
    auto found = reverse_.find({module, localId});
    return found == reverse_.end() ? 0 : found->second;
}
