#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "ide/editor/core/EdTextBuffer.h"

// What a document announces to the marks and the views.
struct EdDocEvent {
    enum Kind { Opened = 0, Saved = 1, Reloaded = 2, Closing = 3, PathChange = 4, AboutToSave = 5 };
    int kind = 0;
    class EdMfcDocument* document = nullptr;
    std::string firstPath, secondPath;
};

// A bookmark: a line of a document that follows its edits.
struct EdBookmark {
    EdTrackedPos position;
};

// One file open in the editor: its buffer, path, title and modified state; reading and
// writing the file (line ends and encoding kept, saving through a temporary file and a
// rename); watching it on disk and reloading it; its bookmarks.
class EdMfcDocument : private EdTextEventW::Handler {
public:
    using DocEvent = GeEvent<EdDocEvent>;

    EdMfcDocument();
    ~EdMfcDocument() override;
    EdMfcDocument(const EdMfcDocument&) = delete;
    EdMfcDocument& operator=(const EdMfcDocument&) = delete;

    EdTextBufferW& Buffer() { return buffer_; }
    const std::string& PathName() const { return path_; }
    // The file name, with " *" while the document is modified.
    std::string Title() const;
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified);

    // False with the system's reason in ERROR when the file cannot be read.
    bool OnOpenDocument(const std::string& path, std::string& error);
    // Saves under PATH (the document's own path when empty). A failed save leaves the file on
    // disk as it was, the document modified and, for a new name, the document's path unchanged.
    bool OnSaveDocument(const std::string& path, std::string& error);
    // The file monitor saw a change: reloads an unmodified document, asks ASK for a modified one.
    void ReloadCheck(const std::function<bool(const std::string&)>& ask);
    // Checks the file on disk now (what the idle chore does).
    void CheckFile();

    void ToggleBookmark(unsigned line);
    // The bookmarked lines, ascending.
    std::vector<unsigned> BookmarkLines() const;
    // The first bookmark after LINE, wrapping; -1 without bookmarks.
    long long NextBookmark(unsigned line) const;

    // The extension map from file extension (lower case, with its dot) to language kind.
    static bool AddFileExtensions(int kind, const std::string& list);
    static int LanguageOf(const std::string& path);

private:
    class Monitor;
    void HandleEvent(const EdTextEvent<wchar_t>& event, EdTextBufferW*) override;
    void SetPathName(const std::string& path);
    bool Load(const std::string& path, std::string& error);

    EdTextBufferW buffer_;
    std::string path_;
    bool modified_ = false;
    bool loading_ = false;
    std::list<EdBookmark> bookmarks_;
    std::unique_ptr<Monitor> monitor_;
};
