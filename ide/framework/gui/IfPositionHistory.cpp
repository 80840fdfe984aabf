/*
 * Holds the process-wide list of navigation histories, which IfPositionHistoryTempl objects join
 * and leave by themselves; the list does not own them.
 */
#include "ide/framework/gui/IfPositionHistory.h"

#include <algorithm>

IfPositionHistoryDB& IfPositionHistoryDB::Instance()
{
    static IfPositionHistoryDB instance;
    return instance;
}

IfPositionHistory* IfPositionHistoryDB::GetHistory(const std::string& name) const
{
    for (IfPositionHistory* history : histories_)
        if (history->GetName() == name)
            return history;
    return nullptr;
}

void IfPositionHistoryDB::AddHistory(IfPositionHistory* history) { histories_.push_back(history); }

// Only takes the entry out and deletes nothing, since the history's own destructor calls it. False
// means it was not registered.
bool IfPositionHistoryDB::DestroyHistory(IfPositionHistory* history)
{
    auto found = std::find(histories_.begin(), histories_.end(), history);
    if (found == histories_.end())
        return false;
    histories_.erase(found);
    return true;
}
