#pragma once
#include <memory>
#include <mutex>
#include <string>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/plugins/libsupport/DlsTermIOHandler.h"
#include "debugger/plugins/libsupport/DlsTermIOSettings.h"

class DlsInputKeeper;
class DlsTermIOInputProviderImpl;
class IfContentStorage;

// The Terminal I/O window: the target's output, the input field and the input's state. The
// handler's events arrive on the thread that changed its buffers; they only store text under
// the window's own lock, and a 500 ms timer on the GUI thread shows it.
class DlsTermIOMfcView : public QWidget, public GeEvent<DlsTermIOHandlerEvent>::Handler {
    Q_OBJECT
public:
    static constexpr int kOutputLimit = 16000;
    // Where the oldest output is cut when the window is full: the first line end from here on.
    static constexpr int kTrimAt = 2000;
    static constexpr const char* kTitle = "Terminal I/O";
    static constexpr const char* kInputNeededTitle = "Terminal I/O : Input needed!";

    DlsTermIOMfcView(DlsTermIOHandler& handler, DlsTermIOSettings& settings, DlsInputKeeper& keeper,
                     QWidget* parent = nullptr);
    ~DlsTermIOMfcView() override;

    void HandleEvent(const DlsTermIOHandlerEvent& event) override;
    // The window's content as the desktop keeps it: the settings, the output's selection and
    // the input field's text.
    bool SaveState(IfContentStorage& storage);
    bool LoadState(IfContentStorage& storage);
    QPushButton* InputModeButton() const { return inputMode_; }
    // The timer's step: pending output shown, the status refreshed.
    void ShowPending();
    void SetProvider(DlsTermIOInputProviderImpl* provider) { provider_ = provider; }
    // The provider's requests.
    void Prompt(bool inputNeeded);
    std::string TakeFirstCharacter();

    QPlainTextEdit* Output() const { return output_; }
    QLineEdit* Input() const { return input_; }
    QString Title() const { return title_; }
    QLabel* BufferSize() const { return bufferSize_; }
    QLabel* InputLabel() const { return inputLabel_; }
    // The Ctrl codes menu: 0x00 to 0x1F in two submenus, then EOF (0xFF).
    std::unique_ptr<QMenu> BuildControlCodeMenu();
    // A control code chosen from that menu (keyboard source only): buffered mode keeps it with
    // the typed input, direct mode hands it on when a key is awaited and drops it otherwise.
    void SendControlCode(unsigned char code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshStatus();
    void SetTitle(const QString& title);

    DlsTermIOHandler& handler_;
    DlsTermIOSettings& settings_;
    DlsInputKeeper& keeper_;
    DlsTermIOInputProviderImpl* provider_ = nullptr;
    QPlainTextEdit* output_;
    QLineEdit* input_;
    QLabel* inputLabel_;
    QLabel* bufferSize_;
    QPushButton* inputMode_;
    QTimer timer_;
    QString title_;
    std::mutex textLock_;
    std::string pending_;
    bool fullRefresh_ = false;
    bool bufferChanged_ = false;
    bool titleReset_ = false;
};
