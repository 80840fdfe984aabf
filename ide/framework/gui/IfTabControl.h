#pragma once
#include <string>

#include <QDialog>
#include <QStringList>
#include <QWidget>

#include "ide/framework/gui/IfGuiExport.h"
#include "ide/framework/gui/IfTabStrip.h"

// What a tab control tells its owner: a tab dragged out, a tab picked from the drop-down list
// of any strip of its category, tabs reordered by the strip.
class SHELLKITGUI_API IfTabCtrlOwner {
public:
    virtual ~IfTabCtrlOwner() = default;
    virtual void StartTabDrag(int tab, const QPoint& screenPoint) = 0;
    virtual void ActivateTab(const std::string& label, const std::string& tooltip) {}
    virtual void TabMoved(int from, int to) {}
};

class QListWidget;

// Offers every tab of a category when the drop-down list is too long; it keeps its place on
// the screen in the Global settings.
class SHELLKITGUI_API IfTabSelectionDlg : public QDialog {
public:
    explicit IfTabSelectionDlg(QWidget* parent);
    int exec() override;
    QStringList texts;
    int chosen = -1;

private:
    QListWidget* list_;
};

// The framework's owner-drawn tab strip: below the content (location 0, docking windows) or
// above it with a list button (location 1, the IDE's documents). A click selects a tab and
// emits `selectionChanged`; the close button emits `closeRequested`.
class SHELLKITGUI_API IfTabControl : public QWidget {
    Q_OBJECT
public:
    enum Location { Below = 0, Above = 1 };
    // Control id of the strips of docking windows; it becomes the widget's objectName.
    static constexpr int kDockingStripId = 6144;

    IfTabControl(IfTabCtrlOwner* owner, QWidget* parent, int id, const std::string& category, Location location, int flags);
    ~IfTabControl() override;

    void InsertItem(int index, const std::string& label, const std::string& tooltip, bool select);
    void UpdateItem(int index, const std::string& label, const std::string& tooltip);
    bool RemoveTab(int index);
    void DeleteAllItems() { strip_.DeleteAllItems(); }
    void SetCurSel(int index);
    int GetCurSel() const { return strip_.GetCurSel(); }
    int GetItemCount() const { return strip_.GetItemCount(); }
    void SetCtrlTabMode(bool on) { strip_.SetCtrlTabMode(on); }
    void UpdateTabs();
    int HitTest(const QPoint& point) const;
    const IfTabStrip& Strip() const { return strip_; }

    // The font face of tab labels and captions: Tahoma when installed, else Arial (whatever
    // the font system substitutes for it).
    static QString CaptionFace();
    // The drop-down list of the list button: this strip's hidden tabs, then the tabs of all
    // strips of the category by label (30 at most, the rest through the selection dialog).
    void ShowTabList(const QPoint& screenPoint);

    QSize sizeHint() const override { return {200, 22}; }

signals:
    void selectionChanged();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool event(QEvent*) override;

private:
    bool LooksFocused() const;
    void Relayout();

    IfTabStrip strip_;
    IfTabCtrlOwner* owner_;
    std::string category_;
    Location location_;
    QFont normal_, bold_;
    QRect dragStart_;
    bool closePressed_ = false;
};
