#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/winutil/YuUndoer.h"
#include "ide/editor/core/EdGapText.h"
#include "ide/editor/core/EdLineIndex.h"
#include "ide/editor/core/EdText.h"
#include "ide/editor/core/EdTextEvents.h"

template <class Ch>
class EdAbstractView;

// A place in a buffer that follows every edit. The buffer moves the offsets of the registered
// positions; the owners read them.
struct EdTrackedPos {
    EdTextBuffer<wchar_t>* buffer = nullptr;
    EdOffset offset = 0;
};

// The line ends a file was read with, kept so that saving can write them back.
enum class EdLineEndStyle { CrLf, Lf, Cr };

// The text of one open document: the characters, the index of its line ends, the positions
// that follow every edit, the change events, and the document's undo list. A line end is one
// carriage return; every change goes through Replace, called by the undoable actions.
template <>
class EdTextBuffer<wchar_t> : public YuUndoer<EdAbstractView<wchar_t>> {
public:
    // What a view records while it drags selected text from this buffer.
    struct DragSource {
        EdOffset offset = 0;
        EdOffset length = 0;
        bool done = false;
    };

    explicit EdTextBuffer(int languageKind = 1);
    ~EdTextBuffer() override;

    void Clear();

    EdOffset Length() const { return text_.Size(); }
    wchar_t At(EdOffset offset) const { return text_.At(offset); }
    EdString Substr(EdOffset start, EdOffset count) const { return text_.Substr(start, count); }
    EdString Text() const { return text_.Substr(0, text_.Size()); }

    unsigned LineCount() const { return static_cast<unsigned>(lineEnds_.Count() + 1); }
    // Start and length (without its line end) of a line; nothing for a line past the last.
    std::optional<std::pair<EdOffset, EdOffset>> GetLine(unsigned line) const;
    EdOffset LineStart(unsigned line) const;
    EdOffset LineLength(unsigned line) const;
    EdString LineText(unsigned line) const;
    // (line, offset within the line); a carriage return belongs to the line it ends.
    std::pair<unsigned, EdOffset> OffsetToLine(EdOffset offset) const;

    // Replaces COUNT characters at START by TEXT and answers the removed ones.
    EdString Replace(EdOffset start, EdOffset count, const EdString& text);
    void BeginUpdate() { ++updateDepth_; }
    void EndUpdate();
    int UpdateDepth() const { return updateDepth_; }

    void RegisterPositionAtStart(EdTrackedPos& pos);
    void RegisterPositionAtEnd(EdTrackedPos& pos);
    void UnregisterPosition(EdTrackedPos& pos);
    void ClampPositions();

    // Loading: the source yields pieces of text (line ends already carriage returns) until it
    // answers false; then one event of kind 1.
    void Read(const std::function<bool(EdString&)>& source);
    // Room for a text of TOTAL characters (loading a file of known size).
    void ReserveText(EdOffset total) { text_.ReserveTotal(total); }
    // Saving: the sink receives each line's text and, between lines, a line end.
    void Write(const std::function<void(const wchar_t*, EdOffset)>& text, const std::function<void()>& lineEnd) const;

    bool IsReadOnly() const { return IsLocked(); }
    void SetReadOnly(bool readOnly) { SetLocked(readOnly); }
    int LanguageKind() const { return languageKind_; }
    void SetLanguageKind(int kind) { languageKind_ = kind; }
    EdLineEndStyle LineEndStyle() const { return lineEndStyle_; }
    void SetLineEndStyle(EdLineEndStyle style) { lineEndStyle_ = style; }
    bool HasByteOrderMark() const { return byteOrderMark_; }
    void SetByteOrderMark(bool mark) { byteOrderMark_ = mark; }
    DragSource* PendingDrag() const { return drag_.get(); }
    void SetPendingDrag(std::unique_ptr<DragSource> drag) { drag_ = std::move(drag); }

    // The number of text changes so far: caches keyed by it know when they are stale.
    unsigned long long Version() const { return version_; }

private:
    void Send(const EdTextEvent<wchar_t>& event);

    std::unique_ptr<DragSource> drag_;
    std::vector<EdTrackedPos*> positions_;
    EdGapText text_;
    EdLineIndex lineEnds_;
    EdLineEndStyle lineEndStyle_ = EdLineEndStyle::CrLf;
    bool byteOrderMark_ = false;
    int languageKind_;
    int updateDepth_ = 0;
    bool noChangePending_ = true;
    size_t pendingEndsBefore_ = 0;
    EdOffset pendingOffset_ = 0;
    long long pendingFirstLine_ = 0;
    long long pendingLastLine_ = 0;
    unsigned long long version_ = 0;
};

using EdTextBufferW = EdTextBuffer<wchar_t>;
