#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "ide/projectmanager/engine/browse/PbInfo.h"
#include "ide/projectmanager/engine/browse/PbRef.h"

// What parsing a run of tokens that ends at an include file's end filed, found again by those
// tokens. Parsed from the state after an include's end, the same tokens make the same
// declarations in any translation unit, and filing them again finds every entity already filed
// (same name, same place): all another unit adds is itself to each entity's units. The
// entries hold for one batch of browse runs, while nothing leaves the database.
class PbSegmentCache {
public:
    // The key is the tokens' serialized form; the hash is the key's, computed by the scan.
    const std::vector<PbRef<PbInfo>>* Find(size_t hash, const std::string& key) const;
    void Add(size_t hash, const std::string& key, std::vector<PbRef<PbInfo>> filed);
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::string key;
        std::vector<PbRef<PbInfo>> filed;
    };
    std::unordered_map<size_t, std::vector<Entry>> entries_;
};
