/*
 * Offers the candidates by full name and keeps the one picked. The constructor fills the list,
 * giving each row its index into candidates_; accept turns the current row back into a pointer,
 * which Chosen returns afterwards and which stays null after Cancel. A static rectangle carries
 * the geometry from one accepted dialog to the next.
 */
#include "ide/projectmanager/gui/PgResolveSymbolDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "ide/projectmanager/engine/browse/PmBrowseItem.h"

QRect& PgResolveSymbolDlg::Remembered()
{
    static QRect rect;
    return rect;
}

PgResolveSymbolDlg::PgResolveSymbolDlg(const std::string& symbol, const std::vector<PmBrowseItem*>& candidates,
                                       QWidget* parent)
    : QDialog(parent), candidates_(candidates), list_(new QListWidget)
{
    setObjectName("PM_DLG_RESOLVE_SYMBOL");
    setWindowTitle("Go to Definition");
    auto* name = new QLabel(QString::fromStdString(symbol));
    name->setObjectName(QString::number(kSymbol));
    list_->setObjectName(QString::number(kList));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    for (size_t i = 0; i < candidates_.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(candidates_[i]->FullName()), list_);
        item->setData(Qt::UserRole, static_cast<qulonglong>(i));
    }
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    connect(buttons, &QDialogButtonBox::accepted, this, &PgResolveSymbolDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &PgResolveSymbolDlg::accept);
    resize(sizeHint().width(), std::max(sizeHint().height(), 152));
    setMinimumSize(width(), 152);
    // A default QRect has width 0, so until a first choice the size computed above stands.
    if (Remembered().width() > 0)
        setGeometry(Remembered());
}

void PgResolveSymbolDlg::accept()
{
    // With nothing to choose, OK acts as Cancel: chosen_ stays null and no geometry is remembered.
    if (candidates_.empty())
        return QDialog::reject();
    // Without a current row the first counts; it exists, since candidates_ is not empty here.
    const int row = list_->currentRow() >= 0 ? list_->currentRow() : 0;
    chosen_ = candidates_[list_->item(row)->data(Qt::UserRole).toULongLong()];
    Remembered() = geometry();
    QDialog::accept();
}
