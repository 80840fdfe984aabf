/*
 * Builds a settings page whose widgets are filled from the in-memory options when the page is made
 * and read back when OnOK runs. Nothing in between touches the options, so a page dropped without
 * OnOK leaves them as they were. The reload choice travels separately, through
 * PgReloadLastWorkspaceValue() instead of the options object.
 */
#include "ide/projectmanager/gui/PgOptionsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/projectmanager/gui/PgPersistentValue.h"
#include "ide/projectmanager/gui/PgProjMgrOptions.h"

namespace {

// The lists' entries stand in the order of the values: the selected index is the value.
QComboBox* Choices(QWidget* parent, int id, const QStringList& texts, int value)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::number(id));
    box->addItems(texts);
    // A value outside the list selects the last entry: with three texts both 7 and -1 give index
    // 2. OnOK then stores that index.
    box->setCurrentIndex(value >= 0 && value < texts.size() ? value : texts.size() - 1);
    return box;
}

QCheckBox* Check(QWidget* parent, int id, const char* text, bool on)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(id));
    box->setChecked(on);
    return box;
}

}  // namespace

PgOptionsPage::PgOptionsPage() : IfPropertyPage("Project Manager")
{
    setObjectName("1324");
    const PgProjMgrOptions& options = PgProjMgrOptions::Instance();
    const QStringList saving = {"Never", "Ask", "Always"};
    // This list has its own order, matching StopOnWarnings 0, StopOnErrors 1 and NeverStop 2; in
    // the "saving" list "Never" is 0. Reordering either one changes the meaning of stored
    // settings.
    stopBuildOn_ = Choices(this, 2843, {"Warnings", "Errors", "Never"}, options.stopBuildOn);
    editorSave_ = Choices(this, 2844, saving, options.editorSave);
    saveWorkspace_ = Choices(this, 2938, saving, options.saveWorkspaceBeforeBuild);
    makeBeforeDebug_ = Choices(this, 2846, saving, options.makeBeforeDebug);
    reloadLastWorkspace_ =
        Check(this, 2845, "&Reload last workspace at startup", PgReloadLastWorkspaceValue().value != 0);
    playSound_ = Check(this, 2847, "&Play a sound after a build", options.playSoundAfterBuild);
    browseInfo_ = Check(this, 2898, "&Generate browse information", options.browseInfo);
    auto* form = new QFormLayout(this);
    // addRow makes the field the label's buddy, so the letter after "&" moves the focus to the
    // box.
    form->addRow("&Stop build on:", stopBuildOn_);
    form->addRow("Save &editor files before a build:", editorSave_);
    form->addRow("Save &workspace and projects before a build:", saveWorkspace_);
    form->addRow("&Make before debugging:", makeBeforeDebug_);
    form->addRow(reloadLastWorkspace_);
    form->addRow(playSound_);
    form->addRow(browseInfo_);
}

void PgOptionsPage::OnOK()
{
    PgProjMgrOptions& options = PgProjMgrOptions::Instance();
    // Each list is filled and has a selection, so the index is 0 to 2.
    options.stopBuildOn = stopBuildOn_->currentIndex();
    options.editorSave = editorSave_->currentIndex();
    options.saveWorkspaceBeforeBuild = saveWorkspace_->currentIndex();
    options.makeBeforeDebug = makeBeforeDebug_->currentIndex();
    PgReloadLastWorkspaceValue().value = reloadLastWorkspace_->isChecked() ? 1 : 0;
    options.playSoundAfterBuild = playSound_->isChecked();
    // Browse information itself comes with the source browser; the choice is kept until then.
    options.browseInfo = browseInfo_->isChecked();
}

void PgOptionsPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        // F1 is consumed here; other keys go on to the base page.
        IfHelpLauncher::Instance().ContextHelpLookup("PM_DLG_PROJMGR_OPTIONS");
        return;
    }
    IfPropertyPage::keyPressEvent(event);
}
