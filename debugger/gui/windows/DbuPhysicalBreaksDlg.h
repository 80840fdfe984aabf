#pragma once
#include <QDialog>
#include <QTreeWidget>

// The Breakpoint Usage dialog: which of the target's low-level breaks are in use, and by which
// breakpoints, as a two-level tree. It comes back where it was last closed in this debug
// session, unless that place is no longer on the desktop.
class DbuPhysicalBreaksDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMargin = 15;
    static constexpr int kMinWidth = 300, kMinHeight = 200;
    // How far inside the desktop's edge a stored placement must reach.
    static constexpr int kDesktopInset = 20;

    explicit DbuPhysicalBreaksDlg(QWidget* parent = nullptr);
    QTreeWidget* Tree() const { return tree_; }
    // Whether a stored window rectangle is still usable on a desktop of that size.
    static bool PlacementUsable(const QRect& stored, const QRect& desktop);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RestorePlacement();
    void StorePlacement();

    QTreeWidget* tree_;
};

// Builds the dialog without a parent and shows it modally.
void DbuShowBreakpointUsageDialog();
