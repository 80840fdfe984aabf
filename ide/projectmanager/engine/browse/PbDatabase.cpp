/*
 * Files counted entities under names in a multimap, next to a table of file records, and answers
 * name, scope and kind queries over both. Browse and BrowseAll hand the database to a PbBrowseRun
 * while holding runLock_. The lookups, the index edits, copying and swapping take no lock, so
 * callers must keep them apart from a run on another thread. Several entries may share a key, and
 * a new one goes ahead of the older ones, so a scope lookup meets the latest first.
 */
#include "ide/projectmanager/engine/browse/PbDatabase.h"

#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <unordered_set>

#include "ide/projectmanager/engine/browse/PbBrowseRun.h"
#include "ide/projectmanager/engine/browse/PbInfo.h"
#include "platform/PathCase.h"
#include "platform/Paths.h"

void IsInKindSet::Apply(const std::string& key, PbInfo* entity)
{
    // The range is tested on the signed value, so a negative kind is refused before the cast turns
    // it into a huge position. With 14 bits in the set, kinds 0 to 13 pass and 14 throws.
    const int kind = entity->Kind();
    if (kind < 0 || kind >= static_cast<int>(kinds_.size()))
        throw std::out_of_range("invalid bitset<N> position");
    if (!kinds_.test(static_cast<size_t>(kind)))
        return;
    ++count_;
    next_.Apply(key, entity);
}

std::string PbFileTable::KeyOf(const std::string& path)
{
    const std::string resolved = platform::FindPathIgnoringCase(platform::ToPosixPath(path));
    // weakly_canonical accepts a path whose last parts do not exist, so a missing file still gets
    // a key. If it fails, the path with only its case resolved serves as the key.
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(resolved, error);
    return error ? resolved : canonical.string();
}

const PbFileRecord* PbFileTable::GetFile(const std::string& path)
{
    const auto spelled = spellings_.find(path);
    if (spelled != spellings_.end())
        return spelled->second;
    // The map owns each record through a unique_ptr, so the raw pointers kept in spellings_ and
    // handed to callers stay valid while the map grows. The record is made from the spelling that
    // came first; later spellings only point to it.
    auto& record = records_[KeyOf(path)];
    if (!record)
        record = std::make_unique<PbFileRecord>(path);
    spellings_.emplace(path, record.get());
    return record.get();
}

const PbFileRecord* PbFileTable::FindFile(const std::string& path) const
{
    const auto spelled = spellings_.find(path);
    if (spelled != spellings_.end())
        return spelled->second;
    const auto found = records_.find(KeyOf(path));
    // A miss is not remembered in spellings_, because a later GetFile may create the record. A hit
    // is remembered although the method is const, so concurrent calls on one table need a lock of
    // the caller's.
    if (found == records_.end())
        return nullptr;
    spellings_.emplace(path, found->second.get());
    return found->second.get();
}

std::vector<const PbFileRecord*> PbFileTable::Records() const
{
    std::vector<const PbFileRecord*> result;
    for (const auto& [key, record] : records_)
        result.push_back(record.get());
    return result;
}

PbDatabase::PbDatabase() : files_(std::make_unique<PbFileTable>()), runLock_(std::make_unique<std::mutex>()) {}

// The delegated constructor gives the copy its own file table and mutex. As that constructor has
// then finished, an exception in the body below still runs the destructor, which breaks the links
// copied so far.
PbDatabase::PbDatabase(const PbDatabase& other) : PbDatabase()
{
    // Maps each old file record to its counterpart here; the copier needs it complete before the
    // first entity is copied.
    std::unordered_map<const PbFileRecord*, const PbFileRecord*> records;
    for (const PbFileRecord* record : other.files_->Records())
        records.emplace(record, files_->GetFile(record->Path()));
    PbInfoCopier copier(std::move(records));
    // The entries come in order, so the end is the right hint for each one, and entries with equal
    // keys keep their relative order.
    for (const auto& [key, entity] : other.index_)
        index_.emplace_hint(index_.end(), key, copier.Copy(entity.get()));
    diagnostics_ = other.diagnostics_;
}

PbDatabase& PbDatabase::operator=(const PbDatabase& other)
{
    if (this != &other) {
        // The copy is finished before anything here changes, so a failed copy leaves this database
        // as it was. After the swap the old contents are released with the local variable.
        PbDatabase copy(other);
        swap(copy);
    }
    return *this;
}

PbDatabase::~PbDatabase() { ReleaseAll(); }

// The mutex moves along with the contents, so neither database may be in a run during the swap.
void PbDatabase::swap(PbDatabase& other) noexcept
{
    index_.swap(other.index_);
    files_.swap(other.files_);
    diagnostics_.swap(other.diagnostics_);
    runLock_.swap(other.runLock_);
}

// Entities link each other in cycles (a struct whose field's type is the struct), which
// counting alone never frees: every link is dropped first.
void PbDatabase::ReleaseAll()
{
    // The counted references here keep every entity alive until the last link is dropped;
    // otherwise ReleaseLinks on one could free another still waiting in the list. The set is
    // needed because one entity may be filed under several keys.
    std::vector<PbRef<PbInfo>> all;
    std::unordered_set<PbInfo*> seen;
    for (const auto& [key, entity] : index_)
        if (seen.insert(entity.get()).second)
            all.push_back(entity);
    // The list grows while it is walked, which reaches entities that are linked but not indexed.
    // The loop goes by position because appending may move the vector's storage.
    for (size_t i = 0; i < all.size(); ++i)
        all[i]->ForEachLinked([&](PbInfo* linked) {
            if (seen.insert(linked).second)
                all.emplace_back(linked);
        });
    for (const auto& entity : all)
        entity->ReleaseLinks();
    index_.clear();
}

void PbDatabase::Browse(const std::string& sourcePath, PbIncludeObserver* observer, const PbMacroList& predefined,
                        const std::vector<std::string>& options)
{
    std::lock_guard<std::mutex> lock(*runLock_);
    PbBrowseRun run(*this, observer, diagnostics_);
    run.Run(sourcePath, predefined, options);
}

void PbDatabase::BrowseAll(const std::vector<std::string>& sourcePaths, PbIncludeObserver* observer,
                           const PbMacroList& predefined, const std::vector<std::string>& options, int threads,
                           const std::function<void(size_t source, const std::exception& error)>& failed)
{
    std::lock_guard<std::mutex> lock(*runLock_);
    // Worker threads fill scans, while the calling thread alone parses them, strictly by source
    // number, and so is the only one here to hand the database to a run.
    const size_t count = sourcePaths.size();
    // Scans wait while this many are done and not yet parsed: each holds a unit's tokens.
    const size_t ahead = static_cast<size_t>(std::max(threads, 1)) * 2;
    std::vector<PbPrescanPtr> scans(count);
    // Parsed scans, freed by the scanning threads rather than by the parsing one.
    std::vector<PbPrescanPtr> retired;
    PbSegmentCache segments;
    PbScanCache scanned;
    std::mutex mutex;
    std::condition_variable changed;
    size_t claimed = 0, parsed = 0;
    bool stopping = false;
    const auto work = [&] {
        std::unique_lock<std::mutex> hold(mutex);
        for (;;) {
            // With 4 threads the window is 8: once 3 sources are parsed, sources up to number 10
            // may be claimed. When all are claimed, workers sleep here until stop wakes them.
            changed.wait(hold, [&] { return stopping || (claimed < count && claimed < parsed + ahead); });
            if (stopping)
                return;
            const size_t source = claimed++;
            // Retired scans are taken out under the lock but destroyed after it is released, so
            // freeing them holds up no other thread.
            std::vector<PbPrescanPtr> freeing;
            freeing.swap(retired);
            hold.unlock();
            freeing.clear();
            PbPrescanPtr scan = PbBrowseRun::Prescan(sourcePaths[source], predefined, options, &scanned);
            hold.lock();
            scans[source] = std::move(scan);
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    // Must run on every way out once the workers exist: destroying a joinable std::thread ends the
    // program, and the workers use this function's locals by reference.
    const auto stop = [&] {
        {
            std::lock_guard<std::mutex> hold(mutex);
            stopping = true;
        }
        changed.notify_all();
        for (std::thread& worker : workers)
            worker.join();
        workers.clear();
    };
    for (int i = 0; i < std::max(threads, 1) && static_cast<size_t>(i) < count; ++i)
        workers.emplace_back(work);
    try {
        for (size_t source = 0; source < count; ++source) {
            PbPrescanPtr scan;
            {
                std::unique_lock<std::mutex> hold(mutex);
                // Waits for this very source, even if later ones are ready. A null entry means not
                // scanned yet, so Prescan has to return a non-null scan.
                changed.wait(hold, [&] { return scans[source] != nullptr; });
                scan = std::move(scans[source]);
            }
            try {
                PbBrowseRun run(*this, observer, diagnostics_);
                run.RunPrescanned(sourcePaths[source], options, *scan, &segments);
            } catch (const std::exception& error) {
                // An exception thrown by the callback itself is not swallowed: it reaches the
                // outer handler, which joins the workers and passes it on.
                failed(source, error);
            }
            {
                std::lock_guard<std::mutex> hold(mutex);
                // Done for a failed source too, as the window must move on or the workers would
                // stop claiming.
                retired.push_back(std::move(scan));
                parsed = source + 1;
            }
            changed.notify_all();
        }
    } catch (...) {
        stop();
        throw;
    }
    stop();
}

// Returns the entity that is in the index afterwards, which may be an older one, so callers must
// go on with the result and not with the pointer they passed.
PbInfo* PbDatabase::Index(const std::string& key, PbInfo* entity)
{
    if (key.empty())
        throw std::logic_error("Empty key to index entry!");
    if (entity == nullptr)
        throw std::logic_error("Empty information to index!");
    // Holds a reference for the length of the call, since the index takes none when an entry with
    // the same location already exists.
    PbRef<PbInfo> keep(entity);
    const auto range = index_.equal_range(key);
    if (PbFileItemInfo* item = entity->AsFileItem()) {
        for (auto it = range.first; it != range.second; ++it) {
            PbFileItemInfo* stored = it->second->AsFileItem();
            if (stored == nullptr || stored->Location() != item->Location())
                continue;
            // The same declaration met again: members of the new composite move to the stored one,
            // and the new entity is detached from its parent before it is let go.
            if (PbCompositeInfo* composite = stored->AsComposite()) {
                if (PbCompositeInfo* incoming = entity->AsComposite())
                    incoming->MoveMembersTo(composite);
            }
            if (PbEntityInfo* incoming = entity->AsEntity())
                incoming->SetParent(nullptr);
            return stored;
        }
    }
    // The hint puts the new entry before the others with this key.
    index_.emplace_hint(range.first, key, entity);
    return entity;
}

PbInfo* PbDatabase::IndexOrReplace(const std::string& key, PbInfo* entity)
{
    if (key.empty())
        throw std::logic_error("Empty key to index entry!");
    if (entity == nullptr)
        throw std::logic_error("Empty information to index!");
    const auto range = index_.equal_range(key);
    if (PbFileItemInfo* item = entity->AsFileItem()) {
        for (auto it = range.first; it != range.second; ++it) {
            PbFileItemInfo* stored = it->second->AsFileItem();
            if (stored != nullptr && stored->Location() == item->Location()) {
                // The entry keeps its place among those with the same key; only the entity it
                // refers to changes.
                it->second = entity;
                return entity;
            }
        }
    }
    index_.emplace_hint(range.first, key, entity);
    return entity;
}

// Compares by identity, so other entities filed under the key stay, and so do entries of this
// entity under other keys.
void PbDatabase::Remove(const std::string& key, PbInfo* entity)
{
    const auto range = index_.equal_range(key);
    for (auto it = range.first; it != range.second;)
        it = it->second.get() == entity ? index_.erase(it) : std::next(it);
}

bool PbDatabase::Purge(const PbFileRecord* unit)
{
    bool known = false;
    for (auto it = index_.begin(); it != index_.end();) {
        PbInfo* entity = it->second.get();
        if (entity->RemoveFile(unit) != 0)
            known = true;
        // An entity still seen in another file stays. One filed under two keys loses the unit at
        // its first entry, and its count of 0 then removes the second entry as well.
        if (entity->FileCount() != 0) {
            ++it;
            continue;
        }
        // Detached first, because erasing the entry may drop the last reference and leave the
        // pointer dangling.
        if (PbEntityInfo* declared = entity->AsEntity())
            declared->SetParent(nullptr);
        it = index_.erase(it);
        known = true;
    }
    return known;
}

PbInfo* PbDatabase::FoundIn(const std::string& name, const PbCompositeInfo* scope) const
{
    const auto range = index_.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        PbCompositeInfo* composite = it->second->AsComposite();
        // Only composites qualify, and only direct children of the scope; a null scope matches
        // those without a parent.
        if (composite != nullptr && composite->Parent() == scope)
            return it->second.get();
    }
    return nullptr;
}

PbInfo* PbDatabase::Resolve(const std::vector<std::string>& names, PbCompositeInfo* scope) const
{
    if (names.empty())
        throw std::runtime_error("Cannot resolve name when there's no context!");
    // Picks the innermost enclosing scope that knows the first name. For names A, B asked from Y
    // inside X, with A in X, the walk stops at X, and the loop below finds A in X and then B in A.
    // If no scope matches, null stays and the search starts globally.
    PbCompositeInfo* current = nullptr;
    for (PbCompositeInfo* walk = scope; walk != nullptr; walk = walk->Parent()) {
        PbInfo* found = FoundIn(names.front(), walk);
        if (found != nullptr && found->AsEntity() != nullptr) {
            current = walk;
            break;
        }
    }
    // A component that is not found starts the next one again at the global scope.
    PbInfo* result = nullptr;
    for (const std::string& name : names) {
        PbInfo* found = FoundIn(name, current);
        if (found == nullptr) {
            result = nullptr;
            current = nullptr;
            continue;
        }
        result = found->AsEntity();
        current = result != nullptr ? result->AsComposite() : nullptr;
    }
    return result;
}

// Looks in the given scope alone, without walking outward as Resolve does.
PbInfo* PbDatabase::FindScope(const std::string& name, PbCompositeInfo* scope) const
{
    PbInfo* found = FoundIn(name, scope);
    return found != nullptr ? found->AsEntity() : nullptr;
}

// The operation must not add or remove entries: erasing the current one would invalidate the
// iterator of this loop.
void PbDatabase::ForEach(PbOperation& operation) const
{
    for (const auto& [key, entity] : index_)
        operation.Apply(key, entity.get());
}

int PbDatabase::Find(const std::string& name, PbOperation& operation) const
{
    int count = 0;
    const auto range = index_.equal_range(name);
    for (auto it = range.first; it != range.second; ++it, ++count)
        operation.Apply(it->first, it->second.get());
    return count;
}

int PbDatabase::List(const PbKindSet& kinds, PbOperation& operation) const
{
    IsInKindSet filter(kinds, operation);
    ForEach(filter);
    return filter.Count();
}

std::string PbDatabase::FullPath(const std::string& path)
{
    const std::string posix = platform::ToPosixPath(path);
    if (posix.empty())
        return posix;
    std::error_code error;
    // Normalising works on the text alone, so symbolic links are not followed: in directory /w,
    // a/../b.h becomes /w/b.h. An empty path is returned before this step.
    const std::filesystem::path absolute = std::filesystem::absolute(posix, error);
    return error ? posix : absolute.lexically_normal().string();
}

bool PbDatabase::FileExists(const std::string& path)
{
    struct stat status {};
    // True for whatever stat can reach, directories included; a link whose target is gone answers
    // false.
    return ::stat(platform::ToPosixPath(path).c_str(), &status) == 0;
}
