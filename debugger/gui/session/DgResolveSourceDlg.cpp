/*
 * Builds the dialog that chooses among the functions sharing a source position and reports the
 * answer as its result code. The All and Cancel buttons end it directly, while Use Selected and a
 * double click go through TakeSelected, which records the chosen rows first. Callers read Selected
 * and AlwaysPickAll after exec returns.
 */
#include "debugger/gui/session/DgResolveSourceDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "debugger/gui/session/DgBreakpointIcons.h"

namespace {

// Not valid until a selection has been taken once, so the first dialog keeps its default size and
// place.
QRect& RememberedPlace() {
    static QRect place;
    return place;
}

}  // namespace

DgResolveSourceDlg::DgResolveSourceDlg(const std::vector<std::string>& functions, const std::string& currentFunction,
                                       QWidget* parent)
    : QDialog(parent) {
    setObjectName("1847");
    setWindowTitle("Resolve Source Ambiguity");
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel("The source position has code in more than one function. Choose the functions to use:");
    text->setObjectName("4217");
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* row = new QHBoxLayout;
    list_ = new QListWidget;
    list_->setObjectName("4210");
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const std::string& function : functions) {
        auto* item = new QListWidgetItem(QString::fromStdString(function), list_);
        // The function of the current context is marked.
        if (function == currentFunction) item->setIcon(DgLoadIcon(DgIcon::kCurrentPosition));
    }
    row->addWidget(list_, 1);
    auto* buttons = new QVBoxLayout;
    ok_ = new QPushButton("All");
    ok_->setObjectName("1");
    useSelected_ = new QPushButton("&Use Selected");
    useSelected_->setObjectName("4211");
    useSelected_->setEnabled(false);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("2");
    buttons->addWidget(ok_);
    buttons->addWidget(useSelected_);
    buttons->addWidget(cancel);
    buttons->addStretch();
    row->addLayout(buttons);
    layout->addLayout(row, 1);
    always_ = new QCheckBox("&Always use all instances");
    always_->setObjectName("4212");
    layout->addWidget(always_);
    ok_->setDefault(true);

    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { TakeSelected(); });
    connect(useSelected_, &QPushButton::clicked, this, [this] { TakeSelected(); });
    connect(ok_, &QPushButton::clicked, this, [this] { done(kAll); });
    // kCancel is 0, the value QDialog itself ends with on Escape, so both ways out look the same
    // to the caller.
    connect(cancel, &QPushButton::clicked, this, [this] { done(kCancel); });
    resize(sizeHint().width(), 268);
    setMinimumSize(sizeHint().width(), 268);
    if (RememberedPlace().isValid()) setGeometry(RememberedPlace());
}

DgResolveSourceDlg::~DgResolveSourceDlg() = default;

bool DgResolveSourceDlg::AlwaysPickAll() const { return always_->isChecked(); }

void DgResolveSourceDlg::SelectionChanged() {
    const bool any = !list_->selectedItems().isEmpty();
    // The Return key follows the selection: it takes the selected rows once there are some, and
    // All while there are none.
    useSelected_->setEnabled(any);
    useSelected_->setDefault(any);
    ok_->setDefault(!any);
}

void DgResolveSourceDlg::TakeSelected() {
    // Rows are collected in list order and number the constructor's `functions`, which lets the
    // caller index its own parallel list with them.
    selected_.clear();
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->isSelected()) selected_.push_back(i);
    // With nothing selected the dialog stays open.
    if (selected_.empty()) return;
    RememberedPlace() = geometry();
    done(kSelected);
}
