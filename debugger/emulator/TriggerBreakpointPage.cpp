/*
 * Lets the user edit a trigger breakpoint's location and keeps the dialog's descriptor in step
 * with the text field. Activating the page loads the server's descriptor; each edit then creates,
 * changes or releases one and reports it to the server. Applying validates the text and either
 * lets go of the descriptor or prompts and refuses. The page never deletes a descriptor, it only
 * drops its pointer.
 */
#include "debugger/emulator/TriggerBreakpointPage.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "debugger/emulator/TriggerBreakpoints.h"
#include "debugger/gui/windows/DbuUlePicker.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfReporter.h"

namespace {

const char* KindName(bool start) { return start ? "TriggerStart" : "TriggerStop"; }

// The zone named in a descriptor's text: after "@ " up to the first ":".
std::string ZoneOf(const std::string& text) {
    // "TriggerStart @ Data:0x10" gives "Data". Without a colon the whole rest is returned, and
    // without "@ " an empty string.
    const std::size_t at = text.find("@ ");
    if (at == std::string::npos) return {};
    const std::string rest = text.substr(at + 2);
    return rest.substr(0, rest.find(':'));
}

}  // namespace

TriggerBreakpointPage::TriggerBreakpointPage(bool start, QWidget* parent) : DbuBpPage(parent), start_(start) {
    setObjectName("IDD_TRIGGER_BP");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Type:", this), 0, 0);
    type_ = new QLineEdit(this);
    type_->setObjectName("14011");
    type_->setReadOnly(true);
    grid->addWidget(type_, 0, 1, 1, 2);
    auto* label = new QLabel("&Break At:", this);
    location_ = new QLineEdit(this);
    location_->setObjectName("14000");
    // The label's Alt shortcut moves the focus to the field only because of this buddy link.
    label->setBuddy(location_);
    grid->addWidget(label, 1, 0);
    grid->addWidget(location_, 1, 1);
    pick_ = new QPushButton("&...", this);
    pick_->setObjectName("14001");
    grid->addWidget(pick_, 1, 2);
    type_->setText(KindName(start_));
    // textEdited fires for the user's typing but not for setText, so loading or clearing the field
    // in code does not create or release a descriptor.
    connect(location_, &QLineEdit::textEdited, this, &TriggerBreakpointPage::OnLocationEdited);
    connect(pick_, &QPushButton::clicked, this, &TriggerBreakpointPage::OnPick);
}

BfUserBreakpointDescr* TriggerBreakpointPage::GetDescriptor() { return descr_; }

void TriggerBreakpointPage::OnSetActive() {
    // The cast gives null when the server has no descriptor or one of another type. A found
    // descriptor decides the role, whichever category the page was made for.
    descr_ = dynamic_cast<TriggerBreakpointDescr*>(GetServerDescriptor());
    if (descr_) {
        start_ = descr_->role == TriggerBreakpoint::kStart;
        type_->setText(KindName(start_));
        location_->setText(QString::fromStdString(descr_->locationText));
    } else {
        type_->setText(KindName(start_));
        location_->clear();
    }
}

void TriggerBreakpointPage::OnLocationEdited(const QString& text) {
    const std::string location = text.toStdString();
    if (descr_) {
        if (location.empty()) {
            TriggerBreakpointDescr* dropped = descr_;
            // Cleared before the server is told, so the page no longer holds the descriptor while
            // it is being released.
            descr_ = nullptr;
            SetServerDescriptor(BfDialogServer::kReleased, dropped);
            return;
        }
        descr_->locationText = location;
        descr_->SetModified(true);
        SetServerDescriptor(BfDialogServer::kChanged, descr_);
        return;
    }
    if (location.empty()) return;
    // Typing "ma" into an empty field creates a descriptor at "m" and changes it at "a"; deleting
    // both letters releases it.
    descr_ = new TriggerBreakpointDescr(start_ ? TriggerBreakpoint::kStart : TriggerBreakpoint::kStop, location);
    descr_->SetModified(true);
    SetServerDescriptor(BfDialogServer::kCreated, descr_);
}

void TriggerBreakpointPage::OnPick() {
    std::string location = location_->text().toStdString();
    const bool confirmed = editLocation ? editLocation(location) : DbuEditLocation(location, this);
    if (!confirmed) return;
    location_->setText(QString::fromStdString(location));
    // setText does not emit textEdited, so the edit is passed on by hand. A confirmed empty
    // location therefore releases the descriptor, while a cancelled pick changes nothing.
    OnLocationEdited(location_->text());
}

bool TriggerBreakpointPage::OnApply() {
    if (!descr_) return true;
    const std::string text = location_->text().toStdString();
    // Stored first because Validate reads the descriptor's text. The modified flag is left alone,
    // so this step does not count as a change.
    descr_->locationText = text;
    const bool valid = descr_->Validate();
    // An unmodified descriptor may leave the page even if its location no longer validates; an
    // empty field is refused in either case.
    if ((valid || !descr_->IsChanged()) && !text.empty()) {
        descr_ = nullptr;
        location_->clear();
        return true;
    }
    QApplication::beep();
    platform::Reporter::Prompt prompt;
    prompt.caption = "Invalid breakpoint";
    prompt.icon = platform::Reporter::Icon::Information;
    // A valid descriptor gets this far only when the field is empty.
    if (valid) {
        prompt.text = "Cannot set breakpoint on: " + descr_->GetText();
    } else {
        const std::string zone = ZoneOf(descr_->GetText());
        if (zone != "Code")
            prompt.text = "Cannot set a trigger breakpoint in " + zone + " zone. Only code zone is allowed.";
    }
    IfShowPrompt(prompt);
    return false;
}

void TriggerBreakpointPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("HelpTag_Emu_TriggerBreak");
        return;
    }
    DbuBpPage::keyPressEvent(event);
}

void TriggerRegisterBreakpointPages() {
    for (const bool start : {true, false})
        DbuRegisterBreakpointPage(KindName(start), [start](BfUserBreakCategoryProvider&) {
            return std::make_unique<TriggerBreakpointPage>(start);
        });
}

void TriggerUnregisterBreakpointPages() {
    for (const bool start : {true, false}) DbuUnregisterBreakpointPage(KindName(start));
}
