/*
 * Loads a provider's library, hands out connections to it and turns its results into log text.
 * Bind must succeed before OpenConnection can give anything; the new connection gets its own copy
 * of the entries and a context from SccInitialize. GetProjectPath then passes that connection on
 * to a PgSccProject, and Close ends its context. PgSccReport is where failed results of these
 * calls reach the log.
 */
#include "ide/projectmanager/gui/PgSccProvider.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfLogClient.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgSccProject.h"
#include "platform/DynamicLibrary.h"

namespace {

IfLogClient& Log()
{
    static IfLogClient client("Build", "PM");
    return client;
}

constexpr struct {
    PgScc::Result value;
    const char* name;
} kResultNames[] = {
    {7, "SCC_I_SHARESUBPROJOK"},
    {6, "SCC_I_FILEDIFFERS"},
    {5, "SCC_I_RELOADFILE"},
    {4, "SCC_I_FILENOTAFFECTED"},
    {3, "SCC_I_PROJECTCREATED"},
    {2, "SCC_I_OPERATIONCANCELED"},
    {1, "SCC_I_ADV_SUPPORT"},
    {0, "SCC_OK"},
    {-1, "SCC_E_INITIALIZEFAILED"},
    {-2, "SCC_E_UNKNOWNPROJECT"},
    {-3, "SCC_E_COULDNOTCREATEPROJECT"},
    {-4, "SCC_E_NOTCHECKEDOUT"},
    {-5, "SCC_E_ALREADYCHECKEDOUT"},
    {-6, "SCC_E_FILEISLOCKED"},
    {-7, "SCC_E_FILEOUTEXCLUSIVE"},
    {-8, "SCC_E_ACCESSFAILURE"},
    {-9, "SCC_E_CHECKINCONFLICT"},
    {-10, "SCC_E_FILEALREADYEXISTS"},
    {-11, "SCC_E_FILENOTCONTROLLED"},
    {-12, "SCC_E_FILEISCHECKEDOUT"},
    {-13, "SCC_E_NOSPECIFIEDVERSION"},
    {-14, "SCC_E_OPNOTSUPPORTED"},
    {-15, "SCC_E_NONSPECIFICERROR"},
    {-16, "SCC_E_OPNOTPERFORMED"},
    {-17, "SCC_E_TYPENOTSUPPORTED"},
    {-18, "SCC_E_VERIFYMERGE"},
    {-19, "SCC_E_FIXMERGE"},
    {-20, "SCC_E_SHELLFAILURE"},
    {-21, "SCC_E_INVALIDUSER"},
    {-22, "SCC_E_PROJECTALREADYOPEN"},
    {-23, "SCC_E_PROJSYNTAXERR"},
    {-24, "SCC_E_INVALIDFILEPATH"},
    {-25, "SCC_E_PROJNOTOPEN"},
    {-26, "SCC_E_NOTAUTHORIZED"},
    {-27, "SCC_E_FILESYNTAXERR"},
    {-28, "SCC_E_FILENOTEXIST"},
    {-29, "SCC_E_CONNECTIONFAILURE"},
};
// Guards against a lost or added row: results 7 down to -29 without a gap make 7 + 1 + 29 = 37.
static_assert(sizeof(kResultNames) / sizeof(kResultNames[0]) == 37);

constexpr int kInformation = 1, kWarning = 2, kError = 3;

}  // namespace

// Gives either a literal or the caller's buffer, so the buffer must outlive the use of the result.
// The longest text, UNKNOWN = -2147483648, takes 22 bytes with its terminator.
const char* PgScc::ResultName(Result result, char (&buffer)[32])
{
    for (const auto& entry : kResultNames)
        if (entry.value == result)
            return entry.name;
    std::snprintf(buffer, sizeof buffer, "UNKNOWN = %d", static_cast<int>(result));
    return buffer;
}

void PgSccLog(int severity, const std::string& text) { Log().Log(severity, "SCC: " + text); }

void PgSccReport(const char* operation, PgScc::Result result)
{
    // Informational results are logged as errors too, so callers that expect one, such as
    // kFileDiffers, test for it first. Result 2 from Checkout becomes SCC: Checkout:
    // SCC_I_OPERATIONCANCELED.
    if (result == PgScc::kOk)
        return;
    char buffer[32];
    PgSccLog(kError, std::string(operation) + ": " + PgScc::ResultName(result, buffer));
}

std::string PgSccUserName()
{
    char buffer[PgScc::kUserLength] = {};
    const passwd* entry = ::getpwuid(::geteuid());
    const char* name = entry ? entry->pw_name : nullptr;
    if (!name) {
        PgSccLog(kWarning, ResString(PgRes::kStrSccNoUserName));
        return {};
    }
    // A name that does not fit is refused, not cut, since a shortened one would be another name.
    // The check is also what lets strcpy below stay within the array.
    if (std::strlen(name) >= sizeof buffer) {
        PgSccLog(kWarning, ResString(PgRes::kStrSccUserNameLong));
        return {};
    }
    std::strcpy(buffer, name);
    return buffer;
}

PgSccConnection::PgSccConnection(void* window, PgSccProvider& provider) : window_(window), provider_(provider) {}

// Taking the pointer by value frees the connection on return, after SccUninitialize has used its
// context. Null is accepted and does nothing.
void PgSccConnection::Close(std::unique_ptr<PgSccConnection> connection)
{
    if (connection)
        PgSccReport("Uninitialize", connection->api_.SccUninitialize(connection->context_));
}

std::unique_ptr<PgSccProject> PgSccConnection::GetProjectPath(std::unique_ptr<PgSccConnection>& connection,
                                                              PmProject& project)
{
    const std::string file = project.FilePath();
    const size_t separator = file.find_last_of("\\/");
    const std::string folder = separator == std::string::npos ? std::string() : file.substr(0, separator + 1);
    char user[PgScc::kUserLength] = {};
    std::snprintf(user, sizeof user, "%s", PgSccUserName().c_str());
    char projectName[PgScc::kPathLength] = {}, auxPath[PgScc::kPathLength] = {}, localPath[PgScc::kPathLength] = {};
    std::snprintf(localPath, sizeof localPath, "%s", folder.c_str());
    int32_t isNew = 0;
    // user, localPath and the two empty arrays can be written by the provider, and the project is
    // built from what they hold afterwards.
    const PgScc::Result result = connection->api_.SccGetProjPath(connection->context_, connection->window_, user,
                                                                 projectName, localPath, auxPath, 0, &isNew);
    if (result != PgScc::kOk) {
        PgSccReport("GetProjPath", result);
        return nullptr;
    }
    return std::make_unique<PgSccProject>(projectName, auxPath, user, localPath, std::move(connection), project);
}

bool PgSccConnection::HasAdvancedOptions(int32_t command) const
{
    // With null in place of the options this asks whether there are any, without requesting a
    // block.
    return api_.SccGetCommandOptions(context_, window_, command, nullptr) == PgScc::kAdvancedSupport;
}

void PgSccConnection::GetAdvancedOptions(int32_t command, void** options) const
{
    PgSccReport("GetCommandOptions", api_.SccGetCommandOptions(context_, window_, command, options));
}

PgSccProvider::PgSccProvider(std::string name, std::string serverName, std::string serverPath)
    : name_(std::move(name)), serverName_(std::move(serverName)), serverPath_(std::move(serverPath))
{
}

PgSccProvider::~PgSccProvider() = default;

bool PgSccProvider::Bind(void* window)
{
    window_ = window;
    if (library_)
        return false;
    std::string error;
    library_ = platform::DynamicLibrary::Load(serverPath_, error);
    if (!library_) {
        PgSccLog(kError, ResString(PgRes::kStrSccLoadFailed));
        return false;
    }
    // Fills the structure as an array of pointers: Entries must hold nothing but function
    // pointers, in the number and order of kEntryNames, or calls would reach the wrong entry.
    auto** slots = reinterpret_cast<void**>(&api_);
    for (size_t i = 0; i < std::size(PgScc::kEntryNames); ++i) {
        slots[i] = library_->Entry(PgScc::kEntryNames[i], error);
        if (!slots[i]) {
            PgSccLog(kError, ResFormatStr(ResFormat(PgRes::kStrSccEntryMissing) % PgScc::kEntryNames[i]));
            // Entries already resolved point into the library, so they are cleared along with it.
            library_.reset();
            api_ = {};
            return false;
        }
    }
    return true;
}

std::unique_ptr<PgSccConnection> PgSccProvider::OpenConnection()
{
    if (!mayOpen_ || !library_)
        return nullptr;
    auto connection = std::make_unique<PgSccConnection>(window_, *this);
    connection->api_ = api_;
    const PgScc::Result result = api_.SccInitialize(
        &connection->context_, window_, "Norvik Zentrio IDE", connection->providerName_, &connection->caps_,
        connection->auxPathLabel_, &connection->checkoutCommentLength_, &connection->commentLength_);
    connection->providerName_[PgScc::kNameLength - 1] = '\0';
    if (result == PgScc::kOk) {
        // The first success without the reentrant flag turns mayOpen_ off for good. A failed
        // SccInitialize leaves it on, so another try is possible.
        mayOpen_ = (connection->caps_ & PgScc::kCapReentrant) != 0;
        return connection;
    }
    PgSccReport("Initialize", result);
    // Ended here because the null result leaves the caller nothing to pass to Close.
    PgSccReport("Uninitialize", api_.SccUninitialize(connection->context_));
    return nullptr;
}
