/*
 * Shows target memory as a hex view under a bar of controls and turns what the user types, drops
 * or picks into calls on logic_, then brings the zone list, scroll bars and selection back in line
 * with it. The document owns the memory buffer that logic_ works on; OnInitialUpdate connects the
 * two after construction and fills the zone list, so it has to run before the view is used. The
 * context menu and OnCmdMsg share breakpointMenu_, which links a menu command to its breakpoint
 * category.
 */
#include "debugger/gui/memory/DgMemoryMfcView.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QResizeEvent>
#include <QToolButton>

#include <boost/format.hpp>

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>

#include "common/shellkit/IfContentStorage.h"
#include "common/winutil/YuCmdComboBox.h"
#include "debugger/gui/session/DgBreakQueries.h"
#include "debugger/gui/session/DgHelpKey.h"
#include "debugger/kit/DkKit.h"

namespace {

// The location kinds a category must support to watch a range of data.
constexpr std::uint32_t kDataReadType = 2, kDataWriteType = 3;

// The zeroed buffer gives an empty text when there is no kernel, and the last byte is set to zero
// again so that a description filling the buffer still ends.
std::string CategoryDescription(DkBreakCategoryHandle* category) {
    char text[256] = {};
    if (const DkKernelFunctions_1* kernel = DkKernelTable())
        kernel->BreakCategoryDescription(category, text, sizeof text);
    text[sizeof text - 1] = '\0';
    return text;
}

QToolButton* BarButton(QWidget* bar, const char* id, const char* text) {
    auto* button = new QToolButton(bar);
    button->setObjectName(id);
    button->setText(text);
    button->setAutoRaise(true);
    bar->layout()->addWidget(button);
    return button;
}

}  // namespace

// The view logic is a member the base reaches only through its pointer while it is built.
DgMemoryMfcView::DgMemoryMfcView(DgMemoryMfcDoc* document, QWidget* parent)
    : HvMfcView(&logic_, parent), document_(document), bar_(new QWidget(this)) {
    bar_->setObjectName("1819");
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    DgInstallHelpKey(this, "DG_WND_MEMORY");
    auto* layout = new QHBoxLayout(bar_);
    layout->setContentsMargins(2, 2, 2, 2);
    address_ = new YuCmdComboBox(bar_);
    address_->setObjectName("4150");
    address_->setMinimumContentsLength(16);
    layout->addWidget(address_);
    zones_ = new QComboBox(bar_);
    zones_->setObjectName("4153");
    layout->addWidget(zones_);
    connect(BarButton(bar_, "4151", "LE"), &QToolButton::clicked, this, [this] { SetByteOrder(false); });
    connect(BarButton(bar_, "4152", "AO"), &QToolButton::clicked, this, [this] { SetByteOrder(true); });
    connect(BarButton(bar_, "34322", "1"), &QToolButton::clicked, this, [this] { OnCmdMsg(kCmdGroup1); });
    connect(BarButton(bar_, "34324", "2"), &QToolButton::clicked, this, [this] { OnCmdMsg(kCmdGroup2); });
    connect(BarButton(bar_, "34325", "4"), &QToolButton::clicked, this, [this] { OnCmdMsg(kCmdGroup4); });
    layout->addStretch();
    connect(address_, &YuCmdComboBox::EnterCommand, this, [this] {
        if (!GoToTyped(address_->Text())) QApplication::beep();
    });
    // activated fires on a user's choice only, so the setCurrentIndex calls elsewhere don't come
    // back into SelectZone.
    connect(zones_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { SelectZone(index); });
    // Keeps the strip above the viewport free for the bar, which resizeEvent places there with the
    // same height.
    setViewportMargins(0, bar_->sizeHint().height(), 0, 0);
}

DgMemoryMfcView::~DgMemoryMfcView() { logic_.SaveLastState(); }

void DgMemoryMfcView::OnInitialUpdate() {
    HvMfcView::OnInitialUpdate(document_->GetHvDoc());
    // The buffer is attached before the last state is restored, and the zone list is filled after
    // it, so the list shows the zone the buffer holds once the state is back.
    logic_.AttachBuffer(&document_->Buffer());
    logic_.RestoreLastState();
    std::vector<std::string> names;
    document_->Buffer().ZoneNames(names);
    for (const std::string& name : names) zones_->addItem(QString::fromStdString(name));
    zones_->setCurrentIndex(document_->Buffer().ZoneIndex());
    UpdateScrollBars(true);
    EnsureSelectionVisible();
}

// Hands the text to logic_ and, if that fails, returns before the zone list, scroll bars or focus
// change. The zone list is set from the buffer in case the move led to another zone.
bool DgMemoryMfcView::GoToTyped(const std::string& text) {
    if (!logic_.GoTo(text, true)) return false;
    zones_->setCurrentIndex(document_->Buffer().ZoneIndex());
    UpdateScrollBars(false);
    EnsureSelectionVisible();
    setFocus();
    viewport()->update();
    return true;
}

// Surrounding spaces and line ends are trimmed first. Text that leads nowhere still returns true,
// so dropEvent accepts the drop after the beep.
bool DgMemoryMfcView::DropText(const QMimeData& data) {
    if (!data.hasText()) return false;
    if (!GoToTyped(data.text().trimmed().toStdString())) QApplication::beep();
    return true;
}

void DgMemoryMfcView::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasText()) return;
    setFocus();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DgMemoryMfcView::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasText()) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DgMemoryMfcView::dropEvent(QDropEvent* event) {
    if (!DropText(*event->mimeData())) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DgMemoryMfcView::SelectZone(int index) {
    if (index == document_->Buffer().ZoneIndex()) return;
    logic_.ChangeZone(index);
    UpdateScrollBars(true);
    EnsureSelectionVisible();
    setFocus();
    viewport()->update();
}

void DgMemoryMfcView::SetByteOrder(bool addressOrder) {
    logic_.byteOrder = addressOrder;
    viewport()->update();
}

void DgMemoryMfcView::resizeEvent(QResizeEvent* event) {
    HvMfcView::resizeEvent(event);
    bar_->setGeometry(0, 0, width(), bar_->sizeHint().height());
}

// The result is that of logic_ alone; the find options and scroll position are written whatever it
// was.
bool DgMemoryMfcView::SaveContent(IfContentStorage& storage) {
    const bool saved = logic_.SaveState(storage);
    storage.Save(3, "FindDirection", findForward);
    storage.Save(3, "FindAsHex", hexFlag);
    storage.Save(2, "HScroll", static_cast<std::int64_t>(logic_.leftColumn));
    storage.Save(2, "VScroll", static_cast<std::int64_t>(logic_.topRow));
    return saved;
}

bool DgMemoryMfcView::RestoreContent(IfContentStorage& storage) {
    const bool restored = logic_.RestoreState(storage);
    UpdateScrollBars(true);
    EnsureSelectionVisible();
    zones_->setCurrentIndex(document_->Buffer().ZoneIndex());
    std::int64_t column = 0, row = 0;
    storage.Restore("FindDirection", findForward, 1);
    storage.Restore("FindAsHex", hexFlag, 0);
    storage.Restore("HScroll", column, std::int64_t{0});
    storage.Restore("VScroll", row, std::int64_t{0});
    // Comes last so that the stored scroll position has the final word over
    // EnsureSelectionVisible.
    ScrollTo(column, row);
    return restored;
}

// Extends the base menu with the categories that support both reads and writes, and rebuilds
// breakpointMenu_ so that position k belongs to command kCmdFirstBreakpoint + k. The third
// category, for example, gets 34453.
std::unique_ptr<QMenu> DgMemoryMfcView::MakeMemoryContextMenu() {
    std::unique_ptr<QMenu> menu = MakeContextMenu();
    if (!menu) return menu;
    breakpointMenu_.clear();
    const std::vector<DkBreakCategoryHandle*> reads = DgBreakQueries::CategoriesOfType(kDataReadType);
    const std::vector<DkBreakCategoryHandle*> writes = DgBreakQueries::CategoriesOfType(kDataWriteType);
    for (DkBreakCategoryHandle* category : reads) {
        if (std::find(writes.begin(), writes.end(), category) == writes.end()) continue;
        // 34460 - 34451 is 9, so the loop stops once ten categories are in the list and the ids
        // stay in their range.
        if (breakpointMenu_.size() > kCmdLastBreakpoint - kCmdFirstBreakpoint) break;
        if (breakpointMenu_.empty()) menu->addSeparator();
        const std::uint32_t id = kCmdFirstBreakpoint + static_cast<std::uint32_t>(breakpointMenu_.size());
        const std::string text = (boost::format("Set %1% on the selection") % CategoryDescription(category)).str();
        QAction* action = menu->addAction(QString::fromStdString(text));
        action->setObjectName(QString::number(id));
        connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
        breakpointMenu_.push_back(category);
    }
    return menu;
}

// Turns a breakpoint command back into an index, so 34453 gives 2, the third category of the last
// menu built. A command in the range counts as handled even if no category stands behind it;
// others go to the base.
bool DgMemoryMfcView::OnCmdMsg(std::uint32_t id) {
    if (id >= kCmdFirstBreakpoint && id <= kCmdLastBreakpoint) {
        const std::size_t k = id - kCmdFirstBreakpoint;
        if (k < breakpointMenu_.size() && !logic_.CreateBreakpointOnSelection(breakpointMenu_[k])) QApplication::beep();
        return true;
    }
    return HvMfcView::OnCmdMsg(id);
}

void DgMemoryMfcView::contextMenuEvent(QContextMenuEvent* event) {
    // exec() returns after the menu closes, so the pointer keeps the menu and its actions alive
    // while a choice is handled.
    if (std::unique_ptr<QMenu> menu = MakeMemoryContextMenu()) menu->exec(event->globalPos());
}
