#pragma once
#include <memory>
#include <string>

#include "ide/projectmanager/gui/PgSccApi.h"

namespace platform {
class DynamicLibrary;
}
class PgSccProject;
class PmProject;

// What source-control code logs: "SCC: " and the text, in the Build log.
void PgSccLog(int severity, const std::string& text);
// Logs a provider's result other than success: "SCC: <operation>: <result's name>".
void PgSccReport(const char* operation, PgScc::Result result);
// The user's name for the provider (at most 31 characters); empty, with a warning, when it
// cannot be had.
std::string PgSccUserName();

class PgSccProvider;

// One context of a provider: made by SccInitialize, ended by SccUninitialize.
class PgSccConnection {
public:
    PgSccConnection(void* window, PgSccProvider& provider);
    PgSccConnection(const PgSccConnection&) = delete;
    PgSccConnection& operator=(const PgSccConnection&) = delete;

    // SccUninitialize; the connection is gone afterwards.
    static void Close(std::unique_ptr<PgSccConnection> connection);
    // Asks the provider for the project's source-control project, which then owns the
    // connection; null (the connection left with the caller) when the provider refuses.
    static std::unique_ptr<PgSccProject> GetProjectPath(std::unique_ptr<PgSccConnection>& connection,
                                                        PmProject& project);
    bool AcceptsCheckInComment() const { return (caps_ & PgScc::kCapCommentCheckin) != 0; }
    bool AcceptsCheckOutComment() const { return (caps_ & PgScc::kCapCommentCheckout) != 0; }
    bool HasAdvancedOptions(int32_t command) const;
    void GetAdvancedOptions(int32_t command, void** options) const;

    const PgScc::Entries& Api() const { return api_; }
    void* Context() const { return context_; }
    void* Window() const { return window_; }
    const char* ProviderName() const { return providerName_; }
    int32_t Caps() const { return caps_; }

private:
    friend class PgSccProvider;
    void* window_;
    PgSccProvider& provider_;
    void* context_ = nullptr;
    char providerName_[PgScc::kNameLength] = {};
    int32_t caps_ = 0;
    char auxPathLabel_[PgScc::kNameLength] = {};
    int32_t checkoutCommentLength_ = 0;
    int32_t commentLength_ = 0;
    PgScc::Entries api_{};
};

// An installed provider: its name (shown, stored in workspaces), its server's name and library,
// and the library's entries once bound. A provider that is not reentrant serves one
// connection in the module's life.
class PgSccProvider {
public:
    PgSccProvider(std::string name, std::string serverName, std::string serverPath);
    ~PgSccProvider();

    // Loads the library and resolves its 23 entries; false (with a log entry) when the library
    // does not load or lacks an entry.
    bool Bind(void* window);
    std::unique_ptr<PgSccConnection> OpenConnection();

    const std::string& Name() const { return name_; }
    const std::string& ServerName() const { return serverName_; }
    const std::string& ServerPath() const { return serverPath_; }
    bool MayOpen() const { return mayOpen_; }

private:
    std::string name_, serverName_, serverPath_;
    std::unique_ptr<platform::DynamicLibrary> library_;
    void* window_ = nullptr;
    bool mayOpen_ = true;
    PgScc::Entries api_{};
};

// One check-in or check-out: the connection, the command, the provider's advanced-options block
// (filled by its own dialog), whether the provider takes a comment and the keep flag.
struct PgSccCommandContext {
    PgSccConnection* connection = nullptr;
    int32_t command = PgScc::kCommandCheckout;
    void* options = nullptr;
    bool commentsAccepted = false;
    bool keep = false;
};
