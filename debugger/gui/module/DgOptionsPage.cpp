/*
 * Edits a private copy of the debugger's options and hands it back when the page is confirmed. The
 * constructor takes the copy into values_ and fills the controls from it; ReadControls later
 * carries the controls' state back into values_. The source colour takes another way: ChooseColor
 * writes it straight into values_, and the swatch and the menu's check mark are drawn from there.
 * The shared options stay untouched until OnOK passes the whole copy to them.
 */
#include "debugger/gui/module/DgOptionsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "common/resources/ResString.h"
#include "debugger/gui/module/DgResources.h"
#include "debugger/gui/session/DgHelpKey.h"
#include "ide/framework/gui/IfReporter.h"

namespace {

// The default system palette's entries at the indexes the menu shows, in its order.
constexpr DgColorChoice kChoices[kDgColorChoiceCount] = {
    {4220, 0x000000}, {4221, 0x000080}, {4222, 0x008000}, {4223, 0x008080}, {4224, 0x800000}, {4225, 0x800080},
    {4226, 0x808000}, {4227, 0x808080}, {4228, 0xC0C0C0}, {4229, 0x0000FF}, {4230, 0x00FF00}, {4231, 0x00FFFF},
    {4232, 0xFF0000}, {4233, 0xFF00FF}, {4234, 0xFFFF00}, {4235, 0xFFFFFF},
};

// Red sits in the lowest byte, the reverse of the usual RRGGBB order: 0x000080 gives QColor(128,
// 0, 0), a dark red.
QColor ToQColor(std::uint32_t color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QPixmap Patch(std::uint32_t color, QSize size) {
    // A new QPixmap has undefined contents until it is filled.
    QPixmap patch(size);
    patch.fill(ToQColor(color));
    return patch;
}

void ShowError(unsigned id) {
    platform::Reporter::Prompt prompt;
    prompt.text = ResString(id);
    prompt.icon = platform::Reporter::Icon::Error;
    IfShowPrompt(prompt);
}

}  // namespace

const DgColorChoice* DgColorChoices() { return kChoices; }

DgOptionsPage::DgOptionsPage() : IfPropertyPage("Debugger"), values_(DgDebugOptions::Instance().Get()) {
    setObjectName("1815");
    DgInstallHelpKey(this, "DG_PAGE_DEBUG_OPTIONS");
    allInstances_ = new QCheckBox("Always pick &all instances of a source position", this);
    allInstances_->setObjectName("4213");
    allInstances_->setChecked(values_.alwaysPickAllInstances);
    // Both radio buttons have the page as parent, so Qt makes them exclusive: checking one clears
    // the other, and ReadControls needs to look at stepAll_ alone.
    stepAll_ = new QRadioButton("Step into &every function", this);
    stepAll_->setObjectName("4245");
    stepSkip_ = new QRadioButton("Step &over interrupt and trap functions", this);
    stepSkip_->setObjectName("4246");
    (values_.stepMode ? stepAll_ : stepSkip_)->setChecked(true);
    depth_ = new QLineEdit(QString::number(values_.containerDepth), this);
    depth_->setObjectName("4247");
    interval_ = new QLineEdit(QString::number(values_.updateInterval), this);
    interval_->setObjectName("4248");
    format_ = new QComboBox(this);
    format_->setObjectName("4249");
    format_->addItems({"Binary", "Octal", "Decimal", "Hexadecimal"});
    // The item's index is the stored value, so the order of the items must not change: 2 stands
    // for Decimal.
    format_->setCurrentIndex(values_.globalIntegerFormat);
    swatch_ = new QLabel(this);
    swatch_->setObjectName("4218");
    // The size must be set before PaintSwatch runs, which makes its pixmap as large as the label.
    swatch_->setFixedSize(40, 16);
    colorButton_ = new QPushButton("Source &colour...", this);
    colorButton_->setObjectName("4219");
    connect(colorButton_, &QPushButton::clicked, this, [this] {
        QMenu* menu = ColorMenu();
        // exec waits until the menu closes and returns null when nothing was chosen; the colour
        // then stays as it is.
        if (QAction* chosen = menu->exec(colorButton_->mapToGlobal(QPoint(0, colorButton_->height()))))
            ChooseColor(chosen->data().toUInt());
    });
    auto* colour = new QHBoxLayout;
    colour->addWidget(swatch_);
    colour->addWidget(colorButton_);
    colour->addStretch();
    auto* form = new QFormLayout(this);
    form->addRow(allInstances_);
    form->addRow(stepAll_);
    form->addRow(stepSkip_);
    form->addRow("Container &depth:", depth_);
    form->addRow("Live &update interval (ms):", interval_);
    form->addRow("Default &integer format:", format_);
    form->addRow("Disassembly source lines:", colour);
    PaintSwatch();
}

// Builds the menu afresh on each call so that the check mark follows values_. The previous menu is
// deleted first, so a menu or action pointer from an earlier call is no longer valid.
QMenu* DgOptionsPage::ColorMenu() {
    delete menu_;
    menu_ = new QMenu(this);
    auto add = [this](unsigned id, std::uint32_t color, bool checked) {
        QAction* action = menu_->addAction(QIcon(Patch(color, QSize(40, 12))), QString::fromStdString(ResString(id)));
        action->setData(id);
        action->setObjectName(QString::number(id));
        action->setCheckable(true);
        action->setChecked(checked);
    };
    // Starting with true under the automatic colour keeps the palette items unchecked, even the
    // one with the same grey. Otherwise the first entry with the stored colour gets the mark and
    // sets matched, so at most one item is checked.
    bool matched = values_.sourceColorAutomatic;
    for (const DgColorChoice& choice : kChoices) {
        const bool checked = !matched && choice.color == values_.sourceColor;
        matched = matched || checked;
        add(choice.id, choice.color, checked);
    }
    add(kDgColorAutomatic, DgDebugOptions::kGrayText, values_.sourceColorAutomatic);
    return menu_;
}

// An id that is neither the automatic one nor in the table leaves the colour unchanged.
void DgOptionsPage::ChooseColor(unsigned id) {
    if (id == kDgColorAutomatic) {
        values_.sourceColorAutomatic = true;
        values_.sourceColor = DgDebugOptions::kGrayText;
    } else {
        for (const DgColorChoice& choice : kChoices)
            if (choice.id == id) {
                values_.sourceColorAutomatic = false;
                values_.sourceColor = choice.color;
            }
    }
    if (ReadControls(false)) PaintSwatch();
}

void DgOptionsPage::PaintSwatch() { swatch_->setPixmap(Patch(values_.sourceColor, swatch_->size())); }

// Copies the controls into values_ one after another and stops at the first bad number, so the
// fields read before it are already updated: with depth 5 and interval 0, containerDepth becomes 5
// and updateInterval keeps its old value. With report set, a bad number also shows its message and
// gets the focus.
bool DgOptionsPage::ReadControls(bool report) {
    values_.alwaysPickAllInstances = allInstances_->isChecked();
    values_.stepMode = stepAll_->isChecked();
    values_.globalIntegerFormat = format_->currentIndex();
    bool ok = false;
    // toInt clears ok for empty text, for text that is no number and for a number too large for an
    // int, so these are refused like values below 1.
    const int depth = depth_->text().trimmed().toInt(&ok);
    if (!ok || depth <= 0) {
        if (report) {
            ShowError(DgRes::kStrBadContainerDepth);
            depth_->setFocus();
        }
        return false;
    }
    values_.containerDepth = depth;
    const int interval = interval_->text().trimmed().toInt(&ok);
    if (!ok || interval <= 0) {
        if (report) {
            ShowError(DgRes::kStrBadUpdateInterval);
            interval_->setFocus();
        }
        return false;
    }
    values_.updateInterval = interval;
    return true;
}

bool DgOptionsPage::Validate() { return ReadControls(true); }

// Reads the controls again without messages; if a number is bad, nothing is stored.
void DgOptionsPage::OnOK() {
    if (ReadControls(false)) DgDebugOptions::Instance().Set(values_);
}
