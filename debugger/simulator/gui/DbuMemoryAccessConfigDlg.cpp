/*
 * Shows the memory map's access settings in one dialog and edits a single manual range in a second
 * one. The first loads the settings into its widgets and into a copy of the manual ranges; New and
 * Edit pass one range to the second dialog, which writes it back only after all its checks pass.
 * OK then hands everything to the map and asks it to apply, and Cancel leaves the map as it was.
 * Row numbers in the manual list double as indexes into the copied ranges, so the two must be kept
 * in step.
 */
#include "debugger/simulator/gui/DbuMemoryAccessConfigDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "debugger/kit/DcLocation.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "platform/Reporter.h"

namespace {

// Stores the number as decimal text in the object name, by which a widget can be looked up, and
// returns the widget with its own type so that it can be created, named and assigned in one
// expression.
template <class T>
T* Named(T* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// The longest result is "0x", 16 digits and the terminator, 19 characters, which fits the buffer.
// There are no leading zeros: 0 gives "0x0".
std::string Hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIX64, value);
    return text;
}

// An unknown access value gives an empty text, so its cell stays blank.
const char* AccessText(std::int32_t access) {
    switch (access) {
    case TduMemoryRange::ReadWrite: return "R/W";
    case TduMemoryRange::ReadOnly: return "R";
    case TduMemoryRange::WriteOnly: return "W";
    default: return "";
    }
}

void Warn(const std::string& text) {
    platform::Reporter::Prompt prompt;
    prompt.text = text;
    prompt.icon = platform::Reporter::Icon::Warning;
    platform::ShowPrompt(prompt);
}

}  // namespace

// Fetches the zone list anew on each call and searches it in order. The name is left untouched
// when no zone has the identifier.
bool DbuZones::Name(std::uint32_t id, std::string& name) {
    std::vector<DkZone> all;
    DkZone::GetAllZones(all);
    for (const DkZone& zone : all)
        if (zone.GetId() == id) {
            name = zone.GetName();
            return true;
        }
    return false;
}

// The three results are written only when the zone is found, so a caller must test the return
// value before using them.
bool DbuZones::Find(const std::string& name, std::uint32_t& id, std::uint64_t& start, std::uint64_t& end) {
    DkZone zone;
    if (!DkZone::Find(name, zone)) return false;
    id = zone.GetId();
    start = zone.GetStart();
    end = zone.GetEnd();
    return true;
}

// Keeps a reference to the map, which must therefore outlive the dialog; without a zones object it
// makes the default one. The widgets are built first, then loaded from the map, and connected
// last, so that loading them runs none of the handlers.
DbuMemoryAccessConfigDlg::DbuMemoryAccessConfigDlg(DbuMemoryMapApi& map, std::shared_ptr<DbuZones> zones,
                                                   QWidget* parent)
    : QDialog(parent), map_(map), zones_(zones ? std::move(zones) : std::make_shared<DbuZones>()) {
    setObjectName("IDD_MEMORY_ACCESS_CONFIG_DLG");
    setWindowTitle("Memory Access Setup");
    auto* layout = new QVBoxLayout(this);
    useAuto_ = Named(new QCheckBox("&Use ranges based on", this), 11610);
    ddf_ = Named(new QRadioButton("Device description file", this), 11611);
    debugFile_ = Named(new QRadioButton("Debug file segment information  (only shown while debugging)", this), 11612);
    autoList_ = Named(new QTreeWidget(this), 11609);
    useManual_ = Named(new QCheckBox("Use &manual ranges", this), 11583);
    manualList_ = Named(new QTreeWidget(this), 11576);
    new_ = Named(new QPushButton("&New...", this), 11584);
    edit_ = Named(new QPushButton("&Edit...", this), 11585);
    delete_ = Named(new QPushButton("&Delete", this), 11586);
    deleteAll_ = Named(new QPushButton("Delete &All", this), 11587);
    checking_ = Named(new QGroupBox("Memory access checking", this), 11580);
    checkType_ = Named(new QCheckBox("Access type &violation", checking_), 11560);
    checkUnspecified_ = Named(new QCheckBox("Access &to unspecified ranges", checking_), 11561);
    // Radio buttons exclude each other among those with the same parent. These two belong to the
    // group box and the range sources to the dialog, so choosing an action does not clear the
    // chosen source.
    log_ = Named(new QRadioButton("&Log violations", checking_), 11572);
    stop_ = Named(new QRadioButton("Log and &stop execution", checking_), 11574);
    auto* checkLayout = new QFormLayout(checking_);
    auto* checks = new QVBoxLayout;
    checks->addWidget(checkType_);
    checks->addWidget(checkUnspecified_);
    auto* actions = new QVBoxLayout;
    actions->addWidget(log_);
    actions->addWidget(stop_);
    checkLayout->addRow(Named(new QLabel("Check for:", checking_), 11581), checks);
    checkLayout->addRow(Named(new QLabel("Action:", checking_), 11582), actions);
    layout->addWidget(useAuto_);
    layout->addWidget(ddf_);
    layout->addWidget(debugFile_);
    layout->addWidget(autoList_);
    layout->addWidget(useManual_);
    layout->addWidget(manualList_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {new_, edit_, delete_, deleteAll_}) buttons->addWidget(b);
    layout->addLayout(buttons);
    layout->addWidget(checking_);
    auto* close = new QHBoxLayout;
    auto* ok = Named(new QPushButton("OK", this), 1);
    ok->setDefault(true);
    auto* cancel = Named(new QPushButton("Cancel", this), 2);
    close->addStretch();
    close->addWidget(ok);
    close->addWidget(cancel);
    layout->addLayout(close);
    for (QTreeWidget* list : {autoList_, manualList_}) {
        list->setRootIsDecorated(false);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setHeaderLabels({"Zone", "Start Addr", "End Addr", "Access Type"});
        list->header()->resizeSection(0, 65);
    }

    // A source or action other than 1 falls to the first choice, the device description or plain
    // logging.
    useAuto_->setChecked(map_.IsAutoEnabled());
    (map_.GetAutoSource() == 1 ? debugFile_ : ddf_)->setChecked(true);
    useManual_->setChecked(map_.IsManualEnabled());
    checkType_->setChecked(map_.GetCheckAccessType());
    checkUnspecified_->setChecked(map_.GetCheckUnspecified());
    (map_.GetViolationAction() == 1 ? stop_ : log_)->setChecked(true);
    map_.GetManualRanges(manual_);
    map_.GetDdfRanges(automatic_);
    std::uint32_t first = map_.GetFirstZone(), last = map_.GetLastZone();
    // The end is tested after the body, so the last zone is included and the counter cannot wrap,
    // even if the last identifier is the largest 32-bit value. Identifiers without a zone are
    // skipped, so a position in these lists is not a zone identifier.
    for (std::uint32_t id = first;; ++id) {
        std::string name;
        if (zones_->Name(id, name)) {
            zoneNames_.push_back(name);
            zoneIds_.emplace_back(id, name);
        }
        if (id >= last) break;
    }
    ResolveNames(manual_);
    ResolveNames(automatic_);
    Fill(manualList_, manual_);
    ShowAutomatic();
    // Nothing is connected yet, so the first enabling has to be done by hand.
    Enable();

    connect(ok, &QPushButton::clicked, this, &DbuMemoryAccessConfigDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &DbuMemoryAccessConfigDlg::reject);
    connect(new_, &QPushButton::clicked, this, &DbuMemoryAccessConfigDlg::OnNew);
    connect(edit_, &QPushButton::clicked, this, &DbuMemoryAccessConfigDlg::OnEdit);
    connect(delete_, &QPushButton::clicked, this, &DbuMemoryAccessConfigDlg::OnDelete);
    connect(deleteAll_, &QPushButton::clicked, this, &DbuMemoryAccessConfigDlg::OnDeleteAll);
    connect(manualList_, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    connect(manualList_, &QTreeWidget::itemSelectionChanged, this, &DbuMemoryAccessConfigDlg::Enable);
    for (QCheckBox* box : {useAuto_, useManual_})
        connect(box, &QCheckBox::toggled, this, &DbuMemoryAccessConfigDlg::Enable);
    // A click comes from the button the user chose, whereas a toggle would come from both buttons
    // of the pair and load the list twice.
    for (QRadioButton* radio : {ddf_, debugFile_})
        connect(radio, &QRadioButton::clicked, this, &DbuMemoryAccessConfigDlg::ShowAutomatic);
    runRange = [](DbuMemoryRangeSettingsDlg& dialog) { return dialog.exec() == QDialog::Accepted; };
    setFixedSize(sizeHint());
}

void DbuMemoryAccessConfigDlg::ResolveNames(std::vector<TduMemoryRange>& ranges) const {
    for (TduMemoryRange& range : ranges) {
        range.zoneName = "???";
        for (const auto& [id, name] : zoneIds_)
            if (static_cast<std::uint32_t>(range.zone) == id) range.zoneName = name;
    }
}

// Rebuilds the rows in vector order, which lets the handlers use a row number as an index. The old
// items are deleted, so the selection goes with them.
void DbuMemoryAccessConfigDlg::Fill(QTreeWidget* list, const std::vector<TduMemoryRange>& ranges) {
    list->clear();
    for (const TduMemoryRange& r : ranges)
        new QTreeWidgetItem(list, QStringList{QString::fromStdString(r.zoneName), QString::fromStdString(Hex(r.start)),
                                              QString::fromStdString(Hex(r.end)), AccessText(r.access)});
}

// Gives the four column texts of a row, or an empty vector when there is no such row.
std::vector<std::string> DbuMemoryAccessConfigDlg::RowTexts(QTreeWidget* list, int row) const {
    std::vector<std::string> texts;
    if (QTreeWidgetItem* item = list->topLevelItem(row))
        for (int c = 0; c < 4; ++c) texts.push_back(item->text(c).toStdString());
    return texts;
}

// Reads the source that is checked now, not the one stored in the map. Clearing first matters
// because the debug file call copies nothing when no such file is loaded, and the previous
// source's ranges would otherwise stay on show.
void DbuMemoryAccessConfigDlg::ShowAutomatic() {
    automatic_.clear();
    if (debugFile_->isChecked())
        map_.GetDebugFileRanges(automatic_);
    else
        map_.GetDdfRanges(automatic_);
    ResolveNames(automatic_);
    Fill(autoList_, automatic_);
}

// Derives the enabled states from the check boxes, the selection and the manual ranges. Code that
// changes the ranges must call this afterwards, since Delete All depends on the vector and not on
// a signal from the list.
void DbuMemoryAccessConfigDlg::Enable() {
    bool automatic = useAuto_->isChecked(), manual = useManual_->isChecked();
    bool selected = !manualList_->selectedItems().isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{ddf_, debugFile_, autoList_}) w->setEnabled(automatic);
    manualList_->setEnabled(manual);
    new_->setEnabled(manual);
    edit_->setEnabled(manual && selected);
    delete_->setEnabled(manual && selected);
    deleteAll_->setEnabled(manual && !manual_.empty());
    checking_->setEnabled(automatic || manual);
}

// The range dialog writes into the local range, which joins the list only when that dialog is
// accepted. It is checked against all existing manual ranges.
void DbuMemoryAccessConfigDlg::OnNew() {
    TduMemoryRange range;
    range.zoneName = zoneNames_.empty() ? std::string() : zoneNames_.front();
    range.busWidth = 0;  // 8 bits
    DbuMemoryRangeSettingsDlg dialog(range, zoneNames_, manual_, zones_, this);
    if (runRange(dialog)) {
        manual_.push_back(range);
        Fill(manualList_, manual_);
    }
    Enable();
}

// Edits a copy of the selected range, so a cancelled dialog changes nothing.
void DbuMemoryAccessConfigDlg::OnEdit() {
    QList<QTreeWidgetItem*> selected = manualList_->selectedItems();
    if (selected.isEmpty()) return;
    int row = manualList_->indexOfTopLevelItem(selected.front());
    TduMemoryRange range = manual_[static_cast<std::size_t>(row)];
    std::vector<TduMemoryRange> others = manual_;
    // The range being edited is taken out of the comparison list; otherwise it would overlap
    // itself and could not be accepted unchanged.
    others.erase(others.begin() + row);
    DbuMemoryRangeSettingsDlg dialog(range, zoneNames_, others, zones_, this);
    if (runRange(dialog)) {
        manual_[static_cast<std::size_t>(row)] = range;
        Fill(manualList_, manual_);
    }
    Enable();
}

void DbuMemoryAccessConfigDlg::OnDelete() {
    QList<QTreeWidgetItem*> selected = manualList_->selectedItems();
    if (selected.isEmpty()) return;
    int row = manualList_->indexOfTopLevelItem(selected.front());
    manual_.erase(manual_.begin() + row);
    Fill(manualList_, manual_);
    // Selects the row that moved into the gap, or the new last one. Of three rows, deleting row 2
    // leaves two, and min(2, 1) selects row 1; deleting the only row gives -1 and selects nothing.
    int next = std::min(row, static_cast<int>(manual_.size()) - 1);
    if (next >= 0) {
        manualList_->topLevelItem(next)->setSelected(true);
        manualList_->setCurrentItem(manualList_->topLevelItem(next));
    }
    Enable();
}

void DbuMemoryAccessConfigDlg::OnDeleteAll() {
    manual_.clear();
    Fill(manualList_, manual_);
    Enable();
}

// Hands all settings to the map before Apply, which acts on them together. The manual ranges are
// passed on even when their use is switched off, so they are not lost. The dialog closes only when
// Apply returns 0.
void DbuMemoryAccessConfigDlg::accept() {
    map_.SetManualEnabled(useManual_->isChecked());
    map_.SetAutoEnabled(useAuto_->isChecked());
    map_.SetAutoSource(debugFile_->isChecked() ? 1 : 0);
    map_.SetCheckAccessType(checkType_->isChecked());
    map_.SetCheckUnspecified(checkUnspecified_->isChecked());
    map_.SetViolationAction(stop_->isChecked() ? 1 : 0);
    for (TduMemoryRange& range : manual_) {
        std::uint32_t id = 0;
        std::uint64_t start = 0, end = 0;
        if (zones_->Find(range.zoneName, id, start, end)) range.zone = static_cast<std::int32_t>(id);
    }
    map_.SetManualRanges(manual_);
    if (map_.Apply() == 0) {
        QDialog::accept();
        return;
    }
    // Apply may have switched a source off, so the two boxes are read back and the dialog stays
    // open to show what is in force.
    useAuto_->setChecked(map_.IsAutoEnabled());
    useManual_->setChecked(map_.IsManualEnabled());
    Enable();
}

void DbuMemoryAccessConfigDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("HelpTag_Dbu_MemoryAccessSetup");
        return;
    }
    // The base class handles Enter and Escape, so other keys must reach it.
    QDialog::keyPressEvent(event);
}

// Holds the caller's range by reference, so that range must outlive the dialog; the other ranges
// are copied.
DbuMemoryRangeSettingsDlg::DbuMemoryRangeSettingsDlg(TduMemoryRange& range, const std::vector<std::string>& zoneNames,
                                                     const std::vector<TduMemoryRange>& others,
                                                     std::shared_ptr<DbuZones> zones, QWidget* parent)
    : QDialog(parent), range_(range), others_(others), zones_(zones ? std::move(zones) : std::make_shared<DbuZones>()) {
    setObjectName("IDD_MEMORY_RANGE_SETTINGS_V1_DLG");
    setWindowTitle("Edit Memory Access");
    auto* form = new QFormLayout(this);
    zone_ = Named(new QComboBox(this), 11577);
    for (const std::string& name : zoneNames) zone_->addItem(QString::fromStdString(name));
    zone_->setCurrentText(QString::fromStdString(range.zoneName));
    start_ = Named(new QLineEdit(QString::fromStdString(Hex(range.start)), this), 11578);
    end_ = Named(new QLineEdit(QString::fromStdString(Hex(range.end)), this), 11579);
    readWrite_ = Named(new QRadioButton("Read &and write", this), 11562);
    readOnly_ = Named(new QRadioButton("&Read only", this), 11563);
    writeOnly_ = Named(new QRadioButton("&Write only", this), 11564);
    (range.access == TduMemoryRange::ReadOnly    ? readOnly_
     : range.access == TduMemoryRange::WriteOnly ? writeOnly_
                                                 : readWrite_)
        ->setChecked(true);
    form->addRow("&Zone:", zone_);
    form->addRow("&Start address:", start_);
    form->addRow("&End address:", end_);
    form->addRow(readWrite_);
    form->addRow(readOnly_);
    form->addRow(writeOnly_);
    auto* buttons = new QHBoxLayout;
    auto* ok = Named(new QPushButton("OK", this), 1);
    ok->setDefault(true);
    auto* cancel = Named(new QPushButton("Cancel", this), 2);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &DbuMemoryRangeSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &DbuMemoryRangeSettingsDlg::reject);
}

// Skips white space and an optional prefix, then reads digits up to the first other character:
// "0x1F end" gives 1, then 1 * 16 + 15 = 31. The top four bits are tested before each shift, so 16
// significant digits fit and a 17th is refused, while leading zeros do no harm. Without a digit,
// as in "0x" alone, it fails, and out is unchanged on any failure.
bool DbuMemoryRangeSettingsDlg::ParseAddress(const std::string& text, std::uint64_t& out) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at + 1 < text.size() && text[at] == '0' && std::tolower(static_cast<unsigned char>(text[at + 1])) == 'x')
        at += 2;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at, ++digits) {
        if (value >> 60) return false;  // more than 64 bits
        int c = std::tolower(static_cast<unsigned char>(text[at]));
        value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    if (digits == 0) return false;
    out = value;
    return true;
}

// Records why OK was refused and moves the focus if a field is given. An empty text shows no
// warning, which is how unreadable addresses are handled: only the focus moves.
void DbuMemoryRangeSettingsDlg::Refuse(const std::string& text, QWidget* focus) {
    refusal_ = text;
    if (!text.empty()) Warn(text);
    if (focus) focus->setFocus();
}

// Runs the checks in order and stops at the first that fails. The caller's range is written only
// after the last one, so a refused or cancelled dialog leaves it unchanged.
void DbuMemoryRangeSettingsDlg::accept() {
    refusal_.clear();
    std::uint64_t start = 0, end = 0;
    // With two 16-digit addresses the message takes 74 characters and a terminator, so it fits the
    // buffer.
    auto bounds = [](std::uint64_t first, std::uint64_t last) {
        char text[96];
        std::snprintf(text, sizeof text, "Address is outside zone boundaries (0x%" PRIX64 "-0x%" PRIX64 ")", first,
                      last);
        return std::string(text);
    };
    if (!ParseAddress(start_->text().toStdString(), start)) return Refuse("", start_);
    // Addresses are limited to 32 bits here, before the zone is known; the zone's own limits are
    // checked further down.
    if (start > 0xffffffffu) return Refuse(bounds(0, 0xffffffffu), start_);
    if (!ParseAddress(end_->text().toStdString(), end)) return Refuse("", end_);
    if (end > 0xffffffffu) return Refuse(bounds(0, 0xffffffffu), end_);
    std::string zone = zone_->currentText().toStdString();
    if (end < start) return Refuse("Invalid address range!", start_);
    // Any overlap, an enclosing range included.
    for (const TduMemoryRange& other : others_)
        if (other.zoneName == zone && start <= other.end && other.start <= end)
            return Refuse("Start address and/or end address overlaps another range!", nullptr);
    std::uint32_t id = 0;
    std::uint64_t first = 0, last = 0;
    if (!zones_->Find(zone, id, first, last)) return Refuse("Not a valid zone!", nullptr);
    if (start < first || end > last) return Refuse(bounds(first, last), nullptr);
    range_.zoneName = zone;
    range_.zone = static_cast<std::int32_t>(id);
    range_.start = start;
    range_.end = end;
    range_.access = readOnly_->isChecked()    ? TduMemoryRange::ReadOnly
                    : writeOnly_->isChecked() ? TduMemoryRange::WriteOnly
                                              : TduMemoryRange::ReadWrite;
    QDialog::accept();
}

void DbuMemoryRangeSettingsDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("HelpTag_Dbu_EditMemoryAcces");
        return;
    }
    QDialog::keyPressEvent(event);
}
