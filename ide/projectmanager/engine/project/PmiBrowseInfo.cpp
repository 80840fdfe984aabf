/*
 * Keeps two browse databases for a configuration: builds feed the working one through
 * AddBrowseFile, and FindDefinitions and ListDefinitions read the published one. ReloadBrowseInfo
 * copies the first over the second under a background block, so a query shows nothing newer than
 * the last reload. BrowseDatabaseLinked sets the available flag and then raises the build event.
 * The outputs already taken in are remembered in a set with its own mutex. The PmConfiguration
 * functions at the end forward to the same functions here.
 */
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>

#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/PmtParserConfiguration.h"
#include "ide/projectmanager/engine/PmtToolHost.h"
#include "ide/projectmanager/engine/browse/PbDatabase.h"
#include "ide/projectmanager/engine/browse/PbInfo.h"
#include "ide/projectmanager/engine/project/PmBuildEvent.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"

namespace {

// Appends every entity it visits to the caller's vector.
template <typename Vector>
class PbSaveToArray : public PbOperation {
public:
    explicit PbSaveToArray(Vector* results) : results_(results) {}
    void Apply(const std::string&, PbInfo* entity) override { results_->push_back(entity); }

private:
    Vector* results_;
};

// The browse tool's host hears of every include file the scanner resolves: a dependency of
// the source file, so that a touched header browses the file again.
class HostIncludeObserver : public PbIncludeObserver {
public:
    explicit HostIncludeObserver(PmtToolHost& host) : host_(host) {}
    void IncludeFile(const std::string& path) override { host_.AddDependency(path); }

private:
    PmtToolHost& host_;
};

constexpr unsigned kAllKinds = 16383;

}  // namespace

struct PmiConfiguration::BrowseData {
    // The working database is written on the background thread and replaced or copied on the
    // GUI thread under a block of the refresh; the published one is read by the GUI only.
    PbDatabase working;
    PbDatabase published;
    std::atomic<bool> available{false};
    mutable std::mutex mergedMutex;
    std::set<std::wstring> merged;
};

PmiConfiguration::BrowseData* PmiConfiguration::NewBrowseData() { return new BrowseData; }

// Deletes the remembered output files from disk as well as the data. No lock is taken, so no build
// or refresh thread may still be using the data.
void PmiConfiguration::BrowseDataDeleter::operator()(BrowseData* data) const
{
    for (const std::wstring& path : data->merged)
        std::remove(NativePath(path).c_str());
    delete data;
}

void PmiConfiguration::EnableBrowseInfo(bool enabled)
{
    // Setting the state it already has must not invalidate the build tree or raise an event.
    if (enabled == BrowseInfoEnabled())
        return;
    SetBrowseInfoEnabled(enabled);
    InvalidateBuildTree();
    if (!enabled) {
        // The block keeps the refresh thread out of the working database while it is emptied. The
        // remembered outputs go with it, since IsBrowseFileMerged must not report files whose
        // entities are gone. The published database keeps its content until the next
        // ReloadBrowseInfo.
        BackgroundBlock block(*this);
        browse_->working = PbDatabase();
        {
            std::lock_guard<std::mutex> lock(browse_->mergedMutex);
            browse_->merged.clear();
        }
        browse_->available = false;
    }
    RaiseBuildEvent(PmiBuildEvent{4});
}

bool PmiConfiguration::BrowseInfoAvailable() const { return browse_->available.load(); }

void PmiConfiguration::ReloadBrowseInfo()
{
    BackgroundBlock block(*this);
    browse_->published = browse_->working;
}

// Appends to results without clearing it. The pointers come from the published database, which the
// next ReloadBrowseInfo overwrites.
int PmiConfiguration::FindDefinitions(const std::string& name, std::vector<PmBrowseItem*>* results) const
{
    PbSaveToArray<std::vector<PmBrowseItem*>> save(results);
    return browse_->published.Find(name, save);
}

int PmiConfiguration::ListDefinitions(std::vector<PmBrowseItem*>* results) const
{
    PbSaveToArray<std::vector<PmBrowseItem*>> save(results);
    return browse_->published.List(PbKindSet(kAllKinds), save);
}

void PmiConfiguration::AddBrowseFile(const std::wstring& source, const std::wstring& output, PmtToolHost& host,
                                     const PmtParserConfiguration& data, const std::vector<std::string>& options)
{
    // Runs after success and after an exception alike, so an output whose browsing failed also
    // counts as merged and is removed with the data.
    const auto remember = [&] {
        std::lock_guard<std::mutex> lock(browse_->mergedMutex);
        browse_->merged.insert(output);
    };
    HostIncludeObserver observer(host);
    try {
        browse_->working.Browse(NativePath(source), &observer, data.Entries(), options);
    } catch (...) {
        remember();
        throw;
    }
    remember();
}

bool PmiConfiguration::IsBrowseFileMerged(const std::wstring& output) const
{
    std::lock_guard<std::mutex> lock(browse_->mergedMutex);
    return browse_->merged.count(output) != 0;
}

void PmiConfiguration::BrowseDatabaseLinked()
{
    // The flag is set before the event, so a listener that asks BrowseInfoAvailable already gets
    // true.
    browse_->available = true;
    RaiseBuildEvent(PmiBuildEvent{4});
}

void PmConfiguration::EnableBrowseInfo(bool enabled) const { configuration_->EnableBrowseInfo(enabled); }
bool PmConfiguration::BrowseInfoEnabled() const { return configuration_->BrowseInfoEnabled(); }
bool PmConfiguration::BrowseInfoAvailable() const { return configuration_->BrowseInfoAvailable(); }
void PmConfiguration::ReloadBrowseInfo() const { configuration_->ReloadBrowseInfo(); }

int PmConfiguration::FindDefinitions(const std::string& name, std::vector<PmBrowseItem*>* results) const
{
    return configuration_->FindDefinitions(name, results);
}

int PmConfiguration::ListDefinitions(std::vector<PmBrowseItem*>* results) const
{
    return configuration_->ListDefinitions(results);
}
