/*
 * Compares a file's status with the last one taken and reports a difference through FileChanged.
 * The constructor takes the first status, so only later changes count.
 */
#include "ide/framework/gui/IfFileMonitor.h"

#include <sys/stat.h>
#include <unistd.h>

IfFileMonitor::IfFileMonitor(std::string path) : IfIdleChore(true), path_(std::move(path)) { Refresh(); }

bool IfFileMonitor::ReadStatus(const std::string& path, Status& status)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return false;
    status.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    status.accessed = static_cast<int64_t>(info.st_atim.tv_sec) * 1000000000 + info.st_atim.tv_nsec;
    status.size = info.st_size;
    status.readOnly = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return true;
}

void IfFileMonitor::Refresh() { existed_ = ReadStatus(path_, status_); }

bool IfFileMonitor::GetStatus(Status& status) const
{
    if (existed_)
        status = status_;
    return existed_;
}

bool IfFileMonitor::DoIdleWork()
{
    Status now;
    // A missing file leaves the old status in place, to be compared when the file returns.
    if (!ReadStatus(path_, now))
        return false;
    if (existed_ && now.modified == status_.modified && now.size == status_.size && now.readOnly == status_.readOnly)
        return false;
    // Stored before the call, so GetStatus inside FileChanged already gives the new status.
    status_ = now;
    existed_ = true;
    FileChanged();
    return false;
}
