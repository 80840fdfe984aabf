/*
 * Ties a file on disk to the buffer and keeps the shown title in step. The document subscribes to
 * its own buffer, so edits made through a view reach HandleEvent and mark it modified. The shown
 * title is rebuilt from title_, readOnly_ and modified_ after a change to one of them.
 */
#include "debugger/gui/hexview/YbMfcDoc.h"

#include <fcntl.h>
#include <unistd.h>

#include <boost/format.hpp>

#include "debugger/gui/hexview/HvTexts.h"
#include "platform/Reporter.h"

YbMfcDoc::YbMfcDoc() { Subscribe(&buffer_); }

void YbMfcDoc::HandleEvent(const HvAbstractDoc::Update& update, HvAbstractDoc*) {
    if (update.kind == HvAbstractDoc::kContentsChanged || update.kind == HvAbstractDoc::kRangeChanged)
        SetModifiedFlag(true);
}

bool YbMfcDoc::OnOpenDocument(const std::string& path, std::string& reason) {
    DeleteContents();
    const bool loaded = buffer_.Load(path, reason);
    if (!loaded) buffer_.Clear();
    buffer_.ClearActions();
    SetPathName(path);
    // Cleared after the load, because Load publishes a change that HandleEvent answers by setting
    // the flag.
    SetModifiedFlag(false);
    return loaded;
}

bool YbMfcDoc::OnSaveDocument(const std::string& path, std::string& reason) {
    if (!buffer_.Save(path, reason)) return false;
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

// A path that does not exist is not counted as read-only. The title is the part after the last
// slash or backslash: /tmp/a.bin gives a.bin.
void YbMfcDoc::SetPathName(const std::string& path) {
    path_ = path;
    // A file this process may not write is shown read-only.
    readOnly_ = ::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0;
    const auto slash = path.find_last_of("\\/");
    SetTitle(slash == std::string::npos ? path : path.substr(slash + 1));
}

void YbMfcDoc::DeleteContents() { buffer_.Clear(); }

void YbMfcDoc::SetTitle(const std::string& title) {
    title_ = title;
    shown_ = title + (readOnly_ ? HvText::kReadOnlySuffix : "") + (modified_ ? " *" : "");
}

void YbMfcDoc::SetModifiedFlag(bool modified) {
    if (modified == modified_) return;
    modified_ = modified;
    SetTitle(title_);
}

void YbMfcDoc::ReloadFromDisk() {
    readOnly_ = ::access(path_.c_str(), F_OK) == 0 && ::access(path_.c_str(), W_OK) != 0;
    // Only a probe of whether the file opens with the access it allows; Load opens it again.
    const int fd = ::open(path_.c_str(), (readOnly_ ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
        // readOnly_ was just read afresh, so the title is rebuilt even when nothing is loaded.
        SetTitle(title_);
        return;
    }
    ::close(fd);
    if (modified_) {
        const platform::Reporter::Prompt question{.text = (boost::format(HvText::kReloadQuestion) % path_).str(),
                                                  .caption = {},
                                                  .buttons = platform::Reporter::Buttons::YesNo,
                                                  .icon = platform::Reporter::Icon::Question};
        if (platform::ShowPrompt(question) != platform::Reporter::Answer::Yes) {
            SetTitle(title_);
            return;
        }
    }
    std::string reason;
    OnOpenDocument(path_, reason);
}
