#include "debugger/gui/memory/DgMemoryMfcView.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QToolButton>

#include "common/winutil/YuCmdComboBox.h"

namespace {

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
    connect(zones_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { SelectZone(index); });
    setViewportMargins(0, bar_->sizeHint().height(), 0, 0);
}

DgMemoryMfcView::~DgMemoryMfcView() { logic_.SaveLastState(); }

void DgMemoryMfcView::OnInitialUpdate() {
    HvMfcView::OnInitialUpdate(document_->GetHvDoc());
    logic_.AttachBuffer(&document_->Buffer());
    logic_.RestoreLastState();
    std::vector<std::string> names;
    document_->Buffer().ZoneNames(names);
    for (const std::string& name : names) zones_->addItem(QString::fromStdString(name));
    zones_->setCurrentIndex(document_->Buffer().ZoneIndex());
    UpdateScrollBars(true);
    EnsureSelectionVisible();
}

bool DgMemoryMfcView::GoToTyped(const std::string& text) {
    if (!logic_.GoTo(text, true)) return false;
    zones_->setCurrentIndex(document_->Buffer().ZoneIndex());
    UpdateScrollBars(false);
    EnsureSelectionVisible();
    setFocus();
    viewport()->update();
    return true;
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
