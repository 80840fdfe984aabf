#pragma once
#include <memory>
#include <string>

#include "common/resources/ResLanguageFile.h"
#include "common/resources/ResModuleRecord.h"

class ResModuleState;

// The string-resource helpers every library and program of the IDE and the debugger carries.
// Each module links its own copy (the library is built with hidden symbols), so the state
// behind these functions belongs to the module that calls them.
//
// Start-up of a library: DbuCheckFrameworkVersion(&englishTable), then DbuInitResourceModule on
// a record {&englishTable, &englishTable}; at unload DbuExitResourceModule on that record.
// Start-up of a program: DbuCheckFrameworkVersion(&englishTable), then DbuInitModuleResources().

// The text shown for a string id that has no string.
inline constexpr const char* kResNotFound = "<?not found?>";
inline constexpr const wchar_t* kResNotFoundW = L"<?not found?>";

// Loads string ID of this module into TEXT; false and an empty TEXT when there is none.
bool LoadResourceString(unsigned id, std::string& text);
// The narrow (UTF-8) text of string ID, or "<?not found?>".
std::string ResString(unsigned id);
// The wide text of string ID, or L"<?not found?>".
std::wstring ResWString(unsigned id);

// The instance that answers this module's resource requests.
ResHandle DbuGetResourceInstance();
// Remembers this module's instance and reports its framework generation.
void DbuCheckFrameworkVersion(ResHandle instance);
// Finds and loads the language resource file for the module file at MODULEPATH: the current
// language's, else the English one; null when neither loads.
std::unique_ptr<ResLanguageFile> DbuLoadLanguageResourceModule(const std::string& modulePath);
// Registers a library's resource record and loads its language resource file.
void DbuInitResourceModule(ResModuleRecord& record);
// Unregisters the record and frees its language resource file.
void DbuExitResourceModule(ResModuleRecord& record);
// A program's start-up: language resources for the executable.
void DbuInitModuleResources();

// This module's resource state (for the framework's glue and for tests).
ResModuleState& DbuModuleResourceState();
