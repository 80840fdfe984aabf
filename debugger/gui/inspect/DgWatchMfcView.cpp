/*
 * Puts the Watch, Auto, Locals and Statics windows on a shared inspector base, each view owning
 * the model that supplies its rows. A constructor sets the object name and help key, and
 * OnInitialUpdate titles the surrounding frame before the base does its own first update. The
 * statics choice goes from the dialog through ApplySelection into the model, and through SaveState
 * and RestoreState to and from the window's stored content. Two free functions let other code
 * append a watch expression and ask whether statement ranges are supported.
 */
#include "debugger/gui/inspect/DgWatchMfcView.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/inspect/DgInspectTexts.h"
#include "debugger/gui/session/DgHelpKey.h"
#include "debugger/kit/DkExecutor.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDockableFrame.h"

void DgSetFrameTitle(QWidget* view, const char* title) {
    // The search starts at the parent, so the view itself is never retitled, and it stops at the
    // nearest dockable frame. A null view or one outside such a frame changes nothing.
    for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
        if (dynamic_cast<IfDockableFrame*>(w)) {
            w->setWindowTitle(QString::fromUtf8(title));
            return;
        }
}

DgWatchMfcView::DgWatchMfcView(QWidget* parent)
    : DgDragExprInspectorMfcView(parent), model_(std::make_unique<DgExprWatchView>()) {
    setObjectName("Watch");
    DgInstallHelpKey(this, "DG_WND_WATCH");
    // The number becomes part of the row paths, such as "{W}Watch-1:origin" for number 1.
    // Expansions and formats are remembered by path, so Watch windows with different numbers keep
    // them apart.
    model_->SetWindowNumber(NextTabId());
    AttachModel(model_.get());
}

bool DgWatchMfcView::SaveState(IfContentStorage& storage) {
    // This must come before the base writes, so that text still being edited in a row is part of
    // the saved state.
    CommitInPlaceEdit();
    return DgDragExprInspectorMfcView::SaveState(storage);
}

void DgWatchMfcView::OnInitialUpdate() {
    DgSetFrameTitle(this, DgInspectText::kWatchTitle);
    DgDragExprInspectorMfcView::OnInitialUpdate();
}

DgAutoMfcView::DgAutoMfcView(QWidget* parent)
    : DgExprInspectorMfcView(parent), model_(std::make_unique<DgExprAutoView>()) {
    setObjectName("Auto");
    DgInstallHelpKey(this, "DG_WND_AUTO");
}

void DgAutoMfcView::OnInitialUpdate() {
    DgSetFrameTitle(this, DgInspectText::kAutoTitle);
    DgExprInspectorMfcView::OnInitialUpdate();
}

DgLocalsMfcView::DgLocalsMfcView(QWidget* parent)
    : DgExprInspectorMfcView(parent), model_(std::make_unique<DgExprLocalsView>()) {
    setObjectName("Locals");
    DgInstallHelpKey(this, "DG_WND_LOCALS");
}

void DgLocalsMfcView::OnInitialUpdate() {
    DgSetFrameTitle(this, DgInspectText::kLocalsTitle);
    DgExprInspectorMfcView::OnInitialUpdate();
}

DgGlobalsMfcView::DgGlobalsMfcView(QWidget* parent)
    : DgExprInspectorMfcView(parent), model_(std::make_unique<DgExprGlobalsView>()) {
    setObjectName("Statics");
    DgInstallHelpKey(this, "DG_WND_STATICS");
    // The candidates are the kernel's when the window is made; a restored choice comes later.
    model_->LoadSymbols();
}

void DgGlobalsMfcView::OnInitialUpdate() {
    DgSetFrameTitle(this, DgInspectText::kStaticsTitle);
    DgExprInspectorMfcView::OnInitialUpdate();
}

bool DgGlobalsMfcView::SaveState(IfContentStorage& storage) {
    DgExprInspectorMfcView::SaveState(storage);
    model_->SaveSelection(storage);
    return true;
}

bool DgGlobalsMfcView::RestoreState(IfContentStorage& storage) {
    DgExprInspectorMfcView::RestoreState(storage);
    model_->RestoreSelection(storage);
    return true;
}

void DgGlobalsMfcView::ApplySelection(bool showAll, std::vector<bool> bits) {
    // The selection alone does not redraw the window; the refresh that follows brings the rows in
    // line with it.
    model_->SetSelection(showAll, std::move(bits));
    RefreshFromModel();
}

namespace {

// The statics selection dialog: every candidate with a tick, and whether only the ticked ones
// are shown.
class DgSelectGlobalsDlg : public QDialog {
public:
    DgSelectGlobalsDlg(const DgExprGlobalsView& model, QWidget* parent) : QDialog(parent) {
        setObjectName("1867");
        setWindowTitle("Select Statics");
        auto* layout = new QVBoxLayout(this);
        selectedOnly_ = new QCheckBox("Show selected statics only", this);
        selectedOnly_->setChecked(!model.GetShowAll());
        list_ = new QListWidget(this);
        const std::vector<bool>& bits = model.GetSelection();
        for (std::size_t i = 0; i < model.GetSymbols().size(); ++i) {
            auto* item = new QListWidgetItem(QString::fromStdString(DgFormatSymbol(model.GetSymbols()[i])), list_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The bits may be shorter than the symbol list; a symbol beyond their end starts
            // unticked. With three symbols and one true bit, only the first is ticked.
            item->setCheckState(i < bits.size() && bits[i] ? Qt::Checked : Qt::Unchecked);
        }
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(selectedOnly_);
        layout->addWidget(list_);
        layout->addWidget(buttons);
    }
    // One bit per list row. The rows were added in the order of the model's symbols, so bit i
    // belongs to symbol i, as SetSelection needs.
    std::vector<bool> Bits() const {
        std::vector<bool> bits;
        for (int i = 0; i < list_->count(); ++i) bits.push_back(list_->item(i)->checkState() == Qt::Checked);
        return bits;
    }
    bool ShowAll() const { return !selectedOnly_->isChecked(); }

private:
    QCheckBox* selectedOnly_;
    QListWidget* list_;
};

}  // namespace

bool DgGlobalsMfcView::OnCmdMsg(std::uint32_t id) {
    if (id != kCmdChooseStatics) return DgExprInspectorMfcView::OnCmdMsg(id);
    DgSelectGlobalsDlg dialog(*model_, nullptr);
    // The dialog only reads the model, so cancelling leaves the selection as it was. The command
    // counts as handled either way.
    if (dialog.exec() == QDialog::Accepted) ApplySelection(dialog.ShowAll(), dialog.Bits());
    return true;
}

bool DgAddWatchExpression(const std::string& text) {
    auto* view = DgViewOf<DgWatchMfcView>(IfDesktop::Instance().GetWindow("Watch"));
    if (!view || DkIsTargetExecuting()) return false;
    view->Model().AppendExpression(text);
    // The new expression belongs at the end, so the last row is brought into view. An empty list
    // is skipped because its last index would be -1.
    if (!view->Rows().empty()) view->ScrollToRow(static_cast<int>(view->Rows().size()) - 1);
    return true;
}

bool DgIsSourceRangeSupported() {
    std::string text = "$STMT_INFO_SUPPORTS_SRC_RANGES$", failed;
    // The text is expanded in place. A failed expansion counts as support, while any expanded text
    // other than exactly "TRUE" means no.
    if (!IfExpandSingleArgVars(text, false, failed)) return true;
    return text == "TRUE";
}
