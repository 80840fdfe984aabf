#include "debugger/gui/windows/DbuBpDialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>
#include <optional>

#include "debugger/driverlib/BfUserBreakCategoryProvider.h"
#include "debugger/driverlib/BfUserBreakpointDescr.h"
#include "debugger/gui/windows/DbuBpAbstractView.h"
#include "debugger/gui/windows/DbuBpTexts.h"
#include "ide/framework/gui/IfHelpLauncher.h"

namespace {

std::map<std::string, DbuBpPageMaker>& PageMakers() {
    static std::map<std::string, DbuBpPageMaker> makers;
    return makers;
}

// Where the last dialog was closed, while the process runs (not kept in the settings).
std::optional<QPoint>& LastPlacement() {
    static std::optional<QPoint> placement;
    return placement;
}

}  // namespace

void DbuRegisterBreakpointPage(const std::string& categoryName, DbuBpPageMaker maker) {
    PageMakers()[categoryName] = std::move(maker);
}

void DbuUnregisterBreakpointPage(const std::string& categoryName) { PageMakers().erase(categoryName); }

std::unique_ptr<DbuBpPage> DbuCreateBreakpointPage(BfUserBreakCategoryProvider& category) {
    auto found = PageMakers().find(category.GetName());
    return found == PageMakers().end() ? nullptr : found->second(category);
}

DbuBpDialog::DbuBpDialog(BfUserBreakCategoryProvider* category, BfUserBreakpointDescr* descriptor, DbuBpSource& source,
                         QWidget* parent)
    : QDialog(parent), descriptor_(descriptor), source_(source) {
    setObjectName("DbuBpDialog");
    setWindowTitle(descriptor ? DbuBpText::kEditBreakpoint : DbuBpText::kNewBreakpoint);
    auto* layout = new QVBoxLayout(this);
    if (category) page_ = DbuCreateBreakpointPage(*category);
    if (page_) {
        page_->setParent(this);
        page_->SetServer(this);
        layout->addWidget(page_.get());
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName("1");
    ok->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("2");
    connect(buttons, &QDialogButtonBox::accepted, this, &DbuBpDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DbuBpDialog::reject);
    layout->addWidget(buttons);
    if (page_) page_->OnInit();
}

DbuBpDialog::~DbuBpDialog() {
    if (placed_) LastPlacement() = pos();
    // The page goes first: it may still hold the descriptor the dialog owns.
    if (page_) page_->setParent(nullptr);
    page_.reset();
}

void DbuBpDialog::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        if (LastPlacement()) move(*LastPlacement());
        if (page_) page_->OnSetActive();
    }
    QDialog::showEvent(event);
}

void DbuBpDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("DBU_DLG_BREAKPOINTS");
        return;
    }
    QDialog::keyPressEvent(event);
}

void DbuBpDialog::SetDescriptor(std::int32_t change, BfUserBreakpointDescr* descriptor) {
    if (change != kCreated) return;
    if (descriptor != created_.get()) created_.reset(descriptor);
    descriptor_ = descriptor;
}

void DbuBpDialog::accept() {
    if (page_ && !page_->OnApply()) return;
    QDialog::accept();
    if (descriptor_ && descriptor_->IsModified()) {
        descriptor_->Apply();
        source_.BroadcastChange();
    }
}
