/*
 * Builds and runs the property page of a breakpoint: a table of traits per kind decides which
 * controls the constructor makes, and a control that a kind lacks stays a null pointer, which the
 * other methods test before use. OnSetActive takes the dialog's descriptor and fills the controls
 * from it; from then on the edit handlers write into that descriptor and pass it back through
 * Changed. Typing a location creates a descriptor where there was none, and emptying it releases
 * the one in use. OnApply copies most controls once more, validates and lets go of the descriptor.
 * The task dialog and the registration of the page factories by category follow at the end.
 */
#include "debugger/gui/windows/DbuBreakpointPages.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdlib>

#include "debugger/driverlib/DbuBreakpointStore.h"
#include "debugger/gui/windows/DbuUlePicker.h"
#include "debugger/kit/DkTaskProvider.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "platform/Reporter.h"

namespace Dbu {

namespace {

// The controls of the pages by their ids.
enum Control : int {
    // The ids serve as object names in decimal, so kLocationCode is found as "11520". Kinds may
    // share one: code and log pages use the same location and size ids, data and immediate pages
    // the same location id.
    kLocationCode = 11520,
    kLocationData = 11521,
    kLocationSimple = 11632,
    kEditButton = 11522,
    kSizeGroupCode = 11559,
    kSizeEditCode = 11557,
    kSizeGroupData = 11555,
    kSizeEditData = 11536,
    kAuto = 11590,
    kManual = 11591,
    kReadWrite = 11531,
    kRead = 11526,
    kWrite = 11527,
    kActionCode = 11554,
    kActionData = 11534,
    kActionImm = 11532,
    kCondition = 11528,
    kConditionTrue = 11552,
    kConditionChanged = 11553,
    kSkip = 11529,
    kTask = 11530,
    kMessage = 11615,
    kMessageStyle = 11616,
};

// Which of the optional groups each kind has.
struct KindTraits {
    const char* caption;
    const char* help;  // none: F1 does nothing
    int location;
    int sizeGroup, sizeEdit;  // 0: no size
    int action;               // 0: no action
    bool condition, skip, task, message, dataAccess, immAccess;
};

// Gives the fixed traits of a kind. They are function statics, so the reference stays valid after
// the call. A value outside the four named cases counts as immediate, and OfMyKind and
// NewDescriptor fall back the same way; the three switches have to agree, or a page would create
// descriptors that it later refuses to show.
const KindTraits& Traits(BpKind kind) {
    static const KindTraits code{"Code",        "DBU_PAGE_CODE_BREAKPOINT",
                                 kLocationCode, kSizeGroupCode,
                                 kSizeEditCode, kActionCode,
                                 true,          true,
                                 true,          false,
                                 false,         false};
    // Only a location: no size, action, condition, task or access controls, and no help topic.
    static const KindTraits simple{"Simple Code", nullptr, kLocationSimple, 0,     0,     0,
                                   false,         false,   false,           false, false, false};
    // Has a message in place of an action, and a condition without a skip count.
    static const KindTraits log{"Log",         "DBU_PAGE_TRACE_BREAKPOINT",
                                kLocationCode, kSizeGroupCode,
                                kSizeEditCode, 0,
                                true,          false,
                                true,          true,
                                false,         false};
    static const KindTraits data{"Data",        "DBU_PAGE_DATA_BREAKPOINT",
                                 kLocationData, kSizeGroupData,
                                 kSizeEditData, kActionData,
                                 true,          true,
                                 true,          false,
                                 true,          false};
    // Access is read or write only; the combined Read/Write button belongs to data pages.
    static const KindTraits imm{
        "Immediate", "DBU_PAGE_IMM_BREAKPOINT", kLocationData, 0, 0, kActionImm, false, false, false, false, false,
        true};
    switch (kind) {
    case BpKind::kCode: return code;
    case BpKind::kSimpleCode: return simple;
    case BpKind::kLog: return log;
    case BpKind::kData: return data;
    default: return imm;
    }
}

QString Id(int control) { return QString::number(control); }

// An edit's text as an unsigned decimal number; empty gives 0.
std::uint32_t Unsigned(const QLineEdit* edit) {
    std::string text = edit->text().toStdString();
    return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// The size that the location's ULE yields, or 0 when the descriptor has no ULE with a handle. The
// caller takes 0 as unknown and then shows no number beside Auto.
std::uint32_t AutomaticSize(const UleBreakpointDescr& descr) {
    DkUle ule = descr.GetUle();
    return ule.GetHandle() ? ule.Update() : 0;
}

}  // namespace

// Makes just the controls that the kind's traits ask for. Radio buttons exclude each other among
// siblings of one parent, so size, access and condition choices each sit in their own group box;
// put under one parent, a click in one set would clear another. The handlers hang on textEdited
// and clicked, which Qt emits for user input but not for setText or setChecked, so filling the
// page from code does not report changes.
BreakpointPage::BreakpointPage(BpKind kind, BfUserBreakCategoryProvider& category, QWidget* parent)
    : DbuBpPage(parent), kind_(kind), category_(category) {
    const KindTraits& t = Traits(kind);
    setObjectName(t.caption);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    location_ = new QLineEdit(this);
    location_->setObjectName(Id(t.location));
    edit_ = new QPushButton("Edit...", this);
    edit_->setObjectName(Id(kEditButton));
    row->addWidget(new QLabel("Break At:", this));
    row->addWidget(location_, 1);
    row->addWidget(edit_);
    layout->addLayout(row);
    connect(location_, &QLineEdit::textEdited, this, &BreakpointPage::OnLocationChanged);
    // editLocation is read at the time of the click, so a replacement assigned after construction
    // is used. A missing or declined picker leaves the text as it was. As setText does not emit
    // textEdited, the handler has to be called by hand to carry the picked location into the
    // descriptor.
    connect(edit_, &QPushButton::clicked, this, [this] {
        std::string text = location_->text().toStdString();
        if (!editLocation || !editLocation(text)) return;
        location_->setText(QString::fromStdString(text));
        OnLocationChanged(location_->text());
    });

    if (t.sizeGroup) {
        sizeGroup_ = new QGroupBox("Size", this);
        sizeGroup_->setObjectName(Id(t.sizeGroup));
        auto* sizeLayout = new QHBoxLayout(sizeGroup_);
        auto_ = new QRadioButton("Auto", sizeGroup_);
        auto_->setObjectName(Id(kAuto));
        manual_ = new QRadioButton("Manual", sizeGroup_);
        manual_->setObjectName(Id(kManual));
        size_ = new QLineEdit(sizeGroup_);
        size_->setObjectName(Id(t.sizeEdit));
        size_->setValidator(new QIntValidator(0, 0x7fffffff, size_));
        sizeLayout->addWidget(auto_);
        sizeLayout->addWidget(manual_);
        sizeLayout->addWidget(size_);
        layout->addWidget(sizeGroup_);
        connect(size_, &QLineEdit::textEdited, this, &BreakpointPage::OnSizeChanged);
        // Both buttons need the connection, since only the one that was clicked emits the signal;
        // OnSizeMode then looks at manual_ to learn which mode holds.
        connect(auto_, &QRadioButton::clicked, this, &BreakpointPage::OnSizeMode);
        connect(manual_, &QRadioButton::clicked, this, &BreakpointPage::OnSizeMode);
    }
    if (t.dataAccess || t.immAccess) {
        auto* access = new QGroupBox("Access Type", this);
        auto* accessLayout = new QHBoxLayout(access);
        if (t.dataAccess) {
            readWrite_ = new QRadioButton("Read/Write", access);
            readWrite_->setObjectName(Id(kReadWrite));
            accessLayout->addWidget(readWrite_);
        }
        read_ = new QRadioButton("Read", access);
        read_->setObjectName(Id(kRead));
        write_ = new QRadioButton("Write", access);
        write_->setObjectName(Id(kWrite));
        accessLayout->addWidget(read_);
        accessLayout->addWidget(write_);
        layout->addWidget(access);
        // readWrite_ is still null on the immediate page, hence the test inside the loop.
        for (QRadioButton* b : {readWrite_, read_, write_})
            if (b) connect(b, &QRadioButton::clicked, this, &BreakpointPage::OnAccessClicked);
    }
    if (t.action) {
        auto* group = new QGroupBox("Action", this);
        auto* form = new QFormLayout(group);
        action_ = new QLineEdit(group);
        action_->setObjectName(Id(t.action));
        form->addRow("Expression:", action_);
        layout->addWidget(group);
        connect(action_, &QLineEdit::textEdited, this, &BreakpointPage::OnActionChanged);
    }
    if (t.condition) {
        auto* group = new QGroupBox("Conditions", this);
        auto* form = new QFormLayout(group);
        condition_ = new QLineEdit(group);
        condition_->setObjectName(Id(kCondition));
        conditionTrue_ = new QRadioButton("Condition true", group);
        conditionTrue_->setObjectName(Id(kConditionTrue));
        conditionChanged_ = new QRadioButton("Condition changed", group);
        conditionChanged_->setObjectName(Id(kConditionChanged));
        form->addRow("Expression:", condition_);
        form->addRow(conditionTrue_, conditionChanged_);
        if (t.skip) {
            skip_ = new QLineEdit(group);
            skip_->setObjectName(Id(kSkip));
            skip_->setValidator(new QIntValidator(0, 0x7fffffff, skip_));
            form->addRow("Skip count:", skip_);
            connect(skip_, &QLineEdit::textEdited, this, &BreakpointPage::OnSkipChanged);
        }
        layout->addWidget(group);
        connect(condition_, &QLineEdit::textEdited, this, &BreakpointPage::OnConditionChanged);
        connect(conditionTrue_, &QRadioButton::clicked, this, &BreakpointPage::OnConditionChanged);
        connect(conditionChanged_, &QRadioButton::clicked, this, &BreakpointPage::OnConditionChanged);
    }
    if (t.message) {
        auto* form = new QFormLayout;
        message_ = new QLineEdit(this);
        message_->setObjectName(Id(kMessage));
        messageStyle_ = new QCheckBox("Probix macro \"__message\" style", this);
        messageStyle_->setObjectName(Id(kMessageStyle));
        form->addRow("Message:", message_);
        form->addRow(messageStyle_);
        layout->addLayout(form);
        connect(message_, &QLineEdit::textEdited, this, &BreakpointPage::OnMessageChanged);
        connect(messageStyle_, &QCheckBox::clicked, this, &BreakpointPage::OnMessageChanged);
    }
    if (t.task) {
        task_ = new QPushButton("Task...", this);
        task_->setObjectName(Id(kTask));
        layout->addWidget(task_, 0, Qt::AlignLeft);
        connect(task_, &QPushButton::clicked, this, &BreakpointPage::OnTask);
    }
    layout->addStretch();
    // Default answers for the two pickers, with this page as the parent of their dialogs. Both are
    // public members and can be replaced.
    editLocation = [this](std::string& text) { return DbuEditLocation(text, this); };
    // The arguments carry the current choice in and the new one out; they are written only after
    // OK, so cancelling leaves the caller's values alone.
    chooseTask = [this](bool& specific, std::uint32_t& task) {
        CDbuTaskSpecificDlg dialog(specific, task, this);
        if (dialog.exec() != QDialog::Accepted) return false;
        specific = dialog.TaskSpecific();
        task = dialog.Task();
        return true;
    };
}

std::string BreakpointPage::Caption() const { return Traits(kind_).caption; }

// Tests the descriptor's dynamic type against the page's kind. Null gives false, since
// dynamic_cast of a null pointer yields null, so callers need no check of their own.
bool BreakpointPage::OfMyKind(BfUserBreakpointDescr* descr) const {
    switch (kind_) {
    case BpKind::kCode: return dynamic_cast<CodeBreakpointDescr*>(descr) != nullptr;
    case BpKind::kSimpleCode: return dynamic_cast<SimpleCodeBreakpointDescr*>(descr) != nullptr;
    case BpKind::kLog: return dynamic_cast<TraceBreakpointDescr*>(descr) != nullptr;
    case BpKind::kData: return dynamic_cast<DataBreakpointDescr*>(descr) != nullptr;
    default: return dynamic_cast<ImmBreakpointDescr*>(descr) != nullptr;
    }
}

// The counterpart of OfMyKind: makes an empty descriptor of the class which that test accepts for
// the same kind.
std::unique_ptr<UleBreakpointDescr> BreakpointPage::NewDescriptor() const {
    switch (kind_) {
    case BpKind::kCode: return std::make_unique<CodeBreakpointDescr>();
    case BpKind::kSimpleCode: return std::make_unique<SimpleCodeBreakpointDescr>();
    case BpKind::kLog: return std::make_unique<TraceBreakpointDescr>();
    case BpKind::kData: return std::make_unique<DataBreakpointDescr>();
    default: return std::make_unique<ImmBreakpointDescr>();
    }
}

// Takes away controls that make no sense for this category or target: the size group when ranges
// are not allowed, the task button when the task list cannot be read or is empty. They are hidden,
// not deleted, so the pointers stay valid and the other methods may go on using them.
void BreakpointPage::OnInit() {
    if (sizeGroup_ && !category_.RangesAllowed()) {
        sizeGroup_->setEnabled(false);
        sizeGroup_->hide();
    }
    std::vector<std::uint32_t> tasks;
    if (task_ && (DkGetTasks(tasks) != 0 || tasks.empty())) {
        task_->setEnabled(false);
        task_->hide();
    }
}

// Loads the page from the dialog's current descriptor. One of another kind is treated like none:
// the controls get their defaults and descr_ stays null until a location is typed.
void BreakpointPage::OnSetActive() {
    BfUserBreakpointDescr* given = GetServerDescriptor();
    // The static_cast is sound only because OfMyKind has just confirmed a class derived from
    // UleBreakpointDescr.
    descr_ = OfMyKind(given) ? static_cast<UleBreakpointDescr*>(given) : nullptr;
    // While this is set, the condition, message and access handlers return at once, so half-filled
    // controls cannot be written back into the descriptor.
    loading_ = true;
    if (descr_) {
        location_->setText(QString::fromStdString(descr_->locationText));
        if (size_) {
            std::uint32_t automatic = AutomaticSize(*descr_);
            // A manualSize of 0 stands for automatic. With manualSize 4 and an automatic size of
            // 2, Manual is checked, the edit shows 4 and the other button reads "Auto (2)"; with
            // manualSize 0, Auto is checked and the edit shows 2.
            bool isManual = descr_->manualSize != 0;
            (isManual ? manual_ : auto_)->setChecked(true);
            size_->setText(QString::number(isManual ? descr_->manualSize : automatic));
            auto_->setText(automatic != 0 ? QString("Auto (%1)").arg(automatic) : QString("Auto"));
        }
        if (condition_) {
            condition_->setText(QString::fromStdString(descr_->condition.expression));
            (descr_->condition.changed ? conditionChanged_ : conditionTrue_)->setChecked(true);
        }
        if (skip_) skip_->setText(QString::number(descr_->condition.skipCount));
        if (action_) action_->setText(QString::fromStdString(descr_->action));
        if (message_) {
            message_->setText(QString::fromStdString(descr_->message));
            messageStyle_->setChecked(descr_->messageStyle);
        }
        // Access 1 is read, 2 is write, and anything else shows as Read/Write on a data page. The
        // immediate page has no such button, so there anything but 2 shows as Read.
        if (readWrite_)
            (descr_->access == 1 ? read_ : descr_->access == 2 ? write_ : readWrite_)->setChecked(true);
        else if (read_)
            (descr_->access == 2 ? write_ : read_)->setChecked(true);
    } else {
        location_->clear();
        if (size_) {
            auto_->setChecked(true);
            size_->setText("1");
        }
        if (condition_) {
            condition_->clear();
            conditionTrue_->setChecked(true);
        }
        if (skip_) skip_->setText("0");
        if (action_) action_->clear();
        if (message_) {
            message_->clear();
            messageStyle_->setChecked(false);
        }
        if (readWrite_)
            readWrite_->setChecked(true);
        else if (read_)
            read_->setChecked(true);
    }
    // Done after both branches, once the mode is settled: the edit takes input only in manual
    // mode.
    if (size_) size_->setEnabled(manual_->isChecked());
    loading_ = false;
}

// The common end of the edit handlers. descr_ must not be null, which the callers check first. The
// descriptor is marked as modified before it is handed over, so the dialog sees the flag already
// set; OnApply relies on it too, as it lets an unmodified descriptor pass without valid contents.
void BreakpointPage::Changed(std::int32_t change) {
    descr_->SetModified(true);
    pageModified_ = true;
    SetServerDescriptor(change, descr_);
}

// Gives 1 for read, 2 for write and 3 for both. Absent buttons are skipped, and 3 also results
// when neither of the two is checked.
std::uint32_t BreakpointPage::AccessFromRadios() const {
    if (read_ && read_->isChecked()) return 1;
    if (write_ && write_->isChecked()) return 2;
    return 3;
}

// Ties the descriptor's life to the text. On an empty page, typing "m" creates a descriptor and
// reports kCreated, going on to "ma" reports kChanged, and deleting everything reports kReleased
// and leaves the page without one. Empty text with no descriptor does nothing.
void BreakpointPage::OnLocationChanged(const QString& value) {
    std::string text = value.toStdString();
    std::int32_t change = BfDialogServer::kChanged;
    if (descr_) {
        if (text.empty()) {
            // The dialog needs the pointer to know what is released, so it is told before descr_
            // is cleared. The page must not touch the descriptor afterwards.
            SetServerDescriptor(BfDialogServer::kReleased, descr_);
            descr_ = nullptr;
            return;
        }
    } else {
        if (text.empty()) return;
        // Ownership leaves the unique_ptr here. The page keeps a plain pointer and hands the
        // object to the dialog through Changed, with kCreated as the reason.
        descr_ = NewDescriptor().release();
        change = BfDialogServer::kCreated;
    }
    descr_->locationText = text;
    descr_->displayText = DbuShortLocationTextFromString(text);
    // An access button clicked before there was a descriptor had no effect on one, as
    // OnAccessClicked returns early then. The choice is picked up here instead.
    if (change == BfDialogServer::kCreated && (readWrite_ || read_)) descr_->access = AccessFromRadios();
    Changed(change);
}

void BreakpointPage::OnSizeChanged() {
    std::uint32_t value = Unsigned(size_);
    // An edit that leaves the number the same, such as "4" becoming "04", is not reported.
    if (!descr_ || descr_->manualSize == value) return;
    descr_->manualSize = value;
    Changed(BfDialogServer::kChanged);
}

// Switches between automatic and manual size. With an edit showing 4, a click on Manual stores
// manualSize 4 and a click on Auto sets it back to 0, each reported once. Clicking the mode that
// already holds changes nothing, because manualSize already fits it. The edit is enabled or
// disabled even without a descriptor.
void BreakpointPage::OnSizeMode() {
    bool isManual = manual_->isChecked();
    size_->setEnabled(isManual);
    if (!descr_) return;
    if (isManual && descr_->manualSize == 0) {
        descr_->manualSize = Unsigned(size_);
        Changed(BfDialogServer::kChanged);
    } else if (!isManual && descr_->manualSize != 0) {
        descr_->manualSize = 0;
        Changed(BfDialogServer::kChanged);
    }
}

// Serves the expression and both radio buttons, so it copies all of them whichever one fired.
void BreakpointPage::OnConditionChanged() {
    if (!descr_ || loading_) return;
    descr_->condition.expression = condition_->text().toStdString();
    descr_->condition.changed = conditionChanged_->isChecked() ? 1 : 0;
    Changed(BfDialogServer::kChanged);
}

void BreakpointPage::OnSkipChanged() {
    if (!descr_) return;
    std::uint32_t value = Unsigned(skip_);
    // A new skip count also restarts the countdown: after typing 5, five skips remain, however
    // many had been used up before.
    descr_->condition.skipCount = descr_->condition.remainingSkips = value;
    Changed(BfDialogServer::kChanged);
}

void BreakpointPage::OnActionChanged() {
    if (!descr_) return;
    descr_->action = action_->text().toStdString();
    Changed(BfDialogServer::kChanged);
}

void BreakpointPage::OnMessageChanged() {
    if (!descr_ || loading_) return;
    descr_->message = message_->text().toStdString();
    descr_->messageStyle = messageStyle_->isChecked();
    Changed(BfDialogServer::kChanged);
}

void BreakpointPage::OnAccessClicked() {
    if (!descr_ || loading_) return;
    descr_->access = AccessFromRadios();
    Changed(BfDialogServer::kChanged);
}

// Works on copies, so a cancelled dialog leaves the descriptor untouched.
void BreakpointPage::OnTask() {
    if (!descr_ || !chooseTask) return;
    bool specific = descr_->taskSpecific;
    std::uint32_t task = descr_->task;
    if (!chooseTask(specific, task)) return;
    // A different task matters only when the breakpoint is task specific. With the restriction off
    // before and after, going from task 3 to 7 stores 7 but reports no change.
    bool change = specific != descr_->taskSpecific || (specific && task != descr_->task);
    descr_->taskSpecific = specific;
    descr_->task = task;
    if (!change) return;
    if (readWrite_) descr_->access = AccessFromRadios();
    Changed(BfDialogServer::kChanged);
}

// Confirms the page; false keeps it open with its descriptor. Without a descriptor there is
// nothing to check and the answer is true.
bool BreakpointPage::OnApply() {
    if (!descr_) return true;
    // The location is read again from the control, which also covers text put there by setText,
    // for which no handler ran.
    std::string text = location_->text().toStdString();
    descr_->locationText = text;
    descr_->displayText = DbuShortLocationTextFromString(text);
    // Automatic mode is saved as 0 whatever number the edit still shows.
    if (size_) descr_->manualSize = manual_->isChecked() ? Unsigned(size_) : 0;
    if (message_) {
        descr_->message = message_->text().toStdString();
        descr_->messageStyle = messageStyle_->isChecked();
    }
    if (readWrite_)
        descr_->access = readWrite_->isChecked() ? 3 : read_->isChecked() ? 1 : 2;
    else if (read_)
        descr_->access = write_->isChecked() ? 2 : 1;
    // A breakpoint that was not modified passes even if it does not validate now, so an old one
    // cannot block the dialog; an empty location is refused in either case. On success the page
    // forgets the descriptor, so a second call returns true at once, and OnSetActive has to run
    // before the page can edit it again.
    if ((descr_->Validate() || !descr_->IsModified()) && !text.empty()) {
        descr_ = nullptr;
        return true;
    }
    QApplication::beep();
    platform::Reporter::Prompt prompt;
    prompt.text = "Cannot set breakpoint: " + descr_->GetText();
    prompt.caption = "Invalid Breakpoint";
    prompt.icon = platform::Reporter::Icon::Information;
    platform::ShowPrompt(prompt);
    return false;
}

// F1 is consumed here even for a kind without a help topic; other keys go on to the base page.
void BreakpointPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (const char* help = Traits(kind_).help) IfHelpLauncher::Instance().ContextHelpLookup(help);
        return;
    }
    DbuBpPage::keyPressEvent(event);
}

}  // namespace Dbu

// Fills the list with the target's tasks, each entry carrying its task id as item data, which Task
// reads back. If the tasks cannot be read, the list stays empty.
CDbuTaskSpecificDlg::CDbuTaskSpecificDlg(bool taskSpecific, std::uint32_t task, QWidget* parent) : QDialog(parent) {
    setObjectName("IDD_BPU_TS_BP_DLG");
    setWindowTitle("Task specific");
    auto* layout = new QVBoxLayout(this);
    tasks_ = new QComboBox(this);
    tasks_->setObjectName("11524");
    specific_ = new QCheckBox("Break only if selected task is active ", this);
    specific_->setObjectName("11525");
    layout->addWidget(tasks_);
    layout->addWidget(specific_);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    std::vector<std::uint32_t> ids;
    if (DkGetTasks(ids) == 0)
        for (std::uint32_t id : ids) tasks_->addItem(QString::fromStdString(DkGetTaskName(id)), id);
    // The first task is the fallback: it stays selected when the given task is no longer in the
    // list. With an empty list the index remains -1, the case that Task answers with 0xffffffff.
    tasks_->setCurrentIndex(0);
    if (taskSpecific) {
        int found = tasks_->findData(task);
        if (found >= 0) tasks_->setCurrentIndex(found);
    }
    specific_->setChecked(taskSpecific);
}

std::uint32_t CDbuTaskSpecificDlg::Task() const {
    return tasks_->currentIndex() < 0 ? 0xffffffffu : tasks_->currentData().toUInt();
}

void CDbuTaskSpecificDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("DBU_DLG_BP_TASK");
        return;
    }
    QDialog::keyPressEvent(event);
}

// Links each category name to a factory that makes a new page of the matching kind on each call.
void DbuRegisterBreakpointPages() {
    struct Kind {
        const char* category;
        Dbu::BpKind kind;
    };
    static const Kind kinds[] = {
        {"STD_CODE", Dbu::BpKind::kCode}, {"STD_SIMPLE_CODE", Dbu::BpKind::kSimpleCode},
        {"STD_LOG", Dbu::BpKind::kLog},   {"STD_DATA", Dbu::BpKind::kData},
        {"STD_IMM", Dbu::BpKind::kImm},
    };
    for (const Kind& k : kinds) {
        // Captured by value, so the stored factory does not depend on the loop's variables.
        Dbu::BpKind kind = k.kind;
        DbuRegisterBreakpointPage(k.category, [kind](BfUserBreakCategoryProvider& category) {
            return std::make_unique<Dbu::BreakpointPage>(kind, category);
        });
    }
}
