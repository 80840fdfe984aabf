#pragma once
#include <cstdint>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ToolUtil/general/GeEvent.h"
#include "common/shellkit/IfLogClient.h"
#include "debugger/kit/DkLog.h"

class IfPersistentStorage;

// A new entry of the debug log: its category bit and its identifier.
struct DgLogHandlerEvent {
    int flag;  // 0: a new entry
    int category;
    int id;
};

// The debug log of the session: every message the debugger's libraries log, the latest 1000 of
// them kept with their time stamps, each shown in the IDE's Debug Log window and handed to the
// listeners. Messages come from any thread.
class DgLogHandler : public DkLoggingSubscriber {
public:
    static constexpr int kLimit = 1000;
    // Category bits by severity: 0 output 8, 1 message 4, 2 warning 2, 3 error 1; 0 for none.
    static int CategoryOf(std::uint32_t severity);

    // The module's handler, made on first use.
    static DgLogHandler& Instance();
    // The clock of the time stamps (tests fix it).
    using Clock = std::function<std::time_t()>;
    explicit DgLogHandler(Clock clock = [] { return std::time(nullptr); });
    ~DgLogHandler() override;

    void OnLog(std::uint32_t severity, const std::string& text) override;
    // Empties the log and numbers from 0 again; the Debug Log window starts afresh.
    void StartLogSession();
    bool LookUp(int id, std::string& stamp, std::string& text) const;

private:
    struct Entry {
        int id;
        int category;
        std::string stamp;
        std::string text;
    };
    Clock clock_;
    IfLogClient client_{"Debug Log", "Log"};
    mutable std::mutex lock_;
    std::deque<Entry> entries_;  // newest first
    int nextId_ = 0;
};

// Copies the messages of chosen categories into a text file. Its settings live in the session's
// "Debug" storage, section "Log file": read when it starts, written when it ends.
class DgLogListener {
public:
    DgLogListener(DgLogHandler& handler, IfPersistentStorage* storage);
    ~DgLogListener();

    // Logs the categories of `mask` (0: all) into the file, emptied first. False when it cannot
    // be opened (the user is told; logging is off then).
    bool SetLogFile(const std::string& path, unsigned mask);
    void StopLogging();
    bool Logging() const { return logging_; }
    const std::string& StoredPath() const { return path_; }
    unsigned Mask() const { return mask_; }
    // Whether the path, expanded, names a file that can be read.
    static bool FileExists(const std::string& path);

private:
    class Handler;
    void OnEntry(const DgLogHandlerEvent& event);
    bool Open(std::ios::openmode mode);

    DgLogHandler& handler_;
    IfPersistentStorage* storage_;
    unsigned mask_ = 0;
    std::string path_, expanded_;
    std::ofstream file_;
    bool logging_ = false;
    std::unique_ptr<Handler> events_;
};
