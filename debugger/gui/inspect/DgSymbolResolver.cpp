/*
 * Lets the user choose between symbols that share a name, and ties the resolver's lifetime to the
 * debug session. The subscriber creates the resolver when a session starts and drops it when the
 * session ends; Resolve runs a modal dialog and returns an index into the candidates, or -1 when
 * it is cancelled.
 */
#include "debugger/gui/inspect/DgSymbolResolver.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "debugger/gui/inspect/DgExprItem.h"

namespace {

constexpr std::uint32_t kEventSessionStarted = 10;
constexpr std::uint32_t kEventSessionEnded = 12;

}  // namespace

DgResolveSymbolDlg::DgResolveSymbolDlg(const std::string& name, const std::vector<DkSymbol>& candidates,
                                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Resolve Symbol");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromStdString("'" + name + "' names several symbols. Choose one:"), this));
    list_ = new QListWidget(this);
    // Items are added in the order of the candidates and not sorted, so a row number is also the
    // candidate's index.
    for (const DkSymbol& symbol : candidates) list_->addItem(QString::fromStdString(DgFormatSymbol(symbol)));
    if (!candidates.empty()) list_->setCurrentRow(0);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

int DgResolveSymbolDlg::Chosen() const { return list_->currentRow(); }

int DgSymbolResolver::Resolve(const std::string& name, const std::vector<DkSymbol>& candidates) {
    DgResolveSymbolDlg dialog(name, candidates, nullptr);
    return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : -1;
}

void DgSymbolSubscriber::HandleEvent(const DgDebugEvent& event) {
    // A repeated start event keeps the existing resolver.
    if (event.code == kEventSessionStarted && !resolver_)
        resolver_ = std::make_unique<DgSymbolResolver>();
    else if (event.code == kEventSessionEnded)
        resolver_.reset();
}
