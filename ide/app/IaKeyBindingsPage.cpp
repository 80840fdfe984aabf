/*
 * Puts the key bindings model on screen as an options page, with a field that captures a
 * combination and a dialog that settles collisions. The page edits a model made from the manager's
 * user bindings; after each edit it fills the list again from the model and sets the buttons by
 * the selected row. A captured key passes through the collision check before it is assigned. The
 * accelerator manager receives the two maps only in OnOK(), so until then all edits stay within
 * the page.
 */
#include "ide/app/IaKeyBindingsPage.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/resources/ResString.h"
#include "ide/app/IaAccelManager.h"
#include "ide/app/IaResources.h"
#include "ide/framework/gui/IfHelpLauncher.h"

namespace {

// These numbers become the object names of the widgets. UpdateButtons() and Answer() find their
// buttons by those names, so a number changed here has to stay unique within its page or dialog.
enum Control : unsigned {
    kCategories = 256,
    kList = 258,
    kReset = 259,
    kRemoveSecondary = 261,
    kAddSecondary = 262,
    kRemovePrimary = 263,
    kAssignPrimary = 264,
    kCapture = 265,
    kCollisionText = 290,
    kKeep = 288,
    kMove = 289
};

QString Id(unsigned id) { return QString::number(id); }

QPushButton* Button(QWidget* parent, unsigned id, const char* text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(Id(id));
    return button;
}

}  // namespace

// ---- capture field

IaAcceleratorEdit::IaAcceleratorEdit(QWidget* parent) : QLineEdit(parent) { setObjectName(Id(kCapture)); }

// Handled in event() and not in keyPressEvent(), because QWidget::event() uses Tab and Shift+Tab
// to move the focus before a key handler sees them. Returning true for each press and release also
// keeps the line edit from typing the character and the help page from opening its topic on F1.
bool IaAcceleratorEdit::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The field takes every key, so that no shortcut runs while one is being captured.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        uint16_t code = IaQtKeyToVirtualKey(static_cast<uint32_t>(key->key()));
        // Qt reports Shift+Tab as a key of its own, Key_Backtab. Code 0x09 is the Tab virtual key;
        // with the Shift press seen before it, the capture reads as Shift and Tab.
        if (key->key() == Qt::Key_Backtab)
            code = 0x09;
        // Code 0 means that the key has no virtual key code. It is swallowed without changing the
        // capture.
        if (code) {
            if (event->type() == QEvent::KeyPress) {
                if (!key->isAutoRepeat())
                    capture_.KeyDown(code);
            } else if (!key->isAutoRepeat()) {
                capture_.KeyUp(code);
            }
            // The text is always rebuilt from the capture, so the field shows what GetAccel() will
            // return.
            setText(QString::fromStdString(capture_.Text()));
            end(false);
        }
        return true;
    }
    default: return QLineEdit::event(event);
    }
}

// ---- collision dialog

IaShortcutCollisionDlg::IaShortcutCollisionDlg(const std::string& message, QWidget* parent) : QDialog(parent)
{
    setObjectName("269");
    setWindowTitle("Shortcut Collision");
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QString::fromStdString(message), this);
    text->setObjectName(Id(kCollisionText));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* keep = new QRadioButton("&Keep the existing binding", this);
    keep->setObjectName(Id(kKeep));
    // Keeping is preselected, so pressing OK at once changes no binding.
    keep->setChecked(true);
    auto* move = new QRadioButton("&Move the key to the selected command", this);
    move->setObjectName(Id(kMove));
    layout->addWidget(keep);
    layout->addWidget(move);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Meaningful only after exec() has returned. Cancel and Escape count as keeping, even if the move
// button was chosen before.
int IaShortcutCollisionDlg::Answer() const
{
    if (result() != QDialog::Accepted)
        return 0;
    return findChild<QRadioButton*>(Id(kMove))->isChecked() ? 1 : 0;
}

// ---- page

IaKeyBindingsPage::IaKeyBindingsPage(IaAccelManager& manager, const IfMenu& menu)
    : IaHelpPage("Key Bindings", "IDE_PAGE_KEYBINDINGS"), manager_(manager),
      model_(std::make_unique<IaKeyBindingsModel>(menu, manager.UserPrimary(), manager.UserSecondary()))
{
    setObjectName("257");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("&Menu:", this), 0, 0);
    categories_ = new QComboBox(this);
    categories_->setObjectName(Id(kCategories));
    layout->addWidget(categories_, 0, 1, 1, 3);
    list_ = new QTreeWidget(this);
    list_->setObjectName(Id(kList));
    list_->setRootIsDecorated(false);
    list_->setColumnCount(3);
    // One resource string holds the three column titles, separated by newlines.
    const QStringList titles = QString::fromStdString(ResString(IaRes::kStrKeyColumns)).split('\n');
    list_->setHeaderLabels(titles);
    list_->header()->resizeSection(0, 115 * 2);
    list_->header()->resizeSection(1, 70 * 2);
    list_->header()->resizeSection(2, 70 * 2);
    layout->addWidget(list_, 1, 0, 1, 4);
    layout->addWidget(new QLabel("&Press shortcut key:", this), 2, 0);
    capture_ = new IaAcceleratorEdit(this);
    layout->addWidget(capture_, 2, 1, 1, 3);
    QPushButton* assign = Button(this, kAssignPrimary, "&Primary");
    QPushButton* removePrimary = Button(this, kRemovePrimary, "Remove P&rimary");
    QPushButton* add = Button(this, kAddSecondary, "&Add Secondary");
    QPushButton* removeSecondary = Button(this, kRemoveSecondary, "Remove S&econdary");
    QPushButton* reset = Button(this, kReset, "Reset &All");
    layout->addWidget(assign, 3, 0);
    layout->addWidget(removePrimary, 3, 1);
    layout->addWidget(add, 3, 2);
    layout->addWidget(removeSecondary, 3, 3);
    layout->addWidget(reset, 4, 3);

    // The box is filled before its signal is connected. The first addItem() already makes index 0
    // current, so setCurrentIndex(0) below changes nothing and emits nothing; the explicit
    // ShowCategory() is what fills the list for the first time.
    for (const IaKeyBindingsModel::Category& category : model_->Categories())
        categories_->addItem(QString::fromStdString(category.name));
    connect(categories_, &QComboBox::currentIndexChanged, this, [this] { ShowCategory(); });
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    connect(assign, &QPushButton::clicked, this, [this] { Assign(true); });
    connect(add, &QPushButton::clicked, this, [this] { Assign(false); });
    connect(removePrimary, &QPushButton::clicked, this, [this] { RemovePrimary(); });
    connect(removeSecondary, &QPushButton::clicked, this, [this] { RemoveSecondary(); });
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    categories_->setCurrentIndex(0);
    ShowCategory();
}

IaKeyBindingsPage::~IaKeyBindingsPage() = default;

int IaKeyBindingsPage::SelectedRow() const
{
    // Each row is a top-level item added in the order of the model's Rows(), so its index is the
    // model's row number. -1 means that nothing is selected, which the model turns down.
    QTreeWidgetItem* item = list_->currentItem();
    return item ? list_->indexOfTopLevelItem(item) : -1;
}

void IaKeyBindingsPage::ShowCategory()
{
    // Read before clear(), which destroys the items and the selection with them. The row number is
    // selected again if the new list is long enough, so the selection stays in place after an
    // edit; the same happens when the category changes.
    const int keep = SelectedRow();
    list_->clear();
    // The box has index -1 when there are no categories. Category 0 is then asked for, and the
    // model answers with no rows.
    const size_t category = static_cast<size_t>(std::max(0, categories_->currentIndex()));
    // An item constructed with the tree as its parent adds itself to the tree, which owns it from
    // then on.
    for (const IaKeyBindingsModel::Row& row : model_->Rows(category))
        new QTreeWidgetItem(list_, {QString::fromStdString(row.name), QString::fromStdString(row.primary),
                                    QString::fromStdString(row.secondary)});
    if (keep >= 0 && keep < list_->topLevelItemCount())
        list_->setCurrentItem(list_->topLevelItem(keep));
    // Called directly as well, so that the buttons are also right when no row could be selected
    // again and currentItemChanged gives no update for the new list.
    UpdateButtons();
}

void IaKeyBindingsPage::UpdateButtons()
{
    const auto states =
        model_->ButtonStates(static_cast<size_t>(std::max(0, categories_->currentIndex())), SelectedRow());
    findChild<QPushButton*>(Id(kRemoveSecondary))->setEnabled(states.removeSecondary);
    findChild<QPushButton*>(Id(kAddSecondary))->setEnabled(states.addSecondary);
    findChild<QPushButton*>(Id(kRemovePrimary))->setEnabled(states.removePrimary);
    findChild<QPushButton*>(Id(kAssignPrimary))->setEnabled(states.assignPrimary);
}

void IaKeyBindingsPage::Assign(bool primary)
{
    AccelKey key;
    if (!capture_->GetAccel(key)) {
        QApplication::beep();
        return;
    }
    // The question comes up even when the selected command itself holds the key, as Holder() does
    // not say which row it belongs to.
    if (auto holder = model_->Holder(key)) {
        IaShortcutCollisionDlg ask(IaKeyBindingsModel::CollisionText(key, *holder), this);
        ask.exec();
        if (ask.Answer() == 0)
            return;
        // The key leaves its former command before it is given out again; assigning overwrites
        // only a map entry and would leave the key on the old command's row.
        model_->Release(key);
    }
    const size_t category = static_cast<size_t>(std::max(0, categories_->currentIndex()));
    const int row = SelectedRow();
    if (row >= 0)
        primary ? model_->AssignPrimary(category, row, key) : model_->AddSecondary(category, row, key);
    ShowCategory();
}

void IaKeyBindingsPage::RemovePrimary()
{
    model_->RemovePrimary(static_cast<size_t>(std::max(0, categories_->currentIndex())), SelectedRow());
    ShowCategory();
}

void IaKeyBindingsPage::RemoveSecondary()
{
    // The selected row decides which key goes: on the second row of a command it is that command's
    // second secondary key.
    model_->RemoveSecondary(static_cast<size_t>(std::max(0, categories_->currentIndex())), SelectedRow());
    ShowCategory();
}

void IaKeyBindingsPage::Reset()
{
    // The defaults are copied into the model only. The user's bindings in the manager stay as they
    // are until OnOK().
    model_->Reset(manager_.DefaultPrimary(), manager_.DefaultSecondary());
    ShowCategory();
}

// Both maps are handed over together, since moving a key can take it out of one and put it into
// the other.
void IaKeyBindingsPage::OnOK()
{
    manager_.SetPrimaryBindings(model_->Primary());
    manager_.SetSecondaryBindings(model_->Secondary());
}
