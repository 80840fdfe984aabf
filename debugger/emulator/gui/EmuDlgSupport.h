#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include <QDialog>

#include "platform/Reporter.h"

class CGmNumEdit;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QKeyEvent;

// What the emulator's set-up dialogs share: the range check of their number fields with its
// warning, the boxes they show through the framework's reporter, the pattern text of a data and
// mask pair, the address-space list, and the help request answered by the dialog's help tag.
namespace emugui {

// Runs pod work under the driver's access lock (a run gives it up between its polls); a pod
// error the link has reported ends the work.
using PodAccess = std::function<void(const std::function<void()>& work)>;

// A warning box after a warning beep.
void Warn(const std::string& text);
// A question box (Yes/No) after a question beep; true for Yes.
bool AskYesNo(const std::string& text);
// A warning box with OK/Cancel after a warning beep; true for OK.
bool ConfirmOk(const std::string& text);

// The field's value when it lies in [lo, hi]; else the warning "Please enter a value between
// lo and hi." and none.
std::optional<std::uint64_t> CheckRange(const CGmNumEdit& field, std::uint64_t lo, std::uint64_t hi);

// Eight characters from bit 7 to bit 0: "X" where the mask bit is 0, else the data bit; "Bad
// input" when either value is 256 or more; none (keep the shown text) when either field has no
// valid number.
std::optional<std::string> PatternText(const std::string& data, const std::string& mask);
// Keeps `pattern` in line with the data and mask fields from now on.
void BindPattern(CGmNumEdit* data, CGmNumEdit* mask, QLineEdit* pattern);

// The 18 address spaces with their codes: Bank0 0, Bank1 1, Page0 to Page15 3 to 18; the entry
// of `stored` is selected, else the first.
void FillSpaces(QComboBox* list, std::uint16_t stored);
std::uint16_t SelectedSpace(const QComboBox* list);

// One channel row of the LED and RAM Breakpoint dialogs: "Ch n:" box, address space and
// address (hexadecimal); the RAM Breakpoint rows add data, mask (hexadecimal), pattern and
// count (decimal). Object names carry the channel number: "Ch1", "Space1", "Address1", ...
struct ChannelRow {
    QCheckBox* enable = nullptr;
    QComboBox* space = nullptr;
    CGmNumEdit* address = nullptr;
    CGmNumEdit* data = nullptr;
    CGmNumEdit* mask = nullptr;
    QLineEdit* pattern = nullptr;
    CGmNumEdit* count = nullptr;
    void SetEnabled(bool on, bool countToo);
};
ChannelRow MakeChannelRow(QWidget* owner, QGridLayout* grid, int row, int channel, bool full);

// Radio buttons with their values, in a group; the one of `value` is checked (else the first).
// Each button's object name is `prefix` and its text without blanks, dots and brackets.
QButtonGroup* MakeChoice(QWidget* owner, QGridLayout* grid, int row, const char* title,
                         std::initializer_list<std::pair<const char*, int>> buttons, int value,
                         const char* prefix = "");
int ChosenValue(const QButtonGroup* group);

// A digital-channel block of the Trace and Timer dialogs: "Data", "Mask" (hexadecimal),
// "Pattern" and the "Dir" buttons "Off", "In", "Out" with the channel's codes. Object names
// carry the channel's letter: "DataA", "MaskA", "PatternA", "AOff", "AIn", "AOut".
struct DigitalBlock {
    CGmNumEdit* data = nullptr;
    CGmNumEdit* mask = nullptr;
    QLineEdit* pattern = nullptr;
    QButtonGroup* direction = nullptr;
    void SetFieldsEnabled(bool on);
    void SetDirectionEnabled(bool on);
};
DigitalBlock MakeDigitalBlock(QWidget* owner, QGridLayout* grid, int row, char channel, int in, int out,
                              std::uint8_t data, std::uint8_t mask, std::uint8_t direction);
// The data and mask fields in 0 to 255 (with the warning), enabled first when refused.
bool CheckDigitalBlock(const DigitalBlock& block, std::uint8_t& data, std::uint8_t& mask);

// A modal set-up dialog that opens its help tag on F1.
class SetupDialog : public QDialog {
public:
    SetupDialog(const char* title, std::string helpTag, QWidget* parent);
    const std::string& HelpTag() const { return helpTag_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string helpTag_;
};

}  // namespace emugui
