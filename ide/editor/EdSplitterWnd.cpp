#include "ide/editor/EdSplitterWnd.h"

#include "ide/editor/EdMfcView.h"

EdSplitterWnd::EdSplitterWnd(std::unique_ptr<EdMfcDocument> document, QWidget* parent)
    : QSplitter(Qt::Vertical, parent), document_(std::move(document))
{
    addWidget(new EdMfcView(*document_, this));
    setChildrenCollapsible(false);
}

EdSplitterWnd::~EdSplitterWnd()
{
    // The views go before the document they show.
    while (count() > 0)
        delete widget(0);
}

EdMfcView* EdSplitterWnd::View(int index) const { return qobject_cast<EdMfcView*>(widget(index)); }

bool EdSplitterWnd::Split()
{
    if (count() >= 2)
        return false;
    EdMfcView* first = View(0);
    auto* second = new EdMfcView(*document_, this);
    addWidget(second);
    second->ScrollTo(0, first->FirstLine());
    return true;
}
