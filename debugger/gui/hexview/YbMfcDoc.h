#pragma once
#include <string>

#include "debugger/gui/hexview/YbFileBuffer.h"

// The document of the file hex editor: loads and saves its file through the buffer, and keeps
// the title the host shows: the file's title, the read-only suffix for a file that cannot be
// written, and " *" while the document is modified (any change of the buffer modifies it).
class YbMfcDoc : private HvAbstractDoc::UpdateEvent::Handler {
public:
    YbMfcDoc();

    YbFileBuffer& Buffer() { return buffer_; }
    HvAbstractDoc* GetHvDoc() { return &buffer_; }

    // Empties the buffer and loads the file; false with the reason when it cannot be read (the
    // buffer is then empty).
    bool OnOpenDocument(const std::string& path, std::string& reason);
    bool OnSaveDocument(const std::string& path, std::string& reason);
    void SetPathName(const std::string& path);
    void DeleteContents();
    void SetTitle(const std::string& title);
    void SetModifiedFlag(bool modified);
    // Loads the file again after it changed on disk; a modified document is reloaded only when
    // the user agrees to lose the changes, and nothing changes when the file cannot be opened.
    void ReloadFromDisk();
    bool IsModified() const { return modified_; }
    bool IsReadOnly() const { return readOnly_; }
    // The title as shown.
    const std::string& Title() const { return shown_; }
    const std::string& PathName() const { return path_; }

private:
    void HandleEvent(const HvAbstractDoc::Update& update, HvAbstractDoc* subject) override;

    YbFileBuffer buffer_;
    bool readOnly_ = false;
    bool modified_ = false;
    std::string title_;
    std::string shown_;
    std::string path_;
};
