/*
 * Carries out one project's source-control commands through the entries of its provider's library
 * and keeps the last known status of the project's files. Open and Close begin and end the
 * provider's project, while destruction ends the connection's context. The commands that check
 * files in or out, undo a check-out or get the latest version log a result other than success and
 * then call RefreshStatus. That replaces the map from which Status answers without asking the
 * provider.
 */
#include "ide/projectmanager/gui/PgSccProject.h"

#include <QDialog>

#include <cstdio>
#include <cstring>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgSccDialogs.h"
#include "ide/projectmanager/gui/PgSccProvider.h"

namespace {

constexpr int kWarning = 2;

// The pointers refer into the strings of files, which must stay alive and unchanged until the
// provider's call returns.
std::vector<const char*> Paths(const std::vector<std::string>& files)
{
    std::vector<const char*> paths;
    for (const std::string& file : files)
        paths.push_back(file.c_str());
    return paths;
}

template <size_t N>
void Copy(char (&buffer)[N], const std::string& text)
{
    // Text that does not fit is cut and the terminator kept: a buffer of 32 takes the first 31
    // bytes of a longer name.
    std::snprintf(buffer, N, "%s", text.c_str());
}

}  // namespace

// Orders the status map by folded bytes, so two spellings that fold alike share one entry. Bytes
// compare as unsigned, which gives one order whether char is signed or not; when one name begins
// the other, the shorter comes first.
bool PgSccProject::NoCase::operator()(const std::string& a, const std::string& b) const
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char x = platform::FoldCase(a[i]), y = platform::FoldCase(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

PgSccProject::PgSccProject(std::string projectName, std::string auxProjectPath, std::string user, std::string localPath,
                           std::unique_ptr<PgSccConnection> connection, PmProject& project)
    : projectName_(std::move(projectName)), auxProjectPath_(std::move(auxProjectPath)), user_(std::move(user)),
      localPath_(std::move(localPath)), connection_(std::move(connection)), project_(project)
{
}

PgSccProject::~PgSccProject() { PgSccConnection::Close(std::move(connection_)); }

bool PgSccProject::Open()
{
    // Writable arrays rather than the strings' own storage, because the provider may write a user
    // name back; user is the one read again after the call.
    char user[PgScc::kUserLength], name[PgScc::kPathLength], local[PgScc::kPathLength], aux[PgScc::kPathLength];
    Copy(user, user_);
    Copy(name, projectName_);
    std::string path = localPath_;
    if (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    Copy(local, path);
    Copy(aux, auxProjectPath_);
    // Messages from the provider go to the log with their type as the severity; other types and
    // null text are dropped. The lambda captures nothing, which lets it pass as a plain function
    // pointer.
    const auto textOut = [](const char* text, int32_t type) -> int32_t {
        if (type >= PgScc::kMessageInfo && type <= PgScc::kMessageError && text)
            PgSccLog(type, text);
        return 0;
    };
    const PgScc::Entries& api = connection_->Api();
    const PgScc::Result result = api.SccOpenProject(connection_->Context(), connection_->Window(), user, name, local,
                                                    aux, "", textOut, PgScc::kOpenSilent);
    if (result != PgScc::kOk) {
        PgSccReport("OpenProject", result);
        return false;
    }
    // The provider may have filled the whole array, so the end is set before the text is read as a
    // string.
    user[PgScc::kUserLength - 1] = '\0';
    user_ = user;
    return true;
}

void PgSccProject::Close()
{
    const PgScc::Result result = connection_->Api().SccCloseProject(connection_->Context());
    if (result != PgScc::kOk) {
        PgSccReport("CloseProject", result);
        PgSccLog(kWarning, ResFormatStr(ResFormat(PgRes::kStrSccCloseFailed) % projectName_));
    }
}

PgSccStatus PgSccProject::Status(const std::string& file) const
{
    const auto found = status_.find(file);
    return found == status_.end() ? kPgSccNotControlled : found->second;
}

bool PgSccProject::RefreshStatus()
{
    std::vector<std::string> members;
    project_.GetMembers(&members);
    std::string folder;
    // Members outside the project's folder are not asked about and so show as not controlled. If
    // the variable does not expand, the whole member list is sent.
    if (project_.ExpandVar("$PROJ_DIR$", &folder)) {
        std::vector<std::string> inside;
        for (const std::string& member : members)
            if (member.compare(0, folder.size(), folder) == 0)
                inside.push_back(member);
        members.swap(inside);
    }
    std::vector<const char*> paths = Paths(members);
    // members, paths and raw run in parallel by index. The zeros matter: an entry the provider
    // leaves alone reads as not controlled.
    std::vector<int32_t> raw(members.size(), 0);
    const PgScc::Entries& api = connection_->Api();
    const PgScc::Result result =
        api.SccQueryInfo(connection_->Context(), static_cast<int32_t>(paths.size()), paths.data(), raw.data());
    if (result != PgScc::kOk) {
        PgSccReport("QueryInfo", result);
        return false;
    }
    std::map<std::string, PgSccStatus, NoCase> status;
    for (size_t i = 0; i < members.size(); ++i) {
        const int32_t s = raw[i];
        PgSccStatus code = 0;
        // The value -1 has every bit set and would pass all the tests below, so it is sorted out
        // first.
        if (s == -1 || s == 0) {
            code = kPgSccNotControlled;
        } else {
            if (s & PgScc::kStatusCheckedOut)
                code |= 1;
            if ((s & PgScc::kStatusOutOther) && (s & PgScc::kStatusOutExclusive))
                code |= 2;
            // An out-of-date file takes its modified flag from the provider's bits; another
            // controlled file is compared by checksum, one SccDiff call each. Checked out here and
            // differing gives 1 + 8 = 9, out of date and modified 4 + 8 = 12.
            if (s & PgScc::kStatusOutOfDate) {
                code |= 4;
                if (s & PgScc::kStatusModified)
                    code |= 8;
            } else if (api.SccDiff(connection_->Context(), connection_->Window(), paths[i], PgScc::kDiffQuickChecksum,
                                   nullptr) == PgScc::kFileDiffers) {
                code |= 8;
            }
        }
        status[members[i]] = code;
    }
    // The map is replaced once complete, so a failed query leaves the earlier statuses in place.
    status_.swap(status);
    return true;
}

void PgSccProject::CheckIn(const std::vector<std::string>& files, bool keep)
{
    PgSccCommandContext context{connection_.get(), PgScc::kCommandCheckin, nullptr,
                                connection_->AcceptsCheckInComment(), keep};
    PgSccCheckinDlg dialog(files, context);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<const char*> paths = Paths(files);
    const std::string comment = dialog.Comment();
    // A failure is logged and the status read again either way, since some files may have gone
    // through.
    PgSccReport("Checkin",
                connection_->Api().SccCheckin(connection_->Context(), connection_->Window(),
                                              static_cast<int32_t>(paths.size()), paths.data(), comment.c_str(),
                                              dialog.KeepCheckedOut() ? PgScc::kKeepCheckedOut : 0, context.options));
    RefreshStatus();
}

void PgSccProject::CheckOut(const std::vector<std::string>& files)
{
    PgSccCommandContext context{connection_.get(), PgScc::kCommandCheckout, nullptr,
                                connection_->AcceptsCheckOutComment(), false};
    std::vector<const char*> paths = Paths(files);
    const PgScc::Entries& api = connection_->Api();
    PgScc::Result result;
    // With no comment to ask for and no advanced options the dialog has nothing to offer and is
    // skipped; the provider gets an empty comment and null options.
    if (!context.commentsAccepted && !connection_->HasAdvancedOptions(PgScc::kCommandCheckout)) {
        result = api.SccCheckout(connection_->Context(), connection_->Window(), static_cast<int32_t>(paths.size()),
                                 paths.data(), "", 0, nullptr);
    } else {
        PgSccCheckoutDlg dialog(files, context);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const std::string comment = dialog.Comment();
        result = api.SccCheckout(connection_->Context(), connection_->Window(), static_cast<int32_t>(paths.size()),
                                 paths.data(), comment.c_str(), 0, context.options);
    }
    PgSccReport("Checkout", result);
    RefreshStatus();
}

void PgSccProject::UndoCheckOut(const std::vector<std::string>& files)
{
    std::vector<const char*> paths = Paths(files);
    PgSccReport("Uncheckout",
                connection_->Api().SccUncheckout(connection_->Context(), connection_->Window(),
                                                 static_cast<int32_t>(paths.size()), paths.data(), 0, nullptr));
    RefreshStatus();
}

void PgSccProject::GetLatest(const std::vector<std::string>& files)
{
    std::vector<const char*> paths = Paths(files);
    PgSccReport("Get", connection_->Api().SccGet(connection_->Context(), connection_->Window(),
                                                 static_cast<int32_t>(paths.size()), paths.data(), 0, nullptr));
    RefreshStatus();
}

bool PgSccProject::Diff(const std::string& file)
{
    const PgScc::Result result =
        connection_->Api().SccDiff(connection_->Context(), connection_->Window(), file.c_str(), 0, nullptr);
    // True means no difference. A difference and a failure both give false, but the failure is
    // also logged.
    if (result == PgScc::kOk)
        return true;
    if (result != PgScc::kFileDiffers) {
        PgSccReport("Diff", result);
        PgSccLog(kWarning, ResString(PgRes::kStrSccDiffFailed));
    }
    return false;
}

void PgSccProject::History(const std::string& file)
{
    const char* path = file.c_str();
    const PgScc::Result result =
        connection_->Api().SccHistory(connection_->Context(), connection_->Window(), 1, &path, 0, nullptr);
    // The provider answers kReloadFile when it changed the file, so the status is read again and
    // no error is logged.
    if (result == PgScc::kReloadFile)
        RefreshStatus();
    else
        PgSccReport("History", result);
}

void PgSccProject::Properties(const std::string& file)
{
    const PgScc::Result result =
        connection_->Api().SccProperties(connection_->Context(), connection_->Window(), file.c_str());
    if (result == PgScc::kReloadFile)
        RefreshStatus();
    else
        PgSccReport("Properties", result);
}
