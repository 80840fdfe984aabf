#include "common/resources/ResModuleState.h"

#include <algorithm>
#include <climits>

namespace {

// The English texts, which every module should have, whatever language is chosen.
constexpr const char* kEnglish = "ENU";

}  // namespace

ResModuleState::ResModuleState(ResFrameworkServices* services) : services_(services) {}

ResModuleState::~ResModuleState() = default;

ResFrameworkServices& ResModuleState::Services() const {
    return services_ ? *services_ : ResCurrentFrameworkServices();
}

void ResModuleState::CheckFrameworkVersion(ResHandle instance) {
    instance_ = instance;
    Services().IfCompareStubFrameworkGeneration(instance, kResFrameworkGeneration);
}

ResHandle ResModuleState::GetResourceInstance() const {
    return registered_ ? registered_->hResource : instance_;
}

bool ResModuleState::LoadResourceString(unsigned id, std::string& text) const {
    ResFrameworkServices& services = Services();
    const ResHandle resources = GetResourceInstance();
    if (ResHandle owner = services.IfDynamicCmdModule(id)) {
        if (owner != resources)
            return false;
        id = services.IfDynamicCmd2ModuleLocal(id);
    }
    if (resources != nullptr) {
        if (std::optional<std::string_view> found = resources->FindString(id)) {
            text = *found;
            return true;
        }
    }
    if (std::optional<std::string> found = services.ClassLibraryLoadString(id)) {
        text = std::move(*found);
        return true;
    }
    text.clear();
    return false;
}

std::unique_ptr<ResLanguageFile> ResModuleState::LoadLanguageResourceModule(const std::string& modulePath) const {
    const std::string language = Services().IfGetCurrentLanguage();

    // Folder (with its separator), and the file name without its last extension.
    const std::size_t slash = modulePath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = modulePath.rfind('.');
    const std::size_t nameEnd = dot == std::string::npos || dot < nameStart ? modulePath.size() : dot;
    const std::string stem = modulePath.substr(0, nameEnd);

    const auto load = [&](const std::string& code) -> std::unique_ptr<ResLanguageFile> {
        // The code comes from the user's settings: it must not lead out of the module's folder.
        if (code.find('/') != std::string::npos || code.find('\0') != std::string::npos)
            return nullptr;
        const std::string path = ResLanguageFileName(stem + "." + code + ".dll");
        if (path.size() >= PATH_MAX)
            return nullptr;
        return ResLanguageFile::Load(path);
    };

    // An empty language gives a name with two dots, which normally does not exist, so the
    // English file is used.
    if (std::unique_ptr<ResLanguageFile> file = load(language))
        return file;
    if (language == kEnglish)
        return nullptr;
    return load(kEnglish);
}

void ResModuleState::InitResourceModule(ResModuleRecord& record) {
    registered_ = &record;
    const std::optional<std::string> path = ResModuleFileName(record.hModule);
    if (!path)
        return;
    std::unique_ptr<ResLanguageFile> file = LoadLanguageResourceModule(*path);
    if (!file)
        return;
    Services().IfRegisterResourceModuleHandle(record.hModule, file.get());
    record.hResource = file.get();
    languageFiles_.push_back(std::move(file));
}

// A record whose hResource is not its module does not always hold a language file: a
// program's record holds the program's instance with no module. Only a file this state loaded
// is unregistered and freed, and the record then points at its module again, never at freed
// memory.
void ResModuleState::ReleaseLanguageFile(ResModuleRecord& record) {
    auto owned = std::find_if(languageFiles_.begin(), languageFiles_.end(),
                              [&](const std::unique_ptr<ResLanguageFile>& f) { return f.get() == record.hResource; });
    if (owned == languageFiles_.end())
        return;
    Services().IfUnregisterResourceModuleHandle(record.hModule);
    languageFiles_.erase(owned);
    record.hResource = record.hModule;
}

void ResModuleState::ExitResourceModule(ResModuleRecord& record) {
    if (registered_ == &record)
        registered_ = nullptr;
    ReleaseLanguageFile(record);
}

void ResModuleState::InitModuleResources() {
    ReleaseLanguageFile(programRecord_);
    programRecord_ = ResModuleRecord{nullptr, instance_};
    InitResourceModule(programRecord_);
    Services().SetClassLibraryResourceHandle(programRecord_.hResource);
}
