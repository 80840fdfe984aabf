#pragma once
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QFrame>
#include <QPointer>

#include "ide/framework/gui/IfDesktopLayout.h"
#include "ide/framework/gui/IfGuiExport.h"
#include "ide/framework/gui/IfIdleChore.h"
#include "ide/framework/gui/IfTabControl.h"
#include "platform/xmlkit/PxXmlNode.h"

class IfPersistentDockWndFactory;

// A dockable tool window that shows the windows of module factories as tabs, one at a time.
// Its tabs live in its window node (a child of the desktop's "Windows"); the view of the
// selected tab is made by the tab's factory when the tab is shown and closed when another tab
// is shown, its content going through content storage. The window paints its own caption
// strip with a close button; a drag on the strip docks it elsewhere, into another window as a
// tab, or floats it (IfDockContext). Created and placed by IfDesktop.
class SHELLKITGUI_API IfDockingWnd : public QFrame, public IfTabCtrlOwner, public IfIdleChore {
public:
    // Where the window stands: a dock side, or floating in a small frame of its own.
    enum class Place { Top, Left, Right, Bottom, Floating, Nowhere };

    IfDockingWnd(PxXmlNode windowNode, PxXmlNode staticNode, QWidget* parent);
    ~IfDockingWnd() override;

    int ControlId() const { return id_; }
    PxXmlNode WindowNode() const { return window_; }
    PxXmlNode StaticNode() const { return static_; }
    std::string NodeName() const { return window_ ? window_.Name() : std::string(); }

    // Appends a tab for a factory (not selected); its index, -1 without a window node.
    int AddTab(const std::string& displayName, const std::string& factoryName);
    int SelectTab(int index);
    void CloseTab(int index);
    // Closes the whole window; `keepNode` keeps its window node in the desktop.
    void CloseAll(bool keepNode);
    // Closes the window as its caption button does (records every tab's preferred position).
    void CloseByCaption();
    void MoveTabsFrom(IfDockingWnd& source, int index);
    void Rebind(PxXmlNode windowNode, PxXmlNode staticNode);
    bool SaveState();
    bool MatchesNode(const PxXmlNode& node) const;
    int FindFactoryTab(const std::string& factory) const;
    int TabCount() const;
    int SelectedIndex() const;
    std::string SelectedFactory() const;
    PxXmlNode TabAt(int index) const;
    QWidget* GetView() const { return view_; }
    IfTabControl& Tabs() { return *tabs_; }

    // The creation steps of the code that makes and places the window; the hosted view is
    // shown (and its content restored) once the window stands in its final place.
    void CountCreationStep() { ++creationSteps_; }
    bool FirstDisplayPending() const { return firstDisplayPending_; }
    void SetBeingFloated(bool on) { beingFloated_ = on; }

    Place GetPlace() const { return place_; }
    void SetPlace(Place place);
    IfBarSizes& Sizes() { return sizes_; }
    QRect FloatRect() const { return floatRect_; }
    void SetFloatRect(const QRect& r) { floatRect_ = r; }
    bool DragBusy() const { return dragBusy_; }
    // The caption strip's look now: its colours, and the close button none, raised (the
    // pointer over it) or pushed (held down on it).
    struct CaptionColours {
        QColor caption, gradient, text;
    };
    CaptionColours CaptionColoursNow() const;
    enum CloseState { CloseNormal, CloseRaised, ClosePushed };
    CloseState CloseButtonState() const { return closeState_; }
    // Follows the pointer over the close button (the idle update does it from the cursor).
    void UpdateCloseState(const QPoint& point, bool buttonDown);

    void StartTabDrag(int tab, const QPoint& screenPoint) override;
    bool DoIdleWork() override;

    // The window that is being destroyed by a close command (its content is saved as such).
    static bool ClosingByCommand();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    friend class IfDesktop;
    void SwitchTo(PxXmlNode tab);
    void SaveContent(int startLevel, int hint);
    void RestoreContent(PxXmlNode tab, int startLevel);
    void RefreshTabs();
    void LayoutChildren();
    void FirstDisplay();
    void RememberPreferedPosition(int index);
    bool CaptionAtLeft() const;
    QRect CaptionRect() const;
    // The sizing edge under a point: 0 none, else 1 left, 2 top, 3 right, 4 bottom, for a
    // docked window's edges towards the editor area or towards its row neighbours.
    int EdgeAt(const QPoint& point) const;
    void TrackEdge(const QPoint& screenPoint);
    // The modal drag of the window (tab -1) or of one tab, from the press point.
    void RunDrag(int tab);
    QRect CloseButtonRect() const;
    IfPersistentDockWndFactory* FactoryOf(const PxXmlNode& tab) const;
    void DestroyWindow();

    int id_;
    PxXmlNode window_, static_, selected_;
    QPointer<QWidget> view_;
    IfTabControl* tabs_;
    int creationSteps_ = 0;
    bool firstDisplayPending_ = true;
    int pendingTab_ = -1;
    bool keepNode_ = false;
    bool beingFloated_ = false;
    bool restoreOnShow_ = false;
    bool tabsMovingIn_ = false;
    bool focusInside_ = false;
    bool dragBusy_ = false;
    bool destroyed_ = false;
    Place place_ = Place::Nowhere;
    IfBarSizes sizes_;
    QRect floatRect_;
    QPoint pressPoint_;
    bool pressed_ = false;
    bool closePressed_ = false;
    CloseState closeState_ = CloseNormal;
    int dragTab_ = -1;
    int trackedEdge_ = 0;
    QPoint trackStart_;
    IfBarSizes trackSizes_;
    std::vector<int> trackLengths_;
};
