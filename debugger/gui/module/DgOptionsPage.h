#pragma once
#include <cstdint>

#include "debugger/gui/module/DgDebugOptions.h"
#include "ide/framework/gui/CTreePropSheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

// The colours of the source-colour menu: the automatic grey, then sixteen colours of the
// default system palette, each with its command id.
struct DgColorChoice {
    unsigned id;
    std::uint32_t color;  // 0x00BBGGRR
};
inline constexpr unsigned kDgColorAutomatic = 4236;
const DgColorChoice* DgColorChoices();  // 16 entries, ids 4220 to 4235
inline constexpr int kDgColorChoiceCount = 16;

// The debugger's page of the options dialog ("Debugger"). The values are checked when the page
// is confirmed (a container depth or update interval below 1 keeps the page open with its
// message); a confirmed change goes to the module's options and is announced.
class DgOptionsPage : public IfPropertyPage {
public:
    DgOptionsPage();
    bool Validate() override;
    void OnOK() override;

    // The source-colour menu as it would open now (its checked item follows the colour).
    QMenu* ColorMenu();
    void ChooseColor(unsigned id);
    const DgDebugOptions::Values& PageValues() const { return values_; }

private:
    bool ReadControls(bool report);
    void PaintSwatch();

    DgDebugOptions::Values values_;
    QCheckBox* allInstances_;
    QRadioButton* stepAll_;
    QRadioButton* stepSkip_;
    QLineEdit* depth_;
    QLineEdit* interval_;
    QComboBox* format_;
    QLabel* swatch_;
    QPushButton* colorButton_;
    QMenu* menu_ = nullptr;
};
