#pragma once
#include <memory>
#include <string>
#include <vector>

class PgSccProvider;
class IScribepad;

// The module's source-control settings (section "SourceCodeControl" of the global options):
// read on first use, written back when the module ends.
struct PgSccOptions {
    int editorSave = 2;  // 0 no save, 1 save asking per document, 2 save without asking
    bool keepFilesCheckedOut = false;
    bool warnIfClosingWithFilesCheckedOut = false;
};

// The installed source-control providers, found in the registry when the module starts. A
// provider's library is used only when it lies in the installation's own folders: the registry
// here is a file any program of the user can write, and a library it names would run inside
// the IDE. The shipped IDE installs no provider.
class PgSccManager {
public:
    static PgSccManager* Create(void* window);
    static PgSccManager* Instance();
    static void Destroy();
    ~PgSccManager();

    PgSccProvider* FindProvider(const std::string& name) const;
    // None installed, or the choice cancelled: message 18564 and null.
    PgSccProvider* ChooseProvider();
    bool SaveEditorDocuments();
    PgSccOptions& Options();
    void* Window() const { return window_; }
    const std::vector<std::unique_ptr<PgSccProvider>>& Providers() const { return providers_; }

    // The registry keys providers register under.
    static constexpr const char* kRoot = "SOFTWARE\\SourceCodeControlProvider";
    static constexpr const char* kInstalled = "SOFTWARE\\SourceCodeControlProvider\\InstalledSCCProviders";

private:
    explicit PgSccManager(void* window);
    void Discover();
    void WriteOptions();

    void* window_;
    std::vector<std::unique_ptr<PgSccProvider>> providers_;
    IScribepad* editor_ = nullptr;
    std::unique_ptr<PgSccOptions> options_;
};
