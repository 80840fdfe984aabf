#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class IfLogClient;

// A name joined to a folder with one '/', or the name itself when it is absolute.
std::string FfCombinePath(const std::string& folder, const std::string& name);

// The one find-in-files search of the process: on a worker thread it walks the folder (or
// takes the given files), keeps the files whose names pass the mask, searches each line by
// line for a plain text and logs every occurrence to "Find in Files" (sender "FIF", severity
// 4) with its file, line and column, then a summary. The walk visits regular files only and
// never follows a symbolic link, so a link loop or a FIFO cannot hold it; files are read in
// blocks, a stop request is seen after the current block, and entries reach the log servers
// in batches (larger as a search finds more, at least every twentieth of a second). Occurrences may overlap; without match case ASCII letters compare
// without case; with whole word an occurrence must not touch a letter, digit or '_'. Columns
// count bytes from 1, as the editor counts narrow columns.
class FfSearchJob {
public:
    // Where to look: the files themselves, or every file of a folder (and its subfolders).
    struct Source {
        std::vector<std::string> files;
        std::string folder;
        bool subfolders = true;
    };

    static FfSearchJob& Instance();
    // Stops a search that runs, waits for its thread and forgets the job (the module's unload).
    static void Release();

    bool IsRunning() const { return running_; }
    bool IsStopRequested() const { return stop_; }
    void RequestStop() { stop_ = true; }
    // Starts a search; false (nothing done) while one runs.
    bool Start(const std::string& pattern, bool matchCase, bool wholeWord, Source source, const std::string& mask);
    // Waits for the worker of the last search to end.
    void Wait();

private:
    FfSearchJob();
    ~FfSearchJob();
    void Run();

    struct Search;
    std::unique_ptr<Search> search_;
    std::unique_ptr<IfLogClient> log_;
    std::thread worker_;
    std::atomic<bool> running_{false}, stop_{false};
};
