/*
 * Keeps an open text file in step with its copy on disk: loading, saving, watching for outside
 * changes, and tracking the modified and read-only states. Documents enter a shared list when
 * constructed and leave it when destroyed, and lookup by path and saving of all modified files
 * work from that list. A save request runs from DoFileSave through DoSave, which settles the name
 * and the questions, to OnSaveDocument, which writes. SetPathName is the point where a new path
 * takes effect on monitor, read-only state, language and title. The rest maps file extensions to
 * language kinds and keeps the text marks and bookmarks.
 */
#include "ide/editor/EdMfcDocument.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "ide/editor/EdPrompt.h"
#include "ide/editor/EdResources.h"
#include "ide/editor/EdTextMark.h"
#include "ide/editor/core/EdEditorSettings.h"
#include "ide/editor/core/EdFileIO.h"
#include "ide/framework/gui/IfFileMonitor.h"
#include "ide/framework/gui/IfMessageBox.h"

namespace {

// Built on first use, so it is ready even for a call made during static initialisation. LanguageOf
// also adds to it.
std::map<std::string, int>& ExtensionMap()
{
    static std::map<std::string, int> map = {{".c", 1}, {".h", 1}, {".cpp", 1}, {".hpp", 1}, {".msa", 2}, {".s", 2}, {".asm", 2}};
    return map;
}

std::string Lower(std::string text)
{
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char may hold for non-ASCII bytes.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<EdMfcDocument*>& DocumentList()
{
    static std::vector<EdMfcDocument*> documents;
    return documents;
}

bool Exists(const std::string& path) { return !path.empty() && ::access(path.c_str(), F_OK) == 0; }
// Writable unless the file carries no write permission for its owner (the read-only
// attribute, which holds even for a user the system would let write) or cannot be written.
bool Writable(const std::string& path)
{
    // A missing file also counts as not writable, so callers that mean "read-only" test Exists as
    // well.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))
        return false;
    return ::access(path.c_str(), W_OK) == 0;
}

// Runs FN on each item of a ";"-separated extension list; false at the first item without
// its dot (the items before it stay done).
template <class Fn>
bool ForEachExtension(const std::string& list, Fn fn)
{
    size_t at = 0;
    // The bound includes list.size(), where substr still gives an empty item. For ".c;.h" the
    // items are at 0 to 2 and 3 to 5, then at becomes 6 and the loop ends. Empty items, as in
    // ".c;;.h" or an empty list, are skipped and are not errors.
    while (at <= list.size()) {
        size_t end = list.find(';', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string item = list.substr(at, end - at);
        if (!item.empty()) {
            if (item[0] != '.')
                return false;
            fn(Lower(item));
        }
        at = end + 1;
    }
    return true;
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is returned.
std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

void ReportSaveFailure(const std::string& path, const std::string& error)
{
    EdPrompt::Ask("Cannot save " + path + ":\n" + error, 0x10);
}

}  // namespace

class EdMfcDocument::Monitor : public IfFileMonitor {
public:
    // The watched path is handed over at construction, which is why a change of path needs a new
    // monitor.
    Monitor(EdMfcDocument& doc) : IfFileMonitor(doc.path_), doc_(doc) {}
    void FileChanged() override { doc_.ReloadCheck(); }

private:
    EdMfcDocument& doc_;
};

EdMfcDocument::EdMfcDocument() : EdTextEventW::Handler(&buffer_), buffer_(1) { DocumentList().push_back(this); }

EdMfcDocument::~EdMfcDocument()
{
    // The mark refers to this document, so it goes while the buffer still exists. Closing is sent
    // before the removal from the list, so its handlers can still find the document.
    bracketMatch_.reset();
    DocEvent::Notify({EdDocEvent::Closing, this, {}, {}});
    auto& list = DocumentList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<EdMfcDocument*>& EdMfcDocument::Documents() { return DocumentList(); }

// Untitled documents are skipped, so an empty path finds nothing.
EdMfcDocument* EdMfcDocument::FindDocument(const std::string& path)
{
    for (EdMfcDocument* doc : DocumentList())
        if (!doc->path_.empty() && EdSamePath(doc->path_, path))
            return doc;
    return nullptr;
}

// Compares device and inode when both files exist, so a symbolic or hard link matches its target.
// If either cannot be examined, the text decides, and "a.c" and "./a.c" then differ.
bool EdSamePath(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return a == b;
}

std::string EdMfcDocument::DisplayTitle() const { return path_.empty() ? title_ : FileName(path_); }

std::string EdMfcDocument::Title() const { return modified_ ? DisplayTitle() + " *" : DisplayTitle(); }

void EdMfcDocument::SetTitle(const std::string& title)
{
    title_ = title;
    TitleChanged();
}

void EdMfcDocument::SetModifiedFlag(bool modified)
{
    // HandleEvent calls this for each text change; the early return keeps the title from being
    // refreshed every time.
    if (modified_ == modified)
        return;
    modified_ = modified;
    TitleChanged();
}

// Load sets loading_ so that filling the buffer does not count as an edit.
void EdMfcDocument::HandleEvent(const EdTextEvent<wchar_t>&, EdTextBufferW*)
{
    // Any change marks the document; undo back to the saved state clears the mark through
    // the view.
    if (!loading_)
        SetModifiedFlag(true);
}

int EdMfcDocument::LanguageOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "/src.d/Makefile" gives ".", while
    // "/src/Main.CPP" gives ".cpp" and so kind 1.
    const std::string extension = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "." : Lower(path.substr(dot));
    auto& map = ExtensionMap();
    auto found = map.find(extension);
    // An unknown extension is entered with kind 0. AddFileExtensions can still change it later,
    // since it assigns over existing entries.
    if (found == map.end())
        found = map.emplace(extension, 0).first;
    return found->second == 1 || found->second == 2 ? found->second : 0;
}

bool EdMfcDocument::AddFileExtensions(int kind, const std::string& list)
{
    // The event goes out only once the whole list has been accepted. Items arrive in lower case,
    // matching the lookup in LanguageOf.
    if (!ForEachExtension(list, [kind](const std::string& item) { ExtensionMap()[item] = kind; }))
        return false;
    EdFileExtensionEvent::Notify({});
    return true;
}

bool EdMfcDocument::RemoveFileExtensions(const std::string& list)
{
    if (!ForEachExtension(list, [](const std::string& item) { ExtensionMap().erase(item); }))
        return false;
    EdFileExtensionEvent::Notify({});
    return true;
}

void EdMfcDocument::UpdateReadOnly()
{
    // A path with no file behind it leaves the buffer editable, so a document can be written
    // before its file exists.
    buffer_.SetReadOnly(Exists(path_) && !Writable(path_));
}

void EdMfcDocument::SetPathName(const std::string& path)
{
    // The old monitor must go first: UpdateFileMonitoring creates one only when none exists, and
    // would otherwise keep the one for the old path. The updates below read path_, so it is set
    // before them.
    monitor_.reset();
    path_ = path;
    UpdateFileMonitoring();
    UpdateReadOnly();
    UpdateLanguage();
    TitleChanged();
}

void EdMfcDocument::UpdateFileMonitoring()
{
    if (!EdGetEditorSettings().On(EdEditorSettings::ScanForChangedFiles))
        monitor_.reset();
    else if (!monitor_ && !path_.empty())
        monitor_ = std::make_unique<Monitor>(*this);
}

void EdMfcDocument::UpdateLanguage()
{
    if (path_.empty())
        return;
    const int kind = LanguageOf(path_);
    // Listeners are told only of a real change, and after the buffer has the new kind.
    if (kind != buffer_.LanguageKind()) {
        buffer_.SetLanguageKind(kind);
        EdBufStateEventW::Notify({kind}, &buffer_);
    }
}

bool EdMfcDocument::Load(const std::string& path, std::string& error)
{
    loading_ = true;
    const bool readOnly = buffer_.IsReadOnly();
    // The read-only state is lifted while the text is replaced and then put back; callers work out
    // the state for the file itself.
    buffer_.SetReadOnly(false);
    buffer_.Clear();
    const bool ok = EdLoadFile(path, buffer_, error);
    buffer_.SetReadOnly(readOnly);
    buffer_.MarkSaved();
    loading_ = false;
    // Set directly, so no title update happens here. OnOpenDocument gets one through SetPathName,
    // and ReloadCheck calls TitleChanged itself.
    modified_ = false;
    return ok;
}

bool EdMfcDocument::OnOpenDocument(const std::string& path, std::string& error)
{
    if (!Load(path, error))
        return false;
    // The path is taken over only after a successful load, and Opened is sent last so that its
    // handlers see the final path and language.
    SetPathName(path);
    DocEvent::Notify({EdDocEvent::Opened, this, {}, {}});
    return true;
}

bool EdMfcDocument::OnSaveDocument(const std::string& requested, std::string& error)
{
    // An empty request means the current path. A new name is announced before writing, and if the
    // write fails a second PathChange with the two paths swapped takes it back.
    const std::string path = requested.empty() ? path_ : requested;
    const bool newName = path != path_;
    if (newName)
        DocEvent::Notify({EdDocEvent::PathChange, this, path_, path});
    DocEvent::Notify({EdDocEvent::AboutToSave, this, {}, {}});
    const int usage = EdGetEditorSettings().Get(EdEditorSettings::LineBreakUsage);
    // Setting 1 writes LF, 2 keeps the style the buffer reports, and other values write CR LF.
    const EdLineEndStyle style = usage == 1 ? EdLineEndStyle::Lf : usage == 2 ? buffer_.LineEndStyle() : EdLineEndStyle::CrLf;
    if (!EdWriteFileSafely(path, EdSaveBytes(buffer_, style), error)) {
        if (newName)
            DocEvent::Notify({EdDocEvent::PathChange, this, path, path_});
        return false;
    }
    buffer_.MarkSaved();
    modified_ = false;
    // A new name gets a new monitor from SetPathName; under the old name the existing monitor is
    // refreshed after our own write.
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

void EdMfcDocument::ReloadCheck()
{
    // Done first, so a change of permissions alone takes effect even when the text is not
    // reloaded.
    UpdateReadOnly();
    // If the file was deleted or can no longer be read, the text in the editor is kept.
    if (::access(path_.c_str(), R_OK) != 0) {
        TitleChanged();
        return;
    }
    // Unmodified text is reloaded without a question; with edits, an answer other than Yes keeps
    // them.
    if (modified_ && EdPrompt::Ask(ResFormatStr(ResFormat(EdRes::kStrReloadModified) % path_), 4 | 0x20) != IF_IDYES) {
        TitleChanged();
        return;
    }
    std::string error;
    if (!Load(path_, error))
        return;
    if (monitor_)
        monitor_->Refresh();
    DocEvent::Notify({EdDocEvent::Reloaded, this, {}, {}});
    TitleChanged();
}

bool EdMfcDocument::DoFileSave()
{
    // An empty argument makes DoSave settle the name first; a given path is written without
    // questions.
    if (path_.empty() || !Exists(path_) || !Writable(path_))
        return DoSave("");
    return DoSave(path_);
}

bool EdMfcDocument::DoSave(const std::string& path, bool skipReadOnlyQuestion)
{
    std::string name = path;
    if (name.empty()) {
        name = path_;
        bool madeUp = false;
        if (name.empty()) {
            // Cuts the title at the first of these characters: "notes #2" becomes "notes.c".
            // Without one, find_first_of gives npos and the whole title is used.
            name = title_.substr(0, title_.find_first_of(" #%;/\\")) + ".c";
            madeUp = true;
        }
        bool prompt = true;
        // Three outcomes for a named document: a read-only file brings the question, a vanished
        // file is written again under its own name, and otherwise the name prompt follows.
        // Answering No to the question also leads to the prompt, so another name can be chosen.
        if (!skipReadOnlyQuestion && !madeUp) {
            if (Exists(name) && !Writable(name)) {
                const int answer = EdPrompt::Ask(name + "\n" + ResString(EdRes::kStrRemoveReadOnly), 3 | 0x20 | 0x100);
                if (answer == IF_IDCANCEL)
                    return false;
                if (answer == IF_IDYES) {
                    struct stat st;
                    if (::stat(name.c_str(), &st) == 0)
                        ::chmod(name.c_str(), st.st_mode | S_IWUSR);
                    // The permission change may fail, so the buffer is unlocked only if the file
                    // really became writable. The save is attempted either way.
                    if (Writable(name))
                        buffer_.SetReadOnly(false);
                    prompt = false;
                }
            } else if (!Exists(name)) {
                prompt = false;
            }
        }
        if (prompt) {
            if (!EdPrompt::PromptSaveName(name))
                return false;
            // Two documents must not share one file. The first test lets a document be saved over
            // its own path, where FindDocument could return this same document.
            if (!EdSamePath(name, path_) && FindDocument(name)) {
                EdPrompt::Ask(ResString(EdRes::kStrAlreadyOpen), 0x30);
                return false;
            }
        }
    }
    std::string error;
    if (!OnSaveDocument(name, error)) {
        // The file on disk is as it was: saving writes a temporary file and renames it.
        ReportSaveFailure(name, error);
        return false;
    }
    return true;
}

bool EdMfcDocument::SaveModifiedDocuments(bool ask)
{
    // Iterates over a copy, so a document added while a prompt is open does not invalidate the
    // loop.
    const std::vector<EdMfcDocument*> documents = DocumentList();
    bool yesToAll = false;
    for (EdMfcDocument* doc : documents) {
        if (!doc->IsModified())
            continue;
        // Without ask, only untitled documents bring a question: a modified "/src/a.c" is saved
        // straight away. Yes to all ends the questions for the remaining documents in both modes.
        const bool question = ask ? !yesToAll : doc->path_.empty() && !yesToAll;
        if (question) {
            const std::string name = doc->path_.empty() ? doc->title_ : FileName(doc->path_);
            const int answer = EdPrompt::Ask(ResFormatStr(ResFormat(EdRes::kStrAskToSave) % name), 3 | 0x20 | IF_MB_YESTOALL | IF_MB_NOTOALL);
            if (answer == IF_IDCANCEL)
                return false;
            // True means the caller may go on, not that everything was saved; Cancel or a failed
            // save gives false.
            if (answer == IF_IDNOTOALL)
                return true;
            if (answer == IF_IDNO)
                continue;
            if (answer == IF_IDYESTOALL)
                yesToAll = true;
        }
        if (!doc->DoFileSave())
            return false;
    }
    return true;
}

bool EdMfcDocument::OnCmdMsg(uint32_t id)
{
    if (id != EdRes::kCmdSaveAs)
        return false;
    // The result tells whether the command was recognised, so it is true even if the user cancels.
    // The flag skips the read-only question and goes straight to the name prompt.
    DoSave("", true);
    return true;
}

bool EdMfcDocument::OnUpdateCmd(uint32_t id, bool& enabled) const
{
    switch (id) {
    case EdRes::kCmdUndo: enabled = buffer_.CanUndo(); return true;
    case EdRes::kCmdRedo: enabled = buffer_.CanRedo(); return true;
    // Claimed as handled, with enabled left as the caller set it.
    case EdRes::kCmdSave: return true;
    default: return false;
    }
}

void EdMfcDocument::HandleEvent(const EdTextMarkChange& change)
{
    EdTextMark* mark = change.mark;
    if ((change.kind != 2 && change.kind != 3) || mark->GetDocument() != this)
        return;
    // Kind 3 only removes; kind 2 removes and inserts again, so a mark already listed is moved and
    // not duplicated.
    marks_.remove(mark);
    if (change.kind == 2) {
        const EdOffset start = mark->StartOffset();
        // Keeps marks_ sorted by start offset, with equal starts in order of arrival: a mark at 9
        // added to 5, 9, 12 goes between 9 and 12.
        auto after = std::find_if(marks_.begin(), marks_.end(), [start](EdTextMark* m) { return m->StartOffset() > start; });
        marks_.insert(after, mark);
    }
    // The views are told of the range from the start of the mark's first line to its last line.
    // The offsets are read after a removal too, so the mark must still be alive then.
    const EdOffset from = buffer_.LineStart(buffer_.OffsetToLine(mark->StartOffset()).first);
    EdViewEventW::Notify({from, static_cast<int>(buffer_.OffsetToLine(mark->EndOffset()).first), true}, &buffer_);
}

std::vector<EdTextMark*> EdMfcDocument::MarksOnLine(unsigned line) const
{
    std::vector<EdTextMark*> on;
    for (EdTextMark* mark : marks_)
        if (buffer_.OffsetToLine(mark->StartOffset()).first == line)
            on.push_back(mark);
    return on;
}

void EdMfcDocument::ToggleBookmark(unsigned line, unsigned column)
{
    auto& bookmarks = EdBookmarks();
    const size_t before = bookmarks.size();
    // The bookmark list is shared by all documents, hence the test for this one. IsBound is
    // checked before the offset is used. The column plays no part, so a bookmark anywhere on the
    // line is removed.
    bookmarks.remove_if([this, line](const EdTextMark& m) {
        return m.GetDocument() == this && m.IsBound() && buffer_.OffsetToLine(m.StartOffset()).first == line;
    });
    if (bookmarks.size() != before)
        return;
    const EdMarkPos at{static_cast<int32_t>(line), static_cast<int32_t>(column)};
    bookmarks.emplace_back(this, at, at, EdMarkTypeTable::kBookmark);
}

std::vector<unsigned> EdMfcDocument::BookmarkLines() const
{
    std::vector<unsigned> lines;
    for (const EdTextMark& mark : EdBookmarks())
        if (mark.GetDocument() == this && mark.IsBound())
            lines.push_back(buffer_.OffsetToLine(mark.StartOffset()).first);
    // The shared list is not kept in line order, and the binary search in NextBookmark needs
    // sorted input.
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

void EdMfcDocument::SetBracketMatch(unsigned line, unsigned column)
{
    const EdMarkPos at{static_cast<int32_t>(line), static_cast<int32_t>(column)};
    // Covers one character, from column to column + 1. The new mark is built before the assignment
    // destroys the old one, so both exist for a moment.
    bracketMatch_ = std::make_unique<EdTextMark>(this, at, EdMarkPos{at.line, at.column + 1}, EdMarkTypeTable::kBracketMatch);
}

void EdMfcDocument::ClearBracketMatch() { bracketMatch_.reset(); }
