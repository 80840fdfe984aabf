#include "ide/projectmanager/engine/browse/PbScanCache.h"

std::vector<PbScanCache::EntryPtr> PbScanCache::Entries(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(path);
    return found != entries_.end() ? found->second : std::vector<EntryPtr>();
}

void PbScanCache::Add(const std::string& path, EntryPtr entry)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<EntryPtr>& entries = entries_[path];
    if (entries.size() < kMaxEntriesPerFile)
        entries.push_back(std::move(entry));
}
