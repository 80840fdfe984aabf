/*
 * Implements the prompt for a tool's arguments and the dialog that edits the list of tools. The
 * editor works on heap copies of the caller's tools, whose addresses are kept in the list items,
 * and current_ is the row whose values the fields show. A change of row runs SelectionUpdate,
 * which validates the fields, stores them in the old copy and loads the new one; updating_ mutes
 * that while the code itself moves the row. Only accept writes the copies back, and Clear frees
 * them however the dialog ends.
 */
#include "ide/projectmanager/gui/PgToolDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/resources/ResString.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgTools.h"
#include "ide/projectmanager/gui/PgWorkspace.h"

namespace {

// The one shared hook behind PgRunDialog, PgSetDialogRunner and OnBrowse. It is created on first
// use and starts empty, which means dialogs run themselves.
std::function<int(QDialog&)>& Runner()
{
    static std::function<int(QDialog&)> run;
    return run;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Names the widget by its control id and returns it with its own type, so that it can wrap a new
// expression in an initializer list.
template <typename T>
T* Named(T* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

constexpr unsigned kHideReadOnly = 0x4;

}  // namespace

int PgRunDialog(QDialog& dialog) { return Runner() ? Runner()(dialog) : dialog.exec(); }
void PgSetDialogRunner(std::function<int(QDialog&)> run) { Runner() = std::move(run); }

IaToolCmdLineDlg::IaToolCmdLineDlg(const std::string& prompt, const std::string& arguments, QWidget* parent)
    : QDialog(parent), prompt_(Named(new QLabel(Q(prompt)), 2858)), arguments_(Named(new QLineEdit(Q(arguments)), 2861))
{
    setObjectName("PM_DLG_COMMAND_LINE");
    setWindowTitle("Arguments");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(arguments_);
    layout->addWidget(buttons);
    arguments_->setMinimumWidth(360);
}

std::string IaToolCmdLineDlg::Arguments() const { return arguments_->text().toStdString(); }
void IaToolCmdLineDlg::SetArguments(const std::string& arguments) { arguments_->setText(Q(arguments)); }

// The tools pointer must not be null and must outlive the dialog's use: it is read here and
// written again in accept.
IaCfgToolDlg::IaCfgToolDlg(std::vector<IaToolItem>* tools, QWidget* parent)
    : QDialog(parent), availability_(Named(new QComboBox, kAvailability)),
      remove_(Named(new QPushButton("&Remove"), kRemove)),
      redirect_(Named(new QCheckBox("R&edirect to Tool Output"), kRedirect)),
      prompt_(Named(new QCheckBox("&Prompt for command line"), kPrompt)),
      directory_(Named(new QLineEdit, kDirectory)), browse_(Named(new QPushButton("..."), kBrowse)),
      arguments_(Named(new QLineEdit, kArguments)), command_(Named(new QLineEdit, kCommand)),
      menuText_(Named(new QLineEdit, kMenuText)), list_(Named(new QListWidget, kList)), tools_(tools)
{
    setObjectName("PM_DLG_CONFIGURE_TOOLS");
    setWindowTitle("Configure Tools");
    tell = [](const std::string& text) { PgWorkspace::Ask(text, 0); };
    // The order is the stored value: StoreFields saves the index, so "Always" is 0, "While
    // debugging" 1 and "When not debugging" 2.
    for (const char* text : {"Always", "While debugging", "When not debugging"})
        availability_->addItem(text);
    auto* newButton = Named(new QPushButton("&New"), kNew);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto* fields = new QGridLayout;
    int row = 0;
    // Adds one labelled line and moves row on. Without an extra widget the field spans both
    // columns to the right of the label.
    auto addRow = [&](const char* label, QWidget* field, QWidget* extra = nullptr) {
        auto* text = new QLabel(label);
        text->setBuddy(field);
        fields->addWidget(text, row, 0);
        fields->addWidget(field, row, 1, 1, extra ? 1 : 2);
        if (extra)
            fields->addWidget(extra, row, 2);
        ++row;
    };
    addRow("&Menu text:", menuText_);
    addRow("&Command:", command_, browse_);
    addRow("&Argument:", arguments_);
    addRow("&Initial directory:", directory_);
    fields->addWidget(redirect_, row, 1, 1, 2);
    // The four calls above leave row at 4, so redirect sits in row 4, prompt in 5 and availability
    // in 6.
    fields->addWidget(prompt_, ++row, 1, 1, 2);
    ++row;
    addRow("A&vailable:", availability_);

    auto* side = new QVBoxLayout;
    side->addWidget(newButton);
    side->addWidget(remove_);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(list_, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &IaCfgToolDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &IaCfgToolDlg::reject);
    connect(newButton, &QPushButton::clicked, this, &IaCfgToolDlg::OnNew);
    connect(remove_, &QPushButton::clicked, this, &IaCfgToolDlg::OnRemove);
    connect(browse_, &QPushButton::clicked, this, &IaCfgToolDlg::OnBrowse);
    connect(list_, &QListWidget::currentRowChanged, this, [this] {
        if (!updating_)
            SelectionUpdate();
    });
    // textEdited fires for typing only, not for setText, so LoadFields does not rename rows.
    // Typing changes the row's text at once, but the tool copy waits for StoreFields.
    connect(menuText_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (QListWidgetItem* item = list_->currentItem())
            item->setText(text);
    });

    for (const IaToolItem& tool : *tools_) {
        auto* item = new QListWidgetItem(Q(tool.menuText), list_);
        // The item carries the copy's address as a plain number and does not own it: whoever
        // deletes the item must delete the copy first, as Clear and OnRemove do.
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(new IaToolItem(tool))));
    }
    // The first selection is muted and followed by one direct update, which also covers an empty
    // list, where no signal would come and the fields must be disabled. Nothing is validated or
    // stored, since current_ is still -1.
    updating_ = true;
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    updating_ = false;
    SelectionUpdate();
}

IaCfgToolDlg::~IaCfgToolDlg() { Clear(); }

// Gives null for -1 and for rows past the end, which StoreFields and LoadFields rely on.
IaToolItem* IaCfgToolDlg::ToolAt(int entry) const
{
    QListWidgetItem* item = entry >= 0 ? list_->item(entry) : nullptr;
    return item ? reinterpret_cast<IaToolItem*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// Frees the copies while the items still hold their addresses, then empties the list. A second
// call, as from the destructor after accept or reject, finds no rows and does nothing harmful.
void IaCfgToolDlg::Clear()
{
    for (int i = 0; i < list_->count(); ++i)
        delete ToolAt(i);
    updating_ = true;
    list_->clear();
    updating_ = false;
    current_ = -1;
}

// Returns whether the shown entry may be left. With no entry shown, blank fields are fine;
// otherwise menu text and command must be filled, and the first empty one is reported and focused.
bool IaCfgToolDlg::ValidateFields()
{
    if (current_ == -1)
        return true;
    if (menuText_->text().isEmpty()) {
        tell(ResString(PgRes::kStrToolNoMenuText));
        menuText_->setFocus();
        return false;
    }
    if (command_->text().isEmpty()) {
        tell(ResString(PgRes::kStrToolNoCommand));
        command_->setFocus();
        return false;
    }
    return true;
}

void IaCfgToolDlg::StoreFields(int entry)
{
    IaToolItem* tool = ToolAt(entry);
    if (!tool)
        return;
    tool->menuText = menuText_->text().toStdString();
    tool->command = command_->text().toStdString();
    tool->arguments = arguments_->text().toStdString();
    tool->initialDirectory = directory_->text().toStdString();
    tool->redirect = redirect_->isChecked() ? 1 : 0;
    tool->prompt = prompt_->isChecked() ? 1 : 0;
    tool->availability = availability_->currentIndex();
}

void IaCfgToolDlg::LoadFields(int entry)
{
    const IaToolItem* tool = ToolAt(entry);
    const IaToolItem empty;
    // With no entry the fields are filled from a default item, so nothing of the previous tool
    // stays visible.
    if (!tool)
        tool = &empty;
    menuText_->setText(Q(tool->menuText));
    command_->setText(Q(tool->command));
    arguments_->setText(Q(tool->arguments));
    directory_->setText(Q(tool->initialDirectory));
    redirect_->setChecked(tool->redirect != 0);
    prompt_->setChecked(tool->prompt != 0);
    // A value outside the three choices, such as 7, is shown as the first one.
    availability_->setCurrentIndex(tool->availability >= 0 && tool->availability <= 2 ? tool->availability : 0);
}

void IaCfgToolDlg::EnableFields(bool enable)
{
    // The focused widget is noted before the loop, because Qt moves the focus on as soon as that
    // widget is disabled. If it was one of these fields, the list gets the focus.
    const QWidget* focus = QApplication::focusWidget();
    bool focusLost = false;
    for (QWidget* field : std::initializer_list<QWidget*>{remove_, browse_, redirect_, prompt_, menuText_, command_,
                                                          arguments_, directory_, availability_}) {
        field->setEnabled(enable);
        focusLost = focusLost || (!enable && field == focus);
    }
    if (focusLost)
        list_->setFocus();
}

// Leaves the entry in current_ for the list's current row. Moving from row 0 to row 2 with an
// empty command puts the selection back on 0; with valid fields they are stored in copy 0,
// current_ becomes 2 and copy 2 is loaded. Storing must come before current_ changes, or the old
// text would land in the new entry.
void IaCfgToolDlg::SelectionUpdate()
{
    if (!ValidateFields()) {
        updating_ = true;
        list_->setCurrentRow(current_);
        updating_ = false;
        return;
    }
    StoreFields(current_);
    current_ = list_->currentRow();
    LoadFields(current_);
    EnableFields(current_ >= 0);
}

void IaCfgToolDlg::OnNew()
{
    // With nine entries a tenth is refused, before the shown fields are touched.
    if (list_->count() >= kMaxTools) {
        tell(ResString(PgRes::kStrToolListFull));
        return;
    }
    if (!ValidateFields())
        return;
    StoreFields(current_);
    IaToolItem tool;
    tool.menuText = ResString(PgRes::kStrToolNewName);
    auto* item = new QListWidgetItem(Q(tool.menuText), list_);
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(new IaToolItem(tool))));
    // The fields were stored above: the update that follows must not store them again into
    // the new entry, so the entry whose fields are shown is none.
    current_ = -1;
    updating_ = true;
    list_->setCurrentItem(item);
    updating_ = false;
    SelectionUpdate();
    menuText_->setFocus();
    menuText_->selectAll();
}

// Removes the current entry without validating it, so a half-filled one can go too. Afterwards no
// row is current and the fields are blank and disabled.
void IaCfgToolDlg::OnRemove()
{
    QListWidgetItem* item = list_->currentItem();
    if (!item) {
        QApplication::beep();
        return;
    }
    delete ToolAt(list_->currentRow());
    // Deleting the item moves the current row; unmuted, SelectionUpdate would validate and store
    // fields of a tool already freed.
    updating_ = true;
    delete item;
    list_->setCurrentRow(-1);
    updating_ = false;
    // Makes the update below skip validation and storing.
    current_ = -1;
    SelectionUpdate();
}

void IaCfgToolDlg::OnBrowse()
{
    // Programs have no extension here: none is added to a name typed without one.
    IfFileDialog dialog("Tool", true, "", command_->text().toStdString().c_str(), kHideReadOnly,
                        ResString(PgRes::kStrToolProgramFilter).c_str(), this);
    // The file dialog runs through DoModal when no runner is set, so PgRunDialog, which falls back
    // to exec, is not used here.
    const int result = Runner() ? Runner()(dialog) : dialog.DoModal();
    if (result != QDialog::Accepted || dialog.Selection().isEmpty())
        return;
    std::string path;
    dialog.GetCollapsedPath(path);
    // Changes only the field; the copy gets the path at the next StoreFields.
    command_->setText(Q(path));
}

// Invalid fields keep the dialog open. The shown entry is stored first, since its edits are not
// yet in its copy, and the copies are freed only after they are written back in row order.
void IaCfgToolDlg::accept()
{
    if (!ValidateFields())
        return;
    StoreFields(current_);
    tools_->clear();
    for (int i = 0; i < list_->count(); ++i)
        tools_->push_back(*ToolAt(i));
    Clear();
    QDialog::accept();
}

// Drops the copies and leaves the caller's vector as it was.
void IaCfgToolDlg::reject()
{
    Clear();
    QDialog::reject();
}
