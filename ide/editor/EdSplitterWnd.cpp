/*
 * Shows one document in one or two stacked views, and lets the editor pane store and reopen such
 * windows. A window shares ownership of its document and listens for title changes, from which it
 * refreshes the read-only image and the window title. Button clicks go to the view that was active
 * last. The factory writes the path and a view's state to a layout node; on restore it either
 * opens the file or adds a second window to a document that is already open.
 */
#include "ide/editor/EdSplitterWnd.h"

#include <unistd.h>

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

#include "common/resources/ResString.h"
#include "ide/editor/EdMfcView.h"
#include "ide/editor/EdPackage.h"
#include "ide/editor/EdResources.h"

namespace {

// Made without a parent: a child of the splitter would become one of its panes.
QToolButton* MakeButton(QWidget* parent, unsigned id)
{
    auto* button = new QToolButton;
    // The object name carries the command id; the constructor reads it back when it connects the
    // button.
    button->setObjectName(QString::number(id));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
    const int size = parent->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    button->setFixedSize(size, size);
    return button;
}

QIcon DrawnIcon(bool readOnly, int size)
{
    QPixmap image(size, size);
    image.fill(Qt::white);
    if (readOnly) {
        // A small padlock.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(90, 90, 90), 1.5));
        // Qt counts arc angles in sixteenths of a degree from three o'clock, so 0 and 180 * 16
        // draw the upper half circle, the shackle.
        p.drawArc(QRectF(size * 0.3, size * 0.12, size * 0.4, size * 0.5), 0, 180 * 16);
        p.fillRect(QRectF(size * 0.22, size * 0.4, size * 0.56, size * 0.45), QColor(200, 150, 30));
    }
    return QIcon(image);
}

}  // namespace

// The event base is initialised before document_, so document.get() is read before the move
// empties the pointer.
EdSplitterWnd::EdSplitterWnd(std::shared_ptr<EdMfcDocument> document, QWidget* parent)
    : QSplitter(Qt::Vertical, parent), EdMfcDocument::TitleEvent::Handler(document.get()), document_(std::move(document))
{
    addWidget(new EdMfcView(*document_, this));
    setChildrenCollapsible(false);
    first_ = MakeButton(this, EdRes::kButtonGoToFunction);
    second_ = MakeButton(this, EdRes::kButtonNextBookmark);
    first_->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    second_->setIcon(DrawnIcon(false, first_->width()));
    first_->setToolTip("Go to function");
    second_->setToolTip("Next bookmark");
    for (QToolButton* button : {first_, second_}) {
        const unsigned id = button->objectName().toUInt();
        // The view is looked up at each click, so after a split the command reaches the pane used
        // last.
        connect(button, &QToolButton::clicked, this, [this, id] { ActiveView()->OnCmdMsg(id); });
    }
    PlaceButtons();
    // readOnlyShown_ starts false, matching the plain icon set above, so this redraws only for a
    // read-only document.
    SetReadOnlyImage(document_->IsReadOnly());
}

// Members are destroyed before the QSplitter base deletes its children, so document_ would be
// released while the views still exist. Deleting a pane also takes it out of the splitter, which
// is why widget(0) is the next one each time.
EdSplitterWnd::~EdSplitterWnd()
{
    // The views go before the document they show.
    while (count() > 0)
        delete widget(0);
}

EdSplitterWnd* EdSplitterWnd::Of(QWidget* view)
{
    for (QWidget* w = view; w; w = w->parentWidget())
        if (auto* window = qobject_cast<EdSplitterWnd*>(w))
            return window;
    return nullptr;
}

EdMfcView* EdSplitterWnd::View(int index) const { return qobject_cast<EdMfcView*>(widget(index)); }

// Only a greater stamp replaces the choice: stamps 3 and 7 give view 1, equal stamps give view 0.
// At least one view must exist.
EdMfcView* EdSplitterWnd::ActiveView() const
{
    EdMfcView* best = View(0);
    for (int i = 0; i < count(); ++i)
        if (View(i)->ActivationStamp() > best->ActivationStamp())
            best = View(i);
    return best;
}

void EdSplitterWnd::PlaceButtons()
{
    // Below the left (lower) pane, before its horizontal scroll bar.
    EdMfcView* bottom = View(count() - 1);
    // Adding a button that already sits in another view moves it, so after a split the pair leaves
    // the upper view for the lower one.
    bottom->addScrollBarWidget(first_, Qt::AlignLeft);
    bottom->addScrollBarWidget(second_, Qt::AlignLeft);
}

bool EdSplitterWnd::Split()
{
    if (count() >= 2)
        return false;
    EdMfcView* first = View(0);
    auto* second = new EdMfcView(*document_, this);
    addWidget(second);
    second->ScrollTo(0, first->FirstLine());
    PlaceButtons();
    return true;
}

void EdSplitterWnd::SetReadOnlyImage(bool readOnly)
{
    if (readOnly == readOnlyShown_)
        return;
    readOnlyShown_ = readOnly;
    second_->setIcon(DrawnIcon(readOnly, second_->width()));
}

void EdSplitterWnd::HandleEvent(const EdMfcDocument::TitleChange&, EdMfcDocument*)
{
    SetReadOnlyImage(document_->IsReadOnly());
    setWindowTitle(QString::fromStdString(document_->Title()));
}

ResHandle EdWndFactory::GetResourceModule() const { return DbuGetResourceInstance(); }

bool EdWndFactory::SaveContent(QWidget* widget, PxXmlNode& node)
{
    auto* view = qobject_cast<EdMfcView*>(widget);
    if (!view)
        if (EdSplitterWnd* window = EdSplitterWnd::Of(widget))
            view = window->ActiveView();
    if (!view || view->Document().PathName().empty())
        return false;
    node.SetValue("Filename", view->Document().PathName());
    view->SaveState(node);
    return true;
}

bool EdWndFactory::RestoreContent(PxXmlNode& node)
{
    // Cleared first, so a failure leaves LastRestored() null; false together with a window there
    // means a second window was made.
    last_ = nullptr;
    std::string path;
    if (!node.GetValue("Filename", path) || path.empty())
        return false;
    if (EdMfcDocument* open = EdMfcDocument::FindDocument(path)) {
        // A second window on the open document, outside the pane: not counted as restored.
        for (QWidget* top : QApplication::allWidgets())
            if (auto* window = qobject_cast<EdSplitterWnd*>(top); window && &window->Document() == open) {
                last_ = new EdSplitterWnd(window->SharedDocument());
                last_->show();
                break;
            }
        return false;
    }
    // Tested after the search for an open document, so a document still open can get its second
    // window even when its file is gone from disk.
    if (::access(path.c_str(), F_OK) != 0)
        return false;
    last_ = EdDocTemplate::OpenOrCreate(path, 0);
    if (!last_)
        return false;
    last_->View(0)->RestoreState(node);
    last_->View(0)->setFocus();
    return true;
}

std::string EdWndFactory::GetDisplayNameFor(QWidget* widget)
{
    EdSplitterWnd* window = EdSplitterWnd::Of(widget);
    return window ? window->Document().DisplayTitle() : ResString(EdRes::kStrNoDocument);
}
