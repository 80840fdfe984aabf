/*
 * Builds the source browser window and connects it to the desktop's layout. The factory wraps a
 * splitter in a dockable frame; the splitter makes the list and the details pane, links them, and
 * gives the list whatever height the pane does not ask for. Saving and restoring first find the
 * list inside the view passed and then leave the work to it.
 */
#include "ide/projectmanager/gui/PgBrowseFactory.h"

#include "common/resources/ResString.h"
#include "ide/framework/gui/IfDockingWnd.h"
#include "ide/projectmanager/gui/PgBrowseDetailsView.h"
#include "ide/projectmanager/gui/PgBrowseMfcView.h"
#include "ide/projectmanager/gui/PgResources.h"

namespace {

PgBrowseFactory*& TheFactory()
{
    static PgBrowseFactory* factory = nullptr;
    return factory;
}

}  // namespace

PgBrowseSplitterWnd::PgBrowseSplitterWnd(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    setObjectName("PgBrowseSplitter");
    setChildrenCollapsible(false);
    setHandleWidth(1);
    list_ = new PgBrowseMfcView(this);
    details_ = new PgBrowseDetailsView(this);
    addWidget(list_);
    addWidget(details_);
    list_->SetDetailsView(details_);
    // The pane already reported its height from its own constructor, when details_ was still null
    // and Layout returned early; this call repeats it now that both panes are in place.
    details_->UpdateFonts();
}

void PgBrowseSplitterWnd::SetDetailsHeight(int height)
{
    keptHeight_ = height;
    Layout();
}

void PgBrowseSplitterWnd::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    Layout();
}

void PgBrowseSplitterWnd::Layout()
{
    if (!details_ || count() < 2)
        return;
    // The details pane keeps its height; the list takes the rest.
    details_->setFixedHeight(keptHeight_);
    // At height 400 with 80 kept and a handle of 1, the list gets 319; a window too low for the
    // pane gives it 0.
    setSizes({std::max(0, height() - keptHeight_ - handleWidth()), keptHeight_});
}

bool PgBrowseSplitterWnd::OnCmdMsg(uint32_t id) { return list_->OnCmdMsg(id); }

PgBrowseMfcFrame::PgBrowseMfcFrame(IfDockingWnd* dock) : IfDockableFrame(dock, new PgBrowseSplitterWnd)
{
    setObjectName("PgBrowseFrame");
}

PgBrowseSplitterWnd* PgBrowseMfcFrame::Splitter() const { return static_cast<PgBrowseSplitterWnd*>(View()); }

PgBrowseFactory::PgBrowseFactory() : IfPersistentDockWndFactory("SourceBrowser", ResString(PgRes::kStrBrowseWindow)) {}

PgBrowseFactory::~PgBrowseFactory()
{
    // Only the shared instance clears the slot, so Destroy leaves it null and the next Instance
    // call makes a new factory.
    if (TheFactory() == this)
        TheFactory() = nullptr;
}

PgBrowseFactory& PgBrowseFactory::Instance()
{
    if (!TheFactory())
        TheFactory() = new PgBrowseFactory;
    return *TheFactory();
}

void PgBrowseFactory::Destroy() { delete TheFactory(); }

ResHandle PgBrowseFactory::GetResourceModule() const { return DbuGetResourceInstance(); }

QWidget* PgBrowseFactory::CreateViewFrame(QWidget* dock)
{
    return new PgBrowseMfcFrame(static_cast<IfDockingWnd*>(dock));
}

// Gives null for a null view or another kind of widget, which makes SaveContent and RestoreContent
// return false.
PgBrowseMfcView* PgBrowseFactory::ListOf(QWidget* view)
{
    if (auto* frame = dynamic_cast<PgBrowseMfcFrame*>(view))
        return frame->Splitter()->List();
    if (auto* splitter = dynamic_cast<PgBrowseSplitterWnd*>(view))
        return splitter->List();
    return dynamic_cast<PgBrowseMfcView*>(view);
}

bool PgBrowseFactory::SaveContent(IfContentStorage* storage, QWidget* view)
{
    PgBrowseMfcView* list = ListOf(view);
    return list && storage && list->SaveState(*storage);
}

bool PgBrowseFactory::RestoreContent(IfContentStorage* storage, QWidget* view)
{
    PgBrowseMfcView* list = ListOf(view);
    return list && storage && list->RestoreState(*storage);
}

bool PgBrowseFactory::GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point)
{
    if (IfPersistentDockWndFactory::GetPreferedPosition(position, partners, point))
        return true;
    position = IfPosBottom;
    partners.push_back("Workspace");
    return true;
}
