#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/resources/ResInstance.h"
#include "ide/framework/gui/IfDontAskMgr.h"
#include "ide/framework/gui/IfGuiExport.h"

class QWidget;

// The message box's parameter block; a block of zeros is the default.
struct SHELLKITGUI_API XMSGBOXPARAMS {
    int helpContext = 0;
    int countdown = 0;     // seconds until the default button is pressed; 1000 or more: 10
    int disabledTime = 0;  // seconds during which no button works; 1000 or more: 10
    int x = 0, y = 0;      // screen position; both 0: centred over the owner
    uint32_t options = 0;  // bit 0: buttons right-aligned
    ResHandle stringInstance = nullptr;
    ResHandle iconInstance = nullptr;
    int iconId = 0;
    char iconName[260] = {};
    int customButtonsId = 0;
    char customButtons[260] = {};  // captions separated by newlines
    int reportCaptionId = 0;
    char text1[260] = {}, text2[260] = {};
    int value1 = 0, value2 = 0;
    uint32_t reportData = 0;
    void (*reportCallback)(const char* message, uint32_t data) = nullptr;
};

// Message-box type bits beyond the platform's.
enum : uint32_t {
    IF_MB_BUTTONS_MASK = 0xF, IF_MB_ICON_MASK = 0xF0, IF_MB_DEFAULT_MASK = 0xF00,
    IF_MB_SYSTEMMODAL = 0x1000, IF_MB_HELP = 0x4000, IF_MB_SETFOREGROUND = 0x10000, IF_MB_TOPMOST = 0x40000,
    IF_MB_DONOTASKAGAIN = 0x1000000, IF_MB_DONOTSHOWAGAIN = 0x2000000, IF_MB_DONOTTELLAGAIN = 0x4000000,
    IF_MB_YESTOALL = 0x8000000, IF_MB_NOTOALL = 0x10000000, IF_MB_NOSOUND = 0x40000000,
};
// Button (window) ids; a box ended by its countdown answers the default id with this bit set.
enum : int {
    IF_IDOK = 1, IF_IDCANCEL = 2, IF_IDABORT = 3, IF_IDRETRY = 4, IF_IDIGNORE = 5, IF_IDYES = 6, IF_IDNO = 7,
    IF_IDTRYAGAIN = 10, IF_IDCONTINUE = 11, IF_IDYESTOALL = 19, IF_IDNOTOALL = 20, IF_IDCUSTOM1 = 23,
    IF_IDHELP = 300, IF_IDREPORT = 301, IF_IDCHECKBOX = 5555, IF_IDICON = 1000, IF_IDTEXT = 1001,
};
inline constexpr uint32_t kIfCountdownBit = 0x80000000u;

// What a message box shows, worked out from its type word and parameter block without a
// window: the buttons in row order, the default one, the check box, the times. The dialog
// (IfMessageBox) is a view over it.
class SHELLKITGUI_API IfMessageBoxModel {
public:
    struct Button {
        int id;
        std::string caption;
    };

    IfMessageBoxModel(uint32_t type, const XMSGBOXPARAMS& params);

    const std::vector<Button>& Buttons() const { return buttons_; }
    int DefaultId() const { return defaultId_; }
    bool HasCancel() const { return hasCancel_; }
    bool OkOnly() const { return okOnly_; }
    // The check box's caption, empty when there is none.
    const std::string& CheckBox() const { return checkBox_; }
    int Countdown() const { return countdown_; }
    int DisabledTime() const { return disabledTime_; }
    // The answer of Escape or Close: Cancel, OK for an OK-only box, 0 (ignored) otherwise.
    int EscapeAnswer() const { return hasCancel_ ? IF_IDCANCEL : okOnly_ ? IF_IDOK : 0; }

private:
    std::vector<Button> buttons_;
    int defaultId_ = IF_IDOK;
    bool hasCancel_ = false;
    bool okOnly_ = false;
    std::string checkBox_;
    int countdown_ = 0;
    int disabledTime_ = 0;
};

// The framework's message box. `text` and `caption` may be string ids (values up to 0xFFFF,
// loaded from the block's string instance). A category that says not to ask answers at once.
// Without a Qt application (a console program, a test) the text goes to standard error and
// the default button answers; from a thread other than the GUI thread the box is shown on the
// GUI thread and the caller waits for the answer.
SHELLKITGUI_API int IfMessageBox(QWidget* owner, const char* text, const char* caption, uint32_t type,
                                 const XMSGBOXPARAMS* params, IfDontAskMgr::Category* category);
SHELLKITGUI_API int IfMessageBox(const char* text, const char* caption, uint32_t type, IfDontAskMgr::Category* category = nullptr);
SHELLKITGUI_API int IfMessageBox(const char* text, uint32_t type, IfDontAskMgr::Category* category = nullptr);

// Installs the reporter through which the framework's library code asks the user: a message
// box on the GUI thread (the IDE program calls this once its application exists).
SHELLKITGUI_API void IfInstallMessageBoxReporter();
