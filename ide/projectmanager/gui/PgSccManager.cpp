/*
 * Finds the source-control providers registered for the IDE, keeps those whose library lies in the
 * installation and binds, and holds the module's source-control options. Create stores the single
 * manager and runs Discover, which fills the provider list; Instance gives null before Create and
 * after Destroy. Options reads the settings at its first call, and Destroy writes them back before
 * it frees the manager.
 */
#include "ide/projectmanager/gui/PgSccManager.h"

#include <climits>
#include <cstdlib>
#include <list>

#include <QDialog>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfInstallation.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgSccCommands.h"
#include "ide/projectmanager/gui/PgSccDialogs.h"
#include "ide/projectmanager/gui/PgSccProvider.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "platform/Paths.h"

namespace {

constexpr int kWarning = 2, kError = 3;
constexpr uint32_t kErrorIcon = 0x10;
constexpr const char* kSection = "SourceCodeControl";

std::unique_ptr<PgSccManager>& TheManager()
{
    static std::unique_ptr<PgSccManager> manager;
    return manager;
}

// An empty result stands for a path that cannot be resolved, for instance one that does not exist;
// InInstallation then answers false.
std::string RealPath(const std::string& posix)
{
    char buffer[PATH_MAX];
    return ::realpath(posix.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The library lies below the installation's folder ($ZT_DIR$), symbolic links resolved.
bool InInstallation(const std::string& library)
{
    std::string root = "$ZT_DIR$", failed;
    if (!IfExpandSingleArgVars(root, false, failed))
        return false;
    const std::string realRoot = RealPath(platform::ToPosixPath(root));
    const std::string realLibrary = RealPath(platform::ToPosixPath(library));
    // The slash belongs to the compared prefix: with the root /opt/zt, /opt/zt/lib/a.so passes and
    // /opt/zt2/a.so does not.
    return !realRoot.empty() && !realLibrary.empty() &&
           realLibrary.compare(0, realRoot.size() + 1, realRoot + "/") == 0;
}

void Skipped(const std::string& name, const std::string& reason)
{
    PgSccLog(kWarning, ResFormatStr(ResFormat(PgRes::kStrSccProviderSkipped) % name % reason));
}

}  // namespace

PgSccManager* PgSccManager::Create(void* window)
{
    TheManager().reset(new PgSccManager(window));
    TheManager()->Discover();
    return TheManager().get();
}

PgSccManager* PgSccManager::Instance() { return TheManager().get(); }

void PgSccManager::Destroy()
{
    // The options live in the manager and must be written before it goes. The bindings end next,
    // while the providers still exist, because closing a connection calls an entry of the
    // provider's library.
    if (TheManager())
        TheManager()->WriteOptions();
    PgSccCommands::EndAllBindings();
    TheManager().reset();
}

PgSccManager::PgSccManager(void* window) : window_(window) {}

PgSccManager::~PgSccManager() = default;

void PgSccManager::Discover()
{
    std::string defaultKey;
    // The default key only decides whether the error below is logged; it selects no provider.
    if (!IfGetRegistryValue(kRoot, "ProviderRegKey", defaultKey))
        defaultKey = "<NONE>";
    std::list<std::string> names;
    if (!IfGetNamesOfValues(kInstalled, names))
        return;
    if (defaultKey == "<NONE>")
        PgSccLog(kError, ResString(PgRes::kStrSccNoDefaultProvider));
    for (const std::string& name : names) {
        std::string key, serverName, serverPath;
        // Two steps: the value under kInstalled names another key, and that key holds the server's
        // name and path. One missing value drops this provider and the loop goes on.
        if (!IfGetRegistryValue(kInstalled, name, key) || !IfGetRegistryValue(key, "SCCServerName", serverName) ||
            !IfGetRegistryValue(key, "SCCServerPath", serverPath)) {
            Skipped(name, ResString(PgRes::kStrSccRegistryIncomplete));
            continue;
        }
        // The registry is a file any program of the user can write: a library it names runs
        // inside the IDE only when the installation ships it.
        if (!InInstallation(serverPath)) {
            Skipped(name, ResFormatStr(ResFormat(PgRes::kStrSccOutsideInstallation) % serverPath));
            continue;
        }
        auto provider = std::make_unique<PgSccProvider>(name, serverName, serverPath);
        // Loading a library can already run code in it, so Bind has to stay behind the location
        // check.
        if (!provider->Bind(window_)) {
            Skipped(name, ResString(PgRes::kStrSccNotLoaded));
            continue;
        }
        providers_.push_back(std::move(provider));
    }
}

PgSccProvider* PgSccManager::FindProvider(const std::string& name) const
{
    for (const auto& provider : providers_)
        if (provider->Name() == name)
            return provider.get();
    return nullptr;
}

PgSccProvider* PgSccManager::ChooseProvider()
{
    // A single provider is taken without asking. An empty list and a cancelled dialog both fall
    // through to the message and null.
    if (providers_.size() == 1)
        return providers_.front().get();
    if (!providers_.empty()) {
        PgSccSelectProviderDlg dialog(providers_);
        if (dialog.exec() == QDialog::Accepted && dialog.Chosen())
            return dialog.Chosen();
    }
    PgWorkspace::Ask(ResString(PgRes::kStrSccNoProvider), kErrorIcon);
    return nullptr;
}

bool PgSccManager::SaveEditorDocuments()
{
    if (!editor_)
        if (IfUnknown* dispatch = IfComponentRegistry::Lookup("EditorDispatch"))
            editor_ = static_cast<IScribepad*>(dispatch->QueryInterface(IfScribepadCLSID()));
    if (!editor_)
        return true;
    // The low 16 bits of SaveAll's result decide: 0 is success, so 0x10000 still gives true and
    // 0x10001 gives false.
    switch (Options().editorSave) {
    case 0: return true;
    case 1: return (editor_->SaveAll(true) & 0xFFFF) == 0;
    default: return (editor_->SaveAll(false) & 0xFFFF) == 0;
    }
}

PgSccOptions& PgSccManager::Options()
{
    if (!options_) {
        options_ = std::make_unique<PgSccOptions>();
        IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
        unsigned long value = 0;
        // Stored values other than 0 and 1 become 2, so a 7 saves without asking. Where Load
        // fails, the default from PgSccOptions stays.
        if (storage.Load(kSection, "EditorSave", value))
            options_->editorSave = value == 0 || value == 1 ? static_cast<int>(value) : 2;
        if (storage.Load(kSection, "KeepFilesCheckedOut", value))
            options_->keepFilesCheckedOut = value != 0;
        if (storage.Load(kSection, "WarnIfClosingWithFilesCheckedOut", value))
            options_->warnIfClosingWithFilesCheckedOut = value != 0;
    }
    return *options_;
}

void PgSccManager::WriteOptions()
{
    // Options never asked for were never loaded, so the stored values are left as they are.
    if (!options_)
        return;
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    storage.Store(kSection, "EditorSave", static_cast<unsigned long>(options_->editorSave));
    storage.Store(kSection, "KeepFilesCheckedOut", static_cast<unsigned long>(options_->keepFilesCheckedOut));
    storage.Store(kSection, "WarnIfClosingWithFilesCheckedOut",
                  static_cast<unsigned long>(options_->warnIfClosingWithFilesCheckedOut));
}
