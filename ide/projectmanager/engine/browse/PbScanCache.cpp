/*
 * Keeps scan results and include search answers for several threads, with one mutex around each
 * access. Entries returns a copy of the list, so callers can walk it after the lock is gone.
 */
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
    // Checked again here because several threads may have passed Wants while one place was left.
    if (entries.size() < kMaxEntriesPerFile)
        entries.push_back(std::move(entry));
}

bool PbScanCache::Wants(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The question itself marks the path as seen, so asking twice for one scan would change the
    // answer.
    if (seen_.insert(path).second)
        return false;
    const auto found = entries_.find(path);
    return found == entries_.end() || found->second.size() < kMaxEntriesPerFile;
}

bool PbScanCache::FindLocation(const std::string& search, std::string& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = locations_.find(search);
    if (found == locations_.end())
        return false;
    path = found->second;
    return true;
}

void PbScanCache::AddLocation(const std::string& search, const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    locations_.emplace(search, path);
}
