#pragma once
#include <bitset>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ide/projectmanager/engine/browse/PbLocation.h"
#include "ide/projectmanager/engine/browse/PbRef.h"

class PbInfo;
class PbCompositeInfo;

// An operation applied to index entries by ForEach, Find and List; made by the caller for one
// query.
class PbOperation {
public:
    virtual ~PbOperation() = default;
    virtual void Apply(const std::string& key, PbInfo* entity) = 0;
};

using PbKindSet = std::bitset<14>;

// Passes on the entries whose entity's kind is in the set, and counts them.
class IsInKindSet : public PbOperation {
public:
    IsInKindSet(const PbKindSet& kinds, PbOperation& next) : kinds_(kinds), next_(next) {}
    void Apply(const std::string& key, PbInfo* entity) override;
    int Count() const { return count_; }

private:
    PbKindSet kinds_;
    PbOperation& next_;
    int count_ = 0;
};

// Told of every include file the scanner resolves (the engine records it as a dependency).
class PbIncludeObserver {
public:
    virtual ~PbIncludeObserver() = default;
    virtual void IncludeFile(const std::string& path) = 0;
};

// The records of the files a database has seen text in, keyed by the full path after the
// platform's name resolution: two spellings of one existing file meet in one record, while
// two files whose names differ only in case stay two.
class PbFileTable {
public:
    PbFileTable() = default;
    PbFileTable(const PbFileTable&) = delete;
    PbFileTable& operator=(const PbFileTable&) = delete;

    const PbFileRecord* GetFile(const std::string& path);
    const PbFileRecord* FindFile(const std::string& path) const;
    // The records in key order.
    std::vector<const PbFileRecord*> Records() const;

private:
    static std::string KeyOf(const std::string& path);
    std::map<std::string, std::unique_ptr<PbFileRecord>> records_;
    // The paths as they were passed in: each include directive and each recorded declaration
    // asks again, and the name resolution costs system calls.
    mutable std::unordered_map<std::string, const PbFileRecord*> spellings_;
};

using PbMacroList = std::vector<std::pair<std::string, std::string>>;

// What the source browser knows about one configuration: every entity it found, filed under
// the name it is to be found by, and the files it saw. A copy is a deep copy (entities, links
// and file records of its own), so a published copy never shares anything with the working
// database that browse runs go on changing.
class PbDatabase {
public:
    PbDatabase();
    PbDatabase(const PbDatabase& other);
    PbDatabase& operator=(const PbDatabase& other);
    ~PbDatabase();
    void swap(PbDatabase& other) noexcept;

    // One browse run of a source file (a translation unit); one run at a time per database.
    void Browse(const std::string& sourcePath, PbIncludeObserver* observer, const PbMacroList& predefined,
                const std::vector<std::string>& options);
    // A browse run of each source, in the given order, with the same options. Up to `threads`
    // threads scan the next sources ahead while this one parses; an include file is scanned
    // once for each set of macro definitions it depends on, the tokens between two include ends
    // are parsed once for all units that meet them alike, and function bodies are passed over.
    // The database ends exactly as the runs one after the other leave it, with the same
    // diagnostics in the same order. A source whose run fails is reported to `failed` (in
    // order) and the next goes on.
    void BrowseAll(const std::vector<std::string>& sourcePaths, PbIncludeObserver* observer,
                   const PbMacroList& predefined, const std::vector<std::string>& options, int threads,
                   const std::function<void(size_t source, const std::exception& error)>& failed);

    PbInfo* Index(const std::string& key, PbInfo* entity);
    PbInfo* IndexOrReplace(const std::string& key, PbInfo* entity);
    void Remove(const std::string& key, PbInfo* entity);
    // Forgets the unit; answers whether that changed any entity or the index.
    bool Purge(const PbFileRecord* unit);

    PbInfo* Resolve(const std::vector<std::string>& names, PbCompositeInfo* scope) const;
    PbInfo* FindScope(const std::string& name, PbCompositeInfo* scope) const;

    void ForEach(PbOperation& operation) const;
    int Find(const std::string& name, PbOperation& operation) const;
    int List(const PbKindSet& kinds, PbOperation& operation) const;
    int Count() const { return static_cast<int>(index_.size()); }

    const PbFileRecord* GetFile(const std::string& path) { return files_->GetFile(path); }
    const PbFileRecord* FindFile(const std::string& path) const { return files_->FindFile(path); }
    PbFileTable& Files() { return *files_; }
    static std::string FullPath(const std::string& path);
    static bool FileExists(const std::string& path);

    // Receives the browse runs' diagnostics (syntax errors, include limits); discarded when
    // none is set.
    void SetDiagnosticHook(std::function<void(const std::string&)> hook) { diagnostics_ = std::move(hook); }

private:
    using Index_t = std::multimap<std::string, PbRef<PbInfo>>;
    PbInfo* FoundIn(const std::string& name, const PbCompositeInfo* scope) const;
    void ReleaseAll();

    Index_t index_;
    std::unique_ptr<PbFileTable> files_;
    std::function<void(const std::string&)> diagnostics_;
    std::unique_ptr<std::mutex> runLock_;
};
