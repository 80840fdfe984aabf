#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/TextCompare.h"

class PgSccConnection;
class PmProject;

// A file's source-control state as the project tree shows it: 128 not under source control,
// else the sum of 1 checked out by this user, 2 checked out exclusively by another user, 4 out
// of date and 8 modified.
using PgSccStatus = int;
inline constexpr PgSccStatus kPgSccNotControlled = 128;

// The binding of one project to a provider's project: the names the provider knows it by, the
// user, the project's folder, the connection (closed with the binding) and the status of its
// files, refreshed from the provider.
class PgSccProject {
public:
    PgSccProject(std::string projectName, std::string auxProjectPath, std::string user, std::string localPath,
                 std::unique_ptr<PgSccConnection> connection, PmProject& project);
    ~PgSccProject();

    bool Open();
    void Close();
    PgSccStatus Status(const std::string& file) const;
    bool RefreshStatus();
    bool Diff(const std::string& file);
    void History(const std::string& file);
    void Properties(const std::string& file);
    void CheckIn(const std::vector<std::string>& files, bool keep);
    void CheckOut(const std::vector<std::string>& files);
    void UndoCheckOut(const std::vector<std::string>& files);
    void GetLatest(const std::vector<std::string>& files);

    const std::string& ProjectName() const { return projectName_; }
    const std::string& AuxProjectPath() const { return auxProjectPath_; }
    const std::string& UserName() const { return user_; }
    void SetUserName(std::string user) { user_ = std::move(user); }
    const std::string& LocalPath() const { return localPath_; }
    PgSccConnection& Connection() const { return *connection_; }

private:
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    std::string projectName_, auxProjectPath_, user_, localPath_;
    std::unique_ptr<PgSccConnection> connection_;
    PmProject& project_;
    std::map<std::string, PgSccStatus, NoCase> status_;
};
