/*
 * Builds the tool chains by finding descriptor libraries under an installation folder and loading
 * them one by one. Each library yields a part, and the part's family name decides which chain
 * takes it. A chain's setup is completed only after the last library is in, and the user's
 * extension overrides are loaded after that. The libraries sit in a process-wide list, which also
 * serves lookups of exported entries.
 */
#include "ide/projectmanager/engine/build/PmiToolChainManager.h"

#include <list>

#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/PmtToolChainPart.h"
#include "ide/projectmanager/engine/build/PmiToolChain.h"
#include "platform/DynamicLibrary.h"

namespace {

// Descriptor libraries stay loaded until the process ends: their parts and tools live in them.
std::vector<std::unique_ptr<platform::DynamicLibrary>>& LoadedLibraries()
{
    // Allocated and never deleted, so no destructor unloads the libraries while the process shuts
    // down.
    static auto* libraries = new std::vector<std::unique_ptr<platform::DynamicLibrary>>;
    return *libraries;
}

// A language library ("tgtdesc.ENU.so") is not a descriptor.
bool IsLanguageLibrary(const std::wstring& path)
{
    // Only the file name counts, so dots in folder names do no harm: "tgtdesc.ENU.so" has a second
    // dot and is skipped, "tgtdesc.so" has one and is loaded.
    size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    size_t first = name.find(L'.');
    return first != std::wstring::npos && name.find(L'.', first + 1) != std::wstring::npos;
}

}  // namespace

void* FindDescriptorEntry(const std::wstring& library, const char* name)
{
    // Libraries are compared by native path, the form they were loaded under; the error text is
    // dropped.
    const std::string path = NativePath(library);
    for (const auto& loaded : LoadedLibraries()) {
        if (loaded->Path() == path) {
            std::string error;
            return loaded->Entry(name, error);
        }
    }
    return nullptr;
}

PmiToolChainManager::PmiToolChainManager() = default;

PmiToolChainManager::~PmiToolChainManager()
{
    // The chains still exist here; the map destroys them after this body.
    for (auto& [name, chain] : chains_)
        chain->SaveExtensionOverrides();
}

void PmiToolChainManager::Scan()
{
    std::wstring installation = InstallDirectory();
    if (!installation.empty())
        ScanFolder(installation);
}

void PmiToolChainManager::ScanFolder(const std::wstring& installation)
{
    // The bin folder of every tool kit of the installation ("sam8\bin"), one level deep.
    std::list<std::wstring> kits;
    FindFiles(L"*", installation, kits, false);
    std::list<std::wstring> found;
    for (const std::wstring& kit : kits)
        FindFiles(L"tgtdesc*.so", JoinPath(kit, L"bin"), found, false);
    std::map<std::wstring, PmiStandardToolChain*> scan;
    for (const std::wstring& path : found) {
        if (!IsLanguageLibrary(path))
            LoadDescriptorLibrary(path, scan);
    }
    // Completed once per chain, since a family may gain parts from several libraries.
    for (auto& [name, chain] : scan)
        chain->CompleteSetup();
    for (auto& [name, chain] : chains_)
        chain->LoadExtensionOverrides();
}

void PmiToolChainManager::LoadDescriptorLibrary(const std::wstring& path,
                                                std::map<std::wstring, PmiStandardToolChain*>& scan)
{
    std::string error;
    std::unique_ptr<platform::DynamicLibrary> library = platform::DynamicLibrary::Load(NativePath(path), error);
    if (!library)
        return;
    auto* entry = library->EntryAs<CreateToolChainPart2Function>(kCreateToolChainPart2, error);
    PmtToolChainPart* part = entry ? entry() : nullptr;
    // Kept even when no part came back, because code of the library may already have run.
    LoadedLibraries().push_back(std::move(library));
    if (part == nullptr)
        return;
    std::wstring family = part->FamilyName();
    // A family new to this scan gets a null slot here, filled just below.
    PmiStandardToolChain*& chain = scan[family];
    if (chain == nullptr) {
        auto made = std::make_unique<PmiStandardToolChain>(family, part->DisplayName());
        chain = made.get();
        chains_[family] = std::move(made);
    }
    chain->AddPart(part, path);
    LogBuildUser(path);
}

PmiToolChain* PmiToolChainManager::FindChain(const std::wstring& name)
{
    auto it = chains_.find(name);
    return it == chains_.end() ? nullptr : it->second.get();
}

int PmiToolChainManager::GetToolChains(std::vector<PmiToolChain*>& chains)
{
    for (auto& [name, chain] : chains_)
        chains.push_back(chain.get());
    // Counts what the caller's list already held as well.
    return int(chains.size());
}
