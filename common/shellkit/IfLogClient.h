#pragma once
#include <string>
#include <vector>

#include "common/shellkit/IfExport.h"

// A producer's handle on one log (the build log, find-in-files results, the debug log). The
// first client of a category announces it to every server; entries are stamped with the time
// and a process-unique id and delivered to every server.
class SHELLKIT_API IfLogClient {
public:
    // Where an entry points in a source file.
    struct FileRef {
        std::string path;
        int line = 0;
        int column = 0;
    };
    // Passed through to the servers unchanged: 3 for errors of the build engine, 4 for
    // find-in-files results and the debugger's log lines.
    using Severity = int;

    IfLogClient(const std::string& category, const std::string& sender);
    explicit IfLogClient(const std::string& category);
    // The category stays registered.
    virtual ~IfLogClient();

    // Starts a new session of the category on every server.
    void StartSession();
    void Log(Severity severity, const std::string& text);
    void Log(Severity severity, const FileRef& file, const std::string& text);
    // Many entries at once (a search's hits in one file block): stamped with consecutive ids
    // and handed to each server in one call.
    struct Line {
        FileRef file;
        std::string text;
    };
    void Log(Severity severity, const std::vector<Line>& lines);
    // The same for lines the caller gives up: their texts and paths move into the entries.
    void Log(Severity severity, std::vector<Line>&& lines);
    // Withdraws the category from every server (for every client of it).
    void UnregisterLogClient();

    const std::string& Category() const { return category_; }

private:
    std::string category_;
    std::string sender_;
};
