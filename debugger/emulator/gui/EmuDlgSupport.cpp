/*
 * Gives the emulator dialogs their common parts: message boxes, checked number input, and builders
 * for groups of widgets. The builders take stored codes, show them and return the widgets, and the
 * dialogs later read the codes back with ChosenValue, SelectedSpace or the check functions. Codes
 * travel as button ids or list data, so the order on screen is free to differ from them. The check
 * functions warn by themselves, and their callers just stop.
 */
#include "debugger/emulator/gui/EmuDlgSupport.h"

#include <boost/format.hpp>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "debugger/emulator/gui/CGmNumEdit.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfReporter.h"

namespace emugui {

namespace {

// All three box functions come through here, so the beep sounds before the prompt is shown, and
// the caller waits for the answer.
platform::Reporter::Answer Box(const std::string& text, platform::Reporter::Buttons buttons,
                               platform::Reporter::Icon icon) {
    QApplication::beep();
    platform::Reporter::Prompt prompt;
    prompt.text = text;
    prompt.buttons = buttons;
    prompt.icon = icon;
    return IfShowPrompt(prompt);
}

}  // namespace

void Warn(const std::string& text) { Box(text, platform::Reporter::Buttons::Ok, platform::Reporter::Icon::Warning); }

bool AskYesNo(const std::string& text) {
    return Box(text, platform::Reporter::Buttons::YesNo, platform::Reporter::Icon::Question) ==
           platform::Reporter::Answer::Yes;
}

bool ConfirmOk(const std::string& text) {
    return Box(text, platform::Reporter::Buttons::OkCancel, platform::Reporter::Icon::Warning) ==
           platform::Reporter::Answer::Ok;
}

std::optional<std::uint64_t> CheckRange(const CGmNumEdit& field, std::uint64_t lo, std::uint64_t hi) {
    const std::optional<std::uint64_t> value = field.Value();
    // An empty field has no value and fails like one out of range. The limits are printed in
    // decimal even for a hexadecimal field, so 0xFFFF reads 65535. Moving the focus is left to the
    // caller.
    if (value && *value >= lo && *value <= hi) return value;
    Warn(boost::str(boost::format("Please enter a value between %1% and %2%.") % lo % hi));
    return std::nullopt;
}

std::optional<std::string> PatternText(const std::string& data, const std::string& mask) {
    const auto d = CGmNumEdit::ValueOf(data), m = CGmNumEdit::ValueOf(mask);
    if (!d || !m) return std::nullopt;
    if (*d > 255 || *m > 255) return std::string("Bad input");
    std::string text;
    // The shift binds tighter than the &, so each step tests a single bit. Data 0x0F with mask
    // 0x3C gives XX0011XX: bits 5 and 4 are 0, bits 3 and 2 are 1, and the rest are masked out.
    for (int bit = 7; bit >= 0; --bit) text += !(*m >> bit & 1) ? 'X' : (*d >> bit & 1) ? '1' : '0';
    return text;
}

// The lambda keeps plain pointers, so the three fields must live equally long, as children of one
// parent do. An empty or half-typed number leaves the last pattern on show.
void BindPattern(CGmNumEdit* data, CGmNumEdit* mask, QLineEdit* pattern) {
    const auto refresh = [data, mask, pattern] {
        if (auto text = PatternText(data->text().toStdString(), mask->text().toStdString()))
            pattern->setText(QString::fromStdString(*text));
    };
    QObject::connect(data, &QLineEdit::textChanged, pattern, refresh);
    QObject::connect(mask, &QLineEdit::textChanged, pattern, refresh);
    // Shows the pattern of the values already in the fields, which no signal will announce.
    refresh();
}

void FillSpaces(QComboBox* list, std::uint16_t stored) {
    list->clear();
    list->addItem("Bank0", 0);
    list->addItem("Bank1", 1);
    // Code 2 is skipped: Page0 is 3 and Page5 is 8. A stored 2 is therefore not found, and Bank0
    // is selected.
    for (int page = 0; page < 16; ++page) list->addItem(QString("Page%1").arg(page), page + 3);
    const int index = list->findData(stored);
    list->setCurrentIndex(index < 0 ? 0 : index);
}

// Returns the entry's code, not its position; with nothing selected the result is 0, the same as
// Bank0.
std::uint16_t SelectedSpace(const QComboBox* list) { return static_cast<std::uint16_t>(list->currentData().toUInt()); }

// The short rows have no data, mask or count, hence the null tests. The row's own check box is
// left alone so the user can switch the row on again. The count needs both flags.
void ChannelRow::SetEnabled(bool on, bool countToo) {
    for (QWidget* w : std::initializer_list<QWidget*>{space, address, data, mask})
        if (w) w->setEnabled(on);
    if (count) count->setEnabled(on && countToo);
}

// Without full the row stops after the address and the other pointers stay null. The space list is
// returned empty and the pattern unbound; FillSpaces and BindPattern do those jobs.
ChannelRow MakeChannelRow(QWidget* owner, QGridLayout* grid, int row, int channel, bool full) {
    ChannelRow r;
    const QString n = QString::number(channel);
    r.enable = new QCheckBox("Ch " + n + ":", owner);
    r.enable->setObjectName("Ch" + n);
    r.space = new QComboBox(owner);
    r.space->setObjectName("Space" + n);
    r.address = new CGmNumEdit(16, owner);
    r.address->setObjectName("Address" + n);
    grid->addWidget(r.enable, row, 0);
    grid->addWidget(r.space, row, 1);
    grid->addWidget(r.address, row, 2);
    if (!full) return r;
    r.data = new CGmNumEdit(16, owner);
    r.data->setObjectName("Data" + n);
    r.mask = new CGmNumEdit(16, owner);
    r.mask->setObjectName("Mask" + n);
    r.pattern = new QLineEdit(owner);
    r.pattern->setObjectName("Pattern" + n);
    r.pattern->setReadOnly(true);
    r.count = new CGmNumEdit(10, owner);
    r.count->setObjectName("Count" + n);
    grid->addWidget(r.data, row, 3);
    grid->addWidget(r.mask, row, 4);
    grid->addWidget(r.pattern, row, 5);
    grid->addWidget(r.count, row, 6);
    return r;
}

QButtonGroup* MakeChoice(QWidget* owner, QGridLayout* grid, int row, const char* title,
                         std::initializer_list<std::pair<const char*, int>> buttons, int value, const char* prefix) {
    auto* box = new QGroupBox(title, owner);
    auto* layout = new QHBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    for (const auto& [text, code] : buttons) {
        auto* button = new QRadioButton(text, box);
        // Read && write becomes Readwrite, and Interval (10 MHz) becomes Interval10MHz. The prefix
        // keeps names apart when the same buttons appear twice, as with AOff and BOff.
        button->setObjectName(prefix + QString(text).remove("&&").remove(' ').remove('.').remove('(').remove(')'));
        // The code becomes the button's id, so codes must differ within a group and must not be
        // -1, which Qt takes as a request to assign an id itself.
        group->addButton(button, code);
        layout->addWidget(button);
    }
    grid->addWidget(box, row, 0, 1, 7);
    // A stored value that matches no button gives null here and falls back to the first button, so
    // the button list must not be empty.
    QAbstractButton* chosen = group->button(value);
    (chosen ? chosen : group->buttons().front())->setChecked(true);
    return group;
}

// Greying a button does not uncheck it, so a disabled choice still reports its code. Qt answers -1
// if nothing is checked, which MakeChoice prevents by checking one button.
int ChosenValue(const QButtonGroup* group) { return group->checkedId(); }

void DigitalBlock::SetFieldsEnabled(bool on) {
    data->setEnabled(on);
    mask->setEnabled(on);
    pattern->setEnabled(on);
}

void DigitalBlock::SetDirectionEnabled(bool on) {
    for (QAbstractButton* button : direction->buttons()) button->setEnabled(on);
}

// The codes for In and Out are passed in because they differ by channel: the trace dialog uses 9
// and 1 for A, 6 and 2 for B. Off is 0 for both.
DigitalBlock MakeDigitalBlock(QWidget* owner, QGridLayout* grid, int row, char channel, int in, int out,
                              std::uint8_t data, std::uint8_t mask, std::uint8_t direction) {
    DigitalBlock b;
    const QString c(QChar::fromLatin1(channel));
    auto* box = new QGroupBox("Digital ch. " + c, owner);
    auto* layout = new QGridLayout(box);
    b.data = new CGmNumEdit(16, box);
    b.data->setObjectName("Data" + c);
    b.mask = new CGmNumEdit(16, box);
    b.mask->setObjectName("Mask" + c);
    b.pattern = new QLineEdit(box);
    b.pattern->setObjectName("Pattern" + c);
    b.pattern->setReadOnly(true);
    layout->addWidget(new QLabel("Data", box), 0, 0);
    layout->addWidget(b.data, 0, 1);
    layout->addWidget(new QLabel("Mask", box), 1, 0);
    layout->addWidget(b.mask, 1, 1);
    layout->addWidget(new QLabel("Pattern", box), 2, 0);
    layout->addWidget(b.pattern, 2, 1);
    b.data->SetValue(data);
    b.mask->SetValue(mask);
    // Bound after both values are set, so the pattern is worked out once from the final pair.
    BindPattern(b.data, b.mask, b.pattern);
    const std::string prefix(1, channel);
    b.direction = MakeChoice(box, layout, 3, "Dir", {{"Off", 0}, {"In", in}, {"Out", out}}, direction, prefix.c_str());
    grid->addWidget(box, row, 0, 1, 7);
    return b;
}

// Data is checked before mask, and each good value is written at once, so data may already be
// changed when mask is refused. Callers should pass a working copy, as the trace dialog does.
bool CheckDigitalBlock(const DigitalBlock& block, std::uint8_t& data, std::uint8_t& mask) {
    for (auto [field, value] : {std::pair{block.data, &data}, std::pair{block.mask, &mask}}) {
        const auto checked = CheckRange(*field, 0, 255);
        if (!checked) {
            // A disabled widget cannot take the keyboard focus, and a greyed block is checked too,
            // so the field is opened for correction.
            field->setEnabled(true);
            field->setFocus();
            return false;
        }
        *value = static_cast<std::uint8_t>(*checked);
    }
    return true;
}

SetupDialog::SetupDialog(const char* title, std::string helpTag, QWidget* parent)
    : QDialog(parent), helpTag_(std::move(helpTag)) {
    setWindowTitle(title);
}

// F1 ends here. Other keys must reach QDialog, which handles Escape and Enter.
void SetupDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup(helpTag_);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace emugui
