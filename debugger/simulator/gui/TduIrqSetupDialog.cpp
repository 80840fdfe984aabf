/*
 * Runs two dialogs for the simulated interrupts: a list of orders, and a form for the settings of
 * one order. The list dialog loads copies of the engine's entries, split into orders_ and
 * instances_, changes just those copies, and hands them back in accept; the simulation check box
 * is the exception and acts on the engine at once. Row i of the list shows orders_[i], so a change
 * to the order of orders_ has to be followed by Fill before a row number is used again. The form
 * writes its fields into the caller's variables when its input is accepted, and AddFromSettings
 * turns them into an entry.
 */
#include "debugger/simulator/gui/TduIrqSetupDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>

#include "ide/framework/gui/IfHelpLauncher.h"

namespace {

// The driver's texts of these dialogs.
constexpr const char* kRepeat = "Repeat";
constexpr const char* kForced = "Forced";
constexpr const char* kSingle = "Single";
constexpr const char* kRemoved = "Removed";
constexpr const char* kExecuting = "Executing";
constexpr const char* kPending = "Pending";
constexpr const char* kIdle = "Idle";
constexpr const char* kExecuted = "Executed";
constexpr const char* kExpired = "Expired";
// StatusText puts a number in place of %1%; the leading blank parts the text from the word before
// it.
constexpr const char* kUnfinished = " (%1% unfinished)";

QPushButton* Button(const char* text, const char* id, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(id);
    return button;
}

// A cycle field: a whole number from 0 to 4294967295.
bool ReadCycles(const QLineEdit& edit, std::uint64_t& out) {
    // An empty field, a sign or letters leave ok false, while 4294967296 parses and then fails the
    // range test. On failure out keeps its old value.
    bool ok = false;
    qulonglong value = edit.text().trimmed().toULongLong(&ok);
    if (!ok || value > 0xffffffffull) return false;
    out = value;
    return true;
}

// Replaces the first match alone; a text without a match comes back unchanged.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    std::size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

}  // namespace

TduIrqSetupDialog::TduIrqSetupDialog(TduIrqServices services, std::uint64_t now, QWidget* parent)
    : QDialog(parent), services_(std::move(services)), now_(now) {
    setObjectName("IDD_IRQ_DIALOG");
    setWindowTitle("Interrupt Setup");
    auto* layout = new QVBoxLayout(this);
    simulation_ = new QCheckBox("Enable &interrupt simulation", this);
    simulation_->setObjectName("50176");
    // Set before the toggled signal is connected below, so showing the present state does not
    // switch the engine.
    simulation_->setChecked(services_.engine->IsSimulationEnabled());
    layout->addWidget(simulation_);
    auto* middle = new QHBoxLayout;
    list_ = new QTreeWidget(this);
    list_->setObjectName("50180");
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setHeaderLabels({"Interrupt", "Type", "Status", "Next Activation"});
    const int widths[] = {120, 60, 120, 100};
    for (int c = 0; c < 4; ++c) list_->header()->resizeSection(c, widths[c]);
    middle->addWidget(list_, 1);
    auto* buttons = new QVBoxLayout;
    QPushButton* ok = Button("OK", "50177", this);
    ok->setDefault(true);
    QPushButton* cancel = Button("Cancel", "50178", this);
    new_ = Button("&New...", "50181", this);
    edit_ = Button("&Edit...", "50183", this);
    delete_ = Button("&Delete", "50184", this);
    deleteAll_ = Button("Delete A&ll", "50185", this);
    for (QPushButton* b : {ok, cancel, new_, edit_, delete_, deleteAll_}) buttons->addWidget(b);
    buttons->addStretch();
    middle->addLayout(buttons);
    layout->addLayout(middle);

    connect(ok, &QPushButton::clicked, this, &TduIrqSetupDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &TduIrqSetupDialog::reject);
    connect(new_, &QPushButton::clicked, this, &TduIrqSetupDialog::OnNew);
    connect(edit_, &QPushButton::clicked, this, &TduIrqSetupDialog::OnEdit);
    connect(delete_, &QPushButton::clicked, this, &TduIrqSetupDialog::OnDelete);
    connect(deleteAll_, &QPushButton::clicked, this, &TduIrqSetupDialog::OnDeleteAll);
    // The switch takes effect with the click, not with OK, and Cancel does not turn it back.
    connect(simulation_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            services_.engine->EnableSimulation();
        else
            services_.engine->DisableSimulation();
    });
    connect(list_, &QTreeWidget::itemChanged, this, &TduIrqSetupDialog::OnItemChanged);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
        bool one = SelectedRow() >= 0;
        edit_->setEnabled(one);
        delete_->setEnabled(one);
    });
    // OnNew and OnEdit open the settings dialog through this call and take over its values when it
    // returns true.
    runSettings = [](TduIrqSettingsDialog& dialog) { return dialog.exec() == QDialog::Accepted; };

    // The order matters: Fill draws the rows from what Load gathered, and SetButtons looks at
    // orders_ to decide on Delete All.
    Load();
    Fill();
    SetButtons();
}

void TduIrqSetupDialog::Warn(const std::string& text) const {
    if (services_.warn) services_.warn(text);
}

void TduIrqSetupDialog::Load() {
    std::vector<TduIrqEntry> entries;
    services_.engine->CollectEntries(entries);
    // Rearmed entries are running instances; they are kept apart so that StatusText can count them
    // and accept can give them back untouched.
    for (TduIrqEntry& entry : entries) (entry.rearmed ? instances_ : orders_).push_back(entry);
    // A running instance whose order went stays visible as removed until it returns.
    for (const TduIrqEntry& instance : instances_) {
        // The search also sees the rows added by this loop: with two instances numbered 7 and no
        // order 7, the first adds a row and the second finds it, so one row stands for both.
        bool hasOrder = false;
        for (const TduIrqEntry& order : orders_) hasOrder |= order.settings.instance == instance.settings.instance;
        if (hasOrder) continue;
        // The copy keeps its rearmed flag, and by that flag accept leaves it out when the entries
        // go back to the engine.
        TduIrqEntry copy = instance;
        copy.removed = true;
        orders_.push_back(copy);
    }
}

std::string TduIrqSetupDialog::StatusText(const TduIrqEntry& order) const {
    std::string status;
    // The first match wins, so a removed order that is still executing starts as "Removed". With
    // now_ at 1000, a single order first due at 1000 is "Idle"; one due at 500 is past and becomes
    // "Executed" or "Expired", by noImmediateActivation.
    if (order.removed)
        status = kRemoved;
    else if (order.executing)
        status = kExecuting;
    else if (order.pending)
        status = kPending;
    else if (order.settings.repeatInterval != 0 || order.settings.firstActivation >= now_)
        status = kIdle;
    else
        status = order.settings.noImmediateActivation ? kExecuted : kExpired;
    // Instance 0 means there is no instance to count. For other orders the text is padded to 11
    // characters, "Idle" with seven blanks, and then gives way to "Executing" if instances are
    // running: three of them give "Executing (2 unfinished)".
    if (order.settings.instance != 0) {
        status.resize(std::max<std::size_t>(status.size(), 11), ' ');
        int running = 0;
        for (const TduIrqEntry& instance : instances_) running += instance.settings.instance == order.settings.instance;
        if (running >= 1) {
            status = kExecuting;
            if (running > 1) status += Replace(kUnfinished, "%1%", std::to_string(running - 1));
        }
    }
    return status;
}

std::vector<std::string> TduIrqSetupDialog::RowTexts(int row) const {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    std::vector<std::string> texts;
    // A row outside the list has no item and gives an empty vector rather than four empty texts.
    if (!item) return texts;
    for (int c = 0; c < 4; ++c) texts.push_back(item->text(c).toStdString());
    return texts;
}

void TduIrqSetupDialog::Fill() {
    // The items belong to the list from their construction, so each call on them below emits
    // itemChanged. Without this flag OnItemChanged would run before the tick is set, read the row
    // as unticked and switch the order off.
    filling_ = true;
    list_->clear();
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        const TduIrqEntry& order = orders_[i];
        const TdInterruptSettings& s = order.settings;
        std::string status = StatusText(order);
        char next[16] = "--";
        // This tests the start of the text, as StatusText may have padded "Idle" with blanks. Rows
        // with another status keep "--".
        if (status.rfind(kIdle, 0) == 0)
            std::snprintf(next, sizeof next, "%d", static_cast<int>(s.nextActivation & 0xffffffffu));
        // A repeat interval counts before the forced flag, so a forced order that repeats is shown
        // as "Repeat".
        const char* type = s.repeatInterval != 0 ? kRepeat : s.forced ? kForced : kSingle;
        auto* item = new QTreeWidgetItem(
            list_, QStringList{QString::fromStdString(order.interrupt ? order.interrupt->Name() : ""), type,
                               QString::fromStdString(status), next});
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, s.enabled ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
}

// Refilling the list leaves no row selected, so Edit and Delete go off here and come back through
// the selection handler set up in the constructor.
void TduIrqSetupDialog::SetButtons() {
    new_->setEnabled(true);
    edit_->setEnabled(false);
    delete_->setEnabled(false);
    deleteAll_->setEnabled(!orders_.empty());
}

int TduIrqSetupDialog::SelectedRow() const {
    QList<QTreeWidgetItem*> selected = list_->selectedItems();
    // Returns -1 without a selection; callers test for that before they index orders_.
    return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
}

void TduIrqSetupDialog::OnItemChanged(QTreeWidgetItem* item, int column) {
    // Ticks set by the program itself arrive here too and are passed over while filling_ is set.
    if (filling_ || column != 0) return;
    int row = list_->indexOfTopLevelItem(item);
    if (row < 0 || row >= static_cast<int>(orders_.size())) return;
    TduIrqEntry& order = orders_[static_cast<std::size_t>(row)];
    bool ticked = item->checkState(0) != Qt::Unchecked;
    // An executing order cannot be switched off: it stays enabled and the user is told. One that
    // is already disabled passes to the other branch, where nothing changes.
    if (!ticked && order.executing && order.settings.enabled)
        Warn(StandsForInstance(order) ? "Cannot disable an interrupt that has been removed."
                                      : "Cannot disable an interrupt that is currently executing.");
    else
        order.settings.enabled = ticked;
    // Puts the tick back in line with the order, which undoes a refused click. The flag keeps this
    // write from calling the handler again.
    filling_ = true;
    item->setCheckState(0, order.settings.enabled ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
}

bool TduIrqSetupDialog::AddFromSettings(const TdInterruptSettings& settings, const std::string& name,
                                        const std::string& description) {
    std::string error;
    // The name and description are joined with one blank, the form that the settings dialog has
    // validated. On an error the user is warned and orders_ stays as it was.
    std::shared_ptr<TdMaskInterrupt> interrupt = services_.Create(name + " " + description, error);
    if (!interrupt) {
        Warn(error);
        return false;
    }
    TduIrqEntry entry;
    entry.settings = settings;
    // A new or edited order starts over, so its next activation is its first one.
    entry.settings.nextActivation = entry.settings.firstActivation;
    entry.interrupt = std::move(interrupt);
    // Pending means that now_ lies within the hold time, both ends included. With first activation
    // 100 and hold time 50, it is pending from 100 to 150 and not at 151; with an infinite hold it
    // is pending from 100 on.
    entry.pending = !settings.noImmediateActivation && now_ >= settings.firstActivation &&
                    (settings.infiniteHold || now_ <= settings.firstActivation + settings.holdTime);
    // A repeating order that is pending gets "[R]  [P]", a single one that is not gets "[S]  ".
    entry.status = std::string(settings.repeatInterval != 0 ? "[R]  " : "[S]  ") + (entry.pending ? "[P]" : "");
    orders_.push_back(std::move(entry));
    return true;
}

void TduIrqSetupDialog::OnNew() {
    TdInterruptSettings settings;
    std::string name, description;
    // The dialog writes into these three variables, so they are declared before it and outlive it.
    TduIrqSettingsDialog dialog(services_, settings, name, description, false, this);
    if (runSettings(dialog)) {
        // The new order is tied to no instance; with instance 0, StatusText skips the count of
        // running ones.
        settings.id = -1;
        settings.instance = 0;
        AddFromSettings(settings, name, description);
        Fill();
    }
    SetButtons();
}

void TduIrqSetupDialog::OnEdit() {
    int row = SelectedRow();
    if (row < 0) return;
    // This is a copy because the entry is erased further down while its values may still be
    // needed.
    TduIrqEntry order = orders_[static_cast<std::size_t>(row)];
    // The refusals are tested in turn and the first one is reported, so a forced order that is
    // executing gets the message about forced interrupts.
    if (order.settings.forced) return Warn("Not allowed to modify a forced interrupt.");
    if (StandsForInstance(order) && order.removed)
        return Warn("This interrupt has been removed and cannot be modified. It will disappear when all instances "
                    "have finished executing.");
    if (order.executing) return Warn("Not allowed to modify an interrupt that is currently executing.");
    std::string name = order.interrupt ? order.interrupt->Name() : "";
    std::string description = TduDescriptionWithoutName(order.interrupt ? order.interrupt->Description() : "");
    // The present line is checked before the dialog opens, so one that the factory refuses is
    // reported and not offered for editing.
    std::string error = services_.Validate(name + " " + description);
    if (!error.empty()) return Warn(error);
    // Starting from the order's own settings keeps what the form does not show, such as the
    // instance number and the enabled flag. If the dialog is cancelled, orders_ is untouched.
    TdInterruptSettings settings = order.settings;
    TduIrqSettingsDialog dialog(services_, settings, name, description, true, this);
    if (runSettings(dialog)) {
        // The old entry goes and the new one is appended, so an edited order moves to the end of
        // the list.
        orders_.erase(orders_.begin() + row);
        AddFromSettings(settings, name, description);
        Fill();
    }
    SetButtons();
}

void TduIrqSetupDialog::OnDelete() {
    int row = SelectedRow();
    if (row < 0) return;
    TduIrqEntry& order = orders_[static_cast<std::size_t>(row)];
    if (order.removed) {
        Warn("This interrupt has already been removed. It will disappear when all instances have finished executing.");
    } else if (order.executing) {
        Warn("This interrupt is currently executing. It will be removed when finished.");
        // An executing order is marked rather than erased, so its row stays and accept passes the
        // mark on to the engine.
        order.removed = true;
    } else {
        // The order reference is invalid after this and is not used again.
        orders_.erase(orders_.begin() + row);
    }
    Fill();
    SetButtons();
}

void TduIrqSetupDialog::OnDeleteAll() {
    int executing = 0;
    std::vector<TduIrqEntry> kept;
    for (TduIrqEntry& order : orders_) {
        // Orders that are not executing are dropped by not being copied. With five orders of which
        // two execute, those two stay, marked as removed, and the plural message is shown. The
        // entries in instances_ are not touched.
        if (!order.executing) continue;
        order.removed = true;
        ++executing;
        kept.push_back(order);
    }
    orders_ = std::move(kept);
    if (executing == 1) Warn("The interrupt currently executing will be removed when finished.");
    if (executing > 1) Warn("Some interrupts are currently executing and will be removed when finished.");
    Fill();
    SetButtons();
}

void TduIrqSetupDialog::accept() {
    // Reads the ticks once more under the rule of OnItemChanged. A refused one brings a warning
    // with the interrupt's name and leaves the order enabled, but the dialog still closes.
    for (int row = 0; row < list_->topLevelItemCount() && row < static_cast<int>(orders_.size()); ++row) {
        TduIrqEntry& order = orders_[static_cast<std::size_t>(row)];
        bool ticked = list_->topLevelItem(row)->checkState(0) != Qt::Unchecked;
        if (!ticked && order.executing && order.settings.enabled) {
            std::string name = order.interrupt ? order.interrupt->Name() : "";
            Warn(StandsForInstance(order)
                     ? "Cannot disable the " + name + " interrupt since it has been removed."
                     : "Cannot disable the " + name + " interrupt since it is currently executing.");
        } else {
            order.settings.enabled = ticked;
        }
    }
    std::vector<TduIrqEntry> entries;
    // Rows that Load added for instances without an order are left out, since the instances
    // themselves follow below. Three orders, one such row and two instances give 3 + 2 = 5
    // entries.
    for (const TduIrqEntry& order : orders_)
        if (!order.rearmed) entries.push_back(order);
    entries.insert(entries.end(), instances_.begin(), instances_.end());
    // Passes the cycle count given to the constructor, the same one by which status and pending
    // were judged, not the count at the time of the click.
    services_.engine->RestoreEntries(entries, now_);
    QDialog::accept();
}

void TduIrqSetupDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("HelpTag_Tdu_IrqDialog");
        return;
    }
    // Other keys have to go on to QDialog, which handles Escape and Enter.
    QDialog::keyPressEvent(event);
}

// The settings, name and description are the caller's variables and have to outlive the dialog.
// With editMode the form starts from them, otherwise from defaults for a new order.
TduIrqSettingsDialog::TduIrqSettingsDialog(TduIrqServices services, TdInterruptSettings& settings, std::string& name,
                                           std::string& description, bool editMode, QWidget* parent)
    : QDialog(parent), services_(std::move(services)), settings_(settings), name_(name), descriptionText_(description) {
    setObjectName("IDD_IRQ_SETTINGS");
    setWindowTitle("Edit Interrupt");
    // The list has to be filled first, as the combo box below takes its names from it.
    TduEnumerateInterruptTypes(services_, types_);
    auto* form = new QFormLayout(this);
    interrupt_ = new QComboBox(this);
    interrupt_->setObjectName("50186");
    interrupt_->setEditable(true);
    for (int i = 0; i < types_.Count(); ++i) interrupt_->addItem(QString::fromStdString(types_.Name(i)));
    // Sorting moves the combo box entries but not types_. With types T0 and ADC, ADC is entry 0 in
    // the box and index 1 in types_, so the two are matched by name, not by index.
    interrupt_->model()->sort(0);
    description_ = new QLineEdit(this);
    description_->setObjectName("50187");
    description_->setReadOnly(!services_.CanCreateInterrupts());
    auto edit = [this](const char* id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(id);
        return e;
    };
    first_ = edit("50188");
    repeat_ = edit("50189");
    variance_ = new QSpinBox(this);
    variance_->setObjectName("50192");
    variance_->setRange(0, 100);
    probability_ = new QSpinBox(this);
    probability_->setObjectName("50190");
    probability_->setRange(0, 100);
    auto* holdGroup = new QGroupBox("Hold time", this);
    auto* holdLayout = new QHBoxLayout(holdGroup);
    // Both radio buttons have the group box as parent, and Qt then lets just one of them be ticked
    // at a time.
    infinite_ = new QRadioButton("Infinite", holdGroup);
    infinite_->setObjectName("50195");
    finite_ = new QRadioButton(holdGroup);
    finite_->setObjectName("50196");
    hold_ = edit("50194");
    holdLayout->addWidget(infinite_);
    holdLayout->addWidget(finite_);
    holdLayout->addWidget(hold_);
    form->addRow("Interrupt:", interrupt_);
    form->addRow("Description:", description_);
    form->addRow("First activation:", first_);
    form->addRow("Repeat interval:", repeat_);
    form->addRow("Variance (%):", variance_);
    form->addRow(holdGroup);
    form->addRow("Probability (%):", probability_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName("50197");
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("50198");
    connect(buttons, &QDialogButtonBox::accepted, this, &TduIrqSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TduIrqSettingsDialog::reject);
    form->addRow(buttons);

    if (editMode) {
        interrupt_->setCurrentText(QString::fromStdString(name));
        description_->setText(QString::fromStdString(description));
        first_->setText(QString::number(settings.firstActivation & 0xffffffffu));
        repeat_->setText(QString::number(settings.repeatInterval & 0xffffffffu));
        hold_->setText(QString::number(settings.holdTime & 0xffffffffu));
        variance_->setValue(static_cast<int>(settings.variance));
        probability_->setValue(static_cast<int>(settings.probability));
        (settings.infiniteHold ? infinite_ : finite_)->setChecked(true);
    } else {
        // These two have no field in the form and accept does not write them, so they are set in
        // the caller's settings right here.
        settings_.enabled = true;
        settings_.noImmediateActivation = false;
        // With these defaults, first activation 0 and an infinite hold, AddFromSettings finds the
        // new order pending at once.
        first_->setText("0");
        repeat_->setText("0");
        hold_->setText("0");
        variance_->setValue(0);
        probability_->setValue(100);
        infinite_->setChecked(true);
        settings_.id = -1;
        interrupt_->setCurrentIndex(0);
        // Called by hand because the signal that does this is connected further down.
        ShowTypeDescription(0);
    }
    // Sets the starting state; the toggled handler below sees later changes alone.
    hold_->setEnabled(finite_->isChecked());
    connect(interrupt_, &QComboBox::currentIndexChanged, this, &TduIrqSettingsDialog::ShowTypeDescription);
    connect(finite_, &QRadioButton::toggled, this, [this](bool on) { hold_->setEnabled(on); });
}

void TduIrqSettingsDialog::ShowTypeDescription(int index) {
    QString name = interrupt_->itemText(index);
    // Looks for the name because the sorted box and types_ differ in order. If a name occurs
    // twice, the last one wins; if none matches, the description stays as it is. The name is cut
    // off since accept puts it in front again.
    for (int i = 0; i < types_.Count(); ++i)
        if (QString::fromStdString(types_.Name(i)) == name)
            description_->setText(QString::fromStdString(TduDescriptionWithoutName(types_.Description(i))));
}

void TduIrqSettingsDialog::accept() {
    std::uint64_t first = 0, repeat = 0, hold = 0;
    // The fields are read in turn and the first bad one ends the chain: with a good first
    // activation and "abc" as repeat interval, the focus goes to the repeat field. Returning
    // without QDialog::accept keeps the dialog open.
    QLineEdit* wrong = !ReadCycles(*first_, first)     ? first_
                       : !ReadCycles(*repeat_, repeat) ? repeat_
                       : !ReadCycles(*hold_, hold)     ? hold_
                                                       : nullptr;
    if (wrong) {
        if (services_.warn) services_.warn("Please enter an integer between 0 and 4294967295.");
        wrong->setFocus();
        return;
    }
    std::string name = interrupt_->currentText().toStdString();
    std::string description = description_->text().toStdString();
    // Checks the same joined line from which AddFromSettings later creates the interrupt.
    std::string error = services_.Validate(name + " " + description);
    if (!error.empty()) {
        if (services_.warn) services_.warn(error);
        return;
    }
    // The fields are copied to the caller after both checks have passed, so refused input does not
    // leave a mix of old and new values.
    name_ = name;
    descriptionText_ = description;
    // An order that went through this form counts as an ordinary one, not as forced.
    settings_.forced = false;
    settings_.infiniteHold = infinite_->isChecked();
    settings_.firstActivation = settings_.nextActivation = first;
    settings_.repeatInterval = repeat;
    settings_.holdTime = hold;
    // The spin boxes are limited to 0 to 100, so neither cast to unsigned meets a negative value.
    settings_.probability = static_cast<std::uint32_t>(probability_->value());
    settings_.variance = static_cast<std::uint32_t>(variance_->value());
    QDialog::accept();
}

void TduIrqSettingsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("HelpTag_Tdu_IrqSettings");
        return;
    }
    QDialog::keyPressEvent(event);
}
