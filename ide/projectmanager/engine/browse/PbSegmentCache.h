#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ide/projectmanager/engine/browse/PbInfo.h"
#include "ide/projectmanager/engine/browse/PbRef.h"

// What parsing a run of tokens that ends at an include file's end filed and reported, found
// again by those tokens. Parsed from the state after an include's end (the parser's stack is
// then always the same), the same tokens make the same declarations and the same syntax errors
// in any translation unit, and filing them again finds every entity already filed (same name,
// same place): all another unit adds is itself to each entity's units. The entries hold for one
// batch of browse runs, while nothing leaves the database.
class PbSegmentCache {
public:
    struct Parse {
        std::vector<PbRef<PbInfo>> filed;
        // The parser's messages, each after how many of the tokens it came.
        std::vector<std::pair<size_t, std::string>> diagnostics;
    };
    // The key is the tokens' serialized form; the hash is the key's, computed by the scan.
    const Parse* Find(size_t hash, const std::string& key) const;
    void Add(size_t hash, const std::string& key, Parse parse);
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::string key;
        Parse parse;
    };
    std::unordered_map<size_t, std::vector<Entry>> entries_;
};
