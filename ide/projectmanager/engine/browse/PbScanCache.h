#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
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
    // Whether a scan that has just read the file should make an entry of it: not the first
    // scan of the file (one read only once would never be taken), nor when it has as many
    // entries as it may have.
    bool Wants(const std::string& path);
    void Add(const std::string& path, EntryPtr entry);
    // The include search's answers (an empty path: none found), by kind of name, folder of the
    // including file and name: the include folders are the same for the whole batch.
    bool FindLocation(const std::string& search, std::string& path) const;
    void AddLocation(const std::string& search, const std::string& path);

private:
    // A file scanned in more ways than this is scanned again in each further way.
    static constexpr size_t kMaxEntriesPerFile = 8;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::vector<EntryPtr>> entries_;
    std::unordered_map<std::string, std::string> locations_;
    std::unordered_set<std::string> seen_;
};
