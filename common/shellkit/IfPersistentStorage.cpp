#include "common/shellkit/IfPersistentStorage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/Environment.h"
#include "platform/IniFile.h"

namespace {

constexpr const char* kGlobalName = "Global";
constexpr const char* kGlobalFile = "benchide.ini";
constexpr const char* kOptionFolder = "Norvik Zentrio";

std::map<std::string, IfPersistentStorage*>& Registry()
{
    static std::map<std::string, IfPersistentStorage*> registry;
    return registry;
}

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// What the option storage directory is derived from.
std::string SettingsEnvironment()
{
    return platform::GetEnvironmentValue("XDG_CONFIG_HOME").value_or("") + '\n' +
           platform::GetEnvironmentValue("HOME").value_or("");
}

// The files a batch holds, with whether they changed and their text when the batch took
// them, and the batches' depth.
struct Held {
    std::unique_ptr<platform::IniFile> file;
    bool changed = false;
    std::string original;
};
std::map<std::string, Held>& HeldFiles()
{
    static std::map<std::string, Held> files;
    return files;
}
int& BatchDepth()
{
    static int depth = 0;
    return depth;
}

// The file a batch holds, read when the batch first needs it.
Held& HeldFile(const std::string& path)
{
    Held& held = HeldFiles()[path];
    if (!held.file) {
        held.file = std::make_unique<platform::IniFile>(path);
        held.file->Load();
        held.original = held.file->Text();
    }
    return held;
}

// The ini file as it stands now: inside a batch as the batch holds it (read once), else read
// into `scratch`; a file that does not exist yet reads as empty.
const platform::IniFile& ReadFile(const std::string& path, platform::IniFile& scratch)
{
    if (BatchDepth() > 0)
        return *HeldFile(path).file;
    scratch.Load();
    return scratch;
}

// Runs a change on the file and saves it, or, inside a batch, on the file the batch holds.
template <typename Change>
bool ChangeFile(const std::string& path, Change change)
{
    if (BatchDepth() == 0) {
        platform::IniFile file(path);
        file.Load();
        return change(file) && file.Save();
    }
    Held& held = HeldFile(path);
    const bool changed = change(*held.file);
    held.changed = held.changed || changed;
    return changed;
}

std::string EncodeBytes(const unsigned char* bytes, unsigned count)
{
    std::string text;
    text.reserve(2 * size_t(count));
    for (unsigned i = 0; i < count; ++i) {
        text += char('A' + (bytes[i] & 0x0F));
        text += char('A' + (bytes[i] >> 4));
    }
    return text;
}

}  // namespace

bool IfGetOptionStorageDirectory(std::string& out)
{
    std::string base;
    std::optional<std::string> config = platform::GetEnvironmentValue("XDG_CONFIG_HOME");
    if (config && !config->empty() && (*config)[0] == '/') {
        base = *config;
    } else {
        std::optional<std::string> home = platform::GetEnvironmentValue("HOME");
        if (!home || home->empty() || (*home)[0] != '/')
            return false;
        base = *home + "/.config";
    }
    if (base.back() != '/')
        base += '/';
    out = base + kOptionFolder;
    // One level only, as the settings folder always has; a failure shows at the first write.
    ::mkdir(out.c_str(), 0777);
    return true;
}

IfPersistentStorage::IfPersistentStorage(const char* name, const char* iniPath)
    : name_(Text(name)), path_(Text(iniPath))
{
    Registry()[name_] = this;
}

IfPersistentStorage::IfPersistentStorage(Unregistered, const char* name)
    : name_(Text(name)), registered_(false)
{
}

IfPersistentStorage::~IfPersistentStorage()
{
    if (!registered_)
        return;
    // A storage that replaced this one under the same name keeps its entry.
    auto it = Registry().find(name_);
    if (it != Registry().end() && it->second == this)
        Registry().erase(it);
}

IfPersistentStorage* IfPersistentStorage::GetStorage(const char* name)
{
    std::string key = Text(name);
    auto it = Registry().find(key);
    if (it != Registry().end()) {
        IfPersistentStorage* found = it->second;
        if (found->followsEnvironment_ && found->environment_ != SettingsEnvironment()) {
            std::string folder;
            found->path_ = IfGetOptionStorageDirectory(folder) ? folder + "/" + kGlobalFile : std::string();
            found->environment_ = SettingsEnvironment();
        }
        return found;
    }
    if (key != kGlobalName)
        return nullptr;
    std::string folder;
    if (!IfGetOptionStorageDirectory(folder))
        return nullptr;
    static std::unique_ptr<IfPersistentStorage> global;
    global = std::make_unique<IfPersistentStorage>(kGlobalName, (folder + "/" + kGlobalFile).c_str());
    global->followsEnvironment_ = true;
    global->environment_ = SettingsEnvironment();
    return global.get();
}

IfPersistentStorage& IfPersistentStorage::GetGlobalOptionStorage()
{
    if (IfPersistentStorage* storage = GetStorage(kGlobalName))
        return *storage;
    static IfPersistentStorage nowhere(Unregistered{}, kGlobalName);
    return nowhere;
}

IfPersistentStorage& IfPersistentStorage::GetSessionOptionStorage()
{
    IfPersistentStorage* storage = GetStorage("Debug");
    if (storage == nullptr)
        throw std::logic_error("the debugger's session settings are used before a project opened them");
    return *storage;
}

void IfPersistentStorage::SetPathName(const char* path)
{
    path_ = Text(path);
    followsEnvironment_ = false;
}

bool IfPersistentStorage::Write(const char* section, const char* key, const std::string& value)
{
    if (path_.empty())
        return false;
    return ChangeFile(path_, [&](platform::IniFile& file) { return file.Set(Text(section), Text(key), value); });
}

bool IfPersistentStorage::Store(const char* section, const char* key, const char* text)
{
    return Write(section, key, Text(text));
}

bool IfPersistentStorage::Store(const char* section, const char* key, const std::string& text)
{
    return Write(section, key, text);
}

bool IfPersistentStorage::Store(const char* section, const char* key, unsigned long value)
{
    return Write(section, key, std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value))));
}

bool IfPersistentStorage::Store(const char* section, const char* key, const unsigned char* bytes, unsigned count)
{
    return Write(section, key, EncodeBytes(bytes, count));
}

bool IfPersistentStorage::Load(const char* section, const char* key, std::string& out) const
{
    out.clear();
    if (path_.empty())
        return false;
    platform::IniFile scratch(path_);
    std::optional<std::string> value = ReadFile(path_, scratch).Get(Text(section), Text(key));
    if (value)
        out = value->substr(0, kMaxValueLength);
    return !out.empty();
}

int IfPersistentStorage::Load(const char* section, const char* key, char* buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return 0;
    std::string value;
    Load(section, key, value);
    size_t n = std::min(value.size(), size_t(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return int(n);
}

int IfPersistentStorage::Load(const char* section, const char* key, unsigned char* bytes, unsigned count) const
{
    std::string value;
    Load(section, key, value);
    size_t pairs = std::min(value.size() / 2, size_t(count));
    int decoded = 0;
    for (size_t i = 0; i < pairs; ++i) {
        unsigned char low = static_cast<unsigned char>(value[2 * i] - 'A');
        unsigned char high = static_cast<unsigned char>(value[2 * i + 1] - 'A');
        if (low > 15 || high > 15)
            break;
        bytes[decoded++] = static_cast<unsigned char>(low | (high << 4));
    }
    return decoded;
}

bool IfPersistentStorage::Load(const char* section, const char* key, unsigned long& out) const
{
    if (path_.empty())
        return false;
    platform::IniFile scratch(path_);
    const platform::IniFile& file = ReadFile(path_, scratch);
    // Two reads with different defaults tell a stored 65001 from a missing key, as the
    // system's integer reader has no "missing" answer of its own.
    long long value = file.GetInt(Text(section), Text(key), 65001);
    if (value == 65001 && file.GetInt(Text(section), Text(key), 8888888) == 8888888)
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

bool IfPersistentStorage::DeleteSection(const char* section)
{
    if (path_.empty())
        return false;
    return ChangeFile(path_, [&](platform::IniFile& file) { return file.DeleteSection(Text(section)); });
}

bool IfPersistentStorage::DeleteKey(const char* section, const char* key)
{
    if (path_.empty())
        return false;
    return ChangeFile(path_, [&](platform::IniFile& file) { return file.DeleteKey(Text(section), Text(key)); });
}

IfPersistentStorage::Batch::Batch() { ++BatchDepth(); }

IfPersistentStorage::Batch::~Batch()
{
    if (--BatchDepth() > 0)
        return;
    std::map<std::string, Held> held;
    held.swap(HeldFiles());
    // A file whose entries were written with the values they had is left as it is: a start-up
    // that stores every setting again wrote (and synced) the whole file each time.
    for (auto& [path, file] : held)
        if (file.changed && file.file->Text() != file.original)
            file.file->Save();
}
