#pragma once
#include <string>

#include "ToolUtil/general/GeEvent.h"

// Kind 0: the Build message filter changed.
struct IlLogOptionsEvent {
    int kind = 0;
};

// The options of the message windows, kept in section "Log" of the Global settings: the lowest
// severity the Build window shows (3 errors, 2 warnings, 1 information, 0 user messages) and
// the build log file (enabled, emptied at the first write of a run (0) or at every build (1),
// its name). Read when first used; written when the module shuts down.
class IlLogOptionsMgr {
public:
    static IlLogOptionsMgr& Instance();
    // Writes the options and forgets the instance.
    static void Release();

    int MessageFilter() const { return filter_; }
    void SetMessageFilter(int filter);
    bool LogEnabled() const { return enabled_; }
    void SetLogEnabled(bool enabled) { enabled_ = enabled; }
    int LogOption() const { return option_; }
    void SetLogOption(int option);
    const std::string& LogFilename() const { return filename_; }
    void SetLogFilename(const std::string& filename) { filename_ = filename; }

private:
    IlLogOptionsMgr();
    ~IlLogOptionsMgr();

    int filter_ = 2;
    bool enabled_ = false;
    int option_ = 0;
    std::string filename_;
};
