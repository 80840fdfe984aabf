#pragma once
#include <fstream>
#include <memory>
#include <string>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/plugins/libsupport/DlsTermIOHandler.h"
#include "debugger/plugins/libsupport/DlsTermIOSettings.h"

// What the Terminal I/O log tells the window: kind 0 the log was opened, 1 it was closed.
struct DlsTermIOLogHandler {
    int kind;
};

// The optional log file of the terminal traffic: the target's output with its line ends as
// line feeds, the typed input when the settings echo it there, and the target's resets. Its
// settings live in the session's "Debug" storage, section "TermIOLog". It writes on the thread
// of the handler's event.
class DlsTermIOLog : public GeEvent<DlsTermIOHandlerEvent>::Handler {
public:
    static constexpr const char* kResumes = "\n\n << Logging of terminal I/O resumes >> \n\n";
    static constexpr const char* kReset = "\n\n << Debugger has been reset >> \n\n";
    static constexpr const char* kCannotOpen =
        "%1%\nThis file could not be opened for writing.\nThe Terminal I/O log file will be disabled.";

    // Reads the settings and, when logging is enabled, opens the file for appending; a file
    // that cannot be opened is reported and logging disabled.
    DlsTermIOLog(DlsTermIOHandler& handler, DlsTermIOSettings& settings);
    // Writes the settings back, then closes the log.
    ~DlsTermIOLog() override;

    void HandleEvent(const DlsTermIOHandlerEvent& event) override;
    bool Enabled() const { return enabled_; }
    const std::string& Name() const { return name_; }
    // Starts a new log in the named file, from its start; false (logging disabled) when it
    // cannot be opened.
    bool Open(const std::string& name);
    void Close();

private:
    bool OpenFile(const std::string& name, std::ios::openmode mode);

    DlsTermIOHandler& handler_;
    DlsTermIOSettings& settings_;
    bool enabled_ = false;
    std::string name_;      // as entered, perhaps with argument variables
    std::string expanded_;  // the file
    std::unique_ptr<std::ofstream> stream_;
};
