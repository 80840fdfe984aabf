#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "ide/logview/IlLogOptionsMgr.h"
#include "ide/logview/IlThreadSafeLogServer.h"

class EdTextMark;
class IScribepad;

// What the buffer tells the log views and the log file. Entry ranges index Entries(); name
// ranges are the names given.
struct IlLogBufferEvent {
    enum Kind { Appended = 0, CategoriesAdded = 1, CategoriesRemoved = 2, SessionsStarted = 3, Cleared = 4, FilterChanged = 5 };
    Kind kind;
    size_t first = 0, end = 0;
    std::vector<std::string> names;
};

// The store of everything logged while the IDE runs, in arrival order, and per category the
// messages a user steps through (Next, Previous), each with its mark in the source editor (a
// build error or warning, a find-in-files hit), counted by severity. A log server: it runs on
// the GUI thread.
class IlLogBuffer : public IlThreadSafeLogServer, private GeEvent<IlLogOptionsEvent>::Handler {
public:
    using Entry = IfLogServer::Entry;
    struct Message {
        EdTextMark* mark = nullptr;
        Entry entry;
    };

    static IlLogBuffer& Instance();
    // Destroys the instance (the module's unload).
    static void Release();

    const std::vector<Entry>& Entries() const { return entries_; }
    const std::vector<std::string>& Categories() const { return categories_; }
    const std::vector<Message>* Messages(const std::string& category) const;

    void ClearCategory(const std::string& category);
    // The stored entries of the category (of "Build", those at or above the message filter).
    void CollectLines(std::vector<Entry>& out, const std::string& category) const;
    bool IsMessage(const Entry& entry) const;
    // Choose the message after (before) the current one of the entry's category, wrapping;
    // the chosen entry is copied into `entry` and shown in the editor.
    bool NextMessage(Entry& entry);
    bool PreviousMessage(Entry& entry);
    bool GoToMessage(const Entry& entry);
    void GoToLocation(const std::string& path, int line);
    int ErrorCount() const;
    int WarningCount() const;
    void ResetNavigation() { currentBuild_.reset(); currentFind_.reset(); }
    // The current message of "Build" or "Find in Files" (none for other categories).
    std::optional<uint64_t> CurrentMessage(const std::string& category) const;

protected:
    void DeliverEntries(std::vector<Entry>&& entries) override;
    void DeliverAddedCategories(const std::vector<std::string>& names) override;
    void DeliverRemovedCategories(const std::vector<std::string>& names) override;
    void DeliverStartedSessions(const std::vector<std::string>& names) override;

private:
    IlLogBuffer();
    ~IlLogBuffer() override;
    void HandleEvent(const IlLogOptionsEvent& event) override;
    IScribepad* Editor();
    EdTextMark* MakeMark(const Entry& entry);
    void AddMessage(const Entry& entry);
    void ClearEntries(const std::string& category);
    void ClearMessages(const std::string& category);
    void SetCurrent(const std::string& category, std::optional<uint64_t> id);
    bool Choose(Entry& entry, bool forward);
    void RecordPosition();

    std::vector<Entry> entries_;
    std::vector<std::string> categories_;
    std::map<std::string, std::vector<Message>> messages_;
    std::map<std::string, std::map<int, int>> counts_;
    IScribepad* editor_ = nullptr;
    // Entry ids start at 0, so "none" is no value rather than 0.
    std::optional<uint64_t> currentBuild_, currentFind_;
};
