// The editor view's commands, context menu, find box, drag and drop, mouse tracking, hover
// and its place in the desktop layout.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/winutil/YuCmdComboBox.h"
#include "ide/editor/EdMfcView.h"
#include "ide/editor/EdViewTracker.h"
#include "ide/editor/EdPrompt.h"
#include "ide/editor/EdResources.h"
#include "ide/editor/core/EdFileIO.h"
#include "ide/editor/EdTemplateStore.h"
#include "ide/framework/gui/CTreePropSheet.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiResources.h"

namespace {

constexpr int kHoverTimerMs = 500;

// Gives the text in the form other programs expect: each kEdLineEnd becomes one line feed, so the
// length does not change and one reserve is enough. The UTF-8 size is passed on explicitly, so a
// zero character inside the text does not cut it short.
QString ToText(const EdString& text)
{
    EdString withEnds;
    withEnds.reserve(text.size());
    for (wchar_t c : text)
        withEnds += c == kEdLineEnd ? L'\n' : c;
    const std::string utf8 = EdEncodeUtf8(withEnds);
    return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
}

// Turns a menu resource into Qt actions, calling itself for popups. The enabling is worked out
// once, while the menu is built, so a menu should be built just before it is shown.
void AddMenuItems(QMenu& menu, const std::vector<IfMenuItem>& items, EdMfcView* view)
{
    for (const IfMenuItem& item : items) {
        switch (item.kind) {
        case IfMenuItem::Kind::Separator: menu.addSeparator(); break;
        case IfMenuItem::Kind::Popup: {
            QMenu* sub = menu.addMenu(QString::fromStdString(item.text));
            AddMenuItems(*sub, item.items, view);
            break;
        }
        case IfMenuItem::Kind::Command: {
            QAction* action = menu.addAction(QString::fromStdString(item.text));
            const uint32_t id = item.id;
            action->setData(id);
            // Starts as true and the result of OnUpdateCmd is ignored, so an item whose id nobody
            // sets stays enabled.
            bool enabled = true;
            view->OnUpdateCmd(id, enabled);
            action->setEnabled(enabled);
            // The id is captured by value because the item list may be gone when the action fires.
            // The view as context object drops the connection if the view is destroyed first.
            QObject::connect(action, &QAction::triggered, view, [view, id] { view->OnCmdMsg(id); });
            break;
        }
        // Adds no action, so from such an item on the action indexes fall behind the item indexes.
        case IfMenuItem::Kind::EntryPoint: break;
        }
    }
}

}  // namespace

// The new tracker replaces the one before it and is already stored in tracker_ when ButtonDown
// runs, so code reached from the press finds it there.
void EdMfcView::StartTracker(QPoint point, Qt::KeyboardModifiers modifiers, bool wordMode)
{
    tracker_ = std::make_unique<Tracker>(*this, wordMode);
    tracker_->ButtonDown(modifiers, point);
}

// The result says whether the id was recognised, not whether it is enabled; that goes into the
// enabled argument. Ids without a case here are passed on to the document.
bool EdMfcView::OnUpdateCmd(uint32_t id, bool& enabled, std::string* text) const
{
    using namespace EdRes;
    const auto selection = logic_->GetSelection();
    switch (id) {
    case kCmdCopy:
    case kCmdCut: enabled = selection.nonEmpty; return true;
    case kCmdPaste: enabled = !QApplication::clipboard()->text().isEmpty(); return true;
    case kCmdFindNext:
    case kCmdFindPrevious: {
        YuCmdComboBox* box = FindBox();
        enabled = box && !box->Text().empty();
        return true;
    }
    case kCmdFindSelectedNext:
    // With a null argument GetWordAtSelection serves only as a test for a word at the caret. This
    // is the same fallback as in FindSelected, so the command is enabled when that search would
    // have a text.
    case kCmdFindSelectedPrevious: enabled = selection.nonEmpty || logic_->GetWordAtSelection(nullptr); return true;
    case kCmdTemplateMenu: {
        enabled = EdGetEditorSettings().On(EdEditorSettings::UseCodeTemplates) && !EdTemplates().Templates().empty();
        return true;
    }
    // For this indicator, enabled carries the mode itself: it is on while typing overwrites.
    case kCmdOverwriteIndicator: enabled = OverwriteMode(); return true;
    case kCmdPositionIndicator: {
        enabled = true;
        if (text)
            *text = ResFormatStr(ResFormat(kStrPosition) % (logic_->Caret().line + 1) % (logic_->Caret().column + 1));
        return true;
    }
    default: return document_.OnUpdateCmd(id, enabled);
    }
}

// True means that the command was recognised, even when it had nothing to do or failed; failures
// are not reported to the caller. What has no case is offered to ShowDialogCommand first and to
// the document last.
bool EdMfcView::OnCmdMsg(uint32_t id)
{
    using namespace EdRes;
    EdAbstractViewW& v = *logic_;
    switch (id) {
    // Refused here and not left to the default case, so that the document is not asked either.
    case kCmdCloseFile: return false;
    case kCmdUndo: Undo(); return true;
    case kCmdRedo: Redo(); return true;
    case kCmdCopy: Copy(); return true;
    case kCmdCut: Cut(); return true;
    case kCmdPaste: Paste(); return true;
    case kCmdSelectAll: SelectAll(); return true;
    case kCmdFindBox:
    case kCmdFindNext: FindBoxSearch(true); return true;
    case kCmdFindPrevious: FindBoxSearch(false); return true;
    case kCmdFindSelectedNext: FindSelected(true); return true;
    case kCmdFindSelectedPrevious: FindSelected(false); return true;
    case kCmdToggleBookmark: ToggleBookmark(); return true;
    case kCmdNextBookmark: NextBookmark(); return true;
    case kCmdMatchBracket: {
        EdDisplayPos bracket, match;
        // Without a matching bracket the caret stays where it is and only a beep follows.
        // Otherwise the caret jumps to the partner without extending the selection.
        if (!v.MatchBracketAtCaret(bracket, match)) {
            EdPrompt::Beep(1);
            return true;
        }
        v.MoveCaretTo(match.line, match.column, false);
        EnsureCaretVisible(false);
        return true;
    }
    case kCmdCompleteWord: AfterEdit(v.CompleteWord()); return true;
    case kCmdSmartIndent: AfterEdit(v.SmartIndentSelection()); return true;
    case kCmdComment:
    case kCmdUncomment: CommentBlock(id == kCmdComment); return true;
    case kCmdOptions: IfShowGlobalOptionsDialog("EDITOR_SETTINGS_PAGE_NAME"); return true;
    case kCmdPrint: PrintCommand(true); return true;
    case kCmdPrintDirect: PrintCommand(false); return true;
    case kCmdTemplateMenu: {
        QMenu menu;
        AddTemplateItems(menu);
        const EdDisplayPos caret = v.Caret();
        menu.exec(viewport()->mapToGlobal(QPoint(MarginsWidth() + static_cast<int>((caret.column - firstColumn_) * charWidth_),
                                                 (static_cast<int>(caret.line) - firstLine_ + 1) * lineHeight_)));
        return true;
    }
    default:
        if (ShowDialogCommand(id))
            return true;
        return document_.OnCmdMsg(id);
    }
}

// Looks through the top-level windows for a combo box whose object name is the command id in
// decimal digits. The box is found only by that name, so whoever creates it must set it. The first
// match wins; null when no window has one.
YuCmdComboBox* EdMfcView::FindBox()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = top->findChild<YuCmdComboBox*>(QString::number(EdRes::kCmdFindBox)))
            return box;
    return nullptr;
}

// Common end of the searches from the find box and from the selection. The find flags are read
// from the settings at each call, so a changed option counts from the next search on. QUIET
// suppresses only the message; the result is the same.
bool EdMfcView::Search(const EdString& text, bool forward, bool quiet)
{
    const int flags = EdGetEditorSettings().Get(EdEditorSettings::FindFlags);
    // Two separate bits of one number: flags of 3 turn both options on, 2 only the first one
    // passed here, 1 only the second.
    const bool found = logic_->FindNext(text, forward, (flags & 2) != 0, (flags & 1) != 0);
    if (found)
        EnsureCaretVisible(true);
    else if (!quiet)
        EdPrompt::Ask("Text not found.", 0);
    viewport()->update();
    return found;
}

bool EdMfcView::FindBoxSearch(bool forward)
{
    YuCmdComboBox* box = FindBox();
    if (!box || box->Text().empty()) {
        EdPrompt::Beep();
        return false;
    }
    const std::string text = box->Text();
    // Added before the search runs, so a text that is not found is remembered too.
    box->AddToHistory(text);
    return Search(EdDecodeUtf8(text), forward, false);
}

bool EdMfcView::FindSelected(bool forward)
{
    EdString text;
    // The word at the caret is asked for only when there is no selected text; the beep comes when
    // both are missing.
    if (!logic_->GetSelectedText(text) && !logic_->GetWordAtSelection(&text)) {
        EdPrompt::Beep();
        return false;
    }
    return Search(text, forward, false);
}

void EdMfcView::AddTemplateItems(QMenu& menu)
{
    const auto& templates = EdTemplates().Templates();
    // The id holds only the template's index (index 3 gives kCmdTemplateFirst + 3), so the list
    // must keep its order between building the menu and choosing from it. Templates beyond
    // kMaxTemplateCommands get no item, which keeps the ids inside their range.
    for (size_t i = 0; i < templates.size() && i < EdRes::kMaxTemplateCommands; ++i) {
        const uint32_t id = EdRes::kCmdTemplateFirst + static_cast<uint32_t>(i);
        QAction* action = menu.addAction(QString::fromStdString(templates[i].name));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
    }
}

std::unique_ptr<QMenu> EdMfcView::BuildContextMenu(QPoint point, bool keyboard)
{
    if (keyboard) {
        const EdDisplayPos caret = logic_->Caret();
        // The same place as for the template menu: under the caret's row, in viewport coordinates,
        // allowing for the scroll position.
        point = QPoint(MarginsWidth() + static_cast<int>((caret.column - firstColumn_) * charWidth_),
                       (static_cast<int>(caret.line) - firstLine_ + 1) * lineHeight_);
    } else if (point.x() < MarginsWidth()) {
        return nullptr;
    }
    ResHandle module = DbuGetResourceInstance();
    std::unique_ptr<IfMenu> resource = IfGuiResources::FindMenu(module, IfResourceKey(EdRes::kMenuContext));
    auto menu = std::make_unique<QMenu>(this);
    // The resource wraps the menu in one popup, and it is that popup's items that become the top
    // level here. If the resource is missing, the menu still gets the contributed items and the
    // options item.
    if (resource && !resource->items.empty() && resource->items[0].kind == IfMenuItem::Kind::Popup) {
        std::vector<IfMenuItem> items = resource->items[0].items;
        const bool templates = !EdTemplates().Templates().empty();
        AddMenuItems(*menu, items, this);
        // Index 6 is used for both the resource items and the built actions, so the two must run
        // in step: an item inserted before the template popup, or an EntryPoint there, breaks
        // this. The popup's first entry gives way to the templates, so the resource must contain
        // at least one; without templates the popup stays as it is.
        if (templates && items.size() > 6 && items[6].kind == IfMenuItem::Kind::Popup) {
            QMenu* sub = menu->actions()[6]->menu();
            sub->removeAction(sub->actions().front());
            AddTemplateItems(*sub);
        }
    }
    const EdDisplayPos pos = PointToPosition(point);
    if (contextItems) {
        for (const auto& [separator, id, text] : contextItems(pos.line, pos.column)) {
            if (separator) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromStdString(text));
            action->setData(id);
            // A plain copy, because structured bindings cannot be captured by a lambda before
            // C++20. These commands go through the global dispatcher, while the view's own items
            // call OnCmdMsg directly.
            const uint32_t command = id;
            connect(action, &QAction::triggered, this, [command] { IfGlobalCmdTarget::DispatchCmdMsg(command); });
        }
    }
    menu->addSeparator();
    QAction* options = menu->addAction(QString::fromStdString(ResString(EdRes::kStrEditorOptions)));
    options->setData(static_cast<uint32_t>(EdRes::kCmdOptions));
    connect(options, &QAction::triggered, this, [this] { OnCmdMsg(EdRes::kCmdOptions); });
    // Takes the computed point along to contextMenuEvent, which needs it for a keyboard request,
    // where the event's own position is not used.
    menu->setProperty("at", point);
    return menu;
}

void EdMfcView::contextMenuEvent(QContextMenuEvent* event)
{
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    std::unique_ptr<QMenu> menu = BuildContextMenu(viewport()->mapFromGlobal(event->globalPos()), keyboard);
    if (menu)
        menu->exec(keyboard ? viewport()->mapToGlobal(menu->property("at").toPoint()) : event->globalPos());
}

bool EdMfcView::DragMoveTo(QPoint point)
{
    const EdDisplayPos pos = PointToPosition(point);
    const bool virtualSpace = EdGetEditorSettings().On(EdEditorSettings::VirtualSpace);
    logic_->MoveCaretTo(pos.line, virtualSpace ? pos.column : std::min(pos.column, logic_->LineWidth(pos.line)), false);
    // Near an edge the view scrolls towards it.
    const QRect area = viewport()->rect();
    // The left edge begins after the margins: with margins of 40 pixels and 8 pixel characters, an
    // x below 48 scrolls left. Both axes can scroll at once in a corner.
    int columns = 0, lines = 0;
    if (point.x() < MarginsWidth() + charWidth_)
        columns = -1;
    else if (point.x() > area.right() - charWidth_)
        columns = 1;
    if (point.y() < lineHeight_)
        lines = -1;
    else if (point.y() > area.bottom() - lineHeight_)
        lines = 1;
    // One column or line per call, so scrolling goes on only as long as calls keep coming.
    if (columns || lines)
        ScrollTo(firstColumn_ + columns, firstLine_ + lines);
    viewport()->update();
    return true;
}

bool EdMfcView::DropAt(QPoint point, const QMimeData& data, bool copy)
{
    if (!data.hasText())
        return false;
    // Must come before the insertion, since both ways below work at the caret.
    DragMoveTo(point);
    EdTextBufferW::DragSource* drag = document_.Buffer().PendingDrag();
    bool ok;
    // A pending record means that the drag began in a view on this same buffer, so its text can be
    // moved within it. With Ctrl, or with text from elsewhere, the dropped text is inserted like
    // any other.
    if (drag && !copy)
        ok = logic_->DropText();
    else
        ok = logic_->InsertText(EdTextFromOtherProgram(data.text()));
    dropCaret_ = false;
    AfterEdit(ok);
    return ok;
}

// Records the selection in the buffer, runs the drag loop, then settles what the result means for
// the source text. A drop back into this buffer happens inside the DRAG call, through DropAt.
Qt::DropAction EdMfcView::DragSelection(const std::function<Qt::DropAction(QMimeData*)>& drag, QPoint press)
{
    EdString text;
    logic_->GetSelectedText(text);
    // The caret can be at either end of the selection: caret 5 and anchor 12 give offset 5, the
    // same as caret 12 and anchor 5.
    const EdOffset start = std::min(logic_->CaretOffset(), logic_->AnchorOffset());
    auto record = std::make_unique<EdTextBufferW::DragSource>();
    record->offset = static_cast<unsigned>(start);
    record->length = static_cast<unsigned>(text.size());
    record->done = false;
    // Kept because the buffer takes over the record. It is read again after the drag loop, so the
    // record must stay in the buffer until then.
    EdTextBufferW::DragSource* source = record.get();
    document_.Buffer().SetPendingDrag(std::move(record));
    // Nothing here deletes the data: DRAG has to take ownership of it, as QDrag::setMimeData does.
    auto* data = new QMimeData;
    data->setText(ToText(text));
    const Qt::DropAction action = drag(data);
    // A record marked done skips the deletion, so text already moved within this buffer is not
    // deleted a second time.
    if (action == Qt::MoveAction && !source->done) {
        // Moved into another window or program: the text leaves this one.
        AfterEdit(logic_->DeleteChar(true, 1));
    } else if (action == Qt::IgnoreAction) {
        // A click inside the selection without a drag: the caret goes to the click.
        setFocus();
        const EdDisplayPos pos = PointToPosition(press);
        logic_->MoveCaretTo(pos.line, pos.column, false);
    }
    // Cleared on every outcome; a record left behind would make DropAt treat a later drop of
    // foreign text as a move within this buffer.
    document_.Buffer().SetPendingDrag(nullptr);
    return action;
}

void EdMfcView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    setFocus();
    dropCaret_ = true;
    event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void EdMfcView::dragMoveEvent(QDragMoveEvent* event)
{
    DragMoveTo(event->position().toPoint());
    event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void EdMfcView::dragLeaveEvent(QDragLeaveEvent*)
{
    // Only the gray caret goes away; the editing caret stays where the last DragMoveTo put it.
    dropCaret_ = false;
    viewport()->update();
}

void EdMfcView::dropEvent(QDropEvent* event)
{
    const bool copy = (event->modifiers() & Qt::ControlModifier) != 0;
    if (!DropAt(event->position().toPoint(), *event->mimeData(), copy)) {
        event->ignore();
        return;
    }
    // The action reported here is what the source of the drag gets back: for MoveAction,
    // DragSelection in a view of another buffer deletes its text.
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

bool EdMfcView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint point = help->pos();
        const EdDisplayPos pos = PointToPosition(point);
        // A column of -1 stands for the margins, so that whoever answers can tell a tip for the
        // line from one for a place in the text.
        const long long column = point.x() < MarginsWidth() ? -1 : pos.column;
        toolTipPos_ = {pos.line, column};
        const std::string text = toolTipText ? toolTipText(pos.line, column) : std::string();
        // The text is escaped, so characters such as < appear as typed, while the surrounding
        // markup limits the width and lets long tips wrap. An empty answer also removes a tip that
        // is still showing.
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), "<div style='max-width:600px'>" + QString::fromStdString(text).toHtmlEscaped() + "</div>", this);
        return true;
    }
    // Everything else must reach the base class, which hands the viewport's paint, mouse and drag
    // events to the handlers of this view.
    return QAbstractScrollArea::viewportEvent(event);
}

void EdMfcView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != hoverTimer_) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // Qt timers repeat, so it is stopped at its first tick; an id of 0 means that no hover timer
    // is running.
    killTimer(hoverTimer_);
    hoverTimer_ = 0;
    // The pointer may have moved on since the timer was started, so its present place is used, and
    // a pointer outside the viewport reports nothing.
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    if (!viewport()->rect().contains(point))
        return;
    const EdDisplayPos pos = PointToPosition(point);
    // A pointer resting on the position reported last is not reported again.
    if (pos == hoverPos_)
        return;
    hoverPos_ = pos;
    if (onHover)
        onHover(pos.line, pos.column);
}

// The selection is stored as its lower and upper offset, so which end held the caret is not kept.
// Without a selection both values are equal.
void EdMfcView::SaveState(const PxXmlNode& node) const
{
    node.SetValue("XPos", static_cast<int>(firstColumn_));
    node.SetValue("YPos", firstLine_);
    node.SetValue("SelStart", static_cast<unsigned>(std::min(logic_->CaretOffset(), logic_->AnchorOffset())));
    node.SetValue("SelEnd", static_cast<unsigned>(std::max(logic_->CaretOffset(), logic_->AnchorOffset())));
}

void EdMfcView::RestoreState(const PxXmlNode& node)
{
    // A node without a scroll position keeps the top of the text.
    int x = 0, y = 0;
    // Missing selection values leave both at 0, which puts an empty selection at the start of the
    // text.
    unsigned start = 0, end = 0;
    node.GetValue("XPos", x);
    node.GetValue("YPos", y);
    node.GetValue("SelStart", start);
    node.GetValue("SelEnd", end);
    ScrollTo(x, y);
    logic_->RestoreSelection(start, end);
    viewport()->update();
}
