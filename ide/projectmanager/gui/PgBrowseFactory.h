#pragma once
#include <list>
#include <string>

#include <QSplitter>

#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

class PgBrowseDetailsView;
class PgBrowseMfcView;

// The source browser's two rows: the browse list above, the details pane below at the height
// the pane asks for; the user cannot drag the bar. Commands go to the list.
class PgBrowseSplitterWnd : public QSplitter, public IfCmdTarget {
public:
    explicit PgBrowseSplitterWnd(QWidget* parent = nullptr);
    PgBrowseMfcView* List() const { return list_; }
    PgBrowseDetailsView* Details() const { return details_; }
    int DetailsHeight() const { return keptHeight_; }
    void SetDetailsHeight(int height);
    bool OnCmdMsg(uint32_t id) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    int keptHeight_ = 150;
    PgBrowseMfcView* list_ = nullptr;
    PgBrowseDetailsView* details_ = nullptr;
};

// The dockable frame of the source browser, holding its splitter.
class PgBrowseMfcFrame : public IfDockableFrame {
public:
    explicit PgBrowseMfcFrame(IfDockingWnd* dock);
    PgBrowseSplitterWnd* Splitter() const;
};

// Makes the source browser for the desktop, by the window type "SourceBrowser", beside the
// "Workspace" window unless a position was stored, and keeps its list's state with the layout.
class PgBrowseFactory : public IfPersistentDockWndFactory {
public:
    PgBrowseFactory();
    ~PgBrowseFactory() override;
    static PgBrowseFactory& Instance();
    static void Destroy();

    ResHandle GetResourceModule() const override;
    QWidget* CreateViewFrame(QWidget* dock) override;
    bool IsSingleInstance() const override { return true; }
    bool SaveContent(IfContentStorage* storage, QWidget* view) override;
    bool RestoreContent(IfContentStorage* storage, QWidget* view) override;
    bool GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point) override;
    // The list inside a view the desktop passes (the frame, the splitter or the list).
    static PgBrowseMfcView* ListOf(QWidget* view);
};
