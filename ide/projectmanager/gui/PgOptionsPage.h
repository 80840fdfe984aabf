#pragma once
#include <QKeyEvent>

#include "ide/framework/gui/CTreePropSheet.h"

class QCheckBox;
class QComboBox;

// The project manager's page of the options dialog: the build and debug preferences and the
// reload of the last workspace. OK takes the values into the options (stored when the module
// unloads) and into the module's reload value.
class PgOptionsPage : public IfPropertyPage {
public:
    PgOptionsPage();
    void OnOK() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QComboBox* stopBuildOn_;
    QComboBox* editorSave_;
    QComboBox* saveWorkspace_;
    QComboBox* makeBeforeDebug_;
    QCheckBox* reloadLastWorkspace_;
    QCheckBox* playSound_;
    QCheckBox* browseInfo_;
};
