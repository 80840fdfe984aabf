#include "ide/editor/EdMfcDocument.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "ide/editor/core/EdEditorSettings.h"
#include "ide/editor/core/EdFileIO.h"
#include "ide/framework/gui/IfFileMonitor.h"

namespace {

std::map<std::string, int>& ExtensionMap()
{
    static std::map<std::string, int> map = {{".c", 1}, {".h", 1}, {".cpp", 1}, {".hpp", 1}, {".msa", 2}, {".s", 2}, {".asm", 2}};
    return map;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

class EdMfcDocument::Monitor : public IfFileMonitor {
public:
    Monitor(EdMfcDocument& doc) : IfFileMonitor(doc.path_), doc_(doc) {}
    void FileChanged() override { doc_.ReloadCheck(nullptr); }

private:
    EdMfcDocument& doc_;
};

EdMfcDocument::EdMfcDocument() : EdTextEventW::Handler(&buffer_), buffer_(1) {}

EdMfcDocument::~EdMfcDocument()
{
    DocEvent::Notify({EdDocEvent::Closing, this, {}, {}});
    for (EdBookmark& mark : bookmarks_)
        buffer_.UnregisterPosition(mark.position);
}

std::string EdMfcDocument::Title() const
{
    std::string title = path_.empty() ? std::string("Untitled") : path_.substr(path_.rfind('/') + 1);
    return modified_ ? title + " *" : title;
}

void EdMfcDocument::SetModifiedFlag(bool modified) { modified_ = modified; }

void EdMfcDocument::HandleEvent(const EdTextEvent<wchar_t>&, EdTextBufferW*)
{
    if (!loading_)
        modified_ = !buffer_.IsAtSavedPosition();
}

int EdMfcDocument::LanguageOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "." : Lower(path.substr(dot));
    auto& map = ExtensionMap();
    auto found = map.find(extension);
    if (found == map.end())
        found = map.emplace(extension, 0).first;
    return found->second == 1 || found->second == 2 ? found->second : 0;
}

bool EdMfcDocument::AddFileExtensions(int kind, const std::string& list)
{
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find(';', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string item = list.substr(at, end - at);
        if (!item.empty()) {
            if (item[0] != '.')
                return false;
            ExtensionMap()[Lower(item)] = kind;
        }
        at = end + 1;
    }
    return true;
}

void EdMfcDocument::SetPathName(const std::string& path)
{
    monitor_.reset();
    path_ = path;
    if (EdGetEditorSettings().On(EdEditorSettings::ScanForChangedFiles) && !path.empty())
        monitor_ = std::make_unique<Monitor>(*this);
    buffer_.SetReadOnly(::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0);
    const int kind = LanguageOf(path);
    if (kind != buffer_.LanguageKind()) {
        buffer_.SetLanguageKind(kind);
        EdBufStateEventW::Notify({kind}, &buffer_);
    }
}

bool EdMfcDocument::Load(const std::string& path, std::string& error)
{
    loading_ = true;
    const bool readOnly = buffer_.IsReadOnly();
    buffer_.SetReadOnly(false);
    buffer_.Clear();
    const bool ok = EdLoadFile(path, buffer_, error);
    buffer_.SetReadOnly(readOnly);
    buffer_.MarkSaved();
    loading_ = false;
    modified_ = false;
    return ok;
}

bool EdMfcDocument::OnOpenDocument(const std::string& path, std::string& error)
{
    if (!Load(path, error))
        return false;
    SetPathName(path);
    DocEvent::Notify({EdDocEvent::Opened, this, {}, {}});
    return true;
}

bool EdMfcDocument::OnSaveDocument(const std::string& requested, std::string& error)
{
    const std::string path = requested.empty() ? path_ : requested;
    const bool newName = path != path_;
    if (newName)
        DocEvent::Notify({EdDocEvent::PathChange, this, path_, path});
    DocEvent::Notify({EdDocEvent::AboutToSave, this, {}, {}});
    const int usage = EdGetEditorSettings().Get(EdEditorSettings::LineBreakUsage);
    const EdLineEndStyle style = usage == 1 ? EdLineEndStyle::Lf : usage == 2 ? buffer_.LineEndStyle() : EdLineEndStyle::CrLf;
    if (!EdWriteFileSafely(path, EdSaveBytes(buffer_, style), error)) {
        if (newName)
            DocEvent::Notify({EdDocEvent::PathChange, this, path, path_});
        return false;
    }
    buffer_.MarkSaved();
    modified_ = false;
    if (newName)
        SetPathName(path);
    else if (monitor_)
        monitor_->Refresh();
    DocEvent::Notify({EdDocEvent::Saved, this, {}, {}});
    return true;
}

void EdMfcDocument::CheckFile()
{
    if (monitor_)
        monitor_->DoIdleWork();
}

void EdMfcDocument::ReloadCheck(const std::function<bool(const std::string&)>& ask)
{
    buffer_.SetReadOnly(::access(path_.c_str(), F_OK) == 0 && ::access(path_.c_str(), W_OK) != 0);
    if (::access(path_.c_str(), R_OK) != 0)
        return;
    if (modified_ && !(ask && ask(path_)))
        return;
    // Bookmarks keep their lines across the reload.
    std::vector<unsigned> lines = BookmarkLines();
    std::string error;
    if (!Load(path_, error))
        return;
    for (EdBookmark& mark : bookmarks_)
        buffer_.UnregisterPosition(mark.position);
    bookmarks_.clear();
    for (unsigned line : lines)
        ToggleBookmark(std::min(line, buffer_.LineCount() - 1));
    if (monitor_)
        monitor_->Refresh();
    DocEvent::Notify({EdDocEvent::Reloaded, this, {}, {}});
}

void EdMfcDocument::ToggleBookmark(unsigned line)
{
    bool removed = false;
    for (auto it = bookmarks_.begin(); it != bookmarks_.end();) {
        if (buffer_.OffsetToLine(it->position.offset).first == line) {
            buffer_.UnregisterPosition(it->position);
            it = bookmarks_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        return;
    bookmarks_.emplace_back();
    buffer_.RegisterPositionAtStart(bookmarks_.back().position);
    bookmarks_.back().position.offset = buffer_.LineStart(line);
}

std::vector<unsigned> EdMfcDocument::BookmarkLines() const
{
    std::vector<unsigned> lines;
    for (const EdBookmark& mark : bookmarks_)
        lines.push_back(buffer_.OffsetToLine(mark.position.offset).first);
    std::sort(lines.begin(), lines.end());
    return lines;
}

long long EdMfcDocument::NextBookmark(unsigned line) const
{
    const std::vector<unsigned> lines = BookmarkLines();
    if (lines.empty())
        return -1;
    auto after = std::upper_bound(lines.begin(), lines.end(), line);
    return after == lines.end() ? lines.front() : *after;
}
