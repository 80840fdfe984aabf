#pragma once
#include <cstdint>
#include <string>

#include "ide/framework/gui/IfGuiExport.h"
#include "ide/framework/gui/IfIdleChore.h"

// Watches one file at idle time (while the application is in the foreground) and tells its
// owner when the file's modification time, size or write permission changed. A file that is
// missing is not reported; when it appears again changed, it is.
class SHELLKITGUI_API IfFileMonitor : public IfIdleChore {
public:
    struct Status {
        int64_t modified = 0;  // nanoseconds
        int64_t accessed = 0;
        int64_t size = 0;
        bool readOnly = false;
    };

    explicit IfFileMonitor(std::string path);
    bool DoIdleWork() override;
    // The last known status; false when the file did not exist then.
    bool GetStatus(Status& status) const;
    // Takes the status again without reporting.
    void Refresh();

    virtual void FileChanged() = 0;

    static bool ReadStatus(const std::string& path, Status& status);

private:
    std::string path_;
    Status status_;
    bool existed_ = false;
};
