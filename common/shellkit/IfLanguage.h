#pragma once
#include <string>
#include <vector>

#include "common/resources/ResInstance.h"
#include "common/shellkit/IfExport.h"
#include "platform/TextConversion.h"

// The user-interface language, the installed languages, the naming of language-specific files
// (help.ENU.chm beside help.chm), the registry of modules' language resource libraries, and
// searches in narrow strings that step over multibyte characters. Narrow strings are UTF-8 here;
// IfM2U and IfU2M (platform/TextConversion.h) convert to and from wide strings.

// One installed language: its three-letter code ("ENU") and its name ("English").
struct IfLangStrings {
    std::string code;
    std::string name;
};

// The language of this session: the stored "LanguageSettings"/"CurrentLanguage" of the Global
// settings, read once per process; empty when unset.
SHELLKIT_API std::string IfGetCurrentLanguage();
// The same as IfSetNextSessionLanguage: the running session keeps its language.
SHELLKIT_API void IfSetCurrentLanguage(const std::string& code);
// The stored language, read each time.
SHELLKIT_API std::string IfGetNextSessionLanguage();
SHELLKIT_API void IfSetNextSessionLanguage(const std::string& code);

// Fills `languages` with the languages whose IDE resource file ("benchide.<CODE>.lang", the
// system's "benchide.<CODE>.dll") lies beside the running program and whose code is a known
// locale's; computed once per process. Returns their number.
SHELLKIT_API unsigned long IfGetInstalledLanguages(std::vector<IfLangStrings>* languages);
SHELLKIT_API bool IfIsInstalledLanguage(const std::wstring& code);

// help.chm -> help.<current language>.chm; a file name without a dot is unchanged.
SHELLKIT_API std::string IfLanguageSpecificFileName(const std::string& name);
SHELLKIT_API std::wstring IfLanguageSpecificFileNameW(const std::string& name);
// help.ENU.chm -> help.chm when ENU is installed; otherwise unchanged.
SHELLKIT_API std::string IfLanguageNeutralFileName(const std::string& name);
// False only for a file whose language part differs from the current language (case kept).
SHELLKIT_API bool IfIsActiveLanguageFile(const std::string& path);
SHELLKIT_API bool IfIsActiveLanguageFile(const std::wstring& path);

// The registry that maps a module to its language resource library.
SHELLKIT_API void IfRegisterResourceModuleHandle(ResHandle module, ResHandle library);
SHELLKIT_API void IfUnregisterResourceModuleHandle(ResHandle module);
// The registered library, or the module itself.
SHELLKIT_API ResHandle IfGetResourceModuleHandle(ResHandle module);

// Dynamic command ids are handed out by the GUI framework's command pool; this library knows
// them only through the lookup that pool installs, so that a module's resource helpers find
// the module's own string for a dynamic id without this library depending on the GUI.
class IfDynamicCmdLookup {
public:
    virtual ~IfDynamicCmdLookup() = default;
    // The module that holds the dynamic id, or null when it is not in use.
    virtual ResHandle Module(unsigned id) const = 0;
    // The module-local id of a dynamic id in use, else 0.
    virtual unsigned Local(unsigned id) const = 0;
};
// Installs the lookup (null removes it); without one no id is a dynamic command.
SHELLKIT_API void IfSetDynamicCmdLookup(const IfDynamicCmdLookup* lookup);

// Byte positions in UTF-8 strings, found character by character: a multibyte character is a
// unit, so a byte inside one never matches. std::string::npos when there is none.
SHELLKIT_API size_t IfMbFind(const std::string& text, char ch, size_t start = 0);
SHELLKIT_API size_t IfMbFind(const std::string& text, const std::string& what, size_t start = 0);
SHELLKIT_API size_t IfMbRFind(const std::string& text, char ch);
SHELLKIT_API size_t IfMbFindFirstOf(const std::string& text, const std::string& set);
SHELLKIT_API size_t IfMbFindLastOf(const std::string& text, const std::string& set);
// The last n characters (not bytes) of the text.
SHELLKIT_API std::string IfMbCStringRight(const std::string& text, size_t n);

// The rules behind the functions above with the language and the file list given, so that
// they are used (and tested) without the process's settings.
namespace IfLanguageRules {
// The code of a file name's language part (".XXX" before the file's extension), or empty.
SHELLKIT_API bool FindLanguagePart(const std::string& name, size_t& dot, std::string& code);
SHELLKIT_API std::string SpecificFileName(const std::string& name, const std::string& language);
SHELLKIT_API bool IsActiveLanguageFile(const std::string& path, const std::string& language);
// The installed languages among the file names of a folder.
SHELLKIT_API std::vector<IfLangStrings> InstalledLanguages(const std::vector<std::string>& fileNames);
}  // namespace IfLanguageRules
