#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/shellkit/IfExport.h"

// A consumer of log entries: a log window, the console of the command-line build, a log file.
// A server learns every category that exists (also those announced before it was created),
// the start of each category's sessions, and every entry, whatever its severity: servers
// filter. Entries arrive on the producer's thread, so a server that is shared with a build
// thread guards its own state.
class SHELLKIT_API IfLogServer {
public:
    // One logged line with where and when it came from. Time stamps are seconds since 1970 UTC;
    // ids are unique in the process and increase by one per entry.
    class SHELLKIT_API Entry {
    public:
        Entry() = default;
        Entry(const std::string& category, const std::string& sender, const std::string& text, int severity,
              const std::string& path, int line, int column, int64_t timeStamp, uint64_t id);
        Entry(const std::string& category, const std::string& sender, std::string&& text, int severity,
              std::string&& path, int line, int column, int64_t timeStamp, uint64_t id);

        const std::string& Category() const { return category_; }
        const std::string& Sender() const { return sender_; }
        const std::string& Text() const { return text_; }
        int64_t TimeStamp() const { return timeStamp_; }
        int Severity() const { return severity_; }
        const std::string& Path() const { return path_; }
        int Line() const { return line_; }
        int Col() const { return column_; }
        uint64_t EntryId() const { return id_; }

        void TimeStamp(int64_t timeStamp) { timeStamp_ = timeStamp; }
        void EntryId(uint64_t id) { id_ = id; }
        void SetText(const std::string& text) { text_ = text; }
        void SetCategory(const std::string& category) { category_ = category; }

    private:
        std::string category_;
        std::string sender_;
        std::string text_;
        int64_t timeStamp_ = 0;
        int severity_ = 0;
        std::string path_;
        int line_ = 0;
        int column_ = 0;
        uint64_t id_ = 0;
    };

    // Registers the server. The categories that exist already are announced to it (AddCategory,
    // in name order) before anything else reaches it, or at once when the derived class calls
    // AnnounceCategories at the end of its constructor: a base constructor cannot reach the
    // derived class's AddCategory.
    IfLogServer();
    virtual ~IfLogServer();
    IfLogServer(const IfLogServer&) = delete;
    IfLogServer& operator=(const IfLogServer&) = delete;

    virtual void AddCategory(const std::string& category) {}
    virtual void RemoveCategory(const std::string& category) {}
    virtual void StartSession(const std::string& category) {}
    virtual void Log(const Entry& entry) = 0;
    // A batch of entries in order; the base hands them to Log one by one.
    virtual void LogEntries(const std::vector<Entry>& entries);

    // Delivers the announcements of the categories that existed when the server was created.
    void AnnounceCategories();

protected:
    // Takes the server out of the registry and waits until deliveries that other threads are
    // making to it have ended; afterwards nothing reaches it. Derived servers call it first in
    // their destructors, so that no delivery runs into a half-destroyed server (the base
    // destructor calls it too, for servers without state of their own).
    void UnregisterServer();
};
