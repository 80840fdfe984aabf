/*
 * Decides whether one planned tool run is needed and carries it out. Inputs and outputs gather in
 * path-ordered sets, recorded dependencies are looked up on demand, and the up-to-date test
 * compares the modification times of both sides. Build ties this together: it tests first, calls
 * the Run of the derived class once at most until the attempted flag is reset, and marks the step
 * as built after a success. The time function is shared by the whole process, while the time cache
 * belongs to a thread.
 */
#include "ide/projectmanager/engine/build/PmiInvocation.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>

#include "ide/projectmanager/engine/PmiBuildSupervisor.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiBuildRecords.h"
#include "ide/projectmanager/engine/build/PmiDepGraph.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"

namespace {

PmiFileTime StatTime(const std::wstring& path)
{
    struct stat status;
    if (::stat(NativePath(path).c_str(), &status) != 0)
        return std::nullopt;
    // Widened to 64 bits before the multiplication, so the product is not formed in a narrower
    // type. A stamp of 5 s and 20 ns gives 5000000020.
    return int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

PmiFileTimeFunction& TimeFunction()
{
    static PmiFileTimeFunction function = StatTime;
    return function;
}

}  // namespace

bool PmiFileLess::operator()(const PmiFile* a, const PmiFile* b) const { return a->Path() < b->Path(); }

void PmiInvocation::SetFileTimeFunction(PmiFileTimeFunction function)
{
    // An empty function restores the default, since calling an empty std::function would throw.
    TimeFunction() = function ? std::move(function) : StatTime;
}

namespace {

thread_local PmiInvocation::TimeCache* tCurrentCache = nullptr;

}  // namespace

// Caches nest: a new one starts empty and hides the previous one until its destructor puts that
// back. They must therefore end in reverse order, on the thread that made them.
PmiInvocation::TimeCache::TimeCache() : previous_(tCurrentCache) { tCurrentCache = this; }
PmiInvocation::TimeCache::~TimeCache() { tCurrentCache = previous_; }

PmiFileTime PmiInvocation::FileTime(const PmiFile& file)
{
    if (tCurrentCache == nullptr)
        return TimeFunction()(file.Path());
    // The new entry is an empty time, so the added flag, not the value, tells whether the file was
    // read. A missing file is remembered as missing and not examined again.
    auto [it, added] = tCurrentCache->times_.try_emplace(&file);
    if (added)
        it->second = TimeFunction()(file.Path());
    return it->second;
}

PmiInvocation::PmiInvocation(PmiFile* primaryInput, PmiTool& tool, PmiConfiguration& configuration)
    : tool_(tool), configuration_(configuration), primary_(primaryInput)
{
}

PmiInvocation::PmiInvocation(PmiTool& tool, PmiConfiguration& configuration)
    : tool_(tool), configuration_(configuration), primary_(nullptr)
{
}

PmiInvocation::~PmiInvocation() = default;

PmiFile* PmiInvocation::PrimaryInput() { return primary_; }
PmiTool* PmiInvocation::Tool() { return &tool_; }
PmiConfiguration& PmiInvocation::Configuration() { return configuration_; }

PmiFileList PmiInvocation::GetDirectInputs()
{
    PmiFileList list;
    if (primary_)
        list.push_back(primary_);
    list.insert(list.end(), inputs_.begin(), inputs_.end());
    return list;
}

PmiFileList PmiInvocation::GetOutputs() { return PmiFileList(outputs_.begin(), outputs_.end()); }

void PmiInvocation::AddInputs(const PmiFileList& files)
{
    // Files come in path order (a link's objects): each is placed after the last at once.
    for (PmiFile* file : files) {
        // Outputs must be known before inputs are added; an output added later does not take the
        // same file out of the inputs.
        if (outputs_.count(file) == 0)
            inputs_.insert(inputs_.end(), file);
    }
}

void PmiInvocation::AddOutput(PmiFile* file)
{
    if (file)
        outputs_.insert(file);
}

void PmiInvocation::AddRecordedOutputs(PmiFile* file)
{
    PmiFileList recorded;
    RecordedOutputs(configuration_, file, &tool_, recorded);
    for (PmiFile* output : recorded)
        AddOutput(output);
}

void PmiInvocation::ForgetRecords(PmiFile* file) { ForgetToolRecords(configuration_, file, &tool_); }

PmiFileList PmiInvocation::GetIndirectInputs()
{
    PmiFileList list;
    if (primary_)
        QueryDependencies(configuration_, primary_, &tool_, list);
    return list;
}

PmiFileList PmiInvocation::GetAllInputs()
{
    PmiFileList list = GetDirectInputs();
    PmiFileList indirect = GetIndirectInputs();
    list.insert(list.end(), indirect.begin(), indirect.end());
    return list;
}

// The outputs must all exist and none may be older than any input. A missing output, or a
// missing input that is not to be ignored, makes the invocation out of date; nothing stands
// in for a missing file's time.
bool PmiInvocation::IsUpToDate(PmiBuildSupervisor&, bool ignoreMissingInputs)
{
    // A forced rebuild wins over the times, so it is asked before a file is examined.
    if (IsForcedRebuild(configuration_, primary_, &tool_))
        return false;
    // Without outputs any existing input is newer than what is not there.
    int64_t oldestOutput = INT64_MIN;
    PmiFileList outputs = GetOutputs();
    if (!outputs.empty())
        oldestOutput = INT64_MAX;
    // The oldest output decides: with outputs at 100 and 80, an input at 90 makes the run
    // necessary. An input at exactly 80 does not, because only a strictly newer one counts.
    for (PmiFile* output : outputs) {
        PmiFileTime time = FileTime(*output);
        if (!time)
            return false;
        oldestOutput = std::min(oldestOutput, *time);
    }
    for (PmiFile* input : GetAllInputs()) {
        PmiFileTime time = FileTime(*input);
        if (!time) {
            if (ignoreMissingInputs)
                continue;
            return false;
        }
        if (*time > oldestOutput)
            return false;
    }
    return true;
}

PmiFile* PmiInvocation::OutputItReads()
{
    const PmiDepGraph* graph = configuration_.DepGraph();
    if (graph == nullptr)
        return nullptr;
    // The search starts from direct and recorded inputs together and returns the first match in
    // path order.
    const PmiFileList inputs = GetAllInputs();
    const std::vector<PmiNode*> starts(inputs.begin(), inputs.end());
    for (PmiFile* output : outputs_) {
        if (graph->IsMadeFromAny(starts, output))
            return output;
    }
    return nullptr;
}

bool PmiInvocation::Build(PmiBuildSupervisor& supervisor)
{
    if (IsUpToDate(supervisor, false))
        return true;
    if (attempted_)
        return false;
    // Set before the run, so that a Run that ends in an exception also counts as tried and is not
    // repeated by the next call.
    attempted_ = true;
    if (!Run(supervisor))
        return false;
    // This tests the field, not PrimaryInput(). A derived class that only overrides the method is
    // marked without a file, which matches the forced-rebuild query in IsUpToDate.
    if (primary_ == nullptr) {
        MarkBuilt(configuration_, nullptr, &tool_);
    } else {
        PmiSilentBuildSupervisor silent;
        if (tool_.Accepts(*primary_, configuration_, silent))
            MarkBuilt(configuration_, primary_, &tool_);
    }
    return true;
}
