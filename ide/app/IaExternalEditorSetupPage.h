#pragma once
#include "ide/app/IaHelpPage.h"

class IGenericEditorConfig;

// The external editor page of the options dialog: whether an external editor serves the
// requests to show a file, a command-line or a DDE editor, and their settings. The page stays
// open on an entry it cannot take.
class IaExternalEditorSetupPage : public IaHelpPage {
public:
    IaExternalEditorSetupPage();

    // 0: everything but the check box disabled; 1: the command-line fields; 2: the DDE fields.
    void ShowControlsFor(int mode);
    bool Validate() override;
    void OnOK() override;

private:
    int Mode() const;
    void Browse();

    IGenericEditorConfig* config_ = nullptr;
};
