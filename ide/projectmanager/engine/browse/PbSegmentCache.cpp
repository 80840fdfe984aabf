/*
 * Keeps parses in buckets by hash and tells colliding ones apart by the full key; the first parse
 * added for a key stays and later ones are dropped.
 */
#include "ide/projectmanager/engine/browse/PbSegmentCache.h"

const PbSegmentCache::Parse* PbSegmentCache::Find(size_t hash, const std::string& key) const
{
    const auto found = entries_.find(hash);
    if (found == entries_.end())
        return nullptr;
    for (const Entry& entry : found->second)
        if (entry.key == key)
            return &entry.parse;
    return nullptr;
}

void PbSegmentCache::Add(size_t hash, const std::string& key, Parse parse)
{
    if (Find(hash, key) == nullptr)
        entries_[hash].push_back({key, std::move(parse)});
}
