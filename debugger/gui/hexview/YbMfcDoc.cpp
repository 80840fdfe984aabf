#include "debugger/gui/hexview/YbMfcDoc.h"

#include <unistd.h>

#include "debugger/gui/hexview/HvTexts.h"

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
    SetModifiedFlag(false);
    return loaded;
}

bool YbMfcDoc::OnSaveDocument(const std::string& path, std::string& reason) {
    if (!buffer_.Save(path, reason)) return false;
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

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
