/*
 * Shows the shared stack settings as a page of controls and copies them back when the page is
 * accepted. The constructor fills the controls from the settings, and each check box calls
 * UpdateControls when toggled, which greys out what no longer applies. Validate has to accept the
 * page before OnOK runs, because OnOK reports no error itself. OnOK changes the settings in memory
 * and then notifies their listeners.
 */
#include "debugger/plugins/stack/StackSettingsPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/plugins/stack/StackSettings.h"
#include "debugger/plugins/stack/StackTexts.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfReporter.h"

namespace {

QLineEdit* NumberEdit(QWidget* parent, int id, int low, int high, std::uint32_t value) {
    auto* edit = new QLineEdit(QString::number(value), parent);
    edit->setObjectName(QString::number(id));
    // The validator belongs to the edit and is deleted with it. It still lets unfinished input
    // stand while typing, such as an empty field, so InRange checks the text again.
    edit->setValidator(new QIntValidator(low, high, edit));
    return edit;
}

// Leaves out untouched unless the text is a whole number within both limits, which are inclusive.
// For 1 to 100, the text 100 is stored, while 150 or an empty field returns false and keeps the
// old value.
bool InRange(const QLineEdit* edit, std::uint32_t low, std::uint32_t high, std::uint32_t& out) {
    bool ok = false;
    const unsigned long value = edit->text().toULong(&ok);
    if (!ok || value < low || value > high) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

void StackSettingsPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("STACK_DLG_OPTIONS");
        return;
    }
    IfPropertyPage::keyPressEvent(event);
}

QCheckBox* StackSettingsPage::Box(const char* text, int id) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QString::number(id));
    // UpdateControls uses nearly all the page's controls, so no box may be toggled before the last
    // of them has been created.
    connect(box, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    return box;
}

StackSettingsPage::StackSettingsPage(QWidget* parent) : IfPropertyPage("Debugger::Stack", parent) {
    setObjectName("IDD_STACK_SETTINGS_DLG");
    const StackSettings& settings = StackSettings::Instance();
    auto* layout = new QVBoxLayout(this);
    enabled_ = Box("Enable stack usage analysis", 51233);
    overflow_ = Box("Warn when the stack usage exceeds", 51234);
    threshold_ = NumberEdit(this, 51235, 1, 100, settings.WarningThreshold);
    sp_ = Box("Warn when the stack pointer is outside its stack", 51252);
    warnHowLabel_ = new QLabel("Warnings go to", this);
    warnHowLabel_->setObjectName("51236");
    // Both radio buttons have the page as their parent, so Qt makes them exclusive: checking one
    // clears the other.
    logOnly_ = new QRadioButton("the debug log", this);
    logOnly_->setObjectName("51237");
    alsoBox_ = new QRadioButton("the debug log and a message box", this);
    alsoBox_->setObjectName("51254");
    trigger_ = Box("Follow the stack pointers from the function", 51253);
    triggerName_ = new QLineEdit(QString::fromStdString(settings.TriggerName), this);
    triggerName_->setObjectName("51240");
    limit_ = Box("Show at most this many bytes in the stack window", 51238);
    byteLimit_ = NumberEdit(this, 51239, 1, 1000000, settings.ByteLimit);

    auto* threshold = new QHBoxLayout;
    threshold->addWidget(overflow_);
    threshold->addWidget(threshold_);
    threshold->addWidget(new QLabel("%", this));
    auto* limit = new QHBoxLayout;
    limit->addWidget(limit_);
    limit->addWidget(byteLimit_);
    for (QWidget* w : {static_cast<QWidget*>(enabled_)}) layout->addWidget(w);
    layout->addLayout(threshold);
    layout->addWidget(sp_);
    layout->addWidget(warnHowLabel_);
    layout->addWidget(logOnly_);
    layout->addWidget(alsoBox_);
    layout->addWidget(trigger_);
    layout->addWidget(triggerName_);
    layout->addLayout(limit);
    layout->addStretch(1);

    // The boxes are set here rather than where they are made, since a change from unchecked to
    // checked runs UpdateControls at once.
    enabled_->setChecked(settings.Enabled);
    overflow_->setChecked(settings.OverflowWarningsEnabled);
    sp_->setChecked(settings.SpWarningsEnabled);
    (settings.WarnHow == 1 ? alsoBox_ : logOnly_)->setChecked(true);
    trigger_->setChecked(settings.UseTrigger);
    limit_->setChecked(settings.LimitSize);
    // A box that stays unchecked sends no signal, so with all settings off this call is what
    // disables the dependent controls.
    UpdateControls();
}

void StackSettingsPage::UpdateControls() {
    overflow_->setEnabled(enabled_->isChecked());
    threshold_->setEnabled(enabled_->isChecked());
    // Stack pointer warnings do not depend on the analysis: with enabled_ off and sp_ on, the
    // choice of where warnings go stays available. Overflow warnings count only while the analysis
    // is on.
    const bool warnings = sp_->isChecked() || (enabled_->isChecked() && overflow_->isChecked());
    warnHowLabel_->setEnabled(warnings);
    logOnly_->setEnabled(warnings);
    alsoBox_->setEnabled(warnings);
    triggerName_->setEnabled(trigger_->isChecked());
    byteLimit_->setEnabled(limit_->isChecked());
}

// Stops at the first bad field, reports it and asks for the focus there. Both numbers are checked
// whether or not their boxes are ticked, because OnOK stores them in either case; the trigger name
// matters only while the trigger is on.
bool StackSettingsPage::Validate() {
    std::uint32_t number = 0;
    if (!InRange(threshold_, 1, 100, number)) {
        IfShowPrompt({.text = "Enter a number between 1 and 100.",
                      .caption = kStackCaption,
                      .icon = platform::Reporter::Icon::Error});
        threshold_->setFocus();
        return false;
    }
    if (!InRange(byteLimit_, 1, 1000000, number)) {
        IfShowPrompt({.text = "Enter a number between 1 and 1000000.",
                      .caption = kStackCaption,
                      .icon = platform::Reporter::Icon::Error});
        byteLimit_->setFocus();
        return false;
    }
    if (trigger_->isChecked() && triggerName_->text().trimmed().isEmpty()) {
        IfShowPrompt({.text = kStackTriggerEmpty, .caption = kStackCaption, .icon = platform::Reporter::Icon::Error});
        triggerName_->setFocus();
        return false;
    }
    return true;
}

void StackSettingsPage::OnOK() {
    StackSettings& settings = StackSettings::Instance();
    settings.Enabled = enabled_->isChecked();
    settings.OverflowWarningsEnabled = overflow_->isChecked();
    InRange(threshold_, 1, 100, settings.WarningThreshold);
    settings.SpWarningsEnabled = sp_->isChecked();
    settings.WarnHow = alsoBox_->isChecked() ? 1 : 0;
    settings.UseTrigger = trigger_->isChecked();
    settings.TriggerName = triggerName_->text().toStdString();
    settings.LimitSize = limit_->isChecked();
    InRange(byteLimit_, 1, 1000000, settings.ByteLimit);
    // Sent after the last field is set, so that handlers reading the shared settings see the new
    // values together.
    GeEvent<StackSettingsEvent>::Notify(StackSettingsEvent());
}
