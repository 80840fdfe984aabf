#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"

class PmiStandardToolChain;
class PmiToolChain;

// Finds the tool-chain descriptor libraries of the installation, builds one tool chain per
// family and keeps them for the life of the process. Descriptors are looked for only in the
// bin folders of the installation's tool kits (never through the working directory or the
// search path), and their libraries are never unloaded.
class PLANENGINE_API PmiToolChainManager {
public:
    PmiToolChainManager();
    ~PmiToolChainManager();
    PmiToolChainManager(const PmiToolChainManager&) = delete;
    PmiToolChainManager& operator=(const PmiToolChainManager&) = delete;

    // Scans the installation folder (the value of $ZT_DIR$ unless one is given).
    void Scan();
    void ScanFolder(const std::wstring& installation);
    PmiToolChain* FindChain(const std::wstring& name);
    // Alias of FindChain under the project model's name for it.
    PmiToolChain* FindToolChain(const std::wstring& name) { return FindChain(name); }
    int GetToolChains(std::vector<PmiToolChain*>& chains);
    // Loads one descriptor library into the chain of its family.
    void LoadDescriptorLibrary(const std::wstring& path, std::map<std::wstring, PmiStandardToolChain*>& scan);

private:
    std::map<std::wstring, std::unique_ptr<PmiStandardToolChain>> chains_;
};

// An exported entry of a descriptor library the manager loaded, found by the library's path;
// null when that library was not loaded or does not export the entry.
void* FindDescriptorEntry(const std::wstring& library, const char* name);
