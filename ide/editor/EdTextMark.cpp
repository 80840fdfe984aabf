/*
 * Keeps ranges of text attached to files through editing, saving, renaming and closing, and holds
 * the table that says how marks are drawn. A bound mark has tracked positions in the document's
 * buffer; an unbound one has only its saved line, column and file name. Document events move a
 * mark between the two states, and its creation, binding, unbinding and destruction are announced
 * through EdTextMarkEvent. A mark names its type by number, which is looked up in the process-wide
 * table.
 */
#include "ide/editor/EdTextMark.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "ide/editor/core/EdText.h"

namespace {

// The built-in margin icons: a small shape in a colour of its own.
QIcon DrawnIcon(QColor colour, int shape)
{
    QPixmap image(16, 13);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(140));
    if (shape == 0)
        p.drawRoundedRect(QRectF(2, 1, 12, 11), 3, 3);
    else if (shape == 1)
        p.drawEllipse(QRectF(3, 1, 10, 10));
    else
        p.drawPolygon(QPolygonF({QPointF(3, 1), QPointF(13, 6.5), QPointF(3, 12)}));
    return QIcon(image);
}

// Red goes into the lowest byte: (40, 110, 220) becomes 0x00DC6E28.
uint32_t ToBgr(QColor c) { return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16; }

}  // namespace

EdMarkTypeTable& EdMarkTypeTable::Instance()
{
    static EdMarkTypeTable table;
    return table;
}

EdMarkTypeTable::EdMarkTypeTable()
{
    // Numbers are handed out from 0 in the order of these calls, which must agree with the enum:
    // the bracket highlight has to be the fifth to get 4.
    Register({});
    Register({0, 0, 0, 0, 0, 0, DrawnIcon(QColor(40, 110, 220), 0), 0});
    Register({0, 0, 0, 0, 0, 0, DrawnIcon(QColor(200, 30, 30), 1), 0});
    Register({0, 0, 0, 0, 0, 0, DrawnIcon(QColor(230, 200, 30), 2), 0});
    // The bracket highlight: 0.8 of the window colour and 0.2 of the window text colour.
    const QPalette palette = QApplication::palette();
    const QColor window = palette.color(QPalette::Base), text = palette.color(QPalette::Text);
    // A white base with black text gives 0.8 * 255 = 204 in each channel. The palette is read
    // once, when the table is built.
    const QColor mixed(static_cast<int>(0.8 * window.red() + 0.2 * text.red()), static_cast<int>(0.8 * window.green() + 0.2 * text.green()),
                       static_cast<int>(0.8 * window.blue() + 0.2 * text.blue()));
    Register({1, ToBgr(mixed), 0, 0, 2, 0, QIcon(), 0});
    Register({0, 0, 0, 0, 0, 0, DrawnIcon(QColor(60, 170, 60), 1), 0});
}

int32_t EdMarkTypeTable::Register(EdMarkType type)
{
    type.number = next_++;
    types_[type.number] = type;
    Reorder();
    return type.number;
}

void EdMarkTypeTable::Remove(int32_t number)
{
    types_.erase(number);
    Reorder();
}

// The reference stays valid while other types are added, until this number is removed. An entry
// made here joins Ordered() only at the next Register or Remove.
const EdMarkType& EdMarkTypeTable::Lookup(int32_t number)
{
    auto found = types_.find(number);
    if (found == types_.end()) {
        EdMarkType zero;
        zero.number = number;
        found = types_.emplace(number, zero).first;
    }
    return found->second;
}

void EdMarkTypeTable::Reorder()
{
    // Descending priority, stable, then reversed: ascending, the higher number first on ties.
    ordered_.clear();
    for (const auto& [number, type] : types_)
        ordered_.push_back(type);
    // The built-ins sort to 4, 0, 1, 2, 3, 5 and reverse to 5, 3, 2, 1, 0, 4, so the bracket
    // highlight with priority 2 comes last.
    std::stable_sort(ordered_.begin(), ordered_.end(), [](const EdMarkType& a, const EdMarkType& b) { return a.priority > b.priority; });
    std::reverse(ordered_.begin(), ordered_.end());
}

std::list<EdTextMark>& EdBookmarks()
{
    // A list does not move its elements, so the mark pointers sent with events stay valid while
    // other bookmarks come and go.
    static std::list<EdTextMark> bookmarks;
    return bookmarks;
}

EdTextMark::EdTextMark(const std::string& fileName, EdMarkPos start, EdMarkPos end, int32_t type)
    : savedStart_(start), savedEnd_(end), fileName_(fileName), type_(type)
{
    // Creation is announced before binding, so listeners have met the mark when kind 2 arrives.
    EdTextMarkEvent::Notify({0, this});
    if (EdMfcDocument* document = EdMfcDocument::FindDocument(fileName))
        Bind(document);
}

// DOCUMENT must not be null. fileName_ stays empty until UpdateFileName; while bound, the name
// comes from the document.
EdTextMark::EdTextMark(EdMfcDocument* document, EdMarkPos start, EdMarkPos end, int32_t type)
    : savedStart_(start), savedEnd_(end), type_(type)
{
    EdTextMarkEvent::Notify({0, this});
    Bind(document);
}

EdTextMark::EdTextMark(const EdTextMark& other)
    : EdMfcDocument::DocEvent::Handler(), savedStart_(other.savedStart_), savedEnd_(other.savedEnd_), fileName_(other.fileName_), type_(other.type_)
{
    if (other.IsBound()) {
        // The saved positions of a bound mark may lag behind edits, so the live ones are copied;
        // Bind then gives the copy tracked positions of its own.
        savedStart_ = other.GetStart();
        savedEnd_ = other.GetEnd();
    }
    EdTextMarkEvent::Notify({0, this});
    if (other.IsBound())
        Bind(other.document_);
    else
        document_ = other.document_;
}

EdTextMark::~EdTextMark()
{
    // Unbinding first lets listeners hear kind 3 while the mark still has its document, and only
    // then kind 1.
    if (IsBound())
        Unbind();
    EdTextMarkEvent::Notify({1, this});
}

EdMarkPos EdTextMark::Live(const EdTrackedPosition& pos) const
{
    EdTextBufferW& buffer = document_->Buffer();
    const auto [line, within] = buffer.OffsetToLine(pos.Offset());
    const EdOffset lineStart = pos.Offset() - within;
    int32_t column = 0;
    // Columns count narrow bytes, not characters: in "aéb", the offset before "b" is 2 and the
    // column 1 + 2 = 3.
    for (EdOffset k = lineStart; k < pos.Offset(); ++k)
        column += EdNarrowWidth(buffer.At(k));
    return {static_cast<int32_t>(line), column};
}

std::unique_ptr<EdTrackedPosition> EdTextMark::Register(EdMarkPos pos) const
{
    EdTextBufferW& buffer = document_->Buffer();
    // A line past the last one is the end of the text; a column past the line's end its end.
    EdOffset offset = buffer.Length();
    if (pos.line >= 0 && static_cast<unsigned>(pos.line) < buffer.LineCount()) {
        const EdOffset start = buffer.LineStart(static_cast<unsigned>(pos.line));
        const EdOffset length = buffer.LineLength(static_cast<unsigned>(pos.line));
        EdOffset count = 0;
        // The reverse of Live: column 3 in "aéb" gives offset 2. Column 2, inside the "é", also
        // gives 2, since a character once begun is counted whole.
        for (int32_t bytes = 0; count < length && bytes < pos.column; ++count)
            bytes += EdNarrowWidth(buffer.At(start + count));
        offset = start + count;
    }
    return std::make_unique<EdTrackedPosition>(&buffer, offset);
}

EdMarkPos EdTextMark::GetStart() const { return IsBound() ? Live(*start_) : savedStart_; }
EdMarkPos EdTextMark::GetEnd() const { return IsBound() ? Live(*end_) : savedEnd_; }
EdOffset EdTextMark::StartOffset() const { return start_ ? start_->Offset() : 0; }
EdOffset EdTextMark::EndOffset() const { return end_ ? end_->Offset() : 0; }

std::string EdTextMark::GetFileName() const { return document_ && IsBound() ? document_->PathName() : fileName_; }

void EdTextMark::Bind(EdMfcDocument* document)
{
    // Set before the calls to Register, which read the buffer through it. The positions come from
    // the saved ones, so binding a mark again loses what it tracked since they were saved.
    document_ = document;
    start_ = Register(savedStart_);
    end_ = Register(savedEnd_);
    EdTextMarkEvent::Notify({2, this});
}

void EdTextMark::Unbind()
{
    // Sent first, while listeners can still read the document and the offsets. Live positions are
    // dropped here; a caller that wants them kept calls SavePositions before.
    EdTextMarkEvent::Notify({3, this});
    document_ = nullptr;
    start_.reset();
    end_.reset();
}

void EdTextMark::SavePositions()
{
    if (!IsBound())
        return;
    savedStart_ = GetStart();
    savedEnd_ = GetEnd();
}

void EdTextMark::RestorePositions()
{
    if (!document_)
        return;
    // The saved line and column are looked up again in the buffer as it is now, which replaces the
    // old tracked positions.
    start_ = Register(savedStart_);
    end_ = Register(savedEnd_);
}

// Has to run before Unbind: without a document it empties the name, and the mark could no longer
// be found by file.
void EdTextMark::UpdateFileName() { fileName_ = document_ ? document_->PathName() : std::string(); }

void EdTextMark::HandleEvent(const EdDocEvent& event)
{
    const std::string own = GetFileName();
    bool concerns;
    // A path change is matched by name alone, so that it also reaches unbound marks waiting under
    // the new name.
    if (event.kind == EdDocEvent::PathChange)
        concerns = !own.empty() && (own == event.firstPath || own == event.secondPath);
    else
        concerns = event.document == document_ || (!event.document->PathName().empty() && EdSamePath(event.document->PathName(), own));
    if (!concerns)
        return;
    switch (event.kind) {
    case EdDocEvent::Opened:
        if (!IsBound())
            Bind(event.document);
        break;
    case EdDocEvent::Saved: SavePositions(); break;
    case EdDocEvent::Reloaded: RestorePositions(); break;
    // Positions are not saved here: those from the last save still fit the file on disk when later
    // edits are thrown away.
    case EdDocEvent::Closing:
        UpdateFileName();
        Unbind();
        break;
    case EdDocEvent::PathChange:
        // When a.cpp becomes b.cpp, a bound mark with the flag lets go and keeps a.cpp, one
        // without it follows the document, and an unbound mark waiting under b.cpp is bound below.
        if (own == event.firstPath) {
            if ((EdMarkTypeTable::Instance().Lookup(type_).flags & 0xFF) && IsBound()) {
                // Stays with the old name; its positions are kept, so that a save that fails
                // and gives the name back binds it where it was.
                SavePositions();
                UpdateFileName();
                Unbind();
            }
        } else if (!IsBound()) {
            // A bound mark keeps its live positions: binding again would drop them.
            Bind(event.document);
        }
        break;
    default: break;
    }
}
