/*
 * Lets the user build a location text as an expression, an absolute address in a zone or a source
 * position, and checks it before the dialog closes. The constructor has the services parse the
 * incoming text, selects the matching form and fills its fields. On OK, accept reads the fields of
 * the form in form_, has the services check them and stores the built text in result_; a failed
 * check goes through Refuse, which leaves the dialog open. DbuEditLocation wraps this in one modal
 * call.
 */
#include "debugger/gui/windows/DbuUlePicker.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkStatement.h"
#include "debugger/kit/DkUle.h"
#include "debugger/kit/DkValue.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "platform/Reporter.h"

namespace {

// Gives the widget its control id as object name and hands it back, so that creation, naming and
// assignment fit in one expression.
template <class T>
T* Named(T* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// Text of nothing but blanks gives an empty string. For "  a b " first is 2 and last is 4, so
// three characters are kept and the inner blank stays.
std::string Trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// An unsigned number as the dialog data exchange reads one: digits only.
bool ReadUnsigned(const QLineEdit* edit, std::uint32_t& out) {
    // An empty field, a negative number or one above 4294967295 makes toUInt fail, and out then
    // keeps its old value.
    bool ok = false;
    uint value = edit->text().trimmed().toUInt(&ok, 10);
    if (!ok) return false;
    out = value;
    return true;
}

}  // namespace

std::vector<std::string> DbuUleServices::SelectableZones() {
    std::vector<DkZone> zones;
    DkZone::GetAllZones(zones);
    std::vector<std::string> names;
    for (const DkZone& zone : zones)
        if (zone.IsSelectable()) names.push_back(zone.GetName());
    return names;
}

// The conversions are tried in turn and the first one with a handle decides the kind. Text that
// does not parse, or fits none of the three, comes back as kInvalid with the other fields at their
// defaults.
DbuUleServices::Parsed DbuUleServices::Parse(const std::string& text) {
    Parsed parsed;
    DkUle ule = DkUle::FromText(text, false);
    if (!ule.GetHandle()) return parsed;
    if (DkExpressionUle expression = ule.AsExpressionUle(); expression.GetHandle()) {
        parsed.kind = kExpression;
    } else if (DkAbsoluteUle absolute = ule.AsAbsoluteUle(); absolute.GetHandle()) {
        parsed.kind = kAbsolute;
        DcLocation location = absolute.GetLocation();
        parsed.zone = location.GetZone().GetName();
        parsed.address = location.GetAddress();
    } else if (DkSourceUle source = ule.AsSourceUle(); source.GetHandle()) {
        parsed.kind = kSource;
        DkSourcePosition position = source.GetSourcePosition();
        parsed.file = position.GetFile();
        parsed.line = position.GetLine();
        parsed.column = position.GetColumn();
    }
    return parsed;
}

// A zone name that is not found makes the answer false before the address is looked at.
bool DbuUleServices::ValidAddress(const std::string& zoneName, std::uint64_t address) {
    DkZone zone;
    return DkZone::Find(zoneName, zone) && DcLocation(zone, address).IsValid();
}

// An unknown zone gives an empty text; accept calls ValidAddress with the same name first.
std::string DbuUleServices::AbsoluteText(const std::string& zoneName, std::uint64_t address) {
    DkZone zone;
    if (!DkZone::Find(zoneName, zone)) return std::string();
    return DkAbsoluteUle(DcLocation(zone, address), 1).GetText();
}

std::string DbuUleServices::SourceText(const std::string& file, std::uint32_t line, std::uint32_t column) {
    return DkSourceUle(DkSourcePosition(file, line, column)).GetText();
}

// Compile reports success as 0; the compiled expression itself is dropped.
bool DbuUleServices::Compiles(const std::string& expression) {
    DkExpression compiled;
    return compiled.Compile(expression, true) == 0;
}

// The error_code overload reports a failed query through error instead of throwing, and the answer
// is then false.
bool DbuUleServices::FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Without services the kernel's own are made. The widgets are built first, because the last part
// selects a form and fills its fields.
DbuUlePicker::DbuUlePicker(const std::string& text, std::shared_ptr<DbuUleServices> services, QWidget* parent)
    : QDialog(parent), services_(services ? std::move(services) : std::make_shared<DbuUleServices>()) {
    setObjectName("5120");
    setWindowTitle("Enter Location");
    auto* layout = new QVBoxLayout(this);
    auto* type = new QGroupBox("Type", this);
    auto* typeLayout = new QHBoxLayout(type);
    expressionRadio_ = Named(new QRadioButton("&Expression", type), 11533);
    absoluteRadio_ = Named(new QRadioButton("&Absolute address", type), 11535);
    sourceRadio_ = Named(new QRadioButton("&Source location", type), 11537);
    for (QRadioButton* r : {expressionRadio_, absoluteRadio_, sourceRadio_}) typeLayout->addWidget(r);
    layout->addWidget(type);
    auto* grid = new QGridLayout;
    auto* expressionLabel = Named(new QLabel("E&xpression:", this), 11538);
    expression_ = Named(new QLineEdit(this), 11539);
    auto* addressLabel = Named(new QLabel("A&ddress:", this), 11540);
    address_ = Named(new QLineEdit(this), 11541);
    auto* zoneLabel = Named(new QLabel("&Zone:", this), 11542);
    zone_ = Named(new QComboBox(this), 11543);
    auto* fileLabel = Named(new QLabel("&File:", this), 11544);
    file_ = Named(new QLineEdit(this), 11551);
    browse_ = Named(new QPushButton("&...", this), 11546);
    auto* rowLabel = Named(new QLabel("&Row:", this), 11547);
    row_ = Named(new QLineEdit("1", this), 11548);
    auto* columnLabel = Named(new QLabel("&Column:", this), 11549);
    column_ = Named(new QLineEdit("1", this), 11550);
    grid->addWidget(expressionLabel, 0, 0);
    grid->addWidget(expression_, 0, 1, 1, 2);
    grid->addWidget(addressLabel, 1, 0);
    grid->addWidget(address_, 1, 1, 1, 2);
    grid->addWidget(zoneLabel, 2, 0);
    grid->addWidget(zone_, 2, 1, 1, 2);
    grid->addWidget(fileLabel, 3, 0);
    grid->addWidget(file_, 3, 1);
    grid->addWidget(browse_, 3, 2);
    grid->addWidget(rowLabel, 4, 0);
    grid->addWidget(row_, 4, 1, 1, 2);
    grid->addWidget(columnLabel, 5, 0);
    grid->addWidget(column_, 5, 1, 1, 2);
    layout->addLayout(grid);
    // SelectForm shows one of these groups and hides the other two. A widget added to a form must
    // be entered here too, or it stays visible in the other forms.
    forms_[kExpressionForm] = {expressionLabel, expression_};
    forms_[kAbsoluteForm] = {addressLabel, address_, zoneLabel, zone_};
    forms_[kSourceForm] = {fileLabel, file_, browse_, rowLabel, row_, columnLabel, column_};
    auto* buttons = new QHBoxLayout;
    auto* ok = Named(new QPushButton("OK", this), 1);
    ok->setDefault(true);
    auto* cancel = Named(new QPushButton("Cancel", this), 2);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &DbuUlePicker::accept);
    connect(cancel, &QPushButton::clicked, this, &DbuUlePicker::reject);
    connect(browse_, &QPushButton::clicked, this, &DbuUlePicker::Browse);
    // clicked comes from the user and not from setChecked, so SelectForm can check the button
    // without being called again.
    connect(expressionRadio_, &QRadioButton::clicked, this, [this] { SelectForm(kExpressionForm); });
    connect(absoluteRadio_, &QRadioButton::clicked, this, [this] { SelectForm(kAbsoluteForm); });
    connect(sourceRadio_, &QRadioButton::clicked, this, [this] { SelectForm(kSourceForm); });

    for (const std::string& name : services_->SelectableZones()) zone_->addItem(QString::fromStdString(name));
    // Adding the first item makes it current, so the choice is cleared here; the check at the end
    // can then tell whether the text supplied a zone.
    zone_->setCurrentIndex(-1);
    DbuUleServices::Parsed parsed = services_->Parse(text);
    switch (parsed.kind) {
    case DbuUleServices::kExpression:
        SelectForm(kExpressionForm);
        expression_->setText(QString::fromStdString(text));
        break;
    case DbuUleServices::kAbsolute: {
        SelectForm(kAbsoluteForm);
        // The prefix, at most eight hex digits and the terminator need 11 bytes. The address is
        // cut to its low 32 bits, the width that accept reads back.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(parsed.address & 0xffffffffu));
        address_->setText(hex);
        // findText gives -1 for a zone that is not in the list, which the check below turns into
        // the first zone.
        zone_->setCurrentIndex(zone_->findText(QString::fromStdString(parsed.zone)));
        break;
    }
    case DbuUleServices::kSource:
        SelectForm(kSourceForm);
        file_->setText(QString::fromStdString(parsed.file));
        row_->setText(QString::number(parsed.line));
        column_->setText(QString::number(parsed.column));
        break;
    // Unrecognised text opens the source form with row and column still at 1.
    default: SelectForm(kSourceForm); break;
    }
    if (zone_->currentIndex() < 0 && zone_->count() > 0) zone_->setCurrentIndex(0);
}

// form must be 0, 1 or 2, as it indexes both radios and forms_; the order of radios has to match
// the Form enum.
void DbuUlePicker::SelectForm(int form) {
    form_ = form;
    QRadioButton* radios[3] = {expressionRadio_, absoluteRadio_, sourceRadio_};
    radios[form]->setChecked(true);
    for (int f = 0; f < 3; ++f)
        for (QWidget* w : forms_[f]) w->setVisible(f == form);
}

void DbuUlePicker::Browse() {
    IfFileDialog dialog(true, nullptr, file_->text().toStdString().c_str(), 0,
                        "C/C++ Source Files|*.c;*.cpp;*.cp|All Files (*.*)|*.*||", this);
    dialog.setWindowTitle("Select File");
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Cancelling leaves the file field as it was.
    if (dialog.DoModal() != QDialog::Accepted) return;
    std::string path;
    dialog.GetCollapsedPath(path);
    file_->setText(QString::fromStdString(path));
}

// Returns nothing, so accept can leave with it and skip QDialog::accept, which keeps the dialog
// open. An empty text shows no prompt but still moves the focus.
void DbuUlePicker::Refuse(const std::string& text, QWidget* focus) {
    refusal_ = text;
    if (!text.empty()) {
        platform::Reporter::Prompt prompt;
        prompt.text = text;
        prompt.icon = platform::Reporter::Icon::Warning;
        platform::ShowPrompt(prompt);
    }
    if (focus) focus->setFocus();
}

// result_ is written after the checks of the chosen form have passed, so a refused OK leaves it
// unchanged.
void DbuUlePicker::accept() {
    refusal_.clear();
    if (form_ == kAbsoluteForm) {
        std::string zone = zone_->currentText().toStdString();
        int value = 0;
        std::string text = address_->text().toStdString();
        // %i takes the base from the prefix: "0x10" is 16, "010" is 8 and "10" is 10. The cast to
        // 32 unsigned bits keeps a set high bit from spreading into the 64-bit address.
        if (std::sscanf(text.c_str(), "%i", &value) != 1 ||
            !services_->ValidAddress(zone, static_cast<std::uint32_t>(value)))
            return Refuse("The address is not valid in that zone", address_);
        result_ = services_->AbsoluteText(zone, static_cast<std::uint32_t>(value));
    } else if (form_ == kSourceForm) {
        std::uint32_t row = 0, column = 0;
        // The first failing check decides the message: readable numbers, then an existing file,
        // then values above zero. A row of 0 with a missing file therefore reports the file.
        if (!ReadUnsigned(row_, row)) return Refuse("Please enter an unsigned integer.", row_);
        if (!ReadUnsigned(column_, column)) return Refuse("Please enter an unsigned integer.", column_);
        std::string file = file_->text().toStdString();
        if (!services_->FileExists(file)) return Refuse("The file does not exist", file_);
        if (row == 0) return Refuse("Row and column must be > 0", row_);
        if (column == 0) return Refuse("Row and column must be > 0", column_);
        result_ = services_->SourceText(file, row, column);
    } else {
        std::string expression = Trimmed(expression_->text().toStdString());
        // The trimmed text is what gets compiled and returned; blank text is refused without a
        // call to Compiles.
        if (expression.empty() || !services_->Compiles(expression)) return Refuse("Invalid Expression", expression_);
        result_ = expression;
    }
    QDialog::accept();
}

// F1 ends here; other keys go to QDialog, which handles Escape and the default button.
void DbuUlePicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("DBU_DLG_ULE");
        return;
    }
    QDialog::keyPressEvent(event);
}

// The null services select the kernel's. Cancelling leaves text untouched.
bool DbuEditLocation(std::string& text, QWidget* parent) {
    DbuUlePicker picker(text, nullptr, parent);
    if (picker.exec() != QDialog::Accepted) return false;
    text = picker.Result();
    return true;
}
