/*
 * Runs the registered chores from one list, in construction order, and reports whether one of them
 * wants another pass. Chores may come and go while a pass walks the list, so a destroyed chore
 * leaves a null entry behind, and IdleTime sweeps such entries out after its loop.
 */
#include "ide/framework/gui/IfIdleChore.h"

#include <algorithm>
#include <vector>

#include "ide/framework/gui/IfApplication.h"

namespace {

struct ChoreEntry {
    IfIdleChore* chore;
    bool wantsMore;
};

struct ChoreList {
    std::vector<ChoreEntry> entries;
    bool dead = false;
};

ChoreList& Chores()
{
    static ChoreList list;
    return list;
}

bool ApplicationActive()
{
    IfApplication* app = IfApplication::Instance();
    return !app || app->IsActiveApp();
}

}  // namespace

IfIdleChore::IfIdleChore(bool foregroundOnly) : foregroundOnly_(foregroundOnly)
{
    Chores().entries.push_back({this, false});
}

IfIdleChore::~IfIdleChore()
{
    auto& list = Chores();
    for (ChoreEntry& entry : list.entries)
        if (entry.chore == this) {
            entry.chore = nullptr;
            list.dead = true;
            break;
        }
}

bool IfIdleChore::IdleTime(long count)
{
    auto& list = Chores();
    bool more = false;
    // By index: chores registered during the pass extend the list, and the end is read afresh.
    for (size_t i = 0; i < list.entries.size(); ++i) {
        IfIdleChore* chore = list.entries[i].chore;
        if (!chore || (chore->ForegroundOnly() && !ApplicationActive()))
            continue;
        // After pass 0, just the chores that answered true last time run; one registered meanwhile
        // starts with false and waits for the next period.
        if (count != 0 && !list.entries[i].wantsMore)
            continue;
        const bool wants = chore->DoIdleWork();
        // Stored through the index, not through chore or a kept reference: DoIdleWork may have
        // destroyed the chore or made the vector grow.
        list.entries[i].wantsMore = wants;
        more = more || wants;
    }
    if (list.dead) {
        list.entries.erase(std::remove_if(list.entries.begin(), list.entries.end(),
                                          [](const ChoreEntry& e) { return e.chore == nullptr; }),
                           list.entries.end());
        list.dead = false;
    }
    return more;
}
