#pragma once
#include <QDialog>
#include <atomic>
#include <list>
#include <string>
#include <thread>

#include "debugger/gui/hexview/HvFindSnapshot.h"
#include "debugger/gui/hexview/HvStopPoller.h"

class HvMfcView;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTimer;

// The texts the find and replace dialogs of every hex view remember, most recent first, for
// as long as the module is loaded.
struct HvFindHistory {
    std::list<std::string> findTexts;
    std::list<std::string> replaceTexts;
    std::string lastFind;         // of the find dialog
    std::string lastReplaceFind;  // of the replace dialog
    std::string lastReplace;
    static HvFindHistory& Instance();
    // Adds a text that is not empty and not yet listed at the head.
    static void Remember(std::list<std::string>& list, const std::string& text);
};

// The hex view's Find dialog. Each search runs on a worker thread over a snapshot of the
// document, so that Cancel (shown as "Stop" meanwhile) can end it; the GUI thread selects the
// match and reports when a 10 ms timer sees that the worker is done. A match closes the dialog.
class HvFindDialog : public QDialog, public HvStopPoller {
public:
    explicit HvFindDialog(HvMfcView* parent);
    ~HvFindDialog() override;

    bool ShouldStop() override { return outcome_.load() == kStopRequested; }
    // Starts a search as the Find Next (forward) and Find Previous buttons do.
    void StartFind(bool forward);
    bool Busy() const { return busy_.load(); }

    void reject() override;

private:
    enum : int { kNone = 0, kStopRequested = 1, kFoundIt = 2, kNotFoundIt = 3 };
    void UpdateControls();
    void OnTimer();
    void Join();

    HvMfcView* view_;
    QComboBox* findBox_;
    QCheckBox* hexBox_;
    QRadioButton* backward_;
    QRadioButton* forward_;
    QPushButton* findNext_;
    QPushButton* findPrevious_;
    QPushButton* cancel_;
    QTimer* timer_;
    std::atomic<bool> busy_{false};
    std::atomic<int> outcome_{kNone};
    HvFindSnapshot snapshot_;
    std::uint32_t searchResult_ = 0;
    std::thread worker_;
};

// The hex view's Replace dialog: find next, replace and replace all run on the GUI thread;
// while one runs, Cancel asks it to stop.
class HvReplaceDialog : public QDialog, public HvStopPoller {
public:
    explicit HvReplaceDialog(HvMfcView* parent);

    bool ShouldStop() override;
    void Run(int command);  // 1 find next, 4111 replace, 4112 replace all
    void reject() override;

private:
    HvMfcView* view_;
    QComboBox* findBox_;
    QComboBox* replaceBox_;
    QCheckBox* hexBox_;
    bool idle_ = true;
};
