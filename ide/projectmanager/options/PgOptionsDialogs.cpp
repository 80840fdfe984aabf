/*
 * Runs each options dialog modally on the stack and hands its outcome back as a plain value.
 */
#include "ide/projectmanager/options/PgOptionsDialogs.h"

#include "ide/projectmanager/options/CPgBuildOptionsDlg.h"
#include "ide/projectmanager/options/PgConfigurationsDlg.h"
#include "ide/projectmanager/options/PgExtensionDialogs.h"

bool PgRunNodeOptionsDialog(const PmNode& node, PmConfiguration* configuration, QWidget* parent)
{
    if (!configuration)
        return false;
    // Declared before the dialog, which holds its address. The answer ignores how the dialog was
    // closed, since settings may be stored before that.
    bool changed = false;
    CPgBuildOptionsDlg dialog(node, configuration, &changed, parent);
    dialog.exec();
    return changed;
}

PmConfiguration* PgRunConfigurationsDialog(PmProject* project, PmConfiguration* current, QWidget* parent)
{
    PgConfigurationsDlg dialog(project, current, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.Result() : nullptr;
}

void PgRunExtensionsDialog(QWidget* parent)
{
    PgSelectToolchainDialog dialog(parent);
    dialog.exec();
}
