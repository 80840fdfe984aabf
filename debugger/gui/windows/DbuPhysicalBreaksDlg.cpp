/*
 * Shows the low-level breaks in use as a tree, with the users of each break as its children, and
 * remembers the window's place in the "Debug" storage. The constructor first restores the
 * placement and then fills the tree once; the list is not refreshed while the dialog is open.
 * Closing writes the placement back, in the same order and edge convention in which it is read.
 * Without that storage the dialog still works but remembers nothing.
 */
#include "debugger/gui/windows/DbuPhysicalBreaksDlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/driverlib/DbuLowLevelBreaks.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfHelpLauncher.h"

namespace {

constexpr const char* kSection = "BreakpointUsageDialog";
constexpr const char* kPlacement = "Placement";

// A click into the empty area below the items clears the selection.
class PhysBreakTree : public QTreeWidget {
public:
    explicit PhysBreakTree(QWidget* parent) : QTreeWidget(parent) {}

protected:
    // The selection is cleared before the base class handles the click, so its normal processing
    // still follows.
    void mousePressEvent(QMouseEvent* event) override {
        if (!itemAt(event->position().toPoint())) clearSelection();
        QTreeWidget::mousePressEvent(event);
    }
};

// The session's storage, when the debugger has made one.
IfPersistentStorage* SessionStorage() { return IfPersistentStorage::GetStorage("Debug"); }

// The area of all screens of the virtual desktop together, so a place on a second monitor counts.
// Without a screen the rectangle is invalid, and PlacementUsable then rejects every placement.
QRect Desktop() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

}  // namespace

DbuPhysicalBreaksDlg::DbuPhysicalBreaksDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("5122");
    setWindowTitle("Breakpoint Usage");
    setMinimumSize(kMinWidth, kMinHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    tree_ = new PhysBreakTree(this);
    tree_->setObjectName("11589");
    tree_->setHeaderHidden(true);
    if (QFont* font = IfFontDb::GetFont("DefaultFixed")) tree_->setFont(*font);
    layout->addWidget(tree_);
    RestorePlacement();

    std::vector<DbuBreakUsageEntry> usage;
    // Any result but 0 leaves the tree empty, without a message.
    if (DbuListLowLevelBreakUsage(usage) == 0) {
        for (const DbuBreakUsageEntry& entry : usage) {
            auto* item = new QTreeWidgetItem(tree_, QStringList(QString::fromStdString(entry.line)));
            for (const std::string& user : entry.users)
                new QTreeWidgetItem(item, QStringList(QString::fromStdString(user)));
        }
    }
    // Neither a selected nor a current row, so the dialog opens with nothing highlighted.
    tree_->clearSelection();
    tree_->setCurrentItem(nullptr);
}

// The stored window must overlap the desktop shrunk by kDesktopInset on each side. On a 1920 by
// 1080 desktop starting at 0,0 the inner area spans x from 20 to 1899: a window with its left edge
// at 1890 may still be used, one at 1910 may not.
bool DbuPhysicalBreaksDlg::PlacementUsable(const QRect& stored, const QRect& desktop) {
    QRect inner = desktop.adjusted(kDesktopInset, kDesktopInset, -kDesktopInset, -kDesktopInset);
    return stored.isValid() && inner.isValid() && stored.intersects(inner);
}

void DbuPhysicalBreaksDlg::RestorePlacement() {
    IfPersistentStorage* storage = SessionStorage();
    if (!storage) return;
    IfPerIStream in(*storage, kSection, kPlacement);
    int left = 0, top = 0, right = 0, bottom = 0;
    in >> left >> top >> right >> bottom;
    if (!in.IsGood()) return;
    // Right and bottom are stored as the first pixel outside, while QRect counts the last one
    // inside. A stored 100 to 400 becomes 100 to 399, a width of 300; StorePlacement adds the 1
    // back, so the window does not shrink from one session of the dialog to the next.
    QRect stored(QPoint(left, top), QPoint(right - 1, bottom - 1));
    if (PlacementUsable(stored, Desktop())) setGeometry(stored);
}

void DbuPhysicalBreaksDlg::StorePlacement() {
    IfPersistentStorage* storage = SessionStorage();
    if (!storage) return;
    QRect r = geometry();
    IfPerOStream out(*storage, kSection, kPlacement);
    out << r.left() << r.top() << r.right() + 1 << r.bottom() + 1;
}

void DbuPhysicalBreaksDlg::closeEvent(QCloseEvent* event) {
    StorePlacement();
    QDialog::closeEvent(event);
}

void DbuPhysicalBreaksDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("DBU_DLG_PHYSICAL_BREAKPOINTS");
        return;
    }
    QDialog::keyPressEvent(event);
}

void DbuShowBreakpointUsageDialog() {
    DbuPhysicalBreaksDlg dialog;
    dialog.exec();
}
