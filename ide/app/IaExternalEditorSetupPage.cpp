/*
 * Builds the settings page for an external editor and carries its values between the controls and
 * the stored settings. The constructor fills the fields of both editor kinds, command line and
 * DDE; the check box and the type box then choose through ShowControlsFor which fields can be seen
 * and used. Controls are not kept as members but found again by their number. Validate looks only
 * at the chosen kind, while OnOK checks nothing and writes both kinds back, the editor type going
 * through the config object if there is one.
 */
#include "ide/app/IaExternalEditorSetupPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/resources/ResString.h"
#include "ide/app/IaApplication.h"
#include "ide/app/IaGenEditorInterface.h"
#include "ide/app/IaGenericEditorInterfaceObj.h"
#include "ide/app/IaResources.h"
#include "ide/framework/gui/IfFileDialog.h"

namespace {

// Named turns each number into the control's object name, and findChild looks it up by that name,
// so no two controls may share a number.
enum Control : unsigned {
    kTypeBox = 272,
    kDdeApp = 273,
    kService = 274,
    kCommands = 275,
    kApplication = 276,
    kBrowse = 277,
    kUseExternal = 278,
    kDdeAppLabel = 279,
    kServiceLabel = 280,
    kCommandsLabel = 281,
    kApplicationLabel = 282,
    kArgumentsLabel = 283,
    kArguments = 284,
    kTypeLabel = 285
};
constexpr uint32_t kIconWarning = 0x30, kYesNo = 0x04, kYes = 6;
// The constructor reads and OnOK writes under these section names; a changed name would leave the
// values already stored unfound.
constexpr const char* kCmdLine = "CmdLineEditor";
constexpr const char* kDdeSection = "DDEEditor";

// Returns the widget with its own type, so it can be created, named and put in the layout in one
// expression.
template <class W>
W* Named(W* widget, unsigned id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

// Tells the user and returns null when no config is to be had. The page still works then: it only
// leaves the editor type unread and unwritten.
IGenericEditorConfig* EditorConfig()
{
    IfUnknown* dispatch = IfComponentRegistry::Lookup("EditorDispatch");
    auto* config =
        dispatch ? static_cast<IGenericEditorConfig*>(dispatch->QueryInterface(IGenericEditorConfig::IID())) : nullptr;
    if (!config)
        IaApplication::ShowMessage(ResString(IaRes::kStrNoEditorConfig), 0);
    return config;
}

// Only leading blanks and tabs go: "  open a " becomes "open a ", and a line of blanks becomes
// empty.
std::string LeftTrimmed(const QString& text)
{
    QString t = text;
    while (!t.isEmpty() && (t[0] == ' ' || t[0] == '\t'))
        t.remove(0, 1);
    return t.toStdString();
}

}  // namespace

IaExternalEditorSetupPage::IaExternalEditorSetupPage()
    : IaHelpPage("External Editor", "IDE_PAGE_EXT_EDITOR_SETUP"), config_(EditorConfig())
{
    setObjectName("266");
    auto* layout = new QGridLayout(this);
    auto* use = Named(new QCheckBox("&Use external editor", this), kUseExternal);
    layout->addWidget(use, 0, 0, 1, 3);
    layout->addWidget(Named(new QLabel("&Type:", this), kTypeLabel), 1, 0);
    auto* type = Named(new QComboBox(this), kTypeBox);
    type->addItems({"Command Line", "DDE"});
    layout->addWidget(type, 1, 1, 1, 2);
    layout->addWidget(Named(new QLabel("&Editor:", this), kApplicationLabel), 2, 0);
    layout->addWidget(Named(new QLineEdit(this), kApplication), 2, 1);
    layout->addWidget(Named(new QPushButton("...", this), kBrowse), 2, 2);
    layout->addWidget(Named(new QLabel("&Arguments:", this), kArgumentsLabel), 3, 0);
    layout->addWidget(Named(new QLineEdit(this), kArguments), 3, 1, 1, 2);
    layout->addWidget(Named(new QLabel("&Editor:", this), kDdeAppLabel), 4, 0);
    layout->addWidget(Named(new QLineEdit(this), kDdeApp), 4, 1);
    layout->addWidget(Named(new QLabel("&Service:", this), kServiceLabel), 5, 0);
    layout->addWidget(Named(new QLineEdit(this), kService), 5, 1, 1, 2);
    layout->addWidget(Named(new QLabel("&Command:", this), kCommandsLabel), 6, 0);
    layout->addWidget(Named(new QPlainTextEdit(this), kCommands), 6, 1, 1, 2);
    layout->setRowStretch(7, 1);

    const int stored = config_ ? config_->GetEditorType() : 0;
    use->setChecked(stored != 0);
    // Any type but DDE shows as "Command Line", also when no external editor is in use.
    type->setCurrentIndex(stored == IaGenEditorInterface::kDde ? 1 : 0);
    findChild<QLineEdit*>(QString::number(kApplication))
        ->setText(QString::fromStdString(IaReadEditorSetting(kCmdLine, "Application")));
    findChild<QLineEdit*>(QString::number(kArguments))
        ->setText(QString::fromStdString(IaReadEditorSetting(kCmdLine, "Arguments")));
    findChild<QLineEdit*>(QString::number(kDdeApp))
        ->setText(QString::fromStdString(IaReadEditorSetting(kDdeSection, "DdeApp")));
    findChild<QLineEdit*>(QString::number(kService))
        ->setText(QString::fromStdString(IaReadEditorSetting(kDdeSection, "DdeService")));
    QString commands;
    const int count = IaReadEditorNumber(kDdeSection, "DdeNumCmdString");
    // Reads indices 0 to 200, so at most 201 commands whatever the stored count says.
    for (int i = 0; i < count && i <= 200; ++i)
        commands +=
            QString(i ? "\r\n" : "") +
            QString::fromStdString(IaReadEditorSetting(kDdeSection, ("DdeCmdStrings" + std::to_string(i)).c_str()));
    findChild<QPlainTextEdit*>(QString::number(kCommands))->setPlainText(commands);

    // Mode 0 only disables controls and leaves their visibility alone, so mode 1 must come first
    // to hide the DDE fields. Otherwise both sets would show at once.
    if (!use->isChecked())
        ShowControlsFor(1);
    // The stored type serves directly as the mode, so its numbers must agree with Mode: 1 for
    // command line, 2 for DDE.
    ShowControlsFor(config_ ? stored : 0);
    // Connected after the initial values are set, so filling the page does not run these handlers.
    connect(use, &QCheckBox::toggled, this, [this](bool on) { ShowControlsFor(on ? Mode() : 0); });
    connect(type, &QComboBox::currentIndexChanged, this, [this] { ShowControlsFor(Mode()); });
    connect(findChild<QPushButton*>(QString::number(kBrowse)), &QPushButton::clicked, this, [this] { Browse(); });
}

// Index 0 gives 1 and index 1 gives 2. The check box is not looked at; callers use 0 for an
// unchecked one.
int IaExternalEditorSetupPage::Mode() const
{
    return 1 + (findChild<QComboBox*>(QString::number(kTypeBox))->currentIndex() == 1);
}

// With mode 0 the fields last shown stay in view, greyed out. The check box is not in the list, as
// it must remain usable to switch the others on again.
void IaExternalEditorSetupPage::ShowControlsFor(int mode)
{
    constexpr unsigned kAll[] = {kTypeBox,        kTypeLabel,     kBrowse,      kApplicationLabel, kApplication,
                                 kArgumentsLabel, kArguments,     kDdeAppLabel, kDdeApp,           kServiceLabel,
                                 kService,        kCommandsLabel, kCommands};
    for (unsigned id : kAll)
        findChild<QWidget*>(QString::number(id))->setEnabled(mode != 0);
    if (mode == 0)
        return;
    // The browse button is in neither list, so it stays visible for both kinds; Browse picks the
    // field it fills.
    constexpr unsigned kCommandLine[] = {kApplicationLabel, kApplication, kArgumentsLabel, kArguments};
    constexpr unsigned kDde[] = {kDdeAppLabel, kDdeApp, kServiceLabel, kService, kCommandsLabel, kCommands};
    for (unsigned id : kCommandLine)
        findChild<QWidget*>(QString::number(id))->setVisible(mode == 1);
    for (unsigned id : kDde)
        findChild<QWidget*>(QString::number(id))->setVisible(mode == 2);
}

void IaExternalEditorSetupPage::Browse()
{
    const bool dde = findChild<QComboBox*>(QString::number(kTypeBox))->currentIndex() != 0;
    auto* field = findChild<QLineEdit*>(QString::number(dde ? kDdeApp : kApplication));
    const std::string filter = ResString(IaRes::kStrEditorFilter);
    IfFileDialog dialog(true, "exe", field->text().toStdString().c_str(), 0x1004, filter.c_str(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::string path;
    // The field keeps its text when the dialog is cancelled or yields no path.
    if (dialog.GetCollapsedPath(path))
        field->setText(QString::fromStdString(path));
}

bool IaExternalEditorSetupPage::Validate()
{
    // With the external editor off, nothing in the fields can hold the user back.
    if (!findChild<QCheckBox*>(QString::number(kUseExternal))->isChecked())
        return true;
    const bool dde = findChild<QComboBox*>(QString::number(kTypeBox))->currentIndex() == 1;
    auto* program = findChild<QLineEdit*>(QString::number(dde ? kDdeApp : kApplication));
    // A program name of blanks only counts as missing.
    if (LeftTrimmed(program->text()).empty()) {
        IaApplication::ShowMessage(ResString(IaRes::kStrEditorNoApplication), kIconWarning);
        program->setFocus();
        return false;
    }
    auto* second = findChild<QLineEdit*>(QString::number(dde ? kService : kArguments));
    // An empty second field is allowed after a question: Yes leads back to the field, any other
    // answer accepts it. A single blank is not empty and raises no question.
    if (second->text().isEmpty() &&
        IaApplication::ShowMessage(ResString(dde ? IaRes::kStrEditorNoService : IaRes::kStrEditorNoArguments),
                                   kIconWarning | kYesNo) == kYes) {
        second->setFocus();
        return false;
    }
    return true;
}

// Both kinds are stored whichever is chosen, so switching the type later finds the other kind's
// values again.
void IaExternalEditorSetupPage::OnOK()
{
    const bool use = findChild<QCheckBox*>(QString::number(kUseExternal))->isChecked();
    const int index = findChild<QComboBox*>(QString::number(kTypeBox))->currentIndex();
    if (config_)
        config_->SetEditorType(!use         ? IaGenEditorInterface::kInternal
                               : index == 0 ? IaGenEditorInterface::kCommandLine
                                            : IaGenEditorInterface::kDde);
    IaWriteEditorSetting(kDdeSection, "DdeApp", findChild<QLineEdit*>(QString::number(kDdeApp))->text().toStdString());
    IaWriteEditorSetting(kDdeSection, "DdeService",
                         findChild<QLineEdit*>(QString::number(kService))->text().toStdString());
    int count = 0;
    // Blank lines are dropped and the rest numbered without gaps: "a", an empty line and "b" are
    // stored as DdeCmdStrings0 and DdeCmdStrings1 with a count of 2.
    for (const QString& line : findChild<QPlainTextEdit*>(QString::number(kCommands))->toPlainText().split('\n')) {
        const std::string text = LeftTrimmed(QString(line).remove('\r'));
        if (text.empty())
            continue;
        IaWriteEditorSetting(kDdeSection, ("DdeCmdStrings" + std::to_string(count++)).c_str(), text);
    }
    // The count marks the end of the list for the constructor; entries left over from a longer
    // list lie beyond it and are not read.
    IaWriteEditorNumber(kDdeSection, "DdeNumCmdString", count);
    IaWriteEditorSetting(kCmdLine, "Application",
                         findChild<QLineEdit*>(QString::number(kApplication))->text().toStdString());
    IaWriteEditorSetting(kCmdLine, "Arguments",
                         findChild<QLineEdit*>(QString::number(kArguments))->text().toStdString());
}
