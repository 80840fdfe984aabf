#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// What scanning an include file (with the files it includes) gave in one browse run — its
// tokens, what it did on the way, the macros it left — kept with every macro name the scan
// asked about and the definition it found. A later run of the same batch that includes the
// file while each of those names has the same definition would scan exactly the same, and
// takes the entry instead. Shared by the threads that scan ahead, for one batch (the files
// are read as they were when it started).
class PbScanCache {
public:
    // Made and read by the browse run.
    struct Entry;
    using EntryPtr = std::shared_ptr<const Entry>;

    // The entries of a file (by the path the include search gave), oldest first.
    std::vector<EntryPtr> Entries(const std::string& path) const;
    void Add(const std::string& path, EntryPtr entry);

private:
    // A file scanned in more ways than this is scanned again in each further way.
    static constexpr size_t kMaxEntriesPerFile = 8;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::vector<EntryPtr>> entries_;
};
