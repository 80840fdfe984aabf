#pragma once
#include <list>
#include <string>

#include "common/shellkit/IfExport.h"

// The installation's place in the registry and on disk. The registry is the ini-file store of
// platform/RegistryStore; a key is named by its path ("Software\Norvik Systems\Zentrio\3.1").

// An open registry key: the path of a key that existed when it was opened.
struct IfRegistryKey {
    std::string path;
};

// "Software\Norvik Systems\Zentrio\3.1"; true.
SHELLKIT_API bool IfGetZtRegistryRootString(std::string& root, std::string& unused);

// A named value of a key; false (out emptied) when the key or the value does not exist.
SHELLKIT_API bool IfGetRegistryValue(const IfRegistryKey& key, const std::string& valueName, std::string& out);
SHELLKIT_API bool IfGetRegistryValue(const std::string& subkey, const std::string& valueName, std::string& out);
// The value from the first child key (in creation order) of the subkey that has it.
SHELLKIT_API bool IfGetRegistryValueFromSubkeys(const std::string& subkey, const std::string& valueName,
                                                std::string& out);
SHELLKIT_API int IfGetNumberOfSubKeys(const IfRegistryKey& key);
SHELLKIT_API int IfGetNumberOfSubKeys(const std::string& subkey);
// Append the names of the child keys / values; false when the subkey does not exist.
SHELLKIT_API bool IfGetNamesOfSubkeys(const std::string& subkey, std::list<std::string>& names);
SHELLKIT_API bool IfGetNamesOfValues(const std::string& subkey, std::list<std::string>& names);

// A name that identifies this installation: the running program's full path with every ':',
// '\' and '/' replaced by '-'.
SHELLKIT_API bool IfGetCurrentInstallKey(std::string& out);
// The folder of the running program.
SHELLKIT_API bool IfGetCommonPath(std::string& out);
