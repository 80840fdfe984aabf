/*
 * Keeps the user-interface language in the Global settings, finds the languages installed beside
 * the program, and adds or strips the language part of file names. The session language is frozen
 * at its first read while writes reach only the stored value, so a change shows in the next
 * process. The file-name functions without a language argument feed session state into the rules
 * in IfLanguageRules. The service object hands modules the session language, the map of resource
 * libraries and the optional dynamic command lookup. The UTF-8 searches all rest on
 * CharacterStarts.
 */
#include "common/shellkit/IfLanguage.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <optional>

#include "common/resources/ResFrameworkServices.h"
#include "common/shellkit/IfInstallation.h"
#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include <cctype>

namespace {

constexpr const char* kSection = "LanguageSettings";
constexpr const char* kKey = "CurrentLanguage";

// The locales a language can be installed for: the three-letter abbreviations of the system's
// locales and the names of their languages. A later entry with the same code would replace an
// earlier name, as the locale enumeration does.
struct Locale {
    const char* code;
    const char* name;
};
constexpr Locale kLocales[] = {
    {"ENU", "English"},    {"ENG", "English"},   {"DEU", "German"},     {"FRA", "French"},
    {"ITA", "Italian"},    {"ESN", "Spanish"},   {"ESP", "Spanish"},    {"NLD", "Dutch"},
    {"SVE", "Swedish"},    {"DAN", "Danish"},    {"NOR", "Norwegian"},  {"FIN", "Finnish"},
    {"PTB", "Portuguese"}, {"PTG", "Portuguese"}, {"PLK", "Polish"},    {"CSY", "Czech"},
    {"HUN", "Hungarian"},  {"RUS", "Russian"},   {"TRK", "Turkish"},    {"ELL", "Greek"},
    {"JPN", "Japanese"},   {"KOR", "Korean"},    {"CHS", "Chinese"},    {"CHT", "Chinese"},
};

std::optional<std::string> LocaleName(const std::string& code)
{
    std::optional<std::string> name;
    // Runs to the end instead of stopping at the first hit, which is what lets a later entry win.
    // The comparison minds letter case, so "enu" finds nothing.
    for (const Locale& locale : kLocales) {
        if (code == locale.code)
            name = locale.name;
    }
    return name;
}

std::string ReadStoredLanguage()
{
    IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Global");
    std::string code;
    // Without a Global storage the code stays empty, just as for a language that was never set.
    if (storage != nullptr) {
        IfPerIStream in(*storage, kSection, kKey);
        in >> code;
    }
    return code;
}

std::string Lower(std::string text)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which UTF-8 bytes are where char is signed. The length does not change, so positions found
    // in the lowered text also hold in the original.
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

std::map<ResHandle, ResHandle>& ResourceModules()
{
    // A function-local static exists from its first use, so a module may register even during
    // static initialisation.
    static std::map<ResHandle, ResHandle> modules;
    return modules;
}

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
size_t SequenceLength(unsigned char lead)
{
    // Tested from the highest lead byte down: 0xE4 gives 3 and 0xC3 gives 2. Continuation bytes
    // (0x80 to 0xBF) and bytes from 0xF8 up end at 1 and count as characters of their own.
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Start positions of the characters of the text.
std::vector<size_t> CharacterStarts(const std::string& text)
{
    std::vector<size_t> starts;
    // The step is capped at the bytes that remain, so a character cut off at the end is still
    // listed. A letter, a two-byte character and a letter give the starts 0, 1 and 3.
    for (size_t at = 0; at < text.size(); at += std::min(SequenceLength(static_cast<unsigned char>(text[at])), text.size() - at))
        starts.push_back(at);
    return starts;
}

std::string CharacterAt(const std::string& text, size_t at)
{
    // The position must be a character start inside the text. substr shortens the length at the
    // end, so a cut-off character yields the bytes there are.
    return text.substr(at, SequenceLength(static_cast<unsigned char>(text[at])));
}

bool InSet(const std::string& set, const std::string& character)
{
    for (size_t at : CharacterStarts(set)) {
        if (CharacterAt(set, at) == character)
            return true;
    }
    return false;
}

const IfDynamicCmdLookup*& DynamicCmdLookup()
{
    // Handed out by reference so that IfSetDynamicCmdLookup can assign through it. The lookup is
    // not owned and must stay alive until it is replaced or removed.
    static const IfDynamicCmdLookup* lookup = nullptr;
    return lookup;
}

// The module's services for the resource helpers that every module carries.
class FrameworkResourceServices : public ResFrameworkServices {
public:
    void IfCompareStubFrameworkGeneration(ResHandle, int) override {}
    // The leading :: selects the free function; the bare name would find this method again and
    // recurse without end.
    std::string IfGetCurrentLanguage() const override { return ::IfGetCurrentLanguage(); }
    void IfRegisterResourceModuleHandle(ResHandle module, ResHandle library) override
    {
        ::IfRegisterResourceModuleHandle(module, library);
    }
    void IfUnregisterResourceModuleHandle(ResHandle module) override { ::IfUnregisterResourceModuleHandle(module); }
    // Dynamic commands belong to the GUI framework; a process without it has none.
    ResHandle IfDynamicCmdModule(unsigned id) const override
    {
        const IfDynamicCmdLookup* lookup = DynamicCmdLookup();
        return lookup ? lookup->Module(id) : nullptr;
    }
    unsigned IfDynamicCmd2ModuleLocal(unsigned id) const override
    {
        const IfDynamicCmdLookup* lookup = DynamicCmdLookup();
        return lookup ? lookup->Local(id) : 0;
    }
    void SetClassLibraryResourceHandle(ResHandle resources) override { defaults_.SetClassLibraryResourceHandle(resources); }
    std::optional<std::string> ClassLibraryLoadString(unsigned id) const override
    {
        return defaults_.ClassLibraryLoadString(id);
    }

private:
    // Takes the two class library calls, which are forwarded unchanged.
    ResDefaultFrameworkServices defaults_;
};

}  // namespace

// C linkage keeps the exported name unmangled, so it can be found by this plain name. The object
// is static and must not be deleted by the caller.
extern "C" __attribute__((visibility("default"))) ResFrameworkServices* IfResourceFrameworkServices()
{
    static FrameworkResourceServices services;
    return &services;
}

std::string IfGetCurrentLanguage()
{
    // The first call decides for the whole process: if the Global storage is not available by
    // then, the session stays with an empty code.
    static const std::string language = ReadStoredLanguage();
    return language;
}

void IfSetCurrentLanguage(const std::string& code) { IfSetNextSessionLanguage(code); }

std::string IfGetNextSessionLanguage() { return ReadStoredLanguage(); }

void IfSetNextSessionLanguage(const std::string& code)
{
    // The code is not checked against the known locales, and without a Global storage nothing is
    // written and the caller is not told.
    if (IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Global")) {
        IfPerOStream out(*storage, kSection, kKey);
        out << code;
    }
}

std::vector<IfLangStrings> IfLanguageRules::InstalledLanguages(const std::vector<std::string>& fileNames)
{
    // The system's "benchide.<CODE>.dll" resource libraries are language files here.
    // The code is what stands between "benchide." and the last ".lang" after it (letter case
    // of those two words does not matter).
    static const std::string kPrefix = "benchide.";
    static const std::string kSuffix = ".lang";
    std::vector<IfLangStrings> languages;
    for (const std::string& file : fileNames) {
        const std::string lowered = Lower(file);
        const size_t prefix = lowered.find(kPrefix);
        const size_t suffix = lowered.rfind(kSuffix);
        // The last test rejects names with nothing between the two words. In "benchide.lang" the
        // suffix starts at 8, before the prefix ends at 9.
        if (prefix == std::string::npos || suffix == std::string::npos || suffix <= prefix + kPrefix.size())
            continue;
        // Cut from the original name, so the code keeps its letter case. In
        // "/opt/benchide.ENU.lang" the prefix is at 5 and the suffix at 17, so three characters
        // are taken from 14.
        std::string code = file.substr(prefix + kPrefix.size(), suffix - prefix - kPrefix.size());
        // An unknown code drops the file. LocaleName minds case, so "benchide.enu.lang" is dropped
        // too.
        if (std::optional<std::string> name = LocaleName(code))
            languages.push_back({code, *name});
    }
    return languages;
}

unsigned long IfGetInstalledLanguages(std::vector<IfLangStrings>* languages)
{
    // The lambda runs on the first call only, so language files added later are not seen until the
    // program restarts.
    static const std::vector<IfLangStrings> installed = [] {
        std::vector<std::string> files;
        std::string folder;
        if (IfGetCommonPath(folder)) {
            if (DIR* dir = ::opendir(folder.c_str())) {
                while (dirent* entry = ::readdir(dir)) {
                    std::string path = folder + '/' + entry->d_name;
                    struct stat info {};
                    std::string name = entry->d_name;
                    // The cheap name test comes first, so stat runs only on candidates; unlike
                    // InstalledLanguages it minds letter case. stat follows links, so a link to a
                    // regular file counts.
                    if (name.starts_with("benchide.") && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                        files.push_back(path);
                }
                ::closedir(dir);
            }
        }
        std::sort(files.begin(), files.end());  // a stable order whatever the directory's order
        return IfLanguageRules::InstalledLanguages(files);
    }();
    // Null is allowed for callers that want only the number; otherwise the previous content is
    // replaced.
    if (languages != nullptr)
        *languages = installed;
    return static_cast<unsigned long>(installed.size());
}

bool IfIsInstalledLanguage(const std::wstring& code)
{
    std::vector<IfLangStrings> languages;
    IfGetInstalledLanguages(&languages);
    // Both sides are lowered, so "enu" counts as installed when ENU is.
    std::string narrow = Lower(IfU2M(code));
    return std::any_of(languages.begin(), languages.end(),
                       [&](const IfLangStrings& language) { return Lower(language.code) == narrow; });
}

bool IfLanguageRules::FindLanguagePart(const std::string& name, size_t& dot, std::string& code)
{
    size_t fileStart = name.find_last_of("\\/");
    fileStart = fileStart == std::string::npos ? 0 : fileStart + 1;
    size_t extension = name.rfind('.');
    // A dot in a folder name is no extension: "dir.x/readme" has none. On failure dot and code
    // keep their old values.
    if (extension == std::string::npos || extension < fileStart)
        return false;
    std::string lowered = Lower(name);
    std::string suffix = lowered.substr(extension);
    // Looks for a dot with exactly three characters between it and the extension. In
    // "help.ENU.chm" the dot at 4 fits because ".chm" follows at 8, while "help.en.chm" has no
    // such dot. The three characters need not be a known code: "setup.old.exe" yields "old".
    for (size_t at = lowered.find('.'); at != std::string::npos; at = lowered.find('.', at + 1)) {
        // Later dots lie further right, so once the extension no longer fits behind one, none
        // after it can match.
        if (at + 4 + suffix.size() > lowered.size())
            break;
        if (lowered.compare(at + 4, suffix.size(), suffix) == 0) {
            dot = at;
            code = name.substr(at + 1, 3);
            return true;
        }
    }
    return false;
}

std::string IfLanguageRules::SpecificFileName(const std::string& name, const std::string& language)
{
    size_t fileStart = name.find_last_of("\\/");
    fileStart = fileStart == std::string::npos ? 0 : fileStart + 1;
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < fileStart)
        return name;
    return name.substr(0, dot) + '.' + language + name.substr(dot);
}

bool IfLanguageRules::IsActiveLanguageFile(const std::string& path, const std::string& language)
{
    size_t dot = 0;
    std::string code;
    // The call must stand on the left, since it fills the code that the right side compares. A
    // file without a language part is active in every language.
    return !FindLanguagePart(path, dot, code) || code == language;
}

std::string IfLanguageSpecificFileName(const std::string& name)
{
    return IfLanguageRules::SpecificFileName(name, IfGetCurrentLanguage());
}

std::wstring IfLanguageSpecificFileNameW(const std::string& name) { return IfM2U(IfLanguageSpecificFileName(name)); }

std::string IfLanguageNeutralFileName(const std::string& name)
{
    size_t dot = 0;
    std::string code;
    // Requiring an installed language keeps a name such as "setup.old.exe" whole.
    if (!IfLanguageRules::FindLanguagePart(name, dot, code) || !IfIsInstalledLanguage(IfM2U(code)))
        return name;
    // Skips the dot and the three letters: in "help.ENU.chm" dot is 4, so "help" and ".chm" are
    // joined.
    return name.substr(0, dot) + name.substr(dot + 4);
}

bool IfIsActiveLanguageFile(const std::string& path)
{
    return IfLanguageRules::IsActiveLanguageFile(path, IfGetCurrentLanguage());
}

bool IfIsActiveLanguageFile(const std::wstring& path) { return IfIsActiveLanguageFile(IfU2M(path)); }

void IfSetDynamicCmdLookup(const IfDynamicCmdLookup* lookup) { DynamicCmdLookup() = lookup; }

// Registering a module again replaces its library. The map only holds handles and releases none of
// them.
void IfRegisterResourceModuleHandle(ResHandle module, ResHandle library) { ResourceModules()[module] = library; }

void IfUnregisterResourceModuleHandle(ResHandle module) { ResourceModules().erase(module); }

ResHandle IfGetResourceModuleHandle(ResHandle module)
{
    auto it = ResourceModules().find(module);
    return it == ResourceModules().end() ? module : it->second;
}

size_t IfMbFind(const std::string& text, char ch, size_t start) { return IfMbFind(text, std::string(1, ch), start); }

size_t IfMbFind(const std::string& text, const std::string& what, size_t start)
{
    // The walk begins at 0 even for a later start, because character boundaries are counted from
    // the front. If start falls inside a character, the next one is the first tested. An empty
    // search text matches at the first position tested.
    for (size_t at : CharacterStarts(text)) {
        if (at >= start && text.compare(at, what.size(), what) == 0)
            return at;
    }
    return std::string::npos;
}

size_t IfMbRFind(const std::string& text, char ch)
{
    size_t found = std::string::npos;
    for (size_t at : CharacterStarts(text)) {
        // The lead byte of a multibyte sequence is no character by itself, so searching for one
        // finds nothing.
        if (text[at] == ch && SequenceLength(static_cast<unsigned char>(ch)) == 1)
            found = at;
    }
    return found;
}

size_t IfMbFindFirstOf(const std::string& text, const std::string& set)
{
    for (size_t at : CharacterStarts(text)) {
        if (InSet(set, CharacterAt(text, at)))
            return at;
    }
    return std::string::npos;
}

size_t IfMbFindLastOf(const std::string& text, const std::string& set)
{
    size_t found = std::string::npos;
    for (size_t at : CharacterStarts(text)) {
        // No early return: each later hit overwrites the earlier one, which leaves the last.
        if (InSet(set, CharacterAt(text, at)))
            found = at;
    }
    return found;
}

std::string IfMbCStringRight(const std::string& text, size_t n)
{
    std::vector<size_t> starts = CharacterStarts(text);
    // A text of n characters or fewer comes back whole, which also covers the empty text.
    if (starts.size() <= n)
        return text;
    return text.substr(starts[starts.size() - n]);
}
