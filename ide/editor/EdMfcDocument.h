#pragma once
#include <cstdint>
#include <functional>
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

// The map from file extension to language kind changed.
struct EdFileExtensionChange {};
using EdFileExtensionEvent = GeEvent<EdFileExtensionChange>;

class EdTextMark;
struct EdTextMarkChange;

// One file open in the editor: its buffer, path, title and modified state; reading and
// writing the file (line ends and encoding kept, saving through a temporary file and a
// rename); watching it on disk and reloading it; its bookmarks. Every live document is in the
// module's document list, in the order of creation.
class EdMfcDocument : private EdTextEventW::Handler, private EdFileExtensionEvent::Handler, private GeEvent<EdTextMarkChange>::Handler {
public:
    using DocEvent = GeEvent<EdDocEvent>;
    // The title, the modified mark or the read-only state changed: the windows redraw theirs.
    struct TitleChange {};
    using TitleEvent = GeSubjectEvent<TitleChange, EdMfcDocument*>;

    EdMfcDocument();
    ~EdMfcDocument() override;
    EdMfcDocument(const EdMfcDocument&) = delete;
    EdMfcDocument& operator=(const EdMfcDocument&) = delete;

    EdTextBufferW& Buffer() { return buffer_; }
    const std::string& PathName() const { return path_; }
    // The file name (or the title of an untitled document), with " *" while it is modified.
    std::string Title() const;
    std::string DisplayTitle() const;
    void SetTitle(const std::string& title);
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified);
    bool IsReadOnly() const { return buffer_.IsReadOnly(); }

    // False with the system's reason in ERROR when the file cannot be read.
    bool OnOpenDocument(const std::string& path, std::string& error);
    // Saves under PATH (the document's own path when empty). A failed save leaves the file on
    // disk as it was, the document modified and, for a new name, the document's path unchanged.
    bool OnSaveDocument(const std::string& path, std::string& error);
    // Save: in place, or through DoSave without a path when the file is read-only or missing.
    bool DoFileSave();
    // Save with the questions: without PATH, a read-only file offers to become writable, an
    // untitled document and a refused one prompt for a name. Failures are shown to the user.
    bool DoSave(const std::string& path, bool skipReadOnlyQuestion = false);
    // The file monitor saw a change: reloads an unmodified document, asks for a modified one.
    void ReloadCheck();
    // Checks the file on disk now (what the idle chore does).
    void CheckFile();
    // Watches the file while the setting asks for it.
    void UpdateFileMonitoring();

    // The document's commands: save as; the enabling of undo, redo and save. False (and
    // ENABLED untouched) for ids that are not the document's.
    bool OnCmdMsg(uint32_t id);
    bool OnUpdateCmd(uint32_t id, bool& enabled) const;

    // Removes this document's bookmarks on LINE, or adds one at (LINE, COLUMN).
    void ToggleBookmark(unsigned line, unsigned column = 0);
    // The bookmarked lines, ascending.
    std::vector<unsigned> BookmarkLines() const;
    // The line of the first bookmark after LINE, wrapping; -1 without bookmarks.
    long long NextBookmark(unsigned line) const;
    // The marks bound to this document, ordered by their start; those starting on LINE.
    const std::list<EdTextMark*>& Marks() const { return marks_; }
    std::vector<EdTextMark*> MarksOnLine(unsigned line) const;
    // The highlight of the bracket that matches the one at the caret.
    void SetBracketMatch(unsigned line, unsigned column);
    void ClearBracketMatch();
    EdTextMark* BracketMatch() const { return bracketMatch_.get(); }

    // The live documents, oldest first; the one showing PATH (null when none).
    static const std::vector<EdMfcDocument*>& Documents();
    static EdMfcDocument* FindDocument(const std::string& path);
    // Saves the modified documents; false when the user cancelled or a save failed.
    static bool SaveModifiedDocuments(bool ask);

    // The extension map from file extension (lower case, with its dot; "." for none) to
    // language kind. Both stop with false at an item without its dot.
    static bool AddFileExtensions(int kind, const std::string& list);
    static bool RemoveFileExtensions(const std::string& list);
    static int LanguageOf(const std::string& path);

private:
    class Monitor;
    void HandleEvent(const EdTextEvent<wchar_t>& event, EdTextBufferW*) override;
    void HandleEvent(const EdFileExtensionChange&) override { UpdateLanguage(); }
    void HandleEvent(const EdTextMarkChange& change) override;
    void SetPathName(const std::string& path);
    void UpdateLanguage();
    void UpdateReadOnly();
    bool Load(const std::string& path, std::string& error);
    void TitleChanged() { TitleEvent::Notify({}, this); }

    EdTextBufferW buffer_;
    std::string path_;
    std::string title_ = "Untitled";
    bool modified_ = false;
    bool loading_ = false;
    std::list<EdTextMark*> marks_;
    std::unique_ptr<Monitor> monitor_;
    std::unique_ptr<EdTextMark> bracketMatch_;
};

// Whether two paths name the same file: the same file on disk when both exist, else the same
// absolute spelling.
bool EdSamePath(const std::string& a, const std::string& b);
