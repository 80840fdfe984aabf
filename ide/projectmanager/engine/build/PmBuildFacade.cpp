// The exported build entries of configurations and files: each hands a request to the build
// engine, which runs it on a thread of its own.
#include <algorithm>

#include "ide/projectmanager/engine/PmiBuildSupervisor.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiBuildRequests.h"
#include "ide/projectmanager/engine/build/PmiBuildTree.h"
#include "ide/projectmanager/engine/build/PmiDebugger.h"
#include "ide/projectmanager/engine/build/PmiDepGraph.h"
#include "ide/projectmanager/engine/build/PmiToolChain.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"

namespace {

// Unwraps the exported handles in order. An empty input gives an empty list, which the Start
// functions refuse.
std::vector<PmiConfiguration*> Implementations(const std::vector<PmConfiguration*>& configurations)
{
    std::vector<PmiConfiguration*> list;
    for (PmConfiguration* configuration : configurations)
        list.push_back(configuration->Imp());
    return list;
}

// The checks run from the file's standing in the configuration to the tool that would take it, and
// the first failure decides. The file must not be null, since it is dereferenced at once.
bool CanCompileFile(PmiConfiguration& configuration, PmiFile* file)
{
    // A file outside the project still qualifies if the dependency records name a producer for it,
    // as with a source generated by another tool.
    if (!file->IsMember() && configuration.DepGraph()->ProducerOf(file) == nullptr)
        return false;
    if (configuration.IsExcluded(file))
        return false;
    PmiToolChain* chain = configuration.GetToolChain();
    if (chain == nullptr)
        return false;
    PmiSilentBuildSupervisor silent;
    PmiTool* tool = chain->FindToolForFile(*file, configuration, silent, true);
    if (tool == nullptr)
        return false;
    // A file with an MFC node is refused only when its tool is the chain's compiler; with another
    // tool the node does not matter.
    return tool != chain->GetCompiler(&configuration) || configuration.MfcNode(file) == nullptr;
}

}  // namespace

// The one-element list is never empty, so a request is started each time and the returned flag can
// be dropped.
void PmConfiguration::Make(PmGeneralSettingsProvider* provider) const { StartMakeRequest({configuration_}, provider); }

void PmConfiguration::BuildAll(PmGeneralSettingsProvider* provider) const
{
    StartBuildAllRequest({configuration_}, provider);
}

void PmConfiguration::Clean() const { StartCleanRequest({configuration_}); }

void PmConfiguration::Compile(const std::string& path) const
{
    configuration_->FileNode(M2U(path))->Compile(*configuration_);
}

// Puts the files into one request, so they are compiled under a single lock of the configuration
// rather than one request and thread per file.
void PmConfiguration::Compile(const std::vector<std::string>& paths) const
{
    PmiFileList files;
    for (const std::string& path : paths)
        files.push_back(configuration_->FileNode(M2U(path)));
    StartCompileRequest(files, configuration_);
}

void PmConfiguration::AbortBuild() const
{
    // Without a build tree there is nothing to abort and the call does nothing.
    if (PmiBuildTree* tree = configuration_->BuildTree())
        tree->Abort();
}

bool PmConfiguration::CanCompile(const std::string& path) const
{
    return CanCompileFile(*configuration_, configuration_->FileNode(M2U(path)));
}

// Appends to the caller's list and returns its whole size: with one entry already present and two
// targets found, the result is 3.
int PmConfiguration::HasDebugFiles(std::vector<std::string>& files) const
{
    // The linker's outputs, which are files of the build tree.
    std::vector<PmiNode*> targets;
    configuration_->TargetFiles(targets);
    for (PmiNode* target : targets)
        files.push_back(U2M(static_cast<PmiFile*>(target)->Path()));
    return int(files.size());
}

void PmiFile::Compile(PmiConfiguration& configuration) { StartCompileRequest({this}, &configuration); }

// True means only that a request thread was started, and an empty list gives false. Success or
// failure of the build itself arrives later with the build event.
bool PmMake(const std::vector<PmConfiguration*>& configurations, PmGeneralSettingsProvider* provider)
{
    return StartMakeRequest(Implementations(configurations), provider);
}

bool PmBuildAll(const std::vector<PmConfiguration*>& configurations, PmGeneralSettingsProvider* provider)
{
    return StartBuildAllRequest(Implementations(configurations), provider);
}

bool PmClean(const std::vector<PmConfiguration*>& configurations)
{
    return StartCleanRequest(Implementations(configurations));
}
